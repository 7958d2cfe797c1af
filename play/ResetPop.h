#pragma once
// The play scene's "reset this stage?" dialog, showing the stage's box. Yes reports close_flg 1 and
// stays on its resting frame while the owner clears the progress, saves and restarts the stage; no
// closes it and leaves close_flg 0.
//
// Frames: 2 hides the buttons, 16 shows them, 21 is the resting frame (the only one on which the
// buttons act), 22 to 26 close it, 26 hides it at x 0.
#include <memory>
#include <string>

#include "app/BasePop.h"
#include "platform/display/Bitmap.h"

class ResetPop : public BasePop {
  public:
    static constexpr const char* kClassName = "ResetPop";
    static constexpr int kButtonsFrame = 16, kRestingFrame = 21, kLastFrame = 26;
    static constexpr int CLOSE_NONE = 0, CLOSE_YES = 1;

    // The dialog for a stage made from the document object's library (binding the class when
    // needed); made without artwork when the symbol is missing.
    static std::shared_ptr<ResetPop> create(int world, int stage);

    ResetPop(int world, int stage);
    std::string className() const override { return kClassName; }

    void _open();
    // No: only while open on the resting frame; also the owner's back key. close_flg stays 0.
    void _close_btn(platform::Event* e = nullptr);
    // The base teardown, then the box image leaves its holder.
    void _remove() override;

    int close_flg = CLOSE_NONE;
    // The dimmed backdrop; the owner hides and shows it while it takes its snapshots.
    std::shared_ptr<platform::MovieClip> _haikei;

  private:
    // Yes: only while open on the resting frame.
    void _reset_btn(platform::Event* e);
    void stopIcon();

    int world_, stage_;
    std::shared_ptr<platform::Bitmap> boxBmp_;
};
