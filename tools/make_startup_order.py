#!/usr/bin/env python3
"""Lists the functions of the program that an unattended one-code run calls,
for the linker to keep together (tools/startup-order.txt): a start then maps
a few pages of the program's code instead of some in every part of it.

    tools/make_startup_order.py build-bench/quorvel tools/startup-order.txt

Runs the program once under valgrind's callgrind (Debian's valgrind) and
takes the names of the functions it ran in the program itself, as the
linker names them. A function renamed since is passed over by the linker;
run this again after large changes to the start or the EPS writer.
"""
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
    with open(out, "w", encoding="ascii") as f:
        f.write("\n".join(names) + "\n")


if __name__ == "__main__":
    main()
