#pragma once
// The rating pop-up, offered once three stages are cleared until it is answered. It opens by
// itself (frames 1 to 20, "SE_OKU1" on 12) and asks on its resting frame 20: rate opens the store's
// page, not now does not; either answer marks it answered (save key reviewFlg, written by the next
// flush) and plays the second step. OK closes it once that step has run to its end (21 to 27; 27
// hides it at x 3000). It cannot be closed before an answer.
#include <memory>
#include <string>

#include "app/BasePop.h"

class ReviewPop : public BasePop {
  public:
    static constexpr const char* kClassName = "ReviewPop";
    static constexpr int kSoundFrame = 12, kRestingFrame = 20, kLastFrame = 27;
    static constexpr double kParkedX = 3000;

    static std::shared_ptr<ReviewPop> create();

    ReviewPop();
    std::string className() const override { return kClassName; }

    void _review_btn(platform::Event* event = nullptr);
    void _sinai_btn(platform::Event* event = nullptr);
    // OK (also the screen's back key).
    void _close_btn(platform::Event* event = nullptr);
    void _remove() override;

    std::shared_ptr<platform::MovieClip> _anim, _anim2;

  private:
    // The answer; `rate` also opens the store's page.
    void answer(bool rate);
    std::shared_ptr<platform::MovieClip> animChild(const std::string& name) const;
};
