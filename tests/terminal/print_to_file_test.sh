#!/bin/bash
# A whole print run in a real terminal: Disk File and Epson chosen through
# the Printer Setup menus, three pages, the file's bytes checked.
. "$(dirname "$0")/tmux_lib.sh" "$1"

FIXTURES=$(cd "$(dirname "$0")/../fixtures" && pwd)
OUT=$WORK/notebook.prn

setup_shows() { shows "Destination port selected: $1" && shows "Destination driver selected: $2" &&
    shows "PRINTER SETUP"; }

start_casepad
wait_until 5 title_shown || fail "no title screen"
keys Enter
wait_until 5 menu_shown || fail "no main menu"

# Printer Setup: port Disk File (it brings its Plain driver), then Epson.
keys Down Down Down Enter
wait_until 3 setup_shows Screen Screen || fail "no printer setup screen"
keys Enter
wait_until 3 shows "DEVICE TO PRINT ON" || fail "no port menu"
keys Down Down Down Enter
wait_until 3 setup_shows "Disk File" Plain || fail "Disk File was not selected"
keys Down Enter
wait_until 3 shows "PRINTER DRIVER" || fail "no driver menu"
keys -l 2
keys Enter
wait_until 3 setup_shows "Disk File" Epson || fail "Epson was not selected"
keys Escape
wait_until 3 menu_shown || fail "no main menu after the setup"

# Three pages.
keys Down Down Enter
wait_until 3 shows "How many pages to print?" || fail "no page-count prompt"
keys -l 3
keys Enter
wait_until 3 shows "Copies: 3" || fail "the page count was not taken"

# Print: the file-name window, then back to the main menu.
keys Enter
wait_until 3 shows "Name of file to receive printed report" || fail "no file-name window"
keys -l "$OUT"
keys Enter
wait_until 10 menu_shown || fail "the run did not return to the main menu"
shows "Printer not ready" && fail "the run did not print"
shows "Output error" && fail "the run reported an output error"

expected=$WORK/expected.prn
{
    printf '\033@\0332\033D\020\047\070\116\000'
    for _ in 1 2 3; do cat "$FIXTURES/page_epson_master_clue.bin"; done
} >"$expected"
cmp "$expected" "$OUT" || fail "the file differs from three Epson Master Clue pages"

keys Escape
expect_exit 0
