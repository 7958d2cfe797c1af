/*
 * Finds or creates the click entry of a display object and passes registrations, tags, brightness
 * and press queries on to it. Lookups by object go through entryOf, which first drops entries
 * whose object is gone and then compares pointers in a linear walk. Registrations and the key
 * setters create a missing entry, while the brightness and enable setters do nothing without one,
 * so they have to come after a call that creates it. The list keeps creation order, which decides
 * what searchUpErrorMC returns when several entries are pressed.
 */
#include "app/MyClickManager.h"

#include <algorithm>

#include "app/IFScene.h"
#include "app/Main.h"
#include "platform/app/Runtime.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"

namespace {

// The document object and the scenes keep their colours: pressing anywhere on a scene must not
// tint the whole screen.
bool keepsColours(const platform::DisplayObject& obj) {
    return obj.className() == Main::kClassName || dynamic_cast<const IFScene*>(&obj) != nullptr;
}

// Without a current runtime there is no pointer position and the answer is false: is_down then
// reports no press, and searchUpErrorMC takes any pressed entry as off its shape.
bool pointerOnShape(const platform::DisplayObject& obj) {
    platform::Runtime* rt = platform::Runtime::current();
    if (!rt) return false;
    const auto& stage = rt->stage();
    return obj.hitTestPoint(stage.mouseX, stage.mouseY, true);
}

}  // namespace

MyClickManager::MyClickManager(double commonDownMeido_) : commonDownMeido(commonDownMeido_) {}

void MyClickManager::prune() {
    std::erase_if(clicks_, [](const std::shared_ptr<MyClick>& c) { return c->expired(); });
}

std::shared_ptr<MyClick> MyClickManager::entryOf(const Object& obj) {
    prune();
    // Pruning has already run by now, so even a null lookup shortens the list.
    if (!obj) return nullptr;
    for (const auto& c : clicks_)
        if (c->object() == obj) return c;
    return nullptr;
}

std::shared_ptr<MyClick> MyClickManager::entry(const Object& obj) {
    if (!obj) return nullptr;
    if (auto c = entryOf(obj)) return c;
    // Whether the colours may change is decided once, here, and stays fixed for the life of the
    // entry.
    auto c = std::make_shared<MyClick>(obj, keepsColours(*obj));
    clicks_.push_back(c);
    return c;
}

std::size_t MyClickManager::size() {
    prune();
    return clicks_.size();
}

void MyClickManager::addEventListener(const Object& obj, Handler onClick) {
    if (auto c = entry(obj)) {
        c->setClick(std::move(onClick));
        // Written at each such registration, so a setDownMeido for this object must come after it
        // or its value is lost.
        c->meido = commonDownMeido;
    }
}

void MyClickManager::addEventListener2(const Object& obj, Handler onClick) {
    if (auto c = entry(obj)) {
        c->setClickPressedFrame(std::move(onClick));
        c->meido = commonDownMeido;
    }
}

void MyClickManager::addEventListenerDown(const Object& obj, Handler onPress) {
    if (auto c = entry(obj)) {
        c->setDown(std::move(onPress));
        c->meido = commonDownMeido;
    }
}

void MyClickManager::addEventListenerUP(const Object& obj, Handler onRelease) {
    // A plain release attaches no press responder, so no pressed brightness is set for it.
    if (auto c = entry(obj)) c->setUp(std::move(onRelease));
}

void MyClickManager::addEventListenerDownUp(const Object& obj, Handler onPress, Handler onClick) {
    if (auto c = entry(obj)) {
        c->setDownUp(std::move(onPress), std::move(onClick));
        c->meido = commonDownMeido;
    }
}

void MyClickManager::addEventListenerMove(const Object& obj, Handler onMove) {
    if (auto c = entry(obj)) c->setMove(std::move(onMove));
}

void MyClickManager::addEventListenerOut(const Object& obj, Handler onRollOut) {
    if (auto c = entry(obj)) c->setOut(std::move(onRollOut));
}

