#!/usr/bin/python3
"""Designs the outline glyphs of the EPS writer's human-readable text and
writes them as C++ tables (src/eps/OutlineTables.cpp).

Not run by the build: the generated file is kept in the repository, and this
script is its source. Run it by hand after changing a design:

    /usr/bin/python3 tools/make_outline_glyphs.py src/eps/OutlineTables.cpp

It needs python3-shapely (the union of the strokes of a glyph).

Three sets:
  - the OCR-B-style set under linear codes (7056 glyph units to the text size):
    digits in a regular and a heavier weight, bold digits, capitals and marks;
  - the OCR-A-style set of the text above the code (841 units);
  - the two serif capitals of the Peacocks marks (7056 units).

A designed glyph is a union of strokes (centre lines with a width), drawn in a
unit square, then fitted exactly into the glyph's box. Outer contours run
clockwise and counters counter-clockwise (y upwards). A few glyphs are fixed
point for point (FIXED below) and are copied as they stand.
"""
import math
import sys

from shapely.geometry import LineString, Polygon, MultiPolygon
from shapely.geometry.polygon import orient
from shapely.ops import unary_union

from mark_outlines import LEFT_MARK, LEFT_MARK_1, RIGHT_MARK, RIGHT_MARK_1, parse


def arc(cx, cy, rx, ry, a0, a1, step=6.0):
    n = max(1, int(math.ceil(abs(a1 - a0) / step)))
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def ellipse(cx, cy, rx, ry):
    return arc(cx, cy, rx, ry, 0, 360)


class Design:
    """Strokes in a unit square (x right, y up) for a glyph box of a given
    width and height in glyph units, stroke width w in glyph units."""

    def __init__(self, box, w, square=False):
        self.x0, self.x1, self.y0, self.y1 = box
        self.w = w
        self.square = square
        self.shapes = []
        # The centre lines span the box less half a stroke on each side.
        self.sx = (self.x1 - self.x0) - w
        self.sy = (self.y1 - self.y0) - w

    def P(self, p):
        return (self.x0 + self.w / 2 + p[0] * self.sx, self.y0 + self.w / 2 + p[1] * self.sy)

    def stroke(self, *parts, width=None):
        pts = [self.P(p) for part in parts for p in part]
        w = self.w if width is None else width
        cap = 3 if self.square else 1      # square or round ends
        join = 2 if self.square else 1     # mitre or round joins
        self.shapes.append(LineString(pts).buffer(w / 2, resolution=6, cap_style=cap,
                                                  join_style=join, mitre_limit=3.0))
        return self

    def ring(self, pts, width=None):
        pts = [self.P(p) for p in pts]
        w = self.w if width is None else width
        outer = Polygon(pts).buffer(w / 2, resolution=6, join_style=2 if self.square else 1)
        inner = Polygon(pts).buffer(-w / 2, resolution=6, join_style=2 if self.square else 1)
        self.shapes.append(outer.difference(inner))
        return self

    def block(self, x0, y0, x1, y1):
        a, b = self.P((x0, y0)), self.P((x1, y1))
        self.shapes.append(Polygon([a, (b[0], a[1]), b, (a[0], b[1])]))
        return self

    def contours(self, tolerance):
        u = unary_union(self.shapes)
        if isinstance(u, MultiPolygon):
            raise SystemExit('glyph falls apart into %d pieces' % len(u.geoms))
        u = u.simplify(tolerance)
        u = orient(u, sign=-1.0)   # exterior clockwise, holes counter-clockwise
        # Fit the outline exactly into the box.
        bx0, by0, bx1, by1 = u.bounds
        fx = lambda x: int(round(self.x0 + (x - bx0) * (self.x1 - self.x0) / (bx1 - bx0)))
        fy = lambda y: int(round(self.y0 + (y - by0) * (self.y1 - self.y0) / (by1 - by0)))
        out = []
        for ring in [u.exterior] + list(u.interiors):
            pts = [(fx(x), fy(y)) for x, y in ring.coords[:-1]]
            dedup = []
            for p in pts:
                if not dedup or p != dedup[-1]:
                    dedup.append(p)
            if dedup[0] == dedup[-1]:
                dedup.pop()
            # Start at the top-most, then left-most point.
            k = max(range(len(dedup)), key=lambda i: (dedup[i][1], -dedup[i][0]))
            dedup = dedup[k:] + dedup[:k]
            ops = [('m', dedup[0])] + [('l', p) for p in dedup[1:]] + [('l', dedup[0])]
            out.append(ops)
        return out


