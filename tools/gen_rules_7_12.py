"""Stage drawings and part-rule tables of rooms 7 to 12.

Each stage is described once, part by part: its drawing (flat shapes, back to front), the slots it
rests on, the slots that close it off, and its twins. From that description this writes

    assets/stages/<w>_<s>.svg        for rooms 7 to 12 (five stages each)
    textfile/rinsetu_<w>.txt         for rooms 7 to 12

which are its output: change the description here and run it again, never edit them by hand.
Each object is scaled and moved so that it stands on (0, 0), centred, inside the outline area. The
measurements and the rules are the game's own, through the built tools: `content_check
--object-size` measures each object's ink box, `hint_order` gives the build order the hint
priorities follow, and `content_check --room W` checks every written room (build order, refusal
groups that can bite, twins far enough apart, sizes, placement).

    python3 tools/gen_rules_7_12.py [--build DIR] [--root DIR] [ROOM...]

--build  the build folder holding content_check and hint_order (default: build/ of the source tree)
--root   the folder receiving assets/stages/ and textfile/ (default: the source tree; the stage
         table textfile/stage.txt must be there for the check)
ROOM     rooms to write (default: 7 to 12)
"""

import math
import os
import subprocess
import tempfile

# ---------------------------------------------------------------- palette
CREAM = "#f6ecd4"
CREAM2 = "#efe0c0"
PAPER = "#fbf5e8"
WOOD = "#b87a46"
WOOD_L = "#d39d62"
WOOD_D = "#8a5530"
WOOD_DD = "#6b3f22"
OAK = "#c9955c"
TAN = "#e2c08e"
RED = "#c8553d"
RED_D = "#a2402d"
ORANGE = "#e08a3c"
MUSTARD = "#e2b040"
GOLD = "#d9a93a"
COPPER = "#c07840"
SILVER = "#bdb8ae"
STEEL = "#9a968f"
DARK = "#5b4a3e"
CHAR = "#45392f"
GREEN = "#6f9a55"
GREEN_D = "#557a40"
LEAF = "#8db563"
SAGE = "#a8b98a"
TEAL = "#5f9a95"
BLUE = "#7fa3b3"
BLUE_D = "#5d8294"
SKY = "#bcd6da"
PINK = "#e3a0a0"
ROSE = "#d9707a"
PLUM = "#9a6a8a"
WHITE = "#fffaf0"
SOIL = "#7a5236"
GLASS = "#cfe3e0"


def _hex(c):
    return tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))


def shade(c, f):
    r, g, b = _hex(c)
    return "#%02x%02x%02x" % tuple(max(0, min(255, int(v * f))) for v in (r, g, b))


def tint(c, f):
    r, g, b = _hex(c)
    return "#%02x%02x%02x" % tuple(int(v + (255 - v) * f) for v in (r, g, b))


def num(v):
    v = round(v, 2)
    if v == int(v):
        return str(int(v))
    return ("%.2f" % v).rstrip("0").rstrip(".")


SW = 3  # outline width


class El:
    def __init__(self, svg, box):
        self.svg = svg
        self.box = box  # (x0, y0, x1, y1)


def _style(fill, stroke, sw):
    if fill is None:
        fill = "none"
    if stroke is None:
        stroke = shade(fill, 0.7) if fill != "none" else "none"
    s = 'fill="%s"' % fill
    if stroke != "none" and sw > 0:
        s += ' stroke="%s" stroke-width="%s" stroke-linejoin="round"' % (stroke, num(sw))
    return s


def _grow(box, m):
    return (box[0] - m, box[1] - m, box[2] + m, box[3] + m)


def rect(x, y, w, h, fill, rx=0, stroke=None, sw=SW):
    a = ' rx="%s"' % num(rx) if rx else ""
    return El('<rect x="%s" y="%s" width="%s" height="%s"%s %s/>' % (num(x), num(y), num(w), num(h), a,
                                                                      _style(fill, stroke, sw)),
              _grow((x, y, x + w, y + h), sw / 2 if stroke != "none" else 0))


def crect(cx, cy, w, h, fill, rx=0, stroke=None, sw=SW):
    return rect(cx - w / 2, cy - h / 2, w, h, fill, rx, stroke, sw)


def circle(cx, cy, r, fill, stroke=None, sw=SW):
    return El('<circle cx="%s" cy="%s" r="%s" %s/>' % (num(cx), num(cy), num(r), _style(fill, stroke, sw)),
              _grow((cx - r, cy - r, cx + r, cy + r), sw / 2 if stroke != "none" else 0))


def ellipse(cx, cy, rx, ry, fill, stroke=None, sw=SW):
    return El('<ellipse cx="%s" cy="%s" rx="%s" ry="%s" %s/>' % (num(cx), num(cy), num(rx), num(ry),
                                                                _style(fill, stroke, sw)),
              _grow((cx - rx, cy - ry, cx + rx, cy + ry), sw / 2 if stroke != "none" else 0))


def _ptsbox(pts):
    xs = [p[0] for p in pts]
    ys = [p[1] for p in pts]
    return (min(xs), min(ys), max(xs), max(ys))


def poly(pts, fill, stroke=None, sw=SW):
    return El('<polygon points="%s" %s/>' % (" ".join("%s,%s" % (num(x), num(y)) for x, y in pts),
                                             _style(fill, stroke, sw)),
              _grow(_ptsbox(pts), sw / 2 if stroke != "none" else 0))


def path(cmds, fill, stroke=None, sw=SW, close=True):
    """cmds: list of tuples ('M'|'L'|'Q'|'C', coords...). Control points bound the box."""
    d = []
    pts = []
    for c in cmds:
        d.append(c[0] + " " + " ".join(num(v) for v in c[1:]))
        pts += [(c[i], c[i + 1]) for i in range(1, len(c), 2)]
    if close:
        d.append("Z")
    return El('<path d="%s" %s/>' % (" ".join(d), _style(fill, stroke, sw)),
              _grow(_ptsbox(pts), sw / 2 if stroke != "none" else 0))


def line(pts, color, width, cap="round"):
    """A plain stroke along pts (details, grain, seams)."""
    d = "M " + " L ".join("%s %s" % (num(x), num(y)) for x, y in pts)
    return El('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="%s" '
              'stroke-linejoin="round"/>' % (d, color, num(width), cap),
              _grow(_ptsbox(pts), width / 2))


def curve(cmds, color, width):
    d = []
    pts = []
    for c in cmds:
        d.append(c[0] + " " + " ".join(num(v) for v in c[1:]))
        pts += [(c[i], c[i + 1]) for i in range(1, len(c), 2)]
    return El('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" '
              'stroke-linejoin="round"/>' % (" ".join(d), color, num(width)),
              _grow(_ptsbox(pts), width / 2))


def tube(pts, width, color, edge=None):
    """A rounded bar along pts with a soft outline (frames, rods, handles)."""
    edge = edge or shade(color, 0.7)
    return [line(pts, edge, width + 2 * SW), line(pts, color, width)]


def ring(cx, cy, r, width, color, edge=None):
    edge = edge or shade(color, 0.7)
    return [circle(cx, cy, r, "none", edge, width + 2 * SW), circle(cx, cy, r, "none", color, width)]


def flat(*items):
    out = []
    for i in items:
        if isinstance(i, (list, tuple)):
            out += flat(*i)
        else:
            out.append(i)
    return out


def bbox(els):
    bs = [e.box for e in els]
    return (min(b[0] for b in bs), min(b[1] for b in bs), max(b[2] for b in bs), max(b[3] for b in bs))


def rot(pts, ang, cx, cy):
    a = math.radians(ang)
    ca, sa = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * ca - (y - cy) * sa, cy + (x - cx) * sa + (y - cy) * ca) for x, y in pts]


# ---------------------------------------------------------------- stages
class Part:
    def __init__(self, no, name, els, on, any_, block, block_all, like):
        self.no = no
        self.name = name
        self.els = els
        self.on = list(on)
        self.any = any_
        self.block = list(block)
        self.block_all = block_all
        self.like = like
        self.group = None
        self.prio = 0


class Stage:
    def __init__(self, w, s, name, count):
        self.w, self.s, self.name, self.count = w, s, name, count
        self.parts = []
        self.backdrop = None
        self.order = None  # optional explicit build order (part numbers)

    def part(self, name, *els, on=(), any=False, block=(), all=False, like=None):
        no = len(self.parts) + 1
        self.parts.append(Part(no, name, flat(*els), on, any, block, all, like))
        return no

    def __getitem__(self, no):
        return self.parts[no - 1]


def default_backdrop():
    return [rect(-300, -440, 600, 700, CREAM2, rx=36, stroke="none", sw=0)]


# ---------------------------------------------------------------- twins
def group_twins(st, place):
    """Twins and interchangeable groups: identical drawings, split so that a group's members lie
    apart (64 units in x or y); content_check judges the result (C.1 to C.4)."""
    sc, tx, ty = place

    def tr(b):
        return (b[0] * sc + tx, b[1] * sc + ty, b[2] * sc + tx, b[3] * sc + ty)
    boxes = {p.no: tr(bbox(p.els)) for p in st.parts}

    def far(a, b):
        ba, bb = boxes[a], boxes[b]
        return abs(ba[0] - bb[0]) >= 64 or abs(ba[1] - bb[1]) >= 64
    fam = {}
    for p in st.parts:
        p.group = None
        if p.like:
            fam.setdefault(p.like, [p.like]).append(p.no)
    for members in fam.values():
        subs = []
        for m in members:
            for g in subs:
                if len(g) < 5 and all(far(m, q) for q in g):
                    g.append(m)
                    break
            else:
                subs.append([m])
        for g in subs:
            if len(g) > 1:
                for m in g:
                    st[m].group = g


# ---------------------------------------------------------------- the game's tools
BUILD = None  # set by main()


def tool(name, *args):
    exe = os.path.join(BUILD, name)
    if not os.path.exists(exe):
        raise SystemExit("%s is not built (cmake --build %s --target %s)" % (exe, BUILD, name))
    return subprocess.run([exe] + [str(a) for a in args], capture_output=True, text=True)


def hint_order(table_path, st):
    """The build order of the written table, as hint_order reads it with the game's slot rules."""
    r = tool("hint_order", table_path, st.w, st.s, len(st.parts))
    if r.returncode != 0:
        raise SystemExit("%d_%d: no build order (placed %s)%s" % (st.w, st.s, r.stdout.strip(), r.stderr))
    return [int(v) for v in r.stdout.split()]


def svg_text(st, place):
    sc, tx, ty = place
    m = 'transform="matrix(%s 0 0 %s %s %s)"' % (num(sc) if sc == 1 else "%.4f" % sc, num(sc) if sc == 1 else "%.4f" % sc,
                                               num(tx), num(ty))
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<svg xmlns="http://www.w3.org/2000/svg" viewBox="-320 -460 640 730" width="640" height="730">',
           '  <!-- %s: %d parts, back to front; the object stands on (0, 0) -->' % (st.name, len(st.parts))]
    out.append('  <g id="backdrop">')
    out.append('    <rect x="-304" y="-452" width="608" height="560" rx="36" fill="%s"/>' % CREAM2)
    out.append('    <ellipse cx="0" cy="0" rx="%s" ry="12" fill="%s"/>' % (num(min(300, 0.5 * st.width + 16)), shade(CREAM2, 0.9)))
    out.append("  </g>")
    for p in st.parts:
        out.append('  <g id="part_%d"><!-- %s -->' % (p.no, p.name))
        els = p.els
        if p.like:
            # a twin is its family's first drawing moved by whole pixels, so both rasterise alike
            base = st[p.like]
            bb, pb = bbox(base.els), bbox(p.els)
            ox, oy = round(sc * (pb[0] - bb[0])), round(sc * (pb[1] - bb[1]))
            els = base.els
            out.append('    <g transform="translate(%d %d)">' % (ox, oy))
        else:
            out.append('    <g>')
        out.append('      <g %s>' % m)
        out += ["        " + e.svg for e in els]
        out.append("      </g>")
        out.append("    </g>")
        out.append("  </g>")
    out.append("</svg>")
    return "\n".join(out) + "\n"


def header(w):
    adj = "親番号" if w == 10 else "隣接番号"
    return (["番号", "パーツ名", "拒否andor"] + [adj] * 10 + ["例外"] * 5 + ["使いまわし", "拒否andor"] + ["拒否"] * 5 +
            ["拒否andor"] + ["拒否"] * 5 + ["優先度"])


def rule_rows(st):
    rows = []
    for p in st.parts:
        c = ["%d_%d_%d" % (st.w, st.s, p.no), p.name]
        c.append(str(0 if not p.on else (200 if p.any else 100)))
        c += [str(v) for v in (p.on + [0] * 10)[:10]]
        others = [q for q in (p.group or []) if q != p.no]
        c += [str(v) for v in (others + [0] * 5)[:5]]
        c.append(str(p.group[0] if p.group and p.group[0] != p.no else 0))
        c.append(str(0 if not p.block else (100 if p.block_all else 200)))
        c += [str(v) for v in (p.block + [0] * 5)[:5]]
        c += ["0"] * 6
        c.append(str(p.prio))
        assert len(c) == 32 and all(x != "" and "\t" not in x for x in c)
        rows.append(c)
    return rows


def write_room(root, w, room_name, stages):
    table = os.path.join(root, "textfile/rinsetu_%d.txt" % w)

    def write_table():
        lines = ["\t".join(header(w)), "\t".join(["%d_0_1" % w, room_name] + ["0"] * 30)]
        for st in stages:
            lines += ["\t".join(r) for r in rule_rows(st)]
        with open(table, "w", encoding="utf-8", newline="") as f:
            f.write("\r\n".join(lines) + "\r\n")

    for st in stages:
        place = placement(st)
        x0, y0, x1, y1 = st.measured
        st.width = (x1 - x0) * place[0]
        group_twins(st, place)
        for p in st.parts:
            p.prio = 0
        drawing = os.path.join(root, "assets/stages/%d_%d.svg" % (st.w, st.s))
        with open(drawing, "w", encoding="utf-8") as f:
            f.write(svg_text(st, place))
        # Twins are drawn at whole-pixel offsets: what the rounding moved off the origin is measured
        # on the written drawing and taken out (ink boxes are whole pixels, so an odd width leaves
        # the centre half a pixel off).
        x0, y0, x1, y1 = object_box(drawing, st)
        dx, dy = -(x0 + x1) / 2, -y1
        dx = dx if abs(dx) > 1 else 0
        dy = dy if abs(dy) > 0.25 else 0
        if dx or dy:
            place = (place[0], place[1] + dx, place[2] + dy)
            with open(drawing, "w", encoding="utf-8") as f:
                f.write(svg_text(st, place))
    # The priorities follow the build order of the rules as written.
    write_table()
    for st in stages:
        order = list(st.order) if st.order else hint_order(table, st)
        for i, k in enumerate(order):
            st[k].prio = i + 1
    write_table()
    r = tool("content_check", "--root", root, "--room", w)
    print(r.stdout, end="")
    print(r.stderr, end="")
    return r.returncode == 0


def text(x, y, s, size, fill, weight="bold", anchor="middle"):
    """Short labels only; the box is an estimate (DejaVu Sans)."""
    w = 0.68 * size * len(s)
    x0 = x - w / 2 if anchor == "middle" else x
    return El('<text x="%s" y="%s" font-family="DejaVu Sans" font-size="%s" font-weight="%s" text-anchor="%s" '
              'fill="%s">%s</text>' % (num(x), num(y), num(size), weight, anchor, fill, s),
              (x0, y - 0.75 * size, x0 + w, y + 0.2 * size))


def shift(pts, dx, dy):
    return [(x + dx, y + dy) for x, y in pts]


# ---------------------------------------------------------------- placement on the origin
def measure(st):
    """The true ink box (x0, y0, x1, y1) of the parts, in user units, as content_check measures it."""
    body = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="-400 -700 800 1100" width="800" height="1100">']
    for p in st.parts:
        body.append('<g id="part_%d">' % p.no)
        body += [e.svg for e in p.els]
        body.append("</g>")
    body.append("</svg>")
    with tempfile.TemporaryDirectory() as d:
        src = os.path.join(d, "m.svg")
        with open(src, "w", encoding="utf-8") as f:
            f.write("\n".join(body))
        return object_box(src, st)


def object_box(svg_path, st):
    """(x0, y0, x1, y1) of the union of the drawing's part groups, from content_check."""
    r = tool("content_check", "--object-size", svg_path)
    if r.returncode != 0:
        raise SystemExit("%d_%d: cannot measure: %s" % (st.w, st.s, r.stderr.strip()))
    x, y, w, h = (float(v) for v in r.stdout.split())
    return (x, y, x + w, y + h)


