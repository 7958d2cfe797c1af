#include "app/StageArtwork.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "app/BoxPainter.h"
#include "app/RenderThreads.h"
#include "app/StageBuilder.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DrawingView.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/library/CairoPixels.h"
#include "platform/library/SvgDrawing.h"
#include "platform/library/SvgOutline.h"
#include "platform/library/TimelineCompiler.h"

using namespace platform;

namespace {

// Empty-slot shadow: fill inside, a darker rim along the edge.
constexpr std::uint32_t kShadowFill = 0xD9CAB0, kShadowRim = 0xA38C6C;

// Sixteen pixels' alpha at once (the compiler's vector extension: one SIMD register).
using Alpha16 = std::uint8_t __attribute__((vector_size(16)));
Alpha16 load16(const std::uint8_t* p) {
    Alpha16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
Alpha16 min16(Alpha16 a, Alpha16 b) {
    return a < b ? a : b;
}

// Minimum over each pixel's (2r + 1) x (2r + 1) neighbourhood; outside the picture counts as 0.
// Separable: a horizontal minimum of each row, then a vertical one, sixteen pixels at a time.
std::vector<std::uint8_t> erode(const std::vector<std::uint8_t>& a, int w, int h, int r) {
    std::vector<std::uint8_t> out(a.size(), 0);
    if (w <= 2 * r || h <= 2 * r) return out;  // every pixel's neighbourhood reaches outside
    const int end = w - r;                     // pixels [r, w - r) of a row have it inside
    std::vector<std::uint8_t> rows(a.size());
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = a.data() + std::size_t(y) * w;
        std::uint8_t* o = rows.data() + std::size_t(y) * w;
        int x = r;
        for (; x + 16 <= end; x += 16) {
            Alpha16 m = load16(in + x - r);
            for (int d = 1 - r; d <= r; ++d) m = min16(m, load16(in + x + d));
            std::memcpy(o + x, &m, sizeof m);
        }
        for (; x < end; ++x) o[x] = *std::min_element(in + x - r, in + x + r + 1);
    }
    for (int y = r; y + r < h; ++y) {
        const std::uint8_t* top = rows.data() + std::size_t(y - r) * w;
        std::uint8_t* o = out.data() + std::size_t(y) * w;
        int x = r;
        for (; x + 16 <= end; x += 16) {
            Alpha16 m = load16(top + x);
            for (int d = 1; d <= 2 * r; ++d) m = min16(m, load16(top + std::size_t(d) * w + x));
            std::memcpy(o + x, &m, sizeof m);
        }
        for (; x < end; ++x) {
            std::uint8_t m = top[x];
            for (int d = 1; d <= 2 * r; ++d) m = std::min(m, top[std::size_t(d) * w + x]);
            o[x] = m;
        }
    }
    return out;
}

std::uint32_t mixRgb(std::uint32_t a, std::uint32_t b, std::uint32_t k) {  // k of 255 parts b
    auto ch = [&](int s) {
        std::uint32_t v = (((a >> s) & 0xFF) * (255 - k) + ((b >> s) & 0xFF) * k + 127) / 255;
        return v << s;
    };
    return ch(16) | ch(8) | ch(0);
}

// The shadow's colour for each mix of rim and fill (255 parts: all fill).
const std::array<std::uint32_t, 256>& shadowColours() {
    static const std::array<std::uint32_t, 256> colours = [] {
        std::array<std::uint32_t, 256> c{};
        for (std::uint32_t k = 0; k < 256; ++k) c[k] = mixRgb(kShadowRim, kShadowFill, k);
        return c;
    }();
    return colours;
}

// ceil(2^32 / d) for each d: n * inverse[d] >> 32 is n / d exactly for every n below 2^16.
const std::array<std::uint64_t, 256>& shadowInverses() {
    static const std::array<std::uint64_t, 256> inverses = [] {
        std::array<std::uint64_t, 256> v{};
        for (std::uint64_t d = 1; d < 256; ++d) v[d] = ((std::uint64_t(1) << 32) + d - 1) / d;
        return v;
    }();
    return inverses;
}

// The empty-slot shadow of a part (same size as its picture), made when first needed: the tray
// and the outline show them, the house view and the stage boxes do not. Its alpha is the part's
// eroded by a pixel; the colour goes from rim to fill as that is eroded by two more.
std::shared_ptr<BitmapData> makeShadow(const std::shared_ptr<BitmapData>& part) {
    int w = part->width(), h = part->height();
    return BitmapData::deferred(w, h, true, [part, w, h](std::vector<std::uint32_t>& o) {
        std::vector<std::uint8_t> alpha(std::size_t(w) * h);
        const auto& px = part->pixels();
        for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = std::uint8_t(px[i] >> 24);
        auto inner = erode(alpha, w, h, 1);
        auto core = erode(inner, w, h, 2);
        const auto& colours = shadowColours();
        const auto& inverse = shadowInverses();
        for (std::size_t i = 0; i < o.size(); ++i) {
            std::uint32_t in = inner[i], c = core[i];
            if (!in) continue;
            // k = round(255 * core / inner); inside the part (inner 255) that is core itself.
            std::uint32_t k = in == 255 ? c : std::uint32_t(((c * 255 + in / 2) * inverse[in]) >> 32);
            o[i] = (in << 24) | colours[k];
        }
    });
}

// The picture reduced to fit `fit` x `fit` (itself when it does), made when first needed.
std::shared_ptr<BitmapData> reduce(const std::shared_ptr<BitmapData>& src, double fit) {
    int w = src->width(), h = src->height();
    double s = std::min({1.0, fit / w, fit / h});
    if (s >= 1) return src;
    int tw = std::max(1, int(std::lround(w * s))), th = std::max(1, int(std::lround(h * s)));
    return BitmapData::deferred(tw, th, true, [src, w, h, tw, th](std::vector<std::uint32_t>& o) {
        cairo_surface_t* in = surfaceFromBitmap(*src);
        paintStraight(o.data(), tw, th, [&](cairo_t* cr) {
            cairo_scale(cr, double(tw) / w, double(th) / h);
            cairo_set_source_surface(cr, in, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
            cairo_paint(cr);
        });
        cairo_surface_destroy(in);
    });
}

// Pixel rectangle of a part: its ink extent rounded out, padded by a pixel, grown to even sizes.
Rectangle pixelRect(const Rectangle& ink) {
    double x0 = std::floor(ink.x) - 1, y0 = std::floor(ink.y) - 1;
    double x1 = std::ceil(ink.right()) + 1, y1 = std::ceil(ink.bottom()) + 1;
    if (int(x1 - x0) % 2) x1 += 1;
    if (int(y1 - y0) % 2) y1 += 1;
    return {x0, y0, x1 - x0, y1 - y0};
}

// The whole object's hop in the finished-object clip: scale about the standing point and lift.
struct Hop {
    double sx = 1, sy = 1, dy = 0;
};

Hop hopAt(int frame) {
    struct K {
        int f;
        Hop v;
        const char* ease;
    };
    static const K keys[] = {{2, {1, 1, 0}, "out"},         {6, {1.06, 0.88, 0}, "out"},
                             {14, {0.96, 1.06, -36}, "in"}, {22, {1, 1, 0}, "out"},
                             {26, {1.04, 0.93, 0}, "out"},  {32, {1, 1, 0}, ""}};
    if (frame <= keys[0].f) return keys[0].v;
    for (std::size_t i = 0; i + 1 < std::size(keys); ++i) {
        if (frame < keys[i + 1].f) {
            double t =
                TimelineCompiler::ease(keys[i].ease, double(frame - keys[i].f) / (keys[i + 1].f - keys[i].f));
            const Hop &a = keys[i].v, &b = keys[i + 1].v;
            return {a.sx + (b.sx - a.sx) * t, a.sy + (b.sy - a.sy) * t, a.dy + (b.dy - a.dy) * t};
        }
    }
    return {};
}

struct Motion {
    double dy = 0, rotation = 0, scale = 1;
};

Motion motionAt(const std::string& anim, int frame) {
    Motion m;
    if (frame < 2 || frame > 32) return m;
    double t = double(frame - 2) / 30.0, pi = std::numbers::pi;
    if (anim == "wiggle")
        m.rotation = 10 * std::sin(t * 6 * pi) * (1 - t);
    else if (anim == "bob")
        m.dy = -14 * std::fabs(std::sin(t * 4 * pi)) * (1 - t);
    else if (anim == "spin")
        m.rotation = 360 * TimelineCompiler::ease("inout", t);
    else if (anim == "pop")
        m.scale = 1 + 0.3 * std::sin(pi * t);
    return m;
}

std::shared_ptr<DisplayObject> centredBitmap(const std::shared_ptr<BitmapData>& data,
                                             const std::string& name) {
    auto holder = std::make_shared<Sprite>();
    holder->name = name;
    auto bitmap = std::make_shared<Bitmap>(data, true);
    bitmap->x = -data->width() / 2.0;
    bitmap->y = -data->height() / 2.0;
    holder->addChild(bitmap);
    return holder;
}

}  // namespace

struct StageArtwork::Source {
    Source(std::shared_ptr<const SvgDocument> d, int n)
        : drawing(std::move(d)), parts(n), replaying(std::make_unique<std::mutex[]>(std::size_t(n))) {}

