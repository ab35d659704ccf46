#!/bin/bash
# The cursor shows where a field waits for input and in the shape of its
# mode: hidden on the title screen, an underline in overtype, a bar in
# insert, where the program draws the block itself (DECSCUSR through
# terminfo's Ss), the terminal's own default shape
# (DECSCUSR 0, not Se's steady block, so a user's own shape and blink come
# back) and a visible cursor at exit.  A terminal without Ss gets no shape at all.
. "$(dirname "$0")/tmux_lib.sh" "$1"

UNDERLINE=$'\e[3 q'
BAR=$'\e[5 q'
RESET=$'\e[0 q'
FIXED=$'\e[2 q'

# The bytes the program sent to the pane, from when the capture began.
capture_bytes() { tm pipe-pane -O -t "$PANE" "cat > '$WORK/bytes'"; }
sent() { grep -qaF -- "$1" "$WORK/bytes"; }
cursor_flag() { pane_format '#{cursor_flag}'; }
cursor_at() { pane_format '#{cursor_y},#{cursor_x}'; }
cell_is() { local line; line=$(row "$1"); [ "${line:$2:1}" = "$3" ]; }

start_casepad TERM=tmux-256color
capture_bytes
wait_until 5 title_shown || fail "no title screen"
wait_until 2 eval 'test "$(cursor_flag)" = 0' || fail "the cursor shows on the title screen"
[ "$(cursor_at)" = "23,0" ] || fail "the hidden cursor moved: $(cursor_at)"

tm send-keys -t "$PANE" Enter
wait_until 5 shows "PRINT CASEPAD" || fail "no main menu"
wait_until 2 eval 'test "$(cursor_flag)" = 1' || fail "no cursor in the main menu's field"
wait_until 2 sent "$UNDERLINE" || fail "no underline cursor in overtype"
sent "$BAR" && fail "a bar cursor before Insert was pressed"

# The page count field: Insert switches to the bar, Escape leaves.
tm send-keys -t "$PANE" 3 Enter
wait_until 5 shows "How many pages to print?" || fail "no page count field"
# The cursor's cell is drawn by the program: on an empty place of the field
# a blank in the field's colours swapped, where the shade stands elsewhere.
tm send-keys -t "$PANE" Right
wait_until 2 eval 'test "$(cursor_at)" = "22,29"' || fail "the cursor did not move right: $(cursor_at)"
wait_until 2 cell_is 22 29 " " || fail "the cursor's cell is not drawn: '$(row 22)'"
expect_at 22 30 "▒"
tm send-keys -t "$PANE" IC
wait_until 2 sent "$BAR" || fail "no bar cursor in insert mode"
tm send-keys -t "$PANE" Escape
wait_until 5 shows "PRINT CASEPAD" || fail "back to the main menu"

# A page on the screen: no field at its page-end prompt, so no cursor.
tm send-keys -t "$PANE" 1 Enter
wait_until 5 shows "Press ESC to stop" || fail "no page-end prompt"
wait_until 2 eval 'test "$(cursor_flag)" = 0' || fail "the cursor shows at the page-end prompt"
tm send-keys -t "$PANE" Escape
wait_until 5 shows "PRINT CASEPAD" || fail "back to the main menu after the page"
sleep 0.3
tm send-keys -t "$PANE" Escape
expect_exit 0
wait_until 2 sent "$RESET" || fail "the cursor's shape was not reset at exit"
tail -c 200 "$WORK/bytes" | grep -qaF -- "$RESET" || fail "the reset is not among the last bytes"
sent "$FIXED" && fail "terminfo's fixed shape sent in place of the terminal's own"

# Ctrl+C in a field: the shape is reset on that way out too.
start_casepad TERM=tmux-256color
capture_bytes
wait_until 5 title_shown || fail "no title screen (Ctrl+C run)"
tm send-keys -t "$PANE" Enter
wait_until 5 shows "PRINT CASEPAD" || fail "no main menu (Ctrl+C run)"
wait_until 2 sent "$UNDERLINE" || fail "no underline cursor (Ctrl+C run)"
tm send-keys -t "$PANE" C-c
expect_exit 130
wait_until 2 sent "$RESET" || fail "the cursor's shape was not reset after Ctrl+C"

# Without Ss: the terminal's cursor is left as it is.
start_casepad TERM=screen
capture_bytes
wait_until 5 title_shown || fail "no title screen (screen)"
tm send-keys -t "$PANE" Enter
wait_until 5 shows "PRINT CASEPAD" || fail "no main menu (screen)"
wait_until 2 eval 'test "$(cursor_flag)" = 1' || fail "no cursor in the main menu's field (screen)"
tm send-keys -t "$PANE" Escape
expect_exit 0
grep -qaE $'\e\\[[0-9] q' "$WORK/bytes" && fail "a cursor shape sent to a terminal without Ss"
echo "PASS: the cursor is hidden outside fields and shows the editing mode where the terminal can"
