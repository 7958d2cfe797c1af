/*
 * Turns touches into scrolling of a container. The handlers only record state and move the
 * container during a drag; play_loop does the coasting, the return into the limits, the culling
 * and the meter update. mouseDownFlg, zeroFlg and loopMovementY link the two halves. Limits come
 * from checkMySize, which runs again after each entry, and motion goes through virtual axis
 * methods so that a subclass can use another axis. Nothing moves until _start has been called, and
 * _remove ends the object's use.
 */
#include "play/MyScroll.h"

#include <algorithm>
#include <cmath>

#include "app/IFScene.h"
#include "app/Main.h"
#include "app/MyClickManager.h"
#include "app/Utility.h"
#include "platform/app/Runtime.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/EventType.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/storage/Value.h"
#include "play/DepthManager.h"
#include "play/DummySprite.h"

namespace {

// Listener keys on the scene and the stage (owner: the scroller).
constexpr std::uintptr_t kSceneUp = 1, kSceneOut = 2, kStageLeave = 3;

// Zero counts as unset as well as NaN; _visibleCheck skips culling only when both view edges are
// unset.
bool unset(double v) {
    return std::isnan(v) || v == 0;
}

}  // namespace

// A virtual call in a constructor does not reach a subclass, so this one measures with the
// vertical checkMySize. The NoSizeCheck constructor lets a subclass run its own instead.
MyScroll::MyScroll(Container container, std::shared_ptr<MyClickManager> clicks)
    : MyScroll(std::move(container), std::move(clicks), NoSizeCheck{}) {
    checkMySize();
    if (TargetContainer) myHeight = platform::Value::doubleToInt(TargetContainer->height());
}

MyScroll::MyScroll(Container container, std::shared_ptr<MyClickManager> clicks, NoSizeCheck)
    : TargetContainer(std::move(container)),
      tgHitArea(std::make_shared<DummySprite>()),
      clicks_(std::move(clicks)) {
    if (!clicks_) {
        Main* hub = Main::getInstance();
        clicks_ = hub && hub->myClickManager ? hub->myClickManager : std::make_shared<MyClickManager>();
    }
    // Needs clicks_ to be set, because construct registers the container's handlers through it.
    construct();
}

MyScroll::~MyScroll() {
    detachListeners();
}

void MyScroll::construct() {
    if (!TargetContainer) return;
    // The listeners capture a raw this, so each one checks this token before touching the object.
    std::weak_ptr<int> life = life_;

    // The first scene at or above the container ends a press on any release or roll-out in it.
    for (platform::DisplayObject* p = TargetContainer.get(); p; p = p->parentRaw()) {
        if (!dynamic_cast<IFScene*>(p)) continue;
        // A scene that is not held by a shared_ptr (still being built) cannot be held weakly.
        if (auto scene = p->weak_from_this().lock()) {
            scene_ = scene;
            auto noTouch = [this, life](platform::Event& e) {
                if (life.lock()) _noTouch(&e);
            };
            scene->addEventListener(platform::events::MOUSE_UP, noTouch, {this, kSceneUp});
            scene->addEventListener(platform::events::ROLL_OUT, noTouch, {this, kSceneOut});
        }
        // Only the nearest scene is considered, even when it could not be held.
        break;
    }

    registerHandle(TargetContainer);

    std::shared_ptr<platform::Stage> stage = TargetContainer->stage();
    // A container that is not on the stage yet has no stage of its own, so the running one is
    // used.
    if (!stage)
        if (auto* rt = platform::Runtime::current()) stage = rt->stagePtr();
    if (stage) {
        stage_ = stage;
        stage->addEventListener(platform::events::MOUSE_LEAVE,
                                [this, life](platform::Event& e) {
                                    if (life.lock()) _mouseLeave(e);
                                },
                                {this, kStageLeave});
    }
}

// Used for the container and for extra handles alike, so a drag may begin on any of them. Release
// and roll-out both end the press.
void MyScroll::registerHandle(const Object& clip) {
    std::weak_ptr<int> life = life_;
    clicks_->addEventListenerMove(clip, [this, life](platform::Event& e) {
        if (life.lock()) _move(e);
    });
    clicks_->addEventListenerDown(clip, [this, life](platform::Event& e) {
        if (life.lock()) _tapDown(&e);
    });
    clicks_->addEventListenerUP(clip, [this, life](platform::Event& e) {
        if (life.lock()) _noTouch(&e);
    });
    clicks_->addEventListenerOut(clip, [this, life](platform::Event& e) {
        if (life.lock()) _noTouch(&e);
    });
}