def L(*pts):
    return list(pts)


# ---------------------------------------------------------------------------
# OCR-B-style digits, capitals and marks (7056 units to the text size).

def digit(d, box, w, closed4=False):
    g = Design(box, w)
    if d == 1:
        g.stroke(L((0.0, 0.72), (0.78, 1.0), (0.78, 0.0)))
    elif d == 2:
        g.stroke(arc(0.5, 0.73, 0.5, 0.27, 165, -25), L((0.0, 0.0), (1.0, 0.0)))
    elif d == 3:
        g.stroke(L((0.03, 1.0), (0.95, 1.0), (0.42, 0.6)), arc(0.5, 0.3, 0.5, 0.3, 100, -150))
    elif d == 4:
        if closed4:
            g.stroke(L((0.72, 1.0), (0.0, 0.3), (1.0, 0.3)))
            g.stroke(L((0.72, 1.0), (0.72, 0.0)))
        else:
            g.stroke(L((0.55, 1.0), (0.0, 0.3), (1.0, 0.3)))
            g.stroke(L((0.78, 0.62), (0.78, 0.0)))
    elif d == 5:
        g.stroke(L((0.98, 1.0), (0.06, 1.0), (0.03, 0.55)), arc(0.47, 0.31, 0.53, 0.31, 135, -150))
    elif d == 6:
        g.ring(ellipse(0.5, 0.3, 0.5, 0.3))
        g.stroke(L((0.7, 1.0)), arc(1.35, 0.3, 1.35, 0.7, 120, 170))
    elif d == 7:
        g.stroke(L((0.0, 1.0), (1.0, 1.0), (0.32, 0.0)))
    elif d == 8:
        g.ring(ellipse(0.5, 0.775, 0.42, 0.225))
        g.ring(ellipse(0.5, 0.29, 0.5, 0.29))
    elif d == 9:
        g.ring(ellipse(0.5, 0.7, 0.5, 0.3))
        g.stroke(L((0.3, 0.0)), arc(-0.35, 0.7, 1.35, 0.7, -60, -10))
    return g


def letter(c, box, w):
    g = Design(box, w)
    if c == 'X':
        g.stroke(L((0.0, 1.0), (1.0, 0.0)))
        g.stroke(L((1.0, 1.0), (0.0, 0.0)))
    elif c == 'B':
        g.stroke(L((0.0, 0.0), (0.0, 1.0), (0.6, 1.0)), arc(0.6, 0.765, 0.36, 0.235, 90, -90),
                 L((0.0, 0.53)))
        g.stroke(L((0.0, 0.53), (0.62, 0.53)), arc(0.62, 0.265, 0.38, 0.265, 90, -90),
                 L((0.0, 0.0)))
    elif c == 'L':
        g.stroke(L((0.0, 1.0), (0.0, 0.0), (1.0, 0.0)))
    elif c == 'M2':   # upright sides, the middle reaching down to half height
        g.stroke(L((0.0, 0.0), (0.0, 1.0), (0.5, 0.45), (1.0, 1.0), (1.0, 0.0)))
    elif c == 'M3':   # splayed sides
        g.stroke(L((0.0, 0.0), (0.12, 1.0), (0.5, 0.35), (0.88, 1.0), (1.0, 0.0)))
    elif c == 'N':
        g.stroke(L((0.0, 0.0), (0.0, 1.0), (1.0, 0.0), (1.0, 1.0)))
    elif c == 'R':
        g.stroke(L((0.0, 0.0), (0.0, 1.0), (0.6, 1.0)), arc(0.6, 0.75, 0.4, 0.25, 90, -90),
                 L((0.0, 0.5)))
        g.stroke(L((0.45, 0.5), (1.0, 0.0)))
    elif c == 'S':
        g.stroke(arc(0.5, 0.75, 0.46, 0.25, 15, 270), arc(0.5, 0.25, 0.5, 0.25, 90, -165))
    elif c == 'T':
        g.stroke(L((0.0, 1.0), (1.0, 1.0)))
        g.stroke(L((0.5, 1.0), (0.5, 0.0)))
    elif c == 'W':
        g.stroke(L((0.0, 1.0), (0.24, 0.0), (0.5, 0.62), (0.76, 0.0), (1.0, 1.0)))
    elif c == 'I':    # I with serifs
        g.stroke(L((0.5, 0.0), (0.5, 1.0)))
        g.stroke(L((0.0, 1.0), (1.0, 1.0)))
        g.stroke(L((0.0, 0.0), (1.0, 0.0)))
    return g


