#!/usr/bin/env python3
"""Generates the house view's artwork and layout from one description of the house:

  assets/view/house.svg      the house: shell, the rooms of both floors, roof and front walls
  assets/view/scene.svg      the scene's backdrop and its back button
  assets/symbols/view.sym    the scene, the house clip (55 frames), the floors with the sixty
                             markers, the marker symbol
  textfile/stage.txt, textfile/stage_en.txt
                             columns 9 to 13 of every row (scale, box position, landing position);
                             nothing else in the tables changes

    python3 tools/make_house.py [--build DIR]

It asks `DIR/content_check --view-sizes` (default build/) for the size of every stage's still image
and box, so build content_check first; `content_check` then checks the result (rule H). The output
is deterministic.

House coordinates are the house clip's: the house spans 0..2112 x 0..3696 units (at the house
view's smallest scale, 0.303, it fills the 640 x 1120 design area), its centre (1056, 1848) is the
point the entry and exit glides bring to the screen centre. Under the roof, six rows of two rooms:
rooms 8 to 11 upstairs (the floor f_2), rooms 4, 5, 6, 3, 2, 1, 7 and 12 downstairs (f_1).

Every object stands at its marker (its standing point, the bottom centre of its still image) on
the floor or on a piece of furniture drawn in the room; a wall-hung object's marker is high on the
wall and its box stands on the floor below it.
"""

import math
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

W, H = 2112, 3696
CENTER = (1056, 1848)
ROOF_BASE = 360
ROW_H = 500
SLAB = 36
GROUND = ROOF_BASE + 6 * ROW_H - SLAB
BOX_SCALE = 0.25


def row_top(r):
    return ROOF_BASE + r * ROW_H


def floor_y(r):
    return GROUND if r == 5 else row_top(r) + ROW_H - SLAB


# room: (row, x0, x1); interiors run from the row's top to its floor line.
ROOMS = {
    8: (0, 40, 1044), 9: (0, 1068, 2072),
    10: (1, 40, 1044), 11: (1, 1068, 2072),
    4: (2, 40, 1044), 5: (2, 1068, 2072),
    6: (3, 40, 1044), 3: (3, 1068, 2072),
    2: (4, 40, 840), 1: (4, 864, 2072),
    7: (5, 40, 1084), 12: (5, 1108, 2072),
}
UPSTAIRS = {8, 9, 10, 11}


def room_rect(w):
    r, x0, x1 = ROOMS[w]
    return x0, row_top(r), x1, floor_y(r)


# Objects: (room, stage) -> centre x, lift above the floor line of its standing point, shown height,
# and whether it hangs on the wall (its box then stands on `box_lift` below it).
OBJECTS = {
    # 8 children's room
    (8, 4): dict(cx=192, lift=0, h=330),
    (8, 1): dict(cx=470, lift=0, h=220),
    (8, 3): dict(cx=725, lift=150, h=150),
    (8, 5): dict(cx=725, lift=0, h=128),
    (8, 2): dict(cx=935, lift=0, h=150),
    # 9 teenager's room
    (9, 3): dict(cx=1215, lift=0, h=230),
    (9, 2): dict(cx=1420, lift=0, h=230),
    (9, 1): dict(cx=1600, lift=150, h=130),
    (9, 5): dict(cx=1752, lift=150, h=118),
    (9, 4): dict(cx=1950, lift=0, h=170),
    # 10 study
    (10, 2): dict(cx=185, lift=0, h=300),
    (10, 3): dict(cx=470, lift=150, h=190),
    (10, 1): dict(cx=648, lift=150, h=100),
    (10, 5): dict(cx=820, lift=0, h=210),
    (10, 4): dict(cx=975, lift=80, h=108),
    # 11 bedroom
    (11, 3): dict(cx=1155, lift=110, h=190),
    (11, 4): dict(cx=1390, lift=0, h=290),
    (11, 1): dict(cx=1620, lift=110, h=120),
    (11, 5): dict(cx=1820, lift=0, h=270),
    (11, 2): dict(cx=2004, lift=250, h=108),
    # 4 Japanese room
    (4, 1): dict(cx=150, lift=110, h=250, hung=True, box_lift=30),
    (4, 2): dict(cx=330, lift=30, h=190),
    (4, 5): dict(cx=560, lift=0, h=170),
    (4, 3): dict(cx=870, lift=90, h=105),
    (4, 4): dict(cx=870, lift=250, h=140),
    # 5 living room
    (5, 1): dict(cx=1230, lift=0, h=230),
    (5, 2): dict(cx=1560, lift=0, h=175),
    (5, 3): dict(cx=1885, lift=0, h=180),
    (5, 4): dict(cx=1560, lift=265, h=95),
    (5, 5): dict(cx=1890, lift=250, h=110),
    # 6 kitchen
    (6, 4): dict(cx=150, lift=0, h=330),
    (6, 2): dict(cx=345, lift=150, h=130),
    (6, 3): dict(cx=515, lift=150, h=150),
    (6, 1): dict(cx=685, lift=150, h=100),
    (6, 5): dict(cx=915, lift=140, h=150),
    # 3 bathroom
    (3, 4): dict(cx=1190, lift=0, h=220),
    (3, 2): dict(cx=1362, lift=0, h=95),
    (3, 1): dict(cx=1590, lift=0, h=200),
    (3, 3): dict(cx=1590, lift=300, h=120),
    (3, 5): dict(cx=1905, lift=0, h=300),
    # 2 toilet and washroom
    (2, 5): dict(cx=172, lift=0, h=230),
    (2, 2): dict(cx=172, lift=300, h=95),
    (2, 3): dict(cx=392, lift=170, h=200, hung=True, box_lift=0),
    (2, 4): dict(cx=605, lift=0, h=260),
    (2, 1): dict(cx=782, lift=100, h=170),
    # 1 entrance
    (1, 4): dict(cx=990, lift=0, h=200),
    (1, 3): dict(cx=1235, lift=0, h=220),
    (1, 1): dict(cx=1560, lift=0, h=250),
    (1, 5): dict(cx=1865, lift=0, h=170),
    (1, 2): dict(cx=1865, lift=230, h=80),
    # 7 garden
    (7, 3): dict(cx=150, lift=0, h=180),
    (7, 1): dict(cx=345, lift=0, h=170),
    (7, 4): dict(cx=520, lift=0, h=170),
    (7, 5): dict(cx=725, lift=0, h=230),
    (7, 2): dict(cx=960, lift=0, h=140),
    # 12 garage
    (12, 3): dict(cx=1240, lift=150, h=140),
    (12, 2): dict(cx=1240, lift=320, h=130, hung=True, box_lift=0),
    (12, 1): dict(cx=1415, lift=0, h=240),
    (12, 4): dict(cx=1600, lift=0, h=190),
    (12, 5): dict(cx=1880, lift=0, h=230),
}


