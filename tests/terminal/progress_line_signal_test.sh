#!/bin/bash
# The command line's progress line on a terminal is ended before the program
# ends, also when a signal ends it: what the shell writes next starts on an
# empty line, not after "casepad: page N of M".
. "$(dirname "$0")/tmux_lib.sh" "$1"

mkfifo "$WORK/out.prn"
for signal in INT TERM HUP; do
    tm kill-server >/dev/null 2>&1
    SOCKET=$SOCKET_BASE-$signal
    rm -f "$WORK/pid"
    {
        # Ctrl+C reaches casepad alone.
        echo "trap '' INT"
        # The shell holds the FIFO open for reading, so that casepad's
        # non-blocking open never comes before the reader's.
        echo "exec 3<>'$WORK/out.prn'"
        # A reader slow enough that the run lasts and its progress shows.
        echo "while sleep 0.05; do dd bs=4096 count=1 of=/dev/null 2>/dev/null || exit; done <'$WORK/out.prn' &"
        echo "sh -c 'echo \$\$ > \"$WORK/pid\"; exec env --default-signal=INT \"$CASEPAD\" -n 9999 -o \"$WORK/out.prn\"' 3<&-"
        echo "echo \"status \$?\""
        echo "kill %1 2>/dev/null"
        echo "exec sleep 60"
    } >"$WORK/progress.sh"
    tm new-session -d -x 80 -y 25 -s "$PANE" "sh '$WORK/progress.sh'" || fail "tmux did not start"
    wait_until 5 shows "casepad: page" || fail "no progress line (SIG$signal)"
    if [ "$signal" = INT ]; then
        tm send-keys -t "$PANE" C-c
    else
        kill -s "$signal" "$(cat "$WORK/pid")"
    fi
    wait_until 5 shows "status " || fail "the run did not end on SIG$signal"
    line=$(pane | grep -F "status ")
    case $signal in INT) want=130 ;; TERM) want=143 ;; HUP) want=129 ;; esac
    [ "$line" = "status $want" ] || fail "after SIG$signal the next line reads '$line', not 'status $want'"
done
echo "ok"
