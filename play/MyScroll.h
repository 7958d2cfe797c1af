#pragma once
// A one-finger scroller for a masked container: the contents follow the finger once it has moved
// more than 10 px from the press point, coast on after release (the velocity × 0.92 per frame
// step), return into their limits from one eighth of the gap, hide children that lie well outside
// the view, and drive an optional position meter. This is the vertical scroller;
// MyScrollHorizontal is the same on x.
//
// Not a display object: it holds the container, takes its touches through the click manager, and
// is stepped by its owner calling play_loop() once per frame. Every listener it attaches (on the
// container, on the first scene above it, on the stage) holds it weakly and is detached by
// _remove() or by destruction, so no late event calls into a removed scroller.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/display/Event.h"

namespace platform {
class DisplayObject;
class DisplayObjectContainer;
class Stage;
}  // namespace platform
class DepthManager;
class DummySprite;
class MyClickManager;

class MyScroll {
  public:
    using Object = std::shared_ptr<platform::DisplayObject>;
    using Container = std::shared_ptr<platform::DisplayObjectContainer>;

    // clicks: the click registry to use; null takes that of Main (or a private one without Main).
    explicit MyScroll(Container container, std::shared_ptr<MyClickManager> clicks = nullptr);
    virtual ~MyScroll();
    MyScroll(const MyScroll&) = delete;
    MyScroll& operator=(const MyScroll&) = delete;

    // An extra drag handle with the container's four touch handlers; a listed one is ignored.
    void addRegistHandler(const Object& clip);
    // A meter on the marker and track clips; with both buttons, those become its arrows.
    virtual void toUseDepthMeter(const Object& marker, const Object& track, const Object& upButton = nullptr,
                                 const Object& downButton = nullptr);
    virtual void toEjectDepthMeter();
    // The velocity or the last drag delta is above 5 px. The delta stays after the coasting ends,
    // until the next press.
    bool isMoving() const;
    void _start() { startFlg = true; }
    void _stop() { startFlg = false; }
    // The frame step; nothing while stopped.
    void play_loop();
    // Hides listed clips that lie more than their own size outside the view; shows the others.
    virtual void _visibleCheck();
    void _mouseLeave(platform::Event& event);
    void _noTouch(platform::Event* event = nullptr);
    virtual void _tapDown(platform::Event* event = nullptr);
    virtual void _move(platform::Event& event);
    // Limits from the contents' extent and the mask; rebuilds the hit area.
    virtual void checkMySize();
    // The position fraction within 0..1 (1: the start of the contents shows); 1 when the contents
    // cannot move.
    virtual double getNowPercent() const;
    // Puts the container at lower limit + DISTANCE × fraction (not clamped).
    virtual void OrderDepth(double fraction);
    double loop_ovement_y() const { return loopMovementY; }
    // Entries: each adds the item to the container and lists it; false (and nothing changed) when
    // the container refuses the item or the item is listed already. A negative height counts as
    // none; the width is not used.
    bool _entry(const Object& item, double height = 0, double width = 0, double x = 0);
    bool _entry_y(const Object& item, double height = 0, double width = 0, double x = 0);
    bool _entry_free(const Object& item, double height = 0, double x = 0, double y = 0);
    // Takes every listed entry off the container and empties the slots; the limits become 0.
    virtual void destroyContainer();
    // Ends the scroller: drops the hit area, the meter, the list and every listener.
    virtual void _remove();

    Container TargetContainer;
    std::shared_ptr<DummySprite> tgHitArea;
    bool startFlg = false;
    double MIN_Y = 0, MAX_Y = 0;
    double DISTANCE = 0;
    // NaN until a mask has been measured.
    double VIEW_AREA_MIN_Y = std::numeric_limits<double>::quiet_NaN();
    double VIEW_AREA_MAX_Y = std::numeric_limits<double>::quiet_NaN();
    int mouseDownFlg = 0;  // 0 released, 1 pressed, 3 dragging
    double click_Y = 0, def_click_Y = 0;
    double movementY = 0;
    double loopMovementY = 0;
    int zeroFlg = 0;  // 1 returning up to the lower limit, 2 down to the upper limit
    double TargetMementoY = 0;
    std::vector<Object> containsObject;
    std::vector<double> heightArray;
    std::vector<Object> handlers;
    int myHeight = 0;
    double MIN_HIT_SIZE = 0;
    bool isMinimum = false;
    std::unique_ptr<DepthManager> depthManager;

  protected:
    // For the horizontal variant, which runs its own size check once this part is built.
    struct NoSizeCheck {};
    MyScroll(Container container, std::shared_ptr<MyClickManager> clicks, NoSizeCheck);

    // The motion axis: the container's y here, its x in the horizontal variant.
    virtual double position() const;
    virtual void setPosition(double p);
    virtual double lowerLimit() const { return MIN_Y; }
    virtual double upperLimit() const { return MAX_Y; }
    virtual double viewMin() const { return VIEW_AREA_MIN_Y; }
    virtual double viewMax() const { return VIEW_AREA_MAX_Y; }
    virtual double pointerAxis(const platform::Event& e) const { return e.stageY; }
    virtual double axisOf(const platform::DisplayObject& o) const;
    virtual double extentOf(const platform::DisplayObject& o) const;
    // Whether the listed clip at list index i is shown regardless of the view (false: hidden).
    virtual bool passesRule(std::size_t) const { return true; }
    // Shows the fraction on the meter(s).
    virtual void synchroMeters(double fraction);
    // The fraction for the meter: unclamped, 1 when the contents cannot move.
    double rawFraction() const;
    // Adds the item, lists it in the first empty slot; its slot index, or -1 when refused.
    int enter(const Object& item, double x);
    // The entry before slot i that counts for the layout, or -1.
    int previousEntry(int i) const;
    // Size check, OrderDepth(0), true.
    bool finishEntry();

    std::shared_ptr<MyClickManager> clicks_;
    // Held weakly by every listener; reset by _remove so late events call nothing.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);

  private:
    void construct();
    void registerHandle(const Object& clip);
    void detachListeners();

    std::weak_ptr<platform::DisplayObject> scene_;
    std::weak_ptr<platform::Stage> stage_;
};
