/*
 * Drives the per-tick work of display objects from two lists: shared listener entries and weak
 * references to advanced clips. advanceClips fills the second list while it walks the tree, and
 * runAdvancedFrameScripts empties it later in the tick. Listeners, frame scripts and destructors
 * may call back in here, so the lists are copied or moved out before such code runs. An entry's
 * removed flag tells a dispatch already under way to skip its copy.
 */
#include "platform/display/EnterFrameHub.h"

#include <exception>

#include "platform/core/Guarded.h"
#include "platform/core/Log.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/EventType.h"
#include "platform/display/MovieClip.h"

namespace platform {

EnterFrameHub::~EnterFrameHub() {
    // Releasing the listeners may destroy dispatchers, which then no longer call back into here.
    auto entries = std::move(entries_);
    auto advanced = std::move(advanced_);
}

void EnterFrameHub::reset() {
    // Moved out first: releasing a listener may destroy a dispatcher that calls removeAll().
    auto entries = std::move(entries_);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    entries_.clear();
    // A dispatch in progress holds its own copies of these entries and skips them by this flag.
    for (auto& e : entries) e->removed = true;
    auto advanced = std::move(advanced_);
    advanced_.clear();
}

void EnterFrameHub::add(EventDispatcher* owner, ListenerKey key, std::shared_ptr<Listener> fn) {
    for (const auto& e : entries_)
        if (e->owner == owner && e->key == key) return;
    entries_.push_back(std::make_shared<Entry>(Entry{owner, key, std::move(fn)}));
}

void EnterFrameHub::remove(EventDispatcher* owner, ListenerKey key) {
    std::shared_ptr<Entry> gone;  // released after the vector is consistent again
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if ((*it)->owner == owner && (*it)->key == key) {
            gone = std::move(*it);
            gone->removed = true;
            entries_.erase(it);
            break;
        }
    }
}

void EnterFrameHub::removeAll(EventDispatcher* owner) {
    // Holds the removed entries until entries_ is whole again; releasing one inside the loop could
    // re-enter the hub while the vector still has moved-out null pointers.
    std::vector<std::shared_ptr<Entry>> gone;
    std::vector<std::shared_ptr<Entry>> kept;
    kept.reserve(entries_.size());
    for (auto& e : entries_) {
        if (e->owner == owner) {
            e->removed = true;
            gone.push_back(std::move(e));
        } else {
            kept.push_back(std::move(e));
        }
    }
    entries_ = std::move(kept);
}

bool EnterFrameHub::has(const EventDispatcher* owner) const {
    for (const auto& e : entries_)
        if (e->owner == owner) return true;
    return false;
}

void EnterFrameHub::dispatchEnterFrame() {
    const auto due = entries_;
    for (const auto& e : due) {
        if (e->removed) continue;  // also set when the owner was destroyed meanwhile
        Event event(events::ENTER_FRAME);
        // The owner pointer is still valid here, since a destroyed dispatcher has its entries
        // flagged through removeAll. A display owner not held by a shared_ptr yields an empty
        // target.
        if (auto* d = dynamic_cast<DisplayObject*>(e->owner)) {
            // Keeps a display owner alive while its listener runs.
            event.target = d->weak_from_this().lock();
            event.currentTarget = event.target;
        }
        std::shared_ptr<Listener> fn = e->fn;
        guarded("EnterFrameHub: enter-frame listener", [&] { (*fn)(event); });
    }
}

void EnterFrameHub::advanceTree(const std::shared_ptr<DisplayObject>& object) {
    if (auto clip = std::dynamic_pointer_cast<MovieClip>(object)) {
        if (clip->advance(tick_)) noteAdvanced(clip);
    }
    auto* container = dynamic_cast<DisplayObjectContainer*>(object.get());
    if (!container) return;
    const auto children = container->children();
    for (const auto& child : children) {
        // A sibling's advance may have removed this child meanwhile.
        if (child->parentRaw() != container) continue;
        advanceTree(child);
    }
}

void EnterFrameHub::advanceClips(const std::shared_ptr<DisplayObjectContainer>& root) {
    if (root) advanceTree(root);
}

void EnterFrameHub::noteAdvanced(const std::shared_ptr<MovieClip>& clip) {
    // Held weakly, so a clip destroyed before its scripts are due drops out.
    advanced_.push_back(clip);
}

void EnterFrameHub::runAdvancedFrameScripts() {
    // Clips noted while the scripts run land in the fresh list and wait for the next call.
    auto clips = std::move(advanced_);
    advanced_.clear();
    for (const auto& weak : clips)
        if (auto clip = weak.lock()) clip->runAdvancedScripts();
}

}  // namespace platform
