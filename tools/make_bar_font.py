#!/usr/bin/python3
"""Builds the bar font "Quorvel" (an OpenType/CFF file).

Usage: make_bar_font.py OUTPUT.otf

The character codes of the font are the bytes of the element string: every
element byte is a glyph as wide as its element, so that a row of the element
string set in this font is one horizontal slice of the symbol.  Besides the
elements the font carries the glyphs of the human-readable line (digits, bold
digits, capitals, the light-margin marks and the retailer letters).

Scale.  Element widths are micrometres at 100 %.  The font is scaled so that
at 10 points one micrometre of element width is one micrometre of advance:
1 em = 10 pt = 254000/72 um.  With 15875 units per em one micrometre is
exactly 4.5 units, so every element width (all whole multiples of 2 um but
2235) and every narrowing step of 50 um is a whole number of units; 2235 um
rounds to 10058 units (0.1 um off).
Why 10 points and not 20: the renderers place the human-readable digits 2310
um apart and the text gaps '?' and '=' 1320 and 990 um apart at the nominal
text size of 10 points (the text scale is nominal size / 10), and the EAN/UPC
text rows line their digits up under the bars with ';' spacers of one 330 um
module at that same size.  The gap and spacer bytes are element bytes too, so
the element glyphs must share that scale.  Rows of the 10-point code types
(EAN, UPC, ISBN, the M&S codes) are then exact slices at 10 points; Code 128
and GS1-128 rows at 20 points come out twice as wide, which is their width
factor of 2.  For the other 20-point types and the half-width types the
renderers scale the element widths themselves; they draw bars as rectangles,
never through this font.

Vertical metrics: ascender 1 em, descender 0, no line gap, so rows set one
line apart stack without gaps; bars fill the whole line from the baseline to
1 em.  The long guard bars (238 + k) reach half an em further down, into the
text line below the last row.

Bar-width steps.  Byte base + k (k = 1..5) is the base bar narrowed by k x 50
um.  Its advance stays the base width (width arithmetic counts it as the
base), and the black is taken off the right-hand side: a wide bar written as
several bytes carries the step on its last byte only, so narrowing at the
right edge keeps the bar in one piece, as the renderers do when they take the
bar width reduction off the right edge of a bar.  227 + 5 is byte 232, the
1020 um bar of its own, and 233 + 5 is byte 238, the long guard bar; those
bytes keep their own meaning.

Glyph names.  Every byte has a glyph of its own, named as the Mac Roman
character of the byte is named in PostScript (the Adobe glyph name: 'zero',
'parenleft', 'AE' for the bold zero at byte 174), so that a PostScript
interpreter, which reaches a glyph by the name the Mac Roman encoding gives
the byte, draws the glyph the font's character maps give that byte; a byte
below 32 is named 'elNNN'.  Bytes that show the same outline (the small
letters, which show as capitals) have copies of it.

Glyph outlines are monoline strokes with round ends, in the manner of OCR-B,
drawn from the stroke skeletons below; the light-margin marks are the outline
glyphs' own (mark_outlines.py).  The output depends only on these two files.
"""

import math
import sys

from fontTools.agl import UV2AGL
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.ttLib.tables._c_m_a_p import CmapSubtable

from mark_outlines import LEFT_MARK, RIGHT_MARK, UNITS_PER_SIZE

UPM = 15875          # units per em; 1 em = 10 pt = 3527.78 um
UNITS_PER_UM = 4.5   # 15875 / (254000 / 72)
STEP_UM = 50         # one bar-width step

# Element alphabet: byte -> signed width in micrometres at 100 % (bars
# positive, spaces negative).
BARS = {20: 1000, 130: 1016, 140: 2540, 150: 2235, 184: 1000, 190: 330, 196: 660,
        202: 990, 208: 1320, 214: 300, 220: 630, 227: 690, 232: 1020, 238: 330, 254: 990}
SPACES = {32: 1016, 128: 1016, 41: 300, 46: 300, 42: 630, 43: 690, 44: 1020,
          47: 3000, 162: 3000, 58: 660, 59: 330, 61: 990, 63: 1320, 123: 1000, 160: 1000,
          124: 2000, 161: 2000, 125: 2235, 129: 2540, 163: 4000, 255: 4000}
SHIFTED_BASES = [130, 140, 150, 184, 190, 196, 202, 208, 214, 220, 227, 232, 238]
LONG_BAR_BASE = 238
LONG_BAR_DROP = 0.5  # em below the baseline