def read_sizes(build):
    exe = os.path.join(build, "content_check")
    out = subprocess.run([exe, "--root", ROOT, "--view-sizes"], check=True, capture_output=True,
                         text=True).stdout
    sizes = {}
    for line in out.splitlines():
        key, vw, vh, bw, bh = line.split()
        w, s = (int(p) for p in key.split("_"))
        sizes[(w, s)] = (float(vw), float(vh), float(bw), float(bh))
    return sizes


def fmtn(v):
    """A table cell: the shortest decimal text of v at 0.001 (no trailing zeros, never empty)."""
    t = ("%.3f" % v).rstrip("0").rstrip(".")
    return "0" if t in ("", "-0") else t


def layout(sizes):
    """Per stage: the marker point, the five layout cells and the two rectangles."""
    out = {}
    for (w, s), o in sorted(OBJECTS.items()):
        vw, vh, bw, bh = sizes[(w, s)]
        r = ROOMS[w][0]
        fy = floor_y(r)
        mx, my = o["cx"], fy - o["lift"]
        scale = round(o["h"] / vh, 3)
        box_w, box_h = BOX_SCALE * bw, BOX_SCALE * bh
        col11 = -box_w / 2
        if o.get("hung"):
            col10 = (fy - o["box_lift"]) - my - box_h
        else:
            col10 = -box_h
        col12 = -scale * vh
        col13 = -scale * vw / 2
        out[(w, s)] = dict(
            marker=(mx, my), cells=[scale, col10, col11, col12, col13],
            obj=(mx - scale * vw / 2, my - scale * vh, scale * vw, scale * vh),
            box=(mx + col11, my + col10, box_w, box_h))
    return out


def check_layout(lay):
    ok = True
    for (w, s), p in lay.items():
        x0, y0, x1, y1 = room_rect(w)
        for what in ("obj", "box"):
            x, y, bw, bh = p[what]
            if x < x0 or y < y0 or x + bw > x1 or y + bh > y1:
                print("%d_%d: %s %s outside room %d %s" % (w, s, what, p[what], w, (x0, y0, x1, y1)))
                ok = False
        sc = p["cells"][0]
        if 2 * p["obj"][2] > 640 or 2 * p["obj"][3] > 1120:
            print("%d_%d: too big at the tap zoom (scale %s)" % (w, s, sc))
            ok = False
    keys = sorted(lay)
    for i, a in enumerate(keys):
        for b in keys[i + 1:]:
            for wa in ("obj", "box"):
                for wb in ("obj", "box"):
                    ra, rb = lay[a][wa], lay[b][wb]
                    if (min(ra[0] + ra[2], rb[0] + rb[2]) - max(ra[0], rb[0]) > 0 and
                            min(ra[1] + ra[3], rb[1] + rb[3]) - max(ra[1], rb[1]) > 0):
                        print("%d_%d %s overlaps %d_%d %s" % (a + (wa,) + b + (wb,)))
                        ok = False
    return ok


# ---------------------------------------------------------------- drawing helpers

def rect(x, y, w, h, fill, stroke=None, sw=4, rx=0, extra=""):
    s = '<rect x="%g" y="%g" width="%g" height="%g"' % (x, y, w, h)
    if rx:
        s += ' rx="%g"' % rx
    s += ' fill="%s"' % fill
    if stroke:
        s += ' stroke="%s" stroke-width="%g" stroke-linejoin="round"' % (stroke, sw)
    return s + extra + "/>"


def circle(cx, cy, r, fill, stroke=None, sw=4):
    s = '<circle cx="%g" cy="%g" r="%g" fill="%s"' % (cx, cy, r, fill)
    if stroke:
        s += ' stroke="%s" stroke-width="%g"' % (stroke, sw)
    return s + "/>"


def poly(points, fill, stroke=None, sw=4):
    pts = " ".join("%g,%g" % p for p in points)
    s = '<polygon points="%s" fill="%s"' % (pts, fill)
    if stroke:
        s += ' stroke="%s" stroke-width="%g" stroke-linejoin="round"' % (stroke, sw)
    return s + "/>"


def line(x1, y1, x2, y2, stroke, sw=4, extra=""):
    return ('<line x1="%g" y1="%g" x2="%g" y2="%g" stroke="%s" stroke-width="%g" '
            'stroke-linecap="round"%s/>' % (x1, y1, x2, y2, stroke, sw, extra))


def path(d, fill="none", stroke=None, sw=4):
    s = '<path d="%s" fill="%s"' % (d, fill)
    if stroke:
        s += ' stroke="%s" stroke-width="%g" stroke-linejoin="round" stroke-linecap="round"' % (stroke, sw)
    return s + "/>"


def text(x, y, t, size, fill, weight="bold", anchor="middle"):
    return ('<text x="%g" y="%g" font-family="DejaVu Sans" font-size="%g" font-weight="%s" '
            'fill="%s" text-anchor="%s">%s</text>' % (x, y, size, weight, fill, anchor, t))


INK = "#4A3424"
WOOD = "#B7875A"
WOOD_DARK = "#7E5430"
WOOD_LIGHT = "#D8AE7E"
SAND = "#E7C79C"
CREAM = "#FFF4E0"
PAPER = "#FFFBF3"
SKY = "#8FC4DA"
SKY_LIGHT = "#CFE6EE"
LEAF = "#86A85E"
LEAF_DARK = "#5E7F3F"
TOMATO = "#DE6A4E"
COPPER = "#C8733A"
GOLD = "#E6B437"
SILVER = "#AEB8C2"