// Drops the token first, so a listener that still fires does nothing. It reads TargetContainer,
// handlers and clicks_, so _remove must call it before clearing them. A second call, from the
// destructor after _remove, finds nothing left to detach.
void MyScroll::detachListeners() {
    life_.reset();
    if (auto scene = scene_.lock()) {
        scene->removeEventListener(platform::events::MOUSE_UP, {this, kSceneUp});
        scene->removeEventListener(platform::events::ROLL_OUT, {this, kSceneOut});
    }
    scene_.reset();
    if (auto stage = stage_.lock())
        stage->removeEventListener(platform::events::MOUSE_LEAVE, {this, kStageLeave});
    stage_.reset();
    if (clicks_) {
        if (TargetContainer) clicks_->removeEventListener(TargetContainer);
        for (const auto& h : handlers)
            if (h) clicks_->removeEventListener(h);
    }
}

void MyScroll::addRegistHandler(const Object& clip) {
    // An empty life_ means _remove has run and clicks_ is null, so registering would fail.
    if (!clip || !life_ || std::find(handlers.begin(), handlers.end(), clip) != handlers.end()) return;
    handlers.push_back(clip);
    registerHandle(clip);
}

void MyScroll::toUseDepthMeter(const Object& marker, const Object& track, const Object& upButton,
                               const Object& downButton) {
    if (!life_) return;
    if (depthManager) depthManager->_remove();
    depthManager = std::make_unique<DepthManager>(this, marker, track, clicks_);
    if (upButton && downButton) depthManager->addUpDownBtn(upButton, downButton);
}

void MyScroll::toEjectDepthMeter() {
    if (!depthManager) return;
    depthManager->_remove();
    depthManager.reset();
}

bool MyScroll::isMoving() const {
    return std::fabs(loopMovementY) > 5 || std::fabs(movementY) > 5;
}

double MyScroll::position() const {
    return TargetContainer ? TargetContainer->y : 0;
}

void MyScroll::setPosition(double p) {
    if (TargetContainer) TargetContainer->y = p;
}

double MyScroll::axisOf(const platform::DisplayObject& o) const {
    return o.y;
}

double MyScroll::extentOf(const platform::DisplayObject& o) const {
    return o.height();
}

// With limits -300 and 0, position -75 gives (-75 + 300) / 300 = 0.75. An overshoot to 30 gives
// 1.1, which the meter receives unclamped. The zero test also prevents a division by zero.
double MyScroll::rawFraction() const {
    if (DISTANCE == 0) return 1;
    return (position() - lowerLimit()) / DISTANCE;
}

double MyScroll::getNowPercent() const {
    return std::clamp(rawFraction(), 0.0, 1.0);
}

// The inverse of rawFraction: 0 puts the container at the lower limit, where the end of the
// contents shows, and 1 at the upper limit.
void MyScroll::OrderDepth(double fraction) {
    if (TargetContainer) setPosition(lowerLimit() + DISTANCE * fraction);
}

void MyScroll::_mouseLeave(platform::Event&) {
    mouseDownFlg = 0;
}

// loopMovementY is kept on purpose: it is the speed with which play_loop coasts from here.
void MyScroll::_noTouch(platform::Event*) {
    mouseDownFlg = 0;
}

void MyScroll::_tapDown(platform::Event* event) {
    // A repeated press before any drag keeps the first press point, so the 10 px threshold is
    // still measured from there.
    if (mouseDownFlg == 1) return;
    zeroFlg = 0;
    // Clearing both speeds makes a press stop a running coast or return.
    movementY = 0;
    loopMovementY = 0;
    click_Y = def_click_Y = event ? pointerAxis(*event) : 0;
    mouseDownFlg = 1;
}

// Pressed at 200, a move to 210 is ignored; a move to 211 switches to dragging, gives movementY =
// -11 and shifts the container by +11. Later moves count from the previous pointer position.
void MyScroll::_move(platform::Event& event) {
    if (!startFlg || !TargetContainer) return;
    double at = pointerAxis(event);
    if (mouseDownFlg == 1) {
        if (Utility::_abs2pt(def_click_Y, at) <= 10) return;
        mouseDownFlg = 3;
    }
    if (mouseDownFlg == 3) {
        movementY = click_Y - at;
        setPosition(position() - movementY);
        click_Y = def_click_Y = at;
        // movementY is old minus new, so the coasting speed takes the opposite sign to keep the
        // direction of the finger.
        if (zeroFlg == 0) loopMovementY = -movementY;
    }
}

