#!/bin/bash
# The cell the program draws under a field's cursor stands apart from the
# cell before the field and from the one after it, by what a reader sees:
# its colours (reverse video resolved), underline, bold on a character, or
# a block glyph as a mark; a character alone, or bold on a blank, is no
# difference.  The main menu's one-wide field, on its digit and emptied, in
# overtype and insert; in tmux and as the Linux console (whose terminfo
# forbids underline with colours), with colours and with NO_COLOR.
. "$(dirname "$0")/tmux_lib.sh" "$1"

# look ROW COL...: what each cell shows, a line each, from one capture of
# the pane with its attributes.
look() {
    tm capture-pane -p -e -t "$PANE" | python3 -c '
import re, sys
row = int(sys.argv[1])
cols = [int(c) for c in sys.argv[2:]]
found = {}
state = {"fg": "D", "bg": "d", "bold": 0, "ul": 0, "rev": 0}
def sgr(params):
    codes = [int(p) if p else 0 for p in params.split(";")] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0: state.update(fg="D", bg="d", bold=0, ul=0, rev=0)
        elif c == 1: state["bold"] = 1
        elif c == 4: state["ul"] = 1
        elif c == 7: state["rev"] = 1
        elif c == 22: state["bold"] = 0
        elif c == 24: state["ul"] = 0
        elif c == 27: state["rev"] = 0
        elif 30 <= c <= 37 or 90 <= c <= 97: state["fg"] = str(c % 10 + (8 if c >= 90 else 0))
        elif c == 39: state["fg"] = "D"
        elif 40 <= c <= 47 or 100 <= c <= 107: state["bg"] = str(c % 10 + (8 if c >= 100 else 0))
        elif c == 49: state["bg"] = "d"
        elif c in (38, 48):
            kind = codes[i + 1] if i + 1 < len(codes) else 0
            value = ",".join(map(str, codes[i + 2:i + (3 if kind == 5 else 5)]))
            state["fg" if c == 38 else "bg"] = value
            i += 2 if kind == 5 else 4
        i += 1
text = sys.stdin.read()
r = c = 0
for m in re.finditer(r"\x1b\[([0-9;]*)m|\n|(.)", text, re.S):
    if m.group(1) is not None:
        sgr(m.group(1))
    elif m.group(0) == "\n":
        r, c = r + 1, 0
    elif m.group(2) is not None:
        if r == row and c in cols:
            ch = m.group(2)
            fg, bg = (state["bg"], state["fg"]) if state["rev"] else (state["fg"], state["bg"])
            blank = ch in " \u2591\u2592\u2593"
            mark = "\u2580" <= ch <= "\u259f" and ch not in "\u2591\u2592\u2593"
            # A left half block is a bar of the foreground at the left edge.
            mark = "left" if ch == "\u258c" else int(mark)
            bold = state["bold"] if not blank else 0
            found[c] = "fg=%s bg=%s bold=%d underline=%d mark=%s" % (fg, bg, bold, state["ul"], mark)
        c += 1
for col in cols:
    print(found.get(col, "none"))
' "$@"
}

# apart WHAT [ROW COL]: the cursor's cell (at 17,45 unless given) against
# the cells before and after it.  A bar at the cell's left edge stands off
# the cell before only in a colour other than that cell's background.
apart() {
    local cursor before after row=${2:-17} col=${3:-45} fg bg
    sleep 0.3
    { read -r cursor; read -r before; read -r after; } < <(look "$row" "$col" $((col - 1)) $((col + 1)))
    echo "$TAG, $1: cursor [$cursor] before [$before] after [$after]"
    [ -n "$cursor" ] && [ "$cursor" != none ] || fail "$TAG, $1: no cursor cell"
    case $cursor in *"mark=1"*) return 0 ;; esac
    if [[ $cursor == *"mark=left"* ]]; then
        fg=${cursor#fg=}
        bg=${before#*bg=}
        [ "${fg%% *}" != "${bg%% *}" ] || fail "$TAG, $1: the cursor's bar runs on into the cell before it"
        return 0
    fi
    [ "$cursor" != "$before" ] || fail "$TAG, $1: the cursor's cell looks as the cell before the field"
    [ "$cursor" != "$after" ] || fail "$TAG, $1: the cursor's cell looks as the cell after the field"
}

for term in tmux-256color linux; do
    for colours in "" NO_COLOR=1; do
        TAG="TERM=$term, ${colours:-colour}"
        start_casepad TERM=$term $colours
        wait_until 5 title_shown || fail "$TAG: no title screen"
        keys Enter
        wait_until 5 shows "Number of Choice" || fail "$TAG: no main menu"
        apart "overtype on the digit"
        keys IC
        apart "insert on the digit"
        keys DC
        wait_until 2 eval 'test "$(row 17 | cut -c46)" != 1' || fail "$TAG: the digit was not deleted"
        apart "insert at an empty place"
        keys IC
        apart "overtype at an empty place"
        # The page count field: "1", the cursor after it in insert.
        keys 3 Enter
        wait_until 5 shows "How many pages to print?" || fail "$TAG: no page count field"
        keys End IC
        apart "insert after a character" 22 29
        keys Escape Escape
        expect_exit 0
    done
done
echo "PASS: the cursor's cell stands apart from its neighbours in every mode and terminal"
