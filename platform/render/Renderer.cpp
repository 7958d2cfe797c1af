/*
 * Turns a display tree or a bitmap into pixels in two steps: RenderListBuilder flattens it into a
 * list in device coordinates, then BandRenderer draws that list, either replayed on the calling
 * thread into a cairo context or in parallel bands into an image surface. The raster cache is
 * shared by these paths and is switched into special modes around some builds, so each mode is set
 * just before the work it affects and cleared after it. One process-wide lock covers every use of
 * the cache here.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/DrawingView.h"
#include "platform/render/BandRenderer.h"
#include "platform/render/PixelOps.h"
#include "platform/render/RasterCache.h"
#include "platform/render/RenderListBuilder.h"
#include "platform/render/RenderPool.h"

namespace platform {

namespace {

// One mutex for all Renderer instances. It is recursive because renderStage holds it while calling
// renderStageInto, which locks it again; a plain mutex would deadlock there.
std::recursive_mutex& renderMutex() {
    static std::recursive_mutex m;
    return m;
}

// The rasters and bitmap copies of the drawings and bitmaps in o's subtree dropped.
void releaseRastersIn(RasterCache& cache, const DisplayObject& o) {
    if (auto* bitmap = dynamic_cast<const Bitmap*>(&o)) {
        if (bitmap->bitmapData) cache.releaseBitmap(bitmap->bitmapData->id());
    } else if (auto* view = dynamic_cast<const DrawingView*>(&o)) {
        if (view->drawing) cache.release(view->drawing.get());
    }
    // Tested apart from the branches above, so an object that is also a container still has its
    // children visited.
    if (auto* container = dynamic_cast<const DisplayObjectContainer*>(&o))
        for (const auto& child : container->children())
            if (child) releaseRastersIn(cache, *child);
}

Matrix fromCairo(const cairo_matrix_t& m) {
    return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

// Converting a double outside int's range is undefined, so the value is limited first; 1e9 fits a
// 32-bit int.
int clampInt(double v) {
    return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

// Device pixels cr can draw: its clip extents in device space.
IntRect deviceClip(cairo_t* cr) {
    double x1, y1, x2, y2;
    cairo_save(cr);
    // cairo reports clip extents in user space; under the identity matrix these are device pixels.
    // The save and restore around it give the caller its own matrix back.
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_restore(cr);
    // Rounded outwards so that partly covered pixels stay in: extents 0.5 to 10.2 become 0 to 11.
    return {clampInt(std::floor(x1)), clampInt(std::floor(y1)), clampInt(std::ceil(x2)),
            clampInt(std::ceil(y2))};
}

bool isDrawableImage(cairo_surface_t* s) {
    if (!s || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return false;
    if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    cairo_format_t f = cairo_image_surface_get_format(s);
    return f == CAIRO_FORMAT_ARGB32 || f == CAIRO_FORMAT_RGB24;
}

void replayInto(cairo_t* cr, const RenderList& list) {
    cairo_save(cr);
    // The list already includes the context's matrix, so leaving that matrix set would apply it
    // twice.
    cairo_identity_matrix(cr);
    BandRenderer::replay(cr, list, list.target);
    cairo_restore(cr);
}

}  // namespace

Matrix Renderer::showAllTransform(double stageW, double stageH, int deviceW, int deviceH) {
    // Written as !(x > 0) so that a NaN size is turned away along with zero and negative ones.
    if (!(stageW > 0) || !(stageH > 0) || deviceW <= 0 || deviceH <= 0) return {};
    // The smaller ratio makes the whole stage fit. An 800x600 stage on 1920x1080 gives min(2.4,
    // 1.8) = 1.8, so it is 1440 wide and tx = (1920 - 1440) / 2 = 240, with ty = 0.
    double s = std::min(deviceW / stageW, deviceH / stageH);
    return {s, 0, 0, s, (deviceW - stageW * s) / 2, (deviceH - stageH * s) / 2};
}

Rectangle Renderer::visibleArea(double stageW, double stageH, int deviceW, int deviceH) {
    Matrix m = showAllTransform(stageW, stageH, deviceW, deviceH);
    if (m.a == 0) return {0, 0, std::max(0.0, stageW), std::max(0.0, stageH)};
    // The inverse of the mapping, applied to the device rectangle. In the 800x600 on 1920x1080
    // case x = -240 / 1.8, about -133.3, and the width is 1920 / 1.8, about 1066.7, with the
    // height still 600.
    return {-m.tx / m.a, -m.ty / m.d, deviceW / m.a, deviceH / m.d};
}

void Renderer::render(const DisplayObject& root, cairo_t* cr, const Matrix& rootMatrix,
                      bool ignoreRootProperties, bool smoothing) {
    std::lock_guard lock(renderMutex());
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    RenderListBuilder::Options options;
    // Root space goes to cr's space first and then through cr's current matrix to device pixels;
    // the order matters once either one scales or rotates.
    options.rootMatrix = rootMatrix.then(fromCairo(ctm));
    options.ignoreRootProperties = ignoreRootProperties;
    options.smoothing = smoothing;
    options.target = deviceClip(cr);
    RenderList list = RenderListBuilder::build(root, options, cache_);
    replayInto(cr, list);
    cache_.endFrame();
}

void Renderer::renderIntoSurface(const DisplayObject& root, cairo_surface_t* target, const Matrix& rootMatrix,
                                 bool ignoreRootProperties, bool smoothing,
                                 const ColorTransform* colorTransform) {
    std::lock_guard lock(renderMutex());
    // Any other surface is logged and left untouched.
    if (!isDrawableImage(target)) {
        log("render: target is not an ARGB32 or RGB24 image surface");
        return;
    }
    RenderListBuilder::Options options;
    options.rootMatrix = rootMatrix;
    options.ignoreRootProperties = ignoreRootProperties;
    options.smoothing = smoothing;
    if (colorTransform) options.colorTransform = *colorTransform;
    options.target = {0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
    options.oneOff = true;
    RenderList list = RenderListBuilder::build(root, options, cache_);
    BandRenderer::draw(list, target, pool_);
    cache_.endFrame();
}

void Renderer::renderBitmapData(const BitmapData& source, cairo_t* cr, const Matrix& matrix, bool smoothing) {
    std::lock_guard lock(renderMutex());
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    RenderList list = RenderListBuilder::buildBitmap(source, matrix.then(fromCairo(ctm)), smoothing,
                                                     deviceClip(cr), cache_);
    replayInto(cr, list);
}

void Renderer::renderStageInto(Stage& stage, cairo_surface_t* target, std::uint32_t background) {
    std::lock_guard lock(renderMutex());
    if (!isDrawableImage(target)) {
        log("render: target is not an ARGB32 or RGB24 image surface");
        return;
    }
    int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    // Remembered for prepareStage, which has no target of its own to measure. renderStage comes
    // through here too, so its size is remembered as well.
    stageWidth_ = w;
    stageHeight_ = h;
    stage.setVisibleArea(visibleArea(stage.stageWidth(), stage.stageHeight(), w, h));
    RenderListBuilder::Options options;
    options.rootMatrix = showAllTransform(stage.stageWidth(), stage.stageHeight(), w, h);
    options.target = {0, 0, w, h};
    // The render's new rasters, and its share of those painted over several renders, are painted in
    // the same parallel loop as its bands.
    cache_.setPaintAlongside(true);
    RenderList list = RenderListBuilder::build(stage, options, cache_);
    cache_.setPaintAlongside(false);
    // Only the low 24 bits are the colour; a top byte is dropped, so 0xFF102030 becomes 0x102030.
    std::uint32_t bg = background & 0xFFFFFF;
    // The bands run through the cache's loop instead of directly on pool_, which lets the painting
    // put off during the build share that loop.
    BandRenderer::draw(
        list, target,
        [this](int count, const std::function<void(int)>& body) { cache_.paintAlongside(count, body); }, &bg);
    cache_.endFrame();
}

void Renderer::prepareStage(Stage& stage) {
    std::lock_guard lock(renderMutex());
    // Until a stage has been rendered once there is no size to prepare for, and the call does
    // nothing.
    if (stageWidth_ <= 0 || stageHeight_ <= 0) return;
    RenderListBuilder::Options options;
    options.rootMatrix = showAllTransform(stage.stageWidth(), stage.stageHeight(), stageWidth_, stageHeight_);
    options.target = {0, 0, stageWidth_, stageHeight_};
    cache_.setPreparing(true);
    // The returned list is discarded: the build is run for the requests it makes to the cache
    // while preparing is set.
    RenderListBuilder::build(stage, options, cache_);
    cache_.setPreparing(false);
}

void Renderer::releaseRasters(const DisplayObject& root) {
    std::lock_guard lock(renderMutex());
    releaseRastersIn(cache_, root);
}

std::shared_ptr<BitmapData> Renderer::renderStage(Stage& stage, int deviceW, int deviceH,
                                                  std::uint32_t background) {
    deviceW = std::clamp(deviceW, 0, 16384);
    deviceH = std::clamp(deviceH, 0, 16384);
    auto picture = std::make_shared<BitmapData>(deviceW, deviceH, false, 0xFF000000u | background);
    // A zero or negative size, clamped to 0 above, returns the empty picture before any lock or
    // surface is taken.
    if (deviceW == 0 || deviceH == 0) return picture;
    std::lock_guard lock(renderMutex());
    // A picture kept (a screenshot) does not depend on how far the background painting has got.
    cache_.finishBackground();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, deviceW, deviceH);
    cache_.setExact(true);
    renderStageInto(stage, surface, background);
    cache_.setExact(false);
    // cairo must finish pending drawing before its pixels are read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    auto& out = picture->mutablePixels();
    for (int y = 0; y < deviceH; ++y) {
        // The stride is in bytes and may exceed 4 * deviceW, so source rows are found by bytes
        // while the output rows are packed.
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::uint32_t* dst = out.data() + static_cast<std::size_t>(y) * deviceW;
        for (int x = 0; x < deviceW; ++x) dst[x] = pixel::unpremultiply(row[x]) | 0xFF000000u;
    }
    cairo_surface_destroy(surface);
    return picture;
}

bool Renderer::savePng(const BitmapData& bitmap, const std::string& path) {
    int w = bitmap.width(), h = bitmap.height();
    if (bitmap.disposed() || w <= 0 || h <= 0) {
        log("savePng: nothing to write to " + path + " (empty or disposed bitmap)");
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // The data is null when the surface could not be created; the write below then returns that
    // error, and the failure is reported there.
    if (data) {
        const auto& px = bitmap.pixels();
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            // cairo's ARGB32 holds colours multiplied by alpha, while the bitmap holds them
            // straight.
            for (int x = 0; x < w; ++x) row[x] = pixel::premultiply(px[static_cast<std::size_t>(y) * w + x]);
        }
    }
    // Tells cairo that the pixels were changed behind its back, so that it does not use stale
    // content.
    cairo_surface_mark_dirty(surface);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        log("savePng: cannot write " + path + ": " + cairo_status_to_string(status));
        return false;
    }
    return true;
}

void Renderer::setThreadCount(int threads) {
    // Does not take the render lock; the count takes effect at the pool's next loop.
    pool_.setThreadCount(threads);
}
int Renderer::threadCount() const {
    return pool_.threadCount();
}

}  // namespace platform
