/*
 * Ties a simulated SDK to the runtime and the record. Faults and events are filed under the
 * extension's id, and do nothing when there is no record. Work is queued on the runtime together
 * with the generation of that moment, so a reset in between turns it into a no-op.
 */
#include "platform/ext/SimulatedExtension.h"

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/core/WeakBind.h"
#include "platform/ext/SdkRecord.h"
#include "platform/storage/Json.h"

namespace platform::ext {

void SimulatedExtension::fault(const std::string& text) {
    if (auto r = record()) r->addFault(id(), text);
}

void SimulatedExtension::event(const std::string& text) {
    if (auto r = record()) r->addEvent(id(), text);
}

void SimulatedExtension::schedule(std::optional<double> ms, std::function<void(SimulatedExtension&)> work) {
    Runtime* rt = runtime();
    if (!rt) {
        if (ms) log("sdk " + id() + ": no runtime; scheduled work dropped");
        return;
    }
    auto self = std::static_pointer_cast<SimulatedExtension>(weak_from_this().lock());
    // Empty when no shared_ptr owns this object, as during its constructor; the work is then
    // dropped.
    if (!self) return;
    // The generation is copied now and compared when the work runs: queued at 0, then reset to 1,
    // the call is skipped.
    auto run = bindWeak(self, [generation = generation_, work = std::move(work)](SimulatedExtension& sim) {
        if (sim.generation_ == generation) work(sim);
    });
    // A negative delay becomes 0; without a delay the work goes to the post queue instead of a
    // timer.
    if (ms)
        rt->setTimeout(std::move(run), *ms < 0 ? 0 : *ms);
    else
        rt->post(std::move(run));
}

bool SimulatedExtension::expect(const std::string& name, const std::vector<Value>& args,
                                const std::vector<Arg>& shape) {
    std::string why = ArgShape::mismatch(args, shape);
    if (why.empty()) return true;
    fault(name + ": " + why);
    return false;
}

std::string SimulatedExtension::statusLevel(int what,
                                            const std::vector<std::pair<std::string, std::string>>& fields) {
    Value v = Value::object();
    v.set("what", what);
    for (auto& [k, text] : fields) v.set(k, text);
    return toJson(v);
}

}  // namespace platform::ext
