/*
 * Gives pop-ups a common dialog run by timeline frames, along with click handling and sounds.
 * setDialogFrames hangs the scripts on the frames and has to come before openDialog, which plays
 * from frame 2 until the resting frame's script stops it. There answerYes and answerClose accept
 * one press, store the answer in the caller's flag and play the closing frames, the last of which
 * hides the pop-up.
 */
#include "app/BasePop.h"

#include "app/Main.h"
#include "app/MyClickManager.h"
#include "app/SoundMaster.h"

// Main must exist before a pop-up is made: its pointer is used here without a test.
BasePop::BasePop() : main(Main::getInstance()), hub_(Main::hub()) {
    // Copies, so they stay readable after _remove has cleared main, but do not follow later
    // changes in Main.
    main_fps = main->fps;
    main_fps_h_h = main->fps_h_h;
    main_fps_h = main->fps_h;
    main_fps_2 = main->fps_2;
}

void BasePop::_remove() {
    if (takenDown()) return;
    // The lock yields null when no shared_ptr owns the pop-up any more, as during destruction; the
    // click entries are then not removed from here.
    if (auto self = weak_from_this().lock()) hub_.myClickManager.removeEventListenerAll(self);
    main = nullptr;
}

std::shared_ptr<platform::MovieClip> BasePop::childClip(const std::string& name) const {
    return getChildByNameAs<platform::MovieClip>(name);
}

void BasePop::showChildren(const std::vector<std::string>& names, bool shown) {
    for (const auto& n : names)
        if (auto c = getChildByName(n)) c->visible = shown;
}

void BasePop::setDialogFrames(const DialogFrames& frames, const std::string& panel,
                              std::vector<std::string> buttons) {
    frames_ = frames;
    panel_ = panel;
    buttons_ = std::move(buttons);
    // Scripts hold no reference to the pop-up: they are its own and go with it.
    // Frame 1 is the closed rest.
    addFrameScript(1, [this] { stop(); });
    // Hides what the last opening left visible, so panel and buttons appear only at their own
    // frames.
    addFrameScript(2, [this] {
        if (!panel_.empty()) showChildren({panel_}, false);
        showChildren(buttons_, false);
    });
    // A frame number of 0 means the dialog has no such step, and no script is set.
    if (frames_.panelShown > 0 && !panel_.empty())
        addFrameScript(frames_.panelShown, [this] { showChildren({panel_}, true); });
    if (frames_.buttonsShown > 0)
        addFrameScript(frames_.buttonsShown, [this] { showChildren(buttons_, true); });
    if (frames_.resting > 0) addFrameScript(frames_.resting, [this] { stop(); });
    // With resting 10 and closingLast 15 this covers frames 11 to 15. When closingLast is not
    // above resting, there is no closing part and the loop does not run.
    for (int f = frames_.resting + 1; f <= frames_.closingLast; ++f) {
        addFrameScript(f, [this] { showChildren(buttons_, false); });
    }
    if (frames_.closingLast > frames_.resting) {
        addFrameScript(frames_.closingLast, [this] {
            stop();
            visible = false;
            x = 0;
        });
    }
}

std::shared_ptr<platform::DisplayObject> BasePop::buttonTarget(const std::string& button) const {
    auto holder = getChildByNameAs<platform::DisplayObjectContainer>(button);
    std::shared_ptr<platform::DisplayObject> target = holder ? holder->getChildByName("_btn") : nullptr;
    // Falls back to the named child itself when it is no container or has no "_btn"; null when
    // there is no such child.
    return target ? target : getChildByName(button);
}

void BasePop::listenWhileAlive(const std::shared_ptr<platform::DisplayObject>& target,
                               std::function<void(platform::Event&)> handler) {
    if (!target || takenDown()) return;
    // The button may outlive the pop-up (someone else may hold it); its handler then does nothing.
    std::weak_ptr<const int> alive = life_;
    hub_.myClickManager.addEventListener(target, [alive, handler = std::move(handler)](platform::Event& e) {
        if (!alive.expired()) handler(e);
    });
}

void BasePop::playSE(const std::string& id) {
    if (!takenDown()) hub_.soundMaster.playSE(id);
}

void BasePop::openDialog(bool silent) {
    if (!silent) playSE("SE_HIRAKU");
    stat = 1;
    visible = true;
    x = 0;
    // Frame 1 would stop the clip again by its own script.
    gotoAndPlay(2);
    if (auto backdrop = childClip("_haikei")) backdrop->gotoAndPlay(2);
}

bool BasePop::buttonsAct() const {
    // Presses during the opening and closing frames are refused. Each answer sets stat to 0, so a
    // second press on the same frame is refused too, even when answerYes leaves the dialog open.
    return stat == 1 && currentFrame() == frames_.resting;
}

bool BasePop::answerYes(int& flag, int value, bool closes) {
    if (!buttonsAct()) return false;
    playSE("SE_BUTTON");
    stat = 0;
    flag = value;
    if (closes) playClosing();
    return true;
}

bool BasePop::answerClose(int* flag, int value) {
    if (!buttonsAct()) return false;
    playSE("SE_TOZIRU");
    stat = 0;
    // A null flag is allowed, for callers that need no answer stored.
    if (flag) *flag = value;
    playClosing();
    return true;
}

void BasePop::playClosing() {
    // Starts one frame past the resting one, whose script would stop it. The backdrop is sent to
    // the same number, so its timeline has to match.
    gotoAndPlay(frames_.resting + 1);
    if (auto backdrop = childClip("_haikei")) backdrop->gotoAndPlay(frames_.resting + 1);
}
