#!/usr/bin/python3
"""Writes the GS1 application identifier table (C++) from GS1's Barcode
Syntax Dictionary.

Run by the build:

    python3 tools/make_gs1_table.py tools/gs1/gs1-syntax-dictionary.txt OUT.cpp

Each dictionary entry (one identifier or a range of them) becomes one row:
the identifiers, whether the length is predefined (the '*' flag: no FNC1
follows the field), the parts of the data field in order (character set,
least and most length, optional, check characters) and the field's format in
words for the messages. Of the dictionary's content checks only the check
characters are kept: 'csum' (GS1 modulo 10 check digit) and 'csumalpha'
(the check character pair of alphanumeric keys).

The dictionary's header carries its copyright and licence notice; the
generated file repeats it.
"""
import re
import sys

FLAG_CHARACTERS = set("*!?\"$%&'()+,-./:;<=>@[\\]^_`{|}~")
PART = re.compile(r"^(\[)?([NXYZ])(\.\.)?(\d+)(\])?((?:,[A-Za-z0-9]+)*)$")
SET_WORDS = {
    "N": ("digit", "digits"),
    "X": ("character", "characters"),
    "Y": ("character of GS1's 39-character set", "characters of GS1's 39-character set"),
    "Z": ("base64url character", "base64url characters"),
}
CHECKS = {"csum": "kGS1CheckDigit", "csumalpha": "kGS1CheckPair"}


class Part:
    def __init__(self, token):
        m = PART.match(token)
        if not m:
            raise ValueError("not a format part: " + token)
        opening, cset, dots, length, closing, linters = m.groups()
        if bool(opening) != bool(closing):
            raise ValueError("unbalanced brackets: " + token)
        self.optional = bool(opening)
        self.cset = cset
        self.most = int(length)
        self.least = 1 if dots else self.most
        checks = [CHECKS[name] for name in linters.split(",")[1:] if name in CHECKS]
        if len(checks) > 1:
            raise ValueError("two check kinds: " + token)
        self.check = checks[0] if checks else "kGS1NoCheck"


def parse(path):
    """The entries of the dictionary: (first AI, last AI, predefined, parts)."""
    header = []
    entries = []
    in_header = True
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("#"):
                if in_header:
                    header.append(line[1:].strip() if line.strip() != "#" else "")
                continue
            in_header = False
            body = line.split("#", 1)[0].split()
            if not body:
                continue
            ais = body[0]
            rest = body[1:]
            flags = ""
            if rest and all(c in FLAG_CHARACTERS for c in rest[0]):
                flags = rest[0]
                rest = rest[1:]
            parts = []
            for token in rest:
                if "=" in token or not PART.match(token):
                    break  # the attributes follow the format
                parts.append(Part(token))
            if not parts:
                raise ValueError("no format: " + line)
            seen_optional = False
            for i, p in enumerate(parts):
                if p.optional:
                    seen_optional = True
                elif seen_optional:
                    raise ValueError("mandatory part after an optional one: " + line)
                if p.least != p.most and i != len(parts) - 1:
                    raise ValueError("variable part before the last: " + line)
            first, _, last = ais.partition("-")
            last = last or first
            if len(first) != len(last) or not first.isdigit() or not last.isdigit() or not 2 <= len(first) <= 4:
                raise ValueError("bad identifier range: " + ais)
            entries.append((first, last, "*" in flags, parts))
    return header, entries


def amount(least, most, words):
    one, many = words
    if least == most:
        return "%d %s" % (least, one if least == 1 else many)
    if least == 1:
        return "up to %d %s" % (most, many)
    return "%d to %d %s" % (least, most, many)


def format_words(parts):
    """The format in words: mandatory parts of one set run together, repeated
    optional parts are counted as groups."""
    pieces = []
    i = 0
    while i < len(parts):
        p = parts[i]
        if not p.optional:
            least, most = p.least, p.most
            j = i + 1
            while j < len(parts) and not parts[j].optional and parts[j].cset == p.cset:
                least += parts[j].least
                most += parts[j].most
                j += 1
            pieces.append(amount(least, most, SET_WORDS[p.cset]))
            i = j
            continue
        j = i + 1
        while j < len(parts) and (parts[j].cset, parts[j].least, parts[j].most) == (p.cset, p.least, p.most):
            j += 1
        unit = amount(p.least, p.most, SET_WORDS[p.cset])
        if j - i > 1:
            pieces.append("up to %d more groups of %s" % (j - i, unit))
        else:
            pieces.append("optionally %s" % unit)
        i = j
    return ", then ".join(pieces)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_gs1_table.py DICTIONARY OUT.cpp")
    header, entries = parse(sys.argv[1])
    most_parts = max(len(parts) for _, _, _, parts in entries)
    out = []
    out.append("// Generated by tools/make_gs1_table.py from GS1's Barcode Syntax Dictionary")
    out.append("// (tools/gs1/gs1-syntax-dictionary.txt); do not edit. The dictionary's notice:")
    out.append("//")
    start = next(i for i, line in enumerate(header) if line.startswith("Copyright"))
    notice = header[start:]
    while notice and not notice[-1]:
        notice.pop()
    for line in notice:
        out.append(("// " + line).rstrip())
    out.append("#include \"codes/GS1Table.h\"")
    out.append("")
    out.append("static_assert(kGS1MostParts >= %d);" % most_parts)
    out.append("")
    out.append("const QvGS1Identifier kQvGS1Identifiers[] = {")
    for first, last, predefined, parts in entries:
        cells = ", ".join(
            "{'%s', %d, %d, %s, %s}" % (p.cset, p.least, p.most, "true" if p.optional else "false", p.check)
            for p in parts)
        out.append('    {"%s", "%s", %s, %d, {%s}, "%s"},' % (
            first, last, "true" if predefined else "false", len(parts), cells, format_words(parts)))
    out.append("};")
    out.append("")
    out.append("const int kQvGS1IdentifierCount = %d;" % len(entries))
    with open(sys.argv[2], "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