void MyScroll::play_loop() {
    if (!startFlg || !TargetContainer) return;
    const double lo = lowerLimit(), hi = upperLimit();
    // Starts a return only when released and none is running. A container 80 px below the lower
    // limit gets speed 10, which the decay further down makes 9.2 in the same step.
    if (mouseDownFlg == 0 && zeroFlg == 0) {
        double p = position();
        if (p < lo) {
            loopMovementY = (lo - p) / 8;
            zeroFlg = 1;
        } else if (p > hi) {
            loopMovementY = (hi - p) / 8;
            zeroFlg = 2;
        }
    }
    if (loopMovementY != 0 && mouseDownFlg == 0) {
        // After a last drag delta under 1 px the flag is dropped, so the next step takes one
        // eighth of the remaining gap. Otherwise the first speed goes on decaying until the limit
        // is reached.
        if (std::trunc(movementY) == 0) {
            movementY = 0;
            zeroFlg = 0;
        }
        loopMovementY *= 0.92;
        // Ends the decay, which would otherwise never reach exactly zero. A free coast at speed 10
        // stops on the 47th step.
        if (loopMovementY > -0.2 && loopMovementY < 0.2) {
            loopMovementY = 0;
            zeroFlg = 0;
        }
        setPosition(position() + loopMovementY);
        // A return that reaches or crosses its limit is set exactly on it, so it does not run on
        // into the range.
        if (zeroFlg == 2 && position() <= hi) {
            setPosition(hi);
            loopMovementY = 0;
            zeroFlg = 0;
        } else if (zeroFlg == 1 && position() >= lo) {
            setPosition(lo);
            loopMovementY = 0;
            zeroFlg = 0;
        }
    }
    _visibleCheck();
    synchroMeters(rawFraction());
}

void MyScroll::synchroMeters(double fraction) {
    if (depthManager) depthManager->synchroDepth(fraction);
}

void MyScroll::_visibleCheck() {
    if (!TargetContainer) return;
    const double p = position();
    // Culling is redone only after the position has changed since the last check.
    if (p == TargetMementoY || (unset(viewMin()) && unset(viewMax()))) return;
    TargetMementoY = p;

    // The container holds its entries and one child more (the hit area); when the count no longer
    // matches, the list is rebuilt from the children, hit-area sprites aside.
    auto listed =
        std::count_if(containsObject.begin(), containsObject.end(), [](const Object& o) { return o; });
    if (listed != TargetContainer->numChildren() - 1) {
        std::vector<Object> current;
        for (const auto& c : TargetContainer->children())
            if (!std::dynamic_pointer_cast<DummySprite>(c)) current.push_back(c);
        // Objects that stay listed keep their recorded heights.
        std::vector<double> heights;
        // A child that was not listed before gets height 0, so an entry stacked after it starts
        // from its y.
        for (const auto& c : current) {
            auto at = std::find(containsObject.begin(), containsObject.end(), c);
            auto k = static_cast<std::size_t>(at - containsObject.begin());
            heights.push_back(at != containsObject.end() && k < heightArray.size() ? heightArray[k] : 0);
        }
        containsObject = std::move(current);
        heightArray = std::move(heights);
    }

    const double near = viewMin(), far = viewMax();
    for (std::size_t i = 0; i < containsObject.size(); ++i) {
        const auto& o = containsObject[i];
        // Only movie clips are culled; other children and the one named _area keep their
        // visibility.
        if (!o || !std::dynamic_pointer_cast<platform::MovieClip>(o) || o->name == "_area") continue;
        if (!passesRule(i)) {
            o->visible = false;
            continue;
        }
        // Adding the container's position brings the item into the parent's coordinates, to
        // compare with the mask's edges. With a view of 0 to 400 and size 100, items from -100 to
        // 500 stay shown.
        const double at = axisOf(*o) + p, size = extentOf(*o);
        o->visible = !(at + size < near || at - size > far);
    }
}

void MyScroll::checkMySize() {
    if (!TargetContainer) return;
    if (tgHitArea) {
        // The old hit area goes before measuring, so its former size does not enter the new one.
        tgHitArea->_remove();
        auto own = TargetContainer->getBounds(TargetContainer.get());
        tgHitArea->_start(TargetContainer, own.x, own.y, own.width, std::max(own.height, MIN_HIT_SIZE), 0);
        isMinimum = own.height < MIN_HIT_SIZE;
    }
    auto b = TargetContainer->getBounds(TargetContainer->parentRaw());
    const double p = TargetContainer->y;
    // Distances from the container's origin to the two edges of its contents; they turn edge
    // positions into origin positions.
    const int above = Utility::_abs2pt(b.top(), p), below = Utility::_abs2pt(p, b.bottom());
    MIN_Y = p - below;
    MAX_Y = p + above;
    // Contents reaching 300 either side of the origin under a mask from 0 to 400 give MIN_Y = 400
    // - 300 = 100 and MAX_Y = 0 + 300 = 300. At 300 the contents' top meets the mask's top, at 100
    // the bottoms meet.
    if (const auto& m = TargetContainer->mask) {
        auto mb = m->getBounds(m->parentRaw());
        VIEW_AREA_MIN_Y = mb.top();
        VIEW_AREA_MAX_Y = mb.bottom();
        MIN_Y = mb.bottom() - below;
        MAX_Y = mb.top() + above;
    }
    // Contents shorter than the mask would give crossed limits; they are pinned where they are,
    // with DISTANCE 0.
    if (MAX_Y < MIN_Y) MIN_Y = MAX_Y = p;
    DISTANCE = MAX_Y - MIN_Y;
}

