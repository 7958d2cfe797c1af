#pragma once
// The play scene: one stage, from the parts tray to the finished object. The outline stands in the
// upper part of the screen, the parts lie in the scrolling tray at the bottom; a part is picked up
// (held 300 ms, or a mostly vertical drag), follows the finger, and on release is tried slot by
// slot with the stage's rules (StageRules): it flies into the slot it matches, or back to the tray,
// and a slot that refuses it bounces it back while the slots that block it shake. A placement is
// recorded at the release, before its part arrives. The progress is saved on every exit and on
// suspension, and restored when the stage is opened again.
//
// The stage comes in Main's NEXT_WORLD and NEXT_STAGE. A stage whose artwork lacks its outline, its
// strip or one of their parts is a content error: it is logged and the scene goes back to the stage
// selection without touching the saved progress.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/IFScene.h"
#include "app/Main.h"
#include "app/SceneLoop.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Point.h"
#include "platform/display/TextField.h"
#include "play/StageRules.h"

class FadePop;
class BackPop;
class ResetPop;
class DogaPop;
class DogaGoPop;
class ClearPop;
class ClearMC;
class HintMC;
class TitleBackPop;
class CatchParts;
class RunnerTori;
class PartsHamari;
class MyScrollHorizontal;
class SceneClass;
class SnapshotRenderer;
namespace platform {
class Library;
class SvgDocument;
}  // namespace platform

class GameScene : public platform::MovieClip, public IFScene {
  public:
    static constexpr const char* kClassName = "GameScene";

    // Places.
    static constexpr double kOutlineX = 320, kOutlineY = 590;  // outline and finished object
    static constexpr double kBannerX = 320, kBannerY = 430;    // clear banner
    static constexpr double kStripY = 11;                      // the strip below the band's centre
    static constexpr double kParkX = 4000, kParkY = 4000;      // pools when made
    static constexpr double kIdleY = 1000;                     // idle dragged parts
    // Pools.
    static constexpr int kCatchPool = 5;
    static constexpr int effect_num = 10;
    static constexpr int kNoCatch = 100;  // touch_catch: no part held
    // Touch play.
    static constexpr int kHoldMs = 300;   // a press held this long picks its part up
    static constexpr int kDecideMs = 70;  // a drag is classified only after this long
    static constexpr double kMinLift = 120, kLiftShare = 0.8;
    static constexpr double kEase = 0.25;  // share of the gap a held part closes per move
    static constexpr double kIntoSlotShare = 0.5, kBackShare = 0.6;  // distance kept per flight step
    static constexpr int kShakeFrames = 9;
    static constexpr std::array<double, 10> MOVE_YURE_X{0, 0, 1.25, 2.55, 1.25, 0, -1.25, -2.55, -1.25, 0};
    static constexpr std::array<double, 10> MOVE_YURE_Y{0, 0, 1.85, 3.75, 1.85, 0, -1.85, -3.75, -1.85, 0};
    // The slide menu's frames and the sound switch's.
    static constexpr int kMenuOpeningFrame = 2, kMenuOpenFrame = 11, kMenuClosingFrame = 12;
    static constexpr int kSoundOffFrame = 1, kSoundOnFrame = 12, kSoundOffStartFrame = 13;
    // The clear banner's frames with their sounds and actions.
    static constexpr int kBannerSparkle = 3, kBannerFirework1 = 9, kBannerFirework2 = 17;
    static constexpr int kBannerObjectPlays = 20, kBannerFirework3 = 27, kPopperCrackFrame = 13;
    // The largest part count the saved progress lists hold.
    static constexpr int kMaxParts = 50;
    // Stage table columns.
    static constexpr int kColName = 1, kColDifficulty = 3, kColParts = 6, kColKeyKind = 8;

    // Binds the scene's own pieces (the dragged part, the effects) to their library symbols.
    static void bindSymbols(platform::Library& library);

    // Reads the stage, its rules and its saved progress (see the class comment).
    GameScene();
    ~GameScene() override;
    std::string className() const override { return kClassName; }

    void _start() override;
    // While the curtain covers the scene before its start: a step of the work ahead (queueAhead).
    void _junbi() override;
    void play_loop(platform::Event& event) override;
    void _remove() override;
    void _delete() override;
    void _taiki() override;
    void _fukki() override;
    // Saves the progress and the stage state, and flushes.
    void _chudan() override;
    void _active() override;
    // The back key.
    void _keyDown();

