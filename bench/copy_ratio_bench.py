#!/usr/bin/env python3
"""A whole print run of 9,999 Master Clue pages (Plain) beside a copy of the
same bytes, whole processes, run in turn (A B A B ...) so that the ratio is
taken pair by pair:

  - to a disk file: `casepad -n 9999 -o FILE` beside `cp` of the same bytes
    to a new file, renamed over the name;
  - into a pipe: `casepad -n 9999 -o -` beside `cat` of the same bytes, both
    read through a pipe as they come.

    bench/copy_ratio_bench.py path/to/casepad [--pairs N] [--json out.json]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

PAGES = 9999
CHUNK = 1 << 20


def timed(argv, cwd, into_pipe=False):
    """Wall seconds from the start of argv to its end, its output read
    through a pipe as it comes (into_pipe) or thrown away."""
    start = time.perf_counter()
    if into_pipe:
        with subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE) as p:
            while p.stdout.read(CHUNK):
                pass
            status = p.wait()
    else:
        status = subprocess.call(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{argv[0]} exited with status {status}")
    return elapsed


def copy_and_rename(source, folder):
    start = time.perf_counter()
    temporary = os.path.join(folder, ".copy.tmp")
    if subprocess.call(["cp", source, temporary]) != 0:
        sys.exit("cp failed")
    os.rename(temporary, os.path.join(folder, "copy.prn"))
    return time.perf_counter() - start


def pairs(n, a, b):
    a(), b()  # warm-up: the page cache, the binary's pages
    times_a, times_b, ratios = [], [], []
    for _ in range(n):
        ta, tb = a(), b()
        times_a.append(ta)
        times_b.append(tb)
        ratios.append(ta / tb)
    return dict(a_ms=statistics.median(times_a) * 1000, b_ms=statistics.median(times_b) * 1000,
                ratio=statistics.median(ratios))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("casepad")
    parser.add_argument("--pairs", type=int, default=15)
    parser.add_argument("--json")
    args = parser.parse_args()
    binary = os.path.abspath(args.casepad)
    with tempfile.TemporaryDirectory(prefix="casepad_copy_") as folder:
        reference = os.path.join(folder, "reference.prn")
        subprocess.check_call([binary, "-n", str(PAGES), "-o", reference], stdin=subprocess.DEVNULL)
        to_file = pairs(args.pairs,
                        lambda: timed([binary, "-n", str(PAGES), "-o", "run.prn"], folder),
                        lambda: copy_and_rename(reference, folder))
        to_pipe = pairs(args.pairs,
                        lambda: timed([binary, "-n", str(PAGES), "-o", "-"], folder, into_pipe=True),
                        lambda: timed(["cat", reference], folder, into_pipe=True))
        size = os.path.getsize(reference)
    result = dict(file=to_file, pipe=to_pipe, bytes=size, pairs=args.pairs)
    print(f"9,999 Master Clue pages, Plain ({size / 1e6:.1f} MB), medians of {args.pairs} pairs:")
    print(f"  to a disk file: casepad {to_file['a_ms']:.1f} ms, cp and rename {to_file['b_ms']:.1f} ms, "
          f"ratio {to_file['ratio']:.2f}x (goal at most 1.15x)")
    print(f"  into a pipe:    casepad {to_pipe['a_ms']:.1f} ms, cat {to_pipe['b_ms']:.1f} ms, "
          f"ratio {to_pipe['ratio']:.2f}x (goal at most 1.3x)")
    if args.json:
        with open(args.json, "w", encoding="utf-8") as out:
            json.dump(result, out, indent=1)


if __name__ == "__main__":
    main()