def slanted(design, k=0.18):
    """The same strokes sheared to the right (for the slanted S)."""
    from shapely import affinity
    design.shapes = [affinity.skew(s, xs=math.degrees(math.atan(k)), origin='centroid')
                     for s in design.shapes]
    return design


REG, HEAVIER, BOLD = 680, 900, 1150

# (byte, weight 0 regular / 1 heavier, box x0, x1, y0, y1, contour count, design)
OCRB = []
REG_BOX = {1: (1188, 2887, 561, 6099), 2: (598, 3819, 561, 6193), 3: (625, 3919, 506, 6124),
           4: (548, 3769, 562, 6155), 5: (764, 3925, 461, 6108), 6: (717, 3954, 577, 6109),
           7: (624, 3891, 552, 6114), 8: (667, 3818, 553, 6110), 9: (685, 3923, 552, 6083)}
HEAVY_BOX = {1: (1162, 2886, 560, 6098), 2: (602, 3817, 560, 6132), 3: (584, 3918, 504, 6139),
             4: (540, 3768, 448, 6598), 5: (762, 3925, 469, 6099), 6: (717, 3954, 577, 6120),
             7: (623, 3892, 550, 6114), 8: (666, 3816, 552, 6110), 9: (684, 3923, 538, 6082)}
BOLD_BOX = {1: (1732, 2904, 584, 5879), 2: (600, 4165, 559, 6020), 3: (738, 3979, 528, 6060),
            4: (538, 4198, 578, 6039), 5: (803, 4059, 542, 6005), 6: (381, 3953, 524, 6057),
            7: (573, 4137, 548, 6010), 8: (462, 4074, 551, 6084), 9: (446, 4019, 540, 6073)}
CONTOURS = {1: 1, 2: 1, 3: 1, 4: 1, 5: 1, 6: 2, 7: 1, 8: 3, 9: 2}
for d in range(1, 10):
    OCRB.append((ord('0') + d, 0, CONTOURS[d], digit(d, REG_BOX[d], REG)))
    OCRB.append((ord('0') + d, 1, CONTOURS[d], digit(d, HEAVY_BOX[d], HEAVIER)))
    OCRB.append((0xAE + d, 0, 2 if d == 4 else CONTOURS[d],
                 digit(d, BOLD_BOX[d], BOLD, closed4=True)))
# The capitals and marks: one regular stroke, that of the regular digits, so
# that a line such as ISBN reads evenly.
LETTERS = [
    ("%(", 'X', (456, 4243, 532, 6105), 1),
    ("B", 'B', (495, 4539, 533, 5346), 3),
    ("]", 'B', (435, 4319, 595, 5932), 3),
    ("L", 'L', (290, 3960, 533, 5346), 1),
    ("'", 'M2', (204, 4571, 532, 5594), 1),
    ("\\`", 'M3', (406, 4244, 511, 5941), 1),
    ("N^", 'N', (645, 4049, 621, 5988), 1),
    ("R", 'R', (331, 4551, 574, 5387), 2),
    ("S", 'S', (3, 4129, 562, 6094), 1),
    ("_", 'S', (590, 4000, 556, 6126), 1),
    ("&", 'S/', (897, 4368, 602, 5697), 1),
    ("T", 'T', (98, 4883, 533, 5346), 1),
    ("W", 'W', (934, 4732, 540, 6098), 1),
    ("[", 'I', (852, 3591, 634, 5972), 1),
]
for chars, shape, box, n in LETTERS:
    if shape == 'S/':
        g = slanted(letter('S', box, REG))
    else:
        g = letter(shape, box, REG)
    for ch in chars:
        OCRB.append((ord(ch), 0, n, g))