def window(x, y, w, h, curtain=None, frame=WOOD_DARK):
    out = [rect(x - 8, y - 8, w + 16, h + 16, WOOD_LIGHT, frame, 4, 6),
           rect(x, y, w, h, SKY_LIGHT, frame, 3)]
    out.append(path("M %g %g q %g %g %g 0" % (x + w * 0.2, y + h * 0.45, w * 0.15, -h * 0.2, w * 0.3),
                    PAPER, None))
    out.append(line(x + w / 2, y, x + w / 2, y + h, frame, 4))
    out.append(line(x, y + h / 2, x + w, y + h / 2, frame, 4))
    if curtain:
        out.append(path("M %g %g L %g %g Q %g %g %g %g L %g %g Z" % (
            x - 12, y - 14, x + w * 0.26, y - 14, x + w * 0.1, y + h * 0.5, x + w * 0.2, y + h + 10,
            x - 12, y + h + 10), curtain, INK, 3))
        out.append(path("M %g %g L %g %g Q %g %g %g %g L %g %g Z" % (
            x + w + 12, y - 14, x + w * 0.74, y - 14, x + w * 0.9, y + h * 0.5, x + w * 0.8, y + h + 10,
            x + w + 12, y + h + 10), curtain, INK, 3))
        out.append(rect(x - 20, y - 22, w + 40, 12, WOOD_DARK, None, rx=6))
    return "".join(out)


def frame_picture(x, y, w, h, inner):
    return (rect(x, y, w, h, WOOD, WOOD_DARK, 4, 4) + rect(x + 10, y + 10, w - 20, h - 20, PAPER) + inner)


def shelf(x0, x1, top, color=WOOD, dark=WOOD_DARK):
    out = [rect(x0, top, x1 - x0, 14, color, dark, 3, 3)]
    for bx in (x0 + 18, x1 - 30):
        out.append(path("M %g %g l 12 0 l 0 30 z" % (bx, top + 14), color, dark, 3))
    return "".join(out)


def table(x0, x1, top, color=WOOD, dark=WOOD_DARK, floor=None, legs=True):
    out = [rect(x0, top, x1 - x0, 18, color, dark, 4, 5)]
    if legs and floor is not None:
        for lx in (x0 + 14, x1 - 30):
            out.append(rect(lx, top + 18, 16, floor - top - 18, color, dark, 3))
    return "".join(out)


def cabinet(x0, x1, top, floor, color=WOOD_LIGHT, dark=WOOD_DARK, doors=2, worktop=None):
    out = [rect(x0, top, x1 - x0, floor - top, color, dark, 4, 4)]
    n = max(1, doors)
    dw = (x1 - x0 - 16) / n
    for i in range(n):
        dx = x0 + 8 + i * dw
        out.append(rect(dx + 3, top + 22, dw - 6, floor - top - 34, color, dark, 3, 3))
        hx = dx + (dw - 6) * (0.8 if i % 2 == 0 else 0.2) + 3
        out.append(circle(hx, top + 22 + (floor - top - 34) / 2, 5, dark))
    if worktop:
        out.append(rect(x0 - 8, top - 4, x1 - x0 + 16, 18, worktop, dark, 4, 4))
    return "".join(out)


def desk(x0, x1, top, floor, color=WOOD, dark=WOOD_DARK):
    out = [rect(x0, top, x1 - x0, 20, color, dark, 4, 4),
           rect(x0 + 10, top + 20, 16, floor - top - 20, color, dark, 3),
           rect(x1 - 26, top + 20, 16, floor - top - 20, color, dark, 3),
           rect(x1 - 110, top + 20, 84, 44, WOOD_LIGHT, dark, 3, 3),
           circle(x1 - 68, top + 42, 5, dark)]
    return "".join(out)


def plant(x, floor, h=120, pot=COPPER):
    out = [path("M %g %g q -40 -%g -10 -%g M %g %g q 10 -%g 40 -%g M %g %g q -5 -%g 0 -%g" % (
        x, floor - 50, h * 0.6, h, x, floor - 50, h * 0.8, h * 0.9, x, floor - 50, h, h * 1.2),
        "none", LEAF_DARK, 6)]
    for dx, dy in ((-26, -h * 0.75), (24, -h * 0.7), (-6, -h * 1.0), (14, -h * 0.45), (-22, -h * 0.4)):
        out.append('<ellipse cx="%g" cy="%g" rx="18" ry="10" fill="%s" stroke="%s" stroke-width="3" '
                   'transform="rotate(%g %g %g)"/>' % (x + dx, floor - 50 + dy, LEAF, LEAF_DARK,
                                                        -30 if dx < 0 else 30, x + dx, floor - 50 + dy))
    out.append(path("M %g %g L %g %g L %g %g L %g %g Z" % (x - 34, floor - 56, x + 34, floor - 56, x + 26,
                                                          floor, x - 26, floor), pot, INK, 4))
    return "".join(out)


def room_base(w, wall, wall2, floor_fill, floor_line, pattern="stripes", skirting=WOOD_DARK):
    """The room's wall, its pattern, the skirting and a floor band along its floor line."""
    x0, y0, x1, y1 = room_rect(w)
    out = [rect(x0, y0, x1 - x0, y1 - y0, wall)]
    if pattern == "stripes":
        for x in range(int(x0) + 30, int(x1), 60):
            out.append(rect(x, y0, 22, y1 - y0, wall2))
    elif pattern == "dots":
        for j, y in enumerate(range(int(y0) + 40, int(y1) - 60, 70)):
            for x in range(int(x0) + 40 + (35 if j % 2 else 0), int(x1) - 20, 70):
                out.append(circle(x, y, 7, wall2))
    elif pattern == "tiles":
        for y in range(int(y0) + 60, int(y1), 60):
            out.append(line(x0, y, x1, y, wall2, 3))
        for x in range(int(x0) + 60, int(x1), 60):
            out.append(line(x, y0, x, y1, wall2, 3))
    elif pattern == "wainscot":
        mid = y0 + (y1 - y0) * 0.55
        out.append(rect(x0, mid, x1 - x0, y1 - mid, wall2))
        out.append(rect(x0, mid - 8, x1 - x0, 12, WOOD, WOOD_DARK, 3))
        for x in range(int(x0) + 50, int(x1), 80):
            out.append(line(x, mid + 10, x, y1 - 40, WOOD_DARK, 2, ' stroke-opacity="0.35"'))
    elif pattern == "stars":
        for j, y in enumerate(range(int(y0) + 50, int(y1) - 80, 90)):
            for x in range(int(x0) + 50 + (45 if j % 2 else 0), int(x1) - 30, 90):
                out.append(star(x, y, 12, wall2))
    # floor band and skirting
    out.append(rect(x0, y1 - 40, x1 - x0, 40, floor_fill))
    for x in range(int(x0) + 70, int(x1), 140):
        out.append(line(x, y1 - 40, x - 14, y1, floor_line, 3))
    out.append(rect(x0, y1 - 52, x1 - x0, 14, skirting))
    return "".join(out)


def star(cx, cy, r, fill):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return poly(pts, fill)


# ---------------------------------------------------------------- rooms

