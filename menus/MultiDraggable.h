#pragma once
// A container that its touches drag with one finger and zoom with two. It listens for raw touch
// points on the stage (touch-begin always; touch-move and touch-end while a touch is held), so it
// follows fingers anywhere on the screen whatever lies under them, and moves by changing its own
// transform (never rotated: b = c = 0).
//
// One finger: the transform is the one at the last touch-begin followed by the finger's travel
// since then. Two or more (the first two count): each move event is one pinch step; a change of
// finger distance of 2 px or less since the previous move is dropped, a larger one scales by
// 1 + delta / 100 x SCALE_SPEED about the fingers' midpoint, the scale clamped into
// [SCALE_MIN_OVER, SCALE_MAX_OVER]. Any touch end forgets every held touch.
//
// Stage listeners hold the widget weakly and are detached by _remove() and by destruction.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "menus/MatrixHelper.h"
#include "platform/core/Subscription.h"
#include "platform/display/Event.h"
#include "platform/display/Matrix.h"
#include "platform/display/Point.h"
#include "platform/display/Sprite.h"

namespace platform {
class Stage;
}

class MultiDraggable : public platform::Sprite {
  public:
    // stage: where to listen; null takes the current runtime's stage (none without a runtime).
    explicit MultiDraggable(std::shared_ptr<platform::Stage> stage = nullptr);
    ~MultiDraggable() override;
    std::string className() const override { return "MultiDraggable"; }

    double SCALE_MIN = 0.8;       // lower limit to settle back to after release
    double SCALE_MIN_OVER = 0.6;  // lowest scale a pinch reaches
    double SCALE_MAX = 2;         // upper limit to settle back to
    double SCALE_MAX_OVER = 2.5;  // highest scale a pinch reaches
    double SCALE_SPEED = 1;       // multiplier of the pinch step and of the settle rate

    // The base frame step: nothing.
    virtual void play_loop();

    // Latest point of the first held touch, and of the second (none with fewer).
    virtual std::optional<platform::Point> p0() const;
    virtual std::optional<platform::Point> p1() const;

    // A touch began / moved / ended (stage touch events).
    virtual void start(platform::Event& event);
    virtual void update(platform::Event& event);
    virtual void end(platform::Event& event);
    // Takes the current transform and touch points as the new reference.
    virtual void resync();
    // Forgets every held touch and stops listening for moves and ends.
    virtual void touchReset();

    // Fixes the pinch centre (a point in the widget's own space).
    void setCenter(platform::Point point) { _forcedCenter = point; }
    // The pinch centre in the widget's own space.
    platform::Point center() const { return _center; }
    // The vertical scale of the transform.
    double scale() const { return scaleY; }

    // Held touches, in the order they began.
    const std::vector<int>& heldTouches() const { return _downQueue; }
    bool isHeld(int touchId) const { return _touches.count(touchId) != 0; }

  protected:
    // The stage listened on (null once detached or without one).
    std::shared_ptr<platform::Stage> listeningStage() const { return stage_.lock(); }
    // Stops every stage listening (begin, move, end) and drops the stage.
    void detachStage();
    // A stage point in the parent's space (the stage's space without a parent).
    platform::Point toParentSpace(platform::Point stagePoint) const;
    void applyMatrix(const platform::Matrix& m);

    double DEFAULT_SPEED = 0.05;  // base settle rate

    std::vector<int> _downQueue;
    std::map<int, platform::Point> _touches;
    MatrixHelper::TouchPoints pts;
    platform::Matrix _downMatrix;
    platform::Point _center;
    std::optional<platform::Point> _forcedCenter;
    double last_dist = 0;
    double new_dist = 0;
    int lastDistUpdateFlg = 0;
    double scaleHenka = 0;

  private:
    void listenMoves();
    void stopListeningMoves();
    std::optional<platform::Point> heldPoint(std::size_t index) const;

    std::weak_ptr<platform::Stage> stage_;
    // The stage's touch handlers, detached with the widget.
    platform::Subscription begin_, move_, end_;
};
