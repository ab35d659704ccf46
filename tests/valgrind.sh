#!/bin/sh
# The whole-program tests under valgrind's memcheck: every test program
# built from tests/program/, then the real binary in tmux for one session
# (title, settings, a run to a disk file, a run to the screen, exit).  Any
# memory error or definite leak fails.  Not part of the default test run:
#   tests/valgrind.sh [build-dir]      default build (a build without sanitizers)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
case "$build" in /*) ;; *) build=$PWD/$build ;; esac
[ -x "$build/casepad" ] || { echo "no $build/casepad: build first" >&2; exit 2; }
if grep -qs 'CASEPAD_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
    echo "$build is a sanitizer build; valgrind needs a plain one" >&2
    exit 2
fi

log=$(mktemp -d "${TMPDIR:-/tmp}/casepad_valgrind.XXXXXX")
trap 'tmux -S "$log/tmux.sock" kill-server >/dev/null 2>&1 || true; rm -rf "$log"' EXIT
memcheck="valgrind --tool=memcheck --suppressions=$root/tests/valgrind.supp --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect --errors-for-leak-kinds=definite,indirect --track-origins=yes --quiet"
failed=0
passed=0
start=$(date +%s)

for src in "$root"/tests/program/*_test.cpp; do
    name=$(basename "$src" .cpp)
    # A test that counts the heap itself replaces operator new, which
    # memcheck replaces too: its own count is the check there.
    if grep -q '^void\* operator new' "$src"; then
        echo "skip    $name (counts its own heap)"
        continue
    fi
    exe=$(find "$build/tests" -maxdepth 2 -type f -name "$name" -perm -u+x | head -n 1)
    [ -n "$exe" ] || { echo "MISSING $name (not built)"; failed=$((failed + 1)); continue; }
    if (cd "$log" && $memcheck --log-file="$log/$name.vg" "$exe" --gtest_brief=1 >"$log/$name.out" 2>&1); then
        echo "ok      $name"
        passed=$((passed + 1))
    else
        echo "FAILED  $name"
        cat "$log/$name.out" "$log/$name.vg"
        failed=$((failed + 1))
    fi
done

# The real binary: its terminal layer and curses too.
if command -v tmux >/dev/null 2>&1; then
    T() { tmux -S "$log/tmux.sock" "$@"; }
    wait_for() {
        tries=300
        until T capture-pane -p -t v | grep -qF -- "$1"; do
            tries=$((tries - 1))
            [ "$tries" -gt 0 ] || { echo "waited for: $1"; T capture-pane -p -t v; return 1; }
            sleep 0.1
        done
    }
    step() { T send-keys -t v "$@"; }
    session() {
        wait_for "CASEPAD   V1.1" && step Enter && wait_for "PRINT CASEPAD" &&
        step 3 Enter && wait_for "How many pages" && step 2 Enter && wait_for "Copies: 2" &&
        step 2 Enter && wait_for "NOTEBOOK TYPE" && step 1 Enter && wait_for "Notebook: Clue" &&
        step 4 Enter && wait_for "Destination port" && step 1 Enter && wait_for "DEVICE TO PRINT ON" &&
        step 4 Enter && wait_for "Disk File" && sleep 0.5 && step Escape && sleep 0.5 &&
        wait_for "PRINT CASEPAD" && step 1 Enter && wait_for "Name of file" &&
        step -l out.txt && step Enter && sleep 1 && wait_for "PRINT CASEPAD" &&
        step 4 Enter && wait_for "Destination port" && step 1 Enter && wait_for "DEVICE TO PRINT ON" &&
        step 1 Enter && sleep 0.5 && step Escape && sleep 0.5 && wait_for "PRINT CASEPAD" &&
        step 1 Enter && wait_for "Press ESC to stop" && step Enter && sleep 0.5 && step Enter &&
        wait_for "PRINT CASEPAD" && sleep 0.5 && step Escape
    }
    LC_ALL=C.UTF-8 tmux -S "$log/tmux.sock" -f /dev/null new-session -d -s v -x 80 -y 25 \
        "cd '$log' && $memcheck --log-file='$log/casepad.vg' '$build/casepad'; echo \$? > '$log/casepad.status'; sleep 600"
    if session; then
        tries=300
        while [ ! -s "$log/casepad.status" ] && [ "$tries" -gt 0 ]; do sleep 0.1; tries=$((tries - 1)); done
        status=$(cat "$log/casepad.status" 2>/dev/null || echo none)
        if [ "$status" = 0 ] && [ "$(wc -c < "$log/out.txt")" -eq $((2 * 2709)) ]; then
            echo "ok      casepad in tmux"
            passed=$((passed + 1))
        else
            echo "FAILED  casepad in tmux (exit status $status)"
            cat "$log/casepad.vg"
            failed=$((failed + 1))
        fi
    else
        echo "FAILED  casepad in tmux (session did not go through)"
        cat "$log/casepad.vg" 2>/dev/null || true
        failed=$((failed + 1))
    fi
else
    echo "skipped casepad in tmux (no tmux)"
fi

echo "valgrind memcheck: $passed passed, $failed failed in $(( $(date +%s) - start )) s"
[ "$failed" -eq 0 ]
