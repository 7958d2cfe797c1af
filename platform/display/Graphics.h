#pragma once
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/display/ColorTransform.h"
#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"

namespace platform {

// Vector drawing recorded from code: fills and strokes of rectangles, rounded rectangles, ellipses,
// polygons and paths. Colours are 0xRRGGBB with a separate alpha 0..1. A fill covers the figures
// drawn between beginFill and the next beginFill/endFill (non-zero winding). Hit tests use the
// filled area (and stroked outlines); bounds include half the stroke width.
class Graphics {
  public:
    enum class Op {
        BeginFill,
        EndFill,
        LineStyle,
        MoveTo,
        LineTo,
        CurveTo,
        CubicTo,
        ClosePath,
        Rect,
        RoundRect,
        Ellipse
    };
    struct Command {
        Op op;
        double v[6] = {0, 0, 0, 0, 0, 0};
        std::uint32_t color = 0;
        double alpha = 1;
    };

    void clear();
    void beginFill(std::uint32_t color, double alpha = 1);
    void endFill();
    // thickness < 0 (or NaN) turns the stroke off.
    void lineStyle(double thickness, std::uint32_t color = 0, double alpha = 1);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double cx, double cy, double x, double y);
    void cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
    void closePath();
    void drawRect(double x, double y, double w, double h);
    // Corner ellipse of ew x eh (so the corner radius is ew / 2), as the original platform draws it.
    void drawRoundRect(double x, double y, double w, double h, double ew, double eh);
    void drawCircle(double cx, double cy, double r);
    void drawEllipse(double x, double y, double w, double h);
    void drawPolygon(const std::vector<Point>& points);

    bool empty() const { return commands_.empty(); }
    const std::vector<Command>& commands() const { return commands_; }
    Rectangle bounds() const;
    bool hitTest(double x, double y) const;

    // Paints the recorded fills and strokes into cr (its current matrix maps local coordinates),
    // colours and alphas mapped through ct. A fill is painted when its figure ends, then the
    // strokes drawn with it; round caps and joins; thickness 0 is a one-device-pixel hairline.
    // Ellipses and rounded corners are cubic curves, identical for drawing and hit testing.
    void render(cairo_t* cr, const ColorTransform& ct = {}) const;

  private:
    std::vector<Command> commands_;
};

}  // namespace platform
