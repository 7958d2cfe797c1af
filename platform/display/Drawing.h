#pragma once
#include <cairo.h>

#include "platform/display/Rectangle.h"

namespace platform {

// An immutable vector picture (for instance one SVG drawing or element) that the renderer can draw
// at any scale. The renderer may cache rasterised copies per drawing and scale, so a drawing must
// never change after it is made.
class Drawing {
  public:
    virtual ~Drawing() = default;
    // Extent in the drawing's own coordinates.
    virtual Rectangle bounds() const = 0;
    // True where the drawing paints (not just inside its bounds).
    virtual bool hitTest(double x, double y) const = 0;
    // Paints into cr, whose current matrix maps the drawing's coordinates to the target.
    virtual void render(cairo_t* cr) const = 0;
    // Whether render may run on several threads at once (into different targets); the renderer
    // then rasterises the drawing on its worker threads.
    virtual bool concurrentRender() const { return false; }
};

}  // namespace platform