void MyClickManager::addEventListenerOver(const Object& obj, Handler onRollOver) {
    if (auto c = entry(obj)) c->setOver(std::move(onRollOver));
}

void MyClickManager::removeEventListener(const Object& obj) {
    auto c = entryOf(obj);
    if (!c) return;
    c->myRemoveEventListener();
    // c is a local copy, so the entry outlives its removal from the list until this method
    // returns.
    std::erase(clicks_, c);
}

// The walk starts at the parent, so an object does not count as being under itself.
// removeEventListenerAll relies on this to keep root's own entry.
bool MyClickManager::isUnder(const platform::DisplayObject& obj, const platform::DisplayObject& root) {
    for (const platform::DisplayObject* p = obj.parentRaw(); p; p = p->parentRaw())
        if (p == &root) return true;
    return false;
}

// Membership is read from the display tree as it is now: children already taken off root keep
// their entries, so call this before dismantling the tree.
void MyClickManager::removeEventListenerAll(const Object& root) {
    if (!root) return;
    prune();
    if (auto own = entryOf(root)) own->myRemoveEventListener();
    // Detaching calls no handler, so the list does not change under the walk except by it.
    for (std::size_t i = 0; i < clicks_.size();) {
        auto c = clicks_[i];
        auto o = c->object();
        if (o && isUnder(*o, *root)) {
            c->myRemoveEventListener();
            clicks_.erase(clicks_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            // Advance only when nothing was erased, since an erase moves the next entry into slot
            // i.
            ++i;
        }
    }
}

// True for an entry without handlers as well, such as one made by setKey or root's after
// removeEventListenerAll.
bool MyClickManager::hitCheck(const Object& obj) {
    return entryOf(obj) != nullptr;
}

void MyClickManager::setKey(const Object& obj, int n) {
    if (auto c = entry(obj)) c->key = n;
}

void MyClickManager::setKeySUB(const Object& obj, int n) {
    if (auto c = entry(obj)) c->key_sub = n;
}

int MyClickManager::getKey(const platform::Event& e) {
    // The target may be an untagged child: a press on a label inside a tagged button gives 0, not
    // the button's key.
    auto c = entryOf(e.target);
    return c ? c->key : 0;
}

int MyClickManager::getKeySUB(const platform::Event& e) {
    auto c = entryOf(e.target);
    return c ? c->key_sub : 0;
}

bool MyClickManager::downCancel(const Object& obj) {
    auto c = entryOf(obj);
    return c ? c->_downCancel() : false;
}

bool MyClickManager::is_down(const Object& obj) {
    auto c = entryOf(obj);
    // A non-null entry implies a non-null obj, so the dereference is reached only with a real
    // object.
    return c && c->down_flg == 1 && pointerOnShape(*obj);
}

// Reports the object and leaves its press as it is; ending it takes a separate downCancel.
MyClickManager::Object MyClickManager::searchUpErrorMC() {
    prune();
    for (const auto& c : clicks_) {
        auto o = c->object();
        if (o && c->down_flg == 1 && !pointerOnShape(*o)) return o;
    }
    return nullptr;
}

void MyClickManager::setDefaultMeido(const Object& obj, double v) {
    if (auto c = entryOf(obj)) {
        c->defMeido = v;
        // Takes effect even during a press, replacing the pressed brightness; the release then
        // restores this same value.
        c->meidoChange(v);
    }
}

void MyClickManager::setDownMeido(const Object& obj, double v) {
    if (auto c = entryOf(obj)) c->meido = v;
}

void MyClickManager::setClickFlg(const Object& obj, bool enabled) {
    // A press in progress is not cancelled by disabling: its release restores the look without
    // calling the click handler.
    if (auto c = entryOf(obj)) c->clickFlg = enabled;
}

std::optional<bool> MyClickManager::getClickFlg(const Object& obj) {
    auto c = entryOf(obj);
    // Keeps "no entry" apart from "entry disabled", which a plain false would merge.
    if (!c) return std::nullopt;
    return c->clickFlg;
}
