#!/bin/sh
# The screen program under a file size limit and with SIGHUP ignored by its
# parent: the limit is an output error like a full disk ("Output error:
# report incomplete", no unfinished PDF left, the program goes on), and the
# ignored signal stays ignored.
. "$(dirname "$0")/fault_common.sh"

# started_as COMMAND-PREFIX: casepad started from the shell under a prefix
# ("ulimit -f 100;"), the shell printing "status=N" when it ends.
started_as() {
    type_text "($1 exec '$bin'); echo status=\$?"
    keys Enter
    wait_for "CASEPAD   V1.1"
}

# limited_run FILE-NAME: a 9,999-page run to FILE-NAME under a 100-block limit.
limited_run() {
    started_as "ulimit -f 100;"
    keys Enter
    wait_for "PRINT CASEPAD"
    set_pages 9999
    set_port 4
    choose 1
    wait_for "Name of file to receive printed report"
    type_text "$1"
    keys Enter
    wait_for "Output error: report incomplete" 20
    [ -n "$(program_pid)" ] || fail "a file size limit ended the program ($1)"
    escape
    expect_ended 0
}

start_shell
names=limit.prn
# A PDF where this build and machine can make one.
"$bin" -n 1 -o "$work/probe.pdf" 2>/dev/null && names="$names limit.pdf"
for name in $names; do
    clear_pane
    limited_run "$name"
done
[ -e "$work/limit.pdf" ] && fail "a file size limit left an unfinished limit.pdf"

clear_pane
started_as "trap '' HUP;"
kill -s HUP "$(program_pid)"
sleep 0.5
[ -n "$(program_pid)" ] || fail "SIGHUP ended a program that started with it ignored"
keys Enter
wait_for "PRINT CASEPAD"
escape
expect_ended 0
echo "PASS: a file size limit is an output error; an ignored SIGHUP stays ignored"