# ---------------------------------------------------------------------------
# Glyphs fixed point for point: (byte, weight or barco style, [contours]).
# A contour is a list of ('m'|'l', (x, y)) and ('c', (x1, y1), (x2, y2), (x3, y3)).


ZERO_REG = [parse('m 2257,6107; c 3297,6108 3863,5782 3875,3394; c 3887,1055 3317,678 2257,657; '
                  'c 1171,635 600,1089 591,3394; c 581,5766 1177,6106 2257,6107'),
            parse('m 2256,1352; c 3057,1348 3231,1846 3216,3353; c 3198,5088 2957,5394 2255,5409; '
                  'c 1479,5426 1267,5000 1246,3320; c 1227,1848 1567,1354 2256,1352')]
ZERO_HEAVY = [parse('m 2257,656; c 1138,633 599,1191 590,3392; c 582,5670 1150,6105 2254,6106; '
                    'c 3326,6107 3863,5680 3874,3393; c 3885,1152 3345,679 2257,656'),
              parse('m 2249,5147; c 1703,5159 1500,4941 1480,3321; c 1463,1925 1774,1615 2254,1613; '
                    'c 2821,1611 2995,1894 2981,3352; c 2965,5010 2739,5136 2249,5147')]
ZERO_BOLD = [parse('m 4025,3297; c 4025,1744 3497,556 2255,556; c 1028,556 431,1675 431,3273; '
                   'c 431,5067 1176,5990 2239,5990; c 3427,5990 4025,4857 4025,3297'),
             parse('m 2844,3382; c 2844,4430 2712,4997 2232,4997; c 1681,4997 1610,4260 1610,3219; '
                   'c 1610,2140 1758,1551 2239,1551; c 2760,1551 2844,2280 2844,3382')]
M_GLYPH = [parse('m 3149,3923; l 4881,5923; l 6050,5923; l 6050,532; l 4706,532; l 4706,3899; '
                 'l 3252,2208; l 3047,2208; l 1592,3899; l 1592,532; l 248,532; l 248,5923; '
                 'l 1419,5923; l 3149,3923')]
HYPHEN = [parse('m 544,3110; l 3392,3110; l 3392,2528; l 544,2528; l 544,3110')]

# variant: 0 regular (or barco bit 0 clear), 1 heavier (or barco bit 0 set)
FIXED_OCRB = [(ord('0'), 0, ZERO_REG), (ord('0'), 1, ZERO_HEAVY), (0xAE, 0, ZERO_BOLD),
              (ord('<'), 0, RIGHT_MARK), (ord('<'), 1, RIGHT_MARK_1),
              (ord('>'), 0, LEFT_MARK), (ord('>'), 1, LEFT_MARK_1),
              (ord('M'), 0, M_GLYPH), (ord('-'), 0, HYPHEN)]

# ---------------------------------------------------------------------------
# OCR-A-style set of the text above the code (841 units).

OCRA_W = 110


