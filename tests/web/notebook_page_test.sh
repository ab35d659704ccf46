#!/bin/sh
# The notebook page in a real browser (notebook_page_test.mjs), once puppeteer-core
# is installed into the build tree:  notebook_page_test.sh CASEPAD BROWSER PUPPETEER_DIR VERSION [PICTURES_DIR]
# Skipped (77) where node, npm, the browser or pdftotext is missing.
set -u
casepad=$1 browser=$2 folder=$3 version=$4 pictures=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
case $browser in
    chromium) binary=chromium ;;
    firefox) binary=firefox-esr ;;
    *) echo "unknown browser $browser" >&2; exit 2 ;;
esac
for tool in node npm flock pdftotext "$binary"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool missing"; exit 77; }
done
"$here/install_puppeteer.sh" "$folder" "$version" ||
    { echo "SKIP: puppeteer-core $version could not be installed (no registry?)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
node "$here/notebook_page_test.mjs" "$casepad" "$browser" "$folder/node_modules/puppeteer-core" "$work" $pictures
