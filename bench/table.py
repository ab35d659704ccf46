#!/usr/bin/env python3
"""Prints the benchmark table from page_writer_bench's JSON and
terminal_bench.py's JSON, with the machine and the date.

    bench/table.py page_writer.json terminal.json [copy.json]
"""
import json
import os
import platform
import subprocess
import sys
import time


def machine():
    model = ""
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return f"{model or platform.processor()}, {os.cpu_count()} CPUs, Linux {platform.release()}"


def mb(bytes_per_second):
    return f"{bytes_per_second / 1e6:,.0f} MB/s"


def main():
    with open(sys.argv[1]) as f:
        writer = json.load(f)
    with open(sys.argv[2]) as f:
        term = json.load(f)

    rates = {}
    for b in writer["benchmarks"]:
        kind = "stream" if "Stream" in b["name"] else "block"
        rates.setdefault(b.get("label", b["name"]), {})[kind] = b["bytes_per_second"]

    c, d = term["casepad"], term["dialog"]
    print(f"Measured {time.strftime('%Y-%m-%d')} on {machine()}; Release build; medians of "
          f"{term['runs']} sessions and {term['starts']} start-ups of each program.")
    print()
    print("| Page writer (Master Clue pages to /dev/null) | Through the report stream | One block write | Ratio |")
    print("|---|---|---|---|")
    for driver, r in rates.items():
        print(f"| {driver} | {mb(r['stream'])} | {mb(r['block'])} | {r['block'] / r['stream']:.1f}x |")
    print()
    ratio = c["run_ms"] / term["cat_ms"]
    print("| Whole run | casepad | cat, same bytes | Ratio (goal at most 2x) |")
    print("|---|---|---|---|")
    print(f"| 9,999 Master Clue pages, Plain, to a disk file ({c['run_bytes'] / 1e6:.1f} MB) "
          f"| {c['run_ms']:.0f} ms | {term['cat_ms']:.0f} ms | {ratio:.1f}x |")
    if len(sys.argv) > 3:
        with open(sys.argv[3]) as f:
            copy = json.load(f)
        fc, pc = copy["file"], copy["pipe"]
        print()
        print(f"| Whole process, in turn with the copy (medians of {copy['pairs']} pairs) | casepad | copy "
              f"| Ratio (goal) |")
        print("|---|---|---|---|")
        print(f"| 9,999 pages to a disk file, beside cp to a new file and rename | {fc['a_ms']:.0f} ms "
              f"| {fc['b_ms']:.0f} ms | {fc['ratio']:.2f}x (at most 1.15x) |")
        print(f"| 9,999 pages into a pipe, beside cat of the same bytes | {pc['a_ms']:.0f} ms "
              f"| {pc['b_ms']:.0f} ms | {pc['ratio']:.2f}x (at most 1.3x) |")
    print()
    print("| In an 80x25 pseudo-terminal | casepad | dialog (four-item menu) |")
    print("|---|---|---|")
    print(f"| Start-up to the full first screen | {c['startup_ms']:.1f} ms | {d['startup_ms']:.1f} ms |")
    print(f"| Bytes to the terminal per Down step (the first step) | {c['step_bytes']:.0f} ({c['first_step_bytes']:.0f}) "
          f"| {d['step_bytes']:.0f} ({d['first_step_bytes']:.0f}) |")
    print(f"| Peak memory (VmHWM) over a session | {c['peak_kib'] / 1024:.1f} MiB (with a 9,999-page run) "
          f"| {d['peak_kib'] / 1024:.1f} MiB |")
    print(f"| CPU time / wake-ups over 3 s waiting for a key | {c['idle_cpu_ms']:.1f} ms / {c['idle_wakeups']:.0f} "
          f"| {d['idle_cpu_ms']:.1f} ms / {d['idle_wakeups']:.0f} |")


if __name__ == "__main__":
    main()