def lifted(w, lift):
    return floor_y(ROOMS[w][0]) - lift


def room_8():
    w = 8
    x0, y0, x1, fy = room_rect(w)
    out = [room_base(w, "#DCEBF2", "#F6FBFD", "#D8AE7E", WOOD, "stars")]
    out.append(window(470 - 90, y0 + 70, 180, 140, "#F3B6A0"))
    # bunting across the wall
    out.append(path("M %g %g Q %g %g %g %g" % (x0 + 20, y0 + 40, 560, y0 + 110, x1 - 20, y0 + 40), "none",
                    WOOD_DARK, 3))
    for i, x in enumerate(range(int(x0) + 60, int(x1) - 40, 70)):
        t = (x - x0 - 20) / (x1 - x0 - 40)
        yy = (1 - t) ** 2 * (y0 + 40) + 2 * (1 - t) * t * (y0 + 110) + t ** 2 * (y0 + 40)
        out.append(poly([(x - 18, yy), (x + 18, yy), (x, yy + 34)], (TOMATO, GOLD, SKY, LEAF)[i % 4], INK, 2))
    out.append(desk(610, 840, lifted(w, 150), fy))
    out.append(rect(x0, fy - 40, 250, 40, "#F3B6A0"))  # rug by the bed
    return "".join(out)


def room_9():
    w = 9
    x0, y0, x1, fy = room_rect(w)
    out = [room_base(w, "#E8D9EE", "#F4ECF7", "#C99C72", WOOD_DARK, "stripes")]
    out.append(window(1600 - 80, y0 + 60, 170, 140, "#9FC7A8"))
    # posters
    out.append(frame_picture(1180, y0 + 70, 150, 190, star(1255, y0 + 165, 40, GOLD)))
    out.append(rect(1870, y0 + 80, 150, 110, TOMATO, INK, 4, 6) + text(1945, y0 + 150, "ROCK", 40, PAPER))
    out.append(desk(1530, 1840, lifted(w, 150), fy))
    out.append('<ellipse cx="1950" cy="%g" rx="110" ry="16" fill="#B5A3C9"/>' % (fy - 10))
    return "".join(out)


def room_10():
    w = 10
    x0, y0, x1, fy = room_rect(w)
    out = [room_base(w, "#DDE7CF", "#CBD9B8", "#B98A5E", WOOD_DARK, "wainscot")]
    # bookshelf on the wall
    out.append(rect(360, y0 + 40, 360, 180, WOOD, WOOD_DARK, 4, 4))
    out.append(rect(372, y0 + 118, 336, 12, WOOD_DARK))
    for i, bx in enumerate(range(380, 700, 26)):
        col = (TOMATO, SKY, GOLD, LEAF, COPPER, SILVER)[i % 6]
        out.append(rect(bx, y0 + 60 + (i % 3) * 6, 20, 56 - (i % 3) * 6, col, INK, 2))
        out.append(rect(bx, y0 + 138 + (i % 2) * 8, 20, 72 - (i % 2) * 8, col, INK, 2))
    out.append(window(880, y0 + 60, 120, 150, "#E8C07A"))
    out.append(desk(350, 730, lifted(w, 150), fy))
    out.append(cabinet(915, 1035, lifted(w, 80), fy, WOOD_LIGHT, WOOD_DARK, 1))
    return "".join(out)


def room_11():
    w = 11
    x0, y0, x1, fy = room_rect(w)
    out = [room_base(w, "#F6DCCB", "#FBEBDF", "#C99C72", WOOD_DARK, "dots")]
    out.append(window(1390 - 100, y0 + 50, 200, 150, "#D98F8F"))
    out.append(cabinet(1085, 1225, lifted(w, 110), fy, WOOD_LIGHT, WOOD_DARK, 1))
    out.append(cabinet(1550, 1690, lifted(w, 110), fy, WOOD_LIGHT, WOOD_DARK, 1))
    out.append(shelf(1945, 2062, lifted(w, 250)))
    out.append(frame_picture(1760, y0 + 60, 120, 90, circle(1820, y0 + 105, 22, GOLD)))
    return "".join(out)


def room_4():
    w = 4
    x0, y0, x1, fy = room_rect(w)
    out = [rect(x0, y0, x1 - x0, fy - y0, "#F4E9D2")]
    # shoji lattice
    for x in range(int(x0) + 420, int(x1), 90):
        out.append(line(x, y0, x, fy - 40, "#C9AE85", 4))
    for y in range(int(y0) + 80, int(fy) - 40, 90):
        out.append(line(x0 + 410, y, x1, y, "#C9AE85", 4))
    out.append(rect(x0 + 400, y0, 16, fy - y0, WOOD, WOOD_DARK, 3))
    # tokonoma alcove with its raised floor
    out.append(rect(x0, y0, 370, fy - y0, "#E9D9B8"))
    out.append(rect(x0 + 370, y0, 20, fy - y0, WOOD_DARK))
    out.append(rect(x0, lifted(w, 30), 390, 30, WOOD, WOOD_DARK, 3))
    # tatami
    out.append(rect(x0 + 390, fy - 40, x1 - x0 - 390, 40, "#C9C98A"))
    for x in range(int(x0) + 520, int(x1), 180):
        out.append(line(x, fy - 40, x, fy, "#8E8E55", 3))
    out.append(rect(x0 + 390, fy - 52, x1 - x0 - 390, 12, WOOD_DARK))
    # low tea table and the sword rack shelf
    out.append(table(730, 1010, lifted(w, 90), "#8E4A22", "#5C2F14", fy))
    out.append(shelf(720, 1020, lifted(w, 250), "#8E4A22", "#5C2F14"))
    out.append(circle(860, y0 + 80, 40, "#F0C2B0"))  # a paper lantern-ish moon on the shoji
    return "".join(out)


def room_5():
    w = 5
    x0, y0, x1, fy = room_rect(w)
    out = [room_base(w, "#F8E3A8", "#FBEDC6", "#B7875A", WOOD_DARK, "stripes")]
    out.append(window(1160, y0 + 60, 150, 140, "#C8733A"))
    out.append(shelf(1440, 1680, lifted(w, 265)))
    out.append(shelf(1800, 1990, lifted(w, 250)))
    out.append('<ellipse cx="1560" cy="%g" rx="200" ry="18" fill="#DE8A6E"/>' % (fy - 12))
    out.append(plant(2040, fy, 90))
    return "".join(out)


