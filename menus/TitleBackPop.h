#pragma once
// The back-key confirmation: "stop playing?" with yes and no. Kind 1 (the title) quits the
// application on yes; kind 2 (the selection screen and the play scene) reports yes in close_flg
// and stays on its resting frame while its owner saves and fades out. No closes it (close_flg 3).
//
// Frames: 2 hides the question and the buttons, 8 shows the question, 23 the buttons, 28 is the
// resting frame (the only one on which the buttons act), 29 to 34 close it, 34 hides it at x 0.
#include <memory>
#include <string>

#include "app/BasePop.h"

namespace platform {
class DisplayObjectContainer;
class Library;
}  // namespace platform

class TitleBackPop : public BasePop {
  public:
    static constexpr const char* kClassName = "TitleBackPop";
    static constexpr int kPanelFrame = 8, kButtonsFrame = 23, kRestingFrame = 28, kLastFrame = 34;
    // close_flg values.
    static constexpr int CLOSE_NONE = 0, CLOSE_YES = 1, CLOSE_QUIT = 2, CLOSE_NO = 3;

    // A confirmation of `kind` made from the document object's library (binding the class when
    // needed); made without artwork when the symbol is missing.
    static std::shared_ptr<TitleBackPop> create(int kind);
    // Opens the owner's confirmation on top of everything in it, making it at (0, 0) the first time.
    static void openIn(platform::DisplayObjectContainer& owner, std::shared_ptr<TitleBackPop>& pop, int kind);

    explicit TitleBackPop(int kind);
    std::string className() const override { return kClassName; }

    // Opens it: "SE_HIRAKU", state 1, shown at x 0, played (with _haikei) from frame 2, close_flg 0.
    void _open();
    // Yes: only while open on the resting frame.
    void _yes_btn(platform::Event* event = nullptr);
    // No, also the owner's back key: only while open on the resting frame.
    void _no_btn(platform::Event* event = nullptr);
    void _remove() override;

    int kind() const { return kind_; }

    int close_flg = CLOSE_NONE;

  private:
    int kind_;
};
