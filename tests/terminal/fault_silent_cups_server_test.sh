#!/bin/sh
# A CUPS server that takes the connection and never answers, and one that
# answers a header line every 0.1 s without end (the tests' fake IPP
# server), behind "Parallel Printer 1": while the readiness check waits on
# either, Ctrl+C ends the program within a second (status 130), and the
# terminal is the shell's.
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
command -v python3 >/dev/null || { echo "SKIP: no python3 for the dripping server"; exit 0; }

# Listens, takes connections into its backlog, never reads or answers.
perl -MIO::Socket::UNIX -e '
    my $s = IO::Socket::UNIX->new(Type => SOCK_STREAM(), Local => $ARGV[0], Listen => 16) or exit 1;
    sleep 600;' "$work/cups.sock" &
silent=$!
python3 "$here/../cups/hostile_ipp_server.py" drip-header "$work/drip.port" "$work/drip.log" &
dripping=$!
trap 'kill "$silent" "$dripping" 2>/dev/null; cleanup' EXIT
tries=50
while [ ! -S "$work/cups.sock" ] || [ ! -s "$work/drip.port" ]; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "the servers did not start"
    sleep 0.1
done

# The next case gets a tmux server of its own: the last one may still be
# going away.
cases=0
new_shell() {
    T kill-server
    cases=$((cases + 1))
    sock=$work/tmux.$cases.sock
}

for server in "$work/cups.sock" "127.0.0.1:$(cat "$work/drip.port")"; do
    start_shell
    run_program CUPS_SERVER="$server" HOME="$work" CUPS_SERVERROOT="$work"
    keys Enter
    wait_for "PRINT CASEPAD"
    set_port 2
    choose 1
    # Well inside the status query's 2 seconds, even on a loaded machine.
    sleep 0.5
    pid=$(program_pid)
    [ -n "$pid" ] || fail "the program ended before Ctrl+C ($server)"
    # Still waiting on the server, not yet in a dialogue of its answer.
    screen | grep -qF "Unable to detect printer" && fail "the status query was over before Ctrl+C ($server)"
    keys C-c
    # Within a second of the key.
    wait_for "status=130" 1
    expect_ended 130
    new_shell
done

# Left to itself, the dripping server is given up as the silent one is: the
# answer's 2 seconds are its whole time, not only its silences.
start_shell
run_program CUPS_SERVER="127.0.0.1:$(cat "$work/drip.port")" HOME="$work" CUPS_SERVERROOT="$work"
keys Enter
wait_for "PRINT CASEPAD"
set_port 2
choose 1
wait_for "Unable to detect printer" 5
keys C-c
wait_for "status=130" 1
expect_ended 130
echo "PASS: Ctrl+C while a CUPS server never answers, or drips its answer, ends the program at once; the dripping one is given up"
