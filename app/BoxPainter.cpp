/*
 * Draws a cardboard box with cairo, using proportions of the requested width and height so that
 * the same shape comes out at different sizes. Both public functions go through paint() to
 * paintBox(), which lays down the lid or the open flaps, then the front face, the label and
 * finally the object's picture. The order matters because later shapes cover earlier ones. One
 * colour flag chooses both the palette and whether the picture appears in colour or as a
 * silhouette.
 */
#include "app/BoxPainter.h"

#include <cairo.h>

#include <algorithm>

#include "platform/library/CairoPixels.h"

using namespace platform;

namespace {

// Splits 0xRRGGBB into cairo's 0 to 1 range: 0xCB965C becomes 203/255, 150/255 and 92/255, about
// 0.80, 0.59 and 0.36.
void rgb(cairo_t* cr, std::uint32_t c, double a = 1) {
    cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, a);
}

void roundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Starting a new sub-path keeps cairo from drawing a line from a previous point to the first
    // arc. The straight sides come from cairo_arc itself, which joins its start to the end of the
    // arc before it.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -1.5708, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, 1.5708);
    cairo_arc(cr, x + r, y + h - r, r, 1.5708, 3.14159);
    cairo_arc(cr, x + r, y + r, r, 3.14159, 4.71239);
    cairo_close_path(cr);
}

void poly(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts) {
    bool first = true;
    for (auto [x, y] : pts) {
        if (first)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_close_path(cr);
}

void fillStroke(cairo_t* cr, std::uint32_t fill, std::uint32_t line, double width) {
    rgb(cr, fill);
    // The fill must preserve the path, since the stroke that follows uses the same outline and
    // then clears it.
    cairo_fill_preserve(cr);
    rgb(cr, line);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// The object's picture fitted into (x, y, w, h): in colour, or as a soft silhouette.
void picture(cairo_t* cr, const BitmapData& object, double x, double y, double w, double h, bool colour) {
    // An empty picture would make the scale below divide by zero.
    if (object.width() < 1 || object.height() < 1) return;
    // The smaller ratio keeps the whole picture inside the area. A 200 x 100 object in a 100 x 80
    // area gets s = 0.5, is drawn 100 x 50 and is moved down by 15 to centre it.
    double s = std::min(w / object.width(), h / object.height());
    double pw = object.width() * s, ph = object.height() * s;
    cairo_surface_t* src = surfaceFromBitmap(object);
    cairo_save(cr);
    cairo_translate(cr, x + (w - pw) / 2, y + (h - ph) / 2);
    cairo_scale(cr, s, s);
    if (colour) {
        // The source is set after the translation and scaling so that its origin lands at the
        // fitted position. The filter belongs to this source pattern, so it has to be set after
        // it.
        cairo_set_source_surface(cr, src, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
    } else {
        rgb(cr, 0x6E5643, 0.55);
        // The picture's alpha serves as a mask for the brown colour, so its shape shows and its
        // own colours do not.
        cairo_mask_surface(cr, src, 0, 0);
    }
    cairo_restore(cr);
    cairo_surface_destroy(src);
}

// The top colour serves the closed lid as well as the open flaps; inside is used only for an open
// box and tape only for a closed one.
struct Colours {
    std::uint32_t front, top, inside, line, label, tape;
};

const Colours kKraft{0xCB965C, 0xE0B277, 0x8E6135, 0x7E5430, 0xFFF5E2, 0xEBD3A2};
const Colours kDim{0xAE9E8A, 0xC4B6A4, 0x7F705F, 0x6F604F, 0xE2D9CB, 0xD2C6B4};

void paintBox(cairo_t* cr, const BitmapData& object, bool colour, bool open, int W, int H) {
    const Colours& c = colour ? kKraft : kDim;
    // The outline grows with the width but never drops below 1.5: W = 210 gives 3, while W = 70
    // would give 1 and gets 1.5.
    double line = std::max(1.5, W / 70.0);
    // The front face starts at fy and the back edge of the lid lies at ty, narrowed by inset on
    // both sides. Stopping one line width above H leaves room for the half of the stroke that
    // falls outside the path.
    double m = W * 0.06, fy = H * 0.34, ty = H * 0.12, inset = W * 0.085, bottom = H - line;

    if (open) {
        // Inside of the box, with the flaps folded out to the sides and the back flap up.
        poly(cr, {{m, fy}, {W - m, fy}, {W - m - inset, ty}, {m + inset, ty}});
        fillStroke(cr, c.inside, c.line, line);
        poly(cr,
             {{m + inset, ty}, {W - m - inset, ty}, {W - m - inset * 1.4, line}, {m + inset * 1.4, line}});
        fillStroke(cr, c.top, c.line, line);
        poly(cr, {{m, fy}, {m + inset, ty}, {line, ty + H * 0.06}, {line, fy + H * 0.1}});
        fillStroke(cr, c.top, c.line, line);
        poly(cr, {{W - m, fy}, {W - m - inset, ty}, {W - line, ty + H * 0.06}, {W - line, fy + H * 0.1}});
        fillStroke(cr, c.top, c.line, line);
    } else {
        poly(cr, {{m, fy}, {W - m, fy}, {W - m - inset, ty}, {m + inset, ty}});
        fillStroke(cr, c.top, c.line, line);
        // Tape across the lid.
        double tw = W * 0.09;
        // The tape is 15 percent narrower at the back edge, following the lid's perspective. With
        // W = 200 it is 18 wide in front and 15.3 behind.
        poly(cr, {{W / 2.0 - tw / 2 * 0.85, ty},
                  {W / 2.0 + tw / 2 * 0.85, ty},
                  {W / 2.0 + tw / 2, fy},
                  {W / 2.0 - tw / 2, fy}});
        rgb(cr, c.tape, 0.9);
        cairo_fill(cr);
    }
    // Front face with its label.
    roundRect(cr, m, fy, W - 2 * m, bottom - fy, W * 0.03);
    fillStroke(cr, c.front, c.line, line);
    // Taking lx off both sides centres the label: W = 200 gives lx = 25.6 and lw = 148.8.
    double lx = m + inset * 0.8, ly = fy + (bottom - fy) * 0.12;
    double lw = W - 2 * lx, lh = (bottom - fy) * 0.76;
    roundRect(cr, lx, ly, lw, lh, W * 0.035);
    rgb(cr, c.label);
    cairo_fill(cr);
    picture(cr, object, lx + lw * 0.06, ly + lh * 0.08, lw * 0.88, lh * 0.84, colour);
}

std::shared_ptr<BitmapData> paint(const BitmapData& object, bool colour, bool open, int W, int H) {
    return paintBitmap(W, H, [&](cairo_t* cr) { paintBox(cr, object, colour, open, W, H); });
}

}  // namespace

std::shared_ptr<BitmapData> BoxPainter::box(const BitmapData& object, bool unlocked, int width, int height) {
    return paint(object, unlocked, false, width, height);
}

// Opening the box also switches the label to colour, whereas box() stays closed and lets the
// unlocked state change the colours alone.
std::shared_ptr<BitmapData> BoxPainter::view(const BitmapData& object, bool open, int width, int height) {
    return paint(object, open, open, width, height);
}
