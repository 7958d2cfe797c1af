#include "platform/render/BandRenderer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/display/Graphics.h"
#include "platform/render/RenderPool.h"

namespace platform {

namespace {

// Band height. Fixed, so that the picture does not depend on the number of threads: cairo and
// pixman step edges and scaled sources from the top of each drawn region, which is the band's.
constexpr int kBandRows = 48;

void drawImage(cairo_t* cr, const RenderOp& op) {
    op.image->awaitPainted();
    cairo_surface_t* surface = op.image->wrap(!op.pixelAligned);
    cairo_identity_matrix(cr);
    if (op.pixelAligned) {
        cairo_set_source_surface(cr, surface, op.x, op.y);
    } else {
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
        cairo_matrix_t inverse = op.matrix;
        cairo_matrix_invert(&inverse);
        cairo_pattern_set_matrix(pattern, &inverse);
        cairo_pattern_set_filter(pattern, op.filter);
        cairo_set_source(cr, pattern);
        cairo_pattern_destroy(pattern);
    }
    if (op.alpha >= 1)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, op.alpha);
    // Drop the source so the wrapper goes now, on this thread.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_surface_destroy(surface);
}

// Device pixels that a vector step surely paints opaque: a fill of one rectangle, unrotated, at full
// alpha after the colour transform (later figures of the same step draw over it, so the result
// stays opaque). Empty when there is none.
IntRect opaqueVectorArea(const RenderOp& op) {
    const cairo_matrix_t& m = op.matrix;
    if (std::fabs(m.xy) > 1e-12 || std::fabs(m.yx) > 1e-12) return {};
    const ColorTransform& ct = op.colorTransform;
    const auto& cmds = op.graphics->commands();
    for (std::size_t i = 0; i + 1 < cmds.size(); ++i) {
        if (cmds[i].op != Graphics::Op::BeginFill || cmds[i + 1].op != Graphics::Op::Rect) continue;
        // The fill must hold that one rectangle only: another figure could wind a hole into it.
        std::size_t j = i + 2;
        while (j < cmds.size() && cmds[j].op == Graphics::Op::LineStyle) ++j;
        if (j < cmds.size() && cmds[j].op != Graphics::Op::EndFill && cmds[j].op != Graphics::Op::BeginFill)
            continue;
        double a = std::clamp(cmds[i].alpha, 0.0, 1.0) * 255.0;
        if (!(a * ct.alphaMultiplier + ct.alphaOffset >= 255.0)) continue;
        const double* v = cmds[i + 1].v;
        double x0 = v[0] * m.xx + m.x0, x1 = (v[0] + v[2]) * m.xx + m.x0;
        double y0 = v[1] * m.yy + m.y0, y1 = (v[1] + v[3]) * m.yy + m.y0;
        if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1))) continue;
        auto clampInt = [](double d) { return static_cast<int>(std::clamp(d, -1e9, 1e9)); };
        // Whole pixels only: partly covered ones are antialiased.
        IntRect r{clampInt(std::ceil(std::min(x0, x1))), clampInt(std::ceil(std::min(y0, y1))),
                  clampInt(std::floor(std::max(x0, x1))), clampInt(std::floor(std::max(y0, y1)))};
        if (!r.empty()) return r;
    }
    return {};
}

// Writes a step's runs of opaque pixels straight into the surface being drawn (the band, or a group
// of a masked step), within `clip`.
void drawRuns(cairo_t* cr, const RenderOp& op, const IntRect& clip) {
    cairo_surface_t* surface = cairo_get_group_target(cr);
    const cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return;
    double dx = 0, dy = 0;
    cairo_surface_get_device_offset(surface, &dx, &dy);
    const int ox = int(std::lround(dx)), oy = int(std::lround(dy));
    IntRect area = op.box.intersect(clip).intersect({-ox, -oy, cairo_image_surface_get_width(surface) - ox,
                                                     cairo_image_surface_get_height(surface) - oy});
    if (area.empty()) return;
    cairo_surface_flush(surface);
    op.runs->fill(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface), ox, oy,
                  op.x, op.y, area);
    cairo_surface_mark_dirty_rectangle(surface, area.x0 + ox, area.y0 + oy, area.width(), area.height());
}

bool contains(const IntRect& outer, const IntRect& inner) {
    return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

// Whether the step paints every pixel of `area` opaque, so that nothing drawn before it shows there.
bool hidesArea(const RenderOp& op, const IntRect& area) {
    switch (op.kind) {
        case RenderOp::Kind::Image:
            return op.pixelAligned && op.alpha >= 1 && op.image->opaque() &&
                   contains({op.x, op.y, op.x + op.image->width(), op.y + op.image->height()}, area);
        case RenderOp::Kind::Vector:
            return contains(opaqueVectorArea(op), area);
        case RenderOp::Kind::Runs:
            return contains({op.x, op.y, op.x + op.runs->width(), op.y + op.runs->height()}, area);
        default:
            return false;
    }
}

constexpr std::size_t kNone = std::size_t(-1);

// The last top-level step that hides all of `area` (kNone when none does).
std::size_t lastHidingStep(const RenderList& list, const IntRect& area) {
    const auto& ops = list.ops;
    std::size_t last = kNone;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const RenderOp& op = ops[i];
        if (op.kind == RenderOp::Kind::MaskBegin) {
            i = op.endIndex;  // a masked group is drawn through its mask: never opaque for sure
            continue;
        }
        if (op.box.intersects(area) && hidesArea(op, area)) last = i;
    }
    return last;
}

