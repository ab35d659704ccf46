#!/bin/sh
# Installs, with apt-get, what building casepad needs and is not there yet.
#   scripts/setup-deps.sh build   the compiler, CMake, ncursesw, the libcups,
#                                 cairo and libpaper headers, a monospaced font
#   scripts/setup-deps.sh test    the same, and GoogleTest, Google Benchmark,
#                                 tmux, the CUPS scheduler with a driverless
#                                 printer and its filters, avahi-daemon to
#                                 advertise it, poppler, qpdf, pypdf, MuPDF's
#                                 tools and poppler for Python,
#                                 Xvfb, xterm, a VTE terminal (sakura),
#                                 ImageMagick, xdotool and Python 3, and the
#                                 browsers the web page is tested in
#                                 (Chromium, Firefox ESR)
# Further arguments are more packages to install.  Runs apt-get through sudo
# when not root; does nothing (and needs no network) when all is installed.
set -eu

set_name=${1:-build}
[ $# -gt 0 ] && shift

build="cmake g++ make pkg-config libncurses-dev libcups2-dev libcairo2-dev libpaper-dev fonts-dejavu-core"
test="libgtest-dev libgmock-dev libbenchmark-dev tmux cups cups-ipp-utils cups-filters dbus-daemon avahi-daemon
    poppler-utils qpdf python3-pypdf mupdf-tools gir1.2-poppler-0.18 python3-gi xvfb xterm sakura imagemagick x11-utils
    xdotool python3 chromium firefox-esr"
case "$set_name" in
    build) wanted="$build" ;;
    test) wanted="$build $test" ;;
    *)
        echo "usage: $0 build|test [PACKAGE]..." >&2
        exit 2
        ;;
esac
wanted="$wanted $*"

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "setup-deps: no apt-get here; install these yourself if they are missing: $wanted" >&2
    exit 0
fi

missing=""
for pkg in $wanted; do
    installed "$pkg" || missing="$missing $pkg"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
else
    echo "setup-deps: missing:$missing; run this as root or install sudo" >&2
    exit 1
fi

echo "setup-deps: installing$missing" >&2
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086  # one word per package
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
