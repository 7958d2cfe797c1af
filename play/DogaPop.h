#pragma once
// The hint pop-up shown when no hint video can be offered: it explains why (a hint is already
// showing, the video is still loading, or the time until the next video) and can only be closed.
//
// Frames: 2 hides the card and both buttons, 9 shows the card, 29 shows the close button (the play
// button stays hidden), 33 is the open rest, 34 to 39 close it, 39 hides it at x 0.
#include <memory>
#include <string>

#include "app/BasePop.h"

class DogaPop : public BasePop {
  public:
    static constexpr const char* kClassName = "DogaPop";
    static constexpr int kPanelFrame = 9, kButtonsFrame = 29, kRestingFrame = 33, kLastFrame = 39;

    // The texts by state, Chinese and English.
    static constexpr const char* kHintZh = "\r正在显示提示信息";
    static constexpr const char* kHintEn = "\rDisplaying a hint";
    static constexpr const char* kVideoZh = "看视频广告能获取提示哦！\r要看一下吗？";
    static constexpr const char* kVideoEn = "Watch a video for hint! \rDo you want to watch it?";
    static constexpr const char* kLoadingZh = "非常抱歉，视频暂时未完成加载，\r请稍等";
    static constexpr const char* kLoadingEn = "Video is still loading.  \rPlease wait";
    static constexpr const char* kCountdownZh = "距离下次可看视频广告的时间，\r还剩\r";
    static constexpr const char* kCountdownEn = "The next video will be available \rin\r";

    // Made from the document object's library (binding the class when needed); made without artwork
    // when the symbol is missing.
    static std::shared_ptr<DogaPop> create();

    DogaPop();
    std::string className() const override { return kClassName; }

    // Opens it; hintShowing is 1 when the owner's hint marker shows.
    void _open(int hintShowing);
    // The countdown hook: a non-empty text shows the countdown followed by it; an empty one puts the
    // state text back once a countdown was shown.
    void _loop(const std::string& remaining = "");
    // Stops the timeline, then the base teardown.
    void _remove() override;
    // Closes it (any frame while open); also the back key and the owner once a hint is earned.
    void _close_btn(platform::Event* e = nullptr);

    // 1 would ask the owner to play the hint video; the play button is never wired, so it stays 0.
    int play_flg = 0;
    int doga_kyoka = 0;   // 1 while a video is offered
    int kakunin_flg = 0;  // 1 while the countdown text shows
    int is_hint = 0;      // the opening argument

  private:
    // The play handler, which nothing registers.
    void _play_btn(platform::Event* e);
    // Sets the state text and doga_kyoka from the hint flag and the video's availability.
    void chooseStateText();
    void setText(const std::string& text);
    bool english() const;
    void stopAnims();
};
