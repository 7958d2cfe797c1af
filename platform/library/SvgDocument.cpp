#include "platform/library/SvgDocument.h"

#include <librsvg/rsvg.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/library/CairoPixels.h"

namespace platform {
namespace {

std::string fragment(const std::string& id) {
    return "#" + id;
}

void logError(const std::string& what, GError* err) {
    log("svg: " + what + (err && err->message ? std::string(": ") + err->message : std::string()));
    if (err) g_error_free(err);
}

RsvgHandle* parse(std::string_view data, GError** err) {
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(data.data()), data.size(), err);
    if (handle) rsvg_handle_set_dpi(handle, 96);
    return handle;
}

}  // namespace

// A handle lent to one call, given back when it ends.
class SvgDocument::Borrowed {
  public:
    explicit Borrowed(const SvgDocument& doc) : doc_(doc), handle_(doc.borrow()) {}
    ~Borrowed() {
        if (handle_) doc_.giveBack(handle_);
    }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    RsvgHandle* get() const { return handle_; }

  private:
    const SvgDocument& doc_;
    RsvgHandle* handle_;
};

RsvgHandle* SvgDocument::borrow() const {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            RsvgHandle* h = idle_.back();
            idle_.pop_back();
            return h;
        }
    }
    return parseAnother(false);
}

RsvgHandle* SvgDocument::parseAnother(bool idle) const {
    GError* err = nullptr;
    RsvgHandle* h = parse(text_, &err);
    if (!h) {
        logError("cannot parse " + name_ + " again", err);
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    handles_.push_back(h);
    if (idle) idle_.push_back(h);
    return h;
}

bool SvgDocument::prepareHandle(std::size_t count) const {
    if (handleCount() >= count) return true;
    return parseAnother(true) && handleCount() >= count;
}

std::size_t SvgDocument::handleCount() const {
    std::lock_guard lock(mutex_);
    return handles_.size();
}

void SvgDocument::releaseSpareHandles() const {
    releaseIdle(1);
}

void SvgDocument::releaseHandles() const {
    releaseIdle(0);
}

void SvgDocument::releaseIdle(std::size_t keep) const {
    std::vector<RsvgHandle*> spare;
    {
        std::lock_guard lock(mutex_);
        while (handles_.size() > keep && !idle_.empty()) {
            RsvgHandle* h = idle_.back();
            idle_.pop_back();
            std::erase(handles_, h);
            spare.push_back(h);
        }
    }
    for (RsvgHandle* h : spare) g_object_unref(h);
}

void SvgDocument::giveBack(RsvgHandle* handle) const {
    std::lock_guard lock(mutex_);
    idle_.push_back(handle);
}

std::shared_ptr<SvgDocument> SvgDocument::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("svg: cannot open " + path);
        return nullptr;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return fromData(ss.str(), path);
}

std::shared_ptr<SvgDocument> SvgDocument::fromData(std::string_view data, const std::string& name) {
    GError* err = nullptr;
    RsvgHandle* handle = parse(data, &err);
    if (!handle) {
        logError("cannot parse " + name, err);
        return nullptr;
    }
    std::shared_ptr<SvgDocument> doc(new SvgDocument());
    doc->handles_.push_back(handle);
    doc->idle_.push_back(handle);
    doc->name_ = name;
    doc->text_ = std::string(data);

    gboolean hasW = false, hasH = false, hasVb = false;
    RsvgLength w{}, h{};
    RsvgRectangle vb{};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasW, &w, &hasH, &h, &hasVb, &vb);
    if (hasVb && vb.width > 0 && vb.height > 0) {
        doc->viewBox_ = {vb.x, vb.y, vb.width, vb.height};
    } else {
        gdouble pw = 0, ph = 0;
        if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &pw, &ph) && pw > 0 && ph > 0)
            doc->viewBox_ = {0, 0, pw, ph};
        else
            doc->viewBox_ = {0, 0, 100, 100};
    }
    return doc;
}

SvgDocument::~SvgDocument() {
    for (RsvgHandle* h : handles_) g_object_unref(h);
}

bool SvgDocument::hasElement(const std::string& id) const {
    if (id.empty()) return true;
    Borrowed handle(*this);
    return handle.get() && rsvg_handle_has_sub(handle.get(), fragment(id).c_str());
}