def room_6():
    w = 6
    x0, y0, x1, fy = room_rect(w)
    out = [room_base(w, "#FFF1D6", "#EBD7B0", "#C9B28E", "#9C8566", "tiles")]
    out.append(cabinet(265, 775, lifted(w, 150), fy, "#EBA46C", "#8E4A22", 4, worktop="#E2E7EC"))
    # wall cupboards and a window
    out.append(cabinet(300, 560, y0 + 30, y0 + 170, "#EBA46C", "#8E4A22", 2))
    out.append(window(620, y0 + 50, 130, 110, "#86A85E"))
    out.append(table(800, 1030, lifted(w, 140), WOOD, WOOD_DARK, fy))
    out.append(rect(800, lifted(w, 140) - 4, 230, 10, "#DE6A4E", None, rx=4))  # table cloth edge
    return "".join(out)


def room_3():
    w = 3
    x0, y0, x1, fy = room_rect(w)
    out = [room_base(w, "#DDEFF5", "#B9DCE8", "#AEB8C2", "#67737F", "tiles", "#67737F")]
    out.append(shelf(1500, 1680, lifted(w, 300), "#E2E7EC", "#67737F"))
    out.append(window(1280, y0 + 50, 120, 110, None, "#67737F"))
    # bubbles
    for cx, cy, r in ((1720, y0 + 90, 18), (1760, y0 + 50, 12), (1440, y0 + 130, 14), (1830, y0 + 150, 10)):
        out.append(circle(cx, cy, r, "#FFFFFF", "#8FC4DA", 3))
    return "".join(out)


def room_2():
    w = 2
    x0, y0, x1, fy = room_rect(w)
    out = [room_base(w, "#DCEFE0", "#C3E2CB", "#C9C9B8", "#8E8E7A", "tiles", "#5E7F3F")]
    out.append(shelf(100, 250, lifted(w, 300), "#E2E7EC", "#67737F"))
    out.append(cabinet(735, 830, lifted(w, 100), fy, WOOD_LIGHT, WOOD_DARK, 1))
    out.append(window(560, y0 + 40, 90, 90, None))
    out.append(rect(300, fy - 40, 200, 40, "#9FC7A8"))  # mat
    return "".join(out)


def room_1():
    w = 1
    x0, y0, x1, fy = room_rect(w)
    out = [room_base(w, "#F1DFC0", "#E7CFA6", "#A89A88", "#7E7060", "wainscot")]
    # coat hooks with a hat and a scarf
    out.append(rect(1100, y0 + 90, 260, 16, WOOD, WOOD_DARK, 3, 4))
    for hx in (1140, 1230, 1320):
        out.append(circle(hx, y0 + 118, 8, WOOD_DARK))
    out.append(path("M 1205 %g q 25 -40 50 0 z" % (y0 + 150), "#8FC4DA", INK, 3))
    out.append(path("M 1310 %g l 20 0 l 0 110 l -20 10 z" % (y0 + 120), TOMATO, INK, 3))
    out.append(shelf(1770, 1960, lifted(w, 230)))
    # genkan step
    out.append(rect(x0, fy - 40, x1 - x0, 40, "#B9AC9A"))
    out.append(frame_picture(1500, y0 + 50, 120, 100, path(
        "M 1515 %g l 30 -40 l 25 25 l 20 -15 l 20 30 z" % (y0 + 140), LEAF, None)))
    out.append(plant(1985, fy, 100))
    return "".join(out)


def room_7():
    """The garden: sky, a fence, grass, the sun and a tree."""
    w = 7
    x0, y0, x1, fy = room_rect(w)
    out = ['<linearGradient id="gardenSky" x1="0" y1="0" x2="0" y2="1">'
           '<stop offset="0" stop-color="#A9D5E6"/><stop offset="1" stop-color="#E6F3F4"/>'
           '</linearGradient>',
           rect(x0, y0, x1 - x0, fy - y0, "url(#gardenSky)")]
    out.append(circle(x0 + 120, y0 + 110, 55, "#F8DC84", "#E6B437", 5))
    for cx, cy in ((560, y0 + 90), (880, y0 + 140)):
        out.append('<ellipse cx="%g" cy="%g" rx="80" ry="30" fill="#FFFFFF"/>' % (cx, cy))
        out.append('<ellipse cx="%g" cy="%g" rx="50" ry="34" fill="#FFFFFF"/>' % (cx - 30, cy - 18))
    # hills and a fence
    out.append(path("M %g %g Q %g %g %g %g Q %g %g %g %g L %g %g L %g %g Z" % (
        x0, fy - 120, x0 + 260, fy - 230, x0 + 520, fy - 140, x0 + 800, fy - 60, x1, fy - 150, x1, fy, x0, fy),
        "#BFD89A"))
    for x in range(int(x0) + 10, int(x1), 60):
        out.append(path("M %g %g l 0 -110 l 18 -20 l 18 20 l 0 110 z" % (x, fy - 20), PAPER, WOOD, 3))
    out.append(rect(x0, fy - 110, x1 - x0, 14, PAPER, WOOD, 3))
    out.append(rect(x0, fy - 60, x1 - x0, 14, PAPER, WOOD, 3))
    out.append(rect(x0, fy - 36, x1 - x0, 36, "#86A85E"))
    for x in range(int(x0) + 20, int(x1), 40):
        out.append(path("M %g %g l 6 -18 l 6 18" % (x, fy - 30), "none", LEAF_DARK, 3))
    return "".join(out)


def room_12():
    w = 12
    x0, y0, x1, fy = room_rect(w)
    out = [room_base(w, "#D9D6CF", "#C7C3BA", "#9C9A94", "#6E6C66", "tiles", "#67737F")]
    # pegboard with tools over the bench
    out.append(rect(1120, y0 + 190, 240, 150, "#D8AE7E", WOOD_DARK, 3, 4))
    for px in range(1136, 1350, 24):
        for py in range(int(y0) + 206, int(y0) + 330, 24):
            out.append(circle(px, py, 3, WOOD_DARK))
    out.append(desk(1120, 1360, lifted(w, 150), fy, "#8E6A48", "#5C4530"))
    # oil stain and a hanging lamp
    out.append('<ellipse cx="1880" cy="%g" rx="150" ry="14" fill="#8A877F"/>' % (fy - 14))
    out.append(line(1700, y0, 1700, y0 + 70, INK, 3))
    out.append(path("M 1670 %g l 60 0 l -12 -30 l -36 0 z" % (y0 + 100), "#E6B437", INK, 3))
    return "".join(out)


