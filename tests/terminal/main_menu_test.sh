#!/bin/bash
# The main menu in a real terminal: the arrow keys move the reverse-video
# bar (wrapping), a typed page count reaches the status line, a complaint
# shows on row 0.
. "$(dirname "$0")/tmux_lib.sh" "$1"

reverse='\[([0-9]+;)*7(;[0-9]+)*m'
# bar_on ROW: the row holds reverse video from inside the menu frame.
bar_on() { [[ "$(pane_with_attributes | sed -n "$(($1 + 1))p")" =~ ║.*$reverse ]]; }
# bar_only_on ROW: of the four item rows (12 to 15), only ROW is lit.
bar_only_on() {
    local r
    for r in 12 13 14 15; do
        if [ "$r" = "$1" ]; then bar_on "$r" || return 1; else bar_on "$r" && return 1; fi
    done
    return 0
}

start_casepad
wait_until 5 title_shown || fail "no title screen"
tm send-keys -t "$PANE" Enter
wait_until 5 menu_shown || fail "no main menu"

expect_at 5 28 "Print Detective Notebook"
expect_at 23 1 "Notebook: Master Clue     Copies: 1"
expect_at 12 28 "  1  Print Notebook"
expect_at 15 28 "  4  Printer Setup"
expect_at 17 28 "Number of Choice 1"
wait_until 2 bar_only_on 12 || fail "the bar is not on the first entry"

tm send-keys -t "$PANE" Down
wait_until 2 bar_only_on 13 || fail "Down did not move the bar to entry 2"
tm send-keys -t "$PANE" Up Up
wait_until 2 bar_only_on 15 || fail "Up from entry 1 did not wrap to entry 4"
expect_at 17 28 "Number of Choice 4"
tm send-keys -t "$PANE" Down
wait_until 2 bar_only_on 12 || fail "Down from entry 4 did not wrap to entry 1"
tm send-keys -t "$PANE" Down Down
wait_until 2 bar_only_on 14 || fail "the bar is not on entry 3"

# Set Number of Pages: the field shows the count; a letter is refused.
tm send-keys -t "$PANE" Enter
wait_until 2 shows "How many pages to print?" || fail "no page-count prompt"
expect_at 22 2 "How many pages to print?  1"
tm send-keys -t "$PANE" -l x
wait_until 2 shows "Enter a positive whole number without commas." || fail "no complaint about a letter"
expect_at 0 1 " Enter a positive whole number without commas."
tm send-keys -t "$PANE" -l 25
tm send-keys -t "$PANE" Enter
wait_until 2 shows "Copies: 25" || fail "the page count did not reach the status line"
expect_at 23 1 "Notebook: Master Clue     Copies: 25"
[ "$(row 0)" = "" ] || fail "row 0 is not blank after the edit: '$(row 0)'"

tm send-keys -t "$PANE" Escape
expect_exit 0
