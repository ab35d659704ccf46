#!/bin/bash
# The user's own cursor shape at exit: casepad asks the terminal for it at
# start (DECRQSS for DECSCUSR) and sets it again at exit; without an answer
# within 100 ms, or with a refusal, the terminal's own default (DECSCUSR 0).
# A key typed together with the reply is not lost, and a late reply is
# dropped, never typed.  casepad runs in a pseudo-terminal whose other end
# answers as a terminal would.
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
import fcntl, os, pty, select, struct, sys, termios, time

CASEPAD = sys.argv[1]
QUERY = b"\x1bP$q q\x1b\\"

def run(reply, delay, with_enter):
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
    os.write(fd, b"\x1b")
    read_until(lambda: False, 2)
    _, status = os.waitpid(pid, 0)
    return status, out, ""

# reply, its delay, Enter typed with it, the shape set at exit
cases = [
    ("a blinking bar", b"\x1bP1$r5 q\x1b\\", 0, False, b"\x1b[5 q"),
    ("a steady underline", b"\x1bP1$r4 q\x1b\\", 0, False, b"\x1b[4 q"),
    ("Enter typed with the reply", b"\x1bP1$r6 q\x1b\\", 0, True, b"\x1b[6 q"),
    ("a refusal", b"\x1bP0$r\x1b\\", 0, False, b"\x1b[0 q"),
    ("no answer", None, 0, False, b"\x1b[0 q"),
    ("an answer too late", b"\x1bP1$r5 q\x1b\\", 0.4, False, b"\x1b[0 q"),
]
failed = 0
for name, reply, delay, enter, want in cases:
    status, out, why = run(reply, delay, enter)
    end = out[out.rfind(b"\x1b[?1049l") - 200:] if b"\x1b[?1049l" in out else out[-300:]
    if why:
        print(f"FAIL: {name}: {why}: {out[-120:]!r}")
        failed += 1
    elif status != 0:
        print(f"FAIL: {name}: exit status {status}")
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
