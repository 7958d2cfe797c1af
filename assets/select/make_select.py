#!/usr/bin/env python3
"""Writes the stage-selection artwork that repeats itself: assets/symbols/select.sym (the screen,
its panels, boxes, stars, placement clip, pop-ups and unlock clips) and assets/select/rooms.svg (the
twelve room backgrounds). The placement clip's plan is the house view's drawing, its markers those of
assets/symbols/view.sym (written by tools/make_house.py): run this again after that changes.
The other drawings of assets/select/ are written by hand. Run from anywhere:

    python3 assets/select/make_select.py
"""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = HERE + '/'
SYM = os.path.join(HERE, '..', 'symbols', 'select.sym')

# Room styles shared by the room backgrounds (haikei_<w>) and the house plan.
ROOMS = {
 1: dict(name="Entrance", wall="#F3E2C4", pat="#EAD3AC", floor="#C9B79C", fline="#AD9A7E", kind="stone"),
 2: dict(name="Washroom", wall="#DCEBEF", pat="#C8DDE3", floor="#C2D2D6", fline="#9FB4BA", kind="tile"),
 3: dict(name="Bathroom", wall="#CFE6EE", pat="#B7D6E1", floor="#A9C7D2", fline="#86A9B6", kind="tile"),
 4: dict(name="Japanese Room", wall="#EADBB5", pat="#DCC99A", floor="#C9C27E", fline="#A59F5E", kind="tatami"),
 5: dict(name="Living Room", wall="#F6D9C2", pat="#EEC8AA", floor="#C08E5E", fline="#9E7246", kind="wood"),
 6: dict(name="Kitchen", wall="#FBEFD0", pat="#F3D79A", floor="#E7C79C", fline="#D8AE7E", kind="check"),
 7: dict(name="Garden", wall="#CFE8F2", pat="#E7C79C", floor="#9DBB6B", fline="#7E9E50", kind="grass"),
 8: dict(name="Children's Room", wall="#E3EFD2", pat="#CFE0B6", floor="#D8AE7E", fline="#B7875A", kind="wood"),
 9: dict(name="Teen's Room", wall="#E1DCEF", pat="#CDC5E3", floor="#B7875A", fline="#956944", kind="wood"),
 10: dict(name="Study", wall="#E9E0CF", pat="#DCCFB6", floor="#9C7048", fline="#7E5430", kind="wood"),
 11: dict(name="Bedroom", wall="#F2DCE3", pat="#E6C6D1", floor="#D9B8A8", fline="#C29F8E", kind="carpet"),
 12: dict(name="Garage", wall="#D5D3CE", pat="#C4C1BA", floor="#B9B6AE", fline="#E6B437", kind="concrete"),
}

