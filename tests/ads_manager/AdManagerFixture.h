#pragma once
// A hub launch on the virtual clock with the simulated SDKs, and helpers to read what the ad manager
// asked of them: calls by native name, usage events, attribution events, the counters' shared
// objects.
#include <cstdint>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "ads/InterAdMC.h"
#include "app/HubFixture.h"
#include "app/MySound.h"
#include "app/MySoundManager.h"
#include "app/SoundMaster.h"
#include "app/StaticStringKey.h"
#include "platform/ext/ExtensionIds.h"
#include "platform/ext/PublisherSdkSim.h"
#include "platform/ext/UsageStatsSim.h"
#include "platform/storage/SharedObject.h"

class AdManagerFixture : public HubFixture {
  protected:
    using Kind = platform::ext::PublisherSdkSim::Kind;

    AdManager& ads() { return *main->adManager; }
    std::shared_ptr<platform::ext::PublisherSdkSim> sdk() { return rt->extensions().publisher(); }

    // A launch with the splash taken off, so that no scene of the game asks for ads meanwhile.
    void launchQuiet(const std::string& profile = "android", int screenW = 0, int screenH = 0) {
        launch(profile, 30, screenW, screenH);
        dropSplash();
    }

    int callCount(const std::string& name) {
        int n = 0;
        for (const auto& c : calls(VorlinAdvert::EXTENSION_ID))
            if (c.name == name) ++n;
        return n;
    }
    std::vector<platform::ext::SdkEntry> callsNamed(const std::string& ext, const std::string& name) {
        std::vector<platform::ext::SdkEntry> out;
        for (const auto& c : calls(ext))
            if (c.name == name) out.push_back(c);
        return out;
    }
    // The labels of the usage events named `name`, in order.
    std::vector<std::string> usageLabels(const std::string& name) {
        std::vector<std::string> out;
        for (const auto& [n, label] : rt->extensions().usageStats()->labelEvents())
            if (n == name) out.push_back(label);
        return out;
    }
    // How many attribution events carried the token.
    int attributionEvents(const std::string& token) {
        int n = 0;
        for (const auto& c : callsNamed(platform::ext::ATTRIBUTION, platform::ext::attribution::TRACK_EVENT))
            if (!c.args.empty() && c.args[0] == platform::Value(token)) ++n;
        return n;
    }
    // Every call of every extension since the launch, as "ext:name" in order (the call order that
    // spans the publisher, usage and attribution SDKs).
    std::vector<std::string> callTrail() {
        std::vector<std::string> out;
        for (const auto& c : calls({})) {
            std::string ext = c.ext == VorlinAdvert::EXTENSION_ID   ? "ads"
                              : c.ext == UMeng::EXTENSION_ID        ? "usage"
                              : c.ext == platform::ext::ATTRIBUTION ? "attribution"
                                                                    : c.ext;
            std::string entry = ext + ":" + c.name;
            if (ext == "usage" && !c.args.empty()) entry += " " + c.args[0].toString();
            out.push_back(entry);
        }
        return out;
    }
    std::vector<std::string> faults() { return rt->sdkRecord().faults(); }

    // The number under `value` of a shared object of this installation.
    static platform::Value stored(const std::string& name) {
        return MyFileObject::sharedObjects()->getLocal(name)->data()["value"];
    }

    void startMusic() { main->soundMaster->playBGM(SoundMaster::kMusicId); }
    bool musicPaused() const { return main->soundMaster->sm->getBGM(SoundMaster::kMusicId)->chudanFlg == 1; }
};
