/*
 * Keeps the list of touches that are down and turns calls into closures on the runtime's input
 * queue. The list changes at the time of the call while the events go out at delivery, so whether
 * a touch was down is decided here and carried along as sendTouch. Hovering and leaving use the
 * same queue and so keep their place among the touches.
 */
#include "platform/backend/TouchInput.h"

#include <algorithm>

#include "platform/app/Runtime.h"

namespace platform {
namespace {

bool touchMode(const Stage& stage) {
    return stage.multitouchInputMode == Stage::MultitouchMode::TouchPoint;
}

}  // namespace

bool TouchInput::isDown(int id) const {
    return std::any_of(down_.begin(), down_.end(), [id](const Down& d) { return d.id == id; });
}

void TouchInput::touch(Phase phase, int id, double x, double y, bool primary, bool drivesPointer) {
    auto it = std::find_if(down_.begin(), down_.end(), [id](const Down& d) { return d.id == id; });
    bool touching = it != down_.end();
    bool sendTouch = true;
    switch (phase) {
        case Phase::Begin:
            if (touching) {
                // The rewritten phase also goes into the closure, so a repeated begin gives
                // pointerMove and not a second pointerDown.
                phase = Phase::Move;
                it->at = {x, y};
            } else {
                down_.push_back({id, {x, y}, primary});
            }
            break;
        case Phase::Move:
            if (touching) it->at = {x, y};
            sendTouch = touching;
            break;
        case Phase::End:
            if (touching) down_.erase(it);
            sendTouch = touching;
            break;
    }
    // The stage is held by shared_ptr so that it is still alive at delivery; the other values are
    // copies, as down_ may have changed by then.
    runtime_.queueInput([stage = runtime_.stagePtr(), phase, id, x, y, primary, drivesPointer,
                         sendTouch](InputDispatcher& in) {
        if (sendTouch && touchMode(*stage)) {
            switch (phase) {
                case Phase::Begin:
                    in.touchBegin(id, x, y, primary);
                    break;
                case Phase::Move:
                    in.touchMove(id, x, y, primary);
                    break;
                case Phase::End:
                    in.touchEnd(id, x, y, primary);
                    break;
            }
        }
        // Pointer events depend neither on sendTouch nor on the touch mode.
        if (!drivesPointer) return;
        switch (phase) {
            case Phase::Begin:
                in.pointerDown(x, y);
                break;
            case Phase::Move:
                in.pointerMove(x, y);
                break;
            case Phase::End:
                in.pointerUp(x, y);
                break;
        }
    });
}

void TouchInput::hover(double x, double y) {
    runtime_.queueInput([x, y](InputDispatcher& in) { in.pointerMove(x, y); });
}

void TouchInput::leave() {
    std::vector<Down> ended;
    // The swap empties down_ at once, so a later End for one of these ids sends no second
    // touchEnd.
    ended.swap(down_);
    runtime_.queueInput([stage = runtime_.stagePtr(), ended](InputDispatcher& in) {
        if (touchMode(*stage))
            for (const auto& d : ended) in.touchEnd(d.id, d.at.x, d.at.y, d.primary);
        in.pointerLeave();
    });
}

}  // namespace platform
