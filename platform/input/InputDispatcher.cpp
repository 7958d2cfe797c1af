/*
 * Turns raw pointer, touch and key input into events on the display tree. A pointer event first
 * stores the position on the stage, then settles roll-overs, and only then searches for its target
 * and bubbles from there up to the root. Touch events take the same search and bubbling but leave
 * the roll-over state alone; key events go straight to the stage. The objects under the pointer
 * are remembered weakly between events, so this memory keeps none of them alive.
 */
#include "platform/input/InputDispatcher.h"

#include <algorithm>
#include <unordered_set>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/EventType.h"

namespace platform {
namespace {

// One search for the object that takes a pointer event at global point g.
class HitSearch {
  public:
    // The whole tree is walked before the search because the owner of a hitArea or mask may sit
    // anywhere in it, even in a hidden branch. A new search is built for each hit test, so changes
    // to the tree are picked up.
    HitSearch(const Stage& stage, Point g) : g_(g) { collectStandIns(stage); }

    std::shared_ptr<DisplayObject> find(const std::shared_ptr<DisplayObject>& o,
                                        const Matrix& parentToGlobal) {
        if (!o->visible || standIns_.count(o.get())) return nullptr;
        // A mask that misses the point rules out the children as well, since they are not searched
        // after this return.
        if (!maskAllows(*o)) return nullptr;
        // Maps the object's local space to global space. A child at x 10 in a parent at x 100,
        // both unscaled, gets an offset of 110.
        Matrix m = o->transformMatrix().then(parentToGlobal);
        auto* c = dynamic_cast<DisplayObjectContainer*>(o.get());
        // With mouseChildren off the container answers for its subtree: a hit on a descendant
        // returns the container itself, and a miss or a disabled mouse returns nothing.
        if (c && !c->mouseChildren) {
            if (!o->mouseEnabled) return nullptr;
            return regionHit(*o, m) ? o : nullptr;
        }
        if (c) {
            const auto children = c->children();
            // Later children are drawn over earlier ones, so going backwards finds the topmost
            // first.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                if (auto t = find(*it, m)) return t;
        }
        // Tested after the children: a container with its own mouse disabled still lets them be
        // hit.
        if (!o->mouseEnabled) return nullptr;
        return ownHit(*o, m) ? o : nullptr;
    }

  private:
    void collectStandIns(const DisplayObject& o) {
        if (o.hitArea) standIns_.insert(o.hitArea.get());
        if (o.mask) standIns_.insert(o.mask.get());
        if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o))
            for (const auto& child : c->children()) collectStandIns(*child);
    }

    bool maskAllows(const DisplayObject& o) const {
        return !o.mask || o.mask->hitTestPoint(g_.x, g_.y, true);
    }

    // The object's own hit region: its hitArea's shape where that stands, else its own content.
    bool ownHit(const DisplayObject& o, const Matrix& m) const {
        // The hitArea is tested with the global point, as it may hang elsewhere in the tree and
        // have another matrix than the owner.
        if (o.hitArea) return o.hitArea->hitTestPoint(g_.x, g_.y, true);
        // With an offset of 110 and no scaling, global x 130 becomes local x 20.
        Point local = m.inverted().transformPoint(g_);
        return o.hitTestContent(local.x, local.y);
    }

    // Visible parts of o's subtree (descendants' mouse flags do not matter). A hitArea replaces the
    // owner's content, and its children too when the owner takes no children's hits.
    bool regionHit(const DisplayObject& o, const Matrix& m) const {
        if (ownHit(o, m)) return true;
        auto* c = dynamic_cast<const DisplayObjectContainer*>(&o);
        // Reached when the object's own region missed. With a hitArea and mouseChildren off that
        // miss is final; otherwise the children may still supply the hit.
        if (!c || (o.hitArea && !c->mouseChildren)) return false;
        for (const auto& child : c->children()) {
            if (!child->visible || standIns_.count(child.get()) || !maskAllows(*child)) continue;
            if (regionHit(*child, child->transformMatrix().then(m))) return true;
        }
        return false;
    }

