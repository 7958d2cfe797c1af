#pragma once
// The stage-selection screen. Sixty stage boxes on three panels of twenty (four rooms a panel, one
// shelf of five boxes a room) with their difficulty stars, the keys held of each kind, the sound
// switch, the house-view button with the clear count, and the page buttons and counter. A tap on a
// box opens the stage pop-up (an unlocked stage), the unlock pop-up (a locked one whose kind has a
// key) or the no-key pop-up (which may offer a rewarded video for the key). After a first clear it
// opens on the new object's panel and drops the object into the house plan; then, and otherwise
// after its fade-in, it offers the rating pop-up and the about-us panel when they are due. It
// hands the chosen stage to the play scene in NEXT_WORLD / NEXT_STAGE of Main, and writes the
// stage states and key counts to the save record on every exit and on suspension.
//
// Every pop-up of the screen takes the touches of the boxes beneath it until it has hidden itself.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/IFScene.h"
#include "app/Main.h"
#include "app/SceneLoop.h"
#include "platform/core/Subscription.h"
#include "platform/display/MovieClip.h"

class FadePop;
class HaitiAnime;
class HakoMC;
class KaihoPop;
class Main;
class NotEnoughKeyPop;
class ReviewPop;
class SelectStar;
class SnapshotRenderer;
class StagePop;
class TitleBackPop;
namespace platform {
class DisplayObject;
class Library;
class SvgDocument;
class TextField;
}  // namespace platform

class SelectScene : public platform::MovieClip, public IFScene {
    struct ClassesBound {};

  public:
    static constexpr const char* kClassName = "SelectScene";
    static constexpr int MAX_PANNEL = 3;
    static constexpr int MAX_STAGE = 12;
    static constexpr int kStagesPerPanel = 20, kStages = 60, kKinds = 3;
    // Frames before each box position (1-20) bounces in when its panel comes: 2 x (row + stage - 1).
    static constexpr std::array<int, kStagesPerPanel + 1> MOVE_DALAY = {
        0, 2, 4, 6, 8, 10, 4, 6, 8, 10, 12, 6, 8, 10, 12, 14, 8, 10, 12, 14, 16};
    static constexpr double kPanelX = 320, kPanelY = 526, kParkedX = 3000;
    static constexpr double kHaitiX = 320, kHaitiY = 560, kHaitiScale = 2;
    // Offsets of the unlock clips from their box.
    static constexpr double kKeyClipDX = 31, kKeyClipDY = -46, kBoxClipDX = -17, kBoxClipDY = -73;
    static constexpr int kKeyTurnFrame = 45, kKeyEndFrame = 59, kBoxStartFrame = 2;
    static constexpr int IDO_NONE = 0, IDO_PLAY = 1, IDO_VIEW = 2, IDO_TITLE = 3;
    static constexpr int MOVE_NONE = 0, MOVE_PREV = 1, MOVE_NEXT = 2, MOVE_BOUNCE = 3;
    static constexpr int kSoundOnFrame = 12, kSoundOffFrame = 1, kSoundTurningOffFrame = 13;
    static constexpr int kStateLocked = 100, kStateCleared = 3;

    // The ad manager's set-up that the first selection screen of a run makes: the online switches,
    // the interstitial and the native ad (once per run; later calls change nothing).
    static void initAdsOnce(Main& main);

    // The texts of the message window and the offers, Chinese and English.
    static inline const std::string REWARD_FAIL_ZH = "未完整播放视频，不能解锁";
    static inline const std::string REWARD_FAIL_EN = "The video is not completed, unable to unlock now";
    static inline const std::string PLAY_FAIL_ZH = "视频播放失败了，稍后再试";
    static inline const std::string PLAY_FAIL_EN = "Loading failed, please try again later";
    static inline const std::string PLAYABLE_FAIL_ZH = "试玩失败了，稍后再试";
    static inline const std::string PLAYABLE_FAIL_EN = "Playable ads failed, please try again later";
    // Store pages of the publisher's other apps (the end-of-game panel, which never shows).
    static const std::array<std::string, 6> urls;

    // Binds the classes of the screen's artwork (boxes, stars, placement clip, pop-ups) to their
    // library symbols; later calls change nothing.
    static void bindClasses(platform::Library& library);
    // The panel (1-3) that holds stage number N.
    static int pannelOf(int n);

