#!/bin/bash
# The bash completion with hostile names: notebook files and a CUPS queue
# (from an lpstat of the test's own, first on PATH) whose names hold command
# substitutions, backticks, quotes, a tab and a newline.  Nothing may be run,
# and the words offered are the names, quoted for the shell.  Arguments: the
# casepad binary and the completion script.
set -u
casepad=$1
script=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_CONFIG_HOME="$dir/config" XDG_DATA_DIRS="$dir/data"
notebooks=$XDG_CONFIG_HOME/casepad/notebooks
mkdir -p "$notebooks" "$dir/bin" "$dir/work"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

game() { printf '%s\n[Suspects]\nAnn\n[Rooms]\nHall\n[Weapons]\nRope\n' "$1" >"$notebooks/$2.notebook"; }
game 'Sub Game' '$(touch PWNED)'
game 'Tick Game' '`touch PWNED`'
game 'Tab Game' $'tab\tgame'
game 'Line Game' $'line\ngame'
game 'Quote Game' "it's"
game 'Title Game' $'esc\e]0;PWNED\a\e[2J'
game 'Spaced Game' 'my game'

cat >"$dir/bin/lpstat" <<'FAKE'
#!/bin/sh
printf '%s\n' 'q$(touch${IFS}PWNED)' 'q`touch PWNED`' 'office'
FAKE
chmod +x "$dir/bin/lpstat"
PATH=$dir/bin:$PATH

# shellcheck source=../../completion/casepad
. "$script"
cd "$dir/work" || exit 1

# complete WORD...: COMPREPLY for the last word, one a line.
complete_words() {
    COMP_WORDS=("$casepad" "$@")
    COMP_CWORD=$(($#))
    COMPREPLY=()
    _casepad 2>/dev/null
    printf '%s\n' "${COMPREPLY[@]}"
}

# Cases: the words typed, then what must come back (one a line).
check() {
    local want=$1
    shift
    local got
    got=$(complete_words "$@")
    [ "$got" = "$want" ] || fail "$* completed to [$got], expected [$want]"
    [ -e PWNED ] && fail "$* ran a command hidden in a name"
    rm -f PWNED
}
# A quoted word is completed from the name's own first letters too, typed
# plain, escaped or in quotes.
check "'my game'" -g my
check "'my game'" -g 'my\ g'
check "'my game'" -g '"my g'
check "'tab'\$'\\t''game'" -g tab
check "'line'\$'\\n''game'" -g line
check "'it'\\''s'" -g "it\\'"
check "'\$(touch PWNED)'" -g '\$('
check "'\`touch PWNED\`'" -g '"`'
check "'\$(touch PWNED)'" -g "'\$"
check "'\`touch PWNED\`'" -g "'\`"
check "'tab'\$'\\t''game'" -g "'tab"
check "'line'\$'\\n''game'" -g "'line"
check "'it'\\''s'" -g "'it"
check "master-clue
'my game'" --show-game m
check "q\\\$\\(touch\\\$\\{IFS\\}PWNED\\)
q\\\`touch\\ PWNED\\\`" -P q
check "office" -P of
check "lpt1
lpt2" -P lpt
check "" -P nothing

# A file name with a newline is offered whole, for -o and for a notebook
# file's path; a hidden file too.
: >$'x\ny.txt'
: >.hidden.txt
check_files() {
    local want=$1 got
    shift
    COMP_WORDS=("$casepad" "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _casepad 2>/dev/null
    got=
    [ ${#COMPREPLY[@]} = 0 ] || got=$(printf '%q\n' "${COMPREPLY[@]}")
    [ "$got" = "$want" ] || fail "$* completed to [$got], expected [$want]"
    [ -e PWNED ] && fail "$* ran a command hidden in a name"
}
check_files "\$'x\\ny.txt'" -o x
check_files "\$'x\\ny.txt'" --output = x
check_files "\$'./x\\ny.txt'" -g ./x
check_files ".hidden.txt" -o .h
check_files "" -o nothing
rm -f $'x\ny.txt' .hidden.txt

# Every listed word is one line: the word, the name, the path between tabs.
lines=$("$casepad" --list-games 2>/dev/null | wc -l)
[ "$lines" = 9 ] || fail "--list-games wrote $lines lines for 9 games"
"$casepad" --list-games 2>/dev/null | LC_ALL=C grep -q $'[\001-\010\013-\037\177]' &&
    fail "--list-games wrote a control character"
while IFS=$'\t' read -r word name path; do
    [ -n "$word" ] && [ -n "$name" ] && [ -n "$path" ] || fail "--list-games line [$word|$name|$path]"
    # Each word, read back by the shell, is a game -g takes.
    eval "set -- $word"
    "$casepad" --show-game "$1" >/dev/null 2>&1 || fail "--show-game $word is refused"
done < <("$casepad" --list-games 2>/dev/null)
[ -e PWNED ] && fail "--list-games' words ran a command"

[ "$failures" = 0 ] || exit 1
exit 0