ROOM_DRAWERS = {1: room_1, 2: room_2, 3: room_3, 4: room_4, 5: room_5, 6: room_6, 7: room_7,
                8: room_8, 9: room_9, 10: room_10, 11: room_11, 12: room_12}


def room_group(w):
    x0, y0, x1, y1 = room_rect(w)
    return ('<clipPath id="clip_room_%d"><rect x="%g" y="%g" width="%g" height="%g"/></clipPath>'
            '<g id="room_%d" clip-path="url(#clip_room_%d)">%s</g>\n' % (
                w, x0, y0, x1 - x0, y1 - y0, w, w, ROOM_DRAWERS[w]()))


# ---------------------------------------------------------------- shell, roof and front

BODY = "#E9C995"
BODY_DARK = "#9C6B3E"


def shell():
    out = ['<clipPath id="clip_attic"><polygon points="30,%g %g,70 %g,%g"/></clipPath>' % (
        ROOF_BASE, CENTER[0], W - 30, ROOF_BASE), '<g clip-path="url(#clip_attic)">']
    # attic under the roof
    out.append(poly([(30, ROOF_BASE), (CENTER[0], 70), (W - 30, ROOF_BASE)], "#C9A173"))
    for x in range(200, W, 260):
        yl = ROOF_BASE - (ROOF_BASE - 70) * (1 - abs(x - CENTER[0]) / (CENTER[0] - 30))
        out.append(line(x, ROOF_BASE, x, max(yl, 90), "#9C6B3E", 10))
    out.append(line(60, ROOF_BASE - 150, W - 60, ROOF_BASE - 150, "#9C6B3E", 10))
    out.append(circle(CENTER[0], 250, 60, SKY_LIGHT, "#7E5430", 10))
    out.append(line(CENTER[0] - 60, 250, CENTER[0] + 60, 250, "#7E5430", 6))
    out.append(line(CENTER[0], 190, CENTER[0], 310, "#7E5430", 6))
    for bx, by, bw, bh in ((420, ROOF_BASE - 90, 120, 90), (560, ROOF_BASE - 60, 80, 60), (1560, ROOF_BASE - 80, 110, 80)):
        out.append(rect(bx, by, bw, bh, "#D8AE7E", WOOD_DARK, 4, 4))
        out.append(line(bx + bw / 2, by, bx + bw / 2, by + bh, WOOD_DARK, 3))
    out.append("</g>")
    # the body: outer and inner walls, the slabs between the rows
    out.append(rect(0, ROOF_BASE, W, GROUND - ROOF_BASE, BODY, BODY_DARK, 6))
    for r in range(5):
        y = floor_y(r)
        out.append(rect(0, y, W, SLAB, "#B98A5E", BODY_DARK, 4))
        out.append(line(10, y + SLAB / 2, W - 10, y + SLAB / 2, BODY_DARK, 3, ' stroke-dasharray="30 24"'))
    # the beam between the floors
    out.append(rect(0, floor_y(1) - 4, W, SLAB + 8, "#8E6A48", "#5C4530", 4))
    # the front yard: a lawn with a stone path, flowers, bushes and a mailbox
    out.append(rect(0, GROUND, W, H - GROUND, "#A3C57E"))
    out.append(rect(0, GROUND, W, 36, LEAF, LEAF_DARK, 4))
    out.append(path("M 1480 %g L 1640 %g L 1760 %g L 1360 %g Z" % (GROUND + 36, GROUND + 36, H, H), "#E7D7BC"))
    for k, y in enumerate(range(GROUND + 70, H, 70)):
        out.append('<ellipse cx="%g" cy="%g" rx="46" ry="14" fill="#CDBB9C"/>' % (1560 + (k % 2) * 24 - 12, y))
    for x in range(60, W, 150):
        if 1300 < x < 1800:
            continue
        out.append(circle(x, GROUND + 120, 44, "#7FA35A", "#4F6E33", 4))
        out.append(circle(x + 40, GROUND + 110, 34, "#8FB266", "#4F6E33", 4))
        for dx, col in ((-20, TOMATO), (10, GOLD), (46, "#F3B6A0")):
            out.append(circle(x + dx, GROUND + 100 + (dx % 3) * 6, 8, col, INK, 2))
    for x in range(30, W, 70):
        out.append(path("M %g %g l 8 -22 l 8 22" % (x, H - 20), "none", LEAF_DARK, 3))
    out.append(rect(1850, GROUND + 60, 16, 150, WOOD_DARK))
    out.append(rect(1810, GROUND + 20, 96, 60, TOMATO, "#8E3A24", 4, 14))
    out.append(rect(1826, GROUND + 44, 64, 8, "#8E3A24"))
    return "".join(out)


def roof():
    out = []
    apex = (CENTER[0], 20)
    eave = ROOF_BASE + 24
    # chimney behind the roof
    out.append(rect(1500, 120, 110, 200, "#B9553A", "#7A3321", 6, 4))
    out.append(rect(1488, 104, 134, 30, "#C8733A", "#7A3321", 6, 4))
    out.append(poly([(0, eave), apex, (W, eave)], "#C9583A", "#7A3321", 8))
    # rows of tiles
    for k in range(1, 9):
        y = apex[1] + (eave - apex[1]) * k / 9
        half = (W / 2) * k / 9
        out.append(line(apex[0] - half, y, apex[0] + half, y, "#A8432B", 5))
        for x in range(int(apex[0] - half) + 40, int(apex[0] + half) - 20, 80):
            out.append(path("M %g %g q 20 18 40 0" % (x, y), "none", "#A8432B", 4))
    out.append(circle(CENTER[0], 250, 60, SKY_LIGHT, "#7E5430", 10))
    out.append(line(CENTER[0] - 60, 250, CENTER[0] + 60, 250, "#7E5430", 6))
    out.append(line(CENTER[0], 190, CENTER[0], 310, "#7E5430", 6))
    out.append(rect(0, eave - 24, W, 28, "#8E3A24", "#5C2416", 6, 8))
    return "".join(out)


FRONT_ROWS = [(0,), (1,), (2,), (3,), (4, 5)]