def units(um):
    return int(round(um * UNITS_PER_UM))


def element_table():
    """byte -> (kind, advance um, ink um); kind 'bar', 'long' or 'space'."""
    table = {}
    for byte, w in BARS.items():
        table[byte] = ('long' if byte == LONG_BAR_BASE else 'bar', w, w)
    for base in SHIFTED_BASES:
        w = BARS[base]
        for k in range(1, 6):
            byte = base + k
            if byte in BARS:   # 232 and 238 are bars of their own
                continue
            table[byte] = ('long' if base == LONG_BAR_BASE else 'bar', w, w - k * STEP_UM)
    for byte, w in SPACES.items():
        table[byte] = ('space', w, 0)
    return table


# ---------------------------------------------------------------------------
# Strokes.  Skeleton coordinates are micrometres at 10 pt, y up from the
# baseline.  A stroke is a polyline (curves are sampled finely); it becomes a
# closed outline of the given width with round ends.  Sharp corners split a
# stroke into pieces whose round ends overlap, which gives round joins.

ARC_STEP = 5.0     # degrees between samples of an arc
SPLIT_TURN = 40.0  # a turn sharper than this splits the stroke


def arc(cx, cy, rx, ry, a0, a1):
    n = max(1, int(math.ceil(abs(a1 - a0) / ARC_STEP)))
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def clean(points):
    out = []
    for p in points:
        if not out or math.hypot(p[0] - out[-1][0], p[1] - out[-1][1]) > 0.5:
            out.append(p)
    return out


def unit(dx, dy):
    d = math.hypot(dx, dy)
    return dx / d, dy / d


def split_sharp(points):
    pieces, cur = [], [points[0]]
    for i in range(1, len(points)):
        cur.append(points[i])
        if i < len(points) - 1:
            a = unit(points[i][0] - points[i - 1][0], points[i][1] - points[i - 1][1])
            b = unit(points[i + 1][0] - points[i][0], points[i + 1][1] - points[i][1])
            turn = math.degrees(math.acos(max(-1.0, min(1.0, a[0] * b[0] + a[1] * b[1]))))
            if turn > SPLIT_TURN:
                pieces.append(cur)
                cur = [points[i]]
    pieces.append(cur)
    return [p for p in pieces if len(p) >= 2]


def offsets(points, h, closed):
    """Left and right offset polylines at distance h (mitred joins)."""
    n = len(points)
    segs = n if closed else n - 1
    normals = []
    for i in range(segs):
        p, q = points[i], points[(i + 1) % n]
        dx, dy = unit(q[0] - p[0], q[1] - p[1])
        normals.append((-dy, dx))
    left, right = [], []
    for i in range(n):
        if closed:
            na, nb = normals[i - 1], normals[i]
        else:
            na = normals[max(0, i - 1)]
            nb = normals[min(segs - 1, i)]
        mx, my = unit(na[0] + nb[0], na[1] + nb[1])
        s = h / (mx * nb[0] + my * nb[1])
        left.append((points[i][0] + mx * s, points[i][1] + my * s))
        right.append((points[i][0] - mx * s, points[i][1] - my * s))
    return left, right


KAPPA = 0.5522847498


def cap(center, start, h):
    """Two quarter-circle curves from start half way round center, clockwise."""
    cx, cy = center
    ux, uy = (start[0] - cx) / h, (start[1] - cy) / h
    ops = []
    for _ in range(2):
        vx, vy = uy, -ux   # the radius turned a quarter clockwise
        ops.append(('C', (cx + h * (ux + KAPPA * vx), cy + h * (uy + KAPPA * vy)),
                    (cx + h * (vx + KAPPA * ux), cy + h * (vy + KAPPA * uy)),
                    (cx + h * vx, cy + h * vy)))
        ux, uy = vx, vy
    return ops


def open_outline(points, h):
    left, right = offsets(points, h, False)
    ops = [('M', left[0])] + [('L', p) for p in left[1:]]
    ops += cap(points[-1], left[-1], h)
    ops += [('L', p) for p in reversed(right[:-1])]
    ops += cap(points[0], right[0], h)
    return ops


def area(ops):
    pts = [op[-1] for op in ops]
    return sum(pts[i - 1][0] * pts[i][1] - pts[i][0] * pts[i - 1][1] for i in range(len(pts))) / 2