MAX_W, MAX_H = 590, 446


def placement(st):
    """Scale and shift that make the object stand on the origin, centred, inside the outline area."""
    x0, y0, x1, y1 = st.measured = measure(st)
    s = min(1.0, MAX_W / (x1 - x0), MAX_H / (y1 - y0))
    return s, -s * (x0 + x1) / 2, -s * y1


def star(cx, cy, r, fill, k=0.45):
    return poly([(cx + r * (1 if i % 2 == 0 else k) * math.cos(math.radians(-90 + i * 36)),
                  cy + r * (1 if i % 2 == 0 else k) * math.sin(math.radians(-90 + i * 36))) for i in range(10)], fill)


def petals(cx, cy, r_in, r_out, n, fill, rot0=0):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot0 + i * 180 / n)
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts, fill)


def leaf(x, y, dx, dy, fill=LEAF):
    # a pointed leaf from (x, y) toward (x+dx, y+dy)
    nx, ny = -dy * 0.35, dx * 0.35
    return path([("M", x, y), ("Q", x + dx / 2 + nx, y + dy / 2 + ny, x + dx, y + dy),
                 ("Q", x + dx / 2 - nx, y + dy / 2 - ny, x, y)], fill)


# ================================================================ room 7
ROOM_7 = "Garden"


def petals(cx, cy, r_in, r_out, n, fill, rot0=0):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot0 + i * 180 / n)
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts, fill)


def leaf(x, y, dx, dy, fill=LEAF):
    # a pointed leaf from (x, y) toward (x+dx, y+dy)
    nx, ny = -dy * 0.35, dx * 0.35
    return path([("M", x, y), ("Q", x + dx / 2 + nx, y + dy / 2 + ny, x + dx, y + dy),
                 ("Q", x + dx / 2 - nx, y + dy / 2 - ny, x, y)], fill)


# ------------------------------------------------------------------ 7_1 Flower Bed
def flower_bed():
    st = Stage(7, 1, "Flower Bed", 13)

    def sunflower(x):
        return [tube([(x, 125), (x, -250)], 12, GREEN),
                leaf(x, 10, -70, -30), leaf(x, -60, 70, -35),
                petals(x, -300, 40, 72, 14, MUSTARD), circle(x, -300, 34, WOOD_D),
                circle(x - 10, -310, 6, WOOD_DD, stroke="none"), circle(x + 12, -296, 6, WOOD_DD, stroke="none")]

    def tulip(x):
        return [tube([(x, 125), (x, -20)], 10, GREEN), leaf(x, 90, -40, -90), leaf(x, 60, 38, -80),
                path([("M", x - 34, -70), ("L", x - 20, -40), ("Q", x, -18, x + 20, -40), ("L", x + 34, -70),
                      ("L", x + 16, -52), ("L", x, -80), ("L", x - 16, -52)], RED)]

    def bush(x):
        return [circle(x - 40, 90, 48, GREEN_D), circle(x + 40, 90, 48, GREEN_D), circle(x, 55, 56, GREEN),
                circle(x - 18, 40, 9, PINK), circle(x + 26, 70, 9, PINK), circle(x - 40, 95, 9, PINK)]

    def fence(x0):
        els = [rect(x0, 160, 190, 18, WOOD_L, rx=4), rect(x0, 205, 190, 18, WOOD_L, rx=4)]
        for i in range(4):
            px = x0 + 12 + i * 45
            els.append(poly([(px, 240), (px, 135), (px + 17, 115), (px + 34, 135), (px + 34, 240)], WHITE))
        return els

    st.part("soil bed", path([("M", -285, 230), ("L", -285, 110), ("Q", -280, 62, -200, 60), ("L", 200, 60),
                              ("Q", 280, 62, 285, 110), ("L", 285, 230)], SOIL),
            [ellipse(x, 100, 16, 7, shade(SOIL, 0.85), stroke="none") for x in (-200, -60, 70, 210)])
    s1 = st.part("sunflower", sunflower(-190), on=[1])
    st.part("sunflower", sunflower(0), on=[1], like=s1)
    st.part("sunflower", sunflower(190), on=[1], like=s1)
    t1 = st.part("tulip", tulip(-95), on=[1], block=[10, 11])
    st.part("tulip", tulip(95), on=[1], block=[11, 12], like=t1)
    b1 = st.part("bush", bush(-200), on=[1], block=[10])
    st.part("bush", bush(200), on=[1], block=[12], like=b1)
    st.part("brick edging", [rect(-285 + i * 57, 196, 57, 34, RED if i % 2 else shade(RED, 0.9), rx=4)
                             for i in range(10)], on=[1])
    f1 = st.part("picket fence", fence(-285), on=[9])
    st.part("picket fence", fence(-95), on=[9], block=[13], like=f1)
    st.part("picket fence", fence(95), on=[9], block=[13], like=f1)
    st.part("watering can",
            path([("M", 100, 185), ("L", 40, 150), ("L", 46, 140), ("L", 108, 170)], SKY),
            ellipse(38, 144, 14, 8, SKY),
            rect(100, 160, 90, 92, BLUE, rx=10),
            curve([("M", 180, 170), ("Q", 230, 165, 215, 220), ("Q", 205, 240, 188, 236)], BLUE_D, 10),
            curve([("M", 115, 160), ("Q", 145, 120, 175, 160)], BLUE_D, 9), on=[1])
    return st


# ------------------------------------------------------------------ 7_2 Bicycle
def bicycle():
    st = Stage(7, 2, "Bicycle", 18)
    R = 94
    B, F, C = (-170, 150), (170, 150), (-10, 150)
    S, H1, H2 = (-55, -15), (112, -35), (126, 25)

    def wheel(x):
        y = B[1]
        els = ring(x, y, R, 16, CHAR)
        els += [circle(x, y, R - 15, "none", SILVER, 4)]
        for i in range(8):
            a = math.radians(i * 22.5)
            els.append(line([(x - (R - 14) * math.cos(a), y - (R - 14) * math.sin(a)),
                             (x + (R - 14) * math.cos(a), y + (R - 14) * math.sin(a))], STEEL, 3))
        els.append(circle(x, y, 13, SILVER))
        return els

    w1 = st.part("rear wheel", wheel(B[0]))
    st.part("front wheel", wheel(F[0]), like=w1)
    st.part("rear mudguard", curve([("M", B[0] - 108, B[1] + 10), ("Q", B[0] - 112, B[1] - 112, B[0] + 10, B[1] - 110)],
                                   shade(CREAM, 0.7), 18),
            curve([("M", B[0] - 108, B[1] + 10), ("Q", B[0] - 112, B[1] - 112, B[0] + 10, B[1] - 110)], CREAM, 12),
            on=[1])
    st.part("front mudguard", curve([("M", F[0] - 40, F[1] - 104), ("Q", F[0] + 100, F[1] - 120, F[0] + 110, F[1] + 10)],
                                    shade(CREAM, 0.7), 18),
            curve([("M", F[0] - 40, F[1] - 104), ("Q", F[0] + 100, F[1] - 120, F[0] + 110, F[1] + 10)], CREAM, 12),
            on=[2])
    st.part("rear stays", tube([B, C, S, B], 13, RED), circle(B[0], B[1], 10, STEEL), on=[1])
    st.part("main frame", tube([C, H2], 18, RED), tube([S, H1], 16, RED), tube([S, C], 16, RED),
            tube([H1, H2], 22, RED_D), on=[5])
    st.part("front fork", tube([H2, (F[0] - 10, 90), F], 13, SILVER), circle(F[0], F[1], 10, STEEL), on=[2, 6])
    st.part("chain", path([("M", C[0], C[1] - 38), ("L", B[0], B[1] - 16), ("Q", B[0] - 20, B[1], B[0], B[1] + 16),
                           ("L", C[0], C[1] + 38), ("Q", C[0] + 48, C[1], C[0], C[1] - 38)], "none", DARK, 6), on=[1, 5])
    st.part("chain ring", circle(C[0], C[1], 38, SILVER),
            [line([(C[0] + 20 * math.cos(math.radians(a)), C[1] + 20 * math.sin(math.radians(a))),
                   (C[0] + 34 * math.cos(math.radians(a)), C[1] + 34 * math.sin(math.radians(a)))], STEEL, 5)
             for a in range(0, 360, 45)], circle(C[0], C[1], 12, STEEL), on=[6, 8], block=[10])
    st.part("chain guard", path([("M", C[0] + 20, C[1] - 52), ("L", B[0] + 30, B[1] - 34), ("Q", B[0] + 10, B[1] - 20, B[0] + 30, B[1] - 6),
                                 ("L", C[0] - 20, C[1] - 14), ("Q", C[0] + 40, C[1] - 20, C[0] + 20, C[1] - 52)], MUSTARD),
            on=[8], block=[])
    st.part("pedal", tube([C, (C[0] + 40, C[1] + 66)], 11, STEEL), crect(C[0] + 46, C[1] + 72, 56, 20, DARK, rx=6),
            circle(C[0], C[1], 11, STEEL), on=[9])
    st.part("saddle", tube([S, (-62, -52)], 11, SILVER),
            path([("M", -135, -62), ("Q", -130, -92, -84, -88), ("L", -12, -80), ("Q", 6, -72, -12, -60),
                  ("Q", -62, -42, -135, -62)], DARK), on=[6])
    st.part("rear rack", tube([(-260, -28), (-80, -28)], 10, STEEL), tube([(-250, -28), (B[0], B[1])], 8, STEEL),
            tube([(-120, -28), (-70, 20)], 8, STEEL), on=[5, 3])
    st.part("handlebar", tube([H1, (104, -92)], 12, SILVER),
            curve([("M", 62, -86), ("Q", 110, -112, 150, -98), ("Q", 176, -90, 164, -66)], shade(SILVER, 0.7), 16),
            curve([("M", 62, -86), ("Q", 110, -112, 150, -98), ("Q", 176, -90, 164, -66)], SILVER, 10),
            tube([(48, -84), (80, -92)], 16, WOOD_D), on=[6, 7])
    st.part("basket", path([("M", 150, -72), ("L", 276, -72), ("L", 262, 22), ("L", 164, 22)], TAN),
            [line([(150 + i * 25, -72), (164 + i * 20, 22)], WOOD, 3) for i in range(1, 5)],
            line([(157, -30), (268, -30)], WOOD, 3), on=[14])
    st.part("headlamp", crect(124, -10, 40, 44, MUSTARD, rx=10), ellipse(108, -10, 10, 18, WHITE), on=[6], block=[15])
    st.part("kickstand", tube([(-40, 165), (-75, 248)], 10, STEEL), on=[5, 6], any=True, block=[11])
    bottle = [(p[0] + 50, p[1] + 78) for p in rot([(-16, -40), (16, -40), (16, 40), (-16, 40)], 47, 0, 0)]
    cap = [(p[0] + 50, p[1] + 78) for p in rot([(-8, -52), (8, -52), (8, -40), (-8, -40)], 47, 0, 0)]
    st.part("water bottle", poly(cap, DARK), poly(bottle, SKY), on=[6])
    return st


# ------------------------------------------------------------------ 7_3 Kennel
def kennel():
    st = Stage(7, 3, "Kennel", 29)
    st.part("base", rect(-230, 200, 460, 40, WOOD_D, rx=8))
    st.part("back wall", rect(-60, 10, 120, 195, CHAR, rx=0), on=[1], block=[21])

    def plank(x):
        return [rect(x, -40, 60, 245, WOOD_L, rx=3), line([(x + 30, -20), (x + 30, 190)], shade(WOOD_L, 0.85), 3),
                circle(x + 12, -22, 4, WOOD_D, stroke="none"), circle(x + 12, 188, 4, WOOD_D, stroke="none")]
    p1 = st.part("wall plank", plank(-180), on=[1], block=[26])
    st.part("wall plank", plank(-120), on=[1], block=[21], like=p1)
    st.part("wall plank", plank(60), on=[1], block=[21], like=p1)
    st.part("wall plank", plank(120), on=[1], block=[27], like=p1)
    st.part("door arch", path([("M", -60, -40), ("L", 60, -40), ("L", 60, 40), ("Q", 60, -20, 0, -22),
                               ("Q", -60, -20, -60, 40)], WOOD), on=[4, 5])
    st.part("gable", poly([(-180, -38), (0, -200), (180, -38)], OAK), circle(0, -100, 26, CHAR),
            on=[3, 6, 7])
    st.part("left roof", poly([(-250, -20), (-230, 0), (8, -222), (-8, -244)], RED_D), on=[8])
    st.part("right roof", poly([(250, -20), (230, 0), (-8, -222), (8, -244)], RED_D), on=[8])

    def shingle_l(x, y):
        return poly([(x, y), (x + 64, y - 58), (x + 80, y - 40), (x + 16, y + 18)], RED)

    def shingle_r(x, y):
        return poly([(x, y), (x - 64, y - 58), (x - 80, y - 40), (x - 16, y + 18)], RED)
    l1 = st.part("roof tile", shingle_l(-232, -34), on=[9])
    st.part("roof tile", shingle_l(-166, -94), on=[9], like=l1)
    st.part("roof tile", shingle_l(-100, -154), on=[9], block=[17], like=l1)
    r1 = st.part("roof tile", shingle_r(232, -34), on=[10])
    st.part("roof tile", shingle_r(166, -94), on=[10], like=r1)
    st.part("roof tile", shingle_r(100, -154), on=[10], block=[17], like=r1)
    st.part("ridge cap", path([("M", -40, -220), ("L", 0, -262), ("L", 40, -220), ("L", 0, -236)], WOOD_D),
            circle(0, -250, 14, GOLD), on=[9, 10])
    st.part("name plate", path([("M", -62, -80), ("Q", -80, -100, -62, -108), ("L", 62, -108), ("Q", 80, -100, 62, -80),
                                ("Q", 80, -60, 62, -52), ("L", -62, -52), ("Q", -80, -60, -62, -80)], WHITE, stroke=WOOD),
            [circle(x, -80, 8, WOOD_D, stroke="none") for x in (-28, 0, 28)], on=[8])
    st.part("cushion", ellipse(0, 178, 70, 26, ROSE), on=[2], block=[21])
    st.part("tail", curve([("M", 40, 150), ("Q", 110, 150, 105, 80)], shade(TAN, 0.7), 22),
            curve([("M", 40, 150), ("Q", 110, 150, 105, 80)], TAN, 16), on=[1])
    st.part("dog body", path([("M", -50, 200), ("Q", -62, 100, -20, 60), ("L", 20, 60), ("Q", 62, 100, 50, 200)], TAN),
            ellipse(-30, 196, 22, 12, WHITE), ellipse(30, 196, 22, 12, WHITE), on=[1])
    st.part("dog head", ellipse(0, 30, 52, 46, TAN), ellipse(0, 50, 26, 18, WHITE),
            circle(-18, 22, 7, CHAR, stroke="none"), circle(18, 22, 7, CHAR, stroke="none"),
            ellipse(0, 42, 10, 7, CHAR, stroke="none"), on=[21])
    st.part("left ear", path([("M", -40, -4), ("Q", -86, 0, -72, 66), ("Q", -50, 60, -30, 10)], WOOD), on=[22])
    st.part("right ear", path([("M", 40, -4), ("Q", 86, 0, 72, 66), ("Q", 50, 60, 30, 10)], WOOD), on=[22])
    st.part("collar", rect(-44, 72, 88, 18, RED, rx=8), circle(0, 100, 13, GOLD), on=[21, 22])
    b1 = st.part("dog bowl", path([("M", -200, 196), ("L", -110, 196), ("L", -122, 240), ("L", -188, 240)], BLUE),
                 ellipse(-155, 196, 45, 9, WOOD_L), on=[1])
    st.part("dog bowl", path([("M", 110, 196), ("L", 200, 196), ("L", 188, 240), ("L", 122, 240)], BLUE),
            ellipse(155, 196, 45, 9, WOOD_L), on=[1], like=b1)
    st.part("bone", circle(-272, 210, 12, WHITE), circle(-272, 232, 12, WHITE), circle(-212, 210, 12, WHITE),
            circle(-212, 232, 12, WHITE), rect(-272, 212, 60, 18, WHITE, stroke="none", sw=0), on=[1])
    st.part("ball", circle(255, 214, 30, MUSTARD), curve([("M", 230, 200), ("Q", 255, 220, 280, 200)], RED, 5), on=[1])
    return st


