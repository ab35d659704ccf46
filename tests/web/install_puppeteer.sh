#!/bin/sh
# Installs puppeteer-core VERSION into FOLDER/node_modules once (it downloads
# no browser), for the browser tests and the page's benchmark; parallel
# callers wait for one another.  Exit 1 when it cannot be had.
#   install_puppeteer.sh FOLDER VERSION
set -u
folder=$1 version=$2
library="$folder/node_modules/puppeteer-core/package.json"
installed() { grep -q "\"version\": \"$version\"" "$library" 2>/dev/null; }
installed && exit 0
mkdir -p "$folder"
flock "$folder/.lock" sh -c "cd '$folder' && { grep -q '\"version\": \"$version\"' '$library' 2>/dev/null ||
    PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-save --no-audit --no-fund --silent puppeteer-core@$version; }" \
    >/dev/null 2>&1
installed