def oriented(ops, ccw):
    if (area(ops) > 0) == ccw:
        return ops
    # Reverse the contour: walk the segments backwards.
    pts = [ops[0][1]]
    segs = []
    for op in ops[1:]:
        segs.append((op, pts[-1]))
        pts.append(op[-1])
    rev = [('M', pts[-1])]
    for op, start in reversed(segs):
        if op[0] == 'C':
            rev.append(('C', op[2], op[1], start))
        else:
            rev.append(('L', start))
    if rev[-1][-1] == rev[0][1]:
        rev.pop()   # the closing segment is implied
    return rev


class Glyph:
    """Outline contours (lists of ops) in micrometres."""

    def __init__(self, width=330):
        self.h = width / 2.0
        self.contours = []

    def stroke(self, *parts):
        pts = clean([p for part in parts for p in part])
        for piece in split_sharp(pts):
            self.contours.append(oriented(open_outline(piece, self.h), True))
        return self

    def ring(self, points):
        pts = clean(points)
        if math.hypot(pts[0][0] - pts[-1][0], pts[0][1] - pts[-1][1]) <= 0.5:
            pts.pop()
        left, right = offsets(pts, self.h, True)
        a = [('M', left[0])] + [('L', p) for p in left[1:]]
        b = [('M', right[0])] + [('L', p) for p in right[1:]]
        outer, inner = (a, b) if abs(area(a)) > abs(area(b)) else (b, a)
        self.contours.append(oriented(outer, True))
        self.contours.append(oriented(inner, False))
        return self

    def rect(self, x0, y0, x1, y1):
        self.contours.append([('M', (x0, y0)), ('L', (x1, y0)), ('L', (x1, y1)), ('L', (x0, y1))])
        return self

    def transformed(self, f):
        g = Glyph()
        g.contours = [[(op[0],) + tuple(f(p) for p in op[1:]) for op in c] for c in self.contours]
        return g


def L(*pts):
    return list(pts)


# Text glyph skeleton: advance 2310 um (7 modules of 330 um at 10 pt).
ADV = 2310
XL, XR, YB, YT = 500.0, 1810.0, 450.0, 2880.0
MX, MY = (XL + XR) / 2, (YB + YT) / 2
REGULAR, HEAVY = 330, 480


def rotate180(g):
    return g.transformed(lambda p: (2 * MX - p[0], 2 * MY - p[1]))


def stadium(x0, y0, x1, y1):
    r = (x1 - x0) / 2
    cx = (x0 + x1) / 2
    return arc(cx, y1 - r, r, r, 0, 180) + arc(cx, y0 + r, r, r, 180, 360)


def draw_digit(d, w):
    g = Glyph(w)
    if d == 0:
        g.ring(stadium(560, YB, 1750, YT))
    elif d == 1:
        g.stroke(L((MX + 150, YB), (MX + 150, YT), (XL + 60, YT - 600)))
    elif d == 2:
        g.stroke(arc(MX, YT - 600, 655, 600, 165, -35), L((XL, YB), (XR + 20, YB)))
    elif d == 3:
        g.stroke(L((XL + 40, YT), (XR - 20, YT), (MX - 150, 1800), (MX, 1800)),
                 arc(MX, 1125, 655, 675, 90, -150))
    elif d == 4:
        g.stroke(L((MX + 60, YT), (XL, YB + 800), (XR + 40, YB + 800)))
        g.stroke(L((XR - 250, 1700), (XR - 250, YB)))
    elif d == 5:
        g.stroke(L((XR - 20, YT), (XL + 60, YT), (XL + 60, 1498)))
        g.stroke(arc(1120, 1110, 690, 660, 144, -150))
    elif d == 6:
        g.ring(arc(MX, 1100, 655, 650, 0, 360))
        g.stroke(arc(2426, 1100, 1926, 1926, 112.5, 180))
    elif d == 7:
        g.stroke(L((XL, YT), (XR, YT), (MX - 150, YB)))
    elif d == 8:
        g.ring(arc(MX, YT - 560, 570, 560, 0, 360))
        g.ring(arc(MX, YB + 660, 655, 660, 0, 360))
    elif d == 9:
        g = rotate180(draw_digit(6, w))
    return g


