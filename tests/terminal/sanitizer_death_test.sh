#!/bin/bash
# A sanitizer report while the terminal is taken over: the terminal is the
# shell's again (alternate screen left, modes restored, cursor shown) and
# the report is on it, not only in the standard-error capture.  Skipped
# (77) in a build without the sanitizers.
. "$(dirname "$0")/tmux_lib.sh" "$1"

probe=$(dirname "$CASEPAD")/tests/sanitizer_death_probe
[ -x "$probe" ] || fail "no $probe"
CASEPAD=$probe
# Without abort_on_error the runtime ends the process with no signal: only
# its death callback can give the terminal back.
start_casepad ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 TERM=tmux-256color
wait_until 5 exited || fail "the probe did not end"
status=$(cat "$WORK/status")
if [ "$status" = 77 ]; then
    echo "SKIP: not a sanitizer build"
    exit 77
fi
[ "$status" != 0 ] || fail "the probe ended well though it read out of bounds"
[ "$(pane_format '#{alternate_on}')" = 0 ] || fail "the alternate screen is still on"
[ "$(pane_format '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"
cmp -s "$WORK/modes.before" "$WORK/modes.after" ||
    fail "terminal modes not restored: $(cat "$WORK/modes.before") -> $(cat "$WORK/modes.after")"
# The report is longer than the pane: its last lines show.
wait_until 2 shows "Shadow byte legend" || fail "the report did not reach the terminal"
shows "ABORTING" || fail "the end of the report is not on the terminal"
shows_not "PROBE SCREEN" || fail "the probe's screen is still shown"
echo "PASS: a sanitizer report gives the terminal back and shows on it"