void replayRange(cairo_t* cr, const RenderList& list, std::size_t from, std::size_t to, const IntRect& clip) {
    const auto& ops = list.ops;
    for (std::size_t i = from; i < to; ++i) {
        const RenderOp& op = ops[i];
        switch (op.kind) {
            case RenderOp::Kind::Image:
                if (op.box.intersects(clip)) drawImage(cr, op);
                break;
            case RenderOp::Kind::Vector:
                if (op.box.intersects(clip)) {
                    cairo_save(cr);
                    cairo_set_matrix(cr, &op.matrix);
                    op.graphics->render(cr, op.colorTransform);
                    cairo_restore(cr);
                }
                break;
            case RenderOp::Kind::Runs:
                if (op.box.intersects(clip)) drawRuns(cr, op, clip);
                break;
            case RenderOp::Kind::MaskBegin: {
                IntRect r = op.box.intersect(clip);
                if (!r.empty()) {
                    cairo_save(cr);
                    cairo_identity_matrix(cr);
                    cairo_rectangle(cr, r.x0, r.y0, r.width(), r.height());
                    cairo_clip(cr);
                    cairo_push_group(cr);
                    replayRange(cr, list, i + 1, op.shapeIndex, r);
                    cairo_pattern_t* content = cairo_pop_group(cr);
                    cairo_push_group(cr);
                    replayRange(cr, list, op.shapeIndex + 1, op.endIndex, r);
                    cairo_pattern_t* mask = cairo_pop_group(cr);
                    cairo_identity_matrix(cr);
                    cairo_set_source(cr, content);
                    cairo_mask(cr, mask);
                    cairo_pattern_destroy(mask);
                    cairo_pattern_destroy(content);
                    cairo_restore(cr);
                }
                i = op.endIndex;
                break;
            }
            case RenderOp::Kind::MaskShape:
            case RenderOp::Kind::MaskEnd:
                break;
        }
    }
}

}  // namespace

void BandRenderer::replay(cairo_t* cr, const RenderList& list, const IntRect& clip) {
    replayRange(cr, list, 0, list.ops.size(), clip.intersect(list.target));
}

void BandRenderer::draw(const RenderList& list, cairo_surface_t* target, RenderPool& workers,
                        const std::uint32_t* background) {
    draw(
        list, target,
        [&](int count, const std::function<void(int)>& body) { workers.parallelFor(count, body); },
        background);
}

void BandRenderer::draw(const RenderList& list, cairo_surface_t* target, const Loop& loop,
                        const std::uint32_t* background) {
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    int w = cairo_image_surface_get_width(target);
    int h = cairo_image_surface_get_height(target);
    int stride = cairo_image_surface_get_stride(target);
    cairo_format_t format = cairo_image_surface_get_format(target);
    if (!data || w <= 0 || h <= 0) return;

    const int rows = kBandRows;
    int bands = (h + rows - 1) / rows;

    IntRect area = IntRect{0, 0, w, h}.intersect(list.target);
    // Bands drawing a raster still being painted (on other threads, in the same loop) come last, so
    // that the threads draw the others meanwhile rather than wait.
    std::vector<int> order(static_cast<std::size_t>(bands));
    std::vector<char> waits(static_cast<std::size_t>(bands), 0);
    for (const RenderOp& op : list.ops) {
        if (op.kind != RenderOp::Kind::Image || !op.image->beingPainted()) continue;
        int b0 = std::max(0, op.box.y0 / rows), b1 = std::min(bands, (op.box.y1 + rows - 1) / rows);
        for (int b = b0; b < b1; ++b) waits[static_cast<std::size_t>(b)] = 1;
    }
    std::size_t next = 0;
    for (char last : {0, 1})
        for (int b = 0; b < bands; ++b)
            if (waits[static_cast<std::size_t>(b)] == last) order[next++] = b;
    loop(bands, [&](int index) {
        const int band = order[static_cast<std::size_t>(index)];
        int y0 = band * rows, y1 = std::min(h, y0 + rows);
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            data + static_cast<std::ptrdiff_t>(y0) * stride, format, w, y1 - y0, stride);
        cairo_surface_set_device_offset(surface, 0, -y0);
        cairo_t* cr = cairo_create(surface);
        // Steps under an opaque one covering the whole band are not drawn, nor is the background.
        IntRect bandRect{0, y0, w, y1};
        IntRect clip = area.intersect(bandRect);
        std::size_t hiding = clip == bandRect ? lastHidingStep(list, bandRect) : kNone;
        std::size_t first = hiding == kNone ? 0 : hiding;
        if (background && hiding == kNone) {
            std::uint32_t bg = *background;
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_rgb(cr, ((bg >> 16) & 0xFF) / 255.0, ((bg >> 8) & 0xFF) / 255.0,
                                 (bg & 0xFF) / 255.0);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        }
        replayRange(cr, list, first, list.ops.size(), clip);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
    });
    cairo_surface_mark_dirty(target);
}

}  // namespace platform