def front(k):
    """Front wall k (0..4): the facade of its rows, with windows, the door and the garage door."""
    rows = FRONT_ROWS[k]
    y0 = row_top(rows[0])
    y1 = GROUND if rows[-1] == 5 else row_top(rows[-1]) + ROW_H
    colour = "#F3DDAE" if rows[0] <= 1 else ("#EEC892" if rows[0] <= 3 else "#E3B17E")
    line_col = "#C9A06A"
    out = [rect(0, y0, W, y1 - y0, colour, BODY_DARK, 6)]
    for y in range(int(y0) + 40, int(y1), 40):
        out.append(line(8, y, W - 8, y, line_col, 3))
    for r in rows:
        top = row_top(r)
        if r == 5:
            # garden hedge and gate, garage door
            out.append(rect(0, top, 1096, GROUND - top, "#7FA35A", "#4F6E33", 6, 30))
            for cx in range(60, 1096, 110):
                out.append(circle(cx, top + 40, 60, "#8FB266", "#4F6E33", 5))
            out.append(rect(420, top + 180, 240, GROUND - top - 180, PAPER, WOOD, 5, 8))
            for x in range(440, 660, 40):
                out.append(line(x, top + 190, x, GROUND - 10, WOOD, 5))
            out.append(rect(1200, top + 80, 800, GROUND - top - 80, "#C7C3BA", "#67737F", 6, 6))
            for y in range(int(top) + 110, GROUND, 40):
                out.append(line(1210, y, 1990, y, "#8A877F", 4))
            out.append(rect(1560, GROUND - 60, 80, 20, "#67737F", None, rx=6))
            continue
        if r == 4:
            # the front door with a porch roof and the toilet's small window
            out.append(rect(1470, top + 170, 180, ROW_H - SLAB - 170, "#8E4A22", "#5C2416", 6, 10))
            out.append(rect(1490, top + 190, 140, 120, "#A85E32", "#5C2416", 4, 6))
            out.append(circle(1620, top + 360, 10, GOLD, GOLD, 2))
            out.append(poly([(1420, top + 170), (1560, top + 90), (1700, top + 170)], "#C9583A", "#7A3321", 6))
            out.append(rect(1430, top + ROW_H - SLAB - 20, 260, 24, "#B9AC9A", "#7E7060", 4))
            out.append(window(360, top + 120, 120, 120, None))
            out.append(window(1000, top + 120, 180, 160, "#F1DFC0"))
            out.append(window(1840, top + 120, 180, 160, "#F1DFC0"))
            continue
        for (x0, x1) in ((40, 1044), (1068, 2072)):
            wx = [x0 + (x1 - x0) * 0.25, x0 + (x1 - x0) * 0.75]
            for cx in wx:
                out.append(window(cx - 100, top + 120, 200, 190,
                                  ("#F3B6A0", "#9FC7A8", "#E8C07A", "#D98F8F")[(r + int(cx)) % 4]))
                out.append(rect(cx - 120, top + 320, 240, 18, WOOD, WOOD_DARK, 3, 4))
                if r == 2:
                    out.append(plant(cx - 60, top + 320, 60, TOMATO))
    return "".join(out)


LINE = re.compile(r'<line x1="([^"]*)" y1="([^"]*)" x2="([^"]*)" y2="([^"]*)" ([^>]*)/>')
LINE_RUN = re.compile(r'(?:<line [^>]*/>){2,}')


def merge_lines(svg):
    """Runs of consecutive lines with one stroke become one path of as many segments: the same
    picture (the segments do not overlap), and far fewer elements for every reader of the drawing
    to parse. Dashed lines stay as they are (a dash pattern would run on across segments)."""
    def merge(run):
        out, style, segments = [], None, []

        def flush():
            if len(segments) == 1:
                out.append('<line x1="%s" y1="%s" x2="%s" y2="%s" %s/>' % (segments[0] + (style,)))
            elif segments:
                d = "".join("M%s %sL%s %s" % seg for seg in segments)
                out.append('<path d="%s" fill="none" %s/>' % (d, style))
        for m in LINE.finditer(run.group(0)):
            if m.group(5) != style or "dasharray" in style:
                flush()
                style, segments = m.group(5), []
            segments.append(m.groups()[:4])
        flush()
        return "".join(out)
    return LINE_RUN.sub(merge, svg)


def house_svg():
    parts = ['<?xml version="1.0" encoding="UTF-8"?>\n',
             '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d" width="%d" height="%d">\n' % (W, H, W, H),
             '  <!-- Generated by tools/make_house.py: edit the script, not this file. The house\n'
             '       view\'s house, in house-clip units (0..2112 x 0..3696). -->\n',
             '<g id="shell">%s</g>\n' % merge_lines(shell()),
             '<g id="floor_2">\n']
    for w in sorted(UPSTAIRS):
        parts.append(merge_lines(room_group(w)))
    parts.append('</g>\n<g id="floor_1">\n')
    for w in sorted(set(ROOMS) - UPSTAIRS):
        parts.append(merge_lines(room_group(w)))
    parts.append('</g>\n')
    parts.append('<g id="roof">%s</g>\n' % merge_lines(roof()))
    for k in range(len(FRONT_ROWS)):
        parts.append('<g id="front_%d">%s</g>\n' % (k + 1, merge_lines(front(k))))
    parts.append('</svg>\n')
    return "".join(parts)


def scene_svg():
    return """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" viewBox="-400 -400 1440 1920" width="1440" height="1920">
  <!-- Generated by tools/make_house.py. The house view's backdrop (covering every screen ratio)
       and its back button, centred on its origin. -->
  <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#BFE0EC"/><stop offset="0.75" stop-color="#FFF4E0"/>
  </linearGradient>
  <g id="backdrop">
    <rect x="-400" y="-400" width="1440" height="1920" fill="url(#sky)"/>
    <ellipse cx="60" cy="160" rx="120" ry="40" fill="#FFFFFF" fill-opacity="0.8"/>
    <ellipse cx="20" cy="135" rx="70" ry="45" fill="#FFFFFF" fill-opacity="0.8"/>
    <ellipse cx="600" cy="280" rx="130" ry="42" fill="#FFFFFF" fill-opacity="0.8"/>
    <ellipse cx="640" cy="250" rx="80" ry="48" fill="#FFFFFF" fill-opacity="0.8"/>
    <path d="M -400 1000 Q -100 900 200 990 Q 500 1080 1040 960 L 1040 1520 L -400 1520 Z" fill="#BFD89A"/>
    <path d="M -400 1100 Q 100 1040 400 1100 Q 700 1160 1040 1080 L 1040 1520 L -400 1520 Z" fill="#A3C57E"/>
  </g>
  <g id="back_button">
    <rect x="-78" y="-32" width="156" height="70" rx="32" fill="#8E4A22"/>
    <rect x="-78" y="-38" width="156" height="68" rx="32" fill="#EE9A5C" stroke="#8E4A22" stroke-width="2.5"/>
    <rect x="-60" y="-31" width="120" height="11" rx="5.5" fill="#FFFFFF" fill-opacity="0.35"/>
    <path d="M -46 -4 l 20 -18 l 0 11 l 18 0 l 0 14 l -18 0 l 0 11 z" fill="#FFFBF3" stroke="#8E4A22" stroke-width="2" stroke-linejoin="round"/>
  </g>
</svg>
"""


