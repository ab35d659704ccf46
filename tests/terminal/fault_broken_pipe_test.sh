#!/bin/sh
# The disk file is a FIFO whose reader goes away in the middle of the run:
# the write fails like any other output error ("Output error: report
# incomplete" on the next main menu) instead of killing the program with
# SIGPIPE and leaving the terminal in the program's modes.
. "$(dirname "$0")/fault_common.sh"

page=$fixtures/page_plain_master_clue.bin
mkfifo "$work/out.fifo"
( head -c 5000 "$work/out.fifo" > "$work/got.txt" ) &
reader=$!

start_shell
run_program
start_file_run 99
wait_for "Output error: report incomplete"
wait "$reader"
[ -n "$(program_pid)" ] || fail "the program ended"
repeat_file "$page" 2 | head -c 5000 | cmp -s - "$work/got.txt" || fail "the reader did not get the first 5000 bytes"
# It goes on working: another run, to a file this time.
choose 1
wait_for "Name of file to receive printed report"
type_text "again.txt"
keys Enter
wait_for "PRINT CASEPAD"
escape
expect_ended 0
repeat_file "$page" 99 | cmp -s - "$work/again.txt" || fail "again.txt does not hold the 99 pages"
echo "PASS: a reader that goes away is an output error, and the program goes on"
