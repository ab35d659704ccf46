#!/bin/sh
# Resizes while a run is writing to a slow reader: a storm of quick resizes
# ending at 80x25 gives the screen back at its place, and a terminal made
# too small shows the notice, each at once and before the run ends; the
# same while the reader has stopped and the write is held.
. "$(dirname "$0")/fault_common.sh"

mkfifo "$work/out.fifo"
# One read of at most 4 KiB every twentieth of a second, until end of file.
(
    exec 3<"$work/out.fifo"
    while :; do
        n=$(dd bs=4096 count=1 status=none <&3 | wc -c)
        [ "$n" -gt 0 ] || break
        sleep 0.05
    done
) &
reader=$!

# until_screen TEXT...: the pane is exactly TEXT within a second, the run still going.
until_screen() {
    tries=10
    while [ "$(screen)" != "$1" ]; do
        tries=$((tries - 1))
        if [ "$tries" -le 0 ]; then
            printf '%s\n' "$1" > "$work/expected.txt"
            screen > "$work/shown.txt"
            diff "$work/expected.txt" "$work/shown.txt" || true
            fail "$2"
        fi
        sleep 0.1
    done
    [ -n "$(program_pid)" ] || fail "the run ended before the screen was checked"
}

start_shell
run_program
start_file_run 9999 4
wait_for "Printing... 9999 pages"
sleep 0.5
before=$(screen)

for round in 1 2 3; do
    for size in "60 20" "100 30" "79 25" "80 21" "120 40" "70 25"; do
        T resize-window -t t -x "${size% *}" -y "${size#* }"
        sleep 0.02
    done
done
T resize-window -t t -x 80 -y 25
until_screen "$before" "the screen is not back at its place after the resizes"

T resize-window -t t -x 60 -y 20
sleep 1
screen | grep -qF "CASEPAD needs a terminal of 80x25." || fail "no notice on a 60x20 terminal during the run"
screen | grep -qF "(now 60x20)" || fail "the notice does not give the size"
[ -n "$(program_pid)" ] || fail "the run ended before the notice was checked"

T resize-window -t t -x 80 -y 25
until_screen "$before" "the screen is not back after the notice"

# The reader stops reading: the run is held in its write, and a resize is
# still drawn at once.
kill -s STOP "$reader"
sleep 1
T resize-window -t t -x 60 -y 20
sleep 1
screen | grep -qF "(now 60x20)" || fail "no notice while the write is held"
T resize-window -t t -x 80 -y 25
until_screen "$before" "the screen is not back while the write is held"
kill -s CONT "$reader"

kill -s TERM "$(program_pid)"
expect_ended 143
wait "$reader" || true
echo "PASS: resizes during a run are drawn at once, the notice included"
