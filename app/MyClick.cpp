/*
 * Turns the pointer events of one display object into handler calls, gated by a press flag. A
 * registration method stores its handler, sets the flags of its kind and attaches the responders
 * that kind depends on; from then on an event goes through respond to its responder. A press sets
 * down_flg and the pressed look, and a release, a roll-out or a cancel clears the flag again, so
 * clicks and moves depend on the press responders being attached. Press state is updated before a
 * handler is called, because the handler may detach the entry.
 */
#include "app/MyClick.h"

#include "platform/core/WeakBind.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/EventType.h"
#include "platform/display/MovieClip.h"

namespace {

// A release feeds two responders: 2 needs a press before it, 3 takes the release either way. Each
// has its own subscription slot, so the shared event does not make one displace the other.
const char* eventOf(int responder) {
    switch (responder) {
        case 1:
            return platform::events::MOUSE_DOWN;
        case 2:
        case 3:
            return platform::events::MOUSE_UP;
        case 4:
            return platform::events::MOUSE_MOVE;
        case 5:
            return platform::events::ROLL_OUT;
        default:
            return platform::events::ROLL_OVER;
    }
}

}  // namespace

MyClick::MyClick(const std::shared_ptr<platform::DisplayObject>& object, bool meidoChangeNg)
    : obj(object), meido_change_ng(meidoChangeNg) {}

// The responders' subscriptions go with the entry.
MyClick::~MyClick() = default;

// The entry must already be owned by a shared_ptr, since shared_from_this throws otherwise, so
// this cannot run from the constructor. If the object is gone, nothing is attached.
void MyClick::attach(Responder which) {
    auto o = obj.lock();
    if (!o) return;
    // Each responder is attached once, keeping its first place in the order.
    platform::Subscription& sub = responders_[which];
    if (sub.active()) return;
    sub = o->subscribe(eventOf(which),
                       platform::bindWeak(shared_from_this(), [which](MyClick& self, platform::Event& e) {
                           self.respond(which, e);
                       }));
}

void MyClick::attachPressResponders() {
    attach(MouseDown);
    attach(MouseUp);
    attach(RollOut);
}

void MyClick::respond(Responder which, platform::Event& e) {
    switch (which) {
        case MouseDown:
            _mouse_down(e);
            break;
        case MouseUp:
            _mouse_up(e);
            break;
        case MouseUp2:
            _mouse_up2(e);
            break;
        case MouseMove:
            _mouse_move(e);
            break;
        case RollOut:
            _roll_out(e);
            break;
        case RollOver:
            _roll_over(e);
            break;
    }
}

void MyClick::call(const Handler& handler, platform::Event& e) {
    // A copy: the handler may detach this entry (and so drop the function) while it runs.
    Handler fn = handler;
    // Calling an empty std::function would throw.
    if (fn) fn(e);
}

void MyClick::setClick(Handler onClick) {
    setFunc2 = std::move(onClick);
    func1Flg = false;
    func2Flg = true;
    downEventFlg = 0;
    attachPressResponders();
}

void MyClick::setClickPressedFrame(Handler onClick) {
    setClick(std::move(onClick));
    // Set before the call below, which returns at once unless this flag is 1.
    downFrameNextFlg = 1;
    showPressedFrame(false);
}

void MyClick::setDown(Handler onPress) {
    setFunc1 = std::move(onPress);
    func1Flg = true;
    func2Flg = false;
    downEventFlg = 1;
    attachPressResponders();
}

void MyClick::setUp(Handler onRelease) {
    setFunc2 = std::move(onRelease);
    func1Flg = false;
    func2Flg = true;
    attach(MouseUp2);
    attach(RollOut);
}

void MyClick::setDownUp(Handler onPress, Handler onClick) {
    setFunc1 = std::move(onPress);
    setFunc2 = std::move(onClick);
    func1Flg = true;
    func2Flg = true;
    downEventFlg = 1;
    attachPressResponders();
}

