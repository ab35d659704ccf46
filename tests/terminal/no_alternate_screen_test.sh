#!/bin/bash
# Terminals without an alternate screen (the Linux console, vt100): what the
# program drew would stay behind, so at exit the screen is blank and the
# cursor at the top left, from the main menu and from the title screen alike.
. "$(dirname "$0")/tmux_lib.sh" "$1"

blank_after_exit() {  # how it was left
    expect_exit 0
    [ -z "$(pane | tr -d ' \n')" ] || fail "$1: the screen is not blank after exit"
    [ "$(pane_format '#{cursor_y},#{cursor_x}')" = "0,0" ] ||
        fail "$1: cursor at $(pane_format '#{cursor_y},#{cursor_x}') after exit"
}

for term in linux vt100; do
    start_casepad TERM=$term
    wait_until 5 title_shown || fail "$term: no title screen"
    tm send-keys -t "$PANE" Enter
    wait_until 5 shows "PRINT CASEPAD" || fail "$term: no main menu"
    tm send-keys -t "$PANE" Escape
    blank_after_exit "$term, main menu"

    start_casepad TERM=$term
    wait_until 5 title_shown || fail "$term: no title screen"
    tm send-keys -t "$PANE" Escape
    blank_after_exit "$term, title screen"
done
echo "PASS: without an alternate screen the screen is blank at exit, the cursor at the top left"
