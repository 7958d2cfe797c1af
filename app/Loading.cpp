/*
 * Frame scripts set at construction make the clip hide, show and remove itself as its playhead
 * moves; nothing here starts it playing.
 */
#include "app/Loading.h"

Loading::Loading() {
    addFrameScript(1, [this] {
        stop();
        visible = false;
        x = -3000;
    });
    addFrameScript(2, [this] {
        visible = true;
        x = 320;
        y = 560;
    });
    addFrameScript(kLastFrame, [this] {
        stop();
        removeFromParent();
    });
}

std::shared_ptr<platform::MovieClip> Loading::_in() const {
    return getChildByNameAs<platform::MovieClip>("_in");
}
