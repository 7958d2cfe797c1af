#pragma once
#include <cairo.h>

#include <memory>
#include <string>

#include "platform/display/BitmapData.h"
#include "platform/display/ColorTransform.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Matrix.h"
#include "platform/display/Stage.h"

namespace platform {

class RasterCache;
class RenderPool;

// Draws the display list with cairo. The same code draws the screen, screenshots and
// BitmapData::draw, so snapshots match what was shown.
//
// What is drawn: visible objects only, children in order; alpha multiplied down the tree (a
// negative alpha counts as 0) and clamped to 1 when drawn, applied to each leaf; colour transforms
// concatenated and applied to each leaf's own pixels (bitmaps, drawings, shapes, texts), then the
// alpha; a mask's own subtree, drawn at its own place on the display list (even when hidden),
// limits what the masked object shows, and an object serving as a mask is not drawn itself.
// Bitmaps: smoothing draws them bilinear, filtered when shrunk below half (else nearest); drawn
// unrotated at their own size they snap to whole pixels. Text fields are clipped to their box.
//
// How: the tree is flattened on the calling thread into a list of steps in device pixels. Texts
// and vector drawings are rasterised there, cached per content, linear transform and subpixel
// position; scaled or rotated bitmaps that stay still (or move at a steady scale and rotation)
// are resampled once into cached copies, so most steps are whole-pixel copies (see RasterCache).
// Large drawings whose scale or rotation changes are drawn from a raster at a nearby transform,
// resampled in the bands, until they settle and their exact raster is done (painted a few strips per
// render); renderStage (a picture kept) first finishes those and draws from no stand-in.
// The list is then drawn in horizontal bands of fixed height in parallel (see BandRenderer); the
// picture does not depend on the number of threads. The display list must not change while a
// render runs. Calls from several threads are serialised.
//
// A renderer works with the raster cache and thread pool it is given: a runtime's renderer
// (Runtime::renderer()) with the runtime's; a tool drawing without a runtime makes its own.
class Renderer {
  public:
    Renderer(RasterCache& cache, RenderPool& pool) : cache_(cache), pool_(pool) {}
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    RasterCache& rasterCache() { return cache_; }
    RenderPool& pool() { return pool_; }

    // Show-all mapping of the stage's design area into a device surface of w x h pixels: uniform
    // scale, centred; the extra width or height shows stage coordinates beyond the design area.
    static Matrix showAllTransform(double stageW, double stageH, int deviceW, int deviceH);
    // The design-space rectangle a device surface of w x h pixels shows under showAllTransform.
    static Rectangle visibleArea(double stageW, double stageH, int deviceW, int deviceH);

    // Draws `root` and its subtree into cr (whose current matrix is left as it was): `rootMatrix`
    // maps the root's local space to cr's space. With ignoreRootProperties the root's own
    // visibility, alpha and colour transform are ignored (BitmapData::draw).
    void render(const DisplayObject& root, cairo_t* cr, const Matrix& rootMatrix,
                bool ignoreRootProperties = false, bool smoothing = true);

    // Renders the whole stage into a new w x h device picture (background filled with `background`,
    // 0xRRGGBB) and returns it; sets the stage's visible area.
    std::shared_ptr<BitmapData> renderStage(Stage& stage, int deviceW, int deviceH,
                                            std::uint32_t background = 0x000000);
    // Same into a cairo image surface in cairo's native format (the window's frame buffer).
    void renderStageInto(Stage& stage, cairo_surface_t* target, std::uint32_t background = 0x000000);
    // Draws nothing: has the large drawings that rendering the stage as it is now (at the size it was
    // last rendered at) would show painted ahead over the next renders (RasterCache::setPreparing),
    // for a picture that will show soon.
    void prepareStage(Stage& stage);

    // Has the raster cache drop at once the rasters of the drawings and the copies of the bitmaps in
    // `root`'s subtree, shown or hidden (RasterCache::release): for content hidden for good.
    void releaseRasters(const DisplayObject& root);

    // Draws `root` and its subtree over an image surface's content (ARGB32 or RGB24), in parallel
    // bands; rootMatrix maps the root's local space to the surface's pixels. `colorTransform`
    // applies outside everything drawn (BitmapData::draw).
    void renderIntoSurface(const DisplayObject& root, cairo_surface_t* target, const Matrix& rootMatrix,
                           bool ignoreRootProperties = false, bool smoothing = true,
                           const ColorTransform* colorTransform = nullptr);
    // Draws a bitmap through `matrix` (its pixels to cr's space) into cr, bilinear when smoothing.
    void renderBitmapData(const BitmapData& source, cairo_t* cr, const Matrix& matrix, bool smoothing = true);

    // PNG encoding of a bitmap; returns false (and logs) when the file cannot be written.
    // Semi-transparent pixels go through cairo's premultiplied form (opaque ones are exact).
    static bool savePng(const BitmapData& bitmap, const std::string& path);

    // Threads drawing bands, the caller included (default: the hardware's, at most 8; 1 draws
    // everything on the calling thread). 0 restores the default. Set on the pool.
    void setThreadCount(int threads);
    int threadCount() const;

  private:
    RasterCache& cache_;
    RenderPool& pool_;
    int stageWidth_ = 0, stageHeight_ = 0;  // device pixels of the last renderStageInto
};

}  // namespace platform