    // The recordings while anyone holds them, else recorded anew: each part from the drawing, one
    // after the other (recording is quick, and on several threads at once each would parse the
    // drawing again for a handle of its own). `fresh` tells which.
    std::shared_ptr<const Recordings> recordings(bool* fresh = nullptr) {
        std::lock_guard lock(mutex);
        auto kept = recorded.lock();
        if (fresh) *fresh = !kept;
        if (kept) return kept;
        auto made = std::make_shared<Recordings>(std::size_t(parts));
        for (int p = 1; p <= parts; ++p)
            (*made)[std::size_t(p - 1)] = drawing->record("part_" + std::to_string(p));
        recorded = made;
        return made;
    }

    // Part p's picture over `rect` (whole pixels) from its recording into `pixels`, replayed by
    // one thread at a time (cairo builds a recording's index on its first replay).
    void paint(const Recordings& recorded, int p, const Rectangle& rect, std::vector<std::uint32_t>& pixels) {
        std::lock_guard lock(replaying[std::size_t(p - 1)]);
        SvgDocument::paintRecording(recorded[std::size_t(p - 1)], rect, 1, pixels);
    }

    // Part p's picture over `rect`, made from its recording when first needed and made again,
    // the same, after its pixels are let go.
    static std::shared_ptr<BitmapData> picture(std::shared_ptr<Source> source, int p, const Rectangle& rect) {
        auto bitmap =
            BitmapData::deferred(int(rect.width), int(rect.height), true,
                                 [source = std::move(source), p, rect](std::vector<std::uint32_t>& pixels) {
                                     source->paint(*source->recordings(), p, rect, pixels);
                                 });
        bitmap->keepMaker();
        return bitmap;
    }