# ------------------------------------------------------------------ 7_4 Kitchen Garden
def kitchen_garden():
    st = Stage(7, 4, "Kitchen Garden", 27)

    def fence(x):
        return [rect(x, -250, 145, 16, WOOD, rx=3), rect(x, -160, 145, 16, WOOD, rx=3)] + \
               [rect(x + 8 + i * 35, -280, 26, 200, WOOD_L, rx=6) for i in range(4)]
    f1 = st.part("garden fence", fence(-290))
    st.part("garden fence", fence(-145), like=f1)
    st.part("garden fence", fence(0), like=f1)
    st.part("garden fence", fence(145), like=f1)
    st.part("back bed", path([("M", -290, 10), ("Q", -280, -70, -200, -70), ("L", 200, -70), ("Q", 280, -70, 290, 10)], SOIL))
    st.part("front bed", path([("M", -290, 230), ("L", -290, 110), ("Q", -280, 50, -200, 50), ("L", 200, 50),
                               ("Q", 280, 50, 290, 110), ("L", 290, 230)], SOIL))

    def stake(x):
        return tube([(x, -20), (x + 2, -330)], 16, WOOD_L)

    def tomato(x):
        return [leaf(x, -60, -50, -30, GREEN), leaf(x, -140, 55, -30, GREEN), leaf(x, -220, -50, -35, GREEN),
                curve([("M", x, -20), ("Q", x - 14, -120, x, -200), ("Q", x + 10, -260, x, -300)], GREEN_D, 7),
                circle(x + 20, -100, 17, RED), circle(x - 22, -170, 17, RED), circle(x + 18, -240, 15, RED),
                circle(x - 16, -70, 14, ORANGE)]
    s1 = st.part("stake", stake(-230), on=[5])
    st.part("stake", stake(-120), on=[5], like=s1)
    st.part("stake", stake(200), on=[5], like=s1)
    t1 = st.part("tomato plant", tomato(-230), on=[7])
    st.part("tomato plant", tomato(-120), on=[8], like=t1)
    st.part("tomato plant", tomato(200), on=[9], like=t1)
    st.part("scarecrow post", tube([(45, -20), (45, -330)], 12, WOOD), tube([(-35, -270), (125, -270)], 10, WOOD), on=[5])
    st.part("scarecrow shirt", poly([(0, -290), (90, -290), (130, -250), (110, -230), (85, -250), (80, -150),
                                     (10, -150), (5, -250), (-20, -230), (-40, -250)], BLUE), 
            [circle(45, y, 5, WHITE, stroke="none") for y in (-260, -220, -180)], on=[13])
    st.part("scarecrow head", circle(45, -330, 34, TAN), circle(33, -336, 5, CHAR, stroke="none"),
            circle(57, -336, 5, CHAR, stroke="none"), curve([("M", 30, -318), ("Q", 45, -308, 60, -318)], CHAR, 4),
            on=[13])
    st.part("straw hat", ellipse(45, -362, 70, 14, MUSTARD), path([("M", 15, -362), ("Q", 20, -412, 45, -412),
                                                                ("Q", 70, -412, 75, -362)], MUSTARD),
            rect(16, -376, 58, 10, RED, stroke="none", sw=0), on=[15])

    def cabbage(x):
        return [circle(x, 100, 46, LEAF), circle(x, 92, 30, tint(LEAF, 0.35)), leaf(x, 110, -56, -26, GREEN),
                leaf(x, 110, 56, -26, GREEN), curve([("M", x - 14, 84), ("Q", x, 100, x + 14, 84)], GREEN_D, 3)]

    def carrot(x):
        return [leaf(x, 110, -22, -70, GREEN), leaf(x, 110, 0, -80, GREEN), leaf(x, 110, 22, -70, GREEN),
                path([("M", x - 18, 108), ("L", x + 18, 108), ("L", x + 4, 150), ("L", x - 4, 150)], ORANGE)]
    c1 = st.part("cabbage", cabbage(-230), on=[6], block=[24])
    st.part("cabbage", cabbage(-120), on=[6], block=[24], like=c1)
    st.part("cabbage", cabbage(230), on=[6], block=[25], like=c1)
    k1 = st.part("carrot", carrot(-40), on=[6], block=[26])
    st.part("carrot", carrot(20), on=[6], block=[26], like=k1)
    st.part("carrot", carrot(80), on=[6], block=[25], like=k1)
    st.part("carrot", carrot(140), on=[6], block=[25], like=k1)
    e1 = st.part("border plank", rect(-295, 180, 290, 50, WOOD, rx=6), line([(-280, 205), (-20, 205)], WOOD_D, 3), on=[6])
    st.part("border plank", rect(5, 180, 290, 50, WOOD, rx=6), line([(20, 205), (280, 205)], WOOD_D, 3), on=[6], like=e1)
    st.part("pumpkin", ellipse(-40, 172, 58, 44, ORANGE), ellipse(-40, 172, 24, 44, shade(ORANGE, 0.92)),
            tube([(-40, 128), (-34, 112)], 9, GREEN_D), on=[6], block=[])
    st.part("harvest basket", path([("M", 150, 170), ("L", 280, 170), ("L", 262, 250), ("L", 168, 250)], TAN),
            [line([(150, 170 + i * 20), (280, 170 + i * 20)], WOOD, 3) for i in (1, 2, 3)],
            circle(185, 160, 16, RED), circle(215, 156, 16, RED), ellipse(250, 160, 20, 13, ORANGE),
            curve([("M", 160, 170), ("Q", 215, 100, 270, 170)], WOOD_D, 6), on=[6])
    return st


# ------------------------------------------------------------------ 7_5 Clothing (washing on the line)
def clothing():
    st = Stage(7, 5, "Clothing", 20)
    p1 = st.part("post", rect(-285, -410, 30, 650, WOOD, rx=8), crect(-270, 236, 50, 18, WOOD_D, rx=6))
    st.part("post", rect(255, -410, 30, 650, WOOD, rx=8), crect(270, 236, 50, 18, WOOD_D, rx=6), like=p1)
    st.part("upper line", line([(-258, -380), (258, -380)], shade(CREAM, 0.6), 7), line([(-258, -380), (258, -380)], WHITE, 3),
            crect(-270, -380, 46, 48, WOOD_D, rx=8), crect(270, -380, 46, 48, WOOD_D, rx=8), on=[1, 2])
    st.part("lower line", line([(-258, -80), (258, -80)], shade(CREAM, 0.6), 7), line([(-258, -80), (258, -80)], WHITE, 3),
            crect(-270, -80, 46, 48, WOOD_D, rx=8), crect(270, -80, 46, 48, WOOD_D, rx=8), on=[1, 2])
    # upper line: shirt, dress, towel
    st.part("shirt", poly([(-245, -380), (-200, -392), (-175, -392), (-130, -380), (-105, -320), (-135, -305),
                           (-145, -330), (-145, -200), (-230, -200), (-230, -330), (-240, -305), (-270, -320)], BLUE),
            poly([(-200, -392), (-188, -365), (-175, -392)], WHITE),
            [circle(-188, y, 5, WHITE, stroke="none") for y in (-345, -305, -265, -225)], on=[3], block=[11, 12])
    st.part("dress", path([("M", -50, -380), ("L", 30, -380), ("L", 22, -320), ("L", 80, -170), ("L", -100, -170),
                           ("L", -42, -320)], ROSE),
            [circle(x, y, 6, WHITE, stroke="none") for x, y in ((-30, -280), (0, -240), (30, -280), (-40, -205), (20, -200))],
            on=[3], block=[13, 14])
    st.part("towel", rect(120, -386, 115, 200, MUSTARD, rx=4), rect(120, -240, 115, 16, RED, stroke="none", sw=0),
            rect(120, -212, 115, 16, RED, stroke="none", sw=0), on=[3], block=[15, 16])
    # lower line: trousers and socks
    st.part("trousers", poly([(-235, -80), (-105, -80), (-100, 140), (-150, 140), (-170, 0), (-190, 140), (-240, 140)], BLUE_D),
            line([(-170, -60), (-170, 0)], shade(BLUE_D, 0.8), 3), on=[4], block=[17, 18])

    def sock(x):
        return [path([("M", x, -82), ("L", x + 40, -82), ("L", x + 40, 40), ("Q", x + 44, 80, x + 10, 80),
                      ("L", x - 20, 80), ("Q", x - 40, 60, x - 20, 44), ("L", x, 38)], WHITE, stroke=shade(RED, 0.8)),
                rect(x, -82, 40, 20, RED, stroke="none", sw=0), rect(x, -50, 40, 10, RED, stroke="none", sw=0)]
    k1 = st.part("sock", sock(10), on=[4], block=[19])
    st.part("sock", sock(160), on=[4], block=[20], like=k1)

    def peg(x, y):
        return [rect(x - 11, y - 22, 22, 64, WOOD_L, rx=6), crect(x, y + 6, 30, 9, STEEL, rx=3)]
    g1 = st.part("clothes peg", peg(-230, -390), on=[3])
    st.part("clothes peg", peg(-145, -390), on=[3], like=g1)
    st.part("clothes peg", peg(-45, -390), on=[3], like=g1)
    st.part("clothes peg", peg(25, -390), on=[3], like=g1)
    st.part("clothes peg", peg(135, -390), on=[3], like=g1)
    g2 = st.part("clothes peg", peg(220, -390), on=[3])
    st.part("clothes peg", peg(-220, -90), on=[4], like=g2)
    st.part("clothes peg", peg(-120, -90), on=[4], like=g2)
    st.part("clothes peg", peg(30, -90), on=[4], like=g2)
    st.part("clothes peg", peg(180, -90), on=[4], like=g2)
    return st


STAGES_7 = [flower_bed, bicycle, kennel, kitchen_garden, clothing]


# ================================================================ room 8
ROOM_8 = "Kids' Room"


# ------------------------------------------------------------------ 8_1 Telescope
def telescope():
    st = Stage(8, 1, "Telescope", 13)
    hx, hy = 0, -40  # tripod head
    st.part("back leg", tube([(hx, hy), (20, 215)], 16, WOOD_D), crect(20, 222, 36, 16, CHAR, rx=5))
    st.part("left leg", tube([(hx - 10, hy), (-210, 238)], 18, WOOD), crect(-212, 240, 44, 18, CHAR, rx=5))
    st.part("right leg", tube([(hx + 10, hy), (210, 238)], 18, WOOD), crect(212, 240, 44, 18, CHAR, rx=5))
    st.part("accessory tray", poly([(-120, 118), (120, 118), (100, 150), (-100, 150)], WOOD_L),
            circle(-50, 128, 12, SILVER), circle(0, 128, 12, SILVER), circle(50, 128, 12, SILVER), on=[2, 3])
    st.part("tripod head", crect(hx, hy + 5, 110, 50, CHAR, rx=12), on=[2, 3], block=[])
    st.part("mount", poly([(-30, -25), (30, -25), (40, -110), (-40, -110)], STEEL), circle(0, -110, 22, SILVER), on=[5])
    ang = -22
    cx, cy = 0, -150
    body = rot([(-230, -42), (170, -42), (170, 42), (-230, 42)], ang, 0, 0)
    st.part("main tube", poly(shift(body, cx, cy), WHITE, stroke=STEEL), on=[6])
    hood = rot([(170, -56), (260, -56), (260, 56), (170, 56)], ang, 0, 0)
    lens = rot([(258, -44), (270, -44), (270, 44), (258, 44)], ang, 0, 0)
    st.part("lens hood", poly(shift(hood, cx, cy), RED), poly(shift(lens, cx, cy), SKY), on=[7])
    eye = rot([(-290, -22), (-225, -22), (-225, 22), (-290, 22)], ang, 0, 0)
    eyec = rot([(-300, -30), (-282, -30), (-282, 30), (-300, 30)], ang, 0, 0)
    st.part("eyepiece", poly(shift(eye, cx, cy), CHAR), poly(shift(eyec, cx, cy), DARK), on=[7])
    fnd = rot([(-120, -96), (60, -96), (60, -66), (-120, -66)], ang, 0, 0)
    fst = rot([(-40, -68), (-20, -68), (-20, -40), (-40, -40)], ang, 0, 0)
    st.part("finder scope", poly(shift(fst, cx, cy), STEEL), poly(shift(fnd, cx, cy), RED_D), on=[7])

    def band(u):
        return poly(shift(rot([(u, -50), (u + 26, -50), (u + 26, 50), (u, 50)], ang, 0, 0), cx, cy), GOLD)
    b1 = st.part("tube ring", band(-150), on=[7], block=[])
    st.part("tube ring", band(40), on=[7], like=b1)
    st.part("focus knob", tube([(-130, -80), (-140, -30)], 14, STEEL), circle(-142, -26, 20, CHAR), on=[7])
    return st


# ------------------------------------------------------------------ 8_2 Backpack
def backpack():
    st = Stage(8, 2, "Backpack", 16)
    st.part("shoulder straps", curve([("M", -120, -250), ("Q", -230, -150, -190, 120)], shade(DARK, 0.8), 40),
            curve([("M", -120, -250), ("Q", -230, -150, -190, 120)], DARK, 32),
            curve([("M", 120, -250), ("Q", 230, -150, 190, 120)], shade(DARK, 0.8), 40),
            curve([("M", 120, -250), ("Q", 230, -150, 190, 120)], DARK, 32))
    st.part("bag body", path([("M", -170, 230), ("L", -180, -160), ("Q", -175, -290, 0, -295), ("Q", 175, -290, 180, -160),
                              ("L", 170, 230), ("Q", 0, 250, -170, 230)], RED), on=[1])
    st.part("top handle", curve([("M", -50, -290), ("Q", 0, -380, 50, -290)], shade(DARK, 0.8), 20),
            curve([("M", -50, -290), ("Q", 0, -380, 50, -290)], DARK, 13), on=[2])
    st.part("water bottle", rect(-262, -60, 64, 200, SKY, rx=14), rect(-252, -92, 44, 36, BLUE_D, rx=8), on=[2], block=[5])
    st.part("left side pocket", path([("M", -176, 20), ("L", -270, 20), ("Q", -285, 200, -240, 220), ("L", -172, 222)], RED_D),
            line([(-270, 40), (-176, 40)], GOLD, 4), on=[2])
    st.part("right side pocket", path([("M", 176, 20), ("L", 270, 20), ("Q", 285, 200, 240, 220), ("L", 172, 222)], RED_D),
            line([(270, 40), (176, 40)], GOLD, 4), on=[2])
    st.part("front pocket", path([("M", -130, 10), ("L", 130, 10), ("L", 138, 180), ("Q", 0, 205, -138, 180)], MUSTARD),
            curve([("M", -120, 40), ("Q", 0, 30, 120, 40)], WOOD_D, 4), on=[2], block=[12, 13])
    st.part("pocket badge", circle(0, 120, 34, WHITE, stroke=GOLD), poly([(0, 94), (9, 112), (28, 114), (14, 127), (18, 146),
                                                                        (0, 136), (-18, 146), (-14, 127), (-28, 114),
                                                                        (-9, 112)], GOLD), on=[7])
    st.part("lid", path([("M", -176, -150), ("Q", -175, -292, 0, -296), ("Q", 175, -292, 176, -150), ("Q", 0, -110, -176, -150)],
                        RED_D), on=[2], block=[])

    def zip_pull(x):
        return [tube([(x, -104), (x, -70)], 6, STEEL), crect(x, -56, 24, 34, GOLD, rx=8)]
    z1 = st.part("zip pull", zip_pull(-70), on=[2], block=[9, 12])
    st.part("zip pull", zip_pull(70), on=[2], block=[9, 13], like=z1)

    def lid_strap(x):
        return [rect(x - 16, -150, 32, 190, CHAR, rx=6), crect(x, 38, 46, 34, SILVER, rx=6),
                crect(x, 38, 24, 14, STEEL, rx=3)]
    s1 = st.part("lid strap", lid_strap(-85), on=[9])
    st.part("lid strap", lid_strap(85), on=[9], like=s1)
    st.part("name tag", rect(118, -210, 56, 76, WHITE, rx=8, stroke=WOOD), line([(130, -185), (162, -185)], WOOD, 4),
            line([(130, -165), (156, -165)], WOOD, 4), curve([("M", 146, -212), ("Q", 146, -240, 130, -246)], CHAR, 4),
            on=[9])
    st.part("key charm", curve([("M", -236, 24), ("Q", -230, 60, -214, 70)], CHAR, 4), circle(-212, 92, 26, LEAF),
            circle(-220, 86, 4, CHAR, stroke="none"), circle(-204, 86, 4, CHAR, stroke="none"), on=[5])
    st.part("reflector strip", rect(-150, 190, 300, 26, WHITE, rx=8, stroke=STEEL), on=[2], block=[])
    return st


