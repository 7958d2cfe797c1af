#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ext/ArgShape.h"
#include "platform/ext/NativeExtension.h"

namespace platform::ext {

// Common ground of the simulated SDKs: faults and events into the SdkRecord, work scheduled on the
// runtime's clock, argument checks. Scheduled work is a member function bound weakly to the
// simulation, dropped by reset().
class SimulatedExtension : public NativeExtension {
  public:
    using NativeExtension::NativeExtension;
    void reset() override { ++generation_; }

  protected:
    void fault(const std::string& text);
    void event(const std::string& text);
    // Runs (this->*method)(args...) after ms of the runtime clock, in tick step 1. The work is
    // weak-bound: nothing runs once the simulation is gone or was reset meanwhile.
    template <class Self, class... Params, class... Args>
    void after(double ms, void (Self::*method)(Params...), Args... args) {
        schedule(
            ms, [method, args...](SimulatedExtension& self) { (static_cast<Self&>(self).*method)(args...); });
    }
    // The same in tick step 1 of a later tick, in order with the statuses sent (sendStatus).
    template <class Self, class... Params, class... Args>
    void later(void (Self::*method)(Params...), Args... args) {
        schedule(std::nullopt, [method, args...](SimulatedExtension& self) {
            (static_cast<Self&>(self).*method)(args...);
        });
    }
    // True when args match; else records the fault "name: why".
    bool expect(const std::string& name, const std::vector<Value>& args, const std::vector<Arg>& shape);
    // {"what":code, ...fields as JSON strings} as compact JSON; a field without a value is left out.
    static std::string statusLevel(int what,
                                   const std::vector<std::pair<std::string, std::string>>& fields = {});

    std::uint64_t generation_ = 0;

  private:
    // After ms, or posted for the next step 1 without one.
    void schedule(std::optional<double> ms, std::function<void(SimulatedExtension&)> work);
};

}  // namespace platform::ext
