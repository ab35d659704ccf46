#!/bin/sh
# The installed-style binary from a shell: no terminal, standard output as a
# pipe, a full disk, a reader that goes away.  Arguments: the casepad binary
# and the version it must report.
set -u
casepad=$1
version=$2
dir=$(mktemp -d)
# A test cut short leaves nothing mounted in it.
trap 'umount -l "$dir/full" "$dir/mounted.prn" 2>/dev/null; rm -rf "$dir"' EXIT
# Notebook folders of the test's own: none of the machine's or the user's.
export XDG_CONFIG_HOME="$dir/config" XDG_DATA_DIRS="$dir/data"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect ACTUAL-STATUS EXPECTED-STATUS WHAT
expect() {
    [ "$1" = "$2" ] || fail "$3: exit status $1, expected $2"
}

# --help and --version need no terminal.
out=$("$casepad" --version </dev/null 2>"$dir/err"); st=$?
expect "$st" 0 "--version"
[ "$out" = "casepad $version" ] || fail "--version printed '$out'"
[ -s "$dir/err" ] && fail "--version wrote to standard error"

"$casepad" --help </dev/null | head -n 1 >"$dir/help"
[ "$(cat "$dir/help")" = "Usage: casepad [OPTION]..." ] || fail "--help began with '$(cat "$dir/help")'"

# A help that cannot be written is not a success.
"$casepad" --help >/dev/full 2>"$dir/err"; st=$?
expect "$st" 1 "--help to /dev/full"
grep -q "^casepad: write error: No space left on device$" "$dir/err" || fail "--help to /dev/full said: $(cat "$dir/err")"

# A word that is no option.
"$casepad" print </dev/null >"$dir/out" 2>"$dir/err"; st=$?
expect "$st" 2 "a stray word"
printf "casepad: unexpected argument 'print'\nTry 'casepad --help'.\n" | cmp -s - "$dir/err" || fail "a stray word said: $(cat "$dir/err")"
[ -s "$dir/out" ] && fail "a stray word wrote to standard output"

# No arguments is still the screen program, which wants a terminal.
"$casepad" </dev/null >"$dir/out" 2>"$dir/err"; st=$?
expect "$st" 1 "no arguments without a terminal"
grep -q "standard input and output must be a terminal" "$dir/err" || fail "no arguments said: $(cat "$dir/err")"

# Standard output as a pipe gives the bytes of a file, and no progress line
# where standard error is no terminal.
"$casepad" --pages 20 --driver plain --output "$dir/file.txt" </dev/null 2>"$dir/err1"; st=$?
expect "$st" 0 "20 pages to a file"
"$casepad" --pages 20 --driver plain --output - </dev/null 2>"$dir/err2" | cat >"$dir/pipe.txt"
cmp -s "$dir/file.txt" "$dir/pipe.txt" || fail "the pipe's bytes differ from the file's"
[ "$(wc -c <"$dir/file.txt")" -gt 60000 ] || fail "20 pages are only $(wc -c <"$dir/file.txt") bytes"
[ -s "$dir/err1" ] || [ -s "$dir/err2" ] && fail "a run with standard error not a terminal wrote to it"

# Standard output appended to keeps what was there.
echo first >"$dir/appended.txt"
"$casepad" -n 1 -o - >>"$dir/appended.txt"
[ "$(head -n 1 "$dir/appended.txt")" = "first" ] || fail "--output - truncated an appended file"

# A reader that goes away: an output error, not a success.
# (A pipeline's status is its last command's: casepad's is kept aside.)
{ "$casepad" --pages 500 --output - 2>"$dir/err"; echo $? >"$dir/status"; } | head -c 100 >/dev/null
expect "$(cat "$dir/status")" 1 "a closed pipe"
grep -q "^casepad: standard output: output error: Broken pipe; [0-9]* of 500 pages written$" "$dir/err" ||
    fail "a closed pipe said: $(cat "$dir/err")"

