#!/bin/bash
# Terminal strings never reach a field: control strings and sequences with
# C1 introducers (single bytes outside UTF-8, U+0080-U+009F in it), and ones
# far longer than any buffer, typed into the page count field between two
# keys that the user types.  casepad runs in tmux behind a relay of its own
# that also passes the test's raw bytes to it, as the terminal would send
# them (tmux's own keys cannot carry such bytes).
. "$(dirname "$0")/tmux_lib.sh" "$1"
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is not installed"; exit 77; }

mkfifo "$WORK/inject"
cat >"$WORK/relay.py" <<'PY'
import fcntl, os, pty, select, sys, termios, tty
inject, passed, program = sys.argv[1], sys.argv[2], sys.argv[3]
pid, fd = pty.fork()
if pid == 0:
    os.execv(program, [program])
fcntl.ioctl(fd, termios.TIOCSWINSZ, fcntl.ioctl(0, termios.TIOCGWINSZ, b"\0" * 8))
saved = termios.tcgetattr(0)
tty.setraw(0)
# Read and write: never at its end while no one writes.
extra = os.open(inject, os.O_RDWR | os.O_NONBLOCK)
try:
    while True:
        ready, _, _ = select.select([0, fd, extra], [], [])
        try:
            if fd in ready:
                data = os.read(fd, 65536)
                if not data:
                    break
                os.write(1, data)
            for source in (0, extra):
                if source in ready:
                    os.write(fd, os.read(source, 65536))
                    # The test's bytes are on their way before its next key.
                    if source == extra:
                        open(passed, "a").close()
        except OSError:
            break
finally:
    termios.tcsetattr(0, termios.TCSADRAIN, saved)
_, status = os.waitpid(pid, 0)
sys.exit(os.waitstatus_to_exitcode(status))
PY
printf '#!/bin/sh\nexec python3 "%s" "%s" "%s" "%s"\n' "$WORK/relay.py" "$WORK/inject" "$WORK/passed" "$CASEPAD" \
    >"$WORK/casepad"
chmod +x "$WORK/casepad"
CASEPAD=$WORK/casepad

# The digits of the page count field (its empty places are shaded).
digits() { row 22 | cut -c 29-34 | tr -cd 0-9; }
# Read anew at each try of wait_until (an argument's $(...) is read once).
holds() { test "$(digits)" = "$1"; }

a4094=$(printf 'a%.0s' $(seq 4094))
# locale, the bytes, what they are (the key typed after them must be typed)
cases=(
    "C|\x901\$r2 q\x9c|an 8-bit DCS and ST"
    "C|\x9b31~|an 8-bit CSI"
    "C|\x9d0;12\x07|an 8-bit OSC"
    "C.UTF-8|\xc2\x901\$r2 q\xc2\x9c|a DCS and ST as U+0090 and U+009C"
    "C.UTF-8|\xc2\x9b31~|a CSI as U+009B"
    "C.UTF-8|\x1bP${a4094}99\x1b\\\\|a DCS longer than 4096 bytes"
    "C.UTF-8|\x1b]0;${a4094}${a4094}12\x07|an OSC of 8,000 bytes"
    "C.UTF-8|\x1b]|Alt+] typed alone"
    "C.UTF-8|\x1bP|Alt+Shift+P typed alone"
)
for c in "${cases[@]}"; do
    IFS='|' read -r locale bytes name <<<"$c"
    start_casepad LC_ALL="$locale"
    wait_until 15 title_shown || fail "$name: no title screen"
    keys Enter
    wait_until 15 menu_shown || fail "$name: no main menu"
    keys 3 Enter
    wait_until 15 shows "How many pages to print?" || fail "$name: no page count field"
    # The field's own value goes first: what is typed stands alone.
    keys C-Left Delete Delete Delete Delete 4
    wait_until 15 holds 4 || fail "$name: the field does not hold 4: '$(row 22)'"
    rm -f "$WORK/passed"
    printf "$bytes" >"$WORK/inject"
    wait_until 15 test -e "$WORK/passed" || fail "$name: the relay did not pass the bytes on"
    sleep 0.2
    keys 5
    wait_until 15 holds 45 || fail "$name: the field holds $(digits), not 45"
    sleep 0.2
    [ "$(digits)" = 45 ] || fail "$name: the field holds $(digits), not 45"
    tm kill-server >/dev/null 2>&1
done
echo "ok"
