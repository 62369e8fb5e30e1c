#!/usr/bin/env python3
"""Lists the functions of the program that an unattended one-code run calls
and the variables it reads or writes, for the linker to keep together
(tools/startup-order.txt): a start then maps a few pages of the program's
code and data instead of some in every part of it.

    tools/make_startup_order.py build-bench/quorvel tools/startup-order.txt

Runs the program twice under valgrind (Debian's valgrind): callgrind gives
the functions it ran in the program itself, lackey the addresses of every
load and store, which the program's symbol table names. The functions come
first, then the variables, smallest first (a large buffer is touched at its
start only). A name no longer there is passed over by the linker; run this
again after large changes to the start or the EPS writer.
"""
import bisect
import os
import re
import subprocess
import sys
import tempfile


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, out = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory() as scratch:
        profile = os.path.join(scratch, "callgrind.out")
        env = dict(os.environ, HOME=scratch, XDG_CONFIG_HOME=scratch, SDL_VIDEODRIVER="offscreen")
        script = '{type:"EAN 13", data:"590123412345", saved:"eps", export:"%s/a.eps"}' % scratch
        subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no", "--callgrind-out-file=" + profile,
                        program, "--script", script, "--quit"], check=True, env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        objects, functions, names, seen = {}, {}, [], set()
        current = None
        with open(profile, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = re.match(r"^(c?ob|c?fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
                if not m:
                    continue
                kind, key, name = m.groups()
                table = objects if kind.endswith("ob") else functions
                if name:
                    table[key] = name
                if kind == "ob":
                    current = objects.get(key)
                elif kind == "fn":
                    fn = functions.get(key, "")
                    # The program's own symbols; not callgrind's "(below main)" nor bare addresses.
                    if current == program and re.match(r"^[A-Za-z_][\w.$]*$", fn) and fn not in seen:
                        seen.add(fn)
                        names.append(fn)
    if not names:
        sys.exit("no function of %s was seen" % program)
    variables = touched_variables(program)
    with open(out, "w", encoding="ascii") as f:
        f.write("\n".join(names + variables) + "\n")


# Valgrind loads a position-independent program at this address.
VALGRIND_BASE = 0x108000


def touched_variables(program):
    """The program's variables that the run reads or writes, smallest first."""
    symbols = []
    listing = subprocess.run(["nm", "-S", program], check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[2] in "dDbB":
            symbols.append((int(parts[0], 16), int(parts[1], 16), parts[3]))
    symbols.sort()
    starts = [s[0] for s in symbols]
    low, high = symbols[0][0], symbols[-1][0] + symbols[-1][1]
    seen = {}
    # A program linked at a fixed address (ELF type EXEC) is loaded there.
    with open(program, "rb") as f:
        base = VALGRIND_BASE if f.read(18)[16] == 3 else 0
    with tempfile.TemporaryDirectory() as scratch:
        log = os.path.join(scratch, "lackey.log")
        env = dict(os.environ, HOME=scratch, XDG_CONFIG_HOME=scratch, SDL_VIDEODRIVER="offscreen")
        script = '{type:"EAN 13", data:"590123412345", saved:"eps", export:"%s/a.eps"}' % scratch
        subprocess.run(["valgrind", "--tool=lackey", "--trace-mem=yes", "--log-file=" + log, program, "--script",
                        script, "--quit"], check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(log, encoding="ascii", errors="replace") as f:
            for line in f:
                # " L addr,size", " S addr,size", " M addr,size": the data accesses.
                if not line.startswith(" ") or "," not in line:
                    continue
                at = int(line[3:line.index(",")], 16) - base
                if at < low or at >= high:
                    continue
                i = bisect.bisect_right(starts, at) - 1
                if i >= 0 and at < symbols[i][0] + max(symbols[i][1], 1):
                    seen.setdefault(symbols[i][2], symbols[i][1])
    # Smallest first, in the order first touched among equals.
    return sorted(seen, key=lambda name: seen[name])


if __name__ == "__main__":
    main()
