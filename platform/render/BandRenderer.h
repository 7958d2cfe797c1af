#pragma once
#include <cairo.h>

#include <cstdint>
#include <functional>

#include "platform/render/IntRect.h"
#include "platform/render/RenderList.h"

namespace platform {

class RenderPool;

// Plays a RenderList back with cairo. Into an image surface it draws horizontal bands of the
// picture in parallel on a RenderPool: each band is its own cairo surface over the band's
// rows of the one pixel buffer, so the threads share nothing but read-only pictures (which each
// thread wraps in its own cairo surface). Steps outside a band are skipped there.
class BandRenderer {
  public:
    // Draws over the surface's content, or over `background` (0xRRGGBB, opaque) when given. The
    // surface must be an ARGB32 or RGB24 image surface.
    static void draw(const RenderList& list, cairo_surface_t* target, RenderPool& workers,
                     const std::uint32_t* background = nullptr);
    // The same, the bands run by `loop` (count, body: body(i) for every i in [0, count), in parallel),
    // which may run other work in the same parallel loop.
    using Loop = std::function<void(int, const std::function<void(int)>&)>;
    static void draw(const RenderList& list, cairo_surface_t* target, const Loop& loop,
                     const std::uint32_t* background = nullptr);
    // Draws into cr on the calling thread; cr's matrix must be device space (identity).
    static void replay(cairo_t* cr, const RenderList& list, const IntRect& clip);
};

}  // namespace platform
