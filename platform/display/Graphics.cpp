/*
 * Records drawing calls as a command list and interprets them only when the shape is measured,
 * hit-tested or painted. Each of those three replays the list through a new Resolver, which yields
 * fill and stroke layers with absolute paths in painting order, so they agree on the geometry.
 * Bounds are computed from the curves' extremes, while hit tests and painting hand each layer's
 * path to cairo. No resolved result is kept between calls, so a new command needs no invalidation.
 */
#include "platform/display/Graphics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace platform {
namespace {

// Control-point distance of a cubic quarter ellipse.
constexpr double kKappa = 0.5522847498307936;

// One segment of a resolved path; every layer begins with an explicit Move.
struct Seg {
    enum Kind { Move, Line, Cubic, Close } kind;
    // p is where the pen ends up for each kind; for Close that is the recorded start of the
    // subpath. c1 and c2 matter only for Cubic.
    Point c1, c2, p;
};

// A fill or a stroke with its own path, in painting order.
struct Layer {
    bool fill = true;
    std::uint32_t color = 0;
    double alpha = 1;
    // Strokes only; 0 stands for a hairline one device pixel wide (see setStrokeStyle).
    double thickness = 0;
    std::vector<Seg> segs;
};

// Replays the commands into layers: a fill for each beginFill..beginFill/endFill group, and a
// stroke for each run of segments under one line style. A group's fill paints before the strokes
// drawn inside it.
class Resolver {
  public:
    // Closes whatever is still open after the last command, so a beginFill without an endFill
    // still paints. The result is moved out, so a Resolver serves for one run.
    std::vector<Layer> run(const std::vector<Graphics::Command>& commands) {
        for (const auto& c : commands) step(c);
        endFill();
        endStroke();
        return std::move(out_);
    }

  private:
    using Op = Graphics::Op;

    void step(const Graphics::Command& c) {
        const double* v = c.v;
        switch (c.op) {
            case Op::BeginFill:
                endFill();
                fill_ = Layer{true, c.color, c.alpha, 0, {}};
                fillOn_ = true;
                // The path starts at the pen, so a lineTo straight after beginFill has a starting
                // point, and a closePath without a moveTo returns there.
                fill_.segs.push_back({Seg::Move, {}, {}, pen_});
                subStart_ = pen_;
                break;
            case Op::EndFill:
                endFill();
                break;
            case Op::LineStyle:
                endStroke();
                // A NaN or negative thickness turns the stroke off; 0 keeps it on as a hairline.
                strokeOn_ = !(std::isnan(v[0]) || v[0] < 0);
                stroke_ = Layer{false, c.color, c.alpha, strokeOn_ ? v[0] : 0, {}};
                if (strokeOn_) stroke_.segs.push_back({Seg::Move, {}, {}, pen_});
                break;
            case Op::MoveTo:
                moveTo({v[0], v[1]});
                break;
            case Op::LineTo:
                emit({Seg::Line, {}, {}, {v[0], v[1]}});
                break;
            case Op::CurveTo: {
                // Quadratic to cubic: control points two thirds of the way to the quadratic one.
                Point q{v[0], v[1]}, p{v[2], v[3]};
                // With the pen at (0,0), q (3,3) and p (6,0), the control points are (2,2) and
                // (4,2). Raising the degree this way leaves the curve's shape unchanged.
                Point c1{pen_.x + 2.0 / 3.0 * (q.x - pen_.x), pen_.y + 2.0 / 3.0 * (q.y - pen_.y)};
                Point c2{p.x + 2.0 / 3.0 * (q.x - p.x), p.y + 2.0 / 3.0 * (q.y - p.y)};
                emit({Seg::Cubic, c1, c2, p});
                break;
            }
            case Op::CubicTo:
                emit({Seg::Cubic, {v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}});
                break;
            case Op::ClosePath:
                emit({Seg::Close, {}, {}, subStart_});
                break;
            case Op::Rect:
                rect(v[0], v[1], v[2], v[3]);
                break;
            case Op::RoundRect:
                // The command carries the full width and height of the corner ellipse; roundRect
                // wants radii.
                roundRect(v[0], v[1], v[2], v[3], v[4] / 2, v[5] / 2);
                break;
            case Op::Ellipse:
                // The command carries the bounding box. A circle at (10,10) of radius 5 is stored
                // as 5, 5, 10, 10, and the pen is then left at the box corner (5,5) rather than on
                // the curve.
                ellipse(v[0] + v[2] / 2, v[1] + v[3] / 2, v[2] / 2, v[3] / 2);
                moveTo({v[0], v[1]});
                break;
        }
    }

