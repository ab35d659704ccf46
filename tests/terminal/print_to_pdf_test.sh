#!/bin/bash
# A run to a Disk File named *.pdf in a real terminal: the PDF is made and
# valid; then, with a fontconfig that knows no fonts, the main menu says why
# no PDF can be made and no file appears.
. "$(dirname "$0")/tmux_lib.sh" "$1"

OUT=$WORK/notebook.pdf

print_to() {
    keys Enter
    wait_until 3 shows "Name of file to receive printed report" || fail "no file-name window"
    keys -l "$1"
    keys Enter
    wait_until 10 menu_shown || fail "the run did not return to the main menu"
}

if ! command -v qpdf >/dev/null || ! command -v pdfinfo >/dev/null; then
    echo "SKIP: poppler-utils or qpdf missing"
    exit 0
fi

start_casepad PAPERSIZE=letter
wait_until 5 title_shown || fail "no title screen"
keys Enter
wait_until 5 menu_shown || fail "no main menu"
choose_disk_file
print_to "$OUT"
if row 0 | grep -qE "left out of this build|needs cairo"; then
    echo "SKIP: $(row 0 | sed 's/^ *//; s/ *$//')"
    exit 0
fi
shows "Printer not ready" && fail "the run did not print"
shows "Output error" && fail "the run reported an output error"
qpdf --check "$OUT" >/dev/null || fail "the PDF is not valid"
pdfinfo "$OUT" | grep -q "^Pages: *1$" || fail "not one page"
pdfinfo "$OUT" | grep -q "^Page size: *612 x 792" || fail "not the system's Letter paper"
keys Escape
expect_exit 0

# No font: fontconfig with an empty configuration.
mkdir -p "$WORK/fc-cache"
cat >"$WORK/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig><cachedir>$WORK/fc-cache</cachedir></fontconfig>
CONF
NOFONT=$WORK/nofont.pdf
start_casepad FONTCONFIG_FILE="$WORK/fonts.conf"
wait_until 5 title_shown || fail "no title screen"
keys Enter
wait_until 5 menu_shown || fail "no main menu"
choose_disk_file
print_to "$NOFONT"
row 0 | grep -qF "PDF output needs a monospaced font (fonts-dejavu-core)" || fail "no message on row 0"
[ -e "$NOFONT" ] && fail "a file was left without a PDF in it"
keys Escape
expect_exit 0
echo "PASS: a .pdf disk file gets a valid PDF; without a font the main menu says so"
