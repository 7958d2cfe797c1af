/*
 * Keeps a bitmap as straight ARGB pixels, which a maker function may supply later, on first need.
 * Operations check for disposal and clip first, then call make(), change pixels_ and raise
 * version_. That version tells whether the cached premultiplied form is current and whether the
 * pixels are still the maker's picture, which may be dropped and made again. Drawings are rendered
 * into a separate premultiplied layer and then composited over the straight pixels.
 */
#include "platform/display/BitmapData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/DisplayObject.h"
#include "platform/render/PixelOps.h"
#include "platform/render/RasterCache.h"
#include "platform/render/RasterImage.h"
#include "platform/render/RenderPool.h"
#include "platform/render/Renderer.h"

namespace platform {

namespace {

// Bounds the memory: 16384 x 16384 pixels of 4 bytes are 1 GiB.
constexpr int kMaxSide = 16384;

// Atomic, so bitmaps constructed on different threads still get different ids.
std::atomic<std::uint64_t> nextId{1};

// Bitmaps are shared by every runtime that loads the same artwork, so they draw with the renderer
// of the runtime current at the call; without one (a tool), with a one-off renderer of their own.
template <class Draw>
void withRenderer(Draw&& draw) {
    if (Runtime* rt = Runtime::current()) {
        draw(rt->renderer());
        return;
    }
    // The order matters: the cache is given the pool and the renderer both, and destruction runs
    // in reverse, so the renderer goes first.
    RenderPool pool;
    pool.setThreadCount(1);
    RasterCache cache(pool);
    Renderer renderer(cache, pool);
    draw(renderer);
}

// Half-open: x1 and y1 lie just outside, so x0 = 2, x1 = 5 covers columns 2, 3 and 4.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    PixelRect clipped(int w, int h) const {
        return {std::max(x0, 0), std::max(y0, 0), std::min(x1, w), std::min(y1, h)};
    }
};

int toPixel(double v) {
    if (std::isnan(v)) return 0;
    // Clamping before rounding keeps infinities and huge values within int, with room left for the
    // offset sums in copyPixels.
    return static_cast<int>(std::lround(std::clamp(v, -1e8, 1e8)));
}

// Edges rounded to the nearest pixel boundary.
PixelRect toPixels(const Rectangle& r) {
    // Written as negated comparisons so that a NaN size also counts as empty.
    if (!(r.width > 0) || !(r.height > 0)) return {};
    // The far edge is rounded, not the size, so rectangles sharing an edge neither overlap nor
    // leave a gap. With x = 0.4 and width = 1.2 the edges 0.4 and 1.6 give columns 0 to 2, two
    // pixels wide.
    return {toPixel(r.x), toPixel(r.y), toPixel(r.x + r.width), toPixel(r.y + r.height)};
}

int clampSide(int v, const char* what) {
    if (v < 0) return 0;
    if (v > kMaxSide) {
        log(std::string("BitmapData: ") + what + " limited to " + std::to_string(kMaxSide));
        return kMaxSide;
    }
    return v;
}

}  // namespace

// The pixel count comes from the clamped members, not from the parameters. An opaque bitmap keeps
// alpha at 0xFF in every pixel, which each later write must preserve.
BitmapData::BitmapData(int width, int height, bool transparent, std::uint32_t fillARGB)
    : width_(clampSide(width, "width")),
      height_(clampSide(height, "height")),
      transparent_(transparent),
      id_(nextId.fetch_add(1)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_),
              transparent ? fillARGB : (fillARGB | 0xFF000000u)) {}

// Built as 0 x 0 so that no pixels are allocated, then given its real size. Until it is made,
// width_ and height_ therefore do not describe the length of pixels_.
std::shared_ptr<BitmapData> BitmapData::deferred(int width, int height, bool transparent, Maker make) {
    auto bitmap = std::make_shared<BitmapData>(0, 0, transparent, 0);
    bitmap->width_ = clampSide(width, "width");
    bitmap->height_ = clampSide(height, "height");
    bitmap->maker_ = std::move(make);
    return bitmap;
}

