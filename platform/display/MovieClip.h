#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Sprite.h"
#include "platform/display/Timeline.h"

namespace platform {

// A container with numbered frames from 1, labels and timeline children.
//
// - A clip with more than one frame plays from frame 1 when made; a playing clip wraps from its last
//   frame to 1. A clip advances only while it is on the display list (tick step 2), one frame per
//   tick, and not in the tick it was made in. Hidden clips advance like visible ones.
// - Timeline children persist as the same object on every frame of their track's span. Entering a
//   frame creates the children that begin there and removes those that end. A placement property
//   that code changed (its value differs from what the timeline last set) is no longer driven by
//   the timeline, and a child that code removed does not come back.
// - Frame scripts run each time the clip enters their frame: by advancing (tick step 4, after the
//   enter-frame listeners), or by a goto from code (before the goto returns). A goto to the frame
//   already shown runs nothing. Scripts may stop the clip, show, hide or remove children, or
//   remove the clip itself.
// - A new clip has not yet entered frame 1: finishInstantiation() (called by the library once the
//   bound class is built, or by whoever makes a clip with scripts) runs frame 1's scripts, unless a
//   goto moved the clip meanwhile.
// - A goto to an unknown label logs and does nothing.
class MovieClip : public Sprite {
public:
    // Takes the pending timeline when one is set (see setPendingTimeline) and builds its frame 1
    // children at once, so that a derived class finds them present in its constructor body.
    MovieClip();
    explicit MovieClip(std::shared_ptr<const Timeline> timeline);

    // The artwork library sets the timeline that the next MovieClip constructed takes; the base
    // constructor consumes it (clears it before building children, so nested clips take their own).
    static void setPendingTimeline(std::shared_ptr<const Timeline> timeline);
    std::string className() const override { return "MovieClip"; }

    // Installs the timeline and builds frame 1's children (no scripts run here).
    void setTimeline(std::shared_ptr<const Timeline> timeline);
    const std::shared_ptr<const Timeline>& timeline() const { return timeline_; }

    int currentFrame() const { return currentFrame_; }
    int totalFrames() const;
    // Label of the current frame or the nearest one before it; "" when none.
    std::string currentLabel() const;
    bool isPlaying() const { return playing_; }

    void play();
    void stop();
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label);
    void nextFrame();
    void prevFrame();

    using FrameScript = std::function<void()>;
    // Adds a script for a frame (several run in order of addition).
    void addFrameScript(int frame, FrameScript script);
    void clearFrameScripts(int frame);
    void clearFrameScripts();

    // Runs frame 1's scripts if the clip is still on frame 1 and has not entered it yet.
    void finishInstantiation();

    // Tick step 2: moves a playing clip one frame on; returns true when it entered a new frame
    // (its scripts are then due in step 4).
    bool advance();
    // Tick step 4: runs the scripts of the frame entered by the last advance, if the clip is still on it.
    void runAdvancedScripts();

private:
    void enterFrame(int frame, bool runScripts);
    void syncChildren();
    void runScripts(int frame);
    int clampFrame(int frame) const;

    struct TrackState {
        std::shared_ptr<DisplayObject> instance;
        Timeline::Placement applied;
        bool removedByCode = false;
    };

    std::shared_ptr<const Timeline> timeline_;
    std::vector<TrackState> tracks_;
    std::map<int, std::vector<std::shared_ptr<FrameScript>>> scripts_;
    int currentFrame_ = 1;
    bool playing_ = false;
    bool enteredFirst_ = false;
    bool advancedPending_ = false;
    std::uint64_t gotoSerial_ = 0;
    std::uint64_t advanceSerial_ = 0;
};

}  // namespace platform
