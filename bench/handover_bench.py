#!/usr/bin/env python3
"""The hand-over of a 1-page print to CUPS: from the command (`casepad -P
QUEUE -n 1`) to the program's exit, and from the Enter on "Print Notebook"
in an 80x25 pseudo-terminal to the main menu back, for three destinations
of a private scheduler (tests/cups/private_cupsd.sh):

  - a raw queue whose device is a socket on this machine that takes every byte;
  - a driverless queue (-m everywhere) to an ippeveprinter that prints at
    6 pages a minute, so that the page takes 10 s (a fresh printer per run);
  - a driverless queue to a PDF-only ippeveprinter given the driver's bytes
    as they are (CASEPAD_CUPS_FORMAT=raw), which it refuses.

    bench/handover_bench.py path/to/casepad [--runs N]

Needs cupsd, lpadmin, ippeveprinter and dbus-daemon (Debian: cups,
cups-ipp-utils, dbus).
"""
import argparse
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_bench import Pty, environment, keys  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CUPSD_SCRIPT = os.path.join(ROOT, "tests", "cups", "private_cupsd.sh")
BUS_CONF = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type><listen>unix:path={socket}</listen><auth>EXTERNAL</auth>
<policy context="default"><allow user="*"/><allow own="*"/><allow send_type="method_call"/>
<allow send_type="signal"/><allow send_requested_reply="true" send_type="method_return"/>
<allow send_requested_reply="true" send_type="error"/><allow receive_type="method_call"/>
<allow receive_type="method_return"/><allow receive_type="error"/><allow receive_type="signal"/>
</policy></busconfig>
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class RawDevice:
    """A network printer's raw port that takes every byte."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            conn, _ = self.listener.accept()
            threading.Thread(target=self.drain, args=(conn,), daemon=True).start()

    @staticmethod
    def drain(conn):
        with conn:
            while conn.recv(65536):
                pass


class Setup:
    def __init__(self, tmp):
        self.tmp = tmp
        self.children = []
        self.env = dict(os.environ)
        srv = os.path.join(tmp, "srv")
        home = os.path.join(tmp, "home")
        os.makedirs(home)
        os.chmod(tmp, 0o755)
        self.env.update(CUPS_SERVER=os.path.join(srv, "cups.sock"), HOME=home,
                        CUPS_SERVERROOT=os.path.join(srv, "etc"),
                        PATH=self.env.get("PATH", "/usr/bin:/bin") + ":/usr/sbin:/sbin")
        for name in ("LPDEST", "PRINTER", "CASEPAD_CUPS_FORMAT"):
            self.env.pop(name, None)
        subprocess.run(["sh", CUPSD_SCRIPT, "start", srv, str(os.getpid())], check=True, env=self.env)
        self.srv = srv
        bus_socket = os.path.join(tmp, "bus.sock")
        conf = os.path.join(tmp, "bus.conf")
        with open(conf, "w") as f:
            f.write(BUS_CONF.format(socket=bus_socket))
        self.start(["dbus-daemon", "--nofork", "--nopidfile", "--config-file=" + conf])
        for _ in range(100):
            if os.path.exists(bus_socket):
                break
            time.sleep(0.05)
        self.bus = "unix:path=" + bus_socket
        self.raw = RawDevice()

    def start(self, argv, env=None):
        log = open(os.path.join(self.tmp, os.path.basename(argv[0]) + ".log"), "ab")
        p = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log, stderr=log, env=env or self.env)
        self.children.append(p)
        return p

    def lpadmin(self, *args):
        subprocess.run(["lpadmin", *args], check=True, env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)

    def raw_queue(self, name):
        self.lpadmin("-p", name, "-E", "-v", f"socket://127.0.0.1:{self.raw.port}", "-o", "printer-is-shared=false")

    def driverless_queue(self, name, formats, *options):
        port = free_port()
        spool = os.path.join(self.tmp, "spool-" + name)
        os.makedirs(spool)
        env = dict(self.env, DBUS_SYSTEM_BUS_ADDRESS=self.bus)
        self.start(["ippeveprinter", "-p", str(port), "-d", spool, "-f", formats, "-n", "localhost", "-r", "off",
                    *options, f"{name}-{os.getpid()}"], env)
        deadline = time.time() + 20
        while True:
            try:
                socket.create_connection(("127.0.0.1", port), 0.2).close()
                break
            except OSError:
                if time.time() > deadline:
                    raise
                time.sleep(0.05)
        self.lpadmin("-p", name, "-E", "-v", f"ipp://localhost:{port}/ipp/print", "-m", "everywhere",
                     "-o", "printer-is-shared=false")
        # The scheduler makes the queue's PPD a moment after lpadmin is done.
        while True:
            out = subprocess.run(["lpoptions", "-p", name], capture_output=True, text=True, env=self.env).stdout
            if "printer-make-and-model=" in out and "Local Raw Printer" not in out:
                return
            if time.time() > deadline:
                raise TimeoutError(f"{name} never got its driver")
            time.sleep(0.05)

    def stop(self):
        for p in self.children:
            p.terminate()
        for p in self.children:
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
        subprocess.run(["sh", CUPSD_SCRIPT, "stop", self.srv], env=self.env)


def command_run(binary, setup, queue, env_extra):
    env = dict(setup.env, **env_extra)
    start = time.perf_counter()
    status = subprocess.run([binary, "-P", queue, "-n", "1"], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, env=env).returncode
    return time.perf_counter() - start, status


def menu_run(binary, setup, queue, env_extra, cwd):
    """The queue as the user's default, printed on Parallel Printer 1."""
    subprocess.run(["lpoptions", "-d", queue], check=True, env=setup.env, stdout=subprocess.DEVNULL)
    env = dict(environment(), **{k: setup.env[k] for k in ("CUPS_SERVER", "HOME", "CUPS_SERVERROOT")}, **env_extra)
    p = Pty([binary], cwd, env)
    p.read_until(b"Press ESC to stop")
    keys(p, b"\r", b"PRINT CASEPAD")
    keys(p, b"4\r", b"Destination port")
    keys(p, b"1\r", b"DEVICE TO PRINT ON")
    keys(p, b"2\r", None)
    keys(p, b"\x1b", b"PRINT CASEPAD")
    p.send(b"1")
    p.read_until(None)
    start = time.perf_counter()
    p.send(b"\r")
    _, back = p.read_until(b"PRINT CASEPAD", quiet=0.0)
    p.read_until(None)
    p.send(b"\x1b")
    p.wait()
    return back - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("casepad")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    binary = os.path.abspath(args.casepad)
    for program in ("ippeveprinter", "dbus-daemon", "lpadmin"):
        if not shutil.which(program, path=os.environ.get("PATH", "") + ":/usr/sbin:/sbin"):
            sys.exit(f"handover_bench: {program} is not installed")
    tmp = tempfile.mkdtemp(prefix="casepad-handover-")
    setup = Setup(tmp)
    try:
        setup.raw_queue("raw")
        rows = []
        # A driverless printer is fresh for each run: one that prints is busy
        # for the next, and one that refused a document keeps its job open.
        cases = [("1 page to a raw queue", None, {}),
                 ("1 page to a driverless PDF printer that takes 10 s",
                  ["application/pdf,image/pwg-raster", "-s", "6"], {}),
                 ("1 page to a driverless printer that refuses it", ["application/pdf"],
                  {"CASEPAD_CUPS_FORMAT": "raw"})]
        for n, (title, printer, env_extra) in enumerate(cases):
            commands, menus, statuses = [], [], set()
            for i in range(args.runs):
                for how in ("command", "menu"):
                    queue = "raw"
                    if printer is not None:
                        queue = f"eve{n}{i}{how[0]}"
                        setup.driverless_queue(queue, *printer)
                    if how == "command":
                        seconds, status = command_run(binary, setup, queue, env_extra)
                        commands.append(seconds)
                        statuses.add(status)
                    else:
                        menus.append(menu_run(binary, setup, queue, env_extra, tmp))
            rows.append((title, statistics.median(commands), ",".join(map(str, sorted(statuses))),
                         statistics.median(menus)))
        print("| Hand-over (median of %d) | Command to exit (status) | Enter to the menu back |" % args.runs)
        print("|---|---|---|")
        for title, command, status, menu in rows:
            print(f"| {title} | {command * 1000:.0f} ms ({status}) | {menu * 1000:.0f} ms |")
    finally:
        setup.stop()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
