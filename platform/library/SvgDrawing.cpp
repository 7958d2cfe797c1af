/*
 * Works out an element's bounds and a mask plan once, then answers hit tests from rasterised mask
 * tiles, while drawing goes straight to the document. The constructor fixes the mask's area, scale
 * and pixel size; hitTest maps a point to a mask pixel and asks tileAt for its tile, which calls
 * render on a small alpha surface when the tile is not kept. Tiles and the use counter change
 * afterwards, under tilesMutex_.
 */
#include "platform/library/SvgDrawing.h"

#include <algorithm>
#include <cmath>

namespace platform {

SvgDrawing::SvgDrawing(std::shared_ptr<const SvgDocument> document, std::string id, Point offset)
    : document_(std::move(document)), id_(std::move(id)), offset_(offset) {
    if (!document_) return;
    Rectangle ink = document_->inkBounds(id_);
    if (ink.isEmpty()) return;
    bounds_ = {ink.x + offset_.x, ink.y + offset_.y, ink.width, ink.height};
    // Rounding outward keeps partly covered edge pixels in the mask: x from 10.3 to 12.6 gives an
    // area from 10 to 13, width 3.
    maskArea_ = {std::floor(bounds_.x), std::floor(bounds_.y), 0, 0};
    maskArea_.width = std::ceil(bounds_.right()) - maskArea_.x;
    maskArea_.height = std::ceil(bounds_.bottom()) - maskArea_.y;
    // At most about 1.5 million mask pixels over the whole drawing.
    double area = maskArea_.width * maskArea_.height;
    // The square root spreads the reduction over both sides: 3000 by 2000 units gives 0.5, a mask
    // of 1500 by 1000.
    maskScale_ = area > 1.5e6 ? std::sqrt(1.5e6 / area) : 1.0;
    maskW_ = std::max(1, int(std::ceil(maskArea_.width * maskScale_)));
    maskH_ = std::max(1, int(std::ceil(maskArea_.height * maskScale_)));
}

void SvgDrawing::render(cairo_t* cr) const {
    if (!document_ || bounds_.isEmpty()) return;
    cairo_save(cr);
    cairo_translate(cr, offset_.x, offset_.y);
    document_->render(cr, id_);
    cairo_restore(cr);
}

const SvgDrawing::Tile& SvgDrawing::tileAt(int mx, int my) const {
    int column = mx / kTileSize, row = my / kTileSize;
    ++uses_;
    for (Tile& t : tiles_)
        if (t.column == column && t.row == row) {
            t.lastUse = uses_;
            return t;
        }
    Tile* tile = nullptr;
    if (tiles_.size() < kMaxTiles) {
        tile = &tiles_.emplace_back();
    } else {
        // The tile asked longest ago is overwritten in place, so a reference from an earlier call
        // may then show another tile.
        tile = &*std::min_element(tiles_.begin(), tiles_.end(),
                                  [](const Tile& a, const Tile& b) { return a.lastUse < b.lastUse; });
    }
    tile->column = column;
    tile->row = row;
    tile->lastUse = uses_;
    int x0 = column * kTileSize, y0 = row * kTileSize;
    // Tiles at the right and bottom edges are cut to the mask: with maskW_ 100, column 1 is 36
    // wide.
    int w = std::min(kTileSize, maskW_ - x0), h = std::min(kTileSize, maskH_ - y0);
    tile->width = w;
    tile->painted.assign(std::size_t(w) * h, false);
    // The same transform as a mask of the whole drawing, moved by whole pixels so that only this
    // tile falls on the surface: librsvg's intermediate surfaces and cairo's rasterising are
    // bounded by it.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, -x0, -y0);
    cairo_scale(cr, maskScale_, maskScale_);
    cairo_translate(cr, -maskArea_.x, -maskArea_.y);
    render(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo may pad rows, so the source steps by stride while painted is packed by w.
    int stride = cairo_image_surface_get_stride(surface);
    if (data)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                tile->painted[std::size_t(y) * w + x] = data[std::size_t(y) * stride + x] > 0;
    cairo_surface_destroy(surface);
    return *tile;
}

bool SvgDrawing::hitTest(double x, double y) const {
    if (!bounds_.contains(x, y)) return false;
    int mx = int(std::floor((x - maskArea_.x) * maskScale_));
    int my = int(std::floor((y - maskArea_.y) * maskScale_));
    if (mx < 0 || my < 0 || mx >= maskW_ || my >= maskH_) return false;
    std::lock_guard lock(tilesMutex_);
    const Tile& tile = tileAt(mx, my);
    // With mx 70 the tile is column 1 and the pixel within it 6. The read happens before the lock
    // is released.
    return tile.painted[std::size_t(my % kTileSize) * tile.width + mx % kTileSize];
}

}  // namespace platform
