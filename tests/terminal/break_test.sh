#!/bin/bash
# Ctrl+C, SIGTERM, SIGHUP and a crash end casepad at the title screen and
# give the terminal back.
. "$(dirname "$0")/tmux_lib.sh" "$1"

start_casepad
wait_until 5 title_shown || fail "no title screen"
tm send-keys -t "$PANE" C-c
expect_exit 130

for signal_status in TERM:143 HUP:129 SEGV:139 ABRT:134; do
    start_casepad
    wait_until 5 title_shown || fail "no title screen"
    kill -s "${signal_status%:*}" "$(casepad_pid)"
    expect_exit "${signal_status#*:}"
done
echo "ok"