    const std::shared_ptr<const SvgDocument> drawing;
    const int parts;
    std::mutex mutex;  // guards recorded
    std::weak_ptr<const Recordings> recorded;
    const std::unique_ptr<std::mutex[]> replaying;  // one per part
};

std::shared_ptr<const StageArtwork::Recordings> StageArtwork::recordings() const {
    {
        std::lock_guard lock(remakeMutex_);
        if (held_) return held_;
    }
    bool fresh = false;
    auto made = source_->recordings(&fresh);
    // Recorded for pictures of a stage that is not being played: its drawing's parsed form goes
    // again (a stage being played keeps its backdrop's, drawn from its own handles).
    if (fresh && !trayImagesMade_) source_->drawing->releaseHandles();
    return made;
}

void StageArtwork::releaseRecordings() {
    std::lock_guard lock(remakeMutex_);
    held_.reset();
}

std::shared_ptr<StageArtwork> StageArtwork::build(const std::shared_ptr<const SvgDocument>& drawing,
                                                  int world, int stage, std::string& error) {
    if (!drawing) {
        error = "the drawing cannot be read";
        return nullptr;
    }
    auto outline = SvgOutline::scan(drawing->text());
    if (!outline.error.empty()) {
        error = drawing->name() + ": " + outline.error;
        return nullptr;
    }
    auto art = std::shared_ptr<StageArtwork>(new StageArtwork());
    art->world_ = world;
    art->stage_ = stage;

    // Parts by number, and their stacking order.
    std::map<int, const SvgOutline::Element*> byNumber;
    for (const auto& el : outline.children) {
        if (el.name != "g" || !el.attributes.count("id")) continue;
        const std::string& id = el.attributes.at("id");
        int p = 0;
        if (!id.starts_with("part_")) continue;
        if (!StageBuilder::parsePlainInt(id.substr(5), p)) {
            error = drawing->name() + ": bad part id '" + id + "'";
            return nullptr;
        }
        if (byNumber.count(p)) {
            error = drawing->name() + ": part " + std::to_string(p) + " drawn twice";
            return nullptr;
        }
        byNumber[p] = &el;
        art->stack_.push_back(p);
    }
    int n = int(byNumber.size());
    if (n == 0 || byNumber.rbegin()->first != n) {
        error =
            drawing->name() + (n ? ": parts are not numbered 1.." + std::to_string(n) : ": no part groups");
        return nullptr;
    }
    art->parts_.resize(std::size_t(n));
    art->source_ = std::make_shared<Source>(drawing, n);
    auto held = art->source_->recordings();
    const Recordings& recordings = *held;
    // Most stages are built for the house view's pictures (made from the recordings) and never
    // played: the drawing is parsed again when its parts are recorded again or a stage's backdrop
    // is next drawn.
    drawing->releaseHandles();
    Rectangle inkBounds;
    for (int p = 1; p <= n; ++p) {
        Part& part = art->parts_[std::size_t(p - 1)];
        part.number = p;
        part.image = p;
        const auto& attrs = byNumber[p]->attributes;
        if (attrs.count("data-anim")) part.anim = attrs.at("data-anim");
        if (attrs.count("data-img")) {
            int r = 0;
            if (!StageBuilder::parsePlainInt(attrs.at("data-img"), r) || r < 1 || r > n || r == p) {
                error = drawing->name() + ": part " + std::to_string(p) + " has a bad data-img";
                return nullptr;
            }
            part.image = r;
        }
        Rectangle ink = recordings[std::size_t(p - 1)].ink;
        if (ink.isEmpty()) {
            error = drawing->name() + ": part " + std::to_string(p) + " draws nothing";
            return nullptr;
        }
        part.rect = pixelRect(ink);
        inkBounds = inkBounds.unite(ink);
    }
    for (auto& part : art->parts_) {
        if (part.image != part.number && art->parts_[std::size_t(part.image - 1)].image != part.image) {
            error = drawing->name() + ": part " + std::to_string(part.number) + " reuses a reused image";
            return nullptr;
        }
    }
    // Own images first, then the parts that reuse one. The pictures are made from the recordings
    // when first needed (the stage boxes and the still image do without them).
    for (auto& part : art->parts_) {
        if (part.image != part.number) continue;
        part.bitmap = Source::picture(art->source_, part.number, part.rect);
        part.shadow = makeShadow(part.bitmap);
        part.tray = reduce(part.bitmap, kTrayFit);
        // Made again from the recording after releasePictures().
        for (const auto* b : {&part.shadow, &part.tray}) (*b)->keepMaker();
    }
    for (auto& part : art->parts_) {
        if (part.image == part.number) continue;
        const Part& src = art->parts_[std::size_t(part.image - 1)];
        if (src.rect.width != part.rect.width || src.rect.height != part.rect.height) {
            art->warnings_.push_back(drawing->name() + ": part " + std::to_string(part.number) +
                                     " is not an exact copy of part " + std::to_string(part.image));
            double cx = part.rect.x + part.rect.width / 2, cy = part.rect.y + part.rect.height / 2;
            part.rect = {cx - src.rect.width / 2, cy - src.rect.height / 2, src.rect.width, src.rect.height};
        }
        part.bitmap = src.bitmap;
        part.shadow = src.shadow;
        part.tray = src.tray;
    }
    for (const auto& part : art->parts_) art->objectBounds_ = art->objectBounds_.unite(part.rect);
    if (inkBounds.bottom() > 0.5)
        art->warnings_.push_back(drawing->name() + ": the object reaches below its standing line y = 0");

    // Tray order.
    if (outline.rootAttributes.count("data-tray-order")) {
        std::vector<std::string> words;
        const std::string& order = outline.rootAttributes.at("data-tray-order");
        std::size_t i = 0;
        while (i < order.size()) {
            while (i < order.size() && (order[i] == ' ' || order[i] == ',')) ++i;
            std::size_t j = i;
            while (j < order.size() && order[j] != ' ' && order[j] != ',') ++j;
            if (j > i) words.push_back(order.substr(i, j - i));
            i = j;
        }
        std::vector<bool> seen(std::size_t(n) + 1, false);
        for (const auto& w : words) {
            int p = 0;
            if (!StageBuilder::parsePlainInt(w, p) || p > n || seen[std::size_t(p)]) {
                error =
                    drawing->name() + ": data-tray-order must list 1.." + std::to_string(n) + " once each";
                return nullptr;
            }
            seen[std::size_t(p)] = true;
            art->tray_.push_back(p);
        }
        if (int(art->tray_.size()) != n) {
            error = drawing->name() + ": data-tray-order must list 1.." + std::to_string(n) + " once each";
            return nullptr;
        }
    } else {
        for (int p = 1; p <= n; ++p) art->tray_.push_back(p);
    }

    art->buildOutline();
    art->buildStrip();
    if (outline.hasBackdrop) art->backdrop_ = drawing;
    art->held_ = std::move(held);
    for (const auto& w : art->warnings_) log("library: " + w);
    return art;
}

std::shared_ptr<BitmapData> StageArtwork::partBitmap(int p) const {
    if (p < 1 || p > partCount()) return nullptr;
    return parts_[std::size_t(p - 1)].bitmap;
}

Point StageArtwork::slotCenter(int p) const {
    if (p < 1 || p > partCount()) return {};
    const Rectangle& r = parts_[std::size_t(p - 1)].rect;
    return {r.x + r.width / 2, r.y + r.height / 2};
}

int StageArtwork::imageOf(int p) const {
    if (p < 1 || p > partCount()) return 0;
    return parts_[std::size_t(p - 1)].image;
}

void StageArtwork::buildOutline() {
    auto symbol = std::make_shared<ClipSymbol>();
    symbol->name = "anser_" + key();
    auto timeline = std::make_shared<Timeline>();

    struct Slot {
        std::shared_ptr<BitmapData> shadow;
        double x, y;
        std::string name;
    };
    std::vector<Slot> slots;
    for (int p : stack_) {
        const Part& part = parts_[std::size_t(p - 1)];
        slots.push_back({part.shadow, part.rect.x, part.rect.y, "slot_" + std::to_string(p)});
    }
    Timeline::Track base;
    base.name = "_base";
    base.frames = {Timeline::Placement{}};
    base.make = [slots]() -> std::shared_ptr<DisplayObject> {
        auto sprite = std::make_shared<Sprite>();
        sprite->name = "_base";
        for (const auto& s : slots) {
            auto b = std::make_shared<Bitmap>(s.shadow, true);
            b->name = s.name;
            b->x = s.x;
            b->y = s.y;
            sprite->addChild(b);
        }
        return sprite;
    };
    timeline->tracks.push_back(std::move(base));
    symbol->tracks.push_back({"sprite", ""});

    for (int p : stack_) {
        const Part& part = parts_[std::size_t(p - 1)];
        Timeline::Track t;
        t.name = "ans_" + std::to_string(p);
        Point c = slotCenter(p);
        Timeline::Placement at;
        at.x = c.x;
        at.y = c.y;
        t.frames = {at};
        auto bitmap = part.bitmap;
        std::string name = t.name;
        t.make = [bitmap, name] { return centredBitmap(bitmap, name); };
        timeline->tracks.push_back(std::move(t));
        symbol->tracks.push_back({"sprite", ""});
    }
    symbol->timeline = std::move(timeline);
    outline_ = std::move(symbol);
}

void StageArtwork::buildStrip() {
    auto symbol = std::make_shared<ClipSymbol>();
    symbol->name = "runner_" + key();
    auto timeline = std::make_shared<Timeline>();
    int n = partCount();
    double length = 2.0 * kTrayMargin + double(kTrayCell) * (n - 1);

    Graphics band;
    band.beginFill(0xB7875A);  // shelf edge
    band.drawRoundRect(0, kBandTop, length, kBandHeight, 28, 28);
    band.beginFill(0xD8AE7E);  // shelf face
    band.drawRoundRect(4, kBandTop + 3, length - 8, kBandHeight - 14, 22, 22);
    band.beginFill(0xE7C79C);  // one soft tray well per part
    for (int i = 0; i < n; ++i)
        band.drawRoundRect(kTrayMargin + kTrayCell * i - 52.0, kBandTop + 5, 104, 100, 20, 20);
    band.endFill();
    Timeline::Track bandTrack;
    bandTrack.name = "";
    bandTrack.frames = {Timeline::Placement{}};
    bandTrack.make = [band]() -> std::shared_ptr<DisplayObject> {
        auto shape = std::make_shared<Shape>();
        shape->graphics = band;
        return shape;
    };
    timeline->tracks.push_back(std::move(bandTrack));
    symbol->tracks.push_back({"rect", ""});

    for (int i = 0; i < n; ++i) {
        int p = tray_[std::size_t(i)];
        Timeline::Track t;
        t.name = "parts_" + std::to_string(p);
        Timeline::Placement at;
        at.x = kTrayMargin + double(kTrayCell) * i;
        t.frames = {at};
        auto tray = parts_[std::size_t(p - 1)].tray;
        std::string name = t.name;
        t.make = [tray, name] { return centredBitmap(tray, name); };
        timeline->tracks.push_back(std::move(t));
        symbol->tracks.push_back({"sprite", ""});
    }
    symbol->timeline = std::move(timeline);
    strip_ = std::move(symbol);
}

std::shared_ptr<const ClipSymbol> StageArtwork::finished() {
    if (!finished_) buildFinished();
    return finished_;
}

void StageArtwork::buildFinished() {
    const auto& drawing = backdrop_;
    auto symbol = std::make_shared<ClipSymbol>();
    symbol->name = "clear_" + key();
    auto timeline = std::make_shared<Timeline>();
    timeline->totalFrames = kFinishedFrames;

    Timeline::Track back;
    back.name = "_haikei";
    back.frames.assign(kFinishedFrames, Timeline::Placement{});
    if (drawing) {
        std::shared_ptr<const Drawing> art = std::make_shared<SvgDrawing>(drawing, "backdrop");
        back.make = [art]() -> std::shared_ptr<DisplayObject> {
            auto view = std::make_shared<DrawingView>(art);
            view->name = "_haikei";
            return view;
        };
        symbol->tracks.push_back({"svg", ""});
    } else {
        // A soft light disc behind the object and its shadow on the floor.
        const Rectangle& b = objectBounds_;
        Graphics g;
        g.beginFill(0xFFFFFF, 0.5);
        double dw = b.width * 1.2 + 80, dh = b.height * 1.15 + 60;
        g.drawEllipse(b.x + b.width / 2 - dw / 2, b.y + b.height / 2 - dh / 2, dw, dh);
        g.beginFill(0x6B4A2B, 0.16);
        double fw = b.width * 1.1 + 20;
        g.drawEllipse(b.x + b.width / 2 - fw / 2, -14, fw, 26);
        g.endFill();
        back.make = [g]() -> std::shared_ptr<DisplayObject> {
            auto shape = std::make_shared<Shape>();
            shape->name = "_haikei";
            shape->graphics = g;
            return shape;
        };
        symbol->tracks.push_back({"ellipse", ""});
    }
    timeline->tracks.push_back(std::move(back));

    for (int p : stack_) {
        const Part& part = parts_[std::size_t(p - 1)];
        Point c = slotCenter(p);
        Timeline::Track t;
        t.frames.reserve(kFinishedFrames);
        for (int f = 1; f <= kFinishedFrames; ++f) {
            Hop hop = f == 1 || f == kFinishedFrames ? Hop{} : hopAt(f);
            Motion m = f == 1 || f == kFinishedFrames ? Motion{} : motionAt(part.anim, f);
            Timeline::Placement at;
            at.x = c.x * hop.sx;
            at.y = (c.y + m.dy) * hop.sy + hop.dy;
            at.scaleX = hop.sx * m.scale;
            at.scaleY = hop.sy * m.scale;
            at.rotation = m.rotation;
            t.frames.push_back(at);
        }
        auto bitmap = part.bitmap;
        t.make = [bitmap] { return centredBitmap(bitmap, ""); };
        timeline->tracks.push_back(std::move(t));
        symbol->tracks.push_back({"sprite", ""});
    }
    symbol->actions.push_back({kFinishedFrames, "stop", "", 0});
    symbol->timeline = std::move(timeline);
    finished_ = std::move(symbol);
}

std::shared_ptr<BitmapData> StageArtwork::stillImage() {
    return view(3);
}

std::shared_ptr<BitmapData> StageArtwork::paintStill() const {
    // The parts' pictures as made already, the others made from the recordings for this picture
    // alone (a box needs no more of a stage than its still image) and let go after their last use.
    // On a render thread already (the house view paints several stages side by side), each is made
    // when it is painted, so that all their parts' pictures do not pile up; elsewhere (a box for the
    // selection) all at once on the render threads first.
    std::vector<int> uses(parts_.size(), 0);
    for (int p : stack_) ++uses[std::size_t(parts_[std::size_t(p - 1)].image - 1)];
    std::vector<std::shared_ptr<BitmapData>> pictures(parts_.size());
    std::shared_ptr<const Recordings> held;
    auto makePicture = [&](const Part& own) {
        if (own.bitmap->pixelsMade()) return own.bitmap;
        auto picture = std::make_shared<BitmapData>(int(own.rect.width), int(own.rect.height), true, 0);
        source_->paint(*held, own.number, own.rect, picture->mutablePixels());
        return picture;
    };
    if (!insideRenderLoop()) {
        if (std::any_of(parts_.begin(), parts_.end(),
                        [](const Part& p) { return p.image == p.number && !p.bitmap->pixelsMade(); }))
            held = recordings();
        onRenderThreads(partCount(), [&](int i) {
            const Part& own = parts_[std::size_t(i)];
            if (own.image == own.number) pictures[std::size_t(i)] = makePicture(own);
        });
    }
    const Rectangle& b = objectBounds_;
    int half = int(std::ceil(std::max(-b.x, b.right())));
    int top = int(std::floor(std::min(b.y, -1.0)));
    int w = std::max(2, 2 * half), h = -top;
    return paintBitmap(w, h, [&](cairo_t* cr) {
        for (int p : stack_) {
            const Part& part = parts_[std::size_t(p - 1)];
            const std::size_t i = std::size_t(part.image - 1);
            auto& picture = pictures[i];
            if (!picture) {
                if (!held) held = recordings();
                picture = makePicture(parts_[i]);
            }
            cairo_surface_t* in = surfaceFromBitmap(*picture);
            cairo_set_source_surface(cr, in, part.rect.x + half, part.rect.y - top);
            cairo_paint(cr);
            cairo_surface_destroy(in);
            if (--uses[i] == 0) picture.reset();
        }
    });
}

std::shared_ptr<BitmapData> StageArtwork::keptView(int n) const {
    std::lock_guard lock(remakeMutex_);
    auto it = views_.find(n);
    return it != views_.end() ? it->second : nullptr;
}

std::shared_ptr<BitmapData> StageArtwork::paintView(int n, bool keptStill) const {
    if (n == 3) return paintStill();
    // From the still image, kept only when asked for itself (the house shows boxes until a stage
    // is cleared). Made again, from a still painted anew: the kept one may be being made again
    // on another thread.
    std::shared_ptr<BitmapData> still = keptStill ? keptView(3) : nullptr;
    return BoxPainter::view(still ? *still : *paintStill(), n == 2, kViewW, kViewH);
}

std::shared_ptr<BitmapData> StageArtwork::view(int n) {
    if (n < 1 || n > 3) return nullptr;
    std::shared_ptr<BitmapData> v = keptView(n);
    if (v) {
        v->premultiplied();  // made again here after releaseViewPictures()
        return v;
    }
    // Painted now, as the house view asks for them on the band threads, and held in the form they
    // are drawn in; the maker is kept, so that releaseViewPictures() can let the picture go and the
    // same picture be made again.
    auto painted = paintView(n, true);
    releaseRecordings();
    const int width = painted->width(), height = painted->height();
    std::weak_ptr<const StageArtwork> self = weak_from_this();
    v = BitmapData::deferred(
        width, height, true,
        [self, n, first = std::move(painted)](std::vector<std::uint32_t>& pixels) mutable {
            if (first) {
                pixels = std::move(first->mutablePixels());
                first.reset();
                return;
            }
            if (auto art = self.lock()) pixels = std::move(art->paintView(n, false)->mutablePixels());
        });
    v->keepMaker();
    v->holdAsDrawn();
    v->premultiplied();
    std::lock_guard lock(remakeMutex_);
    views_[n] = v;
    return v;
}

std::size_t StageArtwork::releaseViewPictures() {
    std::vector<std::shared_ptr<BitmapData>> views;
    {
        std::lock_guard lock(remakeMutex_);
        for (const auto& [n, v] : views_) views.push_back(v);
        held_.reset();
    }
    std::size_t bytes = 0;
    for (const auto& v : views) {
        const std::size_t size = std::size_t(v->width()) * std::size_t(v->height()) * 4;
        if (v->releasePixels()) bytes += size;
    }
    return bytes;
}

std::shared_ptr<BitmapData> StageArtwork::box(int n) {
    if (n != 1 && n != 2) return nullptr;
    auto it = boxes_.find(n);
    if (it != boxes_.end()) return it->second;
    // From the still image, which is kept only when the house view asks for it.
    std::shared_ptr<BitmapData> still = keptView(3);
    auto b = BoxPainter::box(still ? *still : *paintStill(), n == 2, kBoxW, kBoxH);
    releaseRecordings();
    boxes_[n] = b;
    return b;
}

std::shared_ptr<BitmapData> StageArtwork::bitmap(const std::string& name) {
    std::string k = key();
    std::string prefix = "parts_" + k + "_";
    int n = 0;
    if (name.starts_with(prefix) && StageBuilder::parsePlainInt(name.substr(prefix.size()), n))
        return partBitmap(n);
    prefix = "view_" + k + "_";
    if (name.starts_with(prefix) && StageBuilder::parsePlainInt(name.substr(prefix.size()), n))
        return view(n);
    prefix = "hako_" + k + "_";
    if (name.starts_with(prefix) && StageBuilder::parsePlainInt(name.substr(prefix.size()), n)) return box(n);
    return nullptr;
}

void StageArtwork::makeTrayImages() {
    if (trayImagesMade_) return;
    trayImagesMade_ = true;
    // The parts recorded again first when they are not held (their pictures share them), the
    // drawing's parsed form kept for the backdrop.
    auto held = source_->recordings();
    // Every picture, shadow and tray image at once on the band threads (each object, and each
    // recording, by one thread only); alongside, the backdrop's drawing parsed again and its
    // extent worked out, so that the finished object's clip is quick to make at the clear.
    onRenderThreads(partCount() + (backdrop_ ? 1 : 0), [this](int i) {
        if (i == partCount()) {
            backdrop_->inkBounds("backdrop");
            backdrop_->prepareHandle(1);
            return;
        }
        const Part& part = parts_[std::size_t(i)];
        if (part.image != part.number) return;
        part.bitmap->pixels();
        part.shadow->pixels();
        part.tray->pixels();
    });
    releaseRecordings();
    if (!backdrop_) source_->drawing->releaseHandles();
}

std::shared_ptr<const ClipSymbol> StageArtwork::clip(const std::string& name) {
    std::string k = key();
    if (name == "anser_" + k || name == "runner_" + k) makeTrayImages();
    if (name == "anser_" + k) return outline_;
    if (name == "runner_" + k) return strip_;
    if (name == "clear_" + k) return finished();
    return nullptr;
}

std::size_t StageArtwork::releasePictures() {
    std::size_t bytes = 0;
    for (auto& part : parts_) {
        if (part.image != part.number) continue;
        // The tray image is the picture itself when the picture fits the tray.
        for (const auto* b : {&part.shadow, &part.tray, &part.bitmap}) {
            const std::size_t size = std::size_t((*b)->width()) * std::size_t((*b)->height()) * 4;
            if ((*b)->releasePixels()) bytes += size;
        }
    }
    trayImagesMade_ = false;
    releaseRecordings();
    if (backdrop_) backdrop_->releaseHandles();
    return bytes;
}

std::vector<std::string> StageArtwork::names() const {
    std::string k = key();
    std::vector<std::string> out;
    for (int p = 1; p <= partCount(); ++p) out.push_back("parts_" + k + "_" + std::to_string(p));
    for (const char* c : {"anser_", "runner_", "clear_"}) out.push_back(c + k);
    for (int v = 1; v <= 3; ++v) out.push_back("view_" + k + "_" + std::to_string(v));
    for (int b = 1; b <= 2; ++b) out.push_back("hako_" + k + "_" + std::to_string(b));
    return out;
}