// Moves are passed on only while down_flg is 1, so the press responders are attached here too,
// although no press or click handler is set.
void MyClick::setMove(Handler onMove) {
    setFunc3 = std::move(onMove);
    func3Flg = true;
    attach(MouseMove);
    attachPressResponders();
}

void MyClick::setOut(Handler onRollOut) {
    setFunc4 = std::move(onRollOut);
    func4Flg = true;
    attach(RollOut);
}

void MyClick::setOver(Handler onRollOver) {
    setFunc5 = std::move(onRollOver);
    func5Flg = true;
    attach(RollOver);
}

void MyClick::myRemoveEventListener() {
    // A press in progress ends here: the object gets its resting look back and a later
    // registration on it starts unpressed.
    _downCancel();
    // Cleared after the cancel, which still needs downFrameNextFlg to send the clip back to frame
    // 1. The brightness values, clickFlg and the keys survive the removal.
    downEventFlg = 0;
    downFrameNextFlg = 0;
    setFunc1 = setFunc2 = setFunc3 = setFunc4 = setFunc5 = nullptr;
    func1Flg = func2Flg = func3Flg = func4Flg = func5Flg = false;
    for (auto& sub : responders_) sub.reset();
}

bool MyClick::_downCancel() {
    if (down_flg == 0) return false;
    down_flg = 0;
    meidoChange(defMeido);
    showPressedFrame(false);
    return true;
}

void MyClick::showPressedFrame(bool pressed) {
    if (downFrameNextFlg != 1) return;
    if (auto clip = std::dynamic_pointer_cast<platform::MovieClip>(obj.lock()))
        clip->gotoAndStop(pressed ? 2 : 1);
}

void MyClick::meidoChange(double v) {
    auto o = obj.lock();
    if (!o || meido_change_ng || o->alpha == 0) return;
    platform::ColorTransform ct;
    if (v < 0) {
        // Darkening scales towards black: v = -0.3 leaves 70% of each channel.
        ct.redMultiplier = ct.greenMultiplier = ct.blueMultiplier = 1 + v;
    } else {
        // Lightening scales towards white: at v = 0.2 a channel of 100 becomes 100 * 0.8 + 51 =
        // 131, while 255 stays 255.
        ct.redMultiplier = ct.greenMultiplier = ct.blueMultiplier = 1 - v;
        ct.redOffset = ct.greenOffset = ct.blueOffset = 255 * v;
    }
    // The opacity stays what it was.
    ct.alphaMultiplier = o->colorTransform.alphaMultiplier;
    ct.alphaOffset = o->colorTransform.alphaOffset;
    o->colorTransform = ct;
}

void MyClick::_mouse_down(platform::Event& e) {
    if (!clickFlg) return;
    down_flg = 1;
    meidoChange(meido);
    showPressedFrame(true);
    // Comes last: if the handler removes the registration, the removal finds the press recorded
    // and can undo its look.
    if (downEventFlg == 1) call(setFunc1, e);
}

void MyClick::_mouse_up(platform::Event& e) {
    if (down_flg == 0) return;
    down_flg = 0;
    meidoChange(defMeido);
    showPressedFrame(false);
    // clickFlg is read here and not at the top, so an entry disabled during a press still gets its
    // resting look back but runs no click.
    if (func2Flg && clickFlg) call(setFunc2, e);
}

void MyClick::_mouse_up2(platform::Event& e) {
    if (clickFlg) call(setFunc2, e);
}

void MyClick::_mouse_move(platform::Event& e) {
    if (down_flg == 1 && func3Flg) call(setFunc3, e);
}

void MyClick::_roll_out(platform::Event& e) {
    if (down_flg == 0) return;
    down_flg = 0;
    // With neither a press nor a click handler set, the press just ends, without a change of look
    // or a roll-out call.
    if (!func1Flg && !func2Flg) return;
    meidoChange(defMeido);
    showPressedFrame(false);
    if (func4Flg) call(setFunc4, e);
}

void MyClick::_roll_over(platform::Event& e) {
    if (func5Flg) call(setFunc5, e);
}