    // Touch play (press, move and release on the scene; the pointer leaving it counts as a release).
    void _down(platform::Event* e = nullptr);
    void _move(platform::Event* e = nullptr);
    void _up(platform::Event* e = nullptr);
    void parts_get();
    void gotoTargetPos(int index);

    // Buttons.
    void _back_btn(platform::Event* e = nullptr);
    void _hiraku_btn(platform::Event* e = nullptr);
    void _sound_btn(platform::Event* e = nullptr);
    void _reset_btn(platform::Event* e = nullptr);
    void _doga_btn(platform::Event* e = nullptr);
    void _parts_return_btn(platform::Event* e = nullptr);
    void _updown_btn(platform::Event* e = nullptr);
    void _end_btn(platform::Event* e = nullptr);

    // The input gate: true when input is refused now (leaving, clearing, fading, an ad overlay or
    // a pop-up open).
    bool _return_check() const;
    // Builds the tray and the outline and restores the saved progress; false (logged) on a content
    // error.
    bool scroll_init();
    // The blocked-order check: 0 the full check, a slot the incremental check after it was filled.
    void nukasi_check(int slot = 0);
    // The undo step (the interstitial's close callback).
    void chexiao_btn_func();
    // The hint video's cooldown.
    void doga_time_check();
    // The hint video's result: earned, the next slot is marked and DogaGoPop shows its part.
    void _rewardEnd(bool earned);
    // The hint's choice: the qualifying empty slot of the smallest priority, 0 for none.
    int _next_parts() const;
    // Hides the play screen's pieces for the exit's fade.
    void all_visible(int n);
    // What the exit hides; hidden for good, their rasters go in the next frame (the exit's own is
    // its costliest), rather than age out while the next scene is made.
    std::vector<std::shared_ptr<platform::DisplayObject>> exitHidden() const;
    bool hiddenForExit_ = false;
    void releaseHidden();

    // Screen positions (scene coordinates) of slot k and of tray part p.
    platform::Point slotPosition(int k) const;
    platform::Point trayPosition(int p) const;
    // The counter's text: placed count "/" part count.
    std::string counterText() const;
    // True after a content error (the scene goes back to the selection screen).
    bool contentError() const { return content_error; }

    Main* main = nullptr;

    // The stage.
    int world_no = 0, stage_no = 0;
    int max_parts = 0;
    int clear_stat = 0;
    // The slot rules of the stage (every rule the scene applies is asked of it).
    StageRules rules;

    // Progress.
    std::vector<int> hame_no_arr;  // part p: the slot it fills, 0 in the tray
    std::vector<int> back_arr;     // [0] the placed count, then the placed parts in order
    // Play state.
    std::vector<int> move_no_arr;  // part p: 1 while held or flying
    std::vector<int> yure_arr;     // slot k: shake frames left
    int nukasi_flg = 0;
    int ido_flg = 0;    // 0 staying, 1 to the selection, 2 this scene again, 3 the title
    int clear_flg = 0;  // 0 playing, 1 clear animation, 2 clear pop-up
    int clear_cnt = 0;
    int _start_end = 0;
    int soundFlg = 0;
    double reward_time = 0;
    double playTimer = 0;
    double set_play_timer = 0;
    int backTimer = 0;
    int doga_time_flg = 0;
    static constexpr int NEXT_DOGA = 0;
    int hosei = 0, hosei_x = 0;
    int fps = 30, fps_2 = 60, fps_3 = 90;

    // Touch input.
    int horyu_no = 0;
    int down_start = 0;
    int move_type = 0;  // 0 undecided, 1 holding, 2 scrolling
    int move_time = 0;
    platform::Point touch_pos;
    int touch_catch = kNoCatch;
    double catch_move = 0;
    double catch_speed = 40;
    double catch_h_harf = kMinLift;
    int _move_flg = 0;
    double herf_limit = 0;
    double _length = 50;
    double hantei_size = 30;
    double sakaime_line = 530;

