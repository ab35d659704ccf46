#!/bin/bash
# The user's own cursor shape at exit: casepad asks the terminal for it at
# start (DECRQSS for DECSCUSR), draws its first screen without waiting, and
# sets the reported shape again at every exit (Escape, Ctrl+C, SIGTERM, a
# crash); without an answer, or with a refusal, the terminal's own default
# (DECSCUSR 0).  A key typed together with the reply is not lost, and the
# reply, early or late, is never typed.  casepad runs in a pseudo-terminal
# whose other end answers as a terminal would.
set -u
if [ $# -lt 1 ] || [ ! -x "$1" ]; then
    echo "usage: $0 path/to/casepad" >&2
    exit 2
fi
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is not installed"; exit 77; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/casepad-reply.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config XDG_DATA_DIRS=$WORK/data

python3 - "$1" <<'EOF'
import fcntl, os, pty, select, signal, struct, sys, termios, time

CASEPAD = sys.argv[1]
QUERY = b"\x1bP$q q\x1b\\"

def run(reply, delay, with_enter, after_title, end):
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(TERM="xterm-256color", LC_ALL="C.UTF-8")
        os.environ.pop("NO_COLOR", None)
        os.execv(CASEPAD, [CASEPAD])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    out = b""
    def read_until(pred, seconds):
        nonlocal out
        end = time.time() + seconds
        while not pred() and time.time() < end:
            r, _, _ = select.select([fd], [], [], 0.05)
            if r:
                try:
                    data = os.read(fd, 65536)
                except OSError:
                    return
                if not data:
                    return
                out += data
    read_until(lambda: QUERY in out, 5)
    if QUERY not in out:
        return None, out, "no query"
    if after_title:
        # The first screen, whole, before the terminal has answered at all:
        # its title however long a loaded machine takes, then the rest.
        read_until(lambda: b"CASEPAD" in out, 5)
        read_until(lambda: False, 0.3)
        if b"CASEPAD" not in out:
            return None, out, "no title screen before the reply"
    if reply is not None:
        time.sleep(delay)
        os.write(fd, (b"\r" if with_enter else b"") + reply)
    if not with_enter:
        read_until(lambda: b"CASEPAD" in out, 5)
        time.sleep(0.2)
        os.write(fd, b"\r")
    read_until(lambda: b"Number of Choice" in out, 5)
    if b"Number of Choice" not in out:
        return None, out, "no main menu"
    time.sleep(0.2)
    if end in ("crash", "sigterm"):
        os.kill(pid, signal.SIGSEGV if end == "crash" else signal.SIGTERM)
    else:
        os.write(fd, b"\x03" if end == "ctrl-c" else b"\x1b")
    read_until(lambda: False, 2)
    _, status = os.waitpid(pid, 0)
    return status, out, ""

BAR, UNDERLINE, BLOCK = b"\x1bP1$r5 q\x1b\\", b"\x1bP1$r4 q\x1b\\", b"\x1bP1$r6 q\x1b\\"
# reply, its delay, Enter typed with it, sent only once the title screen is
# there, how the program ends, the shape set at exit, the wait status
cases = [
    ("a blinking bar", BAR, 0, False, False, "escape", b"\x1b[5 q", 0),
    ("a steady underline", UNDERLINE, 0, False, False, "escape", b"\x1b[4 q", 0),
    ("Enter typed with the reply", BLOCK, 0, True, False, "escape", b"\x1b[6 q", 0),
    ("a refusal", b"\x1bP0$r\x1b\\", 0, False, False, "escape", b"\x1b[0 q", 0),
    ("no answer", None, 0, False, False, "escape", b"\x1b[0 q", 0),
    ("an answer 0.4 s late", BAR, 0.4, False, False, "escape", b"\x1b[5 q", 0),
    ("an answer after the first screen", UNDERLINE, 0, False, True, "escape", b"\x1b[4 q", 0),
    ("Ctrl+C after the reply", UNDERLINE, 0, False, False, "ctrl-c", b"\x1b[4 q", 130 << 8),
    ("SIGTERM after the reply", BAR, 0, False, True, "sigterm", b"\x1b[5 q", 143 << 8),
    ("a crash after the reply", UNDERLINE, 0, False, False, "crash", b"\x1b[4 q", signal.SIGSEGV),
]
failed = 0
for name, reply, delay, enter, after_title, end, want, want_status in cases:
    status, out, why = run(reply, delay, enter, after_title, end)
    end = out[out.rfind(b"\x1b[?1049l") - 200:] if b"\x1b[?1049l" in out else out[-300:]
    if why:
        print(f"FAIL: {name}: {why}: {out[-120:]!r}")
        failed += 1
    elif status != want_status:
        print(f"FAIL: {name}: wait status {status}, not {want_status}")
        failed += 1
    elif b"$r" in out:
        print(f"FAIL: {name}: the reply was typed: {out[out.find(b'$r') - 40:][:80]!r}")
        failed += 1
    elif want not in end:
        print(f"FAIL: {name}: {want!r} not sent at exit: {end!r}")
        failed += 1
    else:
        print(f"ok: {name}: {want!r} at exit")
sys.exit(1 if failed else 0)
EOF
status=$?
[ "$status" = 0 ] && echo "PASS: the reported cursor shape comes back at exit, else the terminal's default"
exit "$status"
