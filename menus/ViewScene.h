#pragma once
// The house view: the house with every stage standing in its room (a closed box while locked, an
// open box until cleared, then the finished object). The house glides in and opens; the player
// drags and pinch-zooms it (the pinch-zoom widget wraps the house holder `zoomMc`) and taps an
// object, which glides to the centre of the screen at double size and then shakes (a box) or
// plays its finish animation (a finished object). Back, from the button or the back key, glides
// the house back, closes it and returns to the stage selection. The save record is only read.
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "app/IFScene.h"
#include "app/Main.h"
#include "app/SceneLoop.h"
#include "platform/display/Matrix.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"

namespace platform {
class SvgDocument;
}

class FadePop;
class HirakuHako;
class SnapshotRenderer;
class Main;
class MyMultiDraggable;

class ViewScene : public platform::MovieClip, public IFScene {
  public:
    static constexpr const char* kClassName = "ViewScene";
    static constexpr int MAX_STAGE = 12;
    static constexpr int kObjects = 5;
    // The house clip: rests open on 27, closed on its last frame; the opening and closing sounds.
    static constexpr int kOpenFrame = 27, kCloseFrom = 28;
    static constexpr int kOpenSoundFrame = 7, kCloseSoundFrame = 40;
    // Glides: frames in, out, to a tapped object (and when both steps are small), and their scales.
    static constexpr int kEntryFrames = 24, kExitFrames = 16, kTapFrames = 8, kShortTapFrames = 4;
    static constexpr double kSmallStep = 10;
    static constexpr double kHouseScale = 0.303, kTapScale = 2, kPinchScaleMax = 3;
    // A tap counts when released within this time of its press (exactly this still counts).
    static constexpr int kQuickTapMs = 200;

    ViewScene();
    ~ViewScene() override;
    // While the curtain closes before the view is built: the house drawing parsed and the extents
    // of its layers worked out (the library keeps both), one step a frame, so that the build only
    // puts the clips together.
    static void prepareAhead();
    std::string className() const override { return kClassName; }

    // While the curtain still covers the scene, one step a frame: the house drawing's handles for
    // the render threads, the start's snapshot a band at a time, then the rooms' stages (see
    // prepareStep).
    void _junbi() override;
    void _start() override;
    void play_loop(platform::Event& event) override;
    void _remove() override;
    void _delete() override;
    void _taiki() override;
    void _fukki() override;
    void _chudan() override;
    void _active() override;
    // The back key: ignored during the transition and while leaving, else the back button.
    void _keyDown();

    // The back button: only while the house rests open and the view is not leaving.
    void _back(platform::Event* event = nullptr);
    // Any press in the scene: remembers when it began.
    void _touch(platform::Event* event = nullptr);
    // A click on a marker: noted for the next frame while the house rests open.
    void _touch_mc(const std::shared_ptr<HirakuHako>& marker);
    // Sets up the glide that brings `_center` to the screen centre at `scale` (in or out).
    void setMoveAssist_in(double scale);

    // The house holder, the house clip and its two floors, the back button, the widget.
    std::shared_ptr<platform::MovieClip> zoomMc;
    std::shared_ptr<platform::MovieClip> houseClip() const { return house_; }
    std::shared_ptr<platform::DisplayObject> back_btn;
    std::shared_ptr<MyMultiDraggable> multiDraggable;
    std::shared_ptr<FadePop> fade_pop;
    // The marker of room w, object s (null when the house has none).
    std::shared_ptr<HirakuHako> marker(int w, int s) const;

    int hosei = 0;
    int hosei_x = 0;
    std::array<std::array<int, kObjects + 1>, MAX_STAGE + 1> clear_data{};
    std::array<std::array<std::shared_ptr<HirakuHako>, kObjects + 1>, MAX_STAGE + 1> anim_mc{};
    std::array<std::pair<int, int>, MAX_STAGE * kObjects + 1> no_modosi{};
    platform::Point goal_p{320, 560};
    int ido_flg = 0;
    int move_stop = 0;
    int in_flg = 0;
    int is_click = 0;
    double touch_time = 0;
    int _touch_world_no = 0;
    int _touch_stage_no = 0;
    int moveAssistFlg = 0;
    int loop_num = 0;
    int loop_cnt = 0;
    double moveX = 0, moveY = 0, moveScale = 0;
    platform::Point assistLocal;
    platform::Point assist_pt;
    double assist_scale = 1;

  private:
    struct SymbolsBound {};
    // Binds the marker class before the clip's base builds the house from the timeline, so that the
    // markers are built as HirakuHako.
    static SymbolsBound bindMarkerClass();
    explicit ViewScene(SymbolsBound);