def wall(st, x, y, w, h):
    s = f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{st["wall"]}"/>'
    k = st["kind"]
    if k in ("tile",):
        step = 34
        s += ''.join(f'<path d="M {x} {y+i} H {x+w}" stroke="{st["pat"]}" stroke-width="2"/>' for i in range(step, h, step))
        s += ''.join(f'<path d="M {x+i} {y} V {y+h}" stroke="{st["pat"]}" stroke-width="2"/>' for i in range(step, w, step))
    elif k == "grass":
        # sky, a fence along the bottom of the wall area
        fy = y + h * 0.55
        s += f'<rect x="{x}" y="{fy:.0f}" width="{w}" height="{h-(fy-y):.0f}" fill="#DDEFD0"/>'
        s += ''.join(f'<path d="M {x+i} {y+h} V {fy+8:.0f} l 9 -10 l 9 10 V {y+h} Z" fill="#FFFBF3" stroke="#D8AE7E" stroke-width="2"/>' for i in range(4, w-18, 30))
        s += f'<rect x="{x}" y="{fy+24:.0f}" width="{w}" height="8" fill="#F1DFC0"/>'
    elif k == "concrete":
        s += ''.join(f'<path d="M {x} {y+i} H {x+w}" stroke="{st["pat"]}" stroke-width="3"/>' for i in range(40, h, 40))
        s += ''.join(f'<path d="M {x+i+(0 if (j%2) else 40)} {y+40*j} v 40" stroke="{st["pat"]}" stroke-width="3"/>' for j in range(0, h//40) for i in range(0, w, 80))
    elif k == "tatami":
        s += f'<rect x="{x}" y="{y}" width="{w}" height="18" fill="#9C7048"/>'
        s += ''.join(f'<rect x="{x+i}" y="{y}" width="10" height="{h}" fill="#B7875A"/>' for i in range(60, w, 160))
    else:
        step = 44
        s += ''.join(f'<rect x="{x+i}" y="{y}" width="14" height="{h}" fill="{st["pat"]}"/>' for i in range(16, w, step))
    return s

def floor(st, x, y, w, h):
    s = f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="{st["floor"]}"/>'
    k = st["kind"]
    fl = st["fline"]
    if k == "wood":
        s += ''.join(f'<path d="M {x} {y+i} H {x+w}" stroke="{fl}" stroke-width="2"/>' for i in range(18, h, 18))
        s += ''.join(f'<path d="M {x+i+(35 if r%2 else 0)} {y+18*r} v 18" stroke="{fl}" stroke-width="2"/>' for r in range(0, h//18+1) for i in range(0, w, 110))
    elif k in ("tile", "check", "stone"):
        step = 36
        if k == "check":
            s += ''.join(f'<rect x="{x+i}" y="{y+j}" width="{step}" height="{step}" fill="{fl}"/>' for j in range(0, h, step) for i in range(0 if (j//step)%2 else step, w, 2*step))
        else:
            s += ''.join(f'<path d="M {x} {y+i} H {x+w}" stroke="{fl}" stroke-width="2"/>' for i in range(step, h, step))
            s += ''.join(f'<path d="M {x+i} {y} V {y+h}" stroke="{fl}" stroke-width="2"/>' for i in range(step, w, step))
    elif k == "tatami":
        s += ''.join(f'<path d="M {x+i} {y} V {y+h}" stroke="{fl}" stroke-width="3"/>' for i in range(90, w, 180))
        s += f'<path d="M {x} {y+h/2} H {x+w}" stroke="{fl}" stroke-width="3"/>'
    elif k == "grass":
        s += ''.join(f'<path d="M {x+i} {y+10} l 4 -10 l 4 10" fill="none" stroke="{fl}" stroke-width="2"/>' for i in range(6, w-8, 24))
    elif k == "carpet":
        s += ''.join(f'<circle cx="{x+i}" cy="{y+j}" r="2.5" fill="{fl}"/>' for j in range(14, h, 26) for i in range(14 + (13 if (j//26)%2 else 0), w, 26))
    elif k == "concrete":
        s += ''.join(f'<rect x="{x+i}" y="{y+h/2-3}" width="40" height="6" fill="{fl}"/>' for i in range(10, w, 90))
    return s

def skirting(st, x, y, w):
    if st["kind"] in ("grass",):
        return ''
    return f'<rect x="{x}" y="{y-10}" width="{w}" height="10" fill="#FFFBF3" stroke="{st["fline"]}" stroke-width="1.5"/>'

def window(st, cx, cy, ww, wh):
    k = st["kind"]
    if k == "grass":
        return (f'<circle cx="{cx}" cy="{cy}" r="{wh*0.35:.0f}" fill="#F8DC84"/>'
                f'<ellipse cx="{cx+ww*0.6:.0f}" cy="{cy+wh*0.1:.0f}" rx="{ww*0.45:.0f}" ry="{wh*0.18:.0f}" fill="#FFFFFF"/>')
    if k == "tatami":
        x0 = cx - ww/2; y0 = cy - wh/2
        s = f'<rect x="{x0:.0f}" y="{y0:.0f}" width="{ww}" height="{wh}" fill="#FFFBF3" stroke="#9C7048" stroke-width="6"/>'
        s += ''.join(f'<path d="M {x0+ww*i/3:.0f} {y0:.0f} V {y0+wh:.0f}" stroke="#9C7048" stroke-width="3"/>' for i in (1, 2))
        s += ''.join(f'<path d="M {x0:.0f} {y0+wh*i/4:.0f} H {x0+ww:.0f}" stroke="#9C7048" stroke-width="3"/>' for i in (1, 2, 3))
        return s
    if k == "concrete":
        x0 = cx - ww/2; y0 = cy - wh/2
        s = f'<rect x="{x0:.0f}" y="{y0:.0f}" width="{ww}" height="{wh}" fill="#AEB8C2" stroke="#67737F" stroke-width="4"/>'
        s += ''.join(f'<path d="M {x0:.0f} {y0+i:.0f} H {x0+ww:.0f}" stroke="#67737F" stroke-width="2"/>' for i in range(12, int(wh), 12))
        return s
    x0 = cx - ww/2; y0 = cy - wh/2
    sky = "#2E4A6B" if st["name"] == "Bedroom" else "#BFE0EE"
    s = f'<rect x="{x0:.0f}" y="{y0:.0f}" width="{ww}" height="{wh}" rx="6" fill="{sky}" stroke="#FFFBF3" stroke-width="7"/>'
    s += f'<path d="M {cx} {y0:.0f} V {y0+wh:.0f} M {x0:.0f} {cy} H {x0+ww:.0f}" stroke="#FFFBF3" stroke-width="5"/>'
    if st["name"] == "Bedroom":
        s += f'<circle cx="{cx-ww*0.22:.0f}" cy="{cy-wh*0.24:.0f}" r="{wh*0.12:.0f}" fill="#F8DC84"/>'
    else:
        s += f'<path d="M {x0+10:.0f} {y0+wh-12:.0f} L {x0+ww*0.4:.0f} {y0+12:.0f}" stroke="#FFFFFF" stroke-opacity="0.6" stroke-width="4"/>'
    return s


def decor(w, st):
    k = {
     1: '<g fill="#B7875A" stroke="#7E5430" stroke-width="2"><rect x="-200" y="-120" width="110" height="14" rx="4"/><circle cx="-185" cy="-98" r="7"/><circle cx="-145" cy="-98" r="7"/><circle cx="-105" cy="-98" r="7"/></g>',
     2: '<ellipse cx="-150" cy="-90" rx="44" ry="54" fill="#E2E7EC" stroke="#AEB8C2" stroke-width="6"/><path d="M -170 -120 L -140 -70" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round"/>',
     3: '<g fill="none" stroke="#FFFFFF" stroke-width="6" stroke-linecap="round" stroke-opacity="0.8"><path d="M -190 -40 q 12 -18 0 -36 q -12 -18 0 -36"/><path d="M -150 -50 q 12 -18 0 -36 q -12 -18 0 -36"/><path d="M -110 -40 q 12 -18 0 -36 q -12 -18 0 -36"/></g>',
     4: '<rect x="-190" y="-150" width="70" height="150" fill="#FFFBF3" stroke="#9C7048" stroke-width="5"/><circle cx="-155" cy="-90" r="18" fill="#DE6A4E"/>',
     5: '<rect x="-200" y="-140" width="110" height="84" fill="#FFFBF3" stroke="#B7875A" stroke-width="7"/><path d="M -190 -66 L -160 -104 L -140 -84 L -124 -100 L -100 -66 Z" fill="#86A85E"/>',
     6: '<rect x="-210" y="-80" width="130" height="10" fill="#B7875A"/><rect x="-200" y="-112" width="26" height="32" rx="5" fill="#DE6A4E"/><rect x="-166" y="-106" width="22" height="26" rx="5" fill="#86A85E"/><rect x="-136" y="-116" width="28" height="36" rx="5" fill="#E6B437"/>',
     7: '',
     8: '<path d="M -230 -150 Q -150 -110 -70 -150" fill="none" stroke="#B7875A" stroke-width="2"/>' + ''.join(f'<path transform="translate({x} {y})" d="M 0 -9 L 2.6 -3.6 L 8.6 -2.8 L 4.2 1.4 L 5.3 7.3 L 0 4.5 L -5.3 7.3 L -4.2 1.4 L -8.6 -2.8 L -2.6 -3.6 Z" fill="{c}"/>' for x, y, c in ((-210, -132, "#E6B437"), (-180, -122, "#DE6A4E"), (-150, -119, "#8FC4DA"), (-120, -122, "#86A85E"), (-90, -132, "#E6B437"))),
     9: '<rect x="-205" y="-150" width="90" height="120" fill="#8FC4DA" stroke="#4A3424" stroke-width="3" transform="rotate(-4 -160 -90)"/><circle cx="-160" cy="-100" r="22" fill="#DE6A4E"/><rect x="-190" y="-62" width="60" height="8" fill="#FFFBF3"/>',
     10: '<rect x="-220" y="-170" width="130" height="250" fill="#9C7048" stroke="#7E5430" stroke-width="3"/>' + ''.join(f'<rect x="-212" y="{y}" width="114" height="6" fill="#7E5430"/>' for y in (-110, -50, 10)) + ''.join(f'<rect x="{x}" y="{y}" width="12" height="{h}" fill="{c}"/>' for x, y, h, c in ((-208, -150, 40, "#DE6A4E"), (-194, -146, 36, "#86A85E"), (-180, -152, 42, "#8FC4DA"), (-160, -144, 34, "#E6B437"), (-206, -90, 40, "#E6B437"), (-190, -86, 36, "#DE6A4E"), (-150, -92, 42, "#86A85E"), (-130, -88, 38, "#8FC4DA"))),
     11: '',
     12: '<rect x="-215" y="-30" width="90" height="20" rx="4" fill="#DE6A4E"/><rect x="-205" y="-10" width="14" height="18" fill="#4A3424"/><rect x="-150" y="-10" width="14" height="18" fill="#4A3424"/>',
    }[w]
    return k

def rooms_svg():
    out = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="-240 -186 480 372" width="480" height="372">',
           '  <!-- The room backgrounds of the stage pop-up (haikei_<w>): one room of the house each, 480 x 372,',
           '       centred on the origin; wall above, floor below, a few things that belong to the room. -->',
           '  <defs><clipPath id="room_clip"><rect x="-240" y="-186" width="480" height="372" rx="16"/></clipPath></defs>']
    for w in range(1, 13):
        st = ROOMS[w]
        body = wall(st, -240, -186, 480, 266) + floor(st, -240, 80, 480, 106) + skirting(st, -240, 80, 480)
        body += window(st, 140, -80, 130, 120) + decor(w, st)
        out.append(f'  <g id="room_{w}"><g clip-path="url(#room_clip)">{body}</g></g>')
    out.append('</svg>')
    open(OUT + 'rooms.svg', 'w').write('\n'.join(out) + '\n')

# The house plan of the placement clip is the house view's own drawing (assets/view/house.svg): its
# shell and the two floors, with one marker per stage where the house view's marker mc_<w>_<s>
# stands (read from assets/symbols/view.sym).
def house_markers():
    text = open(os.path.join(HERE, '..', 'symbols', 'view.sym')).read()
    found = {}
    for w, s, x, y in re.findall(r'layer mc_(\d+)_(\d+) symbol=HirakuHako\n\s+key 1 x=([-\d.]+) y=([-\d.]+)', text):
        found[(int(w), int(s))] = (x, y)
    missing = [(w, s) for w in range(1, 13) for s in range(1, 6) if (w, s) not in found]
    if missing:
        raise SystemExit('view.sym lacks the markers of ' + ', '.join('%d_%d' % m for m in missing))
    return found


rooms_svg()
MARKERS = house_markers()

L = []
def a(s=''):
    L.append(s)

# Geometry of a panel (origin at the centre of its box grid, placed at (320, 526)).
PANEL_X, PANEL_Y = 320, 526
ROW_PITCH = 150
def row_top(r):  # r = 1..4
    return -296 + ROW_PITCH * (r - 1)
def box_x(s):
    return -240 + 120 * (s - 1)
def box_base(r):
    return row_top(r) + 112
def star_y(r):
    return box_base(r) + 12

a('''# The stage-selection screen: the header with the key counts and the sound switch, the house-view
# button with the clear count, three panels of twenty stage boxes on shelves (four rooms a panel),
# the difficulty stars, the page buttons and counter, the message, about-us and end-of-game panels;
# the stage box and its marks; the placement clip over the house plan; the four pop-ups (unlock,
# no key, stage, rating) and the unlock animations. Drawn in design coordinates (origin at the
# design's top-left) unless a symbol says otherwise.
#
# Box geometry: a panel's origin is the centre of its grid, (320, 526) on the screen; room row r
# (1 to 4) has its shelf top, where the boxes stand, at y = -184 + 150 (r - 1); stage s stands at
# x = -240 + 120 (s - 1). The stars of box position k lie on the shelf's front under its box.

clip SelectScene class=SelectScene
  layer page svg=select/scene.svg#backdrop''')
for p in (1, 2, 3):
    x = PANEL_X if p == 1 else 3000
    a(f'  layer itiran_{p} symbol=SelectPanel_{p}\n    key 1 x={x} y={PANEL_Y}')
a('''  layer itiran_no symbol=SelectStars
  layer headerMC symbol=SelectHeader
  layer view_btn symbol=SelectViewBtn
    key 1 x=320 y=158
  layer moveBtn_1 symbol=SelectPrev
    key 1 x=92 y=908
  layer moveBtn_2 symbol=SelectNext
    key 1 x=548 y=908
  layer index_mc symbol=SelectIndex
    key 1 x=320 y=908
  layer tipspopwindow symbol=SelectTips
    key 1 x=320 y=560
  layer aboutusobj symbol=SelectAboutUs
  layer endcrossobj symbol=SelectEndCross
''')

# Panels.
for p in (1, 2, 3):
    a(f'# Panel {p}: rooms {4*p-3} to {4*p}.')
    a(f'clip SelectPanel_{p}')
    a('  layer _ svg=select/scene.svg#panel_card')
    for r in (1, 2, 3, 4):
        w = 4 * (p - 1) + r
        t = row_top(r)
        a(f'  layer _ svg=select/scene.svg#shelf\n    key 1 y={box_base(r)}')
        a(f'  layer _ svg=select/scene.svg#room_disc\n    key 1 x=-276 y={t+5}')
        a(f'  layer _ text={w} box=-296,{t-8},40,26 size=15 bold=1 color=paper align=center')
        a(f'  layer _ text="{ROOMS[w]["name"]}" box=-257,{t-8},300,26 size=17 bold=1 color=wood_dark align=left')
        for s in range(1, 6):
            a(f'  layer btn_{w}_{s} symbol=HakoMC\n    key 1 x={box_x(s)} y={box_base(r)}')
    a('')

# Stars.
a('''# The difficulty stars of the twenty box positions of the panel shown (code never moves it):
# no_<k>_<j>, position k = 5 (row - 1) + stage, star j.
clip SelectStars''')
for k in range(1, 21):
    r = (k - 1) // 5 + 1
    s = (k - 1) % 5 + 1
    for j in (1, 2, 3):
        x = PANEL_X + box_x(s) + (j - 2) * 24
        y = PANEL_Y + star_y(r)
        a(f'  layer no_{k}_{j} symbol=SelectStar\n    key 1 x={x} y={y} scale=0.6')
a('')

a('''# One difficulty star; code replaces its content with star_1 or star_2, centred.
clip SelectStar class=SelectStar
  layer _ svg=kit/stars.svg#star_1 reg=center

# The stage box, origin at its bottom centre: the box image goes into hako_mc (the tap area); the
# padlock of the unlock kind into kagi_mc; NEW on a stage never entered; the badge on a cleared one.
clip HakoMC class=HakoMC
  layer hako_mc empty
  layer kagi_mc symbol=ZyomaeMC
    key 1 x=31 y=-46
  layer new_mc symbol=SelectNewMark
    key 1 x=-22 y=-80
  layer clear_mc symbol=SelectClearMark
    key 1 x=38 y=-80

# The padlock holder (its content is replaced by code).
clip ZyomaeMC

clip SelectNewMark
  layer _ svg=select/scene.svg#new_tag
  layer _ text=NEW box=-30,-11,56,22 size=15 bold=1 color=paper align=center
clip SelectClearMark
  layer _ svg=select/scene.svg#clear_badge

# The header band: the keys held of each kind, the sound switch, the (hidden) recommendation button.
clip SelectHeader
  layer _ svg=select/scene.svg#header_band''')
for n in (1, 2, 3):
    x0 = 22 + 146 * (n - 1)
    a(f'  layer _ svg=select/scene.svg#key_pill\n    key 1 x={x0} y=48')
    a(f'  layer _ symbol=kit_key_{n}\n    key 1 x={x0+38} y=46 scale=0.62')
    a(f'  layer kagi_txt_{n} field text=×1 box={x0+66},28,64,38 size=27 bold=1 color=ink align=left')
a('''  layer osusumeBtn symbol=SelectOsusume
    key 1 x=488 y=48
  layer soundBtn symbol=SelectSoundBtn
    key 1 x=580 y=48

# The sound switch: 1 muted (rest), 2 to 11 turning on, 12 sound on (rest), 13 to 22 turning off.
clip SelectSoundBtn frames=22
  action 1 stop
  action 12 stop
  layer _ svg=select/scene.svg#sound_plate
    key 1 scale=1
    key 2 scale=1 tween
    key 4 scale=0.9 tween
    key 8 scale=1
    key 13 scale=1 tween
    key 15 scale=0.9 tween
    key 19 scale=1
  layer _ svg=select/scene.svg#speaker
  layer _ svg=select/scene.svg#sound_waves
    key 1 a=0
    key 3 a=0 tween
    key 11 a=1
    key 13 a=1 tween
    key 17 a=0
  layer _ svg=select/scene.svg#sound_off
    key 1 a=1
    key 2 a=1 tween
    key 6 a=0
    key 13 a=0
    key 16 a=0 tween
    key 22 a=1

clip SelectOsusume
  layer _ svg=select/scene.svg#osusume

# The house-view button: rests on its language frame; kansei_do shows the clear count.
clip SelectViewBtn frames=2
  label zh 1
  label en 2
  action 1 stop
  action 2 stop
  layer _ svg=select/scene.svg#view_plate
  layer _ svg=select/scene.svg#house_icon
    key 1 x=-166 y=0
  layer _ text=我的家 box=-138,-22,168,40 size=27 bold=1 color=paper align=left frames=1
  layer _ text="My House" box=-138,-22,168,40 size=27 bold=1 color=paper align=left frames=2
  layer kansei_do field text=０/６０ box=40,-21,150,40 size=25 bold=1 color=ink align=center

# The page buttons: 1 rest, 2 to 8 the press.
clip SelectPrev frames=8
  action 1 stop
  layer _ svg=select/scene.svg#arrow_prev
    key 1 scale=1
    key 2 scale=0.82 tween=out
    key 5 scale=1.08 tween
    key 8 scale=1
clip SelectNext frames=8
  action 1 stop
  layer _ svg=select/scene.svg#arrow_next
    key 1 scale=1
    key 2 scale=0.82 tween=out
    key 5 scale=1.08 tween
    key 8 scale=1

# The page counter ("1/3").
clip SelectIndex
  layer _ svg=select/scene.svg#index_plate
  layer index_txt field text=1/3 box=-64,-24,128,44 size=30 bold=1 color=paper align=center

# The message window: a text of up to two lines and its OK button.
clip SelectTips
  layer _ svg=select/scene.svg#tips_card
  layer tips_label field text="" box=-220,-86,440,96 size=25 color=ink align=center wrap=1 multiline=1
  layer yes_btn symbol=kit_button set.label=OK
    key 1 y=64

# The about-us panel: a dimmed page, the card (a tap on it opens the publisher's site) and Close.
clip SelectAboutUs
  layer _ symbol=kit_backdrop
  layer alphabg symbol=SelectAboutCard
    key 1 x=320 y=540
  layer btn_yes symbol=kit_button set.label=Close
    key 1 x=320 y=830
clip SelectAboutCard
  layer _ svg=select/scene.svg#about_card
  layer _ text="About us" box=-230,-198,460,44 size=30 bold=1 color=ink align=center
  layer _ text="Tinkerhaus is made by a small team who love taking things apart and putting them back together. Thank you for playing!" box=-215,14,430,124 size=21 color=ink_soft align=center wrap=1
  layer _ text="Tap here to visit our site" box=-215,162,430,32 size=20 bold=1 color=leaf align=center

# The end-of-game panel: six other apps and a back button (the game never shows it).
clip SelectEndCross
  layer _ symbol=kit_backdrop
  layer _ svg=select/scene.svg#endcross_card
    key 1 x=320 y=540
  layer _ text="More games" box=90,270,460,44 size=30 bold=1 color=ink align=center''')
for i in range(1, 7):
    x = 180 + 140 * ((i - 1) % 3)
    y = 420 + 150 * ((i - 1) // 3)
    a(f'  layer btn{i} symbol=SelectAppTile\n    key 1 x={x} y={y}')
a('''  layer backbutton symbol=kit_button_no set.label=Back
    key 1 x=320 y=760
clip SelectAppTile
  layer _ svg=select/scene.svg#app_tile
''')

# Placement clip.
a('''# The placement clip, 71 frames, origin at its centre (shown at (320, 560), scale 2): a window onto
# the house (the house view's drawing), moved by code so that the stage's marker stands at the
# origin; the finished object drops into anim_mc from above, lands on frame 34 and settles; the band
# says where it went; the whole picture fades out and hides itself on 71. The plan and the object's
# holder are drawn at 0.55 about the origin, so that the object stands in its room at a little
# more than the house view's own size.
clip HaitiAnime class=HaitiAnime frames=71
  layer _ rect=-164,-254,328,314 round=26 fill=dim fillAlpha=0.25
    key 1 a=1
    key 60 a=1 tween
    key 70 a=0
  layer madori_mask rect=-150,-240,300,270 round=14 fill=white
  layer _ rect=-150,-240,300,270 round=14 fill=sky
    key 1 a=1
    key 60 a=1 tween
    key 70 a=0
  layer madori_mc symbol=HaitiMadori
    key 1 scale=0.55 a=1
    key 60 scale=0.55 a=1 tween
    key 70 scale=0.55 a=0
  layer _ svg=select/popups.svg#haiti_frame
    key 1 a=1
    key 60 a=1 tween
    key 70 a=0
  layer anim_mc empty
    key 1 y=-300 scale=0.55 a=0
    key 3 y=-300 scale=0.55 a=1 tween=in
    key 34 y=0 sx=0.55 sy=0.45
    key 37 y=0 sx=0.55 sy=0.6 tween
    key 41 y=0 scale=0.55
    key 60 y=0 scale=0.55 a=1 tween
    key 70 y=0 scale=0.55 a=0
  layer obiMC symbol=HaitiObi
    key 1 y=62 a=0
    key 36 y=62 a=0 tween=out
    key 44 y=50 a=1
    key 60 y=50 a=1 tween
    key 70 y=50 a=0
  layer _ svg=select/popups.svg#sparkle
    key 1 x=-120 y=-30 a=0 scale=0.4
    key 34 x=-120 y=-30 a=0 scale=0.4 tween=out
    key 40 x=-140 y=-60 a=1 scale=0.9 tween
    key 50 x=-150 y=-80 a=0 scale=0.4
  layer _ svg=select/popups.svg#sparkle
    key 1 x=120 y=-40 a=0 scale=0.4
    key 35 x=120 y=-40 a=0 scale=0.4 tween=out
    key 41 x=142 y=-72 a=1 scale=0.8 tween
    key 52 x=150 y=-90 a=0 scale=0.4

# The plan: its interior naiso_mc holds the two storeys and one marker per stage.
clip HaitiMadori
  layer naiso_mc symbol=HaitiNaiso

clip HaitiNaiso
  layer _ svg=view/house.svg#shell
  layer f_1 svg=view/house.svg#floor_1
  layer f_2 svg=view/house.svg#floor_2''')
for w in range(1, 13):
    for s in range(1, 6):
        mx, my = MARKERS[(w, s)]
        a(f'  layer iti_{w}_{s} empty\n    key 1 x={mx} y={my}')
a('''
clip HaitiObi
  layer _ rect=-150,-20,300,40 round=20 fill=leaf line=2.5 lineColor=#5D7A3C
  layer _ text="Placed in your house!" box=-146,-15,292,30 size=19 bold=1 color=paper align=center
''')
open(SYM, 'w').write('\n'.join(L) + '\n')

def fade_keys(open_first=2, open_last=9, close_first=34, close_last=39, x=None, y=None, extra=''):
    xy = (f' x={x}' if x is not None else '') + (f' y={y}' if y is not None else '')
    return (f'    key 1{xy}{extra} a=0\n    key {open_first}{xy}{extra} a=0 tween\n    key {open_last}{xy}{extra} a=1\n'
            f'    key {close_first}{xy}{extra} a=1 tween\n    key {close_last}{xy}{extra} a=0')

def card_keys(close_first, close_last, cy=560, open_last=9):
    return (f'    key 1 x=320 y={cy} a=0 scale=0.7\n    key 2 x=320 y={cy} a=0 scale=0.7 tween=out\n'
            f'    key {open_last} x=320 y={cy} a=1 scale=1\n    key {close_first} x=320 y={cy} a=1 scale=1 tween=in\n'
            f'    key {close_last} x=320 y={cy} a=0 scale=0.8')

B = []
def b(s=''):
    B.append(s)

b(f'''# ---------------------------------------------------------------------------------------------
# The unlock pop-up, 39 frames: the backdrop and the card come in over 2 to 9 (texts from 9,
# buttons from 29), rest on 33, close over 34 to 39. The backdrop takes the touches under it until
# the pop-up hides itself.
clip KaihoPop class=KaihoPop frames=39
  layer _ symbol=kit_backdrop
{fade_keys(2, 8)}
  layer _ svg=select/popups.svg#kaiho_card
{card_keys(34, 39)}
  layer _ text="Unlock this stage?" box=90,316,460,44 size=30 bold=1 color=ink align=center
{fade_keys()}
  layer hako_mc symbol=HakoMC
{fade_keys(x=214, y=690, extra=' scale=1.5')}
  layer _ svg=select/popups.svg#use_arrow
{fade_keys(x=334, y=616)}
  layer syurui_mc symbol=PopKeyKind
{fade_keys(x=440, y=612)}
  layer s3 symbol=KaihoPop_s3
    key 1 x=320 y=560
  layer s5 symbol=kit_button set.label="Use 1 key"
    key 1 x=198 y=748
  layer s6 symbol=kit_button_no set.label=Cancel
    key 1 x=442 y=748

clip KaihoPop_s3
  layer no_mc symbol=PopNoTag
    key 1 x=-172 y=-128
  layer name_txt field text="Washing Machine" box=-92,-152,330,46 size=30 bold=1 color=ink align=left

# The stage number tag ("No.05").
clip PopNoTag
  layer _ svg=select/popups.svg#no_tag
  layer no_txt field text=No.01 box=-62,-18,108,36 size=23 bold=1 color=paper align=center

# The key of the stage's unlock kind on its plate (code puts the image into kagi_mc, centred).
clip PopKeyKind
  layer _ svg=select/popups.svg#kind_plate
  layer kagi_mc empty
    key 1 scale=1.25

# ---------------------------------------------------------------------------------------------
# The no-key pop-up, 39 frames: as the unlock pop-up; on 29 the screen chooses its offer (yes and
# close side by side, or the lone close button).
clip NotEnoughKeyPop class=NotEnoughKeyPop frames=39
  layer _ symbol=kit_backdrop
{fade_keys(2, 8)}
  layer _ svg=select/popups.svg#nokey_card
{card_keys(34, 39)}
  layer syurui_mc symbol=PopKeyKind
{fade_keys(x=320, y=540)}
  layer _ rect=270,592,100,30 round=15 fill=tomato
{fade_keys()}
  layer _ text="×0" box=270,593,100,28 size=22 bold=1 color=paper align=center
{fade_keys()}
  layer s3 symbol=NotEnoughKeyPop_s3
    key 1 x=320 y=560
  layer s5 symbol=kit_button set.label=Watch
    key 1 x=198 y=770
  layer s6 symbol=kit_button_no set.label=Cancel
    key 1 x=442 y=770
  layer s7 symbol=kit_button_no set.label=Close
    key 1 x=320 y=770

clip NotEnoughKeyPop_s3 frames=2
  label zh 1
  label en 2
  action 1 stop
  action 2 stop
  layer _ text="没有这种钥匙" box=-230,-254,460,44 size=30 bold=1 color=ink align=center frames=1
  layer _ text="You have no key of this kind." box=-240,-254,480,44 size=28 bold=1 color=ink align=center frames=2
  layer no_mc symbol=PopNoTag
    key 1 x=-172 y=-160
  layer name_txt field text="Washing Machine" box=-92,-184,330,46 size=30 bold=1 color=ink align=left
  layer bottom_text field text="" box=-225,76,450,84 size=24 color=ink_soft align=center wrap=1 multiline=1

# ---------------------------------------------------------------------------------------------
# The stage pop-up, 54 frames: backdrop and card over 2 to 9, texts and preview from 9, buttons
# from 43, rest on 48; the close button's closing runs 49 to 54. Play leaves it resting.
clip StagePop class=StagePop frames=54
  layer _haikei symbol=StagePop_haikei
  layer _ svg=select/popups.svg#stage_card
{card_keys(49, 54)}
  layer s3 symbol=StagePop_s3
    key 1 x=320 y=560
  layer hatena symbol=StagePop_hatena
    key 1 x=320 y=450
  layer _tyuibun symbol="セレクトシーン_セレクトポップ_注意文_2381"
{fade_keys(2, 9, 49, 54, x=320, y=768)}
  layer s5 symbol=kit_button set.label=Play
{fade_keys(43, 47, 49, 52, x=198, y=880)}
  layer s6 symbol=kit_button_no set.label=Close
{fade_keys(43, 47, 49, 52, x=442, y=880)}

# The dimmed backdrop of the stage pop-up, in step with it (played from 2 and from 49 by code).
clip StagePop_haikei frames=54
  action 1 stop
  action 48 stop
  action 54 stop
  layer _ rect=-640,-1120,1920,3360 fill=dim fillAlpha=0.6
    key 1 a=0
    key 2 a=0 tween
    key 8 a=1
    key 49 a=1 tween
    key 54 a=0

# The stage's texts on the language frame, and the holder of the room background.
clip StagePop_s3 frames=2
  label zh 1
  label en 2
  action 1 stop
  action 2 stop
  layer no_mc symbol=PopNoTag
    key 1 x=-186 y=-373
  layer name_txt field text="Washing Machine" box=-108,-397,340,46 size=30 bold=1 color=ink align=left
  layer _haikei empty
    key 1 y=-110
  layer _ svg=select/popups.svg#parts_icon
    key 1 x=-128 y=140
  layer _ text=零件 box=-106,120,100,40 size=26 bold=1 color=ink_soft align=left frames=1
  layer _ text=Parts box=-106,120,100,40 size=26 bold=1 color=ink_soft align=left frames=2
  layer nokori_txt field text=0/12 box=-4,116,160,46 size=32 bold=1 color=ink align=left

# The preview: the image goes into _anim (scaled to the window); a glint crosses it now and then.
clip StagePop_hatena frames=60
  action 1 stop
  action 60 gotoAndPlay 2
  layer _anim empty
    key 1 scale=0.78
  layer _ svg=select/popups.svg#preview_glint
    key 1 x=-330 a=0
    key 30 x=-330 a=0
    key 31 x=-330 a=1 tween=inout
    key 52 x=340 a=1
    key 53 x=340 a=0
  layer _ svg=select/popups.svg#preview_frame

# The caution under the preview; its frame-1 script rests it on the language frame.
clip "セレクトシーン_セレクトポップ_注意文_2381" frames=3
  label zh 2
  label en 3
  action 2 stop
  action 3 stop
  layer _ text="重新挑战已完成的关卡时，将从头开始。" box=-240,-30,480,60 size=21 color=tomato align=center wrap=1 frames=2
  layer _ text="Playing a cleared stage again starts it from the beginning." box=-240,-30,480,60 size=21 color=tomato align=center wrap=1 frames=3

# ---------------------------------------------------------------------------------------------
# The rating pop-up, 27 frames: it opens by itself over 1 to 20 (the picture _anim2 first), asks
# on 20; an answer plays _anim to its end (the second step); OK closes it over 21 to 27.
clip ReviewPop class=ReviewPop frames=27
  layer _ symbol=kit_backdrop
    key 1 a=0 tween
    key 8 a=1
    key 21 a=1 tween
    key 27 a=0
  layer _ svg=select/popups.svg#review_card
    key 1 x=320 y=560 a=0 scale=0.7 tween=out
    key 8 x=320 y=560 a=1 scale=1
    key 21 x=320 y=560 a=1 scale=1 tween=in
    key 27 x=320 y=560 a=0 scale=0.8
  layer _ text=Tinkerhaus box=90,346,460,44 size=30 bold=1 color=copper_dark align=center
    key 1 a=0 tween
    key 8 a=1
    key 21 a=1 tween
    key 27 a=0
  layer _anim2 symbol=ReviewPop_anim2
    key 1 x=320 y=560 a=0 scale=0.6
    key 6 x=320 y=560 a=0 scale=0.6 tween=out
    key 13 x=320 y=560 a=1 scale=1.08 tween
    key 17 x=320 y=560 a=1 scale=1
  layer _anim symbol=ReviewPop_anim
    key 1 x=320 y=560
    key 21 x=320 y=560 a=1 tween
    key 27 x=320 y=560 a=0

clip ReviewPop_anim2 frames=2
  label zh 1
  label en 2
  action 1 stop
  action 2 stop
  layer _ svg=select/popups.svg#rate_stars
    key 1 y=-10 scale=1.1
  layer _ text="喜欢修理小屋吗？" box=-230,110,460,44 size=30 bold=1 color=ink align=center frames=1
  layer _ text="Having fun?" box=-230,110,460,44 size=30 bold=1 color=ink align=center frames=2

# The question (frame 1: one_a with its two buttons), then the answer's message and OK.
clip ReviewPop_anim frames=10
  action 10 stop
  layer two_a symbol=ReviewPop_two_a
    key 1 a=0
    key 2 a=0 tween
    key 7 a=1
  layer two_b symbol=ReviewPop_two_b
    key 1 a=0
    key 2 a=0 tween
    key 7 a=1
  layer btn_ok symbol=kit_button set.label=OK
    key 1 y=150 a=0
    key 4 y=150 a=0 tween
    key 10 y=150 a=1
  layer one_a symbol=ReviewPop_one frames=1

clip ReviewPop_one frames=2
  label zh 1
  label en 2
  action 1 stop
  action 2 stop
  layer _ text="喜欢这个游戏吗？请给我们评分吧！" box=-230,-140,460,84 size=28 bold=1 color=ink align=center wrap=1 frames=1
  layer _ text="Enjoying the game? Please rate it!" box=-230,-140,460,84 size=28 bold=1 color=ink align=center wrap=1 frames=2
  layer _ svg=select/popups.svg#rate_stars
    key 1 y=10 scale=0.75
  layer btn_review symbol=ReviewBtnRate
    key 1 x=-122 y=150
  layer btn_sinai symbol=ReviewBtnLater
    key 1 x=122 y=150

clip ReviewBtnRate frames=2
  label zh 1
  label en 2
  action 1 stop
  action 2 stop
  layer _ symbol=kit_button_face
  layer _ text=去评分 box=-110,-23,220,38 size=28 bold=1 color=paper align=center frames=1
  layer _ text="Rate it" box=-110,-23,220,38 size=28 bold=1 color=paper align=center frames=2

clip ReviewBtnLater frames=2
  label zh 1
  label en 2
  action 1 stop
  action 2 stop
  layer _ symbol=kit_button_face_no
  layer _ text=以后再说 box=-110,-23,220,38 size=28 bold=1 color=ink align=center frames=1
  layer _ text="Not now" box=-110,-23,220,38 size=28 bold=1 color=ink align=center frames=2

clip ReviewPop_two_a
  layer _ svg=select/popups.svg#rate_stars
    key 1 y=-30 scale=0.7 a=0.45
  layer _ text="Maybe later, then." box=-230,40,460,44 size=30 bold=1 color=ink align=center

clip ReviewPop_two_b frames=2
  label zh 1
  label en 2
  action 1 stop
  action 2 stop
  layer _ svg=select/popups.svg#heart
    key 1 y=-40 scale=1.6
  layer _ text=谢谢！ box=-230,40,460,44 size=32 bold=1 color=ink align=center frames=1
  layer _ text="Thank you!" box=-230,40,460,44 size=32 bold=1 color=ink align=center frames=2

# ---------------------------------------------------------------------------------------------
# The unlock animations. The key of kind n (origin on the padlock of the box, in the padlock's
# units): frame 1 the key waits above, flies in to 18, goes in and turns to 44; on 45 the shackle
# springs open with a flash; the lock drops away; 59 is empty (also the key-free end pose).''')
for n in (1, 2, 3):
    b(f'''clip kaihoAnim_{n} frames=59
  action 59 stop
  layer _ svg=kit/keys.svg#key_{n} reg=center
    key 1 x=-78 y=-96 r=-35 scale=0.95 tween=inout
    key 18 x=-28 y=6 r=0 scale=0.7 tween
    key 24 x=-16 y=6 scale=0.7
    key 26 y=6 x=-16 sx=0.7 sy=0.7 tween=inout
    key 34 y=6 x=-16 sx=0.7 sy=0.08 tween=inout
    key 42 y=6 x=-16 sx=0.7 sy=-0.7
    key 45 y=6 x=-16 sx=0.7 sy=-0.7 a=1 tween
    key 55 y=-14 x=-24 sx=0.7 sy=-0.7 a=0
  layer _ svg=select/unlock.svg#ring
    key 1 y=3 scale=0.3 a=0
    key 44 y=3 scale=0.3 a=0
    key 45 y=3 scale=0.5 a=1 tween=out
    key 56 y=3 scale=1.7 a=0
  layer _ svg=select/unlock.svg#shackle
    key 1 y=3.5
    key 44 y=3.5 tween=out
    key 48 y=-6.5
    key 50 y=-6.5 a=1 tween=in
    key 58 y=10 a=0
  layer _ svg=select/unlock.svg#lock_body_{n}
    key 1 y=3.5
    key 50 y=3.5 a=1 tween=in
    key 58 y=20 a=0
  layer _ svg=select/unlock.svg#burst
    key 1 y=3 scale=0.4 a=0
    key 44 y=3 scale=0.4 a=0
    key 45 y=3 scale=0.5 a=1 tween=out
    key 55 y=3 scale=1.5 a=0
''')
b('''# The box opening (origin 17 left of and 73 above the box's bottom centre): frame 1 empty, 2 the
# resting start pose (nothing shows), then a glow, a flash over the lid and sparkles flying out;
# 69 is empty again and stays over the unlocked box.
clip kaihoAnim_0 frames=69
  action 69 stop
  layer _ svg=select/unlock.svg#box_glow
    key 1 x=17 y=73 a=0
    key 3 x=17 y=73 a=0 tween=out
    key 7 x=17 y=73 a=1 tween
    key 26 x=17 y=73 a=0
  layer _ svg=select/unlock.svg#ring
    key 1 x=17 y=27 scale=0.6 a=0
    key 3 x=17 y=27 scale=0.6 a=1 tween=out
    key 22 x=17 y=27 scale=2.2 a=0
  layer _ svg=select/unlock.svg#box_flash
    key 1 x=17 y=73 scale=0.6 a=0
    key 6 x=17 y=73 scale=0.6 a=0 tween=out
    key 14 x=17 y=73 scale=1.1 a=1 tween
    key 30 x=17 y=73 scale=1.2 a=0''')
for i, (dx, dy, f0) in enumerate(((-70, -70, 8), (0, -96, 11), (74, -66, 14), (-50, -20, 30), (84, -10, 34))):
    b(f'''  layer _ svg=select/popups.svg#sparkle
    key 1 x=17 y=-10 scale=0.3 a=0
    key {f0} x=17 y=-10 scale=0.3 a=0 tween=out
    key {f0+1} x=17 y=-10 scale=0.5 a=1 tween=out
    key {f0+16} x={17+dx} y={-10+dy} scale=0.9 a=0''')
b()
with open(SYM, 'a') as f:
    f.write('\n'.join(B) + '\n')

with open(SYM, 'a') as f:
    f.write('# The room backgrounds of the stage pop-up (480 x 372).\n')
    for w in range(1, 13):
        f.write(f'bitmap haikei_{w} svg=select/rooms.svg#room_{w}\n')
