#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
// Enter-frame listeners are kept by the EnterFrameHub (in one global order of attachment), so that
// they run whether or not the object is on the display list.
class EventDispatcher {
public:
    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    virtual ~EventDispatcher();

    ListenerKey addEventListener(const std::string& type, Listener fn, ListenerKey key = {}, int priority = 0);
    void removeEventListener(const std::string& type, ListenerKey key);
    void removeAllEventListeners();
    bool hasEventListener(const std::string& type) const;

    // Runs this dispatcher's listeners for event.type (no bubbling); returns false when a listener
    // called preventDefault().
    bool dispatchEvent(Event& event);

    static ListenerKey uniqueKey();

private:
    struct Entry {
        std::string type;
        ListenerKey key;
        int priority;
        std::uint64_t order;
        std::shared_ptr<Listener> fn;
    };
    std::vector<Entry> entries_;
};

}  // namespace platform
