#!/bin/sh
# Builds a Release tree and prints the benchmark table: the page writer per
# driver against one block write, a whole 9,999-page run to a disk file
# against cat, and to a file and a pipe against a copy, start-up, bytes per
# menu step, idle CPU and peak memory beside dialog, and the hand-over of a
# print to CUPS where cupsd and ippeveprinter are installed, and the web page
# in headless Chromium where node, npm and Chromium are.  Needs Google
# Benchmark, python3, dialog and tput.
#   bench/run.sh [runs]        default 3 sessions of each program
# Environment: BUILD_DIR (default build-bench), BENCH_DIR (scratch folder),
# BENCH_CMAKE_ARGS (more configure options, e.g. -DCASEPAD_CUPS=OFF).
set -eu
cd "$(dirname "$0")/.."
runs=${1:-3}
build=${BUILD_DIR:-build-bench}
jobs=$(nproc 2>/dev/null || echo 2)

# shellcheck disable=SC2086
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON -DCASEPAD_BUILD_TESTS=OFF -DCASEPAD_BUILD_BENCH=ON \
    ${BENCH_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
[ -x "$build/bench/page_writer_bench" ] || { echo "no page_writer_bench: is libbenchmark-dev installed?" >&2; exit 1; }

out=$(mktemp -d "${TMPDIR:-/tmp}/casepad_bench.XXXXXX")
trap 'rm -rf "$out"' EXIT
"$build/bench/page_writer_bench" --benchmark_format=json --benchmark_min_time=0.5 \
    --benchmark_out="$out/page_writer.json" --benchmark_out_format=json >/dev/null
python3 bench/terminal_bench.py "$build/casepad" --runs "$runs" --json "$out/terminal.json"
# A whole run beside a copy of its bytes, to a file and into a pipe, whole
# processes in turn.
python3 bench/copy_ratio_bench.py "$build/casepad" --json "$out/copy.json" >/dev/null
python3 bench/table.py "$out/page_writer.json" "$out/terminal.json" "$out/copy.json"

# The print run alone, in-process, beside 64 KiB block writes of as many bytes.
echo
"$build/bench/whole_run_bench" --benchmark_min_time=1

# PDF output: runs of 1 and 9,999 pages to a .pdf file per driver, beside the
# raw bytes, fillable pages (1 and 6 players) and the peak memory of a 1- and
# a 9,999-page run.
echo
"$build/bench/pdf_bench" --benchmark_min_time=1

# The readers on a 100-page hand form of six players.
echo
bench/fillable_readers_bench.sh "$build/casepad" "$build/pdfjs"

# Notebook files: a folder of 1,000 read into the list of games, and one parse.
echo
"$build/bench/notebook_folders_bench" --benchmark_min_time=1

# The hand-over of a print to CUPS, through a private scheduler.
if command -v ippeveprinter >/dev/null 2>&1 && [ -x /usr/sbin/cupsd ] && command -v dbus-daemon >/dev/null 2>&1; then
    echo
    python3 bench/handover_bench.py "$build/casepad"
fi

# The notebook page for a browser: its size, first drawing and a tap's work
# in headless Chromium, where node, npm and Chromium are installed.
if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 && command -v chromium >/dev/null 2>&1; then
    version=$(sed -n 's/^set(CASEPAD_PUPPETEER_VERSION "\(.*\)")$/\1/p' tests/CMakeLists.txt)
    if tests/web/install_puppeteer.sh "$build/puppeteer" "$version"; then
        echo
        node bench/web_page_bench.mjs "$build/casepad" "$build/puppeteer/node_modules/puppeteer-core"
    fi
fi
