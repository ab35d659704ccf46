#!/bin/bash
# Started with standard error closed (casepad 2>&-): the screen program
# shows its title and takes keys, as with standard error open.
. "$(dirname "$0")/tmux_lib.sh" "$1"

# The redirection is the shell's, on the exec of the program.
start_casepad '2>&-'
wait_until 5 title_shown || fail "no title screen with standard error closed"
keys Enter
wait_until 5 menu_shown || fail "the title screen took no key with standard error closed"
keys Escape
expect_exit 0
echo "ok"