# A full disk.
"$casepad" -n 2 -o /dev/full </dev/null 2>"$dir/err"; st=$?
expect "$st" 1 "/dev/full"
echo "casepad: /dev/full: output error: No space left on device; 0 of 2 pages written" | cmp -s - "$dir/err" ||
    fail "/dev/full said: $(cat "$dir/err")"

# A bad value opens nothing.
"$casepad" --pages 10000 --output "$dir/never.txt" 2>"$dir/err"; st=$?
expect "$st" 2 "--pages 10000"
[ -e "$dir/never.txt" ] && fail "--pages 10000 created the file"

# So is a paper libpaper does not know, for any output (where the build
# makes PDFs: without them no paper is used, and none is refused).
if "$casepad" --paper a4 --output "$dir/probe.pdf" </dev/null 2>/dev/null; then
    "$casepad" --paper bogus --output "$dir/never.prn" 2>"$dir/err"; st=$?
    expect "$st" 2 "--paper bogus"
    [ -e "$dir/never.prn" ] && fail "--paper bogus created the file"
    grep -q "^casepad: unknown paper 'bogus'" "$dir/err" || fail "--paper bogus said: $(cat "$dir/err")"
fi

# A signal ends a run as it ends the screen program's: the output closed as
# it stands.  A reader that never reads holds the write (a PDF's comes as the
# run ends); SIGINT still ends the program at once, with the break's status.
# stalled_run FILE-NAME WHAT [PAGES OPTION]
stalled_run() {
    mkfifo "$dir/$1"
    # Held open here, never read.
    exec 3<>"$dir/$1"
    # A script's background job starts with SIGINT ignored: as a shell at a
    # terminal would start it.
    # shellcheck disable=SC2086  # no option, or one word
    env --default-signal=INT "$casepad" ${4:-} -n "${3:-9999}" -o "$dir/$1" </dev/null 2>/dev/null &
    run=$!
    sleep 1.5
    kill -INT "$run"
    waited=0
    while kill -0 "$run" 2>/dev/null && [ "$waited" -lt 20 ]; do sleep 0.1; waited=$((waited + 1)); done
    if kill -0 "$run" 2>/dev/null; then
        fail "Ctrl+C left a run on $2 going"
        kill -KILL "$run"
    fi
    wait "$run"; st=$?
    expect "$st" 130 "Ctrl+C on $2"
    exec 3>&-
}
stalled_run fifo "a stalled output"
"$casepad" -n 1 -o "$dir/probe.pdf" 2>/dev/null && stalled_run fifo.pdf "a stalled PDF output"
"$casepad" -n 1 -o "$dir/probe.pdf" 2>/dev/null && stalled_run form.pdf "a stalled fillable PDF" 100 --fillable

# SIGTERM during a PDF run: the pages so far, as a PDF that readers take.
# The run is held by its reader, a FIFO read a block at a time: the signal
# comes with the first block, while the PDF (more than the FIFO holds) is
# still being written.
if command -v qpdf >/dev/null 2>&1 && "$casepad" -n 1 -o "$dir/probe.pdf" 2>/dev/null; then
    mkfifo "$dir/cut.pdf"
    : >"$dir/cut.copy"
    (
        exec <"$dir/cut.pdf"
        signalled=no
        while :; do
            before=$(wc -c <"$dir/cut.copy")
            dd bs=4096 count=1 >>"$dir/cut.copy" 2>/dev/null
            [ "$(wc -c <"$dir/cut.copy")" -gt "$before" ] || break
            if [ "$signalled" = no ]; then
                while [ ! -s "$dir/run.pid" ]; do sleep 0.01; done
                kill -TERM "$(cat "$dir/run.pid")"
                signalled=yes
            fi
            sleep 0.05
        done
    ) &
    reader=$!
    "$casepad" -n 300 -o "$dir/cut.pdf" </dev/null 2>/dev/null &
    run=$!
    echo "$run" >"$dir/run.pid"
    wait "$run"; st=$?
    wait "$reader"
    expect "$st" 143 "SIGTERM during a PDF run"
    [ "$(wc -c <"$dir/cut.copy")" -gt 65536 ] || fail "the PDF cut by SIGTERM fitted in the FIFO: nothing held the run"
    qpdf --check "$dir/cut.copy" >/dev/null 2>&1 || fail "SIGTERM left a PDF that qpdf refuses"