def draw_letter(c, w=REGULAR):
    g = Glyph(w)
    if c == 'A':
        g.stroke(L((XL - 20, YB), (MX, YT), (XR + 20, YB)))
        g.stroke(L((674, 1150), (1636, 1150)))
    elif c == 'B':
        g.stroke(L((XL, YB), (XL, YT), (1250, YT)), arc(1250, YT - 590, 500, 590, 90, -90),
                 L((XL, 1700)))
        g.stroke(L((XL, 1700), (1280, 1700)), arc(1280, 1075, 530, 625, 90, -90), L((XL, YB)))
    elif c == 'C':
        g.stroke(arc(MX + 40, MY, 700, 1215, 45, 315))
    elif c == 'D':
        g.stroke(L((900, YT), (XL, YT), (XL, YB), (900, YB)), arc(900, MY, 910, 1215, -90, 90))
    elif c == 'E':
        g.stroke(L((XR, YT), (XL, YT), (XL, YB), (XR, YB)))
        g.stroke(L((XL, 1700), (XR - 150, 1700)))
    elif c == 'F':
        g.stroke(L((XR, YT), (XL, YT), (XL, YB)))
        g.stroke(L((XL, 1700), (XR - 150, 1700)))
    elif c == 'G':
        g.stroke(arc(MX + 40, MY, 700, 1215, 45, 360), L((MX + 100, MY)))
    elif c == 'H':
        g.stroke(L((XL, YB), (XL, YT)))
        g.stroke(L((XR, YB), (XR, YT)))
        g.stroke(L((XL, 1700), (XR, 1700)))
    elif c == 'I':
        g.stroke(L((MX, YB), (MX, YT)))
        g.stroke(L((XL + 200, YT), (XR - 200, YT)))
        g.stroke(L((XL + 200, YB), (XR - 200, YB)))
    elif c == 'J':
        g.stroke(L((XR - 100, YT), (XR, YT), (XR, YB + 600)), arc(MX, YB + 600, 655, 600, 0, -170))
    elif c == 'K':
        g.stroke(L((XL, YB), (XL, YT)))
        g.stroke(L((XR, YT), (XL, 1300)))
        g.stroke(L((827, 1695), (XR + 20, YB)))
    elif c == 'L':
        g.stroke(L((XL, YT), (XL, YB), (XR, YB)))
    elif c == 'M':
        g.stroke(L((450, YB), (450, YT), (1561, 1100), (2672, YT), (2672, YB)))
    elif c == 'N':
        g.stroke(L((XL, YB), (XL, YT), (XR, YB), (XR, YT)))
    elif c == 'O':
        g.ring(arc(MX, MY, 690, 1215, 0, 360))
    elif c == 'P':
        g.stroke(L((XL, YB), (XL, YT), (1200, YT)), arc(1200, YT - 610, 610, 610, 90, -90),
                 L((XL, YT - 1220)))
    elif c == 'Q':
        g.ring(arc(MX, MY, 690, 1215, 0, 360))
        g.stroke(L((MX + 200, YB + 500), (XR + 60, YB - 120)))
    elif c == 'R':
        g = draw_letter('P', w)
        g.stroke(L((1050, YT - 1220), (XR, YB)))
    elif c == 'S':
        g.stroke(arc(MX, YT - 590, 620, 590, 20, 270), arc(MX, YB + 625, 655, 625, 90, -160))
    elif c == 'T':
        g.stroke(L((XL - 40, YT), (XR + 40, YT)))
        g.stroke(L((MX, YT), (MX, YB)))
    elif c == 'U':
        g.stroke(L((XL, YT)), arc(MX, YB + 655, 655, 655, 180, 360), L((XR, YT)))
    elif c == 'V':
        g.stroke(L((XL - 30, YT), (MX, YB), (XR + 30, YT)))
    elif c == 'W':
        g.stroke(L((XL - 40, YT), (XL + 300, YB), (MX, 1900), (XR - 300, YB), (XR + 40, YT)))
    elif c == 'X':
        g.stroke(L((XL, YT), (XR, YB)))
        g.stroke(L((XR, YT), (XL, YB)))
    elif c == 'Y':
        g.stroke(L((XL - 20, YT), (MX, 1500), (XR + 20, YT)))
        g.stroke(L((MX, 1500), (MX, YB)))
    elif c == 'Z':
        g.stroke(L((XL, YT), (XR, YT), (XL, YB), (XR, YB)))
    return g


def slant(p):
    return (p[0] + (p[1] - MY) * 0.2, p[1])