    SelectScene();
    std::string className() const override { return kClassName; }
    // While the curtain closes before the screen is built: a few box pictures of the panel it
    // shows first, side by side, each frame.
    static void prepareAhead();

    void _start() override;
    void play_loop(platform::Event& event) override;
    void _remove() override;
    void _delete() override;
    void _taiki() override;
    void _fukki() override;
    void _chudan() override;
    void _active() override;
    void _keyDown();

    // Touches.
    void _move_btn(platform::Event* event);
    void _sound_btn(platform::Event* event = nullptr);
    void _view_btn(platform::Event* event = nullptr);
    void _select_btn(platform::Event* event);
    void _tips_yes(platform::Event* event = nullptr);
    void _aboutus_yes(platform::Event* event = nullptr);
    void _aboutus_bg(platform::Event* event = nullptr);
    void _endcross_back(platform::Event* event = nullptr);
    void _endcross_app(platform::Event* event);
    // The panel switch itself (1 previous, 2 next).
    void moveTo(int button);
    // A box tap for stage number N.
    void selectStage(int n);

    // The key video's callbacks (handed to the rewarded-video front bound to this scene weakly).
    void _rewardEnd(bool earned);
    void _rewardFailEnd();
    void _rewardAdPlayFail();
    // Playable-ad callbacks; nothing hands them on.
    void _playableRewardSucc();
    void _playableRewardFailed();
    void _playableShowFailed();

    // Shows the panel of stage number N at once.
    void zizen_ido(int n);
    // Fills the difficulty stars of the panel shown.
    void zizen_henko();
    // True when a touch must be refused now.
    bool _return_check() const;

    Main* main = nullptr;
    // The hub's services, which exist for the whole run once the start-up has finished.
    Main::Services& hub_;
    int fps = 0, fps_h = 0, fps_h_h = 0, fps_h_h_h = 0, fps_2 = 0, fps_3 = 0, fps_4 = 0;
    int hosei = 0;
    std::array<std::array<int, 6>, MAX_STAGE + 1> clear_data{};
    std::array<int, kKinds + 1> kagi_su{};
    int clear_world = 0, clear_stage = 0;
    int clear_su = 0;
    int review_flg = 0, aboutus_flg = 0, endCross_flg = 0;
    int soundFlg = 0;
    int target_pannel = 1;
    int before_pannel = 1;
    int move_stat = MOVE_NONE;
    int move_min_no = 0, move_max_no = 0;
    std::array<int, kStagesPerPanel + 1> move_dalay{};
    int se_no = 1;
    int ido_flg = IDO_NONE;
    int target_world = 0, target_stage = 0;
    int kaiho_anim_stat = 0, kaiho_world = 0, kaiho_stage = 0;
    // [0] the box clip, [1] the key clip.
    std::array<std::shared_ptr<platform::MovieClip>, 2> kaiho_anim_mc;
    bool rewardSuccFlg = false;
    // The stage whose key video is playing (the one a reward unlocks).
    int video_world = 0, video_stage = 0;
    int haiti_delay = 0;
    std::array<std::shared_ptr<HakoMC>, kStages + 1> button_mc;
    std::array<std::pair<int, int>, kStages + 1> no_modosi{};

    std::shared_ptr<platform::MovieClip> headerMC, view_btn, moveBtn_1, moveBtn_2, index_mc, itiran_no,
        tipspopwindow, aboutusobj, endcrossobj;
    std::array<std::shared_ptr<platform::MovieClip>, MAX_PANNEL + 1> itiran;
    std::shared_ptr<FadePop> fade_pop;
    std::shared_ptr<StagePop> stage_pop;
    std::shared_ptr<KaihoPop> kaiho_pop;
    std::shared_ptr<NotEnoughKeyPop> notenoughkey_pop;
    std::shared_ptr<ReviewPop> review_pop;
    std::shared_ptr<TitleBackPop> title_back_pop;
    std::shared_ptr<HaitiAnime> haiti_anim;

  private:
    explicit SelectScene(ClassesBound);
    static ClassesBound bindMainClasses();
    // The panel the start shows first: the stage cleared, else the one to play next, else the first.
    static int firstPanel(int clearWorld, int clearStage, const Main& main);
    // Box pictures made side by side in each frame of the closing curtain (it shows nothing else).
    static constexpr int kPicturesInCurtain = 3;

