/*
 * Adapts the scroller to the x axis by replacing the position, extent and limit measurement, while
 * gestures, coasting and culling stay in the base class. It adds a horizontal meter beside the
 * base one and a rule that can restrict which entry is shown.
 */
#include "play/MyScrollHorizontal.h"

#include "app/Utility.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/storage/Value.h"
#include "play/DepthManagerHorizontal.h"

MyScrollHorizontal::MyScrollHorizontal(Container container, std::shared_ptr<MyClickManager> clicks)
    : MyScroll(std::move(container), std::move(clicks), NoSizeCheck{}) {
    // Called here, once this class's part exists, so the horizontal version runs.
    checkMySize();
    if (TargetContainer) myHeight = platform::Value::doubleToInt(TargetContainer->height());
}

MyScrollHorizontal::~MyScrollHorizontal() = default;

double MyScrollHorizontal::position() const {
    return TargetContainer ? TargetContainer->x : 0;
}

void MyScrollHorizontal::setPosition(double p) {
    if (TargetContainer) TargetContainer->x = p;
}

double MyScrollHorizontal::axisOf(const platform::DisplayObject& o) const {
    return o.x;
}

double MyScrollHorizontal::extentOf(const platform::DisplayObject& o) const {
    return o.width();
}

void MyScrollHorizontal::toUseDepthMeter(const Object& marker, const Object& track, const Object& upButton,
                                         const Object& downButton) {
    if (!life_) return;
    if (depthManagerH) depthManagerH->_remove();
    depthManagerH = std::make_unique<DepthManagerHorizontal>(this, marker, track, clicks_);
    if (upButton && downButton) depthManagerH->addUpDownBtn(upButton, downButton);
}

void MyScrollHorizontal::toEjectDepthMeter() {
    if (depthManagerH) {
        depthManagerH->_remove();
        depthManagerH.reset();
    }
    MyScroll::toEjectDepthMeter();
}

// Either meter may be in use, so both are given the fraction.
void MyScrollHorizontal::synchroMeters(double fraction) {
    MyScroll::synchroMeters(fraction);
    if (depthManagerH) depthManagerH->synchroDepth(fraction);
}

// Contents reaching 500 either side of the origin under a mask from 0 to 800 give MIN_X = 300,
// MAX_X = 500 and DISTANCE 200. No hit area is built here, unlike in the vertical check.
void MyScrollHorizontal::checkMySize() {
    if (!TargetContainer) return;
    auto b = TargetContainer->getBounds(TargetContainer->parentRaw());
    const double p = TargetContainer->x;
    const int left = Utility::_abs2pt(b.left(), p), right = Utility::_abs2pt(p, b.right());
    MIN_X = p - right;
    MAX_X = p + left;
    if (const auto& m = TargetContainer->mask) {
        auto mb = m->getBounds(m->parentRaw());
        VIEW_AREA_MIN_X = mb.left();
        VIEW_AREA_MAX_X = mb.right();
        MIN_X = mb.right() - right;
        MAX_X = mb.left() + left;
    }
    // Contents narrower than the mask stay where they are.
    if (MAX_X < MIN_X) MIN_X = MAX_X = p;
    DISTANCE = MAX_X - MIN_X;
}

void MyScrollHorizontal::destroyContainer() {
    MyScroll::destroyContainer();
    // The base class clears only its own Y limits.
    MAX_X = MIN_X = 0;
}

void MyScrollHorizontal::_remove() {
    // The meter goes while the container and click manager are still held; the base call releases
    // both.
    if (depthManagerH) {
        depthManagerH->_remove();
        depthManagerH.reset();
    }
    MyScroll::_remove();
    MIN_X = MAX_X = 0;
}

// Replaces the measured lower limit. Each checkMySize, and so each successful entry, measures
// MIN_X again, so call this after them.
void MyScrollHorizontal::set_rule(int n) {
    rule_no = n;
    MIN_X = n == 1 ? -2266.9 : -231.35;
}

// Zero or less lets every entry through to the view test; rule 2 lets only list index 2 through.
bool MyScrollHorizontal::passesRule(std::size_t i) const {
    return rule_no <= 0 || i == static_cast<std::size_t>(rule_no);
}
