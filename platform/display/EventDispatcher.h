#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Subscription.h"
#include "platform/display/Event.h"

namespace platform {

using Listener = std::function<void(Event&)>;

// Identity of one responder: the same key attached twice to one event type of one dispatcher is
// attached once. A default (empty) key is replaced by a fresh unique one.
struct ListenerKey {
    const void* owner = nullptr;
    std::uintptr_t slot = 0;
    bool operator==(const ListenerKey&) const = default;
    bool empty() const { return owner == nullptr && slot == 0; }
};

// Listeners per event type. Dispatch runs the listeners attached when it begins, higher priority
// first and equal priorities in order of attachment. A listener added meanwhile waits for the next
// dispatch; one removed meanwhile (or whose dispatcher is destroyed) is skipped, so nothing calls
// into a detached handler. A listener that throws is logged and the next one runs.
//
// Attaching a key that is already attached for that type keeps the first attachment (its function,
// priority and place in the order). A dispatcher may be destroyed by one of its own listeners.
//
// Enter-frame listeners are kept by the EnterFrameHub of the runtime current when the first one is
// attached (in one order of attachment, priority ignored), so that they run whether or not the
// object is on the display list. Without a runtime they are not kept.
class EnterFrameHub;

class EventDispatcher {
  public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher();

    ListenerKey addEventListener(const std::string& type, Listener fn, ListenerKey key = {},
                                 int priority = 0);
    void removeEventListener(const std::string& type, ListenerKey key);
    // Attaches fn under a fresh key and returns the handle that detaches it; the handle is safe to
    // destroy after this dispatcher is gone.
    [[nodiscard]] Subscription subscribe(const std::string& type, Listener fn, int priority = 0);
    void removeAllEventListeners();
    bool hasEventListener(const std::string& type) const;

    // Runs this dispatcher's listeners for event.type (no bubbling); returns false when a listener
    // called preventDefault(). The caller sets target/currentTarget. ENTER_FRAME events are
    // dispatched by the EnterFrameHub, never through here.
    bool dispatchEvent(Event& event);

    static ListenerKey uniqueKey();

  private:
    // Lives as long as the dispatcher: subscriptions test it before detaching.
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
    // The hub holding this dispatcher's enter-frame listeners; it ends with its runtime.
    std::weak_ptr<EnterFrameHub> frameHub_;

    struct Entry {
        std::string type;
        ListenerKey key;
        int priority;
        std::shared_ptr<Listener> fn;
        bool removed = false;  // seen by dispatches that copied the entry before it went
    };
    // Sorted by priority (higher first), then order of attachment.
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace platform
