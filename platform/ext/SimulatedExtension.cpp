#include "platform/ext/SimulatedExtension.h"

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/ext/SdkRecord.h"
#include "platform/storage/Json.h"

namespace platform::ext {

void SimulatedExtension::fault(const std::string& text) {
    SdkRecord::instance().addFault(id(), text);
}

void SimulatedExtension::event(const std::string& text) {
    SdkRecord::instance().addEvent(id(), text);
}

void SimulatedExtension::after(double ms, std::function<void()> fn) {
    Runtime* rt = Runtime::current();
    if (!rt) {
        log("sdk " + id() + ": no runtime; scheduled work dropped");
        return;
    }
    std::weak_ptr<NativeExtension> weak = weak_from_this();
    std::uint64_t generation = generation_;
    rt->setTimeout(
        [weak, generation, fn = std::move(fn)] {
            auto self = std::static_pointer_cast<SimulatedExtension>(weak.lock());
            if (self && self->generation_ == generation) fn();
        },
        ms < 0 ? 0 : ms);
}

void SimulatedExtension::later(std::function<void()> fn) {
    Runtime* rt = Runtime::current();
    if (!rt) return;
    std::weak_ptr<NativeExtension> weak = weak_from_this();
    std::uint64_t generation = generation_;
    rt->post([weak, generation, fn = std::move(fn)] {
        auto self = std::static_pointer_cast<SimulatedExtension>(weak.lock());
        if (self && self->generation_ == generation) fn();
    });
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