SvgDocument::Recording SvgDocument::record(const std::string& id) const {
    Recording rec;
    if (!hasElement(id)) return rec;
    cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cr = cairo_create(surface);
    render(cr, id);
    cairo_destroy(cr);
    double x = 0, y = 0, w = 0, h = 0;
    cairo_recording_surface_ink_extents(surface, &x, &y, &w, &h);
    if (w > 0 && h > 0) rec.ink = {x, y, w, h};
    rec.surface.reset(surface, cairo_surface_destroy);
    return rec;
}

Rectangle SvgDocument::inkBounds(const std::string& id) const {
    {
        std::lock_guard lock(mutex_);
        auto it = ink_.find(id);
        if (it != ink_.end()) return it->second;
    }
    Rectangle ink = record(id).ink;
    std::lock_guard lock(mutex_);
    ink_.emplace(id, ink);
    return ink;
}

bool SvgDocument::hasInkBounds(const std::string& id) const {
    std::lock_guard lock(mutex_);
    return ink_.count(id) > 0;
}

bool SvgDocument::render(cairo_t* cr, const std::string& id) const {
    Borrowed handle(*this);
    if (!handle.get()) return false;
    std::string frag = fragment(id);
    RsvgRectangle viewport{viewBox_.x, viewBox_.y, viewBox_.width, viewBox_.height};
    GError* err = nullptr;
    gboolean ok = id.empty() ? rsvg_handle_render_document(handle.get(), cr, &viewport, &err)
                             : rsvg_handle_render_layer(handle.get(), cr, frag.c_str(), &viewport, &err);
    if (!ok) {
        logError("cannot render " + name_ + (id.empty() ? "" : frag), err);
        return false;
    }
    return true;
}

namespace {

int pixelsFor(double length, double scale) {
    return std::max(1, int(std::ceil(length * scale - 1e-9)));
}

// Straight pixels of `area` at `scale` (w x h of pixelsFor) with `paint` drawing user units into
// the prepared context.
template <class Paint>
void paintInto(std::vector<std::uint32_t>& out, const Rectangle& area, double scale, Paint paint) {
    int w = pixelsFor(area.width, scale), h = pixelsFor(area.height, scale);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -area.x, -area.y);
    paint(cr);
    cairo_destroy(cr);
    out.resize(std::size_t(w) * h);
    straightFromSurface(surface, out.data());
    cairo_surface_destroy(surface);
}

// A new bitmap of `area` at `scale`.
template <class Paint>
std::shared_ptr<BitmapData> rasterizeWith(const Rectangle& area, double scale, Paint paint) {
    auto bitmap =
        std::make_shared<BitmapData>(pixelsFor(area.width, scale), pixelsFor(area.height, scale), true, 0);
    paintInto(bitmap->mutablePixels(), area, scale, paint);
    return bitmap;
}

}  // namespace

std::shared_ptr<BitmapData> SvgDocument::rasterize(const Recording& recording, const Rectangle& area,
                                                   double scale) {
    return rasterizeWith(area, scale, [&](cairo_t* cr) {
        if (!recording.surface) return;
        cairo_set_source_surface(cr, recording.surface.get(), 0, 0);
        cairo_paint(cr);
    });
}

std::shared_ptr<BitmapData> SvgDocument::rasterizeLater(Recording recording, const Rectangle& area,
                                                        double scale) {
    return BitmapData::deferred(
        pixelsFor(area.width, scale), pixelsFor(area.height, scale), true,
        [recording = std::move(recording), area, scale](std::vector<std::uint32_t>& pixels) {
            paintInto(pixels, area, scale, [&](cairo_t* cr) {
                if (!recording.surface) return;
                cairo_set_source_surface(cr, recording.surface.get(), 0, 0);
                cairo_paint(cr);
            });
        });
}

std::shared_ptr<BitmapData> SvgDocument::rasterize(const std::string& id, const Rectangle& area,
                                                   double scale) const {
    return rasterizeWith(area, scale, [&](cairo_t* cr) { render(cr, id); });
}

std::shared_ptr<BitmapData> SvgDocument::rasterizeLater(std::shared_ptr<const SvgDocument> doc,
                                                        const std::string& id, const Rectangle& area,
                                                        double scale) {
    return BitmapData::deferred(pixelsFor(area.width, scale), pixelsFor(area.height, scale), true,
                                [doc = std::move(doc), id, area, scale](std::vector<std::uint32_t>& pixels) {
                                    paintInto(pixels, area, scale, [&](cairo_t* cr) { doc->render(cr, id); });
                                });
}

}  // namespace platform