fi

# A signal that the parent set to be ignored stays ignored: the run goes on
# (nohup's SIGHUP, SIGINT of a script's background job).  SIGTERM ends it.
# ignored_run SIGNAL FILE-NAME WHAT START-WORDS...
ignored_run() {
    signal=$1 name=$2 what=$3
    shift 3
    mkfifo "$dir/$name"
    # Held open here, never read: the run stalls at once and waits.
    exec 3<>"$dir/$name"
    "$@" "$casepad" -n 9999 -o "$dir/$name" </dev/null >"$dir/$name.err" 2>&1 &
    run=$!
    sleep 0.5
    kill -"$signal" "$run"
    sleep 1
    if kill -0 "$run" 2>/dev/null; then
        kill -TERM "$run"
        wait "$run"; st=$?
        expect "$st" 143 "SIGTERM after an ignored SIG$signal ($what)"
    else
        wait "$run"; st=$?
        fail "SIG$signal ended a run that started with it ignored ($what): status $st, $(cat "$dir/$name.err")"
    fi
    exec 3>&-
}
ignored_run HUP nohup.prn "nohup" nohup
ignored_run INT background.prn "a background job"
"$casepad" -n 1 -o "$dir/probe.pdf" 2>/dev/null && ignored_run HUP nohup.pdf "nohup, a PDF" nohup

# A file size limit is an output error: a message, status 1, and no
# unfinished PDF left.
for name in limit.prn limit.pdf; do
    case $name in *.pdf) "$casepad" -n 1 -o "$dir/probe.pdf" 2>/dev/null || continue ;; esac
    err=$( (ulimit -f 100; "$casepad" -n 9999 -o "$dir/$name") 2>&1 >/dev/null); st=$?
    expect "$st" 1 "a file size limit ($name)"
    case $err in *"output error: File too large"*) ;; *) fail "a file size limit ($name) said: $err" ;; esac
    case $name in *.pdf) [ -e "$dir/$name" ] && fail "a file size limit left an unfinished $name" ;; esac
done

# Files are replaced, never corrupted: the table that
# tests/program/replaced_file_program_test.cpp runs through the menus.  Each
# case writes through the link "link.EXT" to "target.EXT" (mode 640), or
# beside another run to the same name; afterwards the link is still a link,
# the target is one whole file (the run's or what it held), keeps its mode,
# and no temporary file is left.
# name_case NAME EXT PAGES LIMIT-KB RIVAL STATUS REPLACED [OPTION]
pdf_ok=no
"$casepad" -n 1 -o "$dir/probe.pdf" 2>/dev/null && pdf_ok=yes
"$casepad" -n 2 -o "$dir/two.prn" && "$casepad" -n 3 -o "$dir/three.prn" && "$casepad" -n 9999 -o "$dir/many.prn" ||
    fail "the reference files"
