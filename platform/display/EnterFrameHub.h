#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/EventDispatcher.h"

namespace platform {

class DisplayObject;
class DisplayObjectContainer;
class MovieClip;

// A runtime's bookkeeping of the frame loop that the display objects need: the tick number, the
// enter-frame listeners in order of attachment, and the clips that entered a new frame by
// advancing in this tick (whose frame scripts run after the enter-frame listeners). Owned by the
// runtime (Runtime::enterFrameHub()); dispatchers hold it weakly.
//
// The runtime drives one tick as: beginTick(); step 1 (timers, input); advanceClips(stage);
// dispatchEnterFrame(); runAdvancedFrameScripts(); render.
class EnterFrameHub : public std::enable_shared_from_this<EnterFrameHub> {
  public:
    EnterFrameHub() = default;
    ~EnterFrameHub();
    EnterFrameHub(const EnterFrameHub&) = delete;
    EnterFrameHub& operator=(const EnterFrameHub&) = delete;

    // Forgets every listener and pending clip (when the runtime ends). The tick number keeps
    // counting, so objects made before a reset never look as if they were made in a later tick.
    void reset();

    std::uint64_t tickNumber() const { return tick_; }
    void beginTick() { ++tick_; }

    // One entry per (owner, key): adding a key the owner already has changes nothing.
    void add(EventDispatcher* owner, ListenerKey key, std::shared_ptr<Listener> fn);
    void remove(EventDispatcher* owner, ListenerKey key);
    void removeAll(EventDispatcher* owner);
    bool has(const EventDispatcher* owner) const;

    // Tick step 2: walks the display list under root in pre-order (a parent before its children,
    // children bottom to top), calling MovieClip::advance() on every clip and noting those that
    // entered a new frame. Each container's children are copied after the container itself has
    // advanced, so timeline children it removed are skipped and those it made are visited (they
    // do not advance: they were born in this tick). root itself is visited too.
    void advanceClips(const std::shared_ptr<DisplayObjectContainer>& root);

    // Tick step 3: runs the listeners attached when it begins, skipping those removed meanwhile.
    // target/currentTarget are set for display-object owners.
    void dispatchEnterFrame();

    // Tick steps 2 and 4: clips that advanced record themselves; step 4 runs their frame scripts
    // (MovieClip::runAdvancedScripts) in the order they advanced.
    void noteAdvanced(const std::shared_ptr<MovieClip>& clip);
    void runAdvancedFrameScripts();

  private:
    struct Entry {
        EventDispatcher* owner;  // not owned; its destructor removes its entries
        ListenerKey key;
        std::shared_ptr<Listener> fn;
        bool removed = false;
    };
    void advanceTree(const std::shared_ptr<DisplayObject>& object);

    std::uint64_t tick_ = 0;
    std::vector<std::shared_ptr<Entry>> entries_;
    std::vector<std::weak_ptr<MovieClip>> advanced_;
};

}  // namespace platform
