#!/bin/sh
# Builds the fuzzers with clang++ (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a bounded time: the keys
# fuzzer over the whole program, from the key scripts in fuzz/corpus/, then
# the key bytes fuzzer over the terminal's bytes into the line editor, from
# fuzz/key_bytes_corpus/, then the notebook fuzzer over notebook files'
# bytes into their parser, from fuzz/notebook_corpus/, then the placement
# fuzzer over a destination's sheet and margins into the PDF's page
# placement, from fuzz/placement_corpus/, then the CUPS answer fuzzer over
# the scheduler's word on a job and a destination's media, from
# fuzz/cups_answer_corpus/, then the lpoptions fuzzer over lpoptions files'
# bytes into their reader and the job's options, from fuzz/lpoptions_corpus/,
# then the client.conf fuzzer over client.conf files' bytes into the
# settings handed to libcups, from fuzz/client_conf_corpus/,
# then the web page fuzzer over any bytes into the page's JSON strings and a
# notebook file's game into the page's data, from fuzz/web_page_corpus/,
# then the network URI fuzzer over a discovery child's answer, from
# fuzz/network_uri_corpus/.
# Fails on any
# finding; the input that found it is left in <build>/fuzz/findings/ as
# crash-* (or leak-*, timeout-*, oom-*).  As many run at once as there are
# cores (JOBS).
#   fuzz/run.sh [seconds]        default 120, for each fuzzer
# Environment: BUILD_DIR (default build-fuzz), JOBS (default nproc),
# WITHIN (seconds: each fuzzer's time cut so that all end within about
# that many, if it leaves each at least 60).
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-120}
build=${BUILD_DIR:-build-fuzz}
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCASEPAD_FUZZ=ON -DCASEPAD_BUILD_TESTS=OFF -DCASEPAD_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target keys_fuzzer key_bytes_fuzzer notebook_fuzzer placement_fuzzer cups_answer_fuzzer \
    lpoptions_fuzzer client_conf_fuzzer web_page_fuzzer network_uri_fuzzer

# The corpus in the repository stays as it is: new inputs go to a scratch copy.
# Paths are absolute: the fuzzer works in a private folder of its own.
findings="$build/fuzz/findings"
mkdir -p "$findings"

# fuzz NAME CORPUS TIMEOUT MAX_LEN: the target NAME from a scratch copy of
# fuzz/CORPUS for the given seconds, its output in <build>/fuzz/NAME.log
# (shown when it finds something); fails on a finding.
fuzz() {
    work="$build/fuzz/$2"
    log="$build/fuzz/$1.log"
    mkdir -p "$work"
    cp "fuzz/$2"/* "$work/"
    if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/fuzz/$1" -max_total_time="$seconds" -timeout="$3" -rss_limit_mb=2048 \
        -max_len="$4" -print_final_stats=1 -artifact_prefix="$findings/" "$work" >"$log" 2>&1; then
        echo "$1: no finding in ${seconds} s"
    else
        cat "$log"
        echo "$1: a finding (the input is in $findings/)" >&2
        return 1
    fi
}

# As many at once as there are cores (JOBS), each fuzzer on one.
failed=0
running=""
count=0
set -- "keys_fuzzer corpus 60 8202" "key_bytes_fuzzer key_bytes_corpus 30 16384" \
    "notebook_fuzzer notebook_corpus 10 70000" "placement_fuzzer placement_corpus 10 81" \
    "cups_answer_fuzzer cups_answer_corpus 10 4096" "lpoptions_fuzzer lpoptions_corpus 10 70000" \
    "client_conf_fuzzer client_conf_corpus 10 20000" \
    "web_page_fuzzer web_page_corpus 10 70000" "network_uri_fuzzer network_uri_corpus 10 2048"
# They run in rounds of JOBS: WITHIN shared among the rounds.
if [ -n "${WITHIN:-}" ]; then
    share=$((WITHIN / ((($# + jobs - 1) / jobs))))
    [ "$share" -ge 60 ] || share=60
    [ "$share" -ge "$seconds" ] || seconds=$share
fi
for target; do
    # shellcheck disable=SC2086
    fuzz $target &
    running="$running $!"
    count=$((count + 1))
    if [ "$count" -ge "$jobs" ]; then
        for pid in $running; do wait "$pid" || failed=1; done
        running=""
        count=0
    fi
done
for pid in $running; do wait "$pid" || failed=1; done
[ "$failed" -eq 0 ]
