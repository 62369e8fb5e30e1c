#!/usr/bin/python3
"""The fonts of a PDF as a reader finds them: each font dictionary of a page,
with what its embedded program holds for every character code it gives a
width. Run by the tests (tests/common/EmbeddedFonts.h) with Debian's python3 and
python3-fonttools; the PDF is read through qpdf's JSON.

    embedded_fonts.py FILE.pdf

Prints for each font a line
    font BASEFONT KIND PROGRAM_NAME BOLD ITALIC
(KIND: cff, truetype or none for a font without a program; PROGRAM_NAME:
the name the embedded program gives itself, "-" without one; BOLD, ITALIC:
1 when the program says it is a bold face, a slanted one) and after it, for each code from
/FirstChar to /LastChar whose /Widths entry is not 0, a line
    char CODE WIDTH ADVANCE INK
(ADVANCE: the program's advance of the code's glyph in thousandths of the
em, -1 when the program has no glyph for it; INK: 1 when that glyph draws
anything).
"""
import base64
import io
import json
import subprocess
import sys

from fontTools.cffLib import CFFFontSet
from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont


def objects(path):
    run = subprocess.run(["qpdf", "--json=2", "--json-key=qpdf", "--json-stream-data=inline",
                          "--decode-level=generalized", path], capture_output=True, text=True)
    if run.returncode not in (0, 3):  # 3: warnings only
        sys.exit("qpdf: " + run.stderr)
    return json.loads(run.stdout)["qpdf"][1]


def resolve(objs, value):
    while isinstance(value, str) and value.endswith(" R"):
        entry = objs.get("obj:" + value, {})
        value = entry["value"] if "value" in entry else entry.get("stream")
    return value


def stream_bytes(objs, ref):
    entry = objs.get("obj:" + ref, {})
    return base64.b64decode(entry.get("stream", {}).get("data", ""))


def differences(encoding):
    names = {}
    if isinstance(encoding, dict):
        code = 0
        for item in encoding.get("/Differences", []):
            if isinstance(item, int):
                code = item
            else:
                names[code] = item[1:]
                code += 1
    return names


def cff_program(data, names):
    cff = CFFFontSet()
    cff.decompile(io.BytesIO(data), None)
    name = cff.fontNames[0]
    top = cff[name]
    strings = top.CharStrings
    scale = top.FontMatrix[0] * 1000 if hasattr(top, "FontMatrix") else 1
    weight = getattr(top, "Weight", "") or ""
    bold = "Bold" in weight or "Bold" in name or "Black" in weight or "Heavy" in weight
    italic = getattr(top, "ItalicAngle", 0) != 0

    def glyph(code):
        g = names.get(code)
        if g is None or g not in strings:
            return -1, False
        cs = strings[g]
        pen = BoundsPen(strings)
        cs.draw(pen)
        return round(cs.width * scale), pen.bounds is not None

    return name, bold, italic, glyph


def truetype_program(data):
    font = TTFont(io.BytesIO(data))
    units = font["head"].unitsPerEm
    name = font["name"].getDebugName(6) if "name" in font else None
    bold = bool(font["head"].macStyle & 1) or ("OS/2" in font and font["OS/2"].usWeightClass >= 600)
    italic = bool(font["head"].macStyle & 2) or ("post" in font and font["post"].italicAngle != 0)
    glyf = font["glyf"] if "glyf" in font else None
    order = font.getGlyphOrder()
    mac = font["cmap"].getcmap(1, 0) if "cmap" in font else None
    unicode = font["cmap"].getBestCmap() if "cmap" in font else None

    def glyph(code):
        g = mac.cmap.get(code) if mac else None
        if g is None and unicode:
            g = unicode.get(ord(bytes([code]).decode("mac_roman")))
        if g is None or g == order[0]:
            return -1, False
        advance = font["hmtx"][g][0]
        ink = glyf is not None and glyf[g].numberOfContours != 0
        return round(advance * 1000 / units), ink

    return name or "-", bold, italic, glyph


def main():
    objs = objects(sys.argv[1])
    seen = set()
    for key, entry in objs.items():
        page = entry.get("value")
        if not isinstance(page, dict) or page.get("/Type") != "/Page":
            continue
        fonts = resolve(objs, resolve(objs, page.get("/Resources", {})).get("/Font", {}))
        for ref in fonts.values():
            if ref in seen:
                continue
            seen.add(ref)
            font = resolve(objs, ref)
            descriptor = resolve(objs, font.get("/FontDescriptor", {})) or {}
            kind, program = "none", None
            if "/FontFile3" in descriptor:
                kind = "cff"
                program = cff_program(stream_bytes(objs, descriptor["/FontFile3"]),
                                      differences(resolve(objs, font.get("/Encoding"))))
            elif "/FontFile2" in descriptor:
                kind = "truetype"
                program = truetype_program(stream_bytes(objs, descriptor["/FontFile2"]))
            name, bold, italic = program[:3] if program else ("-", False, False)
            print("font %s %s %s %d %d" % (font.get("/BaseFont", "/-")[1:], kind, name.replace(" ", "_"), bold,
                                           italic))
            first = font.get("/FirstChar", 0)
            for i, width in enumerate(resolve(objs, font.get("/Widths", [])) or []):
                if width == 0:
                    continue
                advance, ink = program[3](first + i) if program else (-1, False)
                print("char %d %d %d %d" % (first + i, round(width), advance, ink))


if __name__ == "__main__":
    main()
