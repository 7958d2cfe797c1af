#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ext/ArgShape.h"
#include "platform/ext/NativeExtension.h"

namespace platform::ext {

// Common ground of the simulated SDKs: faults and events into the SdkRecord, work scheduled on the
// runtime's clock, argument checks. Scheduled work holds the simulation weakly and is dropped by
// reset().
class SimulatedExtension : public NativeExtension {
  public:
    using NativeExtension::NativeExtension;
    void reset() override { ++generation_; }

  protected:
    void fault(const std::string& text);
    void event(const std::string& text);
    // Runs fn after ms of the runtime clock, in tick step 1.
    void after(double ms, std::function<void()> fn);
    // Runs fn in tick step 1 of a later tick, in order with the statuses sent (sendStatus).
    void later(std::function<void()> fn);
    // True when args match; else records the fault "name: why".
    bool expect(const std::string& name, const std::vector<Value>& args, const std::vector<Arg>& shape);
    // {"what":code, ...fields as JSON strings} as compact JSON; a field without a value is left out.
    static std::string statusLevel(int what,
                                   const std::vector<std::pair<std::string, std::string>>& fields = {});

    std::uint64_t generation_ = 0;
};

}  // namespace platform::ext
