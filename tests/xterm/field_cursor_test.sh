#!/bin/bash
# The field cursor as a user sees it: casepad in a real xterm or a VTE
# terminal (sakura) under Xvfb, with colours or with NO_COLOR; screenshots of
# each field (the main menu's choice, the page count, the file name) in
# overtype and in insert.  In every frame of the cursor's blink cycle the
# cell under the cursor differs from the same cell without the cursor by a
# luminance contrast of at least 3:1, both on a character and on an empty
# place of the field; an emptied field's cursor in insert stands so apart
# from the cells before and after the field.
#
#   field_cursor_test.sh path/to/casepad path/to/cell_luminance xterm|vte colour|no_color
#
# One terminal and colour mode a run, so that runs go side by side, each
# with an X server of its own (Xvfb picks a free display number itself).
# Skipped (77) where Xvfb, the terminal, ImageMagick's import or xdotool is
# missing.
# KEEP_SHOTS=1 keeps the screenshots.
set -u
if [ $# -lt 4 ] || [ ! -x "$1" ] || [ ! -x "$2" ]; then
    echo "usage: $0 path/to/casepad path/to/cell_luminance xterm|vte colour|no_color" >&2
    exit 2
fi
KIND=$3
case $KIND in
    xterm) TERMINAL_PROGRAM=xterm ;;
    vte) TERMINAL_PROGRAM=sakura ;;
    *) echo "unknown terminal '$KIND': xterm or vte" >&2; exit 2 ;;
esac
case $4 in
    colour) COLOURS="" ;;
    no_color) COLOURS="NO_COLOR=1" ;;
    *) echo "unknown colour mode '$4': colour or no_color" >&2; exit 2 ;;
esac
for tool in Xvfb "$TERMINAL_PROGRAM" import xdotool xwininfo; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done
CASEPAD=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
MEASURE=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/casepad-xterm.XXXXXX")
XVFB=""
TERMINAL=""     # the terminal's process
FRAMES=6        # screenshots of each state, spread over more than one blink cycle
MIN_RATIO=3

cleanup() {
    [ -n "$TERMINAL" ] && kill "$TERMINAL" 2>/dev/null
    [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null
    wait 2>/dev/null
    if [ -n "${KEEP_SHOTS:-}" ]; then echo "screenshots kept in $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

wait_for() {
    local tries=$(($1 * 20))
    shift
    while [ "$tries" -gt 0 ]; do
        "$@" && return 0
        sleep 0.05
        tries=$((tries - 1))
    done
    return 1
}

# A private X server on a display number it picks itself.
mkfifo "$WORK/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB=$!
read -r -t 10 number <"$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
export DISPLAY=:$number

# start_terminal KIND [NAME=value ...]: casepad in an 80x25 xterm (without
# borders or scroll bar) or VTE terminal, its cursor blinking in a quick
# cycle, the window focused.
start_terminal() {
    local kind=$1
    shift
    rm -f "$WORK/window" "$WORK/status" "$WORK/shape"
    {
        echo "echo \"\$WINDOWID\" > '$WORK/window'"
        echo "printf '\\033[5 q'"
        echo "env LC_ALL=C.UTF-8 $* '$CASEPAD'"
        echo "code=\$?"
        echo "stty -icanon -echo min 0 time 10"
        echo "printf '\\033P\$q q\\033\\\\'"
        echo "dd bs=1 count=10 2>/dev/null > '$WORK/shape'"
        echo "echo \$code > '$WORK/status'"
    } >"$WORK/run.sh"
    case $kind in
        xterm)
            xterm -bc -xrm '*cursorBlinkXOR: false' -xrm '*cursorOnTime: 200' -xrm '*cursorOffTime: 200' \
                -fa 'DejaVu Sans Mono' -fs 11 -b 0 -bw 0 +sb -geometry 80x25+0+0 \
                -e env TERM=xterm sh "$WORK/run.sh" >"$WORK/terminal.log" 2>&1 &
            ;;
        vte)
            # Its settings (and GTK's blink time) from a folder of its own.
            mkdir -p "$WORK/config/gtk-3.0"
            printf '[Settings]\ngtk-cursor-blink-time=400\n' >"$WORK/config/gtk-3.0/settings.ini"
            XDG_CONFIG_HOME=$WORK/config sakura -c 80 -r 25 -f 'DejaVu Sans Mono 11' \
                -x "env TERM=xterm-256color sh $WORK/run.sh" >"$WORK/terminal.log" 2>&1 &
            ;;
    esac
    TERMINAL=$!
    wait_for 10 test -s "$WORK/window" || fail "$kind did not start: $(cat "$WORK/terminal.log")"
    WINDOW=$(cat "$WORK/window")
    # The cells fill the window but for a padding as wide on either side.
    local size width height cell_w cell_h
    size=$(xwininfo -id "$WINDOW")
    width=$(sed -n 's/^ *Width: //p' <<<"$size")
    height=$(sed -n 's/^ *Height: //p' <<<"$size")
    cell_w=$((width / 80))
    cell_h=$((height / 25))
    [ "$((width % 80 % 2))" = 0 ] && [ "$((height % 25 % 2))" = 0 ] && [ "$((width % 80))" -lt 8 ] &&
        [ "$((height % 25))" -lt 8 ] || fail "the $kind window is ${width}x$height, not 80x25 whole cells"
    GEOMETRY=${cell_w}x$cell_h+$((width % 80 / 2))+$((height % 25 / 2))
    xdotool windowfocus --sync "$WINDOW" || fail "$kind could not be focused"
    sleep 1
}

