#!/usr/bin/env python3
"""The error codes a source file raises by a constant, as the compiler sees them.

Usage: raised_codes.py BUILD_DIR TARGET SOURCE...

Each SOURCE is compiled by clang to LLVM's code (no optimisation), with the include folders and
definitions TARGET has in BUILD_DIR's compile_commands.json. Every call of a `fail` or
`failure` whose first parameter is an int (the engines' RunContext::fail and ::failure, and the
helpers of the same name that pass the code on), made in a function the file itself defines (its
debug information says so, whatever the function's linkage), is listed when the code it is
given is a constant: one line "SOURCE<TAB>CODE" each, once. A code however spelt (kErr<Name>,
errc::k<Name>, a number, a constant of one's own) reaches the call as the same number. A code that
is not a constant there (the check's refusal passed on) is not listed.
"""
import json
import os
import re
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

CALL = re.compile(r'\b(?:call|invoke)\b[^@]*@(_Z\w*?(?:4fail|7failure)Ei\w*)\((.*)$')
FIRST_INT = re.compile(r'\bi32 (?:noundef |signext |zeroext )*(-?\d+|%[\w.]+)')
DEFINE = re.compile(r'^define\b.*!dbg !(\d+)\s*\{\s*$')
SUBPROGRAM = re.compile(r'^!(\d+) = (?:distinct )?!DISubprogram\(.*?\bfile: !(\d+)')
FILE = re.compile(r'^!(\d+) = !DIFile\(filename: "([^"]*)", directory: "([^"]*)"')


def flags_for(build, target):
    """The -I, -isystem and -D flags of `target`'s compile commands in the build."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        commands = json.load(f)
    for c in commands:
        args = c.get("arguments") or c["command"].split()
        output = c.get("output") or (args[args.index("-o") + 1] if "-o" in args[:-1] else "")
        if f"/{target}.dir/" not in "/" + output:
            continue
        out, k = [], 0
        while k < len(args):
            a = args[k]
            if a in ("-I", "-isystem", "-D") and k + 1 < len(args):
                out += [a, args[k + 1]]
                k += 2
                continue
            if a.startswith(("-I", "-D", "-isystem")):
                out.append(a)
            k += 1
        return out
    sys.exit(f"raised_codes.py: no compile command of {target} in {build}")


def raised(flags, source):
    ir = subprocess.run(
        ["clang++", "-std=c++20", "-S", "-emit-llvm", "-O0", "-g1", "-w", "-o", "-",
         *flags, source],
        capture_output=True, text=True)
    if ir.returncode != 0:
        sys.exit(f"raised_codes.py: clang could not compile {source}:\n{ir.stderr}")
    lines = ir.stdout.splitlines()
    files, subprograms = {}, {}
    for line in lines:
        if m := FILE.match(line):
            files[m.group(1)] = os.path.realpath(os.path.join(m.group(3), m.group(2)))
        elif m := SUBPROGRAM.match(line):
            subprograms[m.group(1)] = m.group(2)
    own = os.path.realpath(source)
    codes, inside = set(), False
    for line in lines:
        if m := DEFINE.match(line):
            inside = files.get(subprograms.get(m.group(1))) == own
            continue
        if line.startswith("}"):
            inside = False
            continue
        if not inside:
            continue
        if m := CALL.search(line):
            first = FIRST_INT.search(m.group(2))
            if first and not first.group(1).startswith("%"):
                codes.add(int(first.group(1)))
    return [(source, code) for code in sorted(codes)]


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    flags, sources = flags_for(sys.argv[1], sys.argv[2]), sys.argv[3:]
    with ThreadPoolExecutor(max_workers=min(4, len(sources))) as pool:
        for found in pool.map(lambda s: raised(flags, s), sources):
            for source, code in found:
                print(f"{source}\t{code}")


if __name__ == "__main__":
    main()
