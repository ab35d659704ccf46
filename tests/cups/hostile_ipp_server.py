#!/usr/bin/env python3
"""An IPP server on 127.0.0.1 that never gives a usable answer, in one of
these ways (the first argument):

  redirect      every request is sent back to this same server (301), after 0.2 s
  redirect-job  a raw queue "q" is described as cupsd would, but creating the
                job is sent back to this same server, at once, for ever
  drip-header   the answer's header, a line every 0.1 s, without end
  drip-ipp      an IPP answer whose attributes come one every 0.05 s, without end
  continue      "100 Continue", again and again, without end
  chunked       an IPP answer in chunks of 26 KB (distinct attributes of 1 KB), one every 5 ms, without end

It writes its port to the file named by the second argument once it
listens, and a line to the third for every request it reads.  It runs until
it is sent SIGTERM."""

import socket
import struct
import sys
import threading
import time

MODE, PORT_FILE, LOG_FILE = sys.argv[1], sys.argv[2], sys.argv[3]
log_lock = threading.Lock()


def read_request(conn, pending):
    """Reads one request (header and Content-Length body); the IPP
    operation it asks for and what follows it, or None when the client has
    gone."""
    while b"\r\n\r\n" not in pending:
        data = conn.recv(65536)
        if not data:
            return None
        pending += data
    head, rest = pending.split(b"\r\n\r\n", 1)
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip())
    while len(rest) < length:
        data = conn.recv(65536)
        if not data:
            return None
        rest += data
    operation = struct.unpack(">H", rest[2:4])[0] if length >= 4 else 0
    with log_lock, open(LOG_FILE, "a") as log:
        log.write("%s 0x%04x\n" % (head.split(b"\r\n")[0].decode("latin-1"), operation))
    return operation, rest[length:]


def attribute(tag, name, value):
    name, value = name.encode(), value.encode()
    return struct.pack(">BH", tag, len(name)) + name + struct.pack(">H", len(value)) + value


def ipp_start():
    return (struct.pack(">BBHI", 2, 0, 0, 1) + b"\x01" + attribute(0x47, "attributes-charset", "utf-8") +
            attribute(0x48, "attributes-natural-language", "en") + b"\x04")


def raw_queue(port):
    """The answer that describes the raw queue "q"."""
    return (ipp_start() + attribute(0x42, "printer-name", "q") +
            attribute(0x45, "printer-uri-supported", "ipp://127.0.0.1:%d/printers/q" % port) +
            struct.pack(">BH", 0x23, 13) + b"printer-state" + struct.pack(">HI", 4, 3) +
            struct.pack(">BH", 0x22, 25) + b"printer-is-accepting-jobs" + struct.pack(">HB", 1, 1) +
            attribute(0x44, "printer-state-reasons", "none") +
            attribute(0x41, "printer-make-and-model", "Local Raw Printer") + b"\x03")


def chunk(data):
    return b"%x\r\n" % len(data) + data + b"\r\n"


OK_CHUNKED = b"HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nTransfer-Encoding: chunked\r\n\r\n"


def serve(conn, port):
    pending = b""
    while True:
        request = read_request(conn, pending)
        if request is None:
            return
        operation, pending = request
        if MODE == "redirect-job":
            if operation == 0x0005:
                conn.sendall(b"HTTP/1.1 301 Moved Permanently\r\nLocation: http://127.0.0.1:%d/\r\n"
                             b"Content-Length: 0\r\n\r\n" % port)
            else:
                body = raw_queue(port)
                conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: %d\r\n\r\n%s" %
                             (len(body), body))
            continue
        if MODE == "redirect":
            time.sleep(0.2)
            conn.sendall(b"HTTP/1.1 301 Moved Permanently\r\nLocation: http://127.0.0.1:%d/\r\n"
                         b"Content-Length: 0\r\n\r\n" % port)
            continue
        if MODE == "drip-header":
            conn.sendall(b"HTTP/1.1 200 OK\r\n")
            for n in iter(int, 1):
                time.sleep(0.1)
                conn.sendall(b"X-Drip: %d\r\n" % n)
        if MODE == "continue":
            while True:
                conn.sendall(b"HTTP/1.1 100 Continue\r\n\r\n" * 64)
                time.sleep(0.001)
        conn.sendall(OK_CHUNKED + chunk(ipp_start()))
        n = 0
        while True:
            n += 1
            if MODE == "drip-ipp":
                time.sleep(0.05)
                conn.sendall(chunk(attribute(0x41, "x-drip-%d" % n, "dripped")))
            else:
                time.sleep(0.005)
                conn.sendall(chunk(b"".join(attribute(0x41, "x-%d-%d" % (n, i), ("%d-%d" % (n, i)).ljust(1000, "v")) for i in range(26))))


def handle(conn, port):
    try:
        with conn:
            serve(conn, port)
    except OSError:
        pass  # the client went


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    port = listener.getsockname()[1]
    with open(PORT_FILE + ".tmp", "w") as f:
        f.write("%d\n" % port)
    import os
    os.rename(PORT_FILE + ".tmp", PORT_FILE)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=handle, args=(conn, port), daemon=True).start()


main()
