#!/bin/sh
# The readers on a 100-page hand form of Master Clue with six players (200
# form pages, 37,200 fields): how long pdf.js (npm's pdfjs-dist, as the tests
# install it) takes to page 1's fields and to the last page's, and how long
# poppler's pdftoppm and MuPDF's mutool draw take to draw the first, a middle
# and the last page; the file's size.
#   bench/fillable_readers_bench.sh CASEPAD [PDFJS_FOLDER]
set -eu
casepad=$1
pdfjs=${2:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$casepad" --fillable --players 6 -g master-clue -n 100 -o "$dir/form.pdf"
echo "file: $(wc -c < "$dir/form.pdf") bytes, $(($(wc -c < "$dir/form.pdf") / 200)) a form page"
seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }
for page in 1 100 200; do
    command -v pdftoppm >/dev/null && echo "pdftoppm page $page: $(seconds pdftoppm -r 72 -f $page -l $page "$dir/form.pdf" "$dir/p") s"
    command -v mutool >/dev/null && echo "mutool draw page $page: $(seconds mutool draw -q -o "$dir/m.png" "$dir/form.pdf" $page) s"
done
if [ -n "$pdfjs" ] && [ -f "$pdfjs/node_modules/pdfjs-dist/legacy/build/pdf.mjs" ]; then
    node --input-type=module -e '
        import { readFileSync } from "node:fs";
        import { pathToFileURL } from "node:url";
        const [folder, file] = process.argv.slice(1);
        const started = performance.now();
        const pdfjs = await import(pathToFileURL(`${folder}/node_modules/pdfjs-dist/legacy/build/pdf.mjs`).href);
        const doc = await pdfjs.getDocument({ data: new Uint8Array(readFileSync(file)), verbosity: 0 }).promise;
        const first = await (await doc.getPage(1)).getAnnotations();
        const at_first = (performance.now() - started) / 1000;
        const last = await (await doc.getPage(doc.numPages)).getAnnotations();
        const at_last = (performance.now() - started) / 1000;
        console.log(`pdf.js: page 1'"'"'s ${first.length} fields in ${at_first.toFixed(2)} s, the last page'"'"'s ${last.length} in ${at_last.toFixed(2)} s`);
    ' "$pdfjs" "$dir/form.pdf"
fi