# ------------------------------------------------------------------ 8_3 Leaning Machine (a learning laptop)
def learning_machine():
    st = Stage(8, 3, "Leaning Machine", 17)
    st.part("base", path([("M", -270, 150), ("L", -220, -20), ("L", 220, -20), ("L", 270, 150), ("Q", 270, 175, 240, 178),
                          ("L", -240, 178), ("Q", -270, 175, -270, 150)], BLUE))
    st.part("lid", rect(-210, -360, 420, 330, BLUE_D, rx=28), on=[1])
    st.part("screen", rect(-180, -332, 360, 270, GLASS, rx=10, stroke=CHAR), on=[2], block=[17])
    st.part("lesson picture", circle(-110, -262, 34, MUSTARD), [line([(-110 + 50 * math.cos(a), -262 + 50 * math.sin(a)),
                                                                       (-110 + 60 * math.cos(a), -262 + 60 * math.sin(a))], MUSTARD, 6)
                                                                 for a in [i * math.pi / 4 for i in range(8)]],
            text(60, -230, "ABC", 64, RED), path([("M", -150, -80), ("Q", -80, -140, 0, -110), ("Q", 80, -150, 150, -80)], GREEN),
            on=[3])
    st.part("carry handle", curve([("M", -90, -356), ("Q", 0, -420, 90, -356)], shade(MUSTARD, 0.75), 26),
            curve([("M", -90, -356), ("Q", 0, -420, 90, -356)], MUSTARD, 18), on=[2])

    def key_row(y, x0, n, kw):
        return [rect(x0 + i * (kw + 8), y, kw, 26, WHITE, rx=6, stroke=STEEL) for i in range(n)]
    def key_block(x0):
        return key_row(0, x0, 4, 30) + key_row(34, x0, 4, 30)
    k1 = st.part("keys", key_block(-150), on=[1])
    st.part("keys", key_block(2), on=[1], like=k1)
    st.part("space bar", rect(-150, 68, 60, 26, WHITE, rx=6, stroke=STEEL), rect(-80, 68, 160, 26, WHITE, rx=6, stroke=STEEL),
            rect(90, 68, 60, 26, WHITE, rx=6, stroke=STEEL), on=[1])
    st.part("touch pad", rect(-50, 104, 100, 60, shade(BLUE, 0.85), rx=10), on=[1])

    def speaker(x):
        return [circle(x, 30, 30, CHAR)] + [circle(x + dx, 30 + dy, 4, STEEL, stroke="none")
                                              for dx in (-12, 0, 12) for dy in (-12, 0, 12)]
    p1 = st.part("speaker", speaker(-205), on=[1])
    st.part("speaker", speaker(205), on=[1], like=p1)
    st.part("direction pad", crect(-185, 125, 60, 20, RED, rx=5), crect(-185, 125, 20, 60, RED, rx=5), on=[1], block=[16])
    st.part("round buttons", circle(168, 110, 15, GREEN), circle(200, 132, 15, MUSTARD), circle(168, 150, 15, BLUE_D),
            circle(136, 128, 15, ROSE), on=[1])
    st.part("power light", circle(0, -14, 10, LEAF), crect(-130, -6, 60, 12, CHAR, rx=5), crect(130, -6, 60, 12, CHAR, rx=5),
            on=[1])
    st.part("stylus", poly(shift(rot([(-120, -10), (110, -10), (135, 0), (110, 10), (-120, 10)], -4, 0, 0), -70, 214), MUSTARD),
            poly(shift(rot([(-134, -10), (-120, -10), (-120, 10), (-134, 10)], -4, 0, 0), -70, 214), RED), on=[1])
    st.part("mouse", path([("M", 186, 200), ("Q", 186, 170, 226, 170),
                                                                    ("Q", 266, 170, 266, 200), ("L", 266, 226),
                                                                    ("Q", 266, 250, 226, 250), ("Q", 186, 250, 186, 226)],
                                                                   WHITE, stroke=STEEL),
            line([(226, 172), (226, 200)], STEEL, 3), on=[1])
    st.part("star sticker", poly([(178 + 34 * math.cos(math.radians(-90 + i * 36)) * (1 if i % 2 == 0 else 0.45),
                                   -326 + 34 * math.sin(math.radians(-90 + i * 36)) * (1 if i % 2 == 0 else 0.45))
                                  for i in range(10)], GOLD), on=[2])
    return st


# ------------------------------------------------------------------ 8_4 Bunk Bed
def bunk_bed():
    st = Stage(8, 4, "Bunk Bed", 24)
    st.part("rug", ellipse(0, 236, 250, 22, SAGE), ellipse(0, 236, 200, 13, tint(SAGE, 0.4), stroke="none"))

    def post(x):
        return rect(x - 16, -400, 32, 640, WOOD, rx=8)
    p1 = st.part("bed post", post(-250), on=[1])
    st.part("bed post", post(250), on=[1], like=p1)
    st.part("lower frame", rect(-236, 140, 472, 50, WOOD_L, rx=8), on=[2, 3])
    st.part("upper frame", rect(-236, -140, 472, 50, WOOD_L, rx=8), on=[2, 3])
    st.part("lower mattress", rect(-234, 100, 468, 44, WHITE, rx=14, stroke=BLUE), on=[4])
    st.part("upper mattress", rect(-234, -180, 468, 44, WHITE, rx=14, stroke=BLUE), on=[5])

    def pillow(y):
        return [path([("M", -225, y + 40), ("Q", -232, y, -190, y), ("L", -110, y), ("Q", -90, y, -95, y + 40)], PAPER,
                     stroke=STEEL)]
    w1 = st.part("pillow", pillow(60), on=[6], block=[12])
    st.part("pillow", pillow(-220), on=[7], block=[11, 13], like=w1)
    st.part("lower blanket", path([("M", -120, 100), ("L", 234, 100), ("L", 234, 150), ("L", -110, 150), ("Q", -140, 130, -120, 100)],
                                  BLUE), [circle(x, 125, 7, WHITE, stroke="none") for x in (-60, 20, 100, 180)], on=[6], block=[14])
    st.part("upper blanket", path([("M", -120, -180), ("L", 234, -180), ("L", 234, -130), ("L", -110, -130), ("Q", -140, -150, -120, -180)],
                                  RED), [circle(x, -155, 7, WHITE, stroke="none") for x in (-60, 20, 100, 180)], on=[7], block=[13])
    st.part("teddy bear", circle(-175, 40, 22, WOOD_L), circle(-193, 22, 10, WOOD_L), circle(-157, 22, 10, WOOD_L),
            ellipse(-175, 85, 30, 30, WOOD_L), circle(-183, 38, 3, CHAR, stroke="none"), circle(-167, 38, 3, CHAR, stroke="none"),
            ellipse(-175, 47, 7, 5, TAN), on=[6])
    st.part("guard rail", rect(-236, -250, 300, 18, WOOD, rx=6), rect(-236, -190, 300, 14, WOOD, rx=6),
            [rect(x, -250, 14, 70, WOOD, rx=4) for x in (-160, -80, 0)], on=[5])
    st.part("ladder", rect(160, -130, 16, 370, WOOD, rx=5), rect(226, -130, 16, 370, WOOD, rx=5), on=[4, 5])

    def rung(y):
        return rect(164, y, 74, 22, WOOD_L, rx=6)
    r1 = st.part("ladder rung", rung(-70), on=[14])
    st.part("ladder rung", rung(0), on=[14], like=r1)
    st.part("ladder rung", rung(70), on=[14], like=r1)
    st.part("ladder rung", rung(200), on=[14], like=r1)

    def drawer(x):
        return [rect(x, 194, 150, 42, OAK, rx=6), crect(x + 75, 215, 36, 12, WOOD_D, rx=5)]
    d1 = st.part("drawer", drawer(-220), on=[4])
    st.part("drawer", drawer(-50), on=[4], like=d1)

    def cap(x):
        return [circle(x, -408, 26, WOOD_D), crect(x, -386, 40, 14, WOOD_D, rx=4)]
    c1 = st.part("post cap", cap(-250), on=[2])
    st.part("post cap", cap(250), on=[3], like=c1)
    st.part("reading lamp", curve([("M", 250, -300), ("Q", 200, -330, 190, -280)], STEEL, 8),
            path([("M", 160, -290), ("L", 220, -290), ("L", 205, -250), ("L", 175, -250)], MUSTARD),
            crect(250, -300, 30, 30, CHAR, rx=5), on=[3])
    flags = []
    for i in range(7):
        x = -200 + i * 52
        flags.append(poly([(x, -296 + abs(i - 3) * -4), (x + 40, -296 + abs(i - 3) * -4), (x + 20, -256 + abs(i - 3) * -4)],
                          [RED, MUSTARD, TEAL, ROSE][i % 4]))
    st.part("bunting", curve([("M", -234, -300), ("Q", 0, -280, 234, -300)], WOOD_D, 4), flags, on=[2, 3])
    return st


# ------------------------------------------------------------------ 8_5 Locomotive
def locomotive():
    st = Stage(8, 5, "Locomotive", 20)
    st.part("frame", rect(-270, 110, 540, 40, CHAR, rx=6))
    st.part("boiler", rect(-150, -60, 340, 150, RED, rx=70), on=[1])
    st.part("cab", rect(-280, -170, 150, 280, RED_D, rx=10), rect(-255, -140, 80, 80, SKY, rx=8, stroke=CHAR), on=[1])
    st.part("cab roof", path([("M", -296, -170), ("Q", -205, -225, -114, -170), ("L", -114, -158), ("L", -296, -158)], CHAR),
            on=[3])
    st.part("chimney", path([("M", 110, -60), ("L", 100, -150), ("L", 80, -190), ("L", 180, -190), ("L", 160, -150), ("L", 150, -60)],
                            CHAR), on=[2])

    def dome(x):
        return path([("M", x - 36, -54), ("Q", x - 36, -112, x, -112), ("Q", x + 36, -112, x + 36, -54)], GOLD)
    d1 = st.part("steam dome", dome(-60), on=[2])
    st.part("steam dome", dome(20), on=[2], like=d1)
    st.part("cowcatcher", poly([(190, 110), (265, 110), (295, 215), (190, 215)], DARK),
            [line([(200 + i * 22, 120), (205 + i * 26, 210)], STEEL, 4) for i in range(4)], on=[1])

    def drive_wheel(x):
        return ring(x, 180, 60, 12, CHAR) + [circle(x, 180, 50, RED_D)] + \
            [line([(x - 46 * math.cos(a), 180 - 46 * math.sin(a)), (x + 46 * math.cos(a), 180 + 46 * math.sin(a))], CHAR, 5)
             for a in (0, math.pi / 3, 2 * math.pi / 3)] + [circle(x, 180, 14, GOLD)]
    w1 = st.part("drive wheel", drive_wheel(-200), on=[1], block=[17])
    st.part("drive wheel", drive_wheel(-60), on=[1], block=[17], like=w1)
    st.part("drive wheel", drive_wheel(80), on=[1], block=[17], like=w1)
    st.part("pony wheel", ring(180, 200, 38, 10, CHAR), circle(180, 200, 30, RED_D), circle(180, 200, 10, GOLD), on=[1])
    st.part("coupling rod", tube([(-200, 205), (80, 205)], 14, SILVER), circle(-200, 205, 9, STEEL), circle(-60, 205, 9, STEEL),
            circle(80, 205, 9, STEEL), on=[9, 10, 11])
    st.part("headlamp", rect(150, -30, 60, 54, MUSTARD, rx=8), ellipse(212, -3, 10, 22, WHITE), on=[2])
    st.part("steam cylinder", rect(110, 90, 100, 70, STEEL, rx=12), rect(110, 110, 100, 12, SILVER, stroke="none", sw=0),
            on=[1], block=[])
    st.part("number plate", rect(-265, -40, 120, 50, GOLD, rx=8), text(-205, -4, "No.8", 30, CHAR), on=[3])
    st.part("running board", rect(-150, 104, 270, 26, DARK, rx=5), on=[1])
    st.part("steam cloud", circle(130, -250, 40, WHITE, stroke=SILVER), circle(180, -290, 34, WHITE, stroke=SILVER),
            circle(230, -320, 28, WHITE, stroke=SILVER), on=[5])
    st.part("bell", path([("M", 48, -60), ("Q", 48, -110, 75, -110), ("Q", 102, -110, 102, -60)], GOLD),
            tube([(75, -110), (75, -124)], 8, GOLD), on=[2])
    st.part("buffer", crect(272, 90, 28, 40, STEEL, rx=6), rect(230, 80, 40, 20, STEEL, rx=4), on=[1], block=[])
    return st


STAGES_8 = [telescope, backpack, learning_machine, bunk_bed, locomotive]


# ================================================================ room 9
ROOM_9 = "Study"


# ------------------------------------------------------------------ 9_1 Mobile Phone
def mobile_phone():
    st = Stage(9, 1, "Mobile Phone", 12)
    st.part("case", rect(-165, -420, 330, 650, CHAR, rx=48))
    st.part("battery", rect(-120, -160, 240, 300, GREEN, rx=14), rect(-40, -176, 80, 20, GREEN_D, rx=5),
            text(0, 10, "+", 90, WHITE), on=[1], block=[5])
    st.part("circuit board", rect(-130, -390, 260, 210, TEAL, rx=10), rect(-80, -340, 70, 70, CHAR, rx=6),
            rect(20, -350, 80, 40, GOLD, rx=4), rect(20, -290, 80, 40, GOLD, rx=4), on=[1], block=[5])
    st.part("side buttons", rect(-178, -300, 16, 70, STEEL, rx=5), rect(-178, -210, 16, 70, STEEL, rx=5),
            rect(162, -260, 16, 90, STEEL, rx=5), on=[1])
    st.part("screen", rect(-148, -402, 296, 614, SKY, rx=36, stroke=DARK), rect(-148, -402, 296, 614, "none", rx=36, stroke=DARK), on=[1])
    st.part("clock widget", rect(-120, -330, 240, 110, tint(BLUE, 0.5), rx=20, stroke="none", sw=0),
            text(0, -250, "10:08", 58, WHITE), on=[5])

    def icon(x, y, fill, glyph):
        return [rect(x - 36, y - 36, 72, 72, fill, rx=18)] + glyph
    st.part("photo app", icon(-70, -140, MUSTARD, [circle(-70, -140, 18, WHITE, stroke="none"), circle(-70, -140, 9, MUSTARD, stroke="none")]),
            on=[5])
    st.part("music app", icon(70, -140, ROSE, [line([(64, -122), (64, -162), (86, -168), (86, -128)], WHITE, 6),
                                               circle(58, -122, 9, WHITE, stroke="none"), circle(80, -128, 9, WHITE, stroke="none")]),
            on=[5])
    st.part("dock", rect(-130, 90, 260, 100, tint(CHAR, 0.3), rx=26, stroke="none", sw=0), on=[5])
    st.part("phone app", icon(-60, 140, GREEN, [path([("M", -76, 124), ("Q", -80, 150, -50, 160), ("L", -44, 150),
                                                       ("L", -54, 142), ("L", -64, 136), ("L", -66, 126)], WHITE, stroke="none")]),
            on=[9])
    st.part("message app", icon(60, 140, BLUE_D, [ellipse(60, 136, 22, 16, WHITE, stroke="none"),
                                                  poly([(48, 146), (44, 160), (60, 148)], WHITE, stroke="none")]), on=[9])
    st.part("earpiece and camera", rect(-60, -400, 120, 30, CHAR, rx=15), circle(38, -385, 8, BLUE_D, stroke="none"),
            rect(-34, -389, 50, 8, STEEL, rx=4), on=[5])
    return st