// Const because a mere read can trigger it. The maker is moved out and maker_ explicitly emptied
// before it runs, since a moved-from std::function has no specified content. The version stays:
// the picture is the one the bitmap stood for all along.
void BitmapData::makeNow() const {
    Maker maker = std::move(maker_);
    maker_ = nullptr;
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u);
    if (maker) maker(pixels_);
    // The maker gets the vector itself and may have changed its length; row indexing relies on
    // exactly width x height pixels.
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u);
    if (!transparent_)
        for (auto& p : pixels_) p |= 0xFF000000u;
    madeBy(std::move(maker));
}

// Settles a pending maker without running it, for callers about to replace the whole picture. They
// must raise version_ afterwards: madeBy records the present version, and only the difference
// shows that these pixels are not the maker's.
void BitmapData::makeOverwritten(const std::uint32_t* from) {
    Maker maker = std::move(maker_);
    maker_ = nullptr;
    const std::size_t n = static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    if (from)
        pixels_.assign(from, from + n);
    else
        pixels_.assign(n, 0u);
    madeBy(std::move(maker));
}

// Works only while the maker is still pending; after the pixels are made it has not been kept, and
// the answer is false.
bool BitmapData::keepMaker() {
    if (!maker_) return false;
    keepMaker_ = true;
    return true;
}

void BitmapData::madeBy(Maker maker) const {
    if (!keepMaker_) return;
    remaker_ = std::move(maker);
    madeVersion_ = version_;
}

// Puts the bitmap back in its pending state. Swapping with an empty vector frees the memory, which
// clear() would keep as capacity.
void BitmapData::backToMaker() {
    maker_ = std::move(remaker_);
    remaker_ = nullptr;
    std::vector<std::uint32_t>().swap(pixels_);
    premultiplied_.reset();
}

// Needs an earlier successful keepMaker(), because giving up the straight pixels is possible only
// if they can be made again.
bool BitmapData::holdAsDrawn() {
    if (!keepMaker_ || disposed_) return false;
    heldAsDrawn_ = true;
    return true;
}

bool BitmapData::releasePixels() {
    if (!disposed_ && maker_ && heldAsDrawn_ && premultiplied_) {
        // Only the drawn form is held, the maker's picture.
        premultiplied_.reset();
        return true;
    }
    // Refuses when there is nothing to drop or when an edit has moved version_ past madeVersion_,
    // as that edit would be lost. Otherwise the version stays, since the maker brings back the
    // same picture.
    if (maker_ || !remaker_ || disposed_ || version_ != madeVersion_) return false;
    backToMaker();
    return true;
}

bool BitmapData::revertToMaker() {
    if (!keepMaker_ || disposed_) return false;
    if (maker_) return true;  // nothing made yet
    const bool changed = version_ != madeVersion_;
    backToMaker();
    // Raised only if edits were thrown away, so an unchanged bitmap does not make cached forms
    // stale.
    if (changed) ++version_;
    return true;
}

// The copy takes finished pixels and no maker, so it cannot be released or reverted. It has the
// same version but a new id, which keeps the two bitmaps distinguishable.
BitmapData::BitmapData(const BitmapData& other)
    : width_(other.width_),
      height_(other.height_),
      transparent_(other.transparent_),
      disposed_(other.disposed_),
      version_(other.version_),
      id_(nextId.fetch_add(1)),
      pixels_(other.pixels()) {}

BitmapData& BitmapData::operator=(const BitmapData& other) {
    if (this == &other) return *this;
    width_ = other.width_;
    height_ = other.height_;
    transparent_ = other.transparent_;
    disposed_ = other.disposed_;
    pixels_ = other.pixels();
    maker_ = nullptr;
    keepMaker_ = false;
    remaker_ = nullptr;
    // Both the version and the id change, so nothing remembered about the old content matches the
    // new one.
    ++version_;
    id_ = nextId.fetch_add(1);
    premultiplied_.reset();
    return *this;
}

