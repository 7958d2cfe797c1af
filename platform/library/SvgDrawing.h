#pragma once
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
// element's ink extent. Hit tests sample a mask of the painted pixels (one bit each) rasterised
// once, on the first test, at one pixel per unit (coarser for very large drawings).
class SvgDrawing : public Drawing {
  public:
    SvgDrawing(std::shared_ptr<const SvgDocument> document, std::string id, Point offset = {});

    Rectangle bounds() const override { return bounds_; }
    bool hitTest(double x, double y) const override;
    void render(cairo_t* cr) const override;
    bool concurrentRender() const override { return true; }  // the document lends each call a handle

    const std::shared_ptr<const SvgDocument>& document() const { return document_; }
    const std::string& id() const { return id_; }
    Point offset() const { return offset_; }

  private:
    void buildMask() const;

    std::shared_ptr<const SvgDocument> document_;
    std::string id_;
    Point offset_;
    Rectangle bounds_;
    mutable std::once_flag maskOnce_;
    mutable std::vector<bool> mask_;  // row by row: whether the pixel is painted at all
    mutable Rectangle maskArea_;
    mutable double maskScale_ = 1;
    mutable int maskW_ = 0, maskH_ = 0;
};

}  // namespace platform