# ------------------------------------------------------------------ 9_2 Speaker Box
def speaker_box():
    st = Stage(9, 2, "Speaker Box", 30)
    st.part("cabinet", rect(-190, -410, 380, 640, WOOD, rx=14))
    st.part("front baffle", rect(-160, -380, 320, 580, CHAR, rx=8), on=[1], block=[5, 6], all=True)

    def foot(x):
        return rect(x - 40, 226, 80, 26, WOOD_DD, rx=8)
    f1 = st.part("foot", foot(-130), on=[1])
    st.part("foot", foot(130), on=[1], like=f1)

    def side_trim(x):
        return rect(x - 14, -400, 28, 620, WOOD_L, rx=8)
    s1 = st.part("side trim", side_trim(-176), on=[1])
    st.part("side trim", side_trim(176), on=[1], like=s1)

    def end_trim(y):
        return rect(-176, y - 14, 352, 28, WOOD_L, rx=8)
    e1 = st.part("top trim", end_trim(-396), on=[5, 6])
    st.part("top trim", end_trim(216), on=[5, 6], like=e1)
    st.part("tweeter plate", circle(0, -330, 42, DARK), on=[2])
    st.part("tweeter dome", circle(0, -330, 26, SILVER), on=[9], block=[26])
    st.part("mid frame", circle(0, -200, 84, DARK), on=[2])
    st.part("mid cone", circle(0, -200, 66, shade(CHAR, 0.8)), circle(0, -200, 50, "none", DARK, 4), on=[11], block=[25])
    st.part("mid cap", circle(0, -200, 24, STEEL), on=[12])
    st.part("woofer frame", circle(0, 22, 128, DARK), on=[2])
    st.part("woofer cone", circle(0, 22, 104, shade(CHAR, 0.8)), circle(0, 22, 84, "none", DARK, 5),
            circle(0, 22, 62, "none", DARK, 3), on=[14], block=[24])
    st.part("woofer cap", circle(0, 22, 36, STEEL), on=[15])
    st.part("bass port", ellipse(-100, -340, 40, 16, "#2b231d"), on=[2])
    st.part("control strip", rect(-160, 150, 320, 56, DARK, rx=10), on=[2])

    def knob(x):
        return [circle(x, 178, 26, SILVER), line([(x, 178), (x, 158)], CHAR, 4)]
    k1 = st.part("knob", knob(-115), on=[18])
    st.part("knob", knob(-45), on=[18], like=k1)
    st.part("knob", knob(115), on=[18], like=k1)
    st.part("power button", circle(45, 178, 24, RED), on=[18])
    st.part("badge", rect(54, -354, 92, 28, GOLD, rx=8), text(100, -333, "HI-FI", 19, CHAR), on=[2])
    st.part("woofer ring", ring(0, 22, 116, 12, SILVER), on=[14])
    st.part("mid ring", ring(0, -200, 75, 10, SILVER), on=[11])
    st.part("tweeter guard", ring(0, -330, 34, 5, SILVER), line([(-30, -330), (30, -330)], SILVER, 5),
            line([(0, -360), (0, -300)], SILVER, 5), on=[9])

    def corner(x, y):
        return [rect(x - 26, y - 26, 52, 52, GOLD, rx=10), circle(x, y, 7, COPPER, stroke="none")]
    c1 = st.part("corner cap", corner(-176, -396), on=[7])
    st.part("corner cap", corner(176, -396), on=[7], like=c1)
    st.part("corner cap", corner(-176, 216), on=[8], like=c1)
    st.part("corner cap", corner(176, 216), on=[8], like=c1)
    return st


# ------------------------------------------------------------------ 9_3 Keyboard (electronic piano on a stand)
def keyboard():
    st = Stage(9, 3, "Keyboard", 27)
    st.part("stand leg", tube([(-200, 240), (160, 60)], 20, CHAR), crect(-200, 244, 70, 14, DARK, rx=5))
    st.part("stand leg", tube([(200, 240), (-160, 60)], 20, CHAR), crect(200, 244, 70, 14, DARK, rx=5))
    st.part("stand bolt", circle(0, 150, 26, STEEL), circle(0, 150, 10, DARK), on=[1, 2])
    st.part("music rest", rect(-150, -330, 300, 150, tint(CHAR, 0.15), rx=10), on=[6])
    st.part("sheet music", rect(-110, -318, 210, 126, PAPER, rx=4, stroke=STEEL),
            [line([(-96, y), (86, y)], STEEL, 2) for y in (-296, -286, -276, -256, -246, -236, -216, -206, -196)],
            circle(-60, -280, 7, CHAR, stroke="none"), circle(-10, -250, 7, CHAR, stroke="none"),
            circle(40, -210, 7, CHAR, stroke="none"), on=[4])
    st.part("body", rect(-280, -200, 560, 250, CHAR, rx=22), on=[1, 2])
    st.part("control panel", rect(-264, -186, 528, 90, DARK, rx=12), on=[6])

    def white_keys(x0):
        return [rect(x0 + i * 26, -80, 26, 118, WHITE, rx=4, stroke=STEEL) for i in range(7)]

    def black_keys(x0):
        return [rect(x0 + o, -80, 16, 70, "#2b231d", rx=3, stroke=CHAR) for o in (18, 44, 96, 122, 148)]
    w1 = st.part("white keys", white_keys(-273), on=[6], block=[10])
    st.part("white keys", white_keys(-91), on=[6], block=[11], like=w1)
    st.part("white keys", white_keys(91), on=[6], block=[12], like=w1)
    b1 = st.part("black keys", black_keys(-273), on=[6])
    st.part("black keys", black_keys(-91), on=[6], like=b1)
    st.part("black keys", black_keys(91), on=[6], like=b1)

    def grille(x):
        return [rect(x - 50, -172, 100, 62, CHAR, rx=10)] + [circle(x + dx, -141 + dy, 4, STEEL, stroke="none")
                                                               for dx in (-30, -15, 0, 15, 30) for dy in (-15, 0, 15)]
    g1 = st.part("speaker grille", grille(-196), on=[7])
    st.part("speaker grille", grille(196), on=[7], like=g1)
    st.part("display", rect(-50, -172, 100, 50, GLASS, rx=6, stroke=CHAR), text(0, -138, "88", 28, TEAL), on=[7])

    def buttons(x):
        return [rect(x, -112, 22, 14, RED, rx=3), rect(x + 30, -112, 22, 14, MUSTARD, rx=3), rect(x + 60, -112, 22, 14, TEAL, rx=3)]
    u1 = st.part("buttons", buttons(-132), on=[7])
    st.part("buttons", buttons(52), on=[7], like=u1)

    def knob(x):
        return [circle(x, -150, 26, SILVER), line([(x, -150), (x + 14, -168)], CHAR, 4)]
    k1 = st.part("knob", knob(-104), on=[7])
    st.part("knob", knob(104), on=[7], like=k1)
    st.part("pitch wheel", rect(-274, -178, 30, 76, STEEL, rx=8), rect(-266, -160, 14, 40, CHAR, rx=5), on=[7], block=[13])
    st.part("sustain pedal", path([("M", 140, 252), ("L", 150, 200), ("L", 260, 206), ("L", 270, 252)], CHAR))
    st.part("pedal cable", curve([("M", 200, 204), ("Q", 250, 160, 240, 60)], DARK, 6), on=[6, 22])
    st.part("logo", text(0, 34, "TINKER", 22, GOLD), on=[6], block=[])
    st.part("volume slider", rect(-42, -118, 84, 12, CHAR, rx=5), crect(-10, -112, 18, 26, SILVER, rx=4), on=[7])
    st.part("end cap", path([("M", -280, -200), ("L", -296, -190), ("L", -296, 40), ("L", -280, 50)], RED_D), on=[6])
    st.part("end cap", path([("M", 280, -200), ("L", 296, -190), ("L", 296, 40), ("L", 280, 50)], RED_D), on=[6])
    return st


# ------------------------------------------------------------------ 9_4 Handbag
def handbag():
    st = Stage(9, 4, "Handbag", 31)
    st.part("back handle", curve([("M", -120, -120), ("Q", -100, -330, 0, -330), ("Q", 100, -330, 120, -120)],
                                 shade(WOOD_D, 0.8), 30),
            curve([("M", -120, -120), ("Q", -100, -330, 0, -330), ("Q", 100, -330, 120, -120)], WOOD_D, 22), on=[2])
    st.part("bag body", path([("M", -240, 210), ("L", -200, -140), ("L", 200, -140), ("L", 240, 210), ("Q", 0, 232, -240, 210)], ROSE))
    st.part("scarf", path([("M", -160, -130), ("Q", -150, -200, -100, -210), ("Q", -60, -190, -80, -130)], TEAL),
            [circle(x, y, 5, WHITE, stroke="none") for x, y in ((-120, -180), (-100, -160), (-130, -150))], on=[2], block=[7])
    st.part("sunglasses", circle(20, -170, 26, CHAR), circle(78, -170, 26, CHAR), line([(44, -174), (54, -174)], CHAR, 6),
            line([(100, -176), (130, -140)], CHAR, 6), on=[2], block=[7])
    st.part("left gusset", poly([(-200, -140), (-240, 210), (-262, 200), (-226, -120)], shade(ROSE, 0.85)), on=[2])
    st.part("right gusset", poly([(200, -140), (240, 210), (262, 200), (226, -120)], shade(ROSE, 0.85)), on=[2])
    st.part("flap", path([("M", -208, -140), ("L", 208, -140), ("L", 214, -20), ("Q", 0, 40, -214, -20)], RED), on=[2])
    st.part("front pocket", path([("M", -170, 40), ("L", 170, 40), ("L", 180, 180), ("Q", 0, 200, -180, 180)], shade(ROSE, 0.92)),
            on=[2], block=[27, 28])
    st.part("front handle", curve([("M", -140, -130), ("Q", -120, -360, 0, -360), ("Q", 120, -360, 140, -130)],
                                  shade(WOOD, 0.8), 32),
            curve([("M", -140, -130), ("Q", -120, -360, 0, -360), ("Q", 120, -360, 140, -130)], WOOD, 24), on=[7])

    def tab(x):
        return [rect(x - 22, -160, 44, 60, WOOD, rx=8), circle(x, -148, 10, GOLD)]
    t1 = st.part("handle tab", tab(-140), on=[9])
    st.part("handle tab", tab(140), on=[9], like=t1)
    st.part("clasp", rect(-40, -20, 80, 56, GOLD, rx=12), rect(-22, -6, 44, 26, COPPER, rx=6), on=[7])

    def studs(x0):
        return [circle(x0 + i * 28, -126, 9, GOLD) for i in range(4)]
    s1 = st.part("studs", studs(-186), on=[7])
    st.part("studs", studs(-86), on=[7], like=s1)
    st.part("studs", studs(16), on=[7], like=s1)
    st.part("studs", studs(116), on=[7], like=s1)

    def foot(x):
        return [ellipse(x, 220, 24, 12, GOLD)]
    f1 = st.part("bag foot", foot(-160), on=[2])
    st.part("bag foot", foot(-55), on=[2], like=f1)
    st.part("bag foot", foot(55), on=[2], like=f1)
    st.part("bag foot", foot(160), on=[2], like=f1)
    st.part("tassel", curve([("M", 214, -100), ("Q", 250, -80, 262, -40)], GOLD, 4), rect(248, -44, 30, 20, GOLD, rx=5),
            [line([(252 + i * 6, -24), (248 + i * 8, 40)], MUSTARD, 4) for i in range(4)], on=[6])
    st.part("bow", poly([(-170, 150), (-120, 130), (-120, 170)], RED), poly([(-50, 150), (-100, 130), (-100, 170)], RED),
            circle(-110, 150, 14, RED_D), on=[8])
    st.part("zip", line([(-150, 60), (150, 60)], WOOD_D, 6), crect(150, 76, 16, 30, SILVER, rx=4), on=[8], block=[31])
    st.part("stitching", curve([("M", -196, -120), ("L", 196, -120)], tint(RED, 0.5), 3),
            curve([("M", -200, -30), ("Q", 0, 22, 200, -30)], tint(RED, 0.5), 3), on=[7], block=[])
    st.part("brand plate", rect(-50, 140, 100, 30, SILVER, rx=6), text(0, 162, "TH", 20, CHAR), on=[8])
    st.part("charm", curve([("M", -214, -100), ("Q", -250, -80, -256, -30)], GOLD, 4), circle(-256, -10, 22, PINK),
            circle(-264, -14, 3, CHAR, stroke="none"), circle(-248, -14, 3, CHAR, stroke="none"), on=[5])

    def rivet(x):
        return [circle(x, 176, 26, GOLD), circle(x, 176, 10, COPPER, stroke="none")]
    r1 = st.part("corner rivet", rivet(-150), on=[2])
    st.part("corner rivet", rivet(150), on=[2], like=r1)

    def d_ring(x):
        return ring(x, -110, 16, 7, GOLD)
    d1 = st.part("D-ring", d_ring(-228), on=[5])
    st.part("D-ring", d_ring(228), on=[6], like=d1)
    st.part("pocket flap", path([("M", -176, 40), ("L", 176, 40), ("L", 170, 84), ("Q", 0, 110, -170, 84)], shade(ROSE, 0.8)),
            on=[8])
    return st


