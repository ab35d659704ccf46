#!/bin/bash
# Outside a UTF-8 locale the frame is drawn with the terminal's line-drawing
# characters, not with bytes the terminal would show as garbage.
. "$(dirname "$0")/tmux_lib.sh" "$1"

start_casepad LC_ALL=C
wait_until 5 title_shown || fail "no title screen"
# capture-pane shows line drawing as its VT100 letters: l q k x m j.
expect_at 1 1 "l"
expect_at 1 2 "$(printf 'q%.0s' $(seq 2 77))"
expect_at 1 78 "k"
expect_at 2 1 "x"
expect_at 2 78 "x"
expect_at 23 1 "m"
expect_at 23 78 "j"
expect_at 3 25 "CASEPAD   V1.1"
# ...in the line-drawing set (shifted out), the text in the normal one.
frame=$(pane_with_attributes | sed -n 2p)
[[ "$frame" == *$'\x0e'lqqq* ]] || fail "the frame is not in the line-drawing set: $(printf '%q' "$frame")"
[[ "$(pane_with_attributes | sed -n 4p)" == *$'\x0e'* ]] || fail "row 3 lost its line-drawing sides"
[[ "$(pane_with_attributes | sed -n 4p)" =~ $'\x0e'[^$'\x0f']*CASEPAD ]] && fail "the title text is in the line-drawing set"
pane | LC_ALL=C grep -q '[^ -~]' && fail "characters beyond ASCII on the screen"

tm send-keys -t "$PANE" Escape
expect_exit 0
echo "ok"