    // The tap glide towards the marker of stage number n (the second frame of a tap).
    void tapGlide(int n);
    void glideStep();
    // One step of the glide: the widget moved and scaled about assistLocal.
    void glideMove();
    // The rasters of the glide's frame after `step` steps painted ahead (the house's place in each
    // is known from its start): the opening glide's first frame in the reveal's first frame, its
    // last kLastFrameAhead steps before it, rather than held through the reveal (while the stages'
    // images are made) and the glide's costliest frames. They take about four frames of painting,
    // and the glide's frames that make stand-ins paint less: seven steps ahead they are done a few
    // steps before the last, asked for in a frame that makes little itself.
    void prepareGlideFrame(int step);
    bool glidePrepared_ = false;
    static constexpr int kLastFrameAhead = 7;
    // The markers' images, made while the reveal hides the house, a little in each of its frames:
    // first the stages of one room built (buildRoom), room after room, then the images of up to
    // `stages` stages of a room made and shown on their markers (showStages); what is left is
    // done when the reveal ends. A stage's image takes a few ms on one thread, so a room's five
    // side by side take hardly longer than two.
    static constexpr int kStagesPerStep = 5;
    // The closing's last key is on this frame: from it on the house looks as on its last frame,
    // and the cover snapshot is drawn ahead in bands, one a frame, over the frames before the last.
    static constexpr int kLastCloseKey = 50, kCloseBands = 5;
    void buildRoom(int w);
    void showStages(int w, int first, int last);
    void prepareStep(int stages);
    void prepareAll();
    void drawFadeSource();
    // Band `band` of `bands` of the transition's snapshot, drawn as drawFadeSource draws it whole.
    void drawSnapshotBand(int band, int bands);
    // The start's snapshot, drawn while waiting, as the start has the scene when it draws.
    void drawStartSnapshot();
    // The shell is drawn in strips on every render thread at once; the other layers, smaller, on a
    // few at once (up to five in the zoom): a few readers each, one more each in the frames that
    // parse the shell's, keep the zoom's frames from parsing them.
    static constexpr std::size_t kLayerReaders = 3;
    void prepareLayerReaders();
    // A band of the cover snapshot in a closing frame that looks as the last one does (none once a
    // change was seen: the last frame then draws it whole).
    void closingBand(int band);
    // What could change the cover snapshot in the closing's last frames: the widget's place, the
    // markers' reactions and the transition showing.
    std::array<double, 4> widgetPlace() const;
    bool markersStill() const;
    platform::Point stagePointOf(const platform::DisplayObject& object) const;

    Main* main_ = nullptr;
    // The hub's services, which exist for the whole run once the start-up has finished.
    Main::Services& hub_;
    std::shared_ptr<platform::MovieClip> house_;
    std::shared_ptr<platform::DisplayObjectContainer> f_1, f_2;
    // The house's drawing (its shell's document), drawn on every render thread at once, and the
    // readers that draw the shell (see readersOf).
    std::shared_ptr<const platform::SvgDocument> houseDocument_;
    std::string houseReaders_;
    SceneLoop loop_;
    bool handlersAdded_ = false;
    int builtRooms_ = 0;          // rooms 1..builtRooms_ are built
    int preparedRooms_ = 0;       // rooms 1..preparedRooms_ show their images
    int nextStage_ = 1;           // the next stage of the next room to show
    bool startSnapshot_ = false;  // the start's snapshot is drawn
    // The start's snapshot drawn ahead, a step a frame, with more of the house's parts (its
    // children) each time: the shell and first floor, the second floor, the first two walls; then
    // all, into the snapshot.
    static constexpr std::array<int, 3> kSnapshotShown = {2, 3, 5};
    int snapshotStep_ = 0;
    std::unique_ptr<SnapshotRenderer> snapshotAhead_;
    // The rooms' drawings are hidden while the closed walls and roof cover them whole, so that the
    // glide in draws only what shows; they come back one floor a frame before the house opens
    // (upstairs from its second frame, downstairs from its fourth), each raster made in a frame of
    // its own.
    static constexpr int kShowUpstairsFrame = 2, kShowDownstairsFrame = 4;
    std::array<bool, 2> roomsCovered_{};
    void coverRooms(const std::shared_ptr<platform::DisplayObjectContainer>& floor, bool& covered,
                    bool cover);
    int closingBands_ = 0;  // bands of the cover snapshot drawn ahead (-1: given up)
    std::array<double, 4> closingPlace_{};
};
