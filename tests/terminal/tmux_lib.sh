# Shared by the real-terminal tests (sourced, bash): a private tmux server,
# casepad in an 80x25 pane under a wrapper that records the terminal modes
# before and after, the program's pid and its exit status.
#
# Usage in a test:  . "$(dirname "$0")/tmux_lib.sh" "$1"

set -u
export LC_ALL=C.UTF-8  # the pane text is UTF-8; ${line:col:1} counts characters
unset TMUX            # the tests may themselves run inside tmux

if [ $# -lt 1 ] || [ ! -x "$1" ]; then
    echo "usage: $0 path/to/casepad" >&2
    exit 2
fi
CASEPAD=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/casepad-tmux.XXXXXX")
# Notebook folders of the test's own: none of the machine's or the user's.
export XDG_CONFIG_HOME=$WORK/config XDG_DATA_DIRS=$WORK/data
# tmux -L puts its sockets here, so they go with the work directory.
export TMUX_TMPDIR=$WORK
SOCKET_BASE="casepad-$(basename "$0" .sh)-$$"
SOCKET=$SOCKET_BASE
RUNS=0
PANE=casepad

cleanup() {
    tmux -L "$SOCKET" kill-server >/dev/null 2>&1
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

printf 'set -g status off\nset -g history-limit 0\n' >"$WORK/tmux.conf"

tm() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }

fail() {
    echo "FAIL: $*" >&2
    if tm has-session -t "$PANE" 2>/dev/null; then
        echo "--- pane:" >&2
        tm capture-pane -p -t "$PANE" >&2
    fi
    exit 1
}

# start_casepad [NAME=value ...]: a fresh 80x25 session running casepad
# with the given environment (LC_ALL=C.UTF-8 unless given).  Ctrl+C reaches
# only casepad: the wrapper shell ignores it, casepad starts with it unignored.
start_casepad() {
    # Each run its own server: a server still shutting down takes no sessions.
    tm kill-server >/dev/null 2>&1
    RUNS=$((RUNS + 1))
    SOCKET=$SOCKET_BASE-$RUNS
    rm -f "$WORK/pid" "$WORK/status" "$WORK/modes.before" "$WORK/modes.after"
    {
        echo "trap '' INT"
        echo "ulimit -c 0"
        echo "stty -g > '$WORK/modes.before'"
        # Not ignored in casepad, which keeps a signal its parent ignores.
        echo "sh -c 'echo \$\$ > \"$WORK/pid\"; exec env --default-signal=INT LC_ALL=C.UTF-8 $* \"$CASEPAD\"'"
        echo "echo \$? > '$WORK/status'"
        echo "stty -g > '$WORK/modes.after'"
        echo "exec sleep 60"  # keeps the pane alive for its cursor and screen flags
    } >"$WORK/run.sh"
    tm new-session -d -x 80 -y 25 -s "$PANE" "sh '$WORK/run.sh'" || fail "tmux did not start"
}

# wait_until SECONDS COMMAND...: polls every 50 ms.  A condition on the
# screen goes in a function or after eval, so that it is read anew at each
# try: an argument's $(...) is read once, before the first.
wait_until() {
    local tries=$(($1 * 20))
    shift
    while [ "$tries" -gt 0 ]; do
        "$@" && return 0
        sleep 0.05
        tries=$((tries - 1))
    done
    return 1
}

pane() { tm capture-pane -p -t "$PANE"; }
pane_with_attributes() { tm capture-pane -p -e -t "$PANE"; }
# Screen row (0-based) of the pane.
row() { pane | sed -n "$(($1 + 1))p"; }
pane_format() { tm display-message -p -t "$PANE" "$1"; }

shows() { pane | grep -qF -- "$1"; }
shows_not() { ! shows "$1"; }
title_shown() { shows "CASEPAD   V1.1"; }
menu_shown() { shows "PRINT CASEPAD" && shows "Number of Choice"; }
keys() { tm send-keys -t "$PANE" "$@"; }
exited() { [ -s "$WORK/status" ] && [ -s "$WORK/modes.after" ]; }

# expect_at ROW COL TEXT: TEXT stands on the screen from that cell on.
expect_at() {
    local line
    line=$(row "$1")
    [ "${line:$2:${#3}}" = "$3" ] || fail "row $1 column $2: expected '$3', found '${line:$2:${#3}}'"
}

# expect_exit STATUS: the program ended with STATUS and gave the terminal
# back: alternate screen off, cursor visible, the modes it found (echo).
expect_exit() {
    wait_until 5 exited || fail "casepad did not end"
    local status
    status=$(cat "$WORK/status")
    [ "$status" = "$1" ] || fail "exit status $status, expected $1"
    [ "$(pane_format '#{alternate_on}')" = 0 ] || fail "the alternate screen is still on"
    [ "$(pane_format '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"
    cmp -s "$WORK/modes.before" "$WORK/modes.after" ||
        fail "terminal modes not restored: $(cat "$WORK/modes.before") -> $(cat "$WORK/modes.after")"
}

casepad_pid() { cat "$WORK/pid"; }

# choose_disk_file: from the main menu, Printer Setup's first choice and its
# fourth port, Disk File (with its Plain driver), back to the main menu.
choose_disk_file() {
    keys Down Down Down Enter
    wait_until 3 shows "PRINTER SETUP" || fail "no printer setup screen"
    keys Enter
    wait_until 3 shows "DEVICE TO PRINT ON" || fail "no port menu"
    keys Down Down Down Enter
    wait_until 3 shows "Destination port selected: Disk File" || fail "Disk File was not selected"
    keys Escape
    wait_until 3 menu_shown || fail "no main menu after the setup"
}
