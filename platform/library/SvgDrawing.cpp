#include "platform/library/SvgDrawing.h"

#include <cmath>

namespace platform {

SvgDrawing::SvgDrawing(std::shared_ptr<const SvgDocument> document, std::string id, Point offset)
    : document_(std::move(document)), id_(std::move(id)), offset_(offset) {
    if (!document_) return;
    Rectangle ink = document_->inkBounds(id_);
    if (!ink.isEmpty()) bounds_ = {ink.x + offset_.x, ink.y + offset_.y, ink.width, ink.height};
}

void SvgDrawing::render(cairo_t* cr) const {
    if (!document_ || bounds_.isEmpty()) return;
    cairo_save(cr);
    cairo_translate(cr, offset_.x, offset_.y);
    document_->render(cr, id_);
    cairo_restore(cr);
}

void SvgDrawing::buildMask() const {
    if (!document_ || bounds_.isEmpty()) return;
    maskArea_ = {std::floor(bounds_.x), std::floor(bounds_.y), 0, 0};
    maskArea_.width = std::ceil(bounds_.right()) - maskArea_.x;
    maskArea_.height = std::ceil(bounds_.bottom()) - maskArea_.y;
    double area = maskArea_.width * maskArea_.height;
    maskScale_ = area > 1.5e6 ? std::sqrt(1.5e6 / area) : 1.0;
    maskW_ = std::max(1, int(std::ceil(maskArea_.width * maskScale_)));
    maskH_ = std::max(1, int(std::ceil(maskArea_.height * maskScale_)));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, maskW_, maskH_);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, maskScale_, maskScale_);
    cairo_translate(cr, -maskArea_.x, -maskArea_.y);
    render(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    mask_.assign(std::size_t(maskW_) * maskH_, false);
    if (data)
        for (int y = 0; y < maskH_; ++y)
            for (int x = 0; x < maskW_; ++x)
                mask_[std::size_t(y) * maskW_ + x] = data[std::size_t(y) * stride + x] > 0;
    cairo_surface_destroy(surface);
}

bool SvgDrawing::hitTest(double x, double y) const {
    if (!bounds_.contains(x, y)) return false;
    std::call_once(maskOnce_, [this] { buildMask(); });
    if (mask_.empty()) return false;
    int mx = int(std::floor((x - maskArea_.x) * maskScale_));
    int my = int(std::floor((y - maskArea_.y) * maskScale_));
    if (mx < 0 || my < 0 || mx >= maskW_ || my >= maskH_) return false;
    return mask_[std::size_t(my) * maskW_ + mx];
}

}  // namespace platform
