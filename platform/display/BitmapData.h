#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/display/ColorTransform.h"
#include "platform/display/Matrix.h"
#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"

namespace platform {

class DisplayObject;
class RasterImage;
class RenderPool;
class Renderer;

// A picture of width x height pixels stored as straight (not premultiplied) 0xAARRGGBB, so values
// read back exactly as written. Opaque bitmaps (transparent = false) force alpha 255 on every write.
// Shared by every Bitmap that shows it; changes show at the next render (version() counts them).
class BitmapData {
  public:
    BitmapData(int width, int height, bool transparent = true, std::uint32_t fillARGB = 0xFFFFFFFF);
    // A bitmap whose pixels `make` writes (straight ARGB, width x height, starting transparent)
    // when they are first needed: read, drawn, copied or changed. Until then it holds no pixels, so
    // pictures made at start-up and shown much later (or never) cost nothing before.
    using Maker = std::function<void(std::vector<std::uint32_t>& pixels)>;
    static std::shared_ptr<BitmapData> deferred(int width, int height, bool transparent, Maker make);
    // False while a deferred bitmap's pixels are still to be made.
    bool pixelsMade() const { return !maker_; }
    // Keeps a deferred bitmap's maker once its pixels are made, so that releasePixels() can let
    // them go (false, changing nothing, for a bitmap that is not deferred or whose pixels are made).
    bool keepMaker();
    // Frees the pixels of a bitmap whose maker is kept and whose pixels nothing has changed since
    // they were made: they are made again, the same, when next needed (identity and version stay).
    // False when they cannot go (not made, changed, disposed, or the maker is not kept).
    bool releasePixels();
    // For a picture only drawn once made: when its pixels were made by its kept maker and nothing
    // changed them since, the premultiplied form the renderer draws takes them over (converted in
    // place) and the bitmap goes back to its maker, so that the picture is held once, in the form
    // it is drawn in. Read again, its pixels are made again, the same. releasePixels() then lets
    // the drawn form go as well. False, changing nothing, when its maker is not kept.
    bool holdAsDrawn();
    bool heldAsDrawn() const { return heldAsDrawn_; }
    // Forgets the pixels and every change made to them: the bitmap holds its kept maker's picture
    // again, made when next needed (the version changes when it was made). False, changing
    // nothing, when its maker is not kept or it is disposed.
    bool revertToMaker();
    // Copies are new pictures with their own identity.
    BitmapData(const BitmapData& other);
    BitmapData& operator=(const BitmapData& other);

    int width() const { return width_; }
    int height() const { return height_; }
    bool transparent() const { return transparent_; }
    Rectangle rect() const { return {0, 0, double(width_), double(height_)}; }

    // Outside the bitmap: getPixel32 gives 0 and setPixel32 does nothing.
    std::uint32_t getPixel32(int x, int y) const;
    std::uint32_t getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }
    void setPixel32(int x, int y, std::uint32_t argb);
    void setPixel(int x, int y, std::uint32_t rgb);
    void fillRect(const Rectangle& r, std::uint32_t argb);

    // Replaces the pixels of dest rectangle (sourceRect moved to destPoint) with the source pixels,
    // no blending. The rectangle is clipped to both bitmaps; the mapping stays 1 : 1, so destination
    // pixels whose source lies outside keep their content.
    void copyPixels(const BitmapData& source, const Rectangle& sourceRect, Point destPoint);

    // Draws a display subtree over the current pixels (never clearing): `matrix` replaces the
    // root's own transform, and the root's own visibility, alpha and colour transform are ignored;
    // descendants' visibility, alpha, colour transforms and masks are honoured. Drawing is limited
    // to clipRect (whole bitmap when null), with or without smoothing. Same renderer as the screen.
    void draw(const DisplayObject& source, const Matrix& matrix = {}, const Rectangle* clipRect = nullptr,
              bool smoothing = true, const ColorTransform* colorTransform = nullptr);
    // The same through `renderer` (one with a raster cache of its own keeps the screen's untouched).
    void draw(Renderer& renderer, const DisplayObject& source, const Matrix& matrix = {},
              const Rectangle* clipRect = nullptr, bool smoothing = true,
              const ColorTransform* colorTransform = nullptr);
    void draw(const BitmapData& source, const Matrix& matrix = {}, const Rectangle* clipRect = nullptr,
              bool smoothing = true);

    std::shared_ptr<BitmapData> clone() const;
    void dispose();
    bool disposed() const { return disposed_; }

    const std::vector<std::uint32_t>& pixels() const {
        make();
        return pixels_;
    }
    std::vector<std::uint32_t>& mutablePixels() {
        make();
        ++version_;
        return pixels_;
    }
    std::uint64_t version() const { return version_; }
    // Marks the pixels changed after writing through mutablePixels() earlier.
    void touch() { ++version_; }

    // Process-unique identity (never reused), with version() a key for the renderer's caches.
    std::uint64_t id() const { return id_; }
    // The pixels premultiplied for cairo, rebuilt when the version changed (null when disposed or
    // empty). For the renderer; not for concurrent use.
    std::shared_ptr<const RasterImage> premultiplied() const;

  private:
    void compositeLayer(const RasterImage& layer, int left, int top, RenderPool& pool);
    // Drops the pixels; the kept maker makes them again when next needed.
    void backToMaker();
    // Whether the layer covers the whole bitmap with opaque pixels only.
    bool coversOpaque(const RasterImage& layer, RenderPool& pool) const;
    // Makes a deferred bitmap's pixels without running its maker, for a change about to overwrite
    // every one: copies of `from` (width x height straight pixels), else zero.
    void makeOverwritten(const std::uint32_t* from);
    // Keeps the maker that made the pixels, when its maker is kept (see keepMaker).
    void madeBy(Maker maker) const;
    // Makes a deferred bitmap's pixels.
    void make() const {
        if (maker_) makeNow();
    }
    void makeNow() const;

    int width_, height_;
    bool transparent_;
    bool disposed_ = false;
    std::uint64_t version_ = 1;
    std::uint64_t id_;
    mutable std::vector<std::uint32_t> pixels_;  // made on demand for a deferred bitmap
    mutable Maker maker_;
    // The maker kept for releasePixels(), with the version its pixels were made at.
    bool keepMaker_ = false;
    bool heldAsDrawn_ = false;
    mutable Maker remaker_;
    mutable std::uint64_t madeVersion_ = 0;
    mutable std::shared_ptr<const RasterImage> premultiplied_;
    mutable std::uint64_t premultipliedVersion_ = 0;
};

}  // namespace platform
