/*
 * Draws the clip's parts in code and hands the ad area and close button to the base class, which
 * does the showing and hiding. The overridden starts add only a log line to the base's result. The
 * constructor must have drawn ad_dummy before _ini, since the base takes the slot's 600 by 500
 * size from it.
 */
#include "ads/InterAdMC.h"

#include "platform/core/Log.h"
#include "platform/display/Sprite.h"

namespace {

std::shared_ptr<platform::Sprite> makeChild(const std::string& name) {
    auto s = std::make_shared<platform::Sprite>();
    s->name = name;
    return s;
}

}  // namespace

InterAdMC::InterAdMC(Main& main_, AdManager* adManager_, std::string url_)
    : BaseInterAdMC(main_, adManager_, std::move(url_)) {
    koukokuwaku = makeChild("koukokuwaku");
    koukokuwaku->graphics.beginFill(0x333333);
    koukokuwaku->graphics.drawRect(10, 270, 620, 530);
    koukokuwaku->graphics.endFill();
    ad_dummy = makeChild("ad_dummy");
    ad_dummy->graphics.beginFill(0xFFFFFF);
    ad_dummy->graphics.drawRect(0, 0, 600, 500);
    ad_dummy->graphics.endFill();
    ad_dummy->x = 20;
    ad_dummy->y = 310;
    close_btn = makeChild("close_btn");
    close_btn->graphics.beginFill(0x000000);
    close_btn->graphics.drawRect(0, 0, 40, 40);
    close_btn->graphics.endFill();
    // Spans x 580 to 620 and y 270 to 310, so it sits directly above the ad area with their right
    // edges in line.
    close_btn->x = 580;
    close_btn->y = 270;
    _mc = makeChild("_mc");
    dummy = makeChild("dummy");
    addChild(koukokuwaku);
    addChild(ad_dummy);
    addChild(_mc);
    addChild(dummy);
    // Added last so that no sibling covers the button.
    addChild(close_btn);
}

void InterAdMC::_ini() {
    BaseInterAdMC::_ini(ad_dummy, close_btn);
}

bool InterAdMC::_start() {
    if (!BaseInterAdMC::_start()) return false;
    platform::log("InterAdMC: shown (scene change or resume)");
    return true;
}

bool InterAdMC::_start_houchi() {
    if (!BaseInterAdMC::_start_houchi()) return false;
    platform::log("InterAdMC: shown (idle)");
    return true;
}
