#include "app/FrameScripts.h"

#include <initializer_list>

#include "app/LanguageManager.h"
#include "app/LanguageType.h"
#include "app/Main.h"
#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"

namespace {

using platform::MovieClip;

void setShown(platform::DisplayObjectContainer* holder, std::initializer_list<const char*> names,
              bool shown) {
    if (!holder) return;
    for (const char* n : names)
        if (auto c = holder->getChildByName(n)) c->visible = shown;
}

// The band's buttons stand inside its `_obi`.
platform::DisplayObjectContainer* band(MovieClip& clip) {
    auto obi = clip.getChildByNameAs<platform::DisplayObjectContainer>("_obi");
    return obi ? obi.get() : nullptr;
}

void setBandButtons(MovieClip& clip, bool shown) {
    setShown(band(clip), {"otoBtn", "resetBtn"}, shown);
}

void setHouseFront(MovieClip& clip, bool shown) {
    setShown(&clip, {"ie_1", "ie_2", "ie_3", "ie_4", "ie_5", "ie_6"}, shown);
}

std::string languageType() {
    Main* main = Main::getInstance();
    if (main && main->languageManager) return main->languageManager->langType;
    return LanguageType::ENGLISH;
}

}  // namespace

void FrameScripts::registerAll(platform::Library& library) {
    if (library.hasSymbolScripts(TITLE_ANIM)) return;  // already registered with this library
    // Title animation: the start event goes out once per launch, the first time frame 67 shows.
    library.addSymbolScript(TITLE_ANIM, kTitleEventFrame, [](MovieClip&) {
        Main* main = Main::getInstance();
        if (!main || main->firstFlg != 1) return;
        main->VorlinEvent("Basic", "start", "show");
        main->firstFlg = 0;
    });
    library.addSymbolScript(TITLE_ANIM, kTitleLastFrame, [](MovieClip& clip) { clip.stop(); });

    // Menu band: closed on 1 and 16 (sound and reset buttons hidden), open on 11.
    library.addSymbolScript(MENU_BAND, 1, [](MovieClip& clip) {
        clip.stop();
        setBandButtons(clip, false);
    });
    library.addSymbolScript(MENU_BAND, 2, [](MovieClip& clip) { setBandButtons(clip, true); });
    library.addSymbolScript(MENU_BAND, kBandOpenFrame, [](MovieClip& clip) { clip.stop(); });
    library.addSymbolScript(MENU_BAND, kBandLastFrame, [](MovieClip& clip) {
        clip.stop();
        setBandButtons(clip, false);
    });

    // House-opening animation: the front layers are hidden exactly while the house stands open.
    library.addSymbolScript(HOUSE_ANIM, 1, [](MovieClip& clip) { setHouseFront(clip, true); });
    library.addSymbolScript(HOUSE_ANIM, kHouseOpenFrame, [](MovieClip& clip) {
        setHouseFront(clip, false);
        clip.stop();
    });
    library.addSymbolScript(HOUSE_ANIM, 29, [](MovieClip& clip) { setHouseFront(clip, true); });
    library.addSymbolScript(HOUSE_ANIM, kHouseLastFrame, [](MovieClip& clip) { clip.stop(); });

    // Caution text: rests on the frame of the language in use.
    library.addSymbolScript(CAUTION_TEXT, 1, [](MovieClip& clip) { clip.gotoAndStop(languageType()); });

    // Layout guides never show.
    library.addSymbolScript(GUIDE_600x500, 1, [](MovieClip& clip) { clip.visible = false; });
    library.addSymbolScript(GUIDE_300x250, 1, [](MovieClip& clip) { clip.visible = false; });
    library.addSymbolScript(BACKGROUND_GUIDE_27, 1, [](MovieClip& clip) {
        clip.visible = false;
        clip.removeFromParent();
    });
    library.addSymbolScript(BACKGROUND_GUIDE_6, 1, [](MovieClip& clip) {
        clip.visible = false;
        clip.removeFromParent();  // nothing when it has no parent
    });
}
