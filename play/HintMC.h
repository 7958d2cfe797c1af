#pragma once
// The hint marker on the outline: the grey image of the part that belongs in the hinted slot,
// centred on the marker's origin, at alpha 0.8, blinking one second shown and one second hidden
// while open. Made once per play scene, hidden, with the colour image of the stage's part 1 as a
// placeholder.
#include <memory>
#include <string>

#include "app/Main.h"
#include "platform/display/Bitmap.h"
#include "platform/display/MovieClip.h"

class HintMC : public platform::MovieClip {
  public:
    static constexpr const char* kClassName = "HintMC";
    static constexpr double kOpenAlpha = 0.8;

    // The marker for a stage made from the document object's library (binding the class when
    // needed); made without artwork when the symbol is missing.
    static std::shared_ptr<HintMC> create(int world, int stage);

    HintMC(int world, int stage);
    std::string className() const override { return kClassName; }

    // Opens it on a slot: shown at alpha 0.8 with the grey image of the part the slot shows.
    void _open(int slot);
    // One frame of the blink (the owner's play step calls it every frame).
    void _loop();
    // Closes it when it is open on that slot: hidden, alpha 1, parked at (3000, 3000).
    void _close(int slot);
    int _is_stat() const { return stat; }
    // Takes the image off.
    void _remove();

    int stat = 0;
    int select_world = 0;
    int select_stage = 0;
    int select_parts = 0;
    std::shared_ptr<platform::Bitmap> partsBmp;
    int main_fps = 0;
    int kirikae_cnt = 0;

  private:
    void centre();

    // The hub's services, which exist for the whole run once the start-up has finished.
    Main::Services& hub_;
};