# ------------------------------------------------------------------ 9_5 Pen Bag (pencil case)
def pen_bag():
    st = Stage(9, 5, "Pen Bag", 17)
    st.part("case back", path([("M", -270, 0), ("Q", -270, -70, -200, -70), ("L", 200, -70), ("Q", 270, -70, 270, 0),
                               ("L", 270, 160), ("Q", 270, 220, 210, 220), ("L", -210, 220), ("Q", -270, 220, -270, 160)], BLUE_D))

    def pencil(x, col):
        return [rect(x - 16, -300, 32, 300, col, rx=3), poly([(x - 16, -300), (x + 16, -300), (x, -350)], TAN),
                poly([(x - 6, -334), (x + 6, -334), (x, -350)], CHAR)]
    p1 = st.part("pencil", pencil(-195, MUSTARD), on=[1], block=[12])
    st.part("pencil", pencil(-130, MUSTARD), on=[1], block=[12], like=p1)
    st.part("red pencil", pencil(-68, RED), on=[1], block=[12])
    st.part("ruler", rect(-32, -390, 56, 390, TAN, rx=3), [line([(-32, y), (-12 if (y // 20) % 2 else -6, y)], WOOD_D, 3)
                                                            for y in range(-370, -20, 20)], on=[1], block=[12])
    st.part("pen", rect(60, -320, 34, 320, TEAL, rx=10), rect(60, -340, 34, 30, CHAR, rx=8), rect(92, -330, 8, 90, SILVER, rx=3),
            on=[1], block=[12])
    st.part("paintbrush", rect(134, -260, 22, 260, WOOD_L, rx=6), rect(130, -290, 30, 36, SILVER, rx=4),
            path([("M", 132, -290), ("Q", 145, -370, 158, -290)], RED_D), on=[1], block=[12])
    st.part("eraser", rect(176, -130, 90, 60, PINK, rx=10), rect(176, -130, 40, 60, BLUE, rx=8), on=[1], block=[12])
    st.part("scissors", ring(-230, -110, 22, 8, RED), ring(-190, -110, 22, 8, RED),
            poly([(-225, -132), (-205, -132), (-196, -250), (-210, -250)], SILVER), on=[1], block=[12])
    st.part("inner lining", path([("M", -262, 0), ("Q", -262, -56, -200, -56), ("L", 200, -56), ("Q", 262, -56, 262, 0)], tint(BLUE, 0.3)),
            on=[1])
    st.part("sharpener", rect(-250, -40, 70, 50, SILVER, rx=6), circle(-225, -15, 12, CHAR), on=[10])
    st.part("case front", path([("M", -270, 20), ("L", 270, 20), ("L", 270, 160), ("Q", 270, 220, 210, 220), ("L", -210, 220),
                                ("Q", -270, 220, -270, 160)], BLUE), on=[1], block=[11])
    st.part("zip", line([(-250, 24), (250, 24)], shade(CREAM, 0.7), 12), line([(-250, 24), (250, 24)], WHITE, 5), on=[12])
    st.part("zip pull", crect(226, 52, 30, 54, SILVER, rx=8), crect(226, 58, 12, 24, STEEL, rx=4), on=[13])

    def patch(x, col):
        return [circle(x, 130, 38, col)]
    st.part("star patch", circle(-150, 125, 44, MUSTARD), star(-150, 125, 30, WHITE), on=[12])
    st.part("name label", rect(-60, 90, 150, 70, WHITE, rx=10, stroke=STEEL), line([(-40, 115), (70, 115)], STEEL, 4),
            line([(-40, 138), (40, 138)], STEEL, 4), on=[12])
    st.part("key ring", ring(-258, 40, 14, 5, SILVER), circle(-258, 90, 26, ROSE), circle(-266, 86, 3, CHAR, stroke="none"),
            circle(-250, 86, 3, CHAR, stroke="none"), on=[12, 13], any=True)
    return st


STAGES_9 = [mobile_phone, speaker_box, keyboard, handbag, pen_bag]


# ================================================================ room 10
ROOM_10 = "Hobby Room"


# ------------------------------------------------------------------ 10_1 Camera
def camera():
    st = Stage(10, 1, "Camera", 11)
    st.part("body", rect(-260, -160, 520, 300, CHAR, rx=30))
    st.part("top plate", path([("M", -250, -160), ("L", -250, -200), ("Q", -250, -215, -235, -215), ("L", -80, -215),
                               ("L", -60, -260), ("L", 60, -260), ("L", 80, -215), ("L", 235, -215), ("Q", 250, -215, 250, -200),
                               ("L", 250, -160)], SILVER), on=[1])
    st.part("leather band", rect(-260, -110, 520, 200, WOOD_D, rx=8), on=[1], block=[4])
    st.part("lens barrel", circle(0, -10, 150, DARK), circle(0, -10, 130, "none", STEEL, 6), on=[1])
    st.part("lens glass", circle(0, -10, 96, BLUE_D), circle(-30, -40, 28, tint(BLUE, 0.6), stroke="none"),
            circle(30, 20, 12, tint(BLUE, 0.6), stroke="none"), on=[4], block=[6])
    st.part("focus ring", ring(0, -10, 110, 20, SILVER), on=[4])
    st.part("flash", rect(130, -205, 100, 40, WHITE, rx=6, stroke=STEEL), rect(140, -198, 80, 26, tint(MUSTARD, 0.6), rx=4),
            on=[2])
    st.part("shutter button", crect(-170, -230, 50, 30, RED, rx=8), on=[2])
    st.part("mode dial", crect(-90, -238, 60, 40, STEEL, rx=6), [line([(-110 + i * 10, -252), (-110 + i * 10, -224)], CHAR, 2)
                                                                 for i in range(5)], on=[2])
    st.part("viewfinder", crect(0, -238, 90, 40, CHAR, rx=8), crect(0, -238, 50, 20, BLUE_D, rx=4), on=[2])
    st.part("hand grip", rect(-260, -130, 60, 250, shade(CHAR, 0.8), rx=20), on=[1], block=[])
    return st


# ------------------------------------------------------------------ 10_2 Clothes Rack
def clothes_rack():
    st = Stage(10, 2, "Clothes Rack", 18)

    def foot(x):
        return [rect(x - 70, 220, 140, 24, CHAR, rx=10), circle(x - 60, 250, 12, DARK), circle(x + 60, 250, 12, DARK)]
    f1 = st.part("foot", foot(-220))
    st.part("foot", foot(220), like=f1)

    def pole(x):
        return rect(x - 14, -380, 28, 610, WOOD, rx=8)
    p1 = st.part("pole", pole(-220), on=[1])
    st.part("pole", pole(220), on=[2], like=p1)
    st.part("hanging bar", rect(-240, -380, 480, 26, SILVER, rx=10), on=[3, 4])
    st.part("bottom shelf", rect(-206, 150, 412, 26, WOOD_L, rx=8), on=[3, 4])

    def hanger(x):
        return [curve([("M", x, -364), ("Q", x + 16, -340, x, -330)], STEEL, 6),
                poly([(x, -332), (x + 70, -290), (x - 70, -290)], "none", stroke=WOOD_D, sw=8)]
    h1 = st.part("hanger", hanger(-140), on=[5])
    st.part("hanger", hanger(-45), on=[5], like=h1)
    st.part("hanger", hanger(50), on=[5], like=h1)
    st.part("hanger", hanger(145), on=[5], like=h1)
    st.part("shirt", poly([(-185, -292), (-95, -292), (-70, -250), (-90, -240), (-98, -255), (-100, -110), (-180, -110),
                           (-182, -255), (-190, -240), (-210, -250)], BLUE), on=[7])
    st.part("dress", path([("M", -75, -292), ("L", -15, -292), ("L", -22, -220), ("L", 20, -60), ("L", -110, -60),
                           ("L", -68, -220)], ROSE), on=[8])
    st.part("coat", poly([(5, -292), (95, -292), (110, -250), (108, -20), (-8, -20), (-10, -250)], WOOD_D),
            line([(50, -292), (50, -20)], shade(WOOD_D, 0.7), 3), circle(38, -200, 7, GOLD), circle(38, -140, 7, GOLD),
            circle(38, -80, 7, GOLD), on=[9])
    st.part("sweater", path([("M", 100, -292), ("L", 190, -292), ("L", 215, -200), ("L", 200, -120), ("L", 90, -120),
                             ("L", 75, -200)], MUSTARD), [line([(92, y), (198, y)], shade(MUSTARD, 0.8), 4) for y in (-240, -200, -160)],
            on=[10])
    st.part("shoes", path([("M", -170, 150), ("L", -170, 110), ("L", -130, 110), ("Q", -90, 124, -80, 150)], RED_D),
            path([("M", -110, 150), ("L", -110, 110), ("L", -70, 110), ("Q", -30, 124, -20, 150)], RED_D), on=[6])
    st.part("hat box", rect(30, 70, 150, 82, TAN), rect(24, 60, 162, 20, TAN), rect(24, 66, 162, 8, RED, stroke="none", sw=0),
            on=[6])
    st.part("hat", ellipse(-220, -390, 66, 14, WOOD_DD), path([("M", -260, -390), ("Q", -260, -450, -220, -450),
                                                              ("Q", -180, -450, -180, -390)], WOOD_DD),
            rect(-260, -404, 80, 10, RED, stroke="none", sw=0), on=[3])
    st.part("scarf", path([("M", 200, -372), ("L", 240, -372), ("L", 250, -150), ("L", 222, -150), ("L", 215, -330)], TEAL),
            [line([(226 + i * 7, -150), (226 + i * 7, -130)], TEAL, 4) for i in range(4)], on=[5])
    return st


# ------------------------------------------------------------------ 10_3 Computer
def computer():
    st = Stage(10, 3, "Computer", 16)
    st.part("stand foot", ellipse(-60, 226, 110, 20, STEEL), block=[12])
    st.part("stand neck", rect(-90, 60, 60, 170, SILVER, rx=10), on=[1])
    st.part("monitor", rect(-300, -300, 480, 330, CHAR, rx=20), on=[2])
    st.part("screen", rect(-280, -280, 440, 290, SKY, rx=8, stroke=DARK), on=[3])
    st.part("wallpaper hills", path([("M", -280, -40), ("Q", -180, -140, -60, -70), ("Q", 60, -150, 160, -60), ("L", 160, 10),
                                     ("L", -280, 10)], LEAF, stroke="none", sw=0), circle(90, -200, 30, MUSTARD), on=[4])
    st.part("window", rect(-230, -250, 200, 140, WHITE, rx=6, stroke=STEEL), rect(-230, -250, 200, 24, BLUE_D, rx=6),
            [line([(-215, y), (-60, y)], STEEL, 5) for y in (-200, -180, -160, -140)], on=[4])
    st.part("tower", rect(200, -230, 110, 460, DARK, rx=12))
    st.part("tower front", rect(212, -218, 86, 436, CHAR, rx=8), on=[7])

    def bay(y):
        return [rect(220, y, 70, 26, STEEL, rx=4), rect(232, y + 10, 40, 6, CHAR, rx=2)]
    b1 = st.part("drive bay", bay(-200), on=[8])
    st.part("drive bay", bay(-150), on=[8], like=b1)
    st.part("power button", circle(255, -60, 20, SILVER), circle(255, -60, 9, LEAF), on=[8])
    st.part("keyboard", path([("M", -290, 232), ("L", -270, 160), ("L", 150, 160), ("L", 170, 232)], SILVER), on=[])

    def keys(x0):
        return [rect(x0 + c * 34 + r * 4, 170 + r * 20, 28, 14, WHITE, rx=3, stroke=STEEL) for r in range(3) for c in range(6)]
    k1 = st.part("keys", keys(-270), on=[12])
    st.part("keys", keys(-60), on=[12], like=k1)
    st.part("mouse", ellipse(240, 232, 36, 22, WHITE, stroke=STEEL), line([(240, 212), (240, 232)], STEEL, 3))
    st.part("webcam", crect(-60, -316, 90, 36, SILVER, rx=14), circle(-60, -316, 11, CHAR), on=[3])
    return st


# ------------------------------------------------------------------ 10_4 Game Console
def game_console():
    st = Stage(10, 4, "Game Console", 20)
    st.part("console body", rect(-220, -200, 440, 200, SILVER, rx=24))
    st.part("top panel", rect(-220, -200, 440, 70, shade(SILVER, 0.9), rx=20), on=[1])
    st.part("cartridge", rect(-100, -280, 200, 110, CHAR, rx=8), on=[2])
    st.part("cartridge label", rect(-80, -268, 160, 70, MUSTARD, rx=6), star(0, -233, 24, RED), on=[3])

    def switch(x):
        return [rect(x - 30, -190, 60, 40, DARK, rx=8), crect(x, -170, 30, 22, RED, rx=5)]
    s1 = st.part("switch", switch(-160), on=[2])
    st.part("switch", switch(160), on=[2], like=s1)
    st.part("front panel", rect(-200, -120, 400, 100, CHAR, rx=14), on=[1])

    def port(x):
        return [rect(x - 30, -96, 60, 48, DARK, rx=8), [circle(x + dx, -72, 4, STEEL, stroke="none") for dx in (-14, 0, 14)]]
    p1 = st.part("controller port", port(-120), on=[7])
    st.part("controller port", port(-30), on=[7], like=p1)
    st.part("power light", circle(150, -72, 14, LEAF), on=[7])

    def pad(x):
        return [path([("M", x - 90, 140), ("Q", x - 110, 60, x - 60, 50), ("L", x + 60, 50), ("Q", x + 110, 60, x + 90, 140),
                      ("Q", x + 60, 170, x + 30, 130), ("L", x - 30, 130), ("Q", x - 60, 170, x - 90, 140)], WHITE, stroke=STEEL)]
    c1 = st.part("controller", pad(-150))
    st.part("controller", pad(150), like=c1)

    def dpad(x):
        return [crect(x - 45, 90, 50, 16, CHAR, rx=3), crect(x - 45, 90, 16, 50, CHAR, rx=3)]
    d1 = st.part("d-pad", dpad(-150), on=[11])
    st.part("d-pad", dpad(150), on=[12], like=d1)

    def buttons(x):
        return [circle(x + 35, 100, 13, RED), circle(x + 62, 80, 13, MUSTARD)]
    u1 = st.part("buttons", buttons(-150), on=[11])
    st.part("buttons", buttons(150), on=[12], like=u1)
    st.part("left cable", curve([("M", -120, -48), ("Q", -130, 0, -150, 50)], DARK, 7), on=[8, 11])
    st.part("right cable", curve([("M", -30, -48), ("Q", 20, 20, 150, 50)], DARK, 7), on=[9, 12])
    st.part("vent grille", [rect(40 + i * 16, -190, 8, 44, DARK, rx=3) for i in range(5)], on=[2])
    st.part("logo", rect(60, -104, 60, 30, GOLD, rx=6), on=[7])
    return st


# ------------------------------------------------------------------ 10_5 Chair
def chair():
    st = Stage(10, 5, "Chair", 22)

    def back_leg(x):
        return rect(x - 14, -380, 28, 620, WOOD, rx=8)
    l1 = st.part("back leg", back_leg(-150))
    st.part("back leg", back_leg(150), like=l1)
    st.part("top rail", rect(-170, -390, 340, 60, WOOD_L, rx=20), on=[1, 2])
    st.part("middle rail", rect(-150, -130, 300, 30, WOOD_L, rx=10), on=[1, 2])

    def spindle(x):
        return rect(x - 12, -330, 24, 200, OAK, rx=8)
    s1 = st.part("spindle", spindle(-80), on=[3, 4], block=[19])
    st.part("spindle", spindle(0), on=[3, 4], block=[19], like=s1)
    st.part("spindle", spindle(80), on=[3, 4], block=[19], like=s1)
    st.part("seat", path([("M", -200, 0), ("L", 200, 0), ("L", 180, -60), ("L", -180, -60)], WOOD_L), rect(-200, 0, 400, 30, WOOD, rx=6),
            on=[1, 2])

    def front_leg(x):
        return rect(x - 16, 20, 32, 224, WOOD, rx=8)
    f1 = st.part("front leg", front_leg(-180), on=[8])
    st.part("front leg", front_leg(180), on=[8], like=f1)
    st.part("seat cushion", path([("M", -180, -10), ("Q", -190, -60, -150, -66), ("L", 150, -66), ("Q", 190, -60, 180, -10)], RED),
            on=[8])

    def tie(x):
        return [curve([("M", x, -20), ("Q", x - 10, 20, x + 6, 40)], RED_D, 6), curve([("M", x, -20), ("Q", x + 14, 16, x + 18, 34)], RED_D, 6)]
    t1 = st.part("cushion tie", tie(-150), on=[11])
    st.part("cushion tie", tie(150), on=[11], like=t1)
    st.part("front stretcher", rect(-166, 160, 332, 22, WOOD_D, rx=8), on=[9, 10])

    def side_stretcher(x):
        return rect(x - 12, 120, 24, 80, WOOD_D, rx=6)
    e1 = st.part("side stretcher", side_stretcher(-150), on=[1], block=[9])
    st.part("side stretcher", side_stretcher(150), on=[2], block=[10], like=e1)
    st.part("seat apron", rect(-190, 28, 380, 26, WOOD_D, rx=6), on=[9, 10])
    st.part("left armrest", path([("M", -150, -170), ("L", -250, -170), ("Q", -270, -150, -250, -132), ("L", -150, -132)], WOOD_L),
            tube([(-230, -140), (-190, -10)], 16, WOOD), on=[1, 8])
    st.part("back cushion", rect(-120, -320, 240, 170, MUSTARD, rx=30), circle(0, -235, 8, GOLD), on=[3, 4])
    st.part("right armrest", path([("M", 150, -170), ("L", 250, -170), ("Q", 270, -150, 250, -132), ("L", 150, -132)], WOOD_L),
            tube([(230, -140), (190, -10)], 16, WOOD), on=[2, 8])

    def finial(x):
        return [circle(x, -408, 22, WOOD_D)]
    n1 = st.part("finial", finial(-150), on=[3])
    st.part("finial", finial(150), on=[3], like=n1)
    return st


STAGES_10 = [camera, clothes_rack, computer, game_console, chair]


# ================================================================ room 11
ROOM_11 = "Bedroom"


# ------------------------------------------------------------------ 11_1 Alarm Clock
def alarm_clock():
    st = Stage(11, 1, "Alarm Clock", 13)

    def leg(x, d):
        return tube([(x, 130), (x + d, 200)], 16, CHAR)
    st.part("left leg", leg(-90, -40))
    st.part("right leg", leg(90, 40))
    st.part("body", circle(0, 0, 170, RED), on=[1, 2])
    st.part("face", circle(0, 0, 140, PAPER, stroke=STEEL), on=[3], block=[13])
    st.part("hour marks", [crect(130 * math.cos(a) * 0.86, 130 * math.sin(a) * 0.86, 14 if i % 3 else 22, 14 if i % 3 else 22,
                                 CHAR, rx=3, stroke="none", sw=0) for i, a in enumerate([k * math.pi / 6 for k in range(12)])],
            on=[4])
    st.part("hour hand", poly([(-8, 10), (8, 10), (4, -70), (-4, -70)], CHAR), on=[5])
    st.part("minute hand", poly([(-6, 8), (6, 8), (90, -36), (86, -46)], CHAR), on=[5])
    st.part("centre cap", circle(0, 0, 18, GOLD), on=[6, 7])

    def bell(x):
        return [path([("M", x - 70, -120), ("Q", x - 70, -200, x, -200), ("Q", x + 70, -200, x + 70, -120)], GOLD),
                circle(x, -206, 12, GOLD)]
    b1 = st.part("bell", bell(-120), on=[3])
    st.part("bell", bell(120), on=[3], like=b1)
    st.part("hammer", tube([(0, -170), (0, -230)], 10, STEEL), circle(0, -236, 16, STEEL), on=[3])
    st.part("carry handle", curve([("M", -70, -160), ("Q", 0, -290, 70, -160)], shade(CHAR, 0.8), 18),
            curve([("M", -70, -160), ("Q", 0, -290, 70, -160)], CHAR, 11), on=[3])
    st.part("glass bezel", ring(0, 0, 146, 14, SILVER), on=[3])
    return st


# ------------------------------------------------------------------ 11_2 Music Box
def music_box():
    st = Stage(11, 2, "Music Box", 32)
    st.part("open lid", rect(-250, -400, 500, 240, WOOD_D, rx=16))
    st.part("lid lining", rect(-226, -380, 452, 200, ROSE, rx=10), on=[1])
    st.part("lid mirror", ellipse(0, -280, 150, 80, GLASS, stroke=GOLD), on=[2])
    st.part("box back", rect(-250, -170, 500, 140, WOOD, rx=8))
    st.part("velvet floor", rect(-230, -150, 460, 120, RED_D, rx=8), on=[4])
    st.part("movement plate", rect(-60, -120, 260, 110, SILVER, rx=8), on=[5], block=[17])
    st.part("pin cylinder", rect(-40, -110, 130, 50, GOLD, rx=20), [circle(-20 + i * 16, -85 + (i % 3 - 1) * 12, 4, COPPER, stroke="none")
                                                                 for i in range(8)], on=[6])
    st.part("steel comb", poly([(-40, -58), (100, -58), (100, -36), (-40, -36)], STEEL),
            [line([(-30 + i * 14, -60), (-30 + i * 14, -76)], STEEL, 5) for i in range(10)], on=[6], block=[17])

    def gear(cx, cy):
        return [petals(cx, cy, 26, 34, 10, COPPER), circle(cx, cy, 10, GOLD)]
    g1 = st.part("gear", gear(140, -90), on=[6])
    st.part("gear", gear(140, -30), on=[6], block=[17], like=g1)
    st.part("spring barrel", circle(200, -60, 34, GOLD), circle(200, -60, 14, COPPER), on=[6], block=[17])
    st.part("ballerina stand", rect(-170, -90, 24, 60, GOLD, rx=6), ellipse(-158, -92, 40, 10, GOLD), on=[5])
    st.part("ballerina legs", poly([(-168, -150), (-150, -150), (-152, -96), (-164, -96)], PINK), on=[12])
    st.part("tutu", ellipse(-158, -158, 56, 16, WHITE, stroke=PINK), on=[13], block=[32])
    st.part("ballerina body", poly([(-172, -210), (-144, -210), (-148, -160), (-168, -160)], ROSE), on=[13], block=[])
    st.part("ballerina head", circle(-158, -232, 20, TAN), circle(-158, -252, 12, WOOD_D), on=[15])
    st.part("box front", rect(-260, -60, 520, 200, WOOD_L, rx=12), on=[4])

    def bracket(x, y):
        return [rect(x - 26, y - 26, 52, 52, GOLD, rx=8), circle(x, y, 8, COPPER)]
    c1 = st.part("corner bracket", bracket(-234, -34), on=[17])
    st.part("corner bracket", bracket(234, -34), on=[17], like=c1)
    st.part("corner bracket", bracket(-234, 114), on=[17], like=c1)
    st.part("corner bracket", bracket(234, 114), on=[17], like=c1)
    st.part("keyhole plate", path([("M", 0, -50), ("Q", 28, -50, 28, -24), ("L", 28, 0), ("L", -28, 0), ("L", -28, -24),
                                   ("Q", -28, -50, 0, -50)], GOLD), circle(0, -28, 6, CHAR), on=[17])

    def foot(x):
        return [ellipse(x, 150, 40, 18, WOOD_DD)]
    f1 = st.part("foot", foot(-190), on=[17])
    st.part("foot", foot(190), on=[17], like=f1)
    st.part("wind-up key", rect(258, 30, 40, 16, GOLD, rx=4), path([("M", 290, 0), ("Q", 320, 38, 290, 76), ("L", 282, 38)], GOLD),
            on=[17])
    st.part("drawer", rect(-180, 40, 360, 80, OAK, rx=8), on=[17])
    st.part("drawer knob", circle(0, 80, 26, GOLD), on=[17])

    def note(x, y):
        return [ellipse(x, y, 18, 13, CHAR), tube([(x + 16, y), (x + 16, y - 60)], 6, CHAR), poly([(x + 16, y - 62), (x + 44, y - 46),
                                                                                                (x + 44, y - 34), (x + 16, y - 48)], CHAR)]
    n1 = st.part("music note", note(-90, -420), on=[3])
    st.part("music note", note(100, -440), on=[3], like=n1)
    st.part("ring", ring(80, -140, 16, 7, GOLD), star(80, -160, 12, SKY, 0.5), on=[5])
    st.part("necklace", curve([("M", -120, -140), ("Q", -70, -100, -20, -140)], GOLD, 5), circle(-70, -118, 14, ROSE), on=[5])
    st.part("lid hinges", rect(-200, -172, 60, 24, GOLD, rx=6), rect(140, -172, 60, 24, GOLD, rx=6), on=[1, 4])
    return st


# ------------------------------------------------------------------ 11_3 Table Lamp
def table_lamp():
    st = Stage(11, 3, "Table Lamp", 11)
    st.part("base", path([("M", -140, 240), ("Q", -150, 180, -60, 170), ("L", 60, 170), ("Q", 150, 180, 140, 240)], WOOD))
    st.part("base ring", rect(-100, 150, 200, 26, GOLD, rx=10), on=[1])
    st.part("stem", rect(-16, -160, 32, 320, WOOD_D, rx=10), on=[2])
    st.part("stem knob", ellipse(0, 40, 50, 34, WOOD_L), on=[3], block=[])
    st.part("socket", rect(-30, -210, 60, 60, STEEL, rx=8), on=[3])
    st.part("bulb", circle(0, -260, 48, tint(MUSTARD, 0.6), stroke=GOLD), on=[5], block=[8])
    st.part("harp", path([("M", -20, -170), ("Q", -110, -260, 0, -350), ("Q", 110, -260, 20, -170)], "none", stroke=GOLD, sw=8),
            on=[5])
    st.part("lamp shade", poly([(-120, -380), (120, -380), (220, -150), (-220, -150)], SAGE), on=[7])
    st.part("shade top trim", rect(-128, -392, 256, 22, GOLD, rx=8), on=[8])
    st.part("shade fringe", rect(-228, -160, 456, 24, MUSTARD, rx=8), [line([(-210 + i * 30, -136), (-210 + i * 30, -116)], GOLD, 6)
                                                                     for i in range(15)], on=[8])
    st.part("pull chain", line([(40, -150), (40, -60)], STEEL, 4), circle(40, -52, 12, GOLD), on=[5, 7], any=True)
    return st


# ------------------------------------------------------------------ 11_4 Double Bed
def double_bed():
    st = Stage(11, 4, "Double Bed", 20)
    st.part("headboard", rect(-290, -330, 580, 300, WOOD, rx=40))
    st.part("bed frame", rect(-290, 60, 580, 90, WOOD_D, rx=10), on=[1])

    def leg(x):
        return rect(x - 20, 140, 40, 80, WOOD_DD, rx=6)
    l1 = st.part("leg", leg(-260), on=[2], block=[10])
    st.part("leg", leg(260), on=[2], block=[10], like=l1)
    st.part("mattress", rect(-270, -40, 540, 110, WHITE, rx=24, stroke=STEEL), on=[2])

    def pillow(x):
        return [rect(x - 110, -110, 220, 90, PAPER, rx=34, stroke=STEEL)]
    p1 = st.part("pillow", pillow(-130), on=[5], block=[8])
    st.part("pillow", pillow(130), on=[5], block=[8], like=p1)
    st.part("duvet", path([("M", -280, -40), ("Q", 0, -70, 280, -40), ("L", 290, 110), ("L", -290, 110)], BLUE), on=[5], block=[10])
    st.part("duvet fold", path([("M", -282, -40), ("Q", 0, -70, 282, -40), ("L", 284, 0), ("Q", 0, -26, -284, 0)], WHITE), on=[8])
    st.part("footboard", rect(-300, 80, 600, 110, WOOD_L, rx=20), on=[2])

    def cushion(x):
        return [rect(x - 50, -100, 100, 80, MUSTARD, rx=20)]
    c1 = st.part("cushion", cushion(-60), on=[6], block=[])
    st.part("cushion", cushion(60), on=[7], like=c1)
    st.part("throw blanket", rect(120, -36, 150, 120, RED, rx=10), [line([(130, y), (260, y)], shade(RED, 0.8), 4) for y in (0, 40)],
            on=[8])
    st.part("book", poly([(-220, 0), (-130, -10), (-130, 30), (-220, 40)], TEAL), poly([(-130, -10), (-40, 0), (-40, 40), (-130, 30)], TEAL),
            on=[8])
    st.part("cat", ellipse(0, 20, 70, 34, WOOD_L), circle(56, -6, 26, WOOD_L), poly([(40, -26), (46, -50), (60, -30)], WOOD_L),
            poly([(62, -28), (76, -48), (80, -22)], WOOD_L), curve([("M", -66, 30), ("Q", -110, 20, -90, -10)], WOOD_L, 12), on=[8])

    def button_row(y):
        return [circle(-180 + i * 90, y, 10, WOOD_D) for i in range(5)]
    b1 = st.part("headboard buttons", button_row(-280), on=[1])
    st.part("headboard buttons", button_row(-200), on=[1], like=b1)
    st.part("headboard crest", path([("M", -200, -330), ("Q", 0, -430, 200, -330)], WOOD_D), on=[1])

    def slipper(x):
        return [ellipse(x, 232, 46, 16, ROSE)]
    s1 = st.part("slipper", slipper(-100))
    st.part("slipper", slipper(0), like=s1)
    return st


# ------------------------------------------------------------------ 11_5 Dresser
def dresser():
    st = Stage(11, 5, "Dresser", 21)
    st.part("carcass", rect(-260, -120, 520, 340, WOOD, rx=10))
    st.part("plinth", rect(-270, 210, 540, 34, WOOD_D, rx=8), on=[1])
    st.part("top board", rect(-280, -140, 560, 30, WOOD_L, rx=10), on=[1])

    def small_drawer(x):
        return rect(x, -100, 232, 80, OAK, rx=8)
    d1 = st.part("small drawer", small_drawer(-244), on=[1])
    st.part("small drawer", small_drawer(12), on=[1], like=d1)

    def wide_drawer(y):
        return rect(-244, y, 488, 70, OAK, rx=8)
    w1 = st.part("wide drawer", wide_drawer(-10), on=[1])
    st.part("wide drawer", wide_drawer(68), on=[1], like=w1)
    st.part("wide drawer", wide_drawer(146), on=[1], like=w1)

    def knob(x, y):
        return [circle(x, y, 24, GOLD), circle(x, y, 9, COPPER, stroke="none")]
    k1 = st.part("knob", knob(-128, -60), on=[4])
    st.part("knob", knob(128, -60), on=[5], like=k1)
    st.part("knob", knob(-120, 25), on=[6], like=k1)
    st.part("knob", knob(120, 25), on=[6], like=k1)
    st.part("knob", knob(-120, 103), on=[7], like=k1)
    k2 = st.part("knob", knob(120, 103), on=[7])
    st.part("knob", knob(-120, 181), on=[8], like=k2)
    st.part("knob", knob(120, 181), on=[8], like=k2)
    st.part("mirror frame", ellipse(0, -300, 140, 170, WOOD_D), on=[3], block=[20])
    st.part("mirror glass", ellipse(0, -300, 116, 146, GLASS), line([(-50, -360), (10, -420)], WHITE, 10), on=[17])
    st.part("jewellery box", rect(-230, -200, 120, 62, ROSE, rx=8), rect(-236, -210, 132, 22, RED_D, rx=6), crect(-170, -170, 20, 16, GOLD, rx=3),
            on=[3])
    st.part("vase", path([("M", 150, -140), ("Q", 120, -200, 160, -230), ("L", 200, -230), ("Q", 240, -200, 210, -140)], TEAL),
            tube([(180, -230), (180, -300)], 6, GREEN), circle(180, -310, 22, RED), circle(160, -290, 14, MUSTARD), on=[3])
    st.part("perfume bottle", rect(-80, -200, 56, 62, tint(PLUM, 0.4), rx=10), rect(-62, -222, 20, 24, GOLD, rx=4), on=[3],
            block=[])
    return st


STAGES_11 = [alarm_clock, music_box, table_lamp, double_bed, dresser]


# ================================================================ room 12
ROOM_12 = "Garage"


# ------------------------------------------------------------------ 12_1 Guitar
def guitar():
    st = Stage(12, 1, "Guitar", 9)
    st.part("body", path([("M", 0, -40), ("Q", 110, -50, 100, 40), ("Q", 90, 90, 140, 140), ("Q", 190, 250, 0, 260),
                          ("Q", -190, 250, -140, 140), ("Q", -90, 90, -100, 40), ("Q", -110, -50, 0, -40)], OAK))
    st.part("neck", rect(-22, -400, 44, 400, WOOD_D, rx=6), on=[1])
    st.part("headstock", path([("M", -30, -400), ("L", -40, -500), ("Q", 0, -520, 40, -500), ("L", 30, -400)], WOOD_DD), on=[2])
    st.part("sound hole", circle(0, 80, 52, CHAR), ring(0, 80, 62, 10, WOOD_D), on=[1], block=[8])
    st.part("fretboard", rect(-18, -396, 36, 440, CHAR, rx=4), [line([(-18, y), (18, y)], SILVER, 3) for y in range(-380, 40, 40)],
            on=[2], block=[8])
    st.part("pick guard", path([("M", 40, 110), ("Q", 100, 100, 100, 170), ("Q", 70, 200, 40, 160)], WOOD_DD), on=[1])
    st.part("bridge", rect(-60, 180, 120, 26, WOOD_DD, rx=8), on=[1])
    st.part("strings", [line([(x, -396), (x * 1.4, 190)], WHITE, 2) for x in (-12, -7, -2, 3, 8, 13)], on=[3, 7])
    st.part("tuning pegs", [circle(x, y, 10, SILVER) for x in (-48, 48) for y in (-480, -450, -420)], on=[3])
    return st


# ------------------------------------------------------------------ 12_2 Dart Board
def dart_board():
    st = Stage(12, 2, "Dart Board", 16)
    st.part("cabinet back", rect(-280, -400, 560, 620, WOOD, rx=14))
    st.part("board", circle(0, -90, 240, CHAR), on=[1])

    def sectors(r0, r1, cols, off=0):
        els = []
        for i in range(20):
            a0, a1 = math.radians(-99 + i * 18), math.radians(-81 + i * 18)
            c = cols[i % 2]
            if c is None:
                continue
            els.append(poly([(r0 * math.cos(a0), -90 + r0 * math.sin(a0)), (r1 * math.cos(a0), -90 + r1 * math.sin(a0)),
                             (r1 * math.cos((a0 + a1) / 2), -90 + r1 * math.sin((a0 + a1) / 2)),
                             (r1 * math.cos(a1), -90 + r1 * math.sin(a1)), (r0 * math.cos(a1), -90 + r0 * math.sin(a1))],
                            c, stroke="none", sw=0))
        return els
    st.part("dark sectors", sectors(20, 200, ["#2b231d", None]), on=[2], block=[9])
    st.part("light sectors", sectors(20, 200, [None, TAN]), on=[2], block=[9])
    st.part("double ring", sectors(182, 200, [RED, GREEN]), on=[2])
    st.part("treble ring", sectors(108, 124, [RED, GREEN]), on=[2])
    st.part("outer bull", circle(0, -90, 40, GREEN), on=[2])
    st.part("bullseye", circle(0, -90, 24, RED), on=[7])
    st.part("wire frame", ring(0, -90, 200, 2, SILVER), ring(0, -90, 124, 2, SILVER),
            [line([(30 * math.cos(math.radians(-99 + i * 18)), -90 + 30 * math.sin(math.radians(-99 + i * 18))),
                   (200 * math.cos(math.radians(-99 + i * 18)), -90 + 200 * math.sin(math.radians(-99 + i * 18)))], SILVER, 2)
             for i in range(20)], on=[2])
    st.part("number ring", [text(222 * math.cos(math.radians(-90 + i * 18)), -90 + 222 * math.sin(math.radians(-90 + i * 18)) + 8, str(n),
                                 20, WHITE) for i, n in enumerate([20, 1, 18, 4, 13, 6, 10, 15, 2, 17, 3, 19, 7, 16, 8, 11, 14, 9, 12, 5])],
            on=[2])

    def dart(x, y):
        return [line([(x, y), (x + 70, y - 50)], STEEL, 6), poly([(x + 60, y - 44), (x + 110, y - 90), (x + 100, y - 46)], RED),
                poly([(x + 60, y - 44), (x + 110, y - 90), (x + 66, y - 80)], RED_D)]
    d1 = st.part("dart", dart(-10, -100), on=[2])
    st.part("dart", dart(60, -20), on=[2], like=d1)
    st.part("dart", dart(-110, -160), on=[2], like=d1)
    st.part("left door", rect(-290, -400, 20, 620, WOOD_D, rx=6), on=[1])
    st.part("right door", rect(270, -400, 20, 620, WOOD_D, rx=6), on=[1])
    st.part("chalk board", rect(-200, 160, 400, 54, CHAR, rx=6, stroke=WOOD_D), text(-100, 196, "301", 30, WHITE),
            text(90, 196, "180", 30, WHITE), on=[1])
    return st


# ------------------------------------------------------------------ 12_3 Toolbox
def toolbox():
    st = Stage(12, 3, "Toolbox", 24)
    st.part("box back", rect(-260, -120, 520, 340, RED_D, rx=14))
    st.part("hammer", rect(-230, -330, 28, 260, WOOD_L, rx=8), rect(-270, -360, 110, 50, STEEL, rx=8), on=[1], block=[11])
    st.part("saw", poly([(-150, -100), (-150, -300), (-40, -250), (-40, -100)], SILVER),
            rect(-170, -330, 60, 80, WOOD, rx=16), on=[1], block=[11])

    def screwdriver(x, col):
        return [rect(x - 6, -260, 12, 160, STEEL, rx=3), rect(x - 14, -330, 28, 80, col, rx=10)]
    s1 = st.part("screwdriver", screwdriver(-10, MUSTARD), on=[1], block=[11])
    st.part("screwdriver", screwdriver(60, MUSTARD), on=[1], block=[11], like=s1)

    def wrench(x):
        return [rect(x - 10, -280, 20, 180, STEEL, rx=6), path([("M", x - 26, -280), ("Q", x - 30, -320, x - 10, -330), ("L", x - 10, -300),
                                                               ("L", x + 10, -300), ("L", x + 10, -330), ("Q", x + 30, -320, x + 26, -280)],
                                                              STEEL)]
    w1 = st.part("wrench", wrench(120), on=[1], block=[11])
    st.part("wrench", wrench(190), on=[1], block=[11], like=w1)
    st.part("pliers", tube([(30, -100), (0, -200)], 12, TEAL), tube([(80, -100), (40, -200)], 12, TEAL), on=[1], block=[11])
    st.part("spirit level", rect(90, -220, 160, 34, MUSTARD, rx=6), rect(150, -212, 40, 18, LEAF, rx=8), on=[1], block=[11])
    st.part("paint brush", rect(216, -300, 22, 200, WOOD_L, rx=6), rect(212, -330, 30, 36, SILVER, rx=4), on=[1], block=[11])
    st.part("box front", rect(-270, -80, 540, 300, RED, rx=14), on=[1])
    st.part("handle", curve([("M", -120, -100), ("Q", -120, -150, -80, -150), ("L", 80, -150), ("Q", 120, -150, 120, -100)],
                            shade(CHAR, 0.8), 22), curve([("M", -120, -100), ("Q", -120, -150, -80, -150), ("L", 80, -150),
                                                         ("Q", 120, -150, 120, -100)], CHAR, 14), on=[11])

    def latch(x):
        return [rect(x - 26, -90, 52, 70, SILVER, rx=8), crect(x, -40, 22, 18, STEEL, rx=4)]
    l1 = st.part("latch", latch(-170), on=[11])
    st.part("latch", latch(170), on=[11], like=l1)

    def corner(x):
        return [rect(x - 30, 160, 60, 60, STEEL, rx=10), circle(x, 190, 8, SILVER)]
    c1 = st.part("corner guard", corner(-240), on=[11])
    st.part("corner guard", corner(240), on=[11], like=c1)
    st.part("label plate", rect(-90, 0, 180, 60, WHITE, rx=8, stroke=STEEL), text(0, 42, "TOOLS", 32, RED_D), on=[11])
    st.part("tray", rect(-200, 90, 400, 60, CHAR, rx=8), on=[11])
    st.part("tape measure", circle(-140, 80, 40, MUSTARD), circle(-140, 80, 16, CHAR), rect(-104, 104, 30, 16, STEEL, rx=3), on=[18])
    st.part("nail box", rect(-60, 50, 90, 60, TAN, rx=4), text(-15, 88, "N", 28, WOOD_D), on=[18])
    st.part("screw jar", rect(60, 30, 70, 80, GLASS, rx=10), rect(56, 20, 78, 20, RED_D, rx=6), [circle(80 + (i % 3) * 15, 60 + (i // 3) * 18, 5, STEEL)
                                                                                                  for i in range(6)], on=[18])
    st.part("carpenter pencil", poly(shift(rot([(-60, -10), (50, -10), (70, 0), (50, 10), (-60, 10)], -8, 0, 0), -10, 140), MUSTARD), on=[18])
    st.part("work gloves", path([("M", 150, 150), ("L", 150, 60), ("Q", 150, 40, 170, 40), ("L", 230, 40), ("Q", 250, 40, 250, 60),
                                 ("L", 250, 150)], MUSTARD), [line([(170 + i * 20, 40), (170 + i * 20, 10)], shade(MUSTARD, 0.75), 16)
                                                            for i in range(4)], on=[11])
    st.part("utility knife", poly([(-250, 40), (-160, 40), (-150, 60), (-250, 60)], MUSTARD), poly([(-160, 40), (-130, 50), (-150, 60)], SILVER),
            on=[11])
    return st


def spoked(x, y, r, tyre, rim):
    els = ring(x, y, r, 18, CHAR) + [circle(x, y, r - 16, "none", rim, 5)]
    for k in range(6):
        a = math.radians(k * 30)
        els.append(line([(x - (r - 16) * math.cos(a), y - (r - 16) * math.sin(a)), (x + (r - 16) * math.cos(a), y + (r - 16) * math.sin(a))],
                        STEEL, 3))
    els.append(circle(x, y, 16, SILVER))
    return els


# ------------------------------------------------------------------ 12_4 Motorcycle
def motorcycle():
    st = Stage(12, 4, "Motorcycle", 28)
    B, F = (-190, 140), (200, 140)
    w1 = st.part("rear wheel", spoked(B[0], B[1], 90, CHAR, SILVER))
    st.part("front wheel", spoked(F[0], F[1], 90, CHAR, SILVER), like=w1)
    st.part("swing arm", tube([B, (-40, 60)], 18, DARK), on=[1])
    st.part("frame", tube([(-40, 60), (-80, -60), (110, -80), (60, 60), (-40, 60)], 16, RED_D), on=[3])
    st.part("engine", rect(-50, -20, 130, 110, STEEL, rx=14), [line([(-40, y), (70, y)], SILVER, 5) for y in (0, 20, 40)], on=[4])
    st.part("exhaust pipe", curve([("M", 60, 60), ("Q", 70, 120, 0, 120), ("L", -150, 110)], shade(SILVER, 0.7), 20),
            curve([("M", 60, 60), ("Q", 70, 120, 0, 120), ("L", -150, 110)], SILVER, 13), on=[5])
    st.part("muffler", path([("M", -150, 96), ("L", -270, 80), ("Q", -290, 96, -270, 116), ("L", -150, 126)], SILVER), on=[6])
    st.part("fuel tank", path([("M", -40, -70), ("Q", 0, -130, 90, -110), ("Q", 130, -96, 110, -60), ("L", -30, -50)], RED), on=[4])
    st.part("seat", path([("M", -210, -70), ("Q", -190, -100, -120, -90), ("L", -40, -80), ("Q", -30, -56, -60, -50), ("L", -200, -50)],
                         CHAR), on=[4])
    st.part("front fork", tube([(130, -130), (F[0], F[1])], 16, SILVER), on=[2, 4])
    st.part("handlebar", tube([(130, -130), (100, -170), (60, -176)], 10, STEEL), tube([(40, -178), (76, -175)], 16, CHAR), on=[10])
    st.part("headlight", circle(170, -110, 36, MUSTARD), circle(178, -110, 22, WHITE), on=[10])
    st.part("front fender", curve([("M", 130, 80), ("Q", 200, 10, 280, 80)], shade(RED, 0.7), 20),
            curve([("M", 130, 80), ("Q", 200, 10, 280, 80)], RED, 14), on=[2])
    st.part("rear fender", path([("M", -300, 100), ("Q", -300, -20, -190, -40), ("L", -120, -44), ("L", -130, -24), ("Q", -270, -10, -280, 100)],
                                RED), on=[1, 4])
    st.part("tail light", crect(-286, -24, 50, 40, RED_D, rx=8), on=[14])
    st.part("side cover", path([("M", -120, -50), ("L", -40, -50), ("L", -50, 30), ("L", -110, 10)], RED_D), on=[4], block=[])
    st.part("chain", path([("M", -40, 40), ("L", B[0], B[1] - 20), ("Q", B[0] - 26, B[1], B[0], B[1] + 20), ("L", -40, 80)],
                          "none", DARK, 6), on=[1, 5], block=[18])
    st.part("chain guard", poly([(-60, 36), (-180, 100), (-170, 116), (-50, 56)], STEEL), on=[3])
    st.part("kickstand", tube([(-60, 100), (-90, 224)], 10, DARK), on=[3])
    st.part("mirror", tube([(80, -176), (70, -230)], 6, STEEL), ellipse(70, -244, 24, 16, SILVER), on=[11])
    st.part("speedometer", circle(120, -168, 22, WHITE, stroke=CHAR), line([(120, -168), (132, -178)], RED, 3), on=[11])
    st.part("tank badge", ellipse(40, -86, 30, 16, GOLD), on=[8])
    st.part("foot peg", rect(-10, 96, 70, 20, CHAR, rx=8), on=[5], block=[])
    st.part("brake disc", circle(F[0], F[1], 40, "none", STEEL, 10), on=[2])
    st.part("rear shock", tube([(-150, -44), (-110, 90)], 12, MUSTARD), on=[3, 4])
    st.part("engine cover", circle(10, 40, 34, SILVER), circle(10, 40, 16, STEEL), on=[5])
    st.part("heat shield", rect(-100, 96, 90, 28, CHAR, rx=10), on=[6])
    st.part("number plate", rect(-300, 30, 40, 56, WHITE, rx=6, stroke=CHAR), on=[14])
    return st


# ------------------------------------------------------------------ 12_5 Automobile
def automobile():
    st = Stage(12, 5, "Automobile", 41)
    R, F = (-200, 150), (200, 150)
    st.part("chassis", rect(-300, 90, 600, 50, CHAR, rx=16))
    st.part("rear axle", ring(R[0], R[1], 60, 10, DARK), on=[1])
    st.part("front axle", ring(F[0], F[1], 60, 10, DARK), on=[1])
    st.part("engine", rect(140, 10, 130, 80, STEEL, rx=10), on=[1], block=[7])
    st.part("seats", path([("M", -120, 60), ("L", -110, -70), ("L", -60, -70), ("L", -70, 60)], WOOD_D),
            path([("M", 20, 60), ("L", 30, -70), ("L", 80, -70), ("L", 70, 60)], WOOD_D), on=[1], block=[7])
    st.part("steering wheel", ring(110, -30, 26, 8, CHAR), tube([(110, -30), (150, 30)], 8, CHAR), on=[1], block=[7, 8, 12])
    st.part("body", path([("M", -300, 130), ("L", -300, 30), ("Q", -296, -10, -250, -14), ("L", 290, -14), ("Q", 310, 0, 308, 50),
                          ("L", 304, 130)], RED), on=[1])
    st.part("cabin", path([("M", -230, -12), ("L", -170, -140), ("Q", -160, -160, -130, -160), ("L", 90, -160), ("Q", 110, -160, 130, -140),
                           ("L", 200, -12)], RED), on=[7], block=[])
    st.part("rear door", rect(-170, -10, 170, 120, RED, rx=6, stroke=RED_D), on=[7])
    st.part("front door", rect(0, -10, 170, 120, RED, rx=6, stroke=RED_D), on=[7])
    st.part("rear window", path([("M", -200, -20), ("L", -150, -130), ("L", -20, -130), ("L", -20, -20)], GLASS), on=[8])
    st.part("front window", path([("M", 0, -20), ("L", 0, -130), ("L", 110, -130), ("L", 170, -20)], GLASS), on=[8], block=[])
    st.part("window pillar", rect(-22, -150, 24, 140, shade(RED, 0.8), rx=4), on=[8])

    def arch(x):
        return [path([("M", x - 96, 130), ("Q", x - 96, 30, x, 30), ("Q", x + 96, 30, x + 96, 130), ("L", x + 76, 130),
                      ("Q", x + 76, 50, x, 50), ("Q", x - 76, 50, x - 76, 130)], RED_D)]
    a1 = st.part("wheel arch", arch(R[0]), on=[7])
    st.part("wheel arch", arch(F[0]), on=[7], like=a1)

    def tyre(x):
        return ring(x, 150, 64, 26, CHAR) + [circle(x, 150, 50, STEEL)]
    t1 = st.part("tyre", tyre(R[0]), on=[2])
    st.part("tyre", tyre(F[0]), on=[3], like=t1)

    def hubcap(x):
        return [circle(x, 150, 32, SILVER), circle(x, 150, 12, STEEL)] + [circle(x + 22 * math.cos(a), 150 + 22 * math.sin(a), 4, STEEL, stroke="none")
                                                                        for a in [k * math.pi / 2.5 for k in range(5)]]
    h1 = st.part("hubcap", hubcap(R[0]), on=[16])
    st.part("hubcap", hubcap(F[0]), on=[17], like=h1)

    def handle(x):
        return [rect(x, 10, 44, 14, SILVER, rx=6)]
    d1 = st.part("door handle", handle(-60), on=[9])
    st.part("door handle", handle(110), on=[10], like=d1)
    st.part("headlight", path([("M", 290, 0), ("Q", 312, 6, 310, 40), ("L", 286, 40)], MUSTARD), on=[7])
    st.part("tail light", rect(-306, 10, 26, 40, RED_D, rx=6), on=[7])
    st.part("front bumper", rect(250, 100, 66, 30, SILVER, rx=12), on=[1, 7])
    st.part("rear bumper", rect(-316, 100, 66, 30, SILVER, rx=12), on=[1, 7])
    st.part("grille", rect(270, 50, 36, 46, CHAR, rx=6), [line([(274, y), (302, y)], STEEL, 3) for y in (60, 72, 84)], on=[7])
    st.part("side mirror", path([("M", 150, -60), ("L", 190, -70), ("L", 196, -40), ("L", 156, -36)], RED_D), on=[10])
    st.part("roof rack", rect(-150, -182, 230, 14, STEEL, rx=6), rect(-130, -172, 14, 16, STEEL), rect(50, -172, 14, 16, STEEL), on=[8])
    st.part("suitcase", rect(-130, -250, 140, 70, WOOD_L, rx=10), rect(-80, -262, 40, 14, WOOD_D, rx=5), on=[8])
    st.part("bag", rect(20, -230, 80, 50, TEAL, rx=14), on=[8, 13], any=True)
    st.part("antenna", line([(-240, -10), (-270, -120)], STEEL, 4), circle(-270, -122, 6, CHAR), on=[7])
    st.part("exhaust", rect(-300, 130, 60, 20, STEEL, rx=8), on=[1])
    st.part("front plate", rect(296, 60, 16, 36, WHITE, stroke=CHAR), on=[7])
    st.part("rear plate", rect(-316, 56, 30, 36, WHITE, rx=4, stroke=CHAR), on=[7])
    st.part("fuel cap", circle(-240, 40, 24, SILVER), circle(-240, 40, 10, STEEL), on=[7])
    st.part("wiper", line([(150, -24), (120, -90)], CHAR, 5), on=[12])
    st.part("side stripe", rect(-296, 70, 600, 14, WHITE, rx=5, stroke="none", sw=0), on=[7, 9, 10])
    st.part("sun roof", rect(-60, -160, 120, 16, SKY, rx=5), on=[8])
    st.part("spoiler", path([("M", -260, -20), ("L", -200, -30), ("L", -200, -14), ("L", -260, -8)], CHAR), on=[7])
    st.part("hood ornament", star(256, -34, 28, GOLD), on=[7])
    st.part("badge", ellipse(240, 30, 22, 14, GOLD), on=[7])
    return st


STAGES_12 = [guitar, dart_board, toolbox, motorcycle, automobile]


ROOMS = {7: (ROOM_7, STAGES_7), 8: (ROOM_8, STAGES_8), 9: (ROOM_9, STAGES_9), 10: (ROOM_10, STAGES_10),
         11: (ROOM_11, STAGES_11), 12: (ROOM_12, STAGES_12)}


def main(argv):
    global BUILD
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    root, BUILD, rooms = source, os.path.join(source, "build"), []
    args = list(argv)
    while args:
        a = args.pop(0)
        if a in ("--build", "--root") and args:
            if a == "--build":
                BUILD = os.path.abspath(args.pop(0))
            else:
                root = os.path.abspath(args.pop(0))
        else:
            rooms.append(int(a))
    os.makedirs(os.path.join(root, "assets/stages"), exist_ok=True)
    os.makedirs(os.path.join(root, "textfile"), exist_ok=True)
    ok = True
    for w in rooms or sorted(ROOMS):
        name, makers = ROOMS[w]
        ok = write_room(root, w, name, [m() for m in makers]) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    import sys
    sys.exit(main(sys.argv[1:]))
