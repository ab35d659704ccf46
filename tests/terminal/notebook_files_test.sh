#!/bin/bash
# Notebook files in a real terminal: a user's file, a system file of the
# same name, a good and a bad one.  The menu lists what it should, the
# status line names the choice, the bad file's line shows on row 0; the
# game prints on the Screen, as a PDF and on every printer driver with its
# names outside ASCII in code page 437; the completion offers the games.
. "$(dirname "$0")/tmux_lib.sh" "$1"

user=$XDG_CONFIG_HOME/casepad/notebooks
system=$XDG_DATA_DIRS/casepad/notebooks
mkdir -p "$user" "$system"
printf 'Murder Party\n[Suspects]\nSe\303\261or Caf\303\251\nHost\n[Rooms]\nStra\303\237e\n[Weapons]\nAxe\n' >"$user/party.notebook"
printf 'System Party\n[Suspects]\nGuest\n[Rooms]\nHall\n[Weapons]\nRope\n' >"$system/party.notebook"
printf 'Zoo Game\n[Suspects]\nKeeper\n[Rooms]\nAquarium\n[Weapons]\nNet\n' >"$system/zoo.notebook"
printf 'Bad Game\n[Suspects]\nAnn\n[Motives]\nGreed\n' >"$system/bad.notebook"

choose() { keys -l "$1"; keys Enter; }

start_casepad
wait_until 5 title_shown || fail "no title screen"
keys Enter
wait_until 5 menu_shown || fail "no main menu"
expect_at 0 1 "bad.notebook:4: unknown heading [Motives]"

choose 2
wait_until 3 shows "NOTEBOOK TYPE" || fail "no notebook type menu"
expect_at 12 32 "  1  Clue"
expect_at 13 32 "  2  Master Clue"
expect_at 14 32 "  3  Murder Party"
expect_at 15 32 "  4  Zoo Game"
shows "System Party" && fail "the system's file of the user's name is listed"
shows "Bad Game" && fail "the bad file is listed"
choose 3
wait_until 3 shows "Notebook: Murder Party" || fail "the status line does not name the choice"
expect_at 23 1 "Notebook: Murder Party     Copies: 1"
[ "$(row 0)" = "" ] || fail "the message stayed past one screen: '$(row 0)'"

# On the Screen port: the names as the file writes them.
choose 1
wait_until 5 shows "Señor Café" || fail "the screen page does not show 'Señor Café'"
shows "Straße" || fail "the screen page does not show 'Straße'"
keys Enter
wait_until 5 menu_shown || fail "no main menu after the screen page"

# As a PDF, through the Disk File port.
choose_disk_file
choose 1
wait_until 3 shows "Name of file to receive printed report" || fail "no file-name window"
keys -l "$WORK/party.pdf"
keys Enter
wait_until 10 menu_shown || fail "the run did not return to the main menu"
if row 0 | grep -qE "left out of this build|needs cairo"; then
    echo "note: no PDF: $(row 0 | sed 's/^ *//; s/ *$//')"
elif command -v pdftotext >/dev/null; then
    text=$(pdftotext -layout "$WORK/party.pdf" -) || fail "pdftotext could not read the PDF"
    for name in "Señor Café" "Host" "Straße" "Axe"; do
        [ "$(grep -c -F "$name" <<<"$text")" = 1 ] || fail "the PDF does not show '$name' on one line"
    done
    grep -qF "Guest" <<<"$text" && fail "the PDF shows the system file's names"
fi
keys Escape
expect_exit 0

# Every printer driver from the command line: the same game, code page 437.
for driver in epson hp plain; do
    "$CASEPAD" -g party -d "$driver" -o "$WORK/party.$driver" 2>"$WORK/err" || fail "$driver: the run failed"
    grep -qF "bad.notebook:4: unknown heading [Motives]" "$WORK/err" || fail "$driver: no line for the bad file"
    for name in 'Se\244or Caf\202' 'Stra\341e'; do
        grep -qF "$(printf "$name")" "$WORK/party.$driver" || fail "$driver: no '$name' in code page 437"
    done
done
"$CASEPAD" -g bad -o "$WORK/never" 2>"$WORK/err"
[ $? = 2 ] || fail "a bad file's game did not exit with 2"
[ "$(cat "$WORK/err")" = "casepad: $system/bad.notebook:4: unknown heading [Motives]: the lists are [Suspects], [Rooms] and [Weapons]" ] ||
    fail "a bad file's game said: $(cat "$WORK/err")"

# The bash completion offers the games found, the bad one left out.
# shellcheck source=../../completion/casepad
. "$(dirname "$0")/../../completion/casepad"
COMP_WORDS=("$CASEPAD" -g "")
COMP_CWORD=2
_casepad 2>/dev/null
[ "${COMPREPLY[*]}" = "clue master-clue party zoo" ] || fail "-g completes to '${COMPREPLY[*]}'"
COMP_WORDS=("$CASEPAD" --show-game z)
_casepad 2>/dev/null
[ "${COMPREPLY[*]}" = "zoo" ] || fail "--show-game z completes to '${COMPREPLY[*]}'"
exit 0
