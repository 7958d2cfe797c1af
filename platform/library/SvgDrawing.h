#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display/Drawing.h"
#include "platform/display/Point.h"
#include "platform/library/SvgDocument.h"

namespace platform {

// A Drawing of one SVG element (or the whole document) in the document's user units, moved by
// `offset` (the library uses it to put a registration point at the origin). Bounds are the
// element's ink extent. Hit tests sample a mask of the painted pixels (one bit each) at one pixel
// per unit (coarser for very large drawings); the mask is rasterised a tile at a time, only around
// the points asked, and the tiles last asked are kept, so the first touch of a large drawing does
// not rasterise all of it.
class SvgDrawing : public Drawing {
  public:
    // Side of a mask tile in mask pixels, and how many tiles a drawing keeps.
    static constexpr int kTileSize = 64;
    static constexpr std::size_t kMaxTiles = 16;

    SvgDrawing(std::shared_ptr<const SvgDocument> document, std::string id, Point offset = {});

    Rectangle bounds() const override { return bounds_; }
    bool hitTest(double x, double y) const override;
    void render(cairo_t* cr) const override;
    bool concurrentRender() const override { return true; }  // the document lends each call a handle

    const std::shared_ptr<const SvgDocument>& document() const { return document_; }
    const std::string& id() const { return id_; }
    Point offset() const { return offset_; }
    // Mask pixels per user unit.
    double maskScale() const { return maskScale_; }

  private:
    struct Tile {
        int column = 0, row = 0;
        std::uint64_t lastUse = 0;
        int width = 0;
        std::vector<bool> painted;  // width x (size / width), row by row: painted at all
    };
    // The tile holding mask pixel (mx, my), rasterised when not kept. Called with tilesMutex_ held.
    const Tile& tileAt(int mx, int my) const;

    std::shared_ptr<const SvgDocument> document_;
    std::string id_;
    Point offset_;
    Rectangle bounds_;
    Rectangle maskArea_;  // bounds rounded out to whole units: mask pixel (0, 0) is its corner
    double maskScale_ = 1;
    int maskW_ = 0, maskH_ = 0;
    mutable std::mutex tilesMutex_;
    mutable std::vector<Tile> tiles_;
    mutable std::uint64_t uses_ = 0;
};

}  // namespace platform
