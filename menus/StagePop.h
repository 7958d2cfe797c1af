#pragma once
// The stage pop-up: an unlocked stage's number, name, progress ("placed/parts", or "0/parts" once
// cleared), its room and a preview (the open box, or the finished object once cleared), with play
// and close. Play reports close_flg 1 and leaves the pop-up resting under the screen's fade.
//
// Frames: 2 hides the texts and buttons, 3 starts the preview's loop, 9 shows the texts and the
// preview, 43 the buttons; 48 is the resting frame; 49 to 54 close it, 54 hides it at x 0.
//
// Also the fillers the screen's other pop-ups share (a named holder, an image centred in it, the
// stage's number and name).
#include <initializer_list>
#include <memory>
#include <string>

#include "app/BasePop.h"

namespace platform {
class Bitmap;
class BitmapData;
class DisplayObjectContainer;
class TextField;
}  // namespace platform

class StagePop : public BasePop {
  public:
    static constexpr const char* kClassName = "StagePop";
    static constexpr int kPreviewFrame = 3, kPanelFrame = 9, kButtonsFrame = 43, kRestingFrame = 48,
                         kLastFrame = 54;
    static constexpr int CLOSE_NONE = 0, CLOSE_PLAY = 1;

    static std::shared_ptr<StagePop> create();

    StagePop();
    std::string className() const override { return kClassName; }

    // Fills and opens it for the stage in `state`; ignored while the remembered stage number (1-5)
    // is the same.
    void _open(int world, int stage, int state);
    // Play: only while open on the resting frame.
    void _add_btn(platform::Event* event = nullptr);
    // Close (also the screen's back key): only while open on the resting frame; forgets the
    // remembered stage number.
    void _close_btn(platform::Event* event = nullptr);
    void _remove() override;

    int close_flg = CLOSE_NONE;
    // The stage the pop-up was last filled with.
    int my_world = 0;
    int my_stage = 0;

    // The container reached from `root` through the named children (null when one is missing).
    static std::shared_ptr<platform::DisplayObjectContainer> holder(
        const platform::DisplayObjectContainer& root, std::initializer_list<const char*> path);
    static std::shared_ptr<platform::TextField> field(const platform::DisplayObjectContainer& root,
                                                      std::initializer_list<const char*> path);
    // Empties the holder and shows the bitmap in it, centred, at `scale`; null without a holder.
    static std::shared_ptr<platform::Bitmap> centreImage(
        const std::shared_ptr<platform::DisplayObjectContainer>& holder,
        std::shared_ptr<platform::BitmapData> data, double scale = 1);
    // no_txt of s3/no_mc: "No." and the stage number in two digits; name_txt of s3: the stage
    // table's name.
    static void fillNumberAndName(const platform::DisplayObjectContainer& pop, int world, int stage);
    // "No." and two digits of the stage number (world - 1) x 5 + stage.
    static std::string numberText(int world, int stage);
    // The language type in use ("en" when there is no language manager).
    static std::string langType();

  private:
    int stage_no = 0;  // the remembered stage number within the room, 0 none
    int state_ = 0;
    std::shared_ptr<platform::Bitmap> preview_, room_;
};
