#pragma once
// One entry of the click registry: the touch handlers of one display object, its press state and
// its press brightness. The entry listens to the object's pointer events through six responders,
// each attached at most once per event, and decides from its press state which handler to call.
//
// The entry holds its object weakly, so it never keeps it alive; its responders are held by
// subscriptions and weak-bound, so one that runs after the entry was detached or dropped does
// nothing.
#include <array>
#include <functional>
#include <memory>

#include "platform/core/Subscription.h"
#include "platform/display/Event.h"

namespace platform {
class DisplayObject;
}

class MyClick : public std::enable_shared_from_this<MyClick> {
  public:
    using Handler = std::function<void(platform::Event&)>;

    // `meidoChangeNg`: the object is the document object or a scene; its colours are never changed.
    MyClick(const std::shared_ptr<platform::DisplayObject>& obj, bool meidoChangeNg);
    ~MyClick();
    MyClick(const MyClick&) = delete;
    MyClick& operator=(const MyClick&) = delete;

    // The registration kinds. Click, pressed-frame click, press, release and press-and-click set
    // the two flags and replace each other; move, roll-out and roll-over add to what is there.
    void setClick(Handler onClick);
    void setClickPressedFrame(Handler onClick);
    void setDown(Handler onPress);
    void setUp(Handler onRelease);
    void setDownUp(Handler onPress, Handler onClick);
    void setMove(Handler onMove);
    void setOut(Handler onRollOut);
    void setOver(Handler onRollOver);

    // Drops every handler and flag and takes the responders off the object. A press in progress is
    // forgotten (as a cancel), so a later registration does not inherit it.
    void myRemoveEventListener();
    // Ends a press without calling a handler; false when the entry is not pressed.
    bool _downCancel();
    // Replaces the object's colour transform by the brightness v (-1 darker .. 0 natural .. 1
    // lighter), keeping its opacity; nothing for the document object, a scene, or opacity 0.
    void meidoChange(double v);

    // The object, or null once it is gone.
    std::shared_ptr<platform::DisplayObject> object() const { return obj.lock(); }
    bool expired() const { return obj.expired(); }

    int down_flg = 0;
    double meido = 0;
    double defMeido = 0;
    bool clickFlg = true;
    int downEventFlg = 0;
    Handler setFunc1, setFunc2, setFunc3, setFunc4, setFunc5;
    bool func1Flg = false, func2Flg = false, func3Flg = false, func4Flg = false, func5Flg = false;
    int downFrameNextFlg = 0;
    std::weak_ptr<platform::DisplayObject> obj;
    int key = 0;
    int key_sub = 0;
    const bool meido_change_ng;

  private:
    enum Responder { MouseDown = 1, MouseUp, MouseUp2, MouseMove, RollOut, RollOver };
    void attach(Responder which);
    void attachPressResponders();
    void respond(Responder which, platform::Event& e);

    void _mouse_down(platform::Event& e);
    void _mouse_up(platform::Event& e);
    void _mouse_up2(platform::Event& e);
    void _mouse_move(platform::Event& e);
    void _roll_out(platform::Event& e);
    void _roll_over(platform::Event& e);
    // The pressed-frame kind shows frame 2 while pressed and frame 1 otherwise.
    void showPressedFrame(bool pressed);
    static void call(const Handler& handler, platform::Event& e);

    // One subscription per responder on the object's events (index by Responder).
    std::array<platform::Subscription, RollOver + 1> responders_;
};
