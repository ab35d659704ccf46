#!/bin/sh
# Ctrl+C, SIGTERM and SIGHUP in the middle of a long run to a disk file: the
# program ends with 130, 143 and 129, the file holds every byte of the pages
# written so far (the last of them still in the stream's buffer when the
# signal came), and the terminal is the shell's again.
. "$(dirname "$0")/fault_common.sh"

page=$fixtures/page_screen_master_clue.bin
start_shell

# The Screen driver pauses after each page and does not flush, so at the
# second page's prompt part of the output is only in the buffer.
interrupted_run() {  # how: C-c, TERM or HUP; status
    file=out_$1.txt
    run_program
    keys Enter
    wait_for "PRINT CASEPAD"
    set_pages 9999
    set_port 4
    set_driver 1
    choose 1
    wait_for "Name of file to receive printed report"
    type_text "$file"
    keys Enter
    wait_for "Press ESC to stop"
    wait_for "Printing... 9999 pages"
    keys Enter
    # The second page is written at once; it waits in the program's buffers
    # (the disk file takes whole blocks) up to the prompt.
    sleep 0.5
    if [ "$1" = C-c ]; then
        keys C-c
    else
        pid=$(program_pid)
        [ -n "$pid" ] || fail "no program running"
        kill -s "$1" "$pid"
    fi
    expect_ended "$2"
    [ -f "$work/$file" ] || fail "$file missing"
    size=$(wc -c < "$work/$file")
    repeat_file "$page" 2 | cmp -s - "$work/$file" ||
        fail "$file: $size bytes, expected two whole pages ($(( $(wc -c < "$page") * 2 )) bytes)"
    clear_pane
}

interrupted_run C-c 130
interrupted_run TERM 143
interrupted_run HUP 129
echo "PASS: Ctrl+C, SIGTERM and SIGHUP end the run with the output flushed and the terminal restored"
