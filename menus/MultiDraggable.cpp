/*
 * Turns stage touches into changes of the widget's own transform. start() records the touch and
 * snapshots the transform and points through resync(); update() refreshes the moved point and
 * compares it with that snapshot. A drag is rebuilt from the snapshot each time, while a pinch
 * scales the current transform step by step using last_dist. _downQueue keeps the order of the
 * touches and _touches their latest points, so the two must change together.
 */
#include "menus/MultiDraggable.h"

#include <algorithm>
#include <cmath>

#include "platform/app/Runtime.h"
#include "platform/display/EventType.h"
#include "platform/display/Stage.h"

namespace {

// Pinch steps whose distance change is this or less are dropped.
constexpr double kDeadZone = 2;

}  // namespace

MultiDraggable::MultiDraggable(std::shared_ptr<platform::Stage> stage) {
    if (!stage)
        if (auto* rt = platform::Runtime::current()) stage = rt->stagePtr();
    if (!stage) return;
    stage_ = stage;
    // The handler captures this, so the subscription must not outlive the widget. start() is
    // virtual, so a derived override receives the event.
    begin_ = stage->subscribe(platform::events::TOUCH_BEGIN, [this](platform::Event& e) { start(e); });
}

MultiDraggable::~MultiDraggable() {
    detachStage();
}

void MultiDraggable::detachStage() {
    begin_.reset();
    stopListeningMoves();
    stage_.reset();
}

void MultiDraggable::listenMoves() {
    auto stage = stage_.lock();
    if (!stage) return;
    // A subscription still active is kept, so a repeated call does not make one event run its
    // handler twice.
    if (!move_.active())
        move_ = stage->subscribe(platform::events::TOUCH_MOVE, [this](platform::Event& e) { update(e); });
    if (!end_.active())
        end_ = stage->subscribe(platform::events::TOUCH_END, [this](platform::Event& e) { end(e); });
}

void MultiDraggable::stopListeningMoves() {
    move_.reset();
    end_.reset();
}

void MultiDraggable::play_loop() {}

std::optional<platform::Point> MultiDraggable::heldPoint(std::size_t index) const {
    if (index >= _downQueue.size()) return std::nullopt;
    auto it = _touches.find(_downQueue[index]);
    if (it == _touches.end()) return std::nullopt;
    return it->second;
}

std::optional<platform::Point> MultiDraggable::p0() const {
    return heldPoint(0);
}

std::optional<platform::Point> MultiDraggable::p1() const {
    return heldPoint(1);
}

void MultiDraggable::start(platform::Event& event) {
    // Tested before the push below, while an empty queue still means that this is the first held
    // touch.
    if (_downQueue.empty()) listenMoves();
    // A begin of a touch already held only updates its point (it is not counted twice).
    if (!isHeld(event.touchPointID)) _downQueue.push_back(event.touchPointID);
    _touches[event.touchPointID] = {event.stageX, event.stageY};
    // Must follow the storing of the point, or the snapshot would lack the new finger.
    resync();
    // Makes the next pinch move take its own distance as the base, so the gap between the fingers
    // at touch-down causes no jump in scale.
    if (_downQueue.size() >= 2) lastDistUpdateFlg = 1;
}

void MultiDraggable::resync() {
    _downMatrix = transformMatrix();
    pts[0] = p0();
    pts[1] = p1();
}

void MultiDraggable::update(platform::Event& event) {
    auto it = _touches.find(event.touchPointID);
    if (it == _touches.end()) return;
    it->second = {event.stageX, event.stageY};
    pts[2] = p0();
    pts[3] = p1();

    // The finger's travel in the parent's space, so that the picture follows it on screen.
    MatrixHelper::TouchPoints local;
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (pts[i]) local[i] = toParentSpace(*pts[i]);
    if (auto slide = MatrixHelper::deltaMatrixArray(local)) {
        // The slide is the whole travel since the snapshot, not the last step, so it is applied to
        // _downMatrix: a start at tx 100 and a finger gone from 50 to 80 gives 130 however many
        // moves came between.
        applyMatrix(_downMatrix.then(*slide));
        return;
    }
    if (!pts[0] || !pts[1] || !pts[2] || !pts[3]) return;

    double dist = platform::Point::distance(*pts[2], *pts[3]);
    if (lastDistUpdateFlg == 1) {
        lastDistUpdateFlg = 0;
        last_dist = dist;
    }
    if (_forcedCenter) {
        _center = *_forcedCenter;
    } else {
        // The midpoint of the fingers where the snapshot caught them, not where they are now,
        // taken back through the current transform into the widget's space.
        platform::Point mid{(pts[0]->x + pts[1]->x) / 2, (pts[0]->y + pts[1]->y) / 2};
        _center = transformMatrix().inverted().transformPoint(toParentSpace(mid));
    }
    new_dist = dist;
    if (new_dist == last_dist) return;
    double delta = new_dist - last_dist;
    // Advanced even when the step is then dropped, so small steps do not add up: 100, 101.5, 103
    // scales nothing.
    last_dist = new_dist;
    if (std::fabs(delta) <= kDeadZone) return;

    platform::Matrix m = transformMatrix();
    platform::Point before = m.transformPoint(_center);
    double a0 = m.a;
    // A spread of 10 at speed 1 gives a factor of 1.1.
    double f = 1 + delta / 100 * SCALE_SPEED;
    m.a *= f;
    m.d *= f;
    m.tx *= f;
    m.ty *= f;
    double lo = std::min(SCALE_MIN_OVER, SCALE_MAX_OVER);
    m.a = std::clamp(m.a, lo, SCALE_MAX_OVER);
    m.d = std::clamp(m.d, lo, SCALE_MAX_OVER);
    platform::Point after = m.transformPoint(_center);
    // Puts the centre back where it was, whatever the clamp did to the factor. With scale 1, tx 0
    // and centre x 100, a factor of 1.1 moves it to 110, so tx becomes -10.
    m.tx += before.x - after.x;
    m.ty += before.y - after.y;
    applyMatrix(m);
    // The change after clamping: 0 once the scale is held at a limit, negative when the picture
    // shrank.
    scaleHenka = m.a - a0;
}

void MultiDraggable::end(platform::Event& event) {
    // Only the end of a held touch ends the gesture.
    if (!isHeld(event.touchPointID)) return;
    // A finger still down is forgotten too, and does nothing more until a new touch-begin.
    touchReset();
}

void MultiDraggable::touchReset() {
    _downQueue.clear();
    _touches.clear();
    stopListeningMoves();
}

platform::Point MultiDraggable::toParentSpace(platform::Point stagePoint) const {
    if (auto* p = parentRaw()) return p->globalToLocal(stagePoint);
    return stagePoint;
}

void MultiDraggable::applyMatrix(const platform::Matrix& m) {
    // b and c are not copied, which is enough because the matrices passed in carry no rotation.
    x = m.tx;
    y = m.ty;
    scaleX = m.a;
    scaleY = m.d;
}