int MyScroll::enter(const Object& item, double x) {
    if (!TargetContainer || !item) return -1;
    // Listed twice, an item would be laid out and culled twice.
    if (std::find(containsObject.begin(), containsObject.end(), item) != containsObject.end()) return -1;
    // Listing comes after addChild, so a refused item leaves the list as it was.
    if (!TargetContainer->addChild(item)) return -1;
    if (x != 0) item->x = x;
    auto slot = std::find(containsObject.begin(), containsObject.end(), nullptr);
    int i = static_cast<int>(slot - containsObject.begin());
    if (slot == containsObject.end())
        containsObject.push_back(item);
    else
        *slot = item;
    // Callers write heightArray at the returned index, so it must be at least as long as the list.
    if (heightArray.size() < containsObject.size()) heightArray.resize(containsObject.size(), 0);
    return i;
}

// With an empty slot before it, or only _area in slot 0, an item is laid out as the first one.
int MyScroll::previousEntry(int i) const {
    int prev = i - 1;
    if (prev < 0 || !containsObject[static_cast<std::size_t>(prev)]) return -1;
    if (prev == 0 && containsObject[0]->name == "_area") return -1;
    return prev;
}

// The new item may change the extent, so limits are measured before the container is moved to the
// lower one.
bool MyScroll::finishEntry() {
    checkMySize();
    OrderDepth(0);
    return true;
}

// Stacks items by their centres. With myHeight 400 and heights of 100, the first lands at -200 +
// 50 = -150 and the second at -150 + 50 + 50 = -50.
bool MyScroll::_entry(const Object& item, double height, double, double x) {
    int i = enter(item, x);
    if (i < 0) return false;
    const double h = height > 0 ? height : item->height();
    heightArray[static_cast<std::size_t>(i)] = h;
    if (int prev = previousEntry(i); prev < 0)
        item->y = -myHeight / 2.0 + h / 2;
    else
        item->y = containsObject[static_cast<std::size_t>(prev)]->y +
                  heightArray[static_cast<std::size_t>(prev)] / 2 + h / 2;
    return finishEntry();
}

// Lays out pairs: an even index starts a new row, an odd one shares the y of its predecessor. Four
// items given height 100 land at -100, -100, 0 and 0.
bool MyScroll::_entry_y(const Object& item, double height, double, double x) {
    int i = enter(item, x);
    if (i < 0) return false;
    const double h = height > 0 ? height : item->height();
    heightArray[static_cast<std::size_t>(i)] = h;
    if (int prev = previousEntry(i); prev < 0)
        item->y = height > 0 ? -h : -myHeight / 2.0 + h / 2;
    else if (i % 2 == 0)
        item->y = containsObject[static_cast<std::size_t>(prev)]->y +
                  heightArray[static_cast<std::size_t>(prev)] / 2 + h / 2;
    else
        item->y = containsObject[static_cast<std::size_t>(prev)]->y;
    return finishEntry();
}

bool MyScroll::_entry_free(const Object& item, double height, double x, double y) {
    int i = enter(item, x);
    if (i < 0) return false;
    heightArray[static_cast<std::size_t>(i)] = std::max(height, 0.0);
    // Zero means no position given, so the item keeps its own y.
    if (y != 0) item->y = y;
    return finishEntry();
}

void MyScroll::destroyContainer() {
    for (auto& o : containsObject) {
        if (o && TargetContainer) TargetContainer->removeChild(o);
        // Slots are emptied, not erased, so enter refills them from the first. Listeners stay, and
        // the container can be filled again.
        o.reset();
    }
    MAX_Y = MIN_Y = 0;
}

// Entries stay children of the container; only the list is dropped. The container and clicks_ go
// last because the steps before still use them.
void MyScroll::_remove() {
    if (tgHitArea) tgHitArea->_remove();
    tgHitArea.reset();
    startFlg = false;
    mouseDownFlg = 0;
    click_Y = def_click_Y = movementY = loopMovementY = 0;
    zeroFlg = 0;
    TargetMementoY = 0;
    DISTANCE = 0;
    MIN_Y = MAX_Y = 0;
    toEjectDepthMeter();
    containsObject.clear();
    heightArray.clear();
    detachListeners();
    handlers.clear();
    TargetContainer.reset();
    clicks_.reset();
}