def ocra(c, box):
    g = Design(box, OCRA_W, square=True)
    if c == '-':
        g.stroke(L((0.0, 0.5), (1.0, 0.5)))
    elif c == '2':
        g.stroke(L((0.0, 0.82), (0.15, 1.0), (0.85, 1.0), (1.0, 0.85), (1.0, 0.6), (0.85, 0.47),
                   (0.15, 0.47), (0.0, 0.32), (0.0, 0.0), (1.0, 0.0)))
    elif c == '3':
        g.stroke(L((0.0, 1.0), (0.95, 1.0), (0.45, 0.58), (0.85, 0.58), (1.0, 0.43), (1.0, 0.15),
                   (0.85, 0.0), (0.0, 0.0)))
    elif c == '4':
        g.stroke(L((0.0, 1.0), (0.0, 0.38), (1.0, 0.38)))
        g.stroke(L((0.72, 0.7), (0.72, 0.0)))
    elif c == '5':
        g.stroke(L((1.0, 1.0), (0.02, 1.0), (0.02, 0.58), (0.85, 0.58), (1.0, 0.43), (1.0, 0.15),
                   (0.85, 0.0), (0.0, 0.0)))
    elif c == '6':
        g.ring(L((0.0, 0.0), (0.0, 0.42), (1.0, 0.42), (1.0, 0.0)))
        g.stroke(L((0.0, 0.2), (0.0, 0.7), (0.55, 1.0)))
    elif c == '7':
        g.stroke(L((0.0, 0.85), (0.0, 1.0), (1.0, 1.0), (1.0, 0.8), (0.38, 0.2), (0.38, 0.0)))
    elif c == '8':
        g.ring(L((0.2, 0.56), (0.2, 1.0), (0.8, 1.0), (0.8, 0.56)))
        g.ring(L((0.0, 0.0), (0.0, 0.5), (1.0, 0.5), (1.0, 0.0)))
    elif c == '9':
        g.ring(L((0.0, 0.62), (0.0, 1.0), (1.0, 1.0), (1.0, 0.62)))
        g.stroke(L((1.0, 0.8), (1.0, 0.3), (0.45, 0.0)))
    elif c == 'B':
        g.ring(L((0.0, 0.0), (0.0, 0.52), (0.9, 0.52), (1.0, 0.42), (1.0, 0.1), (0.9, 0.0)))
        g.ring(L((0.0, 0.52), (0.0, 1.0), (0.85, 1.0), (0.95, 0.9), (0.95, 0.62), (0.85, 0.52)))
    elif c == 'I':
        g.stroke(L((0.5, 0.0), (0.5, 1.0)))
        g.stroke(L((0.1, 1.0), (0.9, 1.0)))
        g.stroke(L((0.0, 0.0), (1.0, 0.0)))
    elif c == 'N':
        g.stroke(L((0.0, 0.0), (0.0, 1.0), (1.0, 0.0), (1.0, 1.0)))
    elif c == 'S':
        g.stroke(L((1.0, 0.9), (0.9, 1.0), (0.1, 1.0), (0.0, 0.9), (0.0, 0.62), (0.1, 0.52),
                   (0.9, 0.48), (1.0, 0.38), (1.0, 0.1), (0.9, 0.0), (0.1, 0.0), (0.0, 0.1)))
    elif c == 'X':
        g.stroke(L((0.0, 1.0), (1.0, 0.0)))
        g.stroke(L((1.0, 1.0), (0.0, 0.0)))
    return g


OCRA_BOXES = [('-', (54, 542, 253, 364), 1), ('2', (47, 622, -4, 877), 1),
              ('3', (12, 593, 0, 871), 1), ('4', (29, 531, -2, 853), 1),
              ('5', (54, 618, 0, 858), 1), ('6', (45, 611, 0, 866), 2),
              ('7', (47, 618, -7, 855), 1), ('8', (43, 602, 0, 866), 3),
              ('9', (30, 598, -7, 869), 2), ('B', (84, 651, 0, 889), 3),
              ('I', (52, 618, 0, 898), 1), ('N', (55, 613, -8, 919), 1),
              ('S', (72, 639, -2, 866), 1), ('X', (67, 650, -7, 872), 1)]

OCRA_ZERO = [parse('m 589,63; l 531,0; l 118,0; c 98,11 83,21 70,32; c 61,41 52,52 43,67; '
                   'l 43,778; c 43,794 47,808 56,824; c 65,839 76,850 90,858; l 519,858; '
                   'c 542,847 565,829 589,804; l 589,63'),
             parse('m 482,108; l 482,744; l 149,744; l 149,108; l 482,108')]
OCRA_ONE = [parse('m 613,0; l 81,0; c 69,6 61,12 54,22; c 48,31 46,41 45,52; c 45,62 46,72 51,83; '
                  'c 55,92 62,102 70,115; l 260,115; l 260,767; l 47,767; c 35,778 30,793 29,810; '
                  'c 29,825 33,838 43,850; c 53,862 66,870 84,873; l 350,873; '
                  'c 356,873 361,872 368,868; c 373,865 378,862 383,855; l 383,118; l 503,118; '
                  'l 503,372; c 510,383 519,390 530,394; c 541,397 554,399 571,400; l 582,400; '
                  'l 613,366; l 613,0')]

# ---------------------------------------------------------------------------
# Peacocks serif capitals (7056 units).


