#!/usr/bin/env python3
"""Writes cmake/hot_code.ld: the functions that a session of the real
program runs (bench/terminal_bench.py's session: the title, the settings, a
run of 9,999 pages to a disk file, the exit), placed together at the start
of the program's code.  The kernel maps a program's code in blocks of up to
64 KiB around each page it touches, so code that a session runs, spread over
the whole program, makes the whole program resident.

    bench/hot_code.py path/to/casepad        (needs valgrind)

of a Release build configured with -DCASEPAD_HOT_CODE=OFF: valgrind reads
no function names from the code section that the list makes.

The list names each function's section as -ffunction-sections names it,
without the suffixes of the compiler's clones: a function the list misses,
or a name that no longer exists, only leaves that code where it was.  The
test layers.hot_code_names_functions_of_the_program (cmake/check_hot_code.cmake,
g++ Release builds) fails while the list names a function that is gone.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_bench  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cmake", "hot_code.ld")
CLONE = re.compile(r"(\.(part|constprop|isra|lto_priv|localalias)\.\d+|\.localalias)+$")
MANGLED = re.compile(r"^[A-Za-z_][A-Za-z0-9_.$]*$")
# A constructor or destructor that the profile names by one of its variants
# (complete, base) lives in the section named by the other.
STRUCTOR = re.compile(r"([CD])([12])(?=E)")


def sections(name):
    names = [name]
    other = STRUCTOR.sub(lambda m: m.group(1) + ("2" if m.group(2) == "1" else "1"), name)
    if other != name:
        names.append(other)
    return " ".join(f".text.{n} .text.{n}.*" for n in names)


def functions_run(binary, profile):
    """The program's own functions in callgrind's profile, in first-seen order."""
    objects, names, seen = {}, {}, []
    current = None
    with open(profile) as f:
        for line in f:
            m = re.match(r"^(c?ob|c?fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
            if not m:
                continue
            kind, key, text = m.groups()
            table = objects if kind.endswith("ob") else names
            if text:
                table[key] = text
            if kind == "ob":
                current = objects[key]
            elif kind == "fn" and current == binary:
                name = CLONE.sub("", names[key])
                if MANGLED.match(name) and name not in seen:
                    seen.append(name)
    return seen


def main():
    if len(sys.argv) != 2 or shutil.which("valgrind") is None:
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="casepad_hot_")
    try:
        profile = os.path.join(work, "callgrind.out")
        wrapper = os.path.join(work, "casepad")
        with open(wrapper, "w") as f:
            f.write(f'#!/bin/sh\nexec valgrind -q --tool=callgrind --demangle=no '
                    f'--callgrind-out-file={profile} {binary} "$@"\n')
        os.chmod(wrapper, 0o755)
        session = terminal_bench.casepad_session(wrapper, work)
        if session["status"] != 0:
            sys.exit(f"hot_code: the session ended with status {session['status']}")
        run = functions_run(binary, profile)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if "main" not in run:
        sys.exit("hot_code: the profile holds no run of the program's main: nothing written")
    # Names the linker places itself (.init, .fini) or that live in no
    # section of their own are left out.
    run = [name for name in run if name not in ("_init", "_fini", "main")]
    lines = ["/* The code that a session runs, together at the start of the program's",
             "   code: written by bench/hot_code.py from a session of the program. */",
             "SECTIONS",
             "{",
             "  .text.session :",
             "  {",
             "    *crt1.o(.text .text.*)",
             "    *crtbegin*.o(.text .text.*)",
             "    *(.text.startup .text.startup.*)"]
    lines += [f"    *({sections(name)})" for name in run]
    lines += ["  }", "}", "INSERT BEFORE .text;", ""]
    with open(OUT, "w") as f:
        f.write("\n".join(lines))
    print(f"hot_code: {len(run)} functions to {os.path.normpath(OUT)}")


if __name__ == "__main__":
    main()
