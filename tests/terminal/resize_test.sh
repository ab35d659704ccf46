#!/bin/bash
# Terminal sizes: too small shows a notice and takes no keys, large enough
# shows the screen again; a larger one shows it at the top left.  A resize
# is never a key.
. "$(dirname "$0")/tmux_lib.sh" "$1"

start_casepad
wait_until 5 title_shown || fail "no title screen"

tm resize-window -t "$PANE" -x 60 -y 20
wait_until 5 shows "needs a terminal of 80x25" || fail "no notice in a 60x20 terminal"
shows_not "CASEPAD   V1.1" || fail "the title is drawn into a 60x20 terminal"
# Keys pressed while the screen cannot be seen do nothing.
tm send-keys -t "$PANE" x
sleep 0.2

tm resize-window -t "$PANE" -x 80 -y 25
wait_until 5 title_shown || fail "the title did not come back at 80x25"
expect_at 1 1 "╔"
expect_at 23 78 "╝"

tm resize-window -t "$PANE" -x 100 -y 30
wait_until 5 shows_not "needs a terminal" || fail "notice in a 100x30 terminal"
wait_until 5 title_shown || fail "no title in a 100x30 terminal"
expect_at 1 1 "╔"
expect_at 1 78 "╗"
expect_at 3 25 "CASEPAD   V1.1"
expect_at 22 18 "Press ESC to stop, any other key to continue"
expect_at 23 78 "╝"
for r in 1 3 23 24; do
    line=$(row "$r")
    [ "${line:80}" = "" ] || fail "row $r has text past column 79: '${line:80}'"
done
for r in 25 26 27 28 29; do
    [ "$(row "$r")" = "" ] || fail "row $r is not blank"
done

# Still the title screen: neither the resizes nor the key above went through.
tm send-keys -t "$PANE" Escape
expect_exit 0
echo "ok"
