#pragma once
// A scene's per-frame handler on the frame event: start() in _start and _fukki, stop() in _remove
// and _taiki. The subscription is a member of the scene, so the handler never outlives it.
#include <utility>

#include "platform/core/Subscription.h"
#include "platform/display/EventDispatcher.h"
#include "platform/display/EventType.h"

class SceneLoop {
  public:
    // Runs scene.play_loop(event) every frame from the next dispatch on; a second start while
    // running changes nothing.
    template <class Scene>
    void start(Scene& scene) {
        if (sub_.active()) return;
        sub_ = scene.subscribe(platform::events::ENTER_FRAME,
                               [&scene](platform::Event& e) { scene.play_loop(e); });
    }
    void stop() { sub_.reset(); }
    bool running() const { return sub_.active(); }

  private:
    platform::Subscription sub_;
};