name_case() {
    what=$1 ext=$2 pages=$3 limit=$4 rival=$5 want=$6 replaced=$7 option=${8:-}
    [ "$ext" = pdf ] && [ "$pdf_ok" = no ] && return
    case_dir="$dir/case_$what"
    mkdir "$case_dir"
    echo "what the file held before" >"$case_dir/target.$ext"
    chmod 640 "$case_dir/target.$ext"
    ln -s "target.$ext" "$case_dir/link.$ext"
    if [ "$rival" = yes ]; then
        # A long run (PAGES of them), and a short one to the same name while it writes.
        "$casepad" -n "$pages" -o "$case_dir/link.$ext" 2>"$case_dir.err1" &
        long=$!
        tries=0
        # Its new file may have no name: then it shows among its descriptors.
        while ! ls -A "$case_dir" | grep -q "^\.target" && ! ls -l "/proc/$long/fd" 2>/dev/null | grep -q "$case_dir/" &&
            [ "$tries" -lt 100 ]; do sleep 0.01; tries=$((tries + 1)); done
        "$casepad" -n 3 -o "$case_dir/link.$ext" 2>"$case_dir.err"; st=$?
        wait "$long" || st=$?
    elif [ "$limit" -gt 0 ]; then
        # shellcheck disable=SC2086  # no option, or one word
        (ulimit -f "$limit"; "$casepad" $option -n "$pages" -o "$case_dir/link.$ext") 2>"$case_dir.err"; st=$?
    else
        # shellcheck disable=SC2086
        "$casepad" $option -n "$pages" -o "$case_dir/link.$ext" 2>"$case_dir.err"; st=$?
    fi
    expect "$st" "$want" "files: $what"
    [ -L "$case_dir/link.$ext" ] && [ "$(readlink "$case_dir/link.$ext")" = "target.$ext" ] ||
        fail "files: $what: the link is gone"
    [ "$(ls -A "$case_dir" | tr '\n' ' ')" = "link.$ext target.$ext " ] ||
        fail "files: $what: the folder holds $(ls -A "$case_dir" | tr '\n' ' ')"
    [ "$(stat -c %a "$case_dir/target.$ext")" = 640 ] || fail "files: $what: mode $(stat -c %a "$case_dir/target.$ext")"
    target="$case_dir/target.$ext"
    case $replaced in
        no) [ "$(cat "$target")" = "what the file held before" ] || fail "files: $what: the target was changed" ;;
        pdf) qpdf --check "$target" >/dev/null 2>&1 || fail "files: $what: the target is no whole PDF" ;;
        either) cmp -s "$target" "$dir/three.prn" || cmp -s "$target" "$dir/many.prn" ||
            fail "files: $what: the target is neither run's whole file" ;;
        *) cmp -s "$target" "$dir/$replaced" || fail "files: $what: the target is not $replaced" ;;
    esac
}
name_case link_whole prn 2 0 no 0 two.prn
name_case link_size_limit prn 9999 10 no 1 no
name_case link_pdf_no_pages pdf 0 0 no 0 no
name_case link_pdf_size_limit pdf 9999 10 no 1 no
name_case two_runs prn 9999 0 yes 0 either
# A PDF small enough for a quick whole-document check.
command -v qpdf >/dev/null 2>&1 && name_case two_runs_pdf pdf 300 0 yes 0 pdf
command -v qpdf >/dev/null 2>&1 && name_case link_fillable_whole pdf 3 0 no 0 pdf --fillable
name_case link_fillable_size_limit pdf 100 10 no 1 no --fillable
grep -q "^casepad: $dir/case_link_size_limit/link.prn: output error: File too large; 0 of 9999 pages written, the unfinished file removed$" \
    "$dir/case_link_size_limit.err" || fail "files: a size limit said: $(cat "$dir/case_link_size_limit.err")"

# The output-error line counts the whole pages in the output as it stands: a
# file written in place (standard output) holds the part of its last block
# that the size limit let through.
(ulimit -f 100; "$casepad" -n 9999 -o - >"$dir/limited.prn") 2>"$dir/err"; st=$?
expect "$st" 1 "a size limit on standard output"
page=$(( $(wc -c <"$dir/two.prn") / 2 ))
whole=$(( $(wc -c <"$dir/limited.prn") / page ))
grep -q "^casepad: standard output: output error: File too large; $whole of 9999 pages written$" "$dir/err" ||
    fail "a size limit on standard output ($whole whole pages in it) said: $(cat "$dir/err")"