    // Display references.
    using Object = std::shared_ptr<platform::DisplayObject>;
    using Clip = std::shared_ptr<platform::MovieClip>;
    std::vector<Object> runner_parts, ans_parts, ans_kage, ans_kage2;
    std::vector<platform::Point> def_pos, def_kage_pos;
    Clip scroll_target, anser_target, clear_target;
    std::shared_ptr<ClearMC> clear_mc;
    Object back_btn, modoruBtn, updown_btn_1, updown_btn_2, end_btn;
    Clip dogaBtn, menu_mc, nukasi_mc, container_smc, mask_smc, zoomTarget, mask_mc;
    Object _sign, _bar, _left, _right;
    std::shared_ptr<platform::TextField> no_txt, heya_txt, nokori_txt;
    std::unique_ptr<MyScrollHorizontal> scroll;
    std::vector<std::shared_ptr<CatchParts>> catch_parts;
    std::vector<std::shared_ptr<RunnerTori>> effect_catch;
    std::vector<std::shared_ptr<PartsHamari>> effect_hamari;

    // Pop-ups and pieces, made when first needed.
    std::shared_ptr<FadePop> fade_pop;
    std::shared_ptr<BackPop> back_pop;
    std::shared_ptr<ResetPop> reset_pop;
    std::shared_ptr<DogaPop> doga_pop;
    std::shared_ptr<DogaGoPop> dogago_pop;
    std::shared_ptr<ClearPop> clear_pop;
    std::shared_ptr<TitleBackPop> title_back_pop;
    std::shared_ptr<HintMC> hint_mc;

  private:
    // The menu band's clips.
    Clip band(const std::string& name) const;
    void bindChildren();
    void readProgress();
    void registerTouches();
    void restore();
    void shake(int slot);
    void playStep();
    void placedArrival(CatchParts& part);
    void setSlotShown(int k, bool shown);
    void setCounter();
    void closeMenuSilently();
    // Exits: sets ido_flg, saves, starts the fade out (one or two snapshots; `pop` is the dialog
    // whose backdrop is left out of the first) and hides the play screen.
    void startExit(int flg, bool fadeMusic, const Clip& popBackdrop, bool twoSnapshots);
    void clearProgress();
    void drawSnapshot(bool second);
    void changeScene();
    // The clear.
    void clear_start();
    void clearAnimationStep();
    void clearPopStep();
    void dropClearPieces();
    void playSE(const std::string& id) const;
    // What the start shows, made ahead a piece a frame while the curtain covers the whole display
    // (_junbi): the stage's tray strip and outline, the texts' layouts (the first layout of a font
    // size sets the font up), a reader of each drawing's document per render thread (one a frame);
    // then the scene is shown under the curtain, so that its first picture is made there and not
    // in the start's frame, and the start's snapshot is drawn twice, so that the start finds its
    // pictures made. The start makes at once what is left, but for the readers.
    void queueAhead();
    void makeAhead();
    void makeAheadNow();
    // The start's placing for the screen (the hint button's language frame, the screen-edge shift,
    // the hidden debug buttons), made once: ahead, or by the start.
    void placeForScreen();
    // The hint video when one is ready (false when none is).
    bool requestHintVideo();
    std::string language() const;
    std::string stageCell(int column) const;
    static int now();
    double wallClock() const;

    bool content_error = false;
    bool sceneAsked_ = false;
    bool placed_ = false;
    // Frames a choice of the clear pop-up has waited for its advert. From the advert's fourth frame
    // the exit's snapshot is drawn ahead, a step a frame (without the pop-up, then with it), through
    // a cache of its own that keeps its pictures however long the advert stays; the exit's snapshot
    // is drawn through it and it goes the frame after.
    static constexpr int kExitAheadFrom = 3, kExitAheadSteps = 2;
    int exitAhead_ = 0;
    std::unique_ptr<SnapshotRenderer> exitSnapshot_;
    void drawExitAhead(int step);
    struct AheadJob {
        std::function<void()> run;
        bool alone = false;     // costly: the only job of its frame
        bool optional = false;  // not made by the start
    };
    // More readers of the document, again each frame until every render thread can have one.
    static constexpr std::size_t kReadersAtOnce = 4;
    AheadJob readerJob(std::shared_ptr<const platform::SvgDocument> document, std::string id);
    std::vector<AheadJob> aheadJobs_;  // the next one last
    // The stage's strip and outline made ahead for scroll_init (made: null when missing).
    std::optional<Clip> aheadStrip_, aheadOutline_;  // the next scene has been asked for
    // The hub's services, which exist for the whole run once the start-up has finished.
    Main::Services& hub_;
    SceneLoop loop_;
};
