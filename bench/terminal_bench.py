#!/usr/bin/env python3
"""The real program in an 80x25 pseudo-terminal, measured beside `dialog`
showing a four-item menu and `cat` copying the same bytes:

  - start-up: from the start of the process to the last byte of its first
    full screen (casepad: the title screen; dialog: its menu);
  - bytes written to the terminal for one Down-arrow step in the menu;
  - CPU time and wake-ups while the program waits for a key;
  - a whole run of 9,999 Master Clue pages to a disk file, from the Enter on
    the file name until the main menu is back (the file complete and
    closed), against `cat` copying a file of the same bytes;
  - peak memory (VmHWM) over a session.

    bench/terminal_bench.py path/to/casepad [--json out.json] [--runs N] [--starts N]
"""
import argparse
import contextlib
import fcntl
import json
import os
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROWS, COLS = 25, 80
QUIET = 0.15        # seconds without output: the screen is complete
TIMEOUT = 60.0
PAGES = 9999
PLAIN_MASTER_CLUE_PAGE = 3420   # bytes, page end included


class Pty:
    """A program on the slave side of a fresh 80x25 pseudo-terminal."""

    def __init__(self, argv, cwd, env):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        self.start = time.perf_counter()
        pid = os.fork()
        if pid == 0:
            try:
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                os.close(master)
                os.close(slave)
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(slave)
        self.pid, self.fd = pid, master
        self.output = bytearray()
        self.status = None

    def read_until(self, marker, quiet=QUIET, timeout=TIMEOUT):
        """Reads until `marker` has arrived (counted from now) and then the
        terminal has been quiet for `quiet` seconds.  Returns the bytes read
        and the time of the last one."""
        got = bytearray()
        seen = marker is None
        last = time.perf_counter()
        deadline = last + timeout
        while True:
            now = time.perf_counter()
            if now > deadline:
                raise TimeoutError(f"waited for {marker!r}; got {bytes(got[-400:])!r}")
            wait = quiet - (now - last) if seen else deadline - now
            if seen and wait <= 0:
                return bytes(got), last
            ready, _, _ = select.select([self.fd], [], [], max(wait, 0))
            if not ready:
                continue
            try:
                chunk = os.read(self.fd, 65536)
            except OSError:
                chunk = b""
            if not chunk:
                if seen:
                    return bytes(got), last
                raise EOFError(f"program ended before {marker!r}")
            got += chunk
            self.output += chunk
            last = time.perf_counter()
            if not seen and marker in got:
                seen = True

    def send(self, data):
        os.write(self.fd, data)

    def peak_memory_kib(self):
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def cpu_and_wakeups(self):
        with open(f"/proc/{self.pid}/schedstat") as f:
            cpu_ns = int(f.read().split()[0])
        switches = 0
        with open(f"/proc/{self.pid}/status") as f:
            for line in f:
                if "ctxt_switches" in line:
                    switches += int(line.split()[1])
        return cpu_ns, switches

    def wait(self, timeout=TIMEOUT):
        deadline = time.perf_counter() + timeout
        while time.perf_counter() < deadline:
            # Keep draining, so that the program never blocks on the terminal.
            ready, _, _ = select.select([self.fd], [], [], 0.05)
            if ready:
                try:
                    os.read(self.fd, 65536)
                except OSError:
                    pass
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
                os.close(self.fd)
                return self.status
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)
        os.close(self.fd)
        raise TimeoutError("program did not end")


def environment():
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "COLUMNS", "LINES"))}
    env.update(TERM="xterm", LANG="C.UTF-8", ESCDELAY="25")
    return env


def key_down():
    # The arrow as the terminal sends it once the program has asked for
    # the keypad's application mode, as both programs do.
    out = subprocess.run(["tput", "-T", "xterm", "kcud1"], capture_output=True).stdout
    return out or b"\x1bOB"


DIALOG_MENU = ["Print Detective Notebook", "14", "32", "4",
               "1", "Print Notebook", "2", "Pick Notebook Type",
               "3", "Set Number of Pages", "4", "Printer Setup"]


def start_casepad(binary, cwd):
    p = Pty([binary], cwd, environment())
    _, last = p.read_until(b"Press ESC to stop")
    return p, last - p.start


def start_dialog(cwd):
    p = Pty([shutil.which("dialog"), "--menu"] + DIALOG_MENU, cwd, environment())
    _, last = p.read_until(b"Printer Setup")
    return p, last - p.start


def startup_only(start, *args):
    p, startup = start(*args)
    p.send(b"\x1b")
    p.wait()
    return startup


def down_steps(p, steps=4):
    sizes = []
    for _ in range(steps):
        p.send(key_down())
        data, _ = p.read_until(None)
        sizes.append(len(data))
    return sizes


def idle_cpu(p, seconds=3.0):
    cpu0, sw0 = p.cpu_and_wakeups()
    # Nothing is read meanwhile: the program has nothing to write.
    time.sleep(seconds)
    cpu1, sw1 = p.cpu_and_wakeups()
    return (cpu1 - cpu0) / 1e6, sw1 - sw0


def keys(p, text, marker):
    p.send(text)
    p.read_until(marker)


