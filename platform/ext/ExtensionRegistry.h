#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
struct Device;
class Runtime;
}  // namespace platform

namespace platform::ext {

class NativeExtension;
class PublisherSdkSim;
class UsageStatsSim;
class AttributionSim;
class GameAnalyticsSim;
class AdIdIosSim;
class AdIdAndroidSim;

// Extension id -> native side. ExtensionContext::createExtensionContext asks it; an id without an
// entry gives no context, as on a device without that extension. Each runtime owns one
// (Runtime::extensions()); the extensions added work with that runtime (NativeExtension::runtime()).
class ExtensionRegistry {
  public:
    explicit ExtensionRegistry(Runtime& runtime) : runtime_(runtime) {}
    ExtensionRegistry(const ExtensionRegistry&) = delete;
    ExtensionRegistry& operator=(const ExtensionRegistry&) = delete;

    // Binds the extension to this registry's runtime.
    void add(std::shared_ptr<NativeExtension> native);
    void remove(const std::string& id);
    // Removes every entry (and resets nothing else).
    void clear();
    std::shared_ptr<NativeExtension> find(const std::string& id) const;
    std::vector<std::string> ids() const;

    // The standard entries for a device: none without simulated SDKs (--no-ads) or under the desktop
    // and windows profiles; else the publisher ads, usage statistics, attribution and game analytics
    // simulations, plus the iOS advertising-id extension under the ios profile. Replaces every entry.
    void configureFor(const Device& device);

    // The simulations now registered under their ids, or null.
    std::shared_ptr<PublisherSdkSim> publisher() const;
    std::shared_ptr<UsageStatsSim> usageStats() const;
    std::shared_ptr<AttributionSim> attribution() const;
    std::shared_ptr<GameAnalyticsSim> gameAnalytics() const;
    std::shared_ptr<AdIdIosSim> adIdIos() const;
    std::shared_ptr<AdIdAndroidSim> adIdAndroid() const;

  private:
    Runtime& runtime_;
    std::map<std::string, std::shared_ptr<NativeExtension>> entries_;
};

}  // namespace platform::ext