def peacock(c):
    if c == 'P':
        g = Design((39, 4488, 522, 6125), 600)
        g.stroke(L((0.2, 0.0), (0.2, 1.0)))
        g.block(-0.02, -0.05, 0.46, 0.03)           # foot serif
        g.stroke(L((0.0, 1.0), (0.62, 1.0)), arc(0.62, 0.76, 0.38, 0.24, 90, -90),
                 L((0.2, 0.52)), width=420)
    else:
        g = Design((82, 3886, 533, 6368), 520)
        g.stroke(L((0.92, 0.8)), arc(0.5, 0.75, 0.45, 0.25, 20, 270),
                 arc(0.5, 0.25, 0.5, 0.25, 90, -160))
        g.block(0.86, 0.72, 0.98, 1.02)             # top serif
        g.block(-0.02, -0.02, 0.1, 0.3)             # bottom serif
    return g


# ---------------------------------------------------------------------------

def emit_contours(out, name, contours):
    lines = []
    for c in contours:
        for op in c:
            if op[0] == 'c':
                (a, b), (cc, d), (e, f) = op[1], op[2], op[3]
                lines.append('kGlyphCurve, %d, %d, %d, %d, %d, %d,' % (a, b, cc, d, e, f))
            else:
                (a, b) = op[1]
                lines.append('kGlyph%s, %d, %d,' % ('Move' if op[0] == 'm' else 'Line', a, b))
        lines.append('kGlyphEnd,')
    out.append('const int32_t %s[] = {' % name)
    row = ''
    for ln in lines:
        if row and len(row) + len(ln) > 96:
            out.append(row.rstrip())
            row = ''
        row = (row or '    ') + ln + ' '
    out.append(row.rstrip())
    out.append('};')


def signed_area(ops):
    pts = [op[-1] for op in ops]
    return sum(pts[i - 1][0] * pts[i][1] - pts[i][0] * pts[i - 1][1] for i in range(len(pts))) / 2


def check(contours, n):
    assert len(contours) == n, (len(contours), n)
    assert signed_area(contours[0]) < 0, 'outer contour must run clockwise'
    for c in contours[1:]:
        assert signed_area(c) > 0, 'counters must run counter-clockwise'


def main(argv):
    out = ['// Generated by tools/make_outline_glyphs.py; edit the designs there.',
           '// Outline glyphs of the human-readable text of the EPS writer.',
           '#include "eps/Outlines.h"', '', 'namespace {', '']
    entries = {'ocrb': [], 'ocra': [], 'peacock': []}
    k = 0

    def add(set_name, byte, variant, contours, n=None):
        nonlocal k
        if n is not None:
            check(contours, n)
        name = 'g%d' % k
        k += 1
        emit_contours(out, name, contours)
        entries[set_name].append('{%d, %d, %d, %s, sizeof(%s) / sizeof(%s[0])},'
                                 % (byte, variant, len(contours), name, name, name))

    for byte, variant, contours in FIXED_OCRB:
        add('ocrb', byte, variant, contours)
    for byte, variant, n, design in OCRB:
        add('ocrb', byte, variant, design.contours(6.0), n)
    add('ocra', ord('0'), 0, OCRA_ZERO, 2)
    add('ocra', ord('1'), 0, OCRA_ONE, 1)
    for ch, box, n in OCRA_BOXES:
        add('ocra', ord(ch), 0, ocra(ch, box).contours(1.0), n)
    for ch, n in (('P', 2), ('S', 1)):
        add('peacock', ord(ch), 0, peacock(ch).contours(6.0), n)

    out += ['', '}  // namespace', '']
    for set_name, table in (('ocrb', 'kOcrbGlyphs'), ('ocra', 'kOcraGlyphs'),
                            ('peacock', 'kPeacockGlyphs')):
        out.append('const QvOutlineGlyph %s[] = {' % table)
        out += ['    ' + e for e in entries[set_name]]
        out.append('};')
        out.append('const int %sCount = sizeof(%s) / sizeof(%s[0]);' % (table, table, table))
        out.append('')
    with open(argv[1], 'w') as f:
        f.write('\n'.join(out))


if __name__ == '__main__':
    main(sys.argv)
