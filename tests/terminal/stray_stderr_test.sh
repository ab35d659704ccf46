#!/bin/bash
# A message on standard error while the screen is up does not land on the
# screen; it shows once the terminal is given back.
. "$(dirname "$0")/tmux_lib.sh" "$1"

start_casepad
wait_until 5 title_shown || fail "no title screen"
echo "stray message from a library" >"/proc/$(casepad_pid)/fd/2"
sleep 0.2
shows_not "stray message" || fail "the message landed on the screen"
expect_at 3 25 "CASEPAD   V1.1"
tm send-keys -t "$PANE" Escape
expect_exit 0
shows "stray message from a library" || fail "the message was lost"
echo "ok"
