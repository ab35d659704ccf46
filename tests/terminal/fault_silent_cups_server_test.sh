#!/bin/sh
# A CUPS server that takes the connection and never answers, behind
# "Parallel Printer 1": while the readiness check waits on it, Ctrl+C ends
# the program within a second (status 130), and the terminal is the shell's.
. "$(dirname "$0")/fault_common.sh"

if ! grep -q 'libcups.so.2' "$bin"; then
    echo "SKIP: built without CUPS"
    exit 0
fi
for node in /dev/lp0 /dev/usb/lp0; do
    if [ -e "$node" ]; then
        echo "SKIP: $node exists, so Parallel Printer 1 is not CUPS here"
        exit 0
    fi
done
command -v perl >/dev/null || { echo "SKIP: no perl for the silent server"; exit 0; }

# Listens, takes connections into its backlog, never reads or answers.
perl -MIO::Socket::UNIX -e '
    my $s = IO::Socket::UNIX->new(Type => SOCK_STREAM(), Local => $ARGV[0], Listen => 16) or exit 1;
    sleep 600;' "$work/cups.sock" &
server=$!
trap 'kill "$server" 2>/dev/null; cleanup' EXIT
tries=50
while [ ! -S "$work/cups.sock" ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "the silent server did not start"
    sleep 0.1
done

start_shell
run_program CUPS_SERVER="$work/cups.sock" HOME="$work" CUPS_SERVERROOT="$work"
keys Enter
wait_for "PRINT CASEPAD"
set_port 2
choose 1
# Well inside the status query's 2 seconds, even on a loaded machine.
sleep 0.5
pid=$(program_pid)
[ -n "$pid" ] || fail "the program ended before Ctrl+C"
# Still waiting on the server, not yet in a dialogue of its answer.
screen | grep -qF "Unable to detect printer" && fail "the status query was over before Ctrl+C"
keys C-c
# Within a second of the key.
wait_for "status=130" 1
expect_ended 130
echo "PASS: Ctrl+C while a CUPS server never answers ends the program at once"
