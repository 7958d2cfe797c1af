/*
 * Keeps one sprite on top of the stage it was last attached to, and converts between device-screen
 * and stage measurements. attach makes or reuses the sprite and starts a poller that calls raise,
 * which restores its place. The geometry methods leave the sprite alone and build on visibleArea.
 */
#include "platform/ext/OverlayLayer.h"

#include <algorithm>

#include "platform/app/Runtime.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/net/RuntimePoller.h"

namespace platform::ext {
namespace {
struct LayerState {
    std::weak_ptr<Stage> stage;
    std::shared_ptr<Sprite> layer;
    RuntimePoller poller{[] { OverlayLayer::raise(); }};
};
LayerState& state() {
    static LayerState s;
    return s;
}
}  // namespace

std::shared_ptr<Sprite> OverlayLayer::attach() {
    Runtime* rt = Runtime::current();
    if (!rt) return nullptr;
    return attach(rt->stagePtr());
}

std::shared_ptr<Sprite> OverlayLayer::attach(const std::shared_ptr<Stage>& stage) {
    if (!stage) return nullptr;
    LayerState& s = state();
    // The state holds one stage at a time, so another stage, or the end of the old one, leads to a
    // new sprite.
    if (s.stage.lock() != stage || !s.layer) {
        s.layer = std::make_shared<Sprite>();
        s.layer->name = "sdkOverlay";
        s.layer->mouseEnabled = false;
        s.stage = stage;
        stage->addChild(s.layer);
        s.poller.release();
    }
    s.poller.ensure();
    raise();
    return s.layer;
}

void OverlayLayer::raise() {
    LayerState& s = state();
    auto stage = s.stage.lock();
    if (!stage || !s.layer) return;
    if (s.layer->parentRaw() != stage.get()) {
        stage->addChild(s.layer);
        return;
    }
    int last = stage->numChildren() - 1;
    if (stage->getChildIndex(s.layer) != last) stage->setChildIndex(s.layer, last);
}

bool OverlayLayer::active() {
    LayerState& s = state();
    if (!s.layer || s.stage.expired()) return false;
    for (const auto& child : s.layer->children())
        if (child->visible) return true;
    return false;
}

Rectangle OverlayLayer::visibleArea() {
    Runtime* rt = Runtime::current();
    if (!rt) return {0, 0, 640, 1120};
    Stage& stage = rt->stage();
    double sw = stage.stageWidth(), sh = stage.stageHeight();
    double dw = rt->device().screenResolutionX, dh = rt->device().screenResolutionY;
    // Written as negated comparisons so that NaN sizes fall back as well.
    if (!(dw > 0) || !(dh > 0) || !(sw > 0) || !(sh > 0)) return {0, 0, sw, sh};
    // For a 640 x 1120 stage on a 1080 x 2340 screen the scale is min(1.6875, 2.089) = 1.6875. The
    // area is then 640 wide and about 1386.7 high, starting at y = -133.3.
    double scale = std::min(dw / sw, dh / sh);
    double w = dw / scale, h = dh / scale;
    return {(sw - w) / 2, (sh - h) / 2, w, h};
}

Rectangle OverlayLayer::coverArea() {
    Rectangle v = visibleArea();
    if (Runtime* rt = Runtime::current()) v = v.unite(rt->stage().visibleArea());
    return v;
}

Rectangle OverlayLayer::pixelsToStage(const Rectangle& px) {
    Rectangle v = visibleArea();
    Runtime* rt = Runtime::current();
    double dw = rt ? rt->device().screenResolutionX : 0;
    double dh = rt ? rt->device().screenResolutionY : 0;
    if (!(dw > 0) || !(dh > 0)) return px;
    // With a 640 x 1120 stage and a 1080 x 2340 screen, pixel (540, 1170) maps to (320, 560), the
    // centre of both.
    double kx = v.width / dw, ky = v.height / dh;
    return {v.x + px.x * kx, v.y + px.y * ky, px.width * kx, px.height * ky};
}

double OverlayLayer::point() {
    // A visible width of 640 gives about 1.78 units a point.
    return visibleArea().width / 360.0;
}

}  // namespace platform::ext
