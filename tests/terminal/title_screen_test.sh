#!/bin/bash
# The title screen in a real terminal: frame, texts, reverse-video prompt,
# Escape ends with status 0, any other key goes past the title.
. "$(dirname "$0")/tmux_lib.sh" "$1"

start_casepad
wait_until 5 title_shown || fail "no title screen"

# The double frame from row 1, column 1 to row 23, column 78.
expect_at 1 1 "╔"
expect_at 1 2 "$(printf '═%.0s' $(seq 2 77))"
expect_at 1 78 "╗"
for r in $(seq 2 21); do
    expect_at "$r" 1 "║"
    expect_at "$r" 78 "║"
done
expect_at 23 1 "╚"
expect_at 23 2 "$(printf '═%.0s' $(seq 2 77))"
expect_at 23 78 "╝"
[ "$(row 0)" = "" ] || fail "row 0 is not blank"

expect_at 3 25 "CASEPAD   V1.1"
expect_at 9 15 "I hope you enjoy this program.  It prints detective"
expect_at 10 15 "notebooks for either the Clue or Master Clue games."
expect_at 11 15 "They are redesigned to print two games per page and"
expect_at 12 15 "provide more room for notes.  The lists are in"
expect_at 13 15 "Suspect, Room, Weapon order to conform to the"
expect_at 14 15 "Master Clue computer game play order."
expect_at 16 15 "To use the program, turn on your Printer and insert"
expect_at 17 15 "paper.  Select the type of notebook to print and the"
expect_at 18 15 "number of pages you want. (No pause between pages.)"
expect_at 19 15 "The notebooks should print on any 80 column printer."
expect_at 22 0 "                  Press ESC to stop, any other key to continue"
for r in 2 4 5 6 7 8 15 20 21; do
    expect_at "$r" 2 "$(printf '%76s' '')"
done

# Row 22 is one reverse-video bar; the rows of the frame are not.
reverse='\[([0-9]+;)*7(;[0-9]+)*m'
bar=$(pane_with_attributes | sed -n 23p)
[[ "${bar%%Press*}" =~ $reverse ]] || fail "row 22 is not in reverse video: $(printf '%q' "$bar")"
[[ "$(pane_with_attributes | sed -n 22p)" =~ $reverse ]] && fail "row 21 is in reverse video"
[ "$(pane_format '#{cursor_y},#{cursor_x}')" = "23,0" ] || fail "cursor at $(pane_format '#{cursor_y},#{cursor_x}')"
[ "$(pane_format '#{alternate_on}')" = 1 ] || fail "casepad does not use the alternate screen"

tm send-keys -t "$PANE" Escape
expect_exit 0

# Any other key, here Down, leaves the title screen.
start_casepad
wait_until 5 title_shown || fail "no title screen"
tm send-keys -t "$PANE" Down
wait_until 5 shows_not "CASEPAD   V1.1" || fail "Down did not leave the title screen"
# Whatever comes next (the main menu, or the end), Escape leaves it.
for _ in 1 2 3 4 5; do
    exited && break
    tm send-keys -t "$PANE" Escape
    wait_until 1 exited && break
done
expect_exit 0
echo "ok"