    Point g_;
    std::unordered_set<const DisplayObject*> standIns_;
};

}  // namespace

InputDispatcher::InputDispatcher(std::shared_ptr<Stage> stage) : stage_(std::move(stage)) {}

// The search starts at the stage's children, so the result is null over empty stage, where
// targetAt() puts the stage itself. updateRollOver() needs that null to tell that nothing is under
// the pointer.
std::shared_ptr<DisplayObject> InputDispatcher::hitTest(const std::shared_ptr<Stage>& stage, double x,
                                                        double y) {
    if (!stage) return nullptr;
    HitSearch search(*stage, {x, y});
    const Matrix stageMatrix = stage->transformMatrix();
    const auto children = stage->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto t = search.find(*it, stageMatrix)) return t;
    return nullptr;
}

std::shared_ptr<DisplayObject> InputDispatcher::targetAt(double x, double y) const {
    auto hit = hitTest(stage_, x, y);
    return hit ? hit : std::static_pointer_cast<DisplayObject>(stage_);
}

void InputDispatcher::pointerDown(double x, double y) {
    // Set before dispatching, so MOUSE_DOWN and the roll events it causes carry buttonDown true;
    // pointerUp() clears it first in the same way.
    down_ = true;
    pointerEvent(events::MOUSE_DOWN, x, y);
}

void InputDispatcher::pointerMove(double x, double y) {
    pointerEvent(events::MOUSE_MOVE, x, y);
}

void InputDispatcher::pointerUp(double x, double y) {
    down_ = false;
    pointerEvent(events::MOUSE_UP, x, y);
}

void InputDispatcher::pointerEvent(const char* type, double x, double y) {
    // A second owning reference, so the stage lives on while listeners run.
    auto keep = stage_;
    stage_->mouseX = x;
    stage_->mouseY = y;
    // Roll events go out before the event itself, and targetAt() below searches again, so a roll
    // listener that moves or hides an object affects who receives the event.
    updateRollOver(x, y);
    Event e(type, true);
    e.stageX = x;
    e.stageY = y;
    e.buttonDown = down_;
    dispatchBubbling(targetAt(x, y), e);
}

void InputDispatcher::pointerLeave() {
    auto keep = stage_;
    // Locked into strong references first, so objects destroyed since the last event drop out and
    // the rest live through the dispatch.
    std::vector<std::shared_ptr<DisplayObject>> before;
    for (const auto& w : over_)
        if (auto o = w.lock()) before.push_back(std::move(o));
    // Emptied before dispatching, so an input call made by a listener does not roll the same
    // objects out again.
    over_.clear();
    // Leaving brings no coordinates of its own, so the last pointer position stored on the stage
    // is used. down_ is left unchanged.
    for (const auto& o : before) dispatchRoll(o, events::ROLL_OUT, stage_->mouseX, stage_->mouseY);
    Event e(events::MOUSE_LEAVE);
    e.target = stage_;
    e.currentTarget = stage_;
    e.stageX = stage_->mouseX;
    e.stageY = stage_->mouseY;
    e.localX = e.stageX;
    e.localY = e.stageY;
    e.buttonDown = down_;
    stage_->dispatchEvent(e);
}

void InputDispatcher::touchBegin(int id, double x, double y, bool primary) {
    touchEvent(events::TOUCH_BEGIN, id, x, y, primary);
}

void InputDispatcher::touchMove(int id, double x, double y, bool primary) {
    touchEvent(events::TOUCH_MOVE, id, x, y, primary);
}

void InputDispatcher::touchEnd(int id, double x, double y, bool primary) {
    touchEvent(events::TOUCH_END, id, x, y, primary);
}

