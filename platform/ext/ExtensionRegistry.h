#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
struct Device;
}

namespace platform::ext {

class NativeExtension;
class PublisherSdkSim;
class UsageStatsSim;
class AttributionSim;
class GameAnalyticsSim;
class AdIdIosSim;
class AdIdAndroidSim;

// Extension id -> native side. ExtensionContext::createExtensionContext asks it; an id without an
// entry gives no context, as on a device without that extension.
class ExtensionRegistry {
  public:
    static ExtensionRegistry& instance();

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
    std::map<std::string, std::shared_ptr<NativeExtension>> entries_;
};

}  // namespace platform::ext