def outline_mark(contours):
    """A light-margin mark as the documents' outline glyphs draw it, in
    micrometres at 10 pt, so that both show the same chevron in one place."""
    scale = 254000 / 72 / UNITS_PER_SIZE
    g = Glyph()
    for contour in contours:
        ops = [('M' if op[0] == 'm' else 'L', (op[1][0] * scale, op[1][1] * scale)) for op in contour]
        if ops[-1][1] == ops[0][1]:
            ops.pop()   # the closing segment is implied
        g.contours.append(oriented(ops, True))
    return g


def draw_other(name):
    g = Glyph(REGULAR)
    if name == 'hyphen':
        g.stroke(L((XL + 150, 1450), (XR - 150, 1450)))
    elif name == 'dollar':
        g = draw_letter('S')
        g.stroke(L((MX, YB - 150), (MX, YT + 150)))
    elif name == 'numbersign':
        g.stroke(L((850, YB + 100), (850, YT - 100)))
        g.stroke(L((1460, YB + 100), (1460, YT - 100)))
        g.stroke(L((XL, 1250), (XR, 1250)))
        g.stroke(L((XL, 2050), (XR, 2050)))
    elif name == 'mark.left':     # byte '>': a chevron pointing left
        g = outline_mark(LEFT_MARK)
    elif name == 'mark.right':    # byte '<': a chevron pointing right
        g = outline_mark(RIGHT_MARK)
    elif name == 'M.heavy':       # the M of the letter set above ISBN-type codes
        g = Glyph(HEAVY)
        g.stroke(L((XL - 60, YB), (XL - 60, YT), (MX, 1300), (XR + 60, YT), (XR + 60, YB)))
    elif name in ('B.heavy', 'N.heavy', 'S.heavy'):
        g = draw_letter(name[0], HEAVY)
    elif name == 'I.heavy':       # I with serifs
        g = Glyph(HEAVY)
        g.stroke(L((MX, YB), (MX, YT)))
        g.stroke(L((XL + 100, YT), (XR - 100, YT)))
        g.stroke(L((XL + 100, YB), (XR - 100, YB)))
    elif name == 'M.slant':       # the slanted M and S pair of retailer marks
        g.stroke(L((XL - 60, YB), (XL - 60, YT), (MX, 1300), (XR + 60, YT), (XR + 60, YB)))
        g = g.transformed(slant)
    elif name == 'S.slant':
        g = draw_letter('S').transformed(slant)
    return g


