"""The light-margin marks of the human-readable line, point for point, and
the reader of the point lists they are written in.

The outline glyphs of the EPS writer (make_outline_glyphs.py) take them as
they stand, in glyph units (7056 to the text size); the bar font
(make_bar_font.py) takes the regular pair scaled to its micrometres, so that
the picture and the documents show one mark.
"""

UNITS_PER_SIZE = 7056   # glyph units to the text size


def parse(text):
    """'m x,y; l x,y; c x,y x,y x,y; ...' -> ops."""
    ops = []
    for part in text.split(';'):
        part = part.strip()
        if not part:
            continue
        op, rest = part[0], part[1:].split()
        pts = [tuple(int(v) for v in p.split(',')) for p in rest]
        ops.append((op,) + tuple(pts))
    return ops


# '<', the right mark, a chevron pointing right; '>', the left mark, pointing
# left. The second of each pair is the heavier style.
RIGHT_MARK = [parse('m 811,1239; l 3735,3361; l 818,5477; l 821,6132; l 4623,3396; l 825,591; '
                    'l 811,1239')]
RIGHT_MARK_1 = [parse('m 2271,6090; l 2271,5349; l 4197,3344; l 2271,1332; l 2271,591; '
                      'l 4908,3344; l 2271,6090')]
LEFT_MARK = [parse('m 3807,591; l 9,3396; l 3811,6132; l 3825,5458; l 964,3377; l 3802,1306; '
                   'l 3807,591')]
LEFT_MARK_1 = [parse('m 2662,6121; l 0,3360; l 2662,591; l 2662,1329; l 717,3360; l 2662,5383; '
                     'l 2662,6121')]
