#!/bin/sh
# Builds the keys fuzzer with clang++ (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and fuzzes the whole program for a bounded time,
# starting from the key scripts in fuzz/corpus/.  Fails on any finding; the input that found
# it is left in <build>/fuzz/findings/ as crash-* (or leak-*, timeout-*, oom-*).
#   fuzz/run.sh [seconds]        default 120
# Environment: BUILD_DIR (default build-fuzz), JOBS (default nproc).
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-120}
build=${BUILD_DIR:-build-fuzz}
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCASEPAD_FUZZ=ON -DCASEPAD_BUILD_TESTS=OFF -DCASEPAD_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target keys_fuzzer

# The corpus in the repository stays as it is: new inputs go to a scratch copy.
# Paths are absolute: the fuzzer works in a private folder of its own.
work="$build/fuzz/corpus"
findings="$build/fuzz/findings"
mkdir -p "$work" "$findings"
cp fuzz/corpus/* "$work/"

ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
"$build/fuzz/keys_fuzzer" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
    -max_len=8202 -print_final_stats=1 -artifact_prefix="$findings/" "$work"
echo "keys_fuzzer: no finding in ${seconds} s"
