#pragma once
// The pop-up that ends a stage: the finished object with its number and name, the keys held of each
// kind and, on a first clear, the earned key flying into its counter; the clear sound and the
// object's own sound; a native ad in its slot (never on the fifth stage of a room, which shows the
// about-us panel instead); close (back to stage selection) and retry, each after an interstitial
// when one is shown.
//
// The owner builds it at the clear (resting on the invisible frame 2), calls _open after its clear
// animation, _loop every frame from then on, and polls close_flg (1 close, 2 retry). The timeline
// plays from 2 to 46 and stops there; the key animation and the buttons follow in _loop.
#include <functional>
#include <memory>
#include <string>

#include "app/BasePop.h"
#include "play/AnimStar.h"

class ClearPop : public BasePop {
  public:
    static constexpr const char* kClassName = "ClearPop";
    static constexpr int kAdFrame = 10, kClearSoundFrame = 20, kLastFrame = 46;
    static constexpr int kPrizeSoundFrame = 8;
    static constexpr int CLOSE_NONE = 0, CLOSE_SELECT = 1, CLOSE_RETRY = 2;

    // Made from the document object's library (binding the class and its key clips when needed);
    // made without artwork when the symbol is missing.
    static std::shared_ptr<ClearPop> create(int firstClear, int keyKind);

    ClearPop(int firstClear, int keyKind);
    std::string className() const override { return kClassName; }

    // Opens it for that stage: the timeline plays from frame 2.
    void _open(int world, int stage);
    // The per-frame step, from _open on.
    void _loop();
    // Stops the finished object's and the halo's animations and hides the pop-up (the owner's exit).
    void all_visible();
    // Shows the native ad again after stop_ad_rectan hid it (nothing otherwise).
    void start_ad_rectan();
    // Hides the native ad and shows the banner.
    void stop_ad_rectan();
    // The base teardown, the key clips' teardown, the finished object out of its holder.
    void _remove() override;

    int close_flg = CLOSE_NONE;
    int clear_flg = 0;  // 1 on the stage's first clear
    int key_no = 1;     // the key kind earned, 1..3
    int key_su = 0;     // the count shown on the counter of kind key_no
    std::string se_txt;
    int stageNo = 0;
    int current_stage = 0;  // the stage within its room, 1..5
    static constexpr int SHOW_ABOUT_US_STAGE = 5;
    std::shared_ptr<platform::MovieClip> end_mc;
    std::shared_ptr<AnimStar> get_key;
    std::function<void()> intersitialCloseCallback;
    int anim_step = 0;  // 0 done, 1 waiting to launch, 2 waiting to fly, 3 flying
    int anim_cnt = 0;
    int btn_anim_flg = 0;
    int btn_anim_cnt = 0;
    int se_flg = 0;
    int se_cnt = 0;

  private:
    void _close_btn(platform::Event* e);
    void _retry_btn(platform::Event* e);
    void _kamera_btn(platform::Event* e);
    void _aboutus_yes_btn(platform::Event* e);
    void _aboutus_bg_btn(platform::Event* e);
    void showIntersitialOnRetry(std::function<void()> step);
    void onSelect();
    void onRetry();
    void onIntersitalClose();

    bool choiceAccepted(const std::string& button) const;
    void showNativeAd();
    void showKeyCounts();
    // A descendant by its dotted path of names ("hukidasiMC._key_1"); null when absent.
    std::shared_ptr<platform::DisplayObject> child(const std::string& path) const;
    std::shared_ptr<platform::MovieClip> clip(const std::string& path) const;

    int world_ = 0, stage_ = 0;
    bool nativeHidden_ = false;  // stop_ad_rectan hid the native ad
};
