#pragma once
// The tray's position meter: a marker clip that travels along a track clip to show the scroller's
// position fraction (1 at the start of the contents, the marker at the top of the track; 0 at
// their far end). The track can be dragged and two arrow buttons step the contents, when their
// touches are on.
//
// The scroller owns its meter and _removes it before it goes; the meter's touch handlers hold the
// meter weakly, so a late event after _remove or destruction calls nothing.
#include <memory>

#include "platform/display/Event.h"

namespace platform {
class DisplayObject;
}
class MyClickManager;
class MyScroll;

class DepthManager {
  public:
    using Object = std::shared_ptr<platform::DisplayObject>;

    // scroller: the owning scroller (not owned here). Touches go through `clicks`.
    DepthManager(MyScroll* scroller, Object bar, Object track, std::shared_ptr<MyClickManager> clicks);
    virtual ~DepthManager();
    DepthManager(const DepthManager&) = delete;
    DepthManager& operator=(const DepthManager&) = delete;

    // Click handlers on the arrows (no darkening while held).
    void addUpDownBtn(const Object& upButton, const Object& downButton);
    // One step of 0.05 of the travel toward the start (up) or the far end (down), within 0..1.
    void _scrollUp(platform::Event& event);
    void _scrollDown(platform::Event& event);
    // A drag on the track puts the marker under the touch and scrolls the contents to match.
    virtual void _barMove(platform::Event& event);
    // Shows the fraction f; nothing when f is the fraction shown last.
    virtual void synchroDepth(double f);
    // Clamps the marker into its limits.
    virtual void checkLimit();
    // Drops the handlers of the arrows and of the track; forgets the scroller, marker and arrows.
    void _remove();

    MyScroll* myMonitor = nullptr;
    Object myBar;
    Object depthEventArea;
    Object myUEbtn;
    Object mySHITAbtn;
    double MIN_Y = 0, MAX_Y = 0, DISTANCE = 0;
    double memento = 0;

  protected:
    std::shared_ptr<MyClickManager> clicks_;
    // Held weakly by the touch handlers; reset by _remove.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);

  private:
    void step(double delta);
};
