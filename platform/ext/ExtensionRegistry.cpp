/*
 * Keeps one native extension per id and decides which of them a device has. add() binds an
 * extension to the runtime before it can be found, and both new contexts and the typed getters
 * look it up through find(). Contexts hold their own shared_ptr, so removing an entry stops new
 * contexts but does not destroy an extension that a live one still uses.
 */
#include "platform/ext/ExtensionRegistry.h"

#include "platform/app/Device.h"
#include "platform/ext/AdIdAndroidSim.h"
#include "platform/ext/AdIdIosSim.h"
#include "platform/ext/AttributionSim.h"
#include "platform/ext/ExtensionIds.h"
#include "platform/ext/GameAnalyticsSim.h"
#include "platform/ext/PublisherSdkSim.h"
#include "platform/ext/UsageStatsSim.h"

namespace platform::ext {

void ExtensionRegistry::add(std::shared_ptr<NativeExtension> native) {
    if (!native) return;
    native->bindRuntime(runtime_);
    std::string id = native->id();
    // An extension whose id is already present takes the place of the earlier one.
    entries_[id] = std::move(native);
}

void ExtensionRegistry::remove(const std::string& id) {
    entries_.erase(id);
}

void ExtensionRegistry::clear() {
    entries_.clear();
}

std::shared_ptr<NativeExtension> ExtensionRegistry::find(const std::string& id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->second;
}

std::vector<std::string> ExtensionRegistry::ids() const {
    std::vector<std::string> out;
    for (auto& [id, e] : entries_) out.push_back(id);
    return out;
}

// clear() comes before the early return, so a desktop or Windows device, or one with simulatedSdks
// off, ends with an empty registry and not with what the last device had.
void ExtensionRegistry::configureFor(const Device& device) {
    clear();
    if (!device.simulatedSdks || device.profile == "desktop" || device.profile == "windows") return;
    add(std::make_shared<PublisherSdkSim>());
    add(std::make_shared<UsageStatsSim>());
    add(std::make_shared<AttributionSim>());
    add(std::make_shared<GameAnalyticsSim>());
    if (device.profile == "ios") add(std::make_shared<AdIdIosSim>());
}

namespace {
template <class T>
std::shared_ptr<T> as(const ExtensionRegistry& r, const char* id) {
    // A missing entry and one of an unrelated class both give null, so callers test one result for
    // both cases.
    return std::dynamic_pointer_cast<T>(r.find(id));
}
}  // namespace

std::shared_ptr<PublisherSdkSim> ExtensionRegistry::publisher() const {
    return as<PublisherSdkSim>(*this, PUBLISHER_ADS);
}
std::shared_ptr<UsageStatsSim> ExtensionRegistry::usageStats() const {
    return as<UsageStatsSim>(*this, USAGE_STATS);
}
std::shared_ptr<AttributionSim> ExtensionRegistry::attribution() const {
    return as<AttributionSim>(*this, ATTRIBUTION);
}
std::shared_ptr<GameAnalyticsSim> ExtensionRegistry::gameAnalytics() const {
    return as<GameAnalyticsSim>(*this, GAME_ANALYTICS);
}
std::shared_ptr<AdIdIosSim> ExtensionRegistry::adIdIos() const {
    return as<AdIdIosSim>(*this, AD_ID_IOS);
}
// configureFor() adds no AdIdAndroidSim, so this is null until add() is given one.
std::shared_ptr<AdIdAndroidSim> ExtensionRegistry::adIdAndroid() const {
    return as<AdIdAndroidSim>(*this, AD_ID_ANDROID);
}

}  // namespace platform::ext
