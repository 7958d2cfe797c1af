#pragma once
// The unlock pop-up: a locked stage whose unlock kind has at least one key. Shows the locked box,
// the stage's number and name and the key of its kind; yes reports the unlock in close_flg (the
// screen spends the key), close only closes.
//
// Frames: 2 shows the box and the key and hides the texts and buttons, 9 the texts, 29 the
// buttons; 33 is the resting frame (the only one on which the buttons act); 34 to 39 close it, 39
// hides it at x 0.
#include <memory>
#include <string>

#include "app/BasePop.h"

class HakoMC;
namespace platform {
class Bitmap;
}

class KaihoPop : public BasePop {
  public:
    static constexpr const char* kClassName = "KaihoPop";
    static constexpr int kPanelFrame = 9, kButtonsFrame = 29, kRestingFrame = 33, kLastFrame = 39;
    static constexpr int CLOSE_NONE = 0, CLOSE_UNLOCK = 1;
    // Brightness of the yes button while no key of the kind is held.
    static constexpr double kNoKeyMeido = -0.3;

    // Made from the document object's library (binding the class and the box's class when needed);
    // without artwork when the symbol is missing.
    static std::shared_ptr<KaihoPop> create();

    KaihoPop();
    std::string className() const override { return kClassName; }

    // Opens it for the stage, whose unlock kind is `kind` with `count` keys held.
    void _open(int world, int stage, int kind, int count);
    // Yes: only while open on the resting frame; with no key held only "SE_OSENAI".
    void _add_btn(platform::Event* event = nullptr);
    // Close (also the screen's back key): only while open on the resting frame.
    void _close_btn(platform::Event* event = nullptr);
    void _remove() override;

    int close_flg = CLOSE_NONE;
    int my_world = 0;
    int my_stage = 0;
    int siyo_key = 0;
    std::shared_ptr<HakoMC> hako_mc;

  private:
    int now_key = 0;
    std::shared_ptr<platform::Bitmap> key_;
};
