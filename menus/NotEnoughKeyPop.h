#pragma once
// The no-key pop-up: a locked stage whose unlock kind has no key. On frame 29 it decides its offer:
// with the online key-free-unlock switch on and a rewarded video ready, "watch a video for the key"
// with yes and close; otherwise a line of text (or none) and the lone close button. Yes reports
// play_flg 1; the screen plays the video.
//
// Frames: 2 hides the texts and the buttons, 9 shows the texts, 29 the offer; 33 is the resting
// frame; 34 to 39 close it, 39 hides it at x 0.
#include <memory>
#include <string>

#include "app/BasePop.h"
#include "platform/core/Subscription.h"

namespace platform {
class Bitmap;
}

class NotEnoughKeyPop : public BasePop {
  public:
    static constexpr const char* kClassName = "NotEnoughKeyPop";
    static constexpr int kPanelFrame = 9, kOfferFrame = 29, kRestingFrame = 33, kLastFrame = 39;
    static constexpr int OFFER_NONE = 0, OFFER_PLAYABLE = 1, OFFER_VIDEO = 2;

    // The offer texts, Chinese and English.
    static inline const std::string OFFER_PLAYABLE_ZH = "还可以玩个小游戏获取，确定试玩么？";
    static inline const std::string OFFER_PLAYABLE_EN = "Do you want to get the key by playing a game ?";
    static inline const std::string OFFER_VIDEO_ZH = "还可以完整观看视频获取，确定观看么？";
    static inline const std::string OFFER_VIDEO_EN = "Do you want to get the key by watch a video?";
    static inline const std::string OFFER_LATER_ZH = "稍后尝试完整观看视频获取";
    static inline const std::string OFFER_LATER_EN = "Watch the whole video to get it later";

    static std::shared_ptr<NotEnoughKeyPop> create();

    NotEnoughKeyPop();
    std::string className() const override { return kClassName; }

    // Opens it for the stage, whose unlock kind is `kind` with `count` (no) keys held.
    void _open(int world, int stage, int kind, int count);
    // Yes: only while open on the resting frame.
    void _yes_btn(platform::Event* event = nullptr);
    // Close (either close button, also the screen's back key): only while open on the resting frame.
    void _close_btn(platform::Event* event = nullptr);
    void _remove() override;

    int play_flg = 0;
    int yesClickFlag = OFFER_NONE;
    int my_world = 0;
    int my_stage = 0;
    int siyo_key = 0;
    int close_flg = 0;  // nothing sets it

  private:
    // The per-frame check: the offer on the frame the pop-up shows frame 29.
    void check();
    void offer();
    void setOfferText(const std::string& zh, const std::string& en);
    void showButtons(bool yesAndClose);

    int now_key = 0;
    std::shared_ptr<platform::Bitmap> key_;
    platform::Subscription check_;
};
