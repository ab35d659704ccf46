#!/bin/sh
# LANG=C: no UTF-8, so the box, shade and rule characters come as the
# terminal's line drawing or as ASCII.  Every text stands where it belongs,
# every frame cell shows a line character, and nothing unprintable appears.
. "$(dirname "$0")/fault_common.sh"

# The pane as this test reads it: a cell drawn in the terminal's line-drawing
# set shows as '@', and any character that is not ASCII (which a C-locale
# terminal cannot show) as '?'.
ascii_screen() {
    T capture-pane -p -e -t t | sed 's/\x1b\[[0-9;]*m//g' |
        awk '{ out = ""; acs = 0
               for (i = 1; i <= length($0); i++) {
                   c = substr($0, i, 1)
                   if (c == "\016") { acs = 1; continue }
                   if (c == "\017") { acs = 0; continue }
                   if (acs && c != " ") c = "@"
                   out = out c
               }
               print out }' |
        LC_ALL=C.UTF-8 sed 's/[^ -~]/?/g'
}
row() { ascii_screen | sed -n "$(( $1 + 1 ))p"; }
# at ROW COL TEXT: TEXT stands on ROW from COL.
at() {
    got=$(row "$1" | cut -c "$(( $2 + 1 ))-$(( $2 + ${#3} ))")
    [ "$got" = "$3" ] || fail "row $1 column $2: '$got', expected '$3'"
}
# drawn ROW COL: the cell shows a line-drawing character or an ASCII stand-in
# for one, not a blank, a letter or junk.
drawn() {
    c=$(row "$1" | cut -c "$(( $2 + 1 ))")
    printf '%s\n' "$c" | grep -qx '[-@+=#:|_]' || fail "row $1 column $2 is '$c', expected a line character"
}
no_question_marks() {
    ascii_screen | sed 's/How many pages to print?//' | grep -q '?' &&
        fail "a '?' on the screen: a character with no fall-back"
    return 0
}

start_shell
run_program LANG=C LC_ALL=C
wait_for "Press ESC to stop, any other key to continue"
sleep 0.3

# Title screen: the frame from (1,1) to (23,78) and the texts.
at 3 25 "CASEPAD   V1.1"
at 9 15 "I hope you enjoy this program.  It prints detective"
at 14 15 "Master Clue computer game play order."
at 19 15 "The notebooks should print on any 80 column printer."
at 22 18 "Press ESC to stop, any other key to continue"
for col in 1 2 40 77 78; do drawn 1 "$col"; drawn 23 "$col"; done
for r in 2 3 10 21; do drawn "$r" 1; drawn "$r" 78; done
top=$(row 1 | cut -c 4-77)
[ -z "$(printf '%s' "$top" | tr -d "$(printf '%s' "$top" | cut -c 1)")" ] || fail "top frame line not one character: $top"
no_question_marks

# Main menu: its window frame, items and the shaded number field.
keys Enter
wait_for "Number of Choice"
sleep 0.3
at 5 28 "Print Detective Notebook"
at 10 33 "PRINT CASEPAD"
at 12 28 "  1  Print Notebook"
at 15 28 "  4  Printer Setup"
at 17 28 "Number of Choice"
at 23 1 "Notebook: Master Clue     Copies: 1"
for col in 26 30 54; do drawn 10 "$col"; drawn 20 "$col"; done
for r in 11 14 19; do drawn "$r" 26; drawn "$r" 54; done
no_question_marks

# The page-count field: four cells, the text over a shade.
choose 3
wait_for "How many pages to print?"
sleep 0.3
at 22 2 "How many pages to print?  1"
for col in 29 30 31; do drawn 22 "$col"; done
no_question_marks
keys Enter
wait_for "PRINT CASEPAD"

# One page on the screen: the rule character between the columns.
choose 1
wait_for "Press ESC to stop"
sleep 0.3
line=$(ascii_screen | grep -n '^Horseshoe' | head -n 1 | cut -d: -f1)
[ -n "$line" ] || fail "no Horseshoe row on the page"
r=$((line - 1))
at "$r" 0 "Horseshoe"
at "$r" 40 "Horseshoe"
for col in 16 18 39 56 58 78; do drawn "$r" "$col"; done
at "$r" 17 "_"
at "$r" 57 "_"
no_question_marks
keys Enter
wait_for "PRINT CASEPAD"
escape
expect_ended 0
echo "PASS: in the C locale every screen reads correctly"
