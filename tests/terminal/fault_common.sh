# Shared by the fault tests (sourced): a private tmux server whose 80x25
# window runs a plain sh, in which the program is started like a user would.
# sh (dash) does no line editing of its own, so a terminal left in raw mode
# or without echo shows at once.
set -eu

[ $# -ge 1 ] || { echo "usage: $0 path/to/casepad" >&2; exit 2; }
case "$1" in /*) bin=$1 ;; *) bin=$PWD/$1 ;; esac
here=$(cd "$(dirname "$0")" && pwd)
fixtures=$here/../fixtures
work=$(mktemp -d "${TMPDIR:-/tmp}/casepad_fault.XXXXXX")
sock=$work/tmux.sock

T() { tmux -S "$sock" "$@"; }
cleanup() {
    T kill-server >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

screen() { T capture-pane -p -t t; }
fail() {
    echo "FAIL: $*"
    echo "--- the pane:"
    screen 2>/dev/null || true
    exit 1
}

# wait_for TEXT [SECONDS]: until the pane shows TEXT (a fixed string).
wait_for() {
    tries=$(( ${2:-10} * 10 ))
    while [ "$tries" -gt 0 ]; do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
        tries=$((tries - 1))
    done
    fail "waited for: $1"
}

# keys KEY...: tmux key names (Enter, Escape, C-c) or literal text.
keys() { T send-keys -t t "$@"; }
type_text() { T send-keys -t t -l -- "$1"; }
# A lone Escape needs a pause so it is not read as the start of a sequence.
escape() { keys Escape; sleep 0.4; }

start_shell() {
    LC_ALL=C.UTF-8 tmux -S "$sock" -f /dev/null new-session -d -s t -x 80 -y 25 \
        "cd '$work' && PS1='$ ' exec sh"
    T set-option -g window-size manual
    T set-option -g status off
    wait_for '$'
}

# run_program [ENV=VALUE...]: starts the program from the shell; the shell
# prints "status=N" when it ends.
run_program() {
    type_text "env $* '$bin'; echo status=\$?"
    keys Enter
    wait_for "CASEPAD   V1.1"
}

program_pid() {
    shell_pid=$(T display-message -p -t t '#{pane_pid}')
    ps -o pid= --ppid "$shell_pid" | tr -d ' ' | head -n 1
}

# Main menu: pick entry N by its number.
choose() { type_text "$1"; keys Enter; }

set_pages() {
    choose 3
    wait_for "How many pages to print?"
    type_text "$1"
    keys Enter
    wait_for "Copies: $1"
}

# set_port N / set_driver N: items of the port and driver menus.
set_port() {
    choose 4
    wait_for "Destination port selected"
    choose 1
    wait_for "DEVICE TO PRINT ON"
    choose "$1"
    wait_for "Destination port selected"
    escape
    wait_for "PRINT CASEPAD"
}

set_driver() {
    choose 4
    wait_for "Destination port selected"
    choose 2
    wait_for "PRINTER DRIVER"
    choose "$1"
    wait_for "Destination driver selected"
    escape
    wait_for "PRINT CASEPAD"
}

# start_file_run PAGES [DRIVER]: from the title screen, a run of PAGES
# pages to the Disk File out.fifo (with driver item DRIVER), up to the Enter
# on the file name.
start_file_run() {
    keys Enter
    wait_for "PRINT CASEPAD"
    set_pages "$1"
    set_port 4
    [ $# -lt 2 ] || set_driver "$2"
    choose 1
    wait_for "Name of file to receive printed report"
    type_text "out.fifo"
    keys Enter
}

# The program has ended with the status; the terminal is the shell's again.
expect_ended() {
    wait_for "status=$1" 10
    [ "$(T display-message -p -t t '#{alternate_on}')" = 0 ] || fail "alternate screen still on"
    [ "$(T display-message -p -t t '#{cursor_flag}')" = 1 ] || fail "cursor still hidden"
    # The shell reads a line as typed: echoed, edited, ended by Enter.
    type_text "stty -a > stty.txt; echo typedX"
    keys BSpace
    type_text "Y"
    keys Enter
    wait_for "typedY"
    screen | grep -qF '$ stty -a > stty.txt; echo typedY' || fail "typed keys not echoed"
    # The echoed line holds typedY too: its output may come a moment later.
    tries=100
    until screen | grep -qx 'typedY'; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "the shell did not run the line"
        sleep 0.1
    done
    modes=$(tr -s ' ;\n' '\n\n\n' < "$work/stty.txt")
    for mode in icanon echo isig icrnl opost; do
        printf '%s\n' "$modes" | grep -qx -- "$mode" || fail "terminal mode $mode not restored"
    done
}

# A clean pane for the next run, so that old lines cannot answer for new ones.
clear_pane() {
    type_text "clear"
    keys Enter
    tries=30
    while screen | grep -v '^\$ *$' | grep -q .; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "pane not cleared"
        sleep 0.1
    done
    T clear-history -t t
}

# wait_size FILE BYTES: until FILE holds at least BYTES.
wait_size() {
    tries=100
    while [ "$(wc -c < "$1" 2>/dev/null || echo 0)" -lt "$2" ]; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "$1 never reached $2 bytes"
        sleep 0.1
    done
}

# repeat_file FILE N: FILE's bytes N times over.
repeat_file() {
    i=0
    while [ "$i" -lt "$2" ]; do cat "$1"; i=$((i + 1)); done
}
