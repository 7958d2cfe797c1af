#pragma once
// The play scene's "leave this stage?" dialog. It shows the object's open box, its number and name,
// how many parts are placed and an explanation that depends on whether the stage was cleared
// before. Yes reports close_flg 1 and stays on its resting frame while the owner saves and fades
// out; no closes it (close_flg 2).
//
// Frames: 2 hides the card and the buttons, 8 shows the card, 23 the buttons, 28 is the resting
// frame (the only one on which the buttons act), 29 to 34 close it, 34 hides it at x 0.
#include <memory>
#include <string>

#include "app/BasePop.h"
#include "platform/display/Bitmap.h"

class BackPop : public BasePop {
  public:
    static constexpr const char* kClassName = "BackPop";
    static constexpr int kPanelFrame = 8, kButtonsFrame = 23, kRestingFrame = 28, kLastFrame = 34;
    // close_flg values.
    static constexpr int CLOSE_NONE = 0, CLOSE_YES = 1, CLOSE_NO = 2;

    // The dialog for a stage and its state (clear_data) made from the document object's library
    // (binding the class when needed); made without artwork when the symbol is missing.
    static std::shared_ptr<BackPop> create(int world, int stage, int clear_stat);

    BackPop(int world, int stage, int stageState);
    std::string className() const override { return kClassName; }

    // Opens it with the owner's counter text ("placed/total"). close_flg is left as it is.
    void _open(const std::string& partsText);
    // No: only while open on the resting frame; also the owner's back key.
    void _close_btn(platform::Event* e = nullptr);
    // The base teardown, then the box image leaves its holder.
    void _remove() override;

    int close_flg = CLOSE_NONE;
    // The dimmed backdrop; the owner hides and shows it while it takes its snapshots.
    std::shared_ptr<platform::MovieClip> _haikei;

    int world() const { return world_; }
    int stage() const { return stage_; }
    int stageState() const { return stageState_; }

  private:
    // Yes: only while open on the resting frame.
    void _add_btn(platform::Event* e);
    void stopIcon();

    int world_, stage_, stageState_;
    std::shared_ptr<platform::Bitmap> boxBmp_;
};