void InputDispatcher::touchEvent(const char* type, int id, double x, double y, bool primary) {
    // Touches are dropped in any other input mode; nothing here turns them into pointer events.
    if (stage_->multitouchInputMode != Stage::MultitouchMode::TouchPoint) return;
    auto keep = stage_;
    Event e(type, true);
    e.stageX = x;
    e.stageY = y;
    e.touchPointID = id;
    e.isPrimaryTouchPoint = primary;
    dispatchBubbling(targetAt(x, y), e);
}

bool InputDispatcher::keyDown(std::uint32_t keyCode) {
    return keyEvent(events::KEY_DOWN, keyCode);
}

bool InputDispatcher::keyUp(std::uint32_t keyCode) {
    return keyEvent(events::KEY_UP, keyCode);
}

bool InputDispatcher::keyEvent(const char* type, std::uint32_t keyCode) {
    // The local copy owns the stage during the dispatch, and no member is read afterwards.
    auto stage = stage_;
    Event e(type);
    e.keyCode = keyCode;
    e.target = stage;
    e.currentTarget = stage;
    stage->dispatchEvent(e);
    // True when a listener prevented the default, which tells the caller that the key was taken.
    return e.isDefaultPrevented();
}

void InputDispatcher::dispatchBubbling(const std::shared_ptr<DisplayObject>& target, Event& e) {
    std::vector<std::shared_ptr<DisplayObject>> path;
    // The route is fixed before the first listener runs, so removing or reparenting an object
    // midway neither changes who is visited nor frees an object on the path.
    for (std::shared_ptr<DisplayObject> o = target; o; o = o->parent()) path.push_back(o);
    e.target = target;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto& o = path[i];
        e.currentTarget = o;
        e.phase = i == 0 ? Event::Phase::Target : Event::Phase::Bubbling;
        // Computed afresh for each object, because localX and localY are relative to the one now
        // handling the event, while stageX and stageY stay the same.
        Point local = o->globalToLocal({e.stageX, e.stageY});
        e.localX = local.x;
        e.localY = local.y;
        o->dispatchEvent(e);
        // Checked after the object's own dispatch, so stopping keeps the event from the ancestors
        // still to come.
        if (e.propagationStopped()) break;
    }
}

void InputDispatcher::dispatchRoll(const std::shared_ptr<DisplayObject>& object, const char* type, double x,
                                   double y) {
    Event e(type);
    e.target = object;
    e.currentTarget = object;
    e.stageX = x;
    e.stageY = y;
    Point local = object->globalToLocal({x, y});
    e.localX = local.x;
    e.localY = local.y;
    e.buttonDown = down_;
    object->dispatchEvent(e);
}

void InputDispatcher::updateRollOver(double x, double y) {
    std::vector<std::shared_ptr<DisplayObject>> now;
    // Lists the hit object and its ancestors, innermost first, without the stage, which therefore
    // gets no roll events from here.
    for (std::shared_ptr<DisplayObject> o = hitTest(stage_, x, y); o && o != stage_; o = o->parent())
        now.push_back(o);
    std::vector<std::shared_ptr<DisplayObject>> before;
    for (const auto& w : over_)
        if (auto o = w.lock()) before.push_back(std::move(o));
    // Stored before any dispatch, so a nested call from a listener compares with the new list
    // rather than the old one.
    over_.assign(now.begin(), now.end());

    auto in = [](const std::vector<std::shared_ptr<DisplayObject>>& list,
                 const std::shared_ptr<DisplayObject>& o) {
        return std::find(list.begin(), list.end(), o) != list.end();
    };
    // Moving from a button to the bare part of its panel, before is button, panel and now is
    // panel: the button alone rolls out, and the panel gets nothing.
    for (const auto& o : before)
        if (!in(now, o)) dispatchRoll(o, events::ROLL_OUT, x, y);
    // Walked backwards, so an ancestor rolls over before its descendants; roll-outs above run from
    // the innermost outwards.
    for (auto it = now.rbegin(); it != now.rend(); ++it)
        if (!in(before, *it)) dispatchRoll(*it, events::ROLL_OVER, x, y);
}

}  // namespace platform
