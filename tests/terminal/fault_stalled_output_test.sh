#!/bin/sh
# The disk file is a FIFO whose reader holds it open and never reads: the
# run stalls in a write.  Ctrl+C, SIGTERM and closing the terminal each end
# the program within a second, with the usual status and the terminal the
# shell's again.  What did reach the pipe is a clean start of the pages:
# nothing written twice.
. "$(dirname "$0")/fault_common.sh"

page=$fixtures/page_plain_master_clue.bin
fifo=$work/out.fifo

# A reader that opens the FIFO and waits for the word to read it all.
start_reader() {
    rm -f "$fifo" "$work/drain" "$work/out.txt"
    mkfifo "$fifo"
    (
        exec 3<>"$fifo"
        while [ ! -e "$work/drain" ]; do sleep 0.05; done
        timeout 1 cat <&3 >"$work/out.txt" || true
    ) &
    reader=$!
}

# The program is still running: the run is stuck in its write.
start_stalled_run() {
    start_reader
    run_program
    start_file_run 100 4
    wait_for "Printing... 100 pages"
    sleep 1.5
    pid=$(program_pid)
    [ -n "$pid" ] || fail "the run ended though nobody reads the FIFO"
}

# gone_within_a_second PID: polls for the process to end (a zombie has
# ended: with its shell gone nobody may be left to reap it).
running() { ps -o stat= -p "$1" 2>/dev/null | grep -qv Z; }
gone_within_a_second() {
    tries=20
    while running "$1"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "still running a second after the $2"
        sleep 0.05
    done
}

check_pipe_contents() {
    touch "$work/drain"
    wait "$reader"
    size=$(wc -c < "$work/out.txt")
    page_size=$(wc -c < "$page")
    [ "$size" -gt 0 ] || fail "nothing reached the pipe"
    repeat_file "$page" $((size / page_size + 1)) | head -c "$size" | cmp -s - "$work/out.txt" ||
        fail "the $size bytes in the pipe are not the start of the pages"
}

start_shell
for how in C-c TERM; do
    start_stalled_run
    if [ "$how" = C-c ]; then keys C-c; status=130; else kill -s TERM "$pid"; status=143; fi
    gone_within_a_second "$pid" "$how"
    expect_ended "$status"
    check_pipe_contents
    clear_pane
done

# Closing the terminal: one SIGHUP, and nobody left to give the screen to.
start_stalled_run
T kill-session -t t
gone_within_a_second "$pid" "closed terminal"
check_pipe_contents
echo "PASS: a stalled FIFO ends with the first Ctrl+C, SIGTERM or SIGHUP; the pipe holds a clean start"