# ---------------------------------------------------------------- symbols

HOUSE_CLIP = "部屋_家が開くアニメ_完成_104"

WALL_STARTS_OPEN = {2: 8, 3: 9, 4: 10, 5: 11, 6: 12}
WALL_STARTS_CLOSE = {6: 31, 5: 33, 4: 35, 3: 37, 2: 39}


def view_sym(lay):
    out = []
    out.append("# Generated by tools/make_house.py: edit the script, not this file.\n")
    out.append("# The house view: the scene, the house clip with its floors and markers, the marker symbol.\n")
    out.append("# House-clip units: the house spans 0..2112 x 0..3696, its centre (1056, 1848) is _center.\n\n")
    out.append("clip ViewScene class=ViewScene\n")
    out.append("  layer _ svg=view/scene.svg#backdrop backdrop=1\n")
    out.append("  layer zoomMc symbol=ViewZoom\n")
    out.append("  layer back_btn symbol=ViewBack\n    key 1 x=100 y=64\n\n")
    out.append("# The holder of the house, at (0, 0), unscaled.\n")
    out.append("clip ViewZoom\n")
    out.append('  layer _anim symbol="%s"\n' % HOUSE_CLIP)
    out.append("  layer _center empty\n    key 1 x=%d y=%d\n\n" % CENTER)
    out.append("# The back button, centred on its origin.\n")
    out.append("clip ViewBack\n")
    out.append("  layer _ svg=view/scene.svg#back_button\n")
    out.append('  layer label text=Back box=-16,-27,90,40 size=28 bold=1 color=paper align=center\n\n')
    out.append("# The house clip: 1-6 closed, the roof lifts away from 7 (the opening sound) and the front\n")
    out.append("# walls fade out one after another; 27 rests open (its script hides ie_1..ie_6 and stops);\n")
    out.append("# 29 shows them again, the walls fade back in from the bottom up and the roof lands from 40\n")
    out.append("# (the closing sound); 55 rests closed. Code and scripts set the layers' visibility; the\n")
    out.append("# timeline keys only their alpha, scale and position.\n")
    out.append('clip "%s" frames=55\n' % HOUSE_CLIP)
    out.append("  layer _haikei svg=view/house.svg#shell\n")
    out.append("  layer f_1 symbol=HouseFloor1\n")
    out.append("  layer f_2 symbol=HouseFloor2\n")
    out.append("  layer ie_1 svg=view/house.svg#roof\n")
    out.append("    key 1 y=0 a=1\n    key 7 y=0 a=1 tween=in\n    key 20 y=-160 a=0\n")
    out.append("    key 40 y=-160 a=0 tween=out\n    key 50 y=0 a=1\n")
    for k in range(2, 7):
        rows = FRONT_ROWS[k - 2]
        y0 = row_top(rows[0])
        y1 = GROUND if rows[-1] == 5 else row_top(rows[-1]) + ROW_H
        cx, cy = W / 2, (y0 + y1) / 2
        o, c = WALL_STARTS_OPEN[k], WALL_STARTS_CLOSE[k]
        out.append("  layer ie_%d svg=view/house.svg#front_%d reg=%g,%g\n" % (k, k - 1, cx, cy))
        out.append("    key 1 x=%g y=%g a=1 scale=1\n" % (cx, cy))
        out.append("    key %d x=%g y=%g a=1 scale=1 tween=in\n" % (o, cx, cy))
        out.append("    key %d x=%g y=%g a=0 scale=1.06\n" % (o + 10, cx, cy))
        out.append("    key %d x=%g y=%g a=0 scale=1.06 tween=out\n" % (c, cx, cy))
        out.append("    key %d x=%g y=%g a=1 scale=1\n" % (c + 10, cx, cy))
    out.append("\n")
    for f, rooms in ((1, sorted(set(ROOMS) - UPSTAIRS)), (2, sorted(UPSTAIRS))):
        out.append("# Floor f_%d: its rooms and the markers of their stages (each at the stage's standing point).\n" % f)
        out.append("clip HouseFloor%d\n" % f)
        out.append("  layer _ svg=view/house.svg#floor_%d\n" % f)
        for w in rooms:
            for s in range(1, 6):
                mx, my = lay[(w, s)]["marker"]
                out.append("  layer mc_%d_%d symbol=HirakuHako\n    key 1 x=%g y=%g\n" % (w, s, mx, my))
        out.append("\n")
    out.append("# One stage in the house; its content is made by code. Origin at the standing point.\n")
    out.append("clip HirakuHako class=HirakuHako\n")
    return "".join(out)


# ---------------------------------------------------------------- stage tables

def update_table(path, lay):
    with open(path, "rb") as f:
        data = f.read().decode("utf-8")
    eol = "\r\n" if "\r\n" in data else "\n"
    lines = data.split(eol)
    out = []
    for i, ln in enumerate(lines):
        cells = ln.split("\t")
        if i > 0 and len(cells) == 15 and "_" in cells[0]:
            w, s = (int(p) for p in cells[0].split("_"))
            for c, v in zip(range(9, 14), lay[(w, s)]["cells"]):
                cells[c] = fmtn(v)
        out.append("\t".join(cells))
    with open(path, "wb") as f:
        f.write(eol.join(out).encode("utf-8"))


def main():
    build = os.path.join(ROOT, "build")
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "--build":
        build = args[1]
    elif args:
        print(__doc__)
        return 2
    sizes = read_sizes(build)
    lay = layout(sizes)
    if not check_layout(lay):
        return 1
    os.makedirs(os.path.join(ROOT, "assets", "view"), exist_ok=True)
    with open(os.path.join(ROOT, "assets", "view", "house.svg"), "w", encoding="utf-8") as f:
        f.write(house_svg())
    with open(os.path.join(ROOT, "assets", "view", "scene.svg"), "w", encoding="utf-8") as f:
        f.write(scene_svg())
    with open(os.path.join(ROOT, "assets", "symbols", "view.sym"), "w", encoding="utf-8") as f:
        f.write(view_sym(lay))
    for name in ("stage.txt", "stage_en.txt"):
        update_table(os.path.join(ROOT, "textfile", name), lay)
    return 0


if __name__ == "__main__":
    sys.exit(main())
