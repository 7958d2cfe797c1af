/*
 * Registers a function with whichever runtime is current and remembers the id and stage of that
 * registration, so ensure() can be called repeatedly without adding a second poller.
 */
#include "platform/net/RuntimePoller.h"

#include "platform/app/Runtime.h"
#include "platform/core/WeakBind.h"

namespace platform {

RuntimePoller::RuntimePoller(std::function<void()> fn)
    : shared_(std::make_shared<Shared>(Shared{std::move(fn)})) {}

RuntimePoller::~RuntimePoller() {
    release();
}

bool RuntimePoller::ensure() {
    Runtime* rt = Runtime::current();
    if (!rt) return false;
    auto registered = stage_.lock();
    if (registered && registered == rt->stagePtr() && id_ != 0) return true;
    id_ = rt->addPoller(bindWeak(shared_, [](Shared& s) { s.fn(); }));
    stage_ = rt->stagePtr();
    return true;
}

void RuntimePoller::release() {
    Runtime* rt = Runtime::current();
    auto registered = stage_.lock();
    // The id means something only to the runtime that issued it; under another one it is just
    // forgotten.
    if (rt && registered && registered == rt->stagePtr() && id_ != 0) rt->removePoller(id_);
    id_ = 0;
    stage_.reset();
}

}  // namespace platform
