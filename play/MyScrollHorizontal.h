#pragma once
// The scroller on the x axis: the play scene's parts tray. The motion fields of the base
// (click_Y, movementY, loopMovementY, zeroFlg, mouseDownFlg, TargetMementoY, DISTANCE) hold x here.
// Its size check makes no hit area: the owner gives the container one of its own.
#include <memory>

#include "play/MyScroll.h"

class DepthManagerHorizontal;

class MyScrollHorizontal : public MyScroll {
  public:
    explicit MyScrollHorizontal(Container container, std::shared_ptr<MyClickManager> clicks = nullptr);
    ~MyScrollHorizontal() override;

    void toUseDepthMeter(const Object& marker, const Object& track, const Object& upButton = nullptr,
                         const Object& downButton = nullptr) override;
    // Removes the horizontal meter as well as any base meter.
    void toEjectDepthMeter() override;
    void checkMySize() override;
    void destroyContainer() override;
    void _remove() override;
    // n > 0 shows only the listed clip at index n. Also sets the lower limit for the rule's strip;
    // DISTANCE keeps the travel measured by the size check.
    void set_rule(int n = 0);
    // False only when there is neither a velocity nor a last drag delta (a press clears both).
    bool isMove() const { return loopMovementY != 0 || movementY != 0; }

    double MIN_X = 0, MAX_X = 0;
    double VIEW_AREA_MIN_X = std::numeric_limits<double>::quiet_NaN();
    double VIEW_AREA_MAX_X = std::numeric_limits<double>::quiet_NaN();
    std::unique_ptr<DepthManagerHorizontal> depthManagerH;
    int rule_no = 0;

  protected:
    double position() const override;
    void setPosition(double p) override;
    double lowerLimit() const override { return MIN_X; }
    double upperLimit() const override { return MAX_X; }
    double viewMin() const override { return VIEW_AREA_MIN_X; }
    double viewMax() const override { return VIEW_AREA_MAX_X; }
    double pointerAxis(const platform::Event& e) const override { return e.stageX; }
    double axisOf(const platform::DisplayObject& o) const override;
    double extentOf(const platform::DisplayObject& o) const override;
    bool passesRule(std::size_t i) const override;
    void synchroMeters(double fraction) override;
};
