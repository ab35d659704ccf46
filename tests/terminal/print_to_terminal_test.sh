#!/bin/bash
# The Disk File is the terminal itself (/dev/tty, the pty by its own name):
# the pages go over the screen, and back in the main menu every cell is
# drawn again, so the menu looks as it did before the run.
. "$(dirname "$0")/tmux_lib.sh" "$1"

# print_to NAME: one Plain page to NAME through the menus; the main menu's
# screen after the run must be the one before it.
print_to() {
    start_casepad
    wait_until 5 title_shown || fail "no title screen"
    keys Enter
    wait_until 5 menu_shown || fail "no main menu"
    choose_disk_file
    sleep 0.3
    local before
    before=$(pane)
    local name=$1
    [ "$name" = PANE_TTY ] && name=$(pane_format '#{pane_tty}')
    keys Enter
    wait_until 3 shows "Name of file to receive printed report" || fail "no file-name window"
    keys -l "$name"
    keys Enter
    wait_until 10 menu_shown || fail "the run to $name did not return to the main menu"
    wait_until 3 eval 'test "$(pane)" = "$before"' ||
        fail "after the run to $name the screen differs from the menu before it:
$(diff <(echo "$before") <(pane))"
    keys Escape
    expect_exit 0
}

print_to /dev/tty
print_to PANE_TTY
echo "PASS: a run to the terminal itself leaves the main menu drawn whole"
