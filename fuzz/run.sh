#!/bin/sh
# Builds the fuzzers with clang++ (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a bounded time: the keys
# fuzzer over the whole program, from the key scripts in fuzz/corpus/, then
# the key bytes fuzzer over the terminal's bytes into the line editor, from
# fuzz/key_bytes_corpus/.  Fails on any finding; the input that found it is
# left in <build>/fuzz/findings/ as crash-* (or leak-*, timeout-*, oom-*).
#   fuzz/run.sh [seconds]        default 120, for each fuzzer
# Environment: BUILD_DIR (default build-fuzz), JOBS (default nproc).
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-120}
build=${BUILD_DIR:-build-fuzz}
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCASEPAD_FUZZ=ON -DCASEPAD_BUILD_TESTS=OFF -DCASEPAD_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target keys_fuzzer key_bytes_fuzzer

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

bytes_work="$build/fuzz/key_bytes_corpus"
mkdir -p "$bytes_work"
cp fuzz/key_bytes_corpus/* "$bytes_work/"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
"$build/fuzz/key_bytes_fuzzer" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -max_len=16384 -print_final_stats=1 -artifact_prefix="$findings/" "$bytes_work"
echo "key_bytes_fuzzer: no finding in ${seconds} s"
