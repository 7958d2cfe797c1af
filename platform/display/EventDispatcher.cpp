#include "platform/display/EventDispatcher.h"

#include <algorithm>
#include <exception>

#include "platform/app/Runtime.h"
#include "platform/core/Guarded.h"
#include "platform/core/Log.h"
#include "platform/display/EnterFrameHub.h"
#include "platform/display/EventType.h"

namespace platform {
namespace {

const char g_uniqueKeyOwner = 0;

bool isEnterFrame(const std::string& type) {
    return type == events::ENTER_FRAME;
}

}  // namespace

EventDispatcher::~EventDispatcher() {
    for (auto& e : entries_) e->removed = true;
    if (auto hub = frameHub_.lock()) hub->removeAll(this);
}

ListenerKey EventDispatcher::uniqueKey() {
    static std::uintptr_t next = 0;
    return ListenerKey{&g_uniqueKeyOwner, ++next};
}

ListenerKey EventDispatcher::addEventListener(const std::string& type, Listener fn, ListenerKey key,
                                              int priority) {
    if (key.empty()) key = uniqueKey();
    if (!fn) return key;
    if (isEnterFrame(type)) {
        auto hub = frameHub_.lock();
        if (!hub) {
            // Enter-frame listeners are kept by the hub of the runtime the object lives in.
            Runtime* rt = Runtime::current();
            if (!rt) return key;
            hub = rt->enterFrameHub().shared_from_this();
            frameHub_ = hub;
        }
        hub->add(this, key, std::make_shared<Listener>(std::move(fn)));
        return key;
    }
    for (const auto& e : entries_)
        if (e->type == type && e->key == key) return key;
    auto entry =
        std::make_shared<Entry>(Entry{type, key, priority, std::make_shared<Listener>(std::move(fn))});
    // After every entry of the same or higher priority: equal priorities keep attachment order.
    auto at = std::find_if(entries_.begin(), entries_.end(),
                           [priority](const std::shared_ptr<Entry>& e) { return e->priority < priority; });
    entries_.insert(at, std::move(entry));
    return key;
}

Subscription EventDispatcher::subscribe(const std::string& type, Listener fn, int priority) {
    ListenerKey key = addEventListener(type, std::move(fn), {}, priority);
    std::weak_ptr<char> alive = alive_;
    return Subscription([this, alive, type, key] {
        if (alive.lock()) removeEventListener(type, key);
    });
}

void EventDispatcher::removeEventListener(const std::string& type, ListenerKey key) {
    if (isEnterFrame(type)) {
        // The hub may be gone (its runtime ended) before the last subscriptions are released.
        if (auto hub = frameHub_.lock()) hub->remove(this, key);
        return;
    }
    // The entry (and the function it holds) is released only after this object is no longer
    // touched: the function may hold the last reference to this dispatcher.
    std::shared_ptr<Entry> gone;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if ((*it)->type == type && (*it)->key == key) {
            gone = std::move(*it);
            gone->removed = true;
            entries_.erase(it);
            break;
        }
    }
}

void EventDispatcher::removeAllEventListeners() {
    auto gone = std::move(entries_);
    entries_.clear();
    for (auto& e : gone) e->removed = true;
    if (auto hub = frameHub_.lock()) hub->removeAll(this);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    if (isEnterFrame(type)) {
        auto hub = frameHub_.lock();
        return hub && hub->has(this);
    }
    return std::any_of(entries_.begin(), entries_.end(),
                       [&type](const std::shared_ptr<Entry>& e) { return e->type == type; });
}

bool EventDispatcher::dispatchEvent(Event& event) {
    std::vector<std::shared_ptr<Entry>> due;
    for (const auto& e : entries_)
        if (e->type == event.type) due.push_back(e);
    // From here on `this` may be destroyed by a listener: only the copies are used.
    for (const auto& e : due) {
        if (e->removed) continue;
        std::shared_ptr<Listener> fn = e->fn;
        guarded([&] { return "EventDispatcher: listener for " + event.type; }, [&] { (*fn)(event); });
    }
    return !event.isDefaultPrevented();
}

}  // namespace platform