    // Feeds the open fill and the open stroke alike. The pen moves even when neither is open, so a
    // later beginFill or lineStyle starts from the right point.
    void emit(const Seg& s) {
        if (fillOn_) fill_.segs.push_back(s);
        if (strokeOn_) stroke_.segs.push_back(s);
        pen_ = s.p;
    }
    void moveTo(Point p) {
        emit({Seg::Move, {}, {}, p});
        subStart_ = p;
    }
    void line(Point p) { emit({Seg::Line, {}, {}, p}); }
    void cubic(Point c1, Point c2, Point p) { emit({Seg::Cubic, c1, c2, p}); }
    void close() { emit({Seg::Close, {}, {}, subStart_}); }

    void rect(double x, double y, double w, double h) {
        moveTo({x, y});
        line({x + w, y});
        line({x + w, y + h});
        line({x, y + h});
        close();
    }
    void roundRect(double x, double y, double w, double h, double rx, double ry) {
        // Radii are limited to half of each side, or opposite corners would overlap: a 100 x 20
        // box with a 40 x 40 corner ellipse gets rx 20 and ry 10.
        rx = std::min(std::fabs(rx), std::fabs(w) / 2);
        ry = std::min(std::fabs(ry), std::fabs(h) / 2);
        // Written as a negated test so that a NaN radius, like a zero one, falls back to the plain
        // rectangle.
        if (!(rx > 0 && ry > 0)) return rect(x, y, w, h);
        // The corner offsets below assume that x is the left edge and y the top: x 10 with w -4
        // becomes x 6 with w 4.
        if (w < 0) {
            x += w;
            w = -w;
        }
        if (h < 0) {
            y += h;
            h = -h;
        }
        double kx = rx * kKappa, ky = ry * kKappa, r = x + w, b = y + h;
        moveTo({x + rx, y});
        line({r - rx, y});
        cubic({r - rx + kx, y}, {r, y + ry - ky}, {r, y + ry});
        line({r, b - ry});
        cubic({r, b - ry + ky}, {r - rx + kx, b}, {r - rx, b});
        line({x + rx, b});
        cubic({x + rx - kx, b}, {x, b - ry + ky}, {x, b - ry});
        line({x, y + ry});
        cubic({x, y + ry - ky}, {x + rx - kx, y}, {x + rx, y});
        close();
        moveTo({x, y});
    }
    // Four quarter curves from the rightmost point through bottom, left and top (y grows
    // downwards). For radius 10 each control point lies about 5.52 from its end point.
    void ellipse(double cx, double cy, double rx, double ry) {
        double kx = rx * kKappa, ky = ry * kKappa;
        moveTo({cx + rx, cy});
        cubic({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
        cubic({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
        cubic({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
        cubic({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
        close();
    }

    void endFill() {
        if (!fillOn_) return;
        // The strokes drawn inside the group paint over its fill: cut the current one here.
        bool continueStroke = strokeOn_;
        // Keeps the style without its path, because endStroke may move stroke_ away.
        Layer style{false, stroke_.color, stroke_.alpha, stroke_.thickness, {}};
        // Must run while fillOn_ is still true: the cut stroke then goes to pendingStrokes_ and
        // follows the fill. With the flag cleared first it would be output before the fill and be
        // painted over.
        endStroke();
        fillOn_ = false;
        out_.push_back(std::move(fill_));
        for (auto& s : pendingStrokes_) out_.push_back(std::move(s));
        pendingStrokes_.clear();
        if (continueStroke) {
            stroke_ = std::move(style);
            // The continued stroke resumes at the pen, where the cut one ended.
            stroke_.segs.push_back({Seg::Move, {}, {}, pen_});
            strokeOn_ = true;
        }
    }
    void endStroke() {
        if (!strokeOn_) return;
        strokeOn_ = false;
        // A run holding only moves paints nothing and is dropped, for instance when one lineStyle
        // directly follows another.
        bool draws = std::any_of(stroke_.segs.begin(), stroke_.segs.end(),
                                 [](const Seg& s) { return s.kind != Seg::Move; });
        if (!draws) return;
        if (fillOn_)
            pendingStrokes_.push_back(std::move(stroke_));
        else
            out_.push_back(std::move(stroke_));
    }

    Point pen_, subStart_;
    bool fillOn_ = false, strokeOn_ = false;
    Layer fill_, stroke_;
    // Finished strokes of the open fill group, held back until its fill has been output.
    std::vector<Layer> pendingStrokes_;
    std::vector<Layer> out_;
};

struct Extent {
    // Starts inside out (left at +infinity, right at -infinity), so the first point sets all four
    // edges and any() stays false until then.
    double l = std::numeric_limits<double>::infinity(), t = l, r = -l, b = -l;
    bool any() const { return l <= r; }
    void add(Point p) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        r = std::max(r, p.x);
        b = std::max(b, p.y);
    }
};

// Extremes of one coordinate of a cubic Bezier, added to the extent through add(t).
template <class F>
void cubicExtremes(double p0, double p1, double p2, double p3, F add) {
    // Coefficients of a third of the derivative, a*t^2 + b*t + c, whose roots are the turning
    // points. For 0, 3, 3, 0 they are 0, -6 and 3, giving t = 0.5, where the curve reaches 2.25.
    double a = p3 - 3 * p2 + 3 * p1 - p0, b = 2 * (p2 - 2 * p1 + p0), c = p1 - p0;
    auto tryT = [&](double t) {
        // The end points are added by layerExtent, and roots outside 0..1 are not on the drawn
        // piece.
        if (t > 0 && t < 1) add(t);
    };
    // The derivative is practically linear here, and the quadratic formula would divide by almost
    // zero. If b vanishes too, there is no turning point to add.
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12) tryT(-c / b);
        return;
    }
    double disc = b * b - 4 * a * c;
    if (disc < 0) return;
    double sq = std::sqrt(disc);
    tryT((-b + sq) / (2 * a));
    tryT((-b - sq) / (2 * a));
}

Point cubicAt(Point p0, Point p1, Point p2, Point p3, double t) {
    double u = 1 - t;
    double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    return {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y};
}

Extent layerExtent(const Layer& layer) {
    Extent e;
    Point cur;
    for (const auto& s : layer.segs) {
        switch (s.kind) {
            case Seg::Move:
                // A move alone paints nothing, so it must not widen the extent; the pen position
                // left after an ellipse is one such case. Segments add their own starting point
                // instead.
                break;
            case Seg::Line:
            case Seg::Close:
                e.add(cur);
                e.add(s.p);
                break;
            case Seg::Cubic: {
                e.add(cur);
                e.add(s.p);
                auto at = [&](double t) { e.add(cubicAt(cur, s.c1, s.c2, s.p, t)); };
                cubicExtremes(cur.x, s.c1.x, s.c2.x, s.p.x, at);
                cubicExtremes(cur.y, s.c1.y, s.c2.y, s.p.y, at);
                break;
            }
        }
        cur = s.p;
    }
    return e;
}

void buildPath(cairo_t* cr, const Layer& layer) {
    cairo_new_path(cr);
    for (const auto& s : layer.segs) {
        switch (s.kind) {
            case Seg::Move:
                cairo_move_to(cr, s.p.x, s.p.y);
                break;
            case Seg::Line:
                cairo_line_to(cr, s.p.x, s.p.y);
                break;
            case Seg::Cubic:
                cairo_curve_to(cr, s.c1.x, s.c1.y, s.c2.x, s.c2.y, s.p.x, s.p.y);
                break;
            case Seg::Close:
                cairo_close_path(cr);
                break;
        }
    }
}

void setStrokeStyle(cairo_t* cr, double thickness) {
    // Converts one device pixel to user units with the current matrix, so the matrix must be set
    // beforehand: at scale 2 the width becomes 0.5.
    if (thickness <= 0) {
        double ux = 1, uy = 0;
        cairo_device_to_user_distance(cr, &ux, &uy);
        thickness = std::hypot(ux, uy);
    }
    cairo_set_line_width(cr, thickness);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
}

// A 1 x 1 surface whose context only evaluates paths (in_fill/in_stroke ignore the surface size).
struct Scratch {
    Scratch() {
        surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cr = cairo_create(surface);
    }
    ~Scratch() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    cairo_surface_t* surface;
    cairo_t* cr;
};

// One context per thread, created on first use and destroyed with the thread. Its state survives
// between calls, so a caller must set the matrix and fill rule it relies on.
cairo_t* scratch() {
    thread_local Scratch s;
    return s.cr;
}

// Works on the 0..255 scale and returns cairo's 0..1: 200 with multiplier 0.5 and offset 20 gives
// 120, about 0.47.
double channel(double value, double multiplier, double offset) {
    return std::clamp(value * multiplier + offset, 0.0, 255.0) / 255.0;
}

}  // namespace

void Graphics::clear() {
    commands_.clear();
}

void Graphics::beginFill(std::uint32_t color, double alpha) {
    // Drops anything above the low 24 bits, so 0xFF336699 is kept as 0x336699; opacity comes from
    // alpha alone.
    commands_.push_back({Op::BeginFill, {}, color & 0xFFFFFF, alpha});
}

void Graphics::endFill() {
    commands_.push_back({Op::EndFill});
}

void Graphics::lineStyle(double thickness, std::uint32_t color, double alpha) {
    commands_.push_back({Op::LineStyle, {thickness}, color & 0xFFFFFF, alpha});
}

void Graphics::moveTo(double x, double y) {
    commands_.push_back({Op::MoveTo, {x, y}});
}

void Graphics::lineTo(double x, double y) {
    commands_.push_back({Op::LineTo, {x, y}});
}

void Graphics::curveTo(double cx, double cy, double x, double y) {
    commands_.push_back({Op::CurveTo, {cx, cy, x, y}});
}

void Graphics::cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    commands_.push_back({Op::CubicTo, {c1x, c1y, c2x, c2y, x, y}});
}

void Graphics::closePath() {
    commands_.push_back({Op::ClosePath});
}

void Graphics::drawRect(double x, double y, double w, double h) {
    commands_.push_back({Op::Rect, {x, y, w, h}});
}

void Graphics::drawRoundRect(double x, double y, double w, double h, double ew, double eh) {
    commands_.push_back({Op::RoundRect, {x, y, w, h, ew, eh}});
}

void Graphics::drawCircle(double cx, double cy, double r) {
    commands_.push_back({Op::Ellipse, {cx - r, cy - r, 2 * r, 2 * r}});
}

void Graphics::drawEllipse(double x, double y, double w, double h) {
    commands_.push_back({Op::Ellipse, {x, y, w, h}});
}

void Graphics::drawPolygon(const std::vector<Point>& points) {
    if (points.empty()) return;
    moveTo(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) lineTo(points[i].x, points[i].y);
    closePath();
}

Rectangle Graphics::bounds() const {
    Extent all;
    for (const auto& layer : Resolver().run(commands_)) {
        Extent e = layerExtent(layer);
        if (!e.any()) continue;
        // A stroke reaches half its thickness beyond its path, and round caps and joins go no
        // further. A line from (0,0) to (10,0) of thickness 4 gives left -2, top -2, width 14 and
        // height 4.
        double half = layer.fill ? 0 : layer.thickness / 2;
        all.add({e.l - half, e.t - half});
        all.add({e.r + half, e.b + half});
    }
    if (!all.any()) return {};
    return {all.l, all.t, all.r - all.l, all.b - all.t};
}

bool Graphics::hitTest(double x, double y) const {
    if (commands_.empty()) return false;
    Rectangle b = bounds();
    // A cheap rejection before any cairo path is built; points exactly on the edge go on to the
    // exact test.
    if (x < b.left() || x > b.right() || y < b.top() || y > b.bottom()) return false;
    cairo_t* cr = scratch();
    // The test point is in the drawing's own coordinates, so no scaling applies, and a hairline
    // counts as one unit wide.
    cairo_identity_matrix(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    bool hit = false;
    // Geometry alone decides: alpha is not consulted, so a fully transparent fill is hit as well.
    for (const auto& layer : Resolver().run(commands_)) {
        buildPath(cr, layer);
        if (layer.fill) {
            hit = cairo_in_fill(cr, x, y);
        } else {
            setStrokeStyle(cr, layer.thickness);
            hit = cairo_in_stroke(cr, x, y);
        }
        if (hit) break;
    }
    cairo_new_path(cr);
    return hit;
}

void Graphics::render(cairo_t* cr, const ColorTransform& ct) const {
    if (commands_.empty()) return;
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (const auto& layer : Resolver().run(commands_)) {
        double r = ((layer.color >> 16) & 0xFF), g = ((layer.color >> 8) & 0xFF), b = (layer.color & 0xFF);
        // Alpha is brought to the 0..255 scale of the colour channels, because channel() adds the
        // offset on that scale.
        double a = std::clamp(layer.alpha, 0.0, 1.0) * 255.0;
        cairo_set_source_rgba(
            cr, channel(r, ct.redMultiplier, ct.redOffset), channel(g, ct.greenMultiplier, ct.greenOffset),
            channel(b, ct.blueMultiplier, ct.blueOffset), channel(a, ct.alphaMultiplier, ct.alphaOffset));
        buildPath(cr, layer);
        if (layer.fill) {
            cairo_fill(cr);
        } else {
            setStrokeStyle(cr, layer.thickness);
            cairo_stroke(cr);
        }
    }
    cairo_restore(cr);
}

}  // namespace platform
