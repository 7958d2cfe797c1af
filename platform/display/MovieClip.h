#pragma once
#include <cstdint>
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
//   frame to 1. A clip advances only while it is on the display list (tick step 2, driven by
//   EnterFrameHub::advanceClips(stage)), one frame per tick, and not in the tick it was made in.
//   Hidden clips advance like visible ones.
// - Timeline children persist as the same object on every frame of their track's contiguous span
//   (a span does not continue across the wrap from the last frame to 1 unless the track covers
//   every frame). Entering a frame creates the children whose span begins there and removes those
//   whose span ended; a track that begins again later gets a new instance. New children go among
//   the timeline children in track order, below the children that code added. A timeline child
//   that is a clip gets finishInstantiation() once it is in place (a no-op when its maker did it).
// - Placement (x, y, scaleX, scaleY, rotation, alpha, visible) is applied per property: a property
//   whose value differs from what the timeline last set was changed by code and is no longer
//   driven for the rest of the child's span. A child that code removed (or moved elsewhere) does
//   not come back during that span.
// - Frame scripts run each time the clip enters their frame: by advancing (tick step 4, after the
//   enter-frame listeners, and only if no goto moved the clip since), or by a goto from code
//   (before the goto returns). A goto to the frame already shown runs nothing (and leaves the
//   step-4 scripts of a frame just entered by advancing due). Frame numbers are clamped to
//   1..totalFrames. When a script moves its clip to another frame, the remaining scripts of the
//   frame it left do not run. Scripts may stop the clip, show, hide or remove children, or remove
//   the clip itself. A script that throws is logged and the next one runs.
// - A new clip has not yet entered frame 1: finishInstantiation() (called by the library once the
//   bound class is built, or by whoever makes a clip with scripts) runs frame 1's scripts, unless a
//   goto moved the clip meanwhile. A clip that was never finished does so at its first advance.
// - A goto to an unknown label logs "MovieClip: unknown label ..." and does nothing.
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
    // (its scripts are then due in step 4). A clip made in tick `tickNumber` stays.
    bool advance(std::uint64_t tickNumber);
    // Tick step 4: runs the scripts of the frame entered by the last advance, if the clip is still on it.
    void runAdvancedScripts();

  private:
    void gotoFrame(int frame, bool play);
    void gotoLabel(const std::string& label, bool play);
    void enterFrame(int frame, bool runScripts);
    void syncChildren();
    void runScripts(int frame);
    int clampFrame(int frame) const;
    int insertionIndex(std::size_t track) const;

    struct TrackState {
        std::shared_ptr<DisplayObject> instance;
        Timeline::Placement applied;      // what the timeline last set
        unsigned codeOwned = 0;           // properties code changed (bits), no longer driven
        int spanFirst = 0, spanLast = 0;  // frames of the instance's span; 0 when none
        bool removedByCode = false;
    };
    static void applyPlacement(TrackState& state, const Timeline::Placement& p);

    std::shared_ptr<const Timeline> timeline_;
    std::vector<TrackState> tracks_;
    std::map<int, std::vector<std::shared_ptr<FrameScript>>> scripts_;
    int currentFrame_ = 1;
    bool playing_ = false;
    bool enteredFirst_ = false;
    bool advancedPending_ = false;  // entered a frame by advancing; its scripts are due in step 4
    // Counts every change of frame (advance or goto): scripts still to run check whether their
    // clip moved meanwhile.
    std::uint64_t frameSerial_ = 0;
    // Counts children syncs; a sync started inside a callback of another supersedes it.
    std::uint64_t syncSerial_ = 0;
};

}  // namespace platform
