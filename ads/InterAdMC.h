#pragma once
// The in-house interstitial clip: the ad area `ad_dummy` (600 × 500 at (20, 310)), the close button
// `close_btn`, the frame `koukokuwaku` and two empty containers `_mc` and `dummy`, built in code.
// In this game every trigger is switched off at start, so it never shows.
#include <memory>
#include <string>

#include "ads/BaseInterAdMC.h"

namespace platform {
class Sprite;
}

class InterAdMC : public BaseInterAdMC {
  public:
    static constexpr const char* kClassName = "InterAdMC";

    InterAdMC(Main& main, AdManager* adManager, std::string url);
    std::string className() const override { return kClassName; }

    // The base set-up with ad_dummy and close_btn; call once the clip is owned by a shared_ptr.
    void _ini();

    bool _start() override;
    bool _start_houchi() override;

    std::shared_ptr<platform::Sprite> ad_dummy, close_btn, koukokuwaku, _mc, dummy;
};
