#pragma once
#include <memory>
#include <unordered_set>

#include "platform/display/BitmapData.h"
#include "platform/display/ColorTransform.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Matrix.h"
#include "platform/render/RenderList.h"

namespace platform {

class Bitmap;
class DrawingView;
class RasterCache;
class TextField;

// Walks a display subtree on the calling thread and flattens it into a RenderList: visible objects
// only, children in order; alpha multiplied down (negative values count as 0, the product is
// clamped to 1 when drawn); colour transforms concatenated and applied to each leaf's own pixels;
// masks drawn as their own subtree at their own place in the list (a hidden mask still masks, an
// object serving as a mask is not drawn itself). Pictures that must not be made on several threads
// (texts, vector drawings) and colour-transformed bitmaps are prepared here through the RasterCache.
class RenderListBuilder {
  public:
    struct Options {
        Matrix rootMatrix;                  // root's local space to device pixels
        bool ignoreRootProperties = false;  // root's visibility, alpha, colour transform and mask
        bool smoothing = true;              // false draws every bitmap without smoothing
        ColorTransform colorTransform;      // applied outside everything
        IntRect target;                     // device pixels that can be drawn
        bool oneOff = false;                // a snapshot: its new rasters are not kept for long
    };

    // Pictures are prepared through `cache`.
    static RenderList build(const DisplayObject& root, const Options& options, RasterCache& cache);
    // A list drawing one bitmap through `matrix`.
    static RenderList buildBitmap(const BitmapData& bitmap, const Matrix& matrix, bool smoothing,
                                  const IntRect& target, RasterCache& cache);

  private:
    struct State {
        Matrix m;
        double alpha = 1;
        ColorTransform ct;
        bool maskMode = false;  // drawing a mask's shape: alpha and colour ignored
    };

    RenderListBuilder(const DisplayObject* root, const Options& options, RasterCache& cache)
        : root_(root), options_(options), cache_(cache) {}
    void collectMasks(const DisplayObject& o);
    void visitChild(const DisplayObject& o, const State& parent);
    void visitSelf(const DisplayObject& o, const State& s, const Matrix& parentMatrix);
    void emitContent(const DisplayObject& o, const State& s);
    // `owner`: the bitmap's holder, so that the cache lets go of its copies once it changes;
    // without `copies`, a scaled or turned bitmap is always resampled in the bands (Bitmap::cachedCopies).
    void emitBitmap(const BitmapData& data, bool smoothing, const State& s,
                    std::weak_ptr<const BitmapData> owner = {}, bool copies = true);
    void emitGraphics(const Graphics& g, const State& s);
    void emitDrawing(const DrawingView& view, const State& s);
    void emitText(const TextField& field, const State& s);
    void emitRaster(const std::shared_ptr<const RasterImage>& image, int x, int y, const State& s);
    Matrix maskMatrix(const DisplayObject& mask, const Matrix& maskedParentMatrix) const;

    const DisplayObject* root_;
    Options options_;
    RasterCache& cache_;
    RenderList list_;
    std::unordered_set<const DisplayObject*> masks_;
};

}  // namespace platform