# A file of several names is written in place: every name sees the new file.
echo "before" >"$dir/first.prn"
ln "$dir/first.prn" "$dir/second.prn"
"$casepad" -n 2 -o "$dir/first.prn" || fail "a file of two names"
cmp -s "$dir/second.prn" "$dir/two.prn" || fail "the other name of a file written in place is not the new file"
# A new file gets what any new file gets: 0666 less the umask.
(umask 027; "$casepad" -n 1 -o "$dir/masked.prn")
[ "$(stat -c %a "$dir/masked.prn")" = 640 ] || fail "a new file under umask 027 has mode $(stat -c %a "$dir/masked.prn")"

# A PDF of 0 pages into a file written in place (two names) leaves it as it
# was; a PDF written over a longer file leaves none of the old bytes.
if [ "$pdf_ok" = yes ]; then
    head -c 300000 /dev/zero | tr '\0' x >"$dir/first.pdf"
    ln "$dir/first.pdf" "$dir/second.pdf"
    "$casepad" -n 0 -o "$dir/first.pdf"; st=$?
    expect "$st" 0 "a PDF of 0 pages written in place"
    [ "$(wc -c <"$dir/second.pdf")" = 300000 ] || fail "a PDF of 0 pages emptied a file written in place"
    "$casepad" -n 1 -o "$dir/first.pdf" && "$casepad" -n 1 -o "$dir/fresh.pdf" || fail "a PDF written in place"
    [ "$(wc -c <"$dir/second.pdf")" = "$(wc -c <"$dir/fresh.pdf")" ] ||
        fail "a PDF written in place holds $(wc -c <"$dir/second.pdf") bytes, a new one $(wc -c <"$dir/fresh.pdf")"
fi

# What needs root: another user, mounts.  Each skips where it cannot be.
if [ "$(id -u)" != 0 ]; then
    echo "skipped: the shared folder, the full filesystem and the mounted file need root"
else
    # Another user's link in a sticky folder anyone may write is not
    # followed to a file only root may write, whatever the machine's
    # fs.protected_symlinks says.
    chmod 711 "$dir"
    mkdir -m 1777 "$dir/shared" && mkdir -m 700 "$dir/private"
    echo "root's own" >"$dir/private/secret"
    chmod 600 "$dir/private/secret"
    if setpriv --reuid=nobody --regid=nogroup --clear-groups ln -s "$dir/private/secret" "$dir/shared/out.prn" 2>/dev/null; then
        "$casepad" -n 1 -o "$dir/shared/out.prn" 2>"$dir/err"; st=$?
        expect "$st" 1 "another user's link in a shared folder"
        echo "casepad: $dir/shared/out.prn: cannot open: Another user's symbolic link in a shared folder is not followed: '$dir/shared/out.prn'" |
            cmp -s - "$dir/err" || fail "another user's link in a shared folder said: $(cat "$dir/err")"
        [ "$(cat "$dir/private/secret")" = "root's own" ] && [ "$(stat -c %U:%a "$dir/private/secret")" = root:600 ] ||
            fail "another user's link in a shared folder handed root's file over: $(stat -c %U:%a "$dir/private/secret")"
        # Higher up the name: neither root's file nor a new file in root's folder.
        setpriv --reuid=nobody --regid=nogroup --clear-groups ln -s "$dir/private" "$dir/shared/evil"
        for name in evil/secret evil/new.prn; do
            "$casepad" -n 1 -o "$dir/shared/$name" 2>"$dir/err"; st=$?
            expect "$st" 1 "another user's link higher up the name ($name)"
            echo "casepad: $dir/shared/$name: cannot open: Another user's symbolic link in a shared folder is not followed: '$dir/shared/evil'" |
                cmp -s - "$dir/err" || fail "another user's link higher up ($name) said: $(cat "$dir/err")"
        done
        [ "$(cat "$dir/private/secret")" = "root's own" ] && [ ! -e "$dir/private/new.prn" ] ||
            fail "another user's link higher up the name reached root's folder: $(ls "$dir/private")"
    else
        echo "skipped: no user nobody to make the shared folder's link"
    fi

    # No inode left for the new file: an error, and the old file whole.
    mkdir "$dir/full"
    if mount -t tmpfs -o nr_inodes=3,size=1m casepad "$dir/full" 2>/dev/null; then
        cp "$dir/two.prn" "$dir/full/notes.prn"
        for n in 1 2 3; do touch "$dir/full/filler$n" 2>/dev/null; done
        "$casepad" -n 3 -o "$dir/full/notes.prn" 2>"$dir/err"; st=$?
        expect "$st" 1 "no inode for the new file"
        echo "casepad: $dir/full/notes.prn: cannot open: No space left on device" | cmp -s - "$dir/err" ||
            fail "no inode for the new file said: $(cat "$dir/err")"
        cmp -s "$dir/full/notes.prn" "$dir/two.prn" || fail "no inode for the new file: the old file was changed"
        umount "$dir/full"
    else
        echo "skipped: no tmpfs may be mounted here"
    fi

    # A file mounted over a name (a container's volume file) is written in place.
    echo "the volume's" >"$dir/volume.prn"
    echo "the name's" >"$dir/mounted.prn"
    if mount --bind "$dir/volume.prn" "$dir/mounted.prn" 2>/dev/null; then
        "$casepad" -n 2 -o "$dir/mounted.prn" 2>"$dir/err"; st=$?
        expect "$st" 0 "a mounted file"
        cmp -s "$dir/volume.prn" "$dir/two.prn" || fail "a mounted file was not written: $(cat "$dir/err")"
        umount "$dir/mounted.prn"
    else
        echo "skipped: no file may be mounted here"
    fi
