#pragma once
// One launch of the whole game as the executable makes it (the device profile with its simulated
// SDKs, the online record that offers key-free unlocks, the settings file, a storage folder on disk),
// on a virtual clock, driven by touches as the headless harness drives it. Several sessions may
// follow each other in one process on the same folder: each is a launch after the one before.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ads/VideoRewardsPlus.h"
#include "app/Main.h"
#include "app/SceneController.h"
#include "app/StaticStringKey.h"
#include "bridges/UMeng.h"
#include "bridges/VorlinAdvert.h"
#include "platform/app/Device.h"
#include "platform/app/Runtime.h"
#include "platform/backend/TouchInput.h"
#include "platform/backend/headless/FrameStepper.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/ext/AttributionSim.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/ext/PublisherSdkSim.h"
#include "platform/ext/SdkRecord.h"
#include "platform/library/Library.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/render/Renderer.h"
#include "platform/storage/RealFileSystem.h"
#include "platform/storage/SharedObjectStore.h"
#include "save/MyFileObject.h"

namespace e2e {

// A folder for one run's storage, removed at the end. Memory-backed where the machine has one: a
// killed process leaves the page cache to the next one, so it stands for a disk.
struct StorageFolder {
    std::string path;
    StorageFolder() {
        const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/th-e2e-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~StorageFolder() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
    StorageFolder(const StorageFolder&) = delete;
    StorageFolder& operator=(const StorageFolder&) = delete;
};

// Whether the long runs cover the whole game. The sanitizer build runs the game about ten times
// slower than the normal build, so there they cover a part of it (each screen and path still
// taken), unless TH_E2E_FULL is set.
inline bool fullRuns() {
#if defined(__SANITIZE_ADDRESS__)
    return std::getenv("TH_E2E_FULL") != nullptr;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return std::getenv("TH_E2E_FULL") != nullptr;
#else
    return true;
#endif
#else
    return true;
#endif
}

// The artwork library, loaded once per process.
inline std::shared_ptr<platform::Library> sharedLibrary() {
    static auto library = std::make_shared<platform::Library>();
    return library;
}

class GameSession {
  public:
    explicit GameSession(const std::string& storage, std::uint64_t seed = 1,
                         const std::string& profile = "android") {
        platform::setLogCapture([this](const std::string& line) { logLines.push_back(line); });
        platform::Device device;
        platform::Device::fromProfile(profile, device);
        rt_ = std::make_unique<platform::Runtime>(std::make_unique<platform::VirtualClock>(), device);
        // No network: the maker's server is never reached from a test.
        rt_->setHttpClient(
            std::make_shared<platform::HttpClient>(std::make_shared<platform::FakeTransport>()));
        rt_->random().seed(seed);
        stepper_ = std::make_unique<platform::FrameStepper>(*rt_);
        touches_ = std::make_unique<platform::TouchInput>(*rt_);
        auto& stage = rt_->stage();
        stage.setVisibleArea(platform::Renderer::visibleArea(
            stage.stageWidth(), stage.stageHeight(), device.screenResolutionX, device.screenResolutionY));
        auto& registry = rt_->extensions();
        registry.configureFor(rt_->device());
        if (auto p = registry.publisher()) p->setOnlineRecord(R"({"freekey":"on","gmg_switch":"false"})");
        MyFileObject::resetForTests();
        auto files = platform::RealFileSystem::create(storage);
        MyFileObject::setStorage(files, std::make_shared<platform::SharedObjectStore>(files));
        stage.setFrameRate(Main::kDocumentFrameRate);
        Main::Setup setup;
        setup.library = sharedLibrary();
        setup.readDefaultConfig = true;
        main_ = Main::create(std::move(setup));
        if (auto a = registry.attribution()) a->setKnownTokens(StaticStringKey::attributionTokens());
    }
    ~GameSession() {
        if (main_) main_->removeFromParent();
        main_.reset();
        Main::resetInstanceForTests();
        touches_.reset();
        stepper_.reset();
        rt_.reset();
        platform::setLogCapture({});
    }
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    bool started() const { return main_ != nullptr; }
    Main& main() { return *main_; }
    SceneController& controller() { return *main_->sceneController; }
    platform::Runtime& runtime() { return *rt_; }
    platform::Stage& stage() { return rt_->stage(); }
    platform::ext::PublisherSdkSim* publisher() { return rt_->extensions().publisher().get(); }
    std::uint64_t framesRun() const { return stepper_->framesRun(); }
    // Virtual milliseconds since the launch.
    int now() const { return rt_->getTimer(); }

    void frame() { stepper_->frame(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) stepper_->frame();
    }
    // The primary touch (also the pointer), then one frame; as the harness's down, move and up.
    void down(double x, double y) { touch(platform::TouchInput::Phase::Begin, x, y); }
    void move(double x, double y) { touch(platform::TouchInput::Phase::Move, x, y); }
    void up(double x, double y) { touch(platform::TouchInput::Phase::End, x, y); }
    void tap(double x, double y) {
        down(x, y);
        up(x, y);
    }

    // A picture of the screen (for looking into a failure).
    bool screenshot(const std::string& file) {
        const auto& d = rt_->device();
        auto frame =
            rt_->renderer().renderStage(rt_->stage(), d.screenResolutionX / 2, d.screenResolutionY / 2);
        return frame && platform::Renderer::savePng(*frame, file);
    }

    // What no play-through may produce: a handler that threw (logged as "... failed: reason" or
    // "... failed"), a content error, or a call the simulated SDKs flag as wrong.
    std::vector<std::string> faults() const {
        std::vector<std::string> out;
        for (const auto& l : logLines) {
            const bool threw = l.find(" failed: ") != std::string::npos ||
                               (l.size() >= 7 && l.compare(l.size() - 7, 7, " failed") == 0);
            if (threw || l.find("content error") != std::string::npos) out.push_back(l);
        }
        for (const auto& f : rt_->sdkRecord().faults()) out.push_back("SDK fault: " + f);
        return out;
    }

    std::vector<std::string> logLines;

  private:
    void touch(platform::TouchInput::Phase phase, double x, double y) {
        touches_->touch(phase, 0, x, y, true, true);
        stepper_->frame();
    }

    std::unique_ptr<platform::Runtime> rt_;
    std::unique_ptr<platform::FrameStepper> stepper_;
    std::unique_ptr<platform::TouchInput> touches_;
    std::shared_ptr<Main> main_;
};

}  // namespace e2e