def text_glyphs():
    """(glyph name, advance um, Glyph, [Mac Roman bytes])."""
    out = []
    names = ['zero', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight', 'nine']
    for d in range(10):
        out.append((names[d], ADV, draw_digit(d, REGULAR), [ord('0') + d]))
    for d in range(10):   # bold digits: digit + 126
        out.append((names[d] + '.bold', ADV, draw_digit(d, HEAVY), [ord('0') + d + 126]))
    for c in 'ABCDEFGHIJKLMNOPQRSTUVWXYZ':
        codes = [ord(c), ord(c.lower())]   # small letters show as capitals
        if c == 'X':
            codes += [ord('%'), ord('(')]   # '%' is the X of an ISBN check character
        out.append((c, 3122 if c == 'M' else ADV, draw_letter(c), codes))
    # The letter set of the words above ISBN, ISSN and ISMN codes ('[', ']',
    # '^', '_', '`' for I, B, N, S, M) is heavier than the plain capitals;
    # '`' and '_' are also an M and S pair of retailer marks, and the
    # apostrophe and '&' another, slanted pair.
    others = [('hyphen', [ord('-')]), ('dollar', [ord('$')]), ('numbersign', [ord('#')]),
              ('mark.left', [ord('>')]), ('mark.right', [ord('<')]),
              ('I.heavy', [ord('[')]), ('B.heavy', [ord(']')]), ('N.heavy', [ord('^')]),
              ('S.heavy', [ord('_')]), ('M.heavy', [ord('`'), ord('\\')]),
              ('M.slant', [ord("'")]), ('S.slant', [ord('&')])]
    for name, codes in others:
        out.append((name, ADV, draw_other(name), codes))
    return out


def notdef():
    g = Glyph()
    g.rect(300, 0, 2010, 3000)
    g.contours.append(oriented([('M', (450, 150)), ('L', (1860, 150)), ('L', (1860, 2850)),
                                ('L', (450, 2850))], False))
    return g


def draw(glyph, pen):
    for contour in glyph.contours:
        pt = lambda p: (units(p[0]), units(p[1]))
        pen.moveTo(pt(contour[0][1]))
        for op in contour[1:]:
            if op[0] == 'L':
                pen.lineTo(pt(op[1]))
            else:
                pen.curveTo(pt(op[1]), pt(op[2]), pt(op[3]))
        pen.closePath()


def byte_name(b, mac_roman):
    """The PostScript name of byte b's Mac Roman character ('elNNN' below 32)."""
    if b < 32 or b == 127:
        return 'el%03d' % b
    uv = ord(mac_roman[b])
    return UV2AGL.get(uv) or 'uni%04X' % uv


def build(path):
    mac_roman = bytes(range(256)).decode('mac_roman')
    glyphs = [('.notdef', 2310, notdef(), [])]
    height = UPM / UNITS_PER_UM   # one em in micrometres
    for byte, (kind, advance, ink) in sorted(element_table().items()):
        g = Glyph()
        if kind == 'bar':
            g.rect(0, 0, ink, height)
        elif kind == 'long':
            g.rect(0, -LONG_BAR_DROP * height, ink, height)
        glyphs.append(('el%03d' % byte, advance, g, [byte]))
    glyphs += text_glyphs()

    # The outline of every byte (a later glyph takes a byte from an earlier
    # one), under the byte's own name.
    source = {}
    for _, advance, g, codes in glyphs:
        for b in codes:
            source[b] = (advance, g)
    named = [('.notdef', glyphs[0][1], glyphs[0][2])]
    by_byte = {}
    for b in sorted(source):
        name = byte_name(b, mac_roman)
        named.append((name, source[b][0], source[b][1]))
        by_byte[b] = name

    order = [name for name, _, _ in named]
    char_strings, metrics = {}, {}
    for name, advance, g in named:
        pen = T2CharStringPen(units(advance), None)
        draw(g, pen)
        char_strings[name] = pen.getCharString()
        bp = BoundsPen(None)
        draw(g, bp)
        metrics[name] = (units(advance), bp.bounds[0] if bp.bounds else 0)

    fb = FontBuilder(UPM, isTTF=False)
    fb.font.recalcTimestamp = False
    fixed_time = 3786912000   # 2024-01-01, seconds since 1904
    fb.setupHead(unitsPerEm=UPM, created=fixed_time, modified=fixed_time, fontRevision=1.0)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({ord(mac_roman[b]): name for b, name in sorted(by_byte.items())})
    mac = CmapSubtable.newSubtable(0)
    mac.platformID, mac.platEncID, mac.language = 1, 0, 0
    mac.cmap = {b: by_byte.get(b, '.notdef') for b in range(256)}
    fb.font['cmap'].tables.append(mac)
    fb.font['cmap'].tables.sort(key=lambda t: (t.platformID, t.platEncID))
    fb.setupCFF('Quorvel', {'FullName': 'Quorvel', 'FamilyName': 'Quorvel', 'Weight': 'Regular',
                            'version': '1.000'}, char_strings, {})
    fb.setupHorizontalMetrics(metrics)
    drop = units(LONG_BAR_DROP * height)
    fb.setupHorizontalHeader(ascent=UPM, descent=0, lineGap=0)
    fb.setupNameTable({'familyName': 'Quorvel', 'styleName': 'Regular', 'uniqueFontIdentifier':
                       'Quorvel bar font 1.000', 'fullName': 'Quorvel', 'psName': 'Quorvel',
                       'version': 'Version 1.000'}, mac=True)
    # fsSelection: regular (bit 6) and use the typo metrics for line spacing (bit 7).
    fb.setupOS2(version=4, sTypoAscender=UPM, sTypoDescender=0, sTypoLineGap=0, usWinAscent=UPM,
                usWinDescent=drop, fsSelection=0x00C0, fsType=0, achVendID='QRVL',
                usWeightClass=400, sxHeight=units(YT + REGULAR / 2), sCapHeight=units(YT + REGULAR / 2),
                usDefaultChar=0, usBreakChar=32)
    fb.setupPost(keepGlyphNames=False)
    fb.save(path)


def main(argv):
    if len(argv) != 2:
        sys.stderr.write('usage: make_bar_font.py OUTPUT.otf\n')
        return 2
    build(argv[1])
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
