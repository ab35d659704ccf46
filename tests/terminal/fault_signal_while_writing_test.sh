#!/bin/sh
# SIGTERM while the program is held in a write: the "disk file" is a FIFO
# drained slowly into a real file.  The program ends with 143 once the last
# buffered bytes are out, the file is exactly a prefix of the full output,
# with nothing lost, doubled or garbled, and the terminal is the shell's again.
. "$(dirname "$0")/fault_common.sh"

page=$fixtures/page_plain_master_clue.bin
mkfifo "$work/out.fifo"
# One read of at most 4 KiB every few hundredths of a second, until end of file.
(
    exec 3<"$work/out.fifo"
    while :; do
        n=$(dd bs=4096 count=1 status=none <&3 | tee -a "$work/out.txt" | wc -c)
        [ "$n" -gt 0 ] || break
        sleep 0.02
    done
) &
reader=$!

start_shell
run_program
start_file_run 9999
wait_for "Printing... 9999 pages"
sleep 2
pid=$(program_pid)
[ -n "$pid" ] || fail "the run ended before the signal"
kill -s TERM "$pid"
expect_ended 143
wait "$reader"

size=$(wc -c < "$work/out.txt")
page_size=$(wc -c < "$page")
[ "$size" -gt 0 ] || fail "nothing arrived"
[ "$size" -lt $((page_size * 9999)) ] || fail "the run was not interrupted"
repeat_file "$page" $((size / page_size + 1)) | head -c "$size" | cmp -s - "$work/out.txt" ||
    fail "the $size bytes that arrived are not the start of the pages"
echo "PASS: SIGTERM during a blocked write ends the program; $size bytes arrived intact"