    std::shared_ptr<SelectStar> star(int position, int j) const;
    std::shared_ptr<platform::TextField> headerText(const std::string& name) const;
    void setKeyText(int kind);
    void writeIndex();
    void fillStars(int position, int n);
    void emptyStars(int position);
    void showScreen(bool shown);
    // The screen's pieces besides the panels, which showScreen shows and hides.
    std::array<platform::DisplayObject*, 5> screenParts() const;
    void coverFade(int overlay = 0);
    void drawFadeSource(bool second = false);
    void offers();
    void initVorlinCross();
    void showTips(const std::string& zh, const std::string& en);
    int keyOf(const platform::Event* event) const;
    int stageTableInt(int world, int stage, int column) const;
    // Loop steps that may end the frame return true when they did.
    bool stepFade();
    void stepUnlockAnimation();
    void stepPanelSwitch();
    bool unlockByKey();
    void playKeyVideo();
    bool unlockByVideo();
    void playStage();
    // The unlock clips at their box on the panel shown, resting on the given frames (the box clip
    // on its last frame for 0); false (and a log line) when either is missing.
    bool addUnlockClips(int n, int kind, int keyFrame, int boxFrame);
    void startUnlockFade();
    // What the visit shows, made ahead a little on each frame from the scene's construction until
    // its fade-in has run (the panel to be shown first): the texts' layouts (the first layout of a
    // font size sets the font up) and the box pictures, so that neither the start nor a panel switch
    // makes them all at once.
    void queueAhead();
    void makeAhead();
    // Makes the box pictures of the panel not made yet at once, side by side.
    void makeAheadNow(int panel);
    // The placement clip of a first clear, made once: ahead, or by the start.
    void makeHaiti();
    // Shows the scene under the curtain (after a first clear), its first picture made there, and
    // queues what follows it.
    void revealAhead();
    // The start's own view: what the reveal hid shows again as it was.
    void endReveal();
    // A drawing covering more than the design screen is costly to draw: one a frame.
    static constexpr double kLargeDrawingArea = 640.0 * 1120.0;
    // The share of a frame that making things ahead may start within, and how many box pictures
    // a frame makes side by side before the start.before the start.
    static constexpr int kAheadMicros = 6000, kPicturesSideBySide = 2;

    SceneLoop loop_;
    platform::Subscription ahead_;
    struct AheadJob {
        std::function<void()> run;
        bool sideBySide = false;  // may run on a band thread beside others of its kind
        int panel = 0;            // the panel whose box picture it makes
        bool alone = false;  // costly, for the start only: the one job of its frame, dropped by the start
    };
    // More readers of the document, a few side by side, again each frame until every render thread
    // can have one (the large drawings are drawn in strips on all of them at once).
    static constexpr std::size_t kReadersAtOnce = 3;
    AheadJob readerJob(std::shared_ptr<const platform::SvgDocument> document, std::string id);
    // What the reveal hid, and the placement clip's large drawings it holds back, with their
    // visibility before.
    std::vector<std::pair<std::shared_ptr<platform::DisplayObject>, bool>> revealHidden_, heldBack_;
    std::vector<AheadJob> aheadJobs_;  // the next one last
    // The snapshots drawn ahead (their rasters kept apart from the screen's): the start's under the
    // curtain, the leave's while the screen stands still; they go once the leave has drawn its own.
    std::shared_ptr<SnapshotRenderer> snapshot_;
    bool snapshotSpent_ = false;  // the leave has drawn: it goes in the next frame
    // The leave hid the screen for good: its rasters go in the next frame (the leave's own is its
    // costliest), rather than age out while the next scene is made.
    bool screenLeft_ = false;
    void releaseScreen();
    int warmedPanel_ = 0;  // the panel it holds the pictures of (0: none yet)
    int restStep_ = 0;     // the next step drawn at rest
    // One step of drawing ahead: first the backdrop alone, then all but the panels, then all.
    void warmSnapshot(int step);
    void warmAtRest();
    void dropSnapshot();
    static constexpr int kSnapshotSteps = 3;
    void warmStartSnapshot(int step);
    AheadJob warmJob(int step);
    // The start's panels: all hidden, the boxes placed and set up (with their taps when `listen`).
    void layOutBoxes(bool listen);
    // The start's panel shown: the one of the stage cleared or to play next, else the first.
    void placeStartPanel();
    bool startedThisFrame_ = false;
};
