#!/bin/sh
# The terminal made smaller than 80x25 and back while a run waits at a page
# end and while the main menu is up: the screen comes back whole, the run
# goes on, and no page is lost.
. "$(dirname "$0")/fault_common.sh"

page=$fixtures/page_screen_master_clue.bin

# shrink_and_back: every smaller shape, then 80x25 again; the pane must
# show what it showed before.
shrink_and_back() {
    sleep 0.5
    before=$(screen)
    for size in "60 20" "79 25" "80 24" "40 10"; do
        T resize-window -t t -x "${size% *}" -y "${size#* }"
        sleep 0.5
        [ -n "$(program_pid)" ] || fail "the program ended at $size"
    done
    T resize-window -t t -x 80 -y 25
    tries=50
    while [ "$(screen)" != "$before" ]; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || {
            printf '%s\n' "$before" > "$work/before.txt"
            screen > "$work/after.txt"
            diff "$work/before.txt" "$work/after.txt" || true
            fail "screen not whole after going back to 80x25"
        }
        sleep 0.1
    done
}

start_shell
run_program
keys Enter
wait_for "PRINT CASEPAD"
shrink_and_back

# Pages on the screen: resized at the first page end.
set_pages 3
choose 1
wait_for "Press ESC to stop"
shrink_and_back
keys Enter
sleep 0.5
keys Enter
sleep 0.5
keys Enter
wait_for "PRINT CASEPAD"

# Pages to a disk file with the Screen driver's pause: resized mid-run.
set_port 4
set_driver 1
set_pages 2
choose 1
wait_for "Name of file to receive printed report"
type_text "out.txt"
keys Enter
wait_for "Press ESC to stop"
shrink_and_back
keys Enter
sleep 0.5
keys Enter
wait_for "PRINT CASEPAD"
escape
expect_ended 0
repeat_file "$page" 2 | cmp -s - "$work/out.txt" || fail "out.txt does not hold the two pages"
echo "PASS: the screen comes back whole after resizing, and the run loses nothing"
