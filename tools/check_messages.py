#!/usr/bin/env python3
"""Checks that every numbered message the program raises has a text.

usage: check_messages.py SRC_DIR MESSAGES_FILE

A number counts as raised when the sources
  - pass it to Message, QvDocumentMessage or QvDocumentMessageWith, as a
    literal, a named constant, a constant plus a literal, or either side of
    a "?:" choice;
  - name it by a constant kMsg... (every such constant is a message number,
    used by the calls through variables), or a kMsg... constant plus a
    literal anywhere (the numbers of a range of messages).
The message list is the "STR# 136" section of MESSAGES_FILE: lines "N: text".
Prints the numbers without a text with where they are raised; exit status 1
when there is one.
"""
import pathlib
import re
import sys

CALLS = ("Message", "QvDocumentMessage", "QvDocumentMessageWith")
CONSTANT = re.compile(r"\b(k[A-Z]\w*)\s*=\s*(\d+)\b")
CALL = re.compile(r"\b(?:%s)\s*\(" % "|".join(CALLS))
RANGE = re.compile(r"\b(kMsg\w*)\s*\+\s*(\d+)\b")


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def first_argument(text, start):
    """The first argument of the call whose '(' is just before start."""
    depth, i = 0, start
    while i < len(text):
        c = text[i]
        if c in "([":
            depth += 1
        elif c in ")]":
            if depth == 0:
                break
            depth -= 1
        elif c == "," and depth == 0:
            break
        i += 1
    return text[start:i].strip()


def values(expression, constants):
    """The numbers an argument can stand for; None when it is a variable."""
    e = expression.strip()
    m = re.fullmatch(r"(?:short|int)\s*\((.*)\)", e, flags=re.S)
    if m:
        return values(m.group(1), constants)
    if "?" in e and ":" in e:
        _, choices = e.split("?", 1)
        a, b = choices.split(":", 1)
        va, vb = values(a, constants), values(b, constants)
        return None if va is None or vb is None else va | vb
    if re.fullmatch(r"\d+", e):
        return {int(e)}
    m = re.fullmatch(r"(k\w+)\s*\+\s*(\d+)", e)
    if m and m.group(1) in constants:
        return {v + int(m.group(2)) for v in constants[m.group(1)]}
    if e in constants:
        return set(constants[e])
    return None


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    src = pathlib.Path(sys.argv[1])
    sources = {p: strip_comments(p.read_text(encoding="utf-8", errors="replace"))
               for p in sorted(src.rglob("*")) if p.suffix in (".cpp", ".h")}

    constants = {}
    for text in sources.values():
        for name, value in CONSTANT.findall(text):
            constants.setdefault(name, set()).add(int(value))

    raised = {}  # number -> where
    def note(number, where):
        raised.setdefault(number, where)

    for path, text in sources.items():
        for m in CALL.finditer(text):
            line = text.count("\n", 0, m.start()) + 1
            argument = first_argument(text, m.end())
            numbers = values(argument, constants)
            for n in numbers or ():
                note(n, "%s:%d" % (path.relative_to(src), line))
        for m in CONSTANT.finditer(text):
            if m.group(1).startswith("kMsg"):
                line = text.count("\n", 0, m.start()) + 1
                note(int(m.group(2)), "%s:%d (%s)" % (path.relative_to(src), line, m.group(1)))
        for m in RANGE.finditer(text):
            line = text.count("\n", 0, m.start()) + 1
            for v in constants.get(m.group(1), ()):
                note(v + int(m.group(2)), "%s:%d" % (path.relative_to(src), line))

    texts = set()
    in_list = False
    for line in pathlib.Path(sys.argv[2]).read_text(encoding="utf-8", errors="replace").splitlines():
        if line.startswith("STR# "):
            in_list = line.split()[1] == "136"
            continue
        m = re.match(r"(\d+):\s*(\S.*)?$", line)
        if in_list and m and m.group(2):
            texts.add(int(m.group(1)))

    missing = sorted(n for n in raised if n not in texts)
    for n in missing:
        print("message %d has no text (raised at %s)" % (n, raised[n]))
    if not raised:
        print("no message numbers found under %s" % src)
        return 1
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