def casepad_session(binary, cwd, pages=PAGES):
    """Title, settings, one run of `pages` Master Clue pages to a disk file,
    exit.  Returns the figures of the session."""
    p, startup = start_casepad(binary, cwd)
    keys(p, b"\r", b"PRINT CASEPAD")
    steps = down_steps(p)
    cpu_ms, wakeups = idle_cpu(p)
    keys(p, b"3\r", b"How many pages")
    # Markers are text that the screen gets anew: curses sends only changes.
    keys(p, str(pages).encode() + b"\r", str(pages).encode())
    keys(p, b"4\r", b"Destination port")
    keys(p, b"1\r", b"DEVICE TO PRINT ON")
    keys(p, b"4\r", None)
    keys(p, b"\x1b", b"PRINT CASEPAD")
    keys(p, b"1\r", b"Name of file")
    p.send(b"notebook.txt")
    p.read_until(None)
    start = time.perf_counter()
    p.send(b"\r")
    _, back = p.read_until(b"PRINT CASEPAD", quiet=0.0)
    run = back - start
    p.read_until(None)
    peak = p.peak_memory_kib()
    p.send(b"\x1b")
    status = p.wait()
    size = os.path.getsize(os.path.join(cwd, "notebook.txt"))
    return dict(startup=startup, steps=steps, idle_cpu_ms=cpu_ms, idle_wakeups=wakeups,
                run=run, peak_kib=peak, status=status, file_bytes=size)


def dialog_session(cwd):
    p, startup = start_dialog(cwd)
    steps = down_steps(p)
    cpu_ms, wakeups = idle_cpu(p)
    peak = p.peak_memory_kib()
    p.send(b"\x1b")
    p.read_until(None, quiet=0.3)
    p.wait()
    return dict(startup=startup, steps=steps, idle_cpu_ms=cpu_ms, idle_wakeups=wakeups, peak_kib=peak)


def cat_copy(source, target):
    with open(target, "wb") as out:
        start = time.perf_counter()
        subprocess.run(["cat", source], stdout=out, check=True)
        return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("casepad")
    parser.add_argument("--runs", type=int, default=3, help="whole sessions of each program")
    parser.add_argument("--starts", type=int, default=15, help="start-ups of each program, taken in turn")
    parser.add_argument("--json")
    args = parser.parse_args()
    binary = os.path.abspath(args.casepad)
    if shutil.which("dialog") is None:
        sys.exit("terminal_bench: dialog is not installed (apt-get install dialog)")

    work = tempfile.mkdtemp(prefix="casepad_bench_", dir=os.environ.get("BENCH_DIR"))
    try:
        sessions = []
        for _ in range(args.runs):
            # Each run writes a new file, as each cat below does: emptying the
            # last run's 34 MB would be measured too.
            with contextlib.suppress(FileNotFoundError):
                os.unlink(os.path.join(work, "notebook.txt"))
            sessions.append(casepad_session(binary, work))
        expected = PAGES * PLAIN_MASTER_CLUE_PAGE
        for s in sessions:
            if s["status"] != 0 or s["file_bytes"] != expected:
                sys.exit(f"terminal_bench: bad run: status {s['status']}, {s['file_bytes']} bytes, expected {expected}")
        source = os.path.join(work, "notebook.txt")
        copy = os.path.join(work, "copy.txt")
        cats = []
        for _ in range(args.runs):
            cats.append(cat_copy(source, copy))
            os.unlink(copy)
        dialogs = [dialog_session(work) for _ in range(args.runs)]
        starts = {"casepad": [], "dialog": []}
        for _ in range(args.starts):
            starts["casepad"].append(startup_only(start_casepad, binary, work))
            starts["dialog"].append(startup_only(start_dialog, work))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    med = statistics.median
    result = {
        "casepad": {
            "startup_ms": med(starts["casepad"]) * 1e3,
            "first_step_bytes": med(s["steps"][0] for s in sessions),
            "step_bytes": med(b for s in sessions for b in s["steps"][1:]),
            "idle_cpu_ms": med(s["idle_cpu_ms"] for s in sessions),
            "idle_wakeups": med(s["idle_wakeups"] for s in sessions),
            "peak_kib": max(s["peak_kib"] for s in sessions),
            "run_ms": med(s["run"] for s in sessions) * 1e3,
            "run_bytes": expected,
        },
        "dialog": {
            "startup_ms": med(starts["dialog"]) * 1e3,
            "first_step_bytes": med(s["steps"][0] for s in dialogs),
            "step_bytes": med(b for s in dialogs for b in s["steps"][1:]),
            "idle_cpu_ms": med(s["idle_cpu_ms"] for s in dialogs),
            "idle_wakeups": med(s["idle_wakeups"] for s in dialogs),
            "peak_kib": max(s["peak_kib"] for s in dialogs),
        },
        "cat_ms": med(cats) * 1e3,
        "runs": args.runs,
        "starts": args.starts,
    }
    text = json.dumps(result, indent=2)
    if args.json:
        with open(args.json, "w") as f:
            f.write(text + "\n")
    else:
        print(text)


if __name__ == "__main__":
    main()