keys() {
    xdotool key --delay 60 "$@"
    sleep 0.6
}

# shoot NAME: FRAMES screenshots of the window, NAME.1.ppm ...
shoot() {
    local i
    for i in $(seq 1 "$FRAMES"); do
        import -window "$WINDOW" -depth 8 "ppm:$WORK/$1.$i.ppm" || fail "no screenshot"
        sleep 0.03
    done
}

# measure NAME FRAME ROW COL: the cell's background luminance (its mean
# luminance with WHOLE=1; of its left half alone with HALF=1) and checksum.
measure() {
    local background mean sum
    read -r background mean sum < <("$MEASURE" "$WORK/$1.$2.ppm" "$GEOMETRY" "$3,$4${HALF:+:left}")
    if [ -n "${WHOLE:-}" ]; then echo "$mean $sum"; else echo "$background $sum"; fi
}
# check WHAT SHOTS ROW COL REFERENCE: in every frame of SHOTS the cursor's
# cell at ROW,COL stands off REFERENCE (a luminance) by MIN_RATIO, the
# contrast of the lighter over the darker (WCAG).
check() {
    local what=$1 shots=$2 row=$3 col=$4 reference=$5 i worst phases verdict
    read -r worst phases verdict < <(
        for i in $(seq 1 "$FRAMES"); do measure "$shots" "$i" "$row" "$col"; done |
            awk -v b0="$5" -v m="$MIN_RATIO" '{
                a = $1; b = b0
                if (a < b) { t = a; a = b; b = t }
                r = (a + 0.05) / (b + 0.05)
                if (NR == 1 || r < worst) worst = r
                if (!($2 in seen)) { seen[$2] = 1; n++ }
            } END { printf "%.2f %d %s\n", worst, n, ((worst + 0) >= (m + 0)) ? "ok" : "low" }')
    echo "$what: worst contrast $worst:1 in $FRAMES frames ($phases different)"
    # The terminal's cursor blinks over the cell: both phases were seen.
    [ "$phases" -ge 2 ] || fail "$what: one picture in all frames; the blink cycle was not sampled"
    [ "$verdict" = ok ] || fail "$what: the cursor's cell stands off the field by only $worst:1 in some frame"
}

