/*
 * Attaches the clear banner's behaviour to its timeline as frame scripts, two of which go through
 * one helper that finds the popper clips by name.
 */
#include "play/ClearMC.h"

#include "app/LibraryInstance.h"
#include "app/Main.h"
#include "platform/library/Library.h"

std::shared_ptr<ClearMC> ClearMC::create() {
    return createLibraryInstance<ClearMC>(kClassName);
}

ClearMC::ClearMC() {
    addFrameScript(1, [this] { poppers(false, 0); });
    addFrameScript(kPoppersFrame, [this] { poppers(true, kPopperStartFrame); });
    addFrameScript(kLastFrame, [this] { stop(); });
}

void ClearMC::poppers(bool shown, int playFrom) {
    for (const char* n : {"k1", "k2"}) {
        auto k = getChildByNameAs<platform::MovieClip>(n);
        if (!k) continue;
        k->visible = shown;
        // A start frame of 0 means rest: the popper stops where it is.
        if (playFrom > 0)
            k->gotoAndPlay(playFrom);
        else
            k->stop();
    }
}
