#pragma once
// The title screen: plays the title animation with its logo sounds, starts the selection music,
// offers the privacy policy, and changes to the stage selection when start is tapped on the
// animation's last frame or, without a tap, once 5000 ms have passed since the start. The back key
// asks whether to quit (TitleBackPop of kind 1).
#include <memory>
#include <string>

#include "app/IFScene.h"
#include "app/Main.h"
#include "app/SceneLoop.h"
#include "platform/display/MovieClip.h"

class FadePop;
class SnapshotRenderer;
class TitleBackPop;

class TitleScene : public platform::MovieClip, public IFScene {
  public:
    static constexpr const char* kClassName = "TitleScene";
    static constexpr int kPrivacyFrame = 54, kMusicFrame = 66;
    static constexpr int kAutoStartMs = 5000;
    // The logo's beats and their sounds, in order.
    static constexpr int kLogoBeats[4] = {11, 13, 16, 19};
    static inline const char* const kLogoSounds[4] = {"SE_KATI", "SE_KATI2", "SE_KATI", "SE_KATI2"};
    static inline const std::string PRIVACY_PATH = "/privacy-policy/";

    TitleScene();
    ~TitleScene() override;
    std::string className() const override { return kClassName; }

    void _start() override;
    void play_loop(platform::Event& event) override;
    void _remove() override;
    void _delete() override;
    void _taiki() override;
    void _fukki() override;
    void _chudan() override;
    void _active() override;
    // The back key: says no to an open confirmation, else opens it on top of everything.
    void _keyDown();

    // The start action (the start button and the automatic start): only on the title animation's
    // last frame, once.
    void next_btn(platform::Event* event = nullptr);
    // Opens the publisher's privacy-policy page, unless the title is being left.
    void _pri_btn(platform::Event* event = nullptr);
    // The address the privacy button opens.
    static std::string privacyPolicyAddress();

    Main* main = nullptr;
    std::shared_ptr<platform::MovieClip> _anim;
    std::shared_ptr<FadePop> fade_pop;
    std::shared_ptr<TitleBackPop> title_back_pop;
    int ido_flg = 0;
    int autoStartCheckTime = 0;
    int _stopFlg = 0;
    int se_flg = 0;

  private:
    std::shared_ptr<platform::MovieClip> animClip(const std::string& name) const;
    std::shared_ptr<platform::DisplayObject> animChild(const std::string& name) const;
    void drawFadeSource();
    // One step of the leave's snapshot drawn ahead through a cache of its own (the screen's stays as
    // it was), a frame each, once the title rests.
    void warmAtRest();
    static constexpr int kSnapshotSteps = 2;
    int snapshotStep_ = 0;
    std::unique_ptr<SnapshotRenderer> snapshot_;
    static int now();

    // The hub's services, which exist for the whole run once the start-up has finished.
    Main::Services& hub_;
    SceneLoop loop_;
};