# field WHAT ROW COL INSIDE: the cursor on the field's character at COL,
# then one cell right, which is an empty place of the field (INSIDE yes) or
# the cell after it.  The cursor's cell is measured against the field's
# background, or against what the cell after the field is without it.
field() {
    local field_colour after_colour
    shoot "$1.at"
    keys Right
    shoot "$1.next"
    read -r field_colour _ < <(measure "$1.next" 1 "$2" "$3")
    read -r after_colour _ < <(measure "$1.at" 1 "$2" "$(($3 + 1))")
    [ "$4" = yes ] && after_colour=$field_colour
    check "$1, on a character" "$1.at" "$2" "$3" "$field_colour"
    check "$1, on the next cell" "$1.next" "$2" "$(($3 + 1))" "$after_colour"
}

# emptied WHAT ROW COL: the cursor on an empty field's first place, against
# the cells before and after the field, each as a whole (a glyph may mark
# the cursor's cell where its colours cannot).  Without colours there are two
# only, the field's and the window's, and a cell that stands apart from both
# can be half of each at best: 2:1 from either, so 1.8:1 is asked there.
emptied() {
    local before after MIN_RATIO=$MIN_RATIO
    [ -n "$COLOURS" ] && MIN_RATIO=1.8
    shoot "$1"
    read -r before _ < <(WHOLE=1 measure "$1" 1 "$2" "$(($3 - 1))")
    read -r after _ < <(WHOLE=1 measure "$1" 1 "$2" "$(($3 + 1))")
    WHOLE=1 check "$1, against the cell before the field" "$1" "$2" "$3" "$before"
    WHOLE=1 check "$1, against the cell after the field" "$1" "$2" "$3" "$after"
}

# after_character WHAT ROW COL: the insert cursor on the empty place after a
# character: the left half of its cell, where its bar stands, against the
# character's cell before it, so that the two do not read as one block.
after_character() {
    local before
    shoot "$1"
    read -r before _ < <(measure "$1" 1 "$2" "$(($3 - 1))")
    HALF=1 check "$1, against the character before it" "$1" "$2" "$3" "$before"
}

kind=$KIND
colours=$COLOURS
tag="$kind, ${colours:-colour}"
start_terminal "$kind" $colours
keys Return                                   # past the title screen
# The main menu's choice: one cell, "1"; the cell after it is the window.
field "$tag: choice, overtype" 17 45 no
keys Left Insert
field "$tag: choice, insert" 17 45 no
keys Left Delete                              # the field emptied, still in insert
emptied "$tag: choice emptied, insert" 17 45
keys Insert 3 Return                          # Set Number of Pages
# The page count: "1" and three empty places.
field "$tag: page count, overtype" 22 28 yes
keys Insert Home
field "$tag: page count, insert" 22 28 yes
keys Escape 4 Return                          # Printer Setup: the Disk File
keys Return Down Down Down Return Escape
keys 1 Return                                 # Print: the file-name field, still in insert
keys a Home
field "$tag: file name, insert" 7 7 yes
keys Insert Left
field "$tag: file name, overtype" 7 7 yes
keys b Insert End                             # "ab", the cursor after it in insert
after_character "$tag: file name after a character, insert" 7 9
keys Escape Escape
wait_for 5 test -s "$WORK/status" || fail "casepad did not end after Escape"
[ "$(cat "$WORK/status")" = 0 ] || fail "casepad ended with status $(cat "$WORK/status")"
wait "$TERMINAL" 2>/dev/null
TERMINAL=""
# The user's own shape, a blinking bar set before the start, is back: the
# terminal's answer to DECRQSS after the exit (where it answers at all).
if [ -s "$WORK/shape" ]; then
    grep -qa '1\$r5 q' "$WORK/shape" || fail "the user's cursor shape is not back at exit: $(od -c "$WORK/shape" | head -2)"
    echo "$tag: the user's cursor shape back at exit"
else
    echo "$tag: the terminal does not report its cursor's shape"
fi
echo "PASS: the field cursor stands out in every field, mode and blink phase ($KIND, $4)"
