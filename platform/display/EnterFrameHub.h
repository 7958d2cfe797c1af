#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/EventDispatcher.h"

namespace platform {

class MovieClip;

// Process-wide bookkeeping of the frame loop that the display objects need: the tick number, the
// enter-frame listeners in global order of attachment, and the clips that entered a new frame by
// advancing in this tick (whose frame scripts run after the enter-frame listeners).
class EnterFrameHub {
public:
    static EnterFrameHub& instance();

    // Forgets every listener and pending clip (between tests).
    void reset();

    std::uint64_t tickNumber() const { return tick_; }
    void beginTick() { ++tick_; }

    void add(EventDispatcher* owner, ListenerKey key, std::shared_ptr<Listener> fn);
    void remove(EventDispatcher* owner, ListenerKey key);
    void removeAll(EventDispatcher* owner);
    bool has(const EventDispatcher* owner) const;

    // Tick step 3: runs the listeners attached when it begins, skipping those removed meanwhile.
    // currentTarget is set for display-object owners.
    void dispatchEnterFrame();

    // Tick steps 2 and 4: clips that advanced record themselves; step 4 runs their frame scripts.
    void noteAdvanced(const std::shared_ptr<MovieClip>& clip);
    void runAdvancedFrameScripts();

private:
    struct Entry {
        EventDispatcher* owner;
        ListenerKey key;
        std::shared_ptr<Listener> fn;
        bool removed = false;
    };
    std::uint64_t tick_ = 0;
    std::vector<std::shared_ptr<Entry>> entries_;
    std::vector<std::weak_ptr<MovieClip>> advanced_;
};

}  // namespace platform