fi

# Too little memory to load cairo is said so, not taken for a missing
# library.  (A build whose start needs more room, as the sanitizers' does,
# skips it.)
if (ulimit -v 12000; "$casepad" --version) >/dev/null 2>&1 && "$casepad" -n 1 -o "$dir/probe.pdf" 2>/dev/null; then
    err=$( (ulimit -v 12000; "$casepad" -n 50 -o "$dir/lowmem.pdf") 2>&1 >/dev/null); st=$?
    if [ "$st" != 0 ]; then
        expect "$st" 1 "too little memory for cairo"
        case $err in
            *"cannot open: PDF output needs cairo (libcairo2): not enough memory to load it") ;;
            *) fail "too little memory for cairo said: $err" ;;
        esac
        [ -e "$dir/lowmem.pdf" ] && fail "too little memory for cairo left a file"
    fi
fi

# No descriptor left to read a notebook file with is the run's failure
# (exit 1), not the file's (exit 2).  With four descriptors the folder takes
# the last one.  (A build whose start needs more, as the sanitizers', skips it.)
mkdir -p "$XDG_CONFIG_HOME/casepad/notebooks"
printf 'Few\n[Suspects]\nAnn\n[Rooms]\nHall\n[Weapons]\nRope\n' >"$XDG_CONFIG_HOME/casepad/notebooks/few.notebook"
if (ulimit -n 4; "$casepad" --version) >/dev/null 2>&1; then
    for words in "-g few -o $dir/few.prn" "--show-game few" "--list-games"; do
        # shellcheck disable=SC2086  # the words are split on purpose
        err=$( (ulimit -n 4; "$casepad" $words) 2>&1 >/dev/null); st=$?
        expect "$st" 1 "$words with no descriptor left"
        case $err in
            *"few.notebook: cannot read it: Too many open files") ;;
            *) fail "$words with no descriptor left said: $err" ;;
        esac
    done
fi
rm -r "$XDG_CONFIG_HOME/casepad/notebooks"

[ "$failures" -eq 0 ] || exit 1
echo "all command-line checks passed"
