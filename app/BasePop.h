#pragma once
// Base of every pop-up and of the scene transition: an animated clip whose opening and closing
// animations are its own frames. Gives the shared fields (the document object, the open state
// `stat`, frame-rate copies for frame-counted timings), the teardown, and the dialog convention
// that the yes/no dialogs share:
//
// - _open plays "SE_HIRAKU", sets stat 1, shows the dialog at x = 0 and plays it (and its backdrop
//   `_haikei`) from frame 2; frame 2 hides the text panel and the buttons, later frames show them,
//   the resting frame stops the clip.
// - A button acts only while stat is 1 and the clip rests on its resting frame; at any other time a
//   press does nothing and plays no sound.
// - Yes plays "SE_BUTTON", sets stat 0 and the result flag; no or close plays "SE_TOZIRU", sets
//   stat 0 (and the flag where the dialog reports a no) and plays the closing frames, whose last
//   one stops the clip, hides the dialog and sets x = 0.
// - The owner polls the public flags each frame and sets them back to 0 once acted on.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/Main.h"
#include "platform/display/Event.h"
#include "platform/display/MovieClip.h"

class BasePop : public platform::MovieClip {
  public:
    // Takes the document object and its services and copies its frame-rate values (made once the
    // start-up has finished). The clip's timeline is the pending one (see MovieClip), as for every
    // class bound to a library symbol.
    BasePop();
    std::string className() const override { return "BasePop"; }

    // Drops every click entry registered inside the pop-up and forgets the document object.
    // Subclasses extend it to take their own bitmaps off their children.
    virtual void _remove();
    int _is_stat() const { return stat; }

    Main* main = nullptr;  // the document object (it outlives every pop-up); null once taken down
    int stat = 0;
    double main_fps = 0;
    double main_fps_h_h = 0;
    double main_fps_h = 0;
    double main_fps_2 = 0;

    // The frames of a convention dialog's animation.
    struct DialogFrames {
        int panelShown = 0;    // the text panel appears here (0: the convention leaves it alone)
        int buttonsShown = 0;  // the buttons appear here (0: the dialog decides itself)
        int resting = 0;       // the open dialog stops here; buttons act only here
        int closingLast = 0;   // the closing frames run from resting + 1 to here
    };

    const DialogFrames& dialogFrames() const { return frames_; }

  protected:
    // True once _remove has run: a callback that comes in later (an ad's close) does nothing.
    bool takenDown() const { return main == nullptr; }
    // Registers the convention's frame scripts (frame 1 is the closed rest). `panel` is the text panel's
    // child name ("" for none); `buttons` are the button children present (s5, s6, s7).
    void setDialogFrames(const DialogFrames& frames, const std::string& panel = "s3",
                         std::vector<std::string> buttons = {"s5", "s6"});
    // A click handler on the touch area `_btn` of child `button` (on the child itself when it has
    // none): a member of the pop-up taking the optional event. The handler runs only while this
    // pop-up exists. May be called from constructors, before a shared reference exists: the
    // pop-up's life token stands in for a weak reference.
    template <class Pop>
    void addButton(const std::string& button, void (Pop::*action)(platform::Event*)) {
        addButton(buttonTarget(button), action);
    }
    // The same on a given touch target (nothing when it is null).
    template <class Pop>
    void addButton(const std::shared_ptr<platform::DisplayObject>& target,
                   void (Pop::*action)(platform::Event*)) {
        static_assert(std::is_base_of_v<BasePop, Pop>, "the action must belong to a pop-up");
        Pop* pop = static_cast<Pop*>(this);
        listenWhileAlive(target, [pop, action](platform::Event& e) { (pop->*action)(&e); });
    }
    // The common part of _open: the sound (unless `silent`), stat 1, shown at x = 0, the opening
    // animation played from frame 2 together with the backdrop `_haikei`.
    void openDialog(bool silent = false);
    // True while the dialog is open and rests on its resting frame.
    bool buttonsAct() const;
    // The yes answer: false (and nothing at all) unless buttonsAct(). Plays "SE_BUTTON", stat 0,
    // flag := value; plays the closing frames when `closes`, else stays on the resting frame.
    bool answerYes(int& flag, int value, bool closes);
    // The no or close answer: false (and nothing at all) unless buttonsAct(). Plays "SE_TOZIRU",
    // stat 0, sets the flag when one is given, and plays the closing frames.
    bool answerClose(int* flag = nullptr, int value = 0);
    // Plays the closing animation from the frame after the resting frame, with the backdrop.
    void playClosing();
    void playSE(const std::string& id);
    // A named child clip (null when absent).
    std::shared_ptr<platform::MovieClip> childClip(const std::string& name) const;

    // The hub's services, which exist for the whole run once the start-up has finished.
    Main::Services& hub_;

  private:
    std::shared_ptr<platform::DisplayObject> buttonTarget(const std::string& button) const;
    // Registers the handler with the click manager, guarded by the life token.
    void listenWhileAlive(const std::shared_ptr<platform::DisplayObject>& target,
                          std::function<void(platform::Event&)> handler);
    void showChildren(const std::vector<std::string>& names, bool shown);

    // Lives exactly as long as the pop-up: its button handlers check it (they may be registered in
    // the constructor, before a shared_ptr to the pop-up exists).
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
    DialogFrames frames_;
    std::string panel_;
    std::vector<std::string> buttons_;
};
