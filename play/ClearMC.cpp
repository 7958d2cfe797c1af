#include "play/ClearMC.h"

#include "app/Main.h"
#include "platform/library/Library.h"

std::shared_ptr<ClearMC> ClearMC::create() {
    std::shared_ptr<ClearMC> mc;
    Main* m = Main::getInstance();
    if (m && m->library && m->library->has(kClassName)) {
        if (!m->library->isBound(kClassName))
            m->library->bindClass(kClassName, [] { return std::make_shared<ClearMC>(); });
        mc = m->library->createAs<ClearMC>(kClassName);
    }
    if (!mc) {
        mc = std::make_shared<ClearMC>();
        mc->finishInstantiation();
    }
    return mc;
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
        if (playFrom > 0)
            k->gotoAndPlay(playFrom);
        else
            k->stop();
    }
}
