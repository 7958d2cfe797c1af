#pragma once
// The pinch-zoom widget of the house view: MultiDraggable with a start/stop switch, view bounds,
// the settling after release and the zoom and move marks.
//
// _initialize(target, rect) puts the widget where the target stood in its parent and makes the
// target its child (the target keeps its own transform); rect is the picture's rectangle in the
// widget's own space. While started, a one-finger drag is held inside the bounds at every move
// (or, with isOverMovingBoundAnimation, slid back after release). After the fingers lift, each
// play_loop() eases the scale back into [SCALE_MIN, SCALE_MAX] by x 0.9 (or x 1.1) per frame about
// the stage point (320, 560) and slides the picture back into the bounds in exactly 5 frames.
#include <memory>

#include "menus/MultiDraggable.h"
#include "platform/display/Rectangle.h"

class MyMultiDraggable : public MultiDraggable {
  public:
    // Switches the stage's multi-touch input to touch points.
    explicit MyMultiDraggable(std::shared_ptr<platform::Stage> stage = nullptr);
    std::string className() const override { return "MyMultiDraggable"; }

    // View bounds in the parent's space.
    double MIN_X = -120, MAX_X = 760;
    double MIN_Y = -100, MAX_Y = 1220;
    // false: a one-finger drag is held inside the bounds at every move; true: the bounds are
    // restored by the slide after release.
    bool isOverMovingBoundAnimation = false;

    void _initialize(const std::shared_ptr<platform::DisplayObject>& target, const platform::Rectangle& rect);
    void _start() { startFlg = 1; }
    // Stops reacting and forgets the held touches.
    void _stop();
    // Cancels any slide and pending check.
    void moment_clear();
    // The settling after release, once per frame.
    void play_loop() override;
    // Clears the zoom and move marks.
    void flgReset();

    void start(platform::Event& event) override;
    void update(platform::Event& event) override;
    void end(platform::Event& event) override;

    // Set when the widget zoomed or moved since the last flgReset().
    bool isZoom() const { return _is_zoom; }
    bool isMove() const { return _is_move; }
    bool isStarted() const { return startFlg == 1; }
    // True from a release until the settling is done.
    bool isSettling() const { return touchEndFlg == 1; }
    const platform::Rectangle& objectRect() const { return OBJECT_RECT; }

    // Ends every stage listening and drops the touch bookkeeping.
    void _remove();

    // Slide that brings the picture back into the bounds on each axis (0 when inside).
    double getSlideX() const;
    double getSlideY() const;

    // The stage point about which the scale settles.
    static constexpr platform::Point kSettlePoint{320, 560};
    // Frames of a slide.
    static constexpr int kSlideFrames = 5;

  private:
    static constexpr int kSlideBit = 1;
    static constexpr int kZoomBit = 2;

    // Moves by both slide amounts at once and drops a pending slide check.
    void fixIntoBounds();
    // Sets both scales to s keeping the widget point under the settle point where it was.
    void scaleAboutSettlePoint(double s);

    platform::Rectangle OBJECT_RECT;
    int startFlg = 0;
    int touchEndFlg = 0;
    int limitCheckFlg = 0;
    int shiftFlg = 0;
    double shiftx = 0, shifty = 0;
    int shiftCnt = 0;
    bool _is_zoom = false;
    bool _is_move = false;
};
