#pragma once
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/ColorTransform.h"
#include "platform/display/Graphics.h"
#include "platform/render/IntRect.h"
#include "platform/render/RasterImage.h"
#include "platform/render/RunImage.h"

namespace platform {

// One drawing step of a flattened display list, in device coordinates.
struct RenderOp {
    enum class Kind : std::uint8_t {
        Image,      // a premultiplied picture through `matrix` (or at a whole-pixel offset)
        Vector,     // code-drawn graphics through `matrix`, colours through `colorTransform`
        Runs,       // opaque runs of pixels (`runs`) with their top-left pixel at (x, y)
        MaskBegin,  // the ops up to `shapeIndex` are the content, masked by those up to `endIndex`
        MaskShape,
        MaskEnd,
    };
    Kind kind = Kind::Image;
    IntRect box;  // device pixels the step may touch (used to skip it in bands it misses)
    cairo_matrix_t matrix{1, 0, 0, 1, 0, 0};
    double alpha = 1;

    const RasterImage* image = nullptr;
    bool pixelAligned = false;  // image drawn at (x, y) = matrix translation, no resampling
    int x = 0, y = 0;
    cairo_filter_t filter = CAIRO_FILTER_BILINEAR;

    const Graphics* graphics = nullptr;

    const RunImage* runs = nullptr;
    ColorTransform colorTransform;  // alpha folded in

    std::uint32_t shapeIndex = 0, endIndex = 0;
};

// The flattened display list of one render: read-only while the bands draw it. Keeps the pictures
// it draws alive; the graphics belong to the display objects, which must not change meanwhile.
struct RenderList {
    std::vector<RenderOp> ops;
    std::vector<std::shared_ptr<const RasterImage>> images;
    std::vector<std::shared_ptr<const RunImage>> runs;
    IntRect target;
};

}  // namespace platform