std::uint32_t BitmapData::getPixel32(int x, int y) const {
    // Outside the bitmap the result is 0, the same as a fully transparent pixel, and no pending
    // picture gets made.
    if (disposed_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    make();
    return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void BitmapData::setPixel32(int x, int y, std::uint32_t argb) {
    if (disposed_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    make();
    pixels_[static_cast<std::size_t>(y) * width_ + x] = transparent_ ? argb : (argb | 0xFF000000u);
    ++version_;
}

void BitmapData::setPixel(int x, int y, std::uint32_t rgb) {
    if (disposed_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    make();
    auto& p = pixels_[static_cast<std::size_t>(y) * width_ + x];
    // Keeps the alpha: 0x80112233 set to 0x445566 becomes 0x80445566. A pixel with alpha 0 stays
    // invisible.
    p = (p & 0xFF000000u) | (rgb & 0xFFFFFFu);
    ++version_;
}

void BitmapData::fillRect(const Rectangle& r, std::uint32_t argb) {
    if (disposed_) return;
    PixelRect pr = toPixels(r).clipped(width_, height_);
    // Leaving before make() means that a fill wholly outside neither runs the maker nor raises the
    // version.
    if (pr.empty()) return;
    make();
    if (!transparent_) argb |= 0xFF000000u;
    for (int y = pr.y0; y < pr.y1; ++y) {
        auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
        std::fill(row + pr.x0, row + pr.x1, argb);
    }
    ++version_;
}

// Replaces destination pixels, alpha included, without blending.
void BitmapData::copyPixels(const BitmapData& source, const Rectangle& sourceRect, Point destPoint) {
    if (disposed_ || source.disposed_) return;
    PixelRect src = toPixels(sourceRect);
    if (src.empty()) return;
    // Destination of the source rectangle's top-left corner; the mapping is a pure offset.
    int dx = toPixel(destPoint.x) - src.x0;
    int dy = toPixel(destPoint.y) - src.y0;
    // Clip in source space to the source and to the destination moved back by the offset.
    PixelRect s = src.clipped(source.width_, source.height_);
    // With a 10-pixel-wide source and destPoint.x = -3, dx is -3 and s.x0 becomes 3, so columns 3
    // to 9 land on 0 to 6.
    s = {std::max(s.x0, -dx), std::max(s.y0, -dy), std::min(s.x1, width_ - dx), std::min(s.y1, height_ - dy)};
    if (s.empty()) return;
    // Must come before the test of maker_: in a copy within one bitmap it settles the maker, so
    // the shortcut below cannot blank the pixels about to be read.
    source.make();
    // A copy onto every pixel of a bitmap still to be made leaves nothing of the maker's picture.
    if (maker_ && s.x0 + dx == 0 && s.y0 + dy == 0 && s.x1 + dx == width_ && s.y1 + dy == height_)
        makeOverwritten(nullptr);
    make();
    int w = s.x1 - s.x0;
    // A copy within one bitmap may overlap: take the source rows first.
    std::vector<std::uint32_t> rows;
    const std::uint32_t* from = source.pixels_.data();
    int fromStride = source.width_;
    int fromX = s.x0, fromY = s.y0;
    if (&source == this) {
        rows.resize(static_cast<std::size_t>(w) * (s.y1 - s.y0));
        for (int y = s.y0; y < s.y1; ++y)
            std::memcpy(rows.data() + static_cast<std::size_t>(y - s.y0) * w,
                        pixels_.data() + static_cast<std::size_t>(y) * width_ + s.x0,
                        sizeof(std::uint32_t) * w);
        // The saved rows start at 0 and are packed w wide, so stride and origin change along with
        // the pointer.
        from = rows.data();
        fromStride = w;
        fromX = 0;
        fromY = 0;
    }
    for (int y = s.y0; y < s.y1; ++y) {
        const std::uint32_t* in = from + static_cast<std::size_t>(fromY + y - s.y0) * fromStride + fromX;
        std::uint32_t* out = pixels_.data() + static_cast<std::size_t>(y + dy) * width_ + (s.x0 + dx);
        if (transparent_) {
            std::memcpy(out, in, sizeof(std::uint32_t) * w);
        } else {
            for (int x = 0; x < w; ++x) out[x] = in[x] | 0xFF000000u;
        }
    }
    ++version_;
}

namespace {

// The destination region of a draw: the clip rectangle (rounded to pixels) within the bitmap.
PixelRect drawRegion(const Rectangle* clipRect, int w, int h) {
    PixelRect r = clipRect ? toPixels(*clipRect) : PixelRect{0, 0, w, h};
    return r.clipped(w, h);
}

// A transparent premultiplied layer for the region, wrapped for cairo.
struct Layer {
    // The surface uses this image's memory. The destructor body destroys the surface before the
    // image member goes, and copying is barred because two layers would destroy one surface twice.
    RasterImage image;
    cairo_surface_t* surface;
    explicit Layer(const PixelRect& r) : image(r.x1 - r.x0, r.y1 - r.y0), surface(image.wrap()) {}
    ~Layer() { cairo_surface_destroy(surface); }
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
};

}  // namespace

void BitmapData::draw(const DisplayObject& source, const Matrix& matrix, const Rectangle* clipRect,
                      bool smoothing, const ColorTransform* colorTransform) {
    if (disposed_) return;
    withRenderer(
        [&](Renderer& renderer) { draw(renderer, source, matrix, clipRect, smoothing, colorTransform); });
}

void BitmapData::draw(Renderer& renderer, const DisplayObject& source, const Matrix& matrix,
                      const Rectangle* clipRect, bool smoothing, const ColorTransform* colorTransform) {
    if (disposed_) return;
    PixelRect region = drawRegion(clipRect, width_, height_);
    if (region.empty()) return;
    // A bitmap still to be made waits: a drawing that covers it opaque (a snapshot of a scene)
    // leaves nothing of the maker's picture.
    const bool whole = region.x0 == 0 && region.y0 == 0 && region.x1 == width_ && region.y1 == height_;
    // A partial region leaves some of the maker's picture visible, so it is needed now. This also
    // rules out the shortcut for opaque drawings below.
    if (!whole) make();
    // The subtree is drawn into a transparent layer and composited over the straight pixels, so
    // pixels the drawing leaves alone keep their exact values.
    Layer layer(region);
    // Moves the region's corner to the layer's origin: with a clip starting at (10, 20), bitmap
    // point (10, 20) is drawn at (0, 0).
    Matrix toLayer = matrix.then(Matrix::translation(-region.x0, -region.y0));
    renderer.renderIntoSurface(source, layer.surface, toLayer, true, smoothing, colorTransform);
    // Cairo may hold back drawing; the flush completes it before the pixels are read directly.
    cairo_surface_flush(layer.surface);
    if (maker_ && coversOpaque(layer.image, renderer.pool())) {
        // Opaque premultiplied pixels are their straight values.
        makeOverwritten(layer.image.data());
        ++version_;
        return;
    }
    make();
    compositeLayer(layer.image, region.x0, region.y0, renderer.pool());
}

void BitmapData::draw(const BitmapData& source, const Matrix& matrix, const Rectangle* clipRect,
                      bool smoothing) {
    if (disposed_ || source.disposed_) return;
    PixelRect region = drawRegion(clipRect, width_, height_);
    if (region.empty()) return;
    // compositeLayer writes straight into pixels_, so they must exist by then.
    make();
    Layer layer(region);
    withRenderer([&](Renderer& renderer) {
        cairo_t* cr = cairo_create(layer.surface);
        renderer.renderBitmapData(source, cr, matrix.then(Matrix::translation(-region.x0, -region.y0)),
                                  smoothing);
        cairo_destroy(cr);
        cairo_surface_flush(layer.surface);
        compositeLayer(layer.image, region.x0, region.y0, renderer.pool());
    });
}

bool BitmapData::coversOpaque(const RasterImage& layer, RenderPool& pool) const {
    if (layer.width() != width_ || layer.height() != height_) return false;
    constexpr int kRows = 64;
    // Rounded up so that a last partial chunk counts: 100 rows give 2 chunks, rows 0 to 63 and 64
    // to 99.
    const int chunks = (layer.height() + kRows - 1) / kRows;
    // One char per chunk, not vector<bool>, whose packed bits would make threads write to the same
    // byte.
    std::vector<char> opaque(static_cast<std::size_t>(chunks), 0);
    pool.parallelFor(chunks, [&](int chunk) {
        const int y0 = chunk * kRows, y1 = std::min(layer.height(), y0 + kRows);
        opaque[static_cast<std::size_t>(chunk)] = layer.opaqueRows(y0, y1);
    });
    return std::all_of(opaque.begin(), opaque.end(), [](char c) { return c != 0; });
}

// The caller must have made the pixels and kept the layer within the bitmap, as nothing is clipped
// here. Chunks cover separate rows, so no two write the same pixel.
void BitmapData::compositeLayer(const RasterImage& layer, int left, int top, RenderPool& pool) {
    const std::uint32_t* in = layer.data();
    // Rows in chunks on the renderer's threads (a snapshot of the screen is a million pixels).
    constexpr int kRows = 32;
    pool.parallelFor((layer.height() + kRows - 1) / kRows, [&](int chunk) {
        int y1 = std::min(layer.height(), (chunk + 1) * kRows);
        for (int y = chunk * kRows; y < y1; ++y) {
            std::uint32_t* out = pixels_.data() + static_cast<std::size_t>(top + y) * width_ + left;
            const std::uint32_t* row = in + static_cast<std::size_t>(y) * layer.width();
            for (int x = 0; x < layer.width(); ++x) {
                std::uint32_t l = row[x];
                // An empty layer pixel is skipped, so the straight value below keeps its exact
                // bits, without a rounding trip through blending.
                if (l == 0) continue;
                std::uint32_t v = pixel::overStraight(l, out[x]);
                out[x] = transparent_ ? v : (v | 0xFF000000u);
            }
        }
    });
    ++version_;
}

// A clone holds finished pixels and no maker. For a disposed source it is built as 0 x 0 to avoid
// an allocation, then gets the old size and is disposed too.
std::shared_ptr<BitmapData> BitmapData::clone() const {
    auto copy =
        std::make_shared<BitmapData>(disposed_ ? 0 : width_, disposed_ ? 0 : height_, transparent_, 0);
    if (disposed_) {
        copy->width_ = width_;
        copy->height_ = height_;
        copy->dispose();
    } else {
        copy->pixels_ = pixels();
    }
    return copy;
}

// The size stays readable, while both makers are dropped so that nothing can bring the pixels
// back.
void BitmapData::dispose() {
    disposed_ = true;
    maker_ = nullptr;
    remaker_ = nullptr;
    pixels_.clear();
    pixels_.shrink_to_fit();
    premultiplied_.reset();
    ++version_;
}

// Rebuilt only when version_ has moved on; null when there is nothing to show. Callers share
// ownership, so an image they hold outlives a later reset here.
std::shared_ptr<const RasterImage> BitmapData::premultiplied() const {
    if (disposed_ || width_ == 0 || height_ == 0) return nullptr;
    if (!premultiplied_ || premultipliedVersion_ != version_) {
        make();
        // Holds one copy instead of two: the straight pixels are given up and the maker becomes
        // pending again, to run if they are next needed. An edited bitmap fails the version test
        // and keeps both forms, since its maker could not restore the edits.
        if (heldAsDrawn_ && remaker_ && madeVersion_ == version_) {
            // The maker's picture, unchanged: the drawn form takes its pixels over.
            premultiplied_ = RasterImage::fromStraight(std::move(pixels_), width_, height_);
            std::vector<std::uint32_t>().swap(pixels_);
            maker_ = std::move(remaker_);
            remaker_ = nullptr;
        } else {
            premultiplied_ = RasterImage::fromStraight(pixels_.data(), width_, height_);
        }
        premultipliedVersion_ = version_;
    }
    return premultiplied_;
}

}  // namespace platform
