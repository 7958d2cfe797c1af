#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class Stage;

// Keeps one function registered as a step-1 poller of the current Runtime, for services that poll
// only while they have work (HTTP clients, the sound output, the overlay layer, the publisher
// simulation's video), some of them used under more than one runtime. ensure() registers it with
// Runtime::current() and registers it again when the current runtime has changed since (tests make a
// fresh runtime each). The runtime is recognised by its stage, held weakly, so a destroyed runtime is
// never touched. The registered callback holds only a weak reference: after this object is gone it
// does nothing, whichever runtime still holds it.
class RuntimePoller {
  public:
    explicit RuntimePoller(std::function<void()> fn);
    ~RuntimePoller();
    RuntimePoller(const RuntimePoller&) = delete;
    RuntimePoller& operator=(const RuntimePoller&) = delete;

    // Registers with the current runtime when not yet registered there; false without a runtime.
    bool ensure();
    // Unregisters from the current runtime when registered there.
    void release();

  private:
    struct Shared {
        std::function<void()> fn;
    };
    std::shared_ptr<Shared> shared_;
    std::weak_ptr<Stage> stage_;
    std::uint64_t id_ = 0;
};

}  // namespace platform
