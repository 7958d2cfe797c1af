#pragma once
// The registry through which every button and touch area gets its press, release, click, move,
// roll-out and roll-over handlers: one MyClick entry per display object, in order of creation,
// found by the object's identity. Scenes and pop-ups drop all of theirs with removeEventListenerAll.
//
// Entries hold their objects weakly: an entry whose object is gone is dropped at the next
// operation and never acts.
#include <memory>
#include <optional>
#include <vector>

#include "app/MyClick.h"

namespace platform {
class DisplayObject;
}

class MyClickManager {
  public:
    using Handler = MyClick::Handler;
    using Object = std::shared_ptr<platform::DisplayObject>;

    explicit MyClickManager(double commonDownMeido = 0);

    // Click: the handler runs on a release over the object after a press on it that no release,
    // roll-out or cancel has ended.
    void addEventListener(const Object& obj, Handler onClick);
    // Click on a clip that shows frame 2 while pressed and frame 1 otherwise (sent to frame 1 now).
    void addEventListener2(const Object& obj, Handler onClick);
    void addEventListenerDown(const Object& obj, Handler onPress);
    // Any release over the object, pressed or not.
    void addEventListenerUP(const Object& obj, Handler onRelease);
    void addEventListenerDownUp(const Object& obj, Handler onPress, Handler onClick);
    // Moves while pressed.
    void addEventListenerMove(const Object& obj, Handler onMove);
    // The pointer leaving the object while pressed.
    void addEventListenerOut(const Object& obj, Handler onRollOut);
    void addEventListenerOver(const Object& obj, Handler onRollOver);

    // Detaches and drops the object's entry.
    void removeEventListener(const Object& obj);
    // Detaches root's own entry (which stays, handler-less) and detaches and drops every entry
    // whose object lies inside root's display tree at this moment.
    void removeEventListenerAll(const Object& root);

    bool hitCheck(const Object& obj);
    void setKey(const Object& obj, int n);
    void setKeySUB(const Object& obj, int n);
    // Tags of the entry of the event's target (the innermost object hit); 0 without entry.
    int getKey(const platform::Event& e);
    int getKeySUB(const platform::Event& e);
    bool downCancel(const Object& obj);
    // Pressed, with the pointer on the object's drawn shape.
    bool is_down(const Object& obj);
    // The object of the first entry that is pressed while the pointer is off its drawn shape.
    Object searchUpErrorMC();
    // Resting brightness, applied at once.
    void setDefaultMeido(const Object& obj, double v);
    void setDownMeido(const Object& obj, double v);
    void setClickFlg(const Object& obj, bool enabled);
    std::optional<bool> getClickFlg(const Object& obj);
    void searchDownMC() {}
    void moveTimerStopAll() {}

    // The entry of an object (null when it has none).
    std::shared_ptr<MyClick> entryOf(const Object& obj);
    // Entries whose objects still exist, in list order.
    std::size_t size();

    double commonDownMeido;

  private:
    std::shared_ptr<MyClick> entry(const Object& obj);
    void prune();
    static bool isUnder(const platform::DisplayObject& obj, const platform::DisplayObject& root);

    std::vector<std::shared_ptr<MyClick>> clicks_;
};
