#pragma once
// A fresh runtime on a virtual clock with the game's document object built on it: in-memory
// storage (kept across "launches" of one test), the simulated SDKs of a device profile, a scripted
// HTTP transport, and the log lines captured.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ads/AttributionService.h"
#include "ads/VideoRewardsPlus.h"
#include "app/Main.h"
#include "app/SceneController.h"
#include "app/zw_splash.h"
#include "bridges/UMeng.h"
#include "bridges/VorlinAdvert.h"
#include "platform/app/Runtime.h"
#include "platform/backend/headless/FrameStepper.h"
#include "platform/core/Log.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/ext/SdkRecord.h"
#include "platform/library/Library.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/storage/MemoryFileSystem.h"
#include "platform/storage/SharedObjectStore.h"
#include "save/MyFileObject.h"

class HubFixture : public ::testing::Test {
  protected:
    HubFixture() {
        files = platform::MemoryFileSystem::create();
        transport = std::make_shared<platform::FakeTransport>();
        platform::setLogCapture([this](const std::string& line) { logLines.push_back(line); });
    }
    ~HubFixture() override {
        quit();
        platform::setLogCapture({});
    }

    // The artwork library, loaded once for every test of the process.
    static std::shared_ptr<platform::Library> library() {
        static auto shared = std::make_shared<platform::Library>();
        return shared;
    }

    // One launch: a new runtime for the profile (at the document's frame rate `fps`), the same
    // storage as the launches before, and Main built on it.
    void launch(const std::string& profile = "android", int fps = 30, int screenW = 0, int screenH = 0) {
        quit();
        platform::Device device;
        platform::Device::fromProfile(profile, device);
        if (screenW > 0) {
            device.screenResolutionX = screenW;
            device.screenResolutionY = screenH;
        }
        rt = std::make_unique<platform::Runtime>(std::make_unique<platform::VirtualClock>(), device);
        stepper = std::make_unique<platform::FrameStepper>(*rt);
        rt->setHttpClient(std::make_shared<platform::HttpClient>(transport));
        rt->extensions().configureFor(device);
        MyFileObject::resetForTests();
        MyFileObject::setStorage(files, std::make_shared<platform::SharedObjectStore>(files));
        if (beforeCreate) beforeCreate();
        rt->stage().setFrameRate(fps);
        Main::Setup setup;
        setup.library = library();
        setup.readDefaultConfig = true;
        main = Main::create(std::move(setup));
        ASSERT_NE(main, nullptr);
    }

    // Ends the launch: the document and every process-wide piece of the game are dropped.
    void quit() {
        if (main) main->removeFromParent();
        main.reset();
        Main::resetInstanceForTests();
        stepper.reset();
        rt.reset();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) stepper->frame();
    }
    // Milliseconds of the virtual clock since the launch; frames run until it reaches `ms`, or for `ms`.
    std::int64_t now() const { return rt->clock().millisSinceStart(); }
    void runUntil(std::int64_t ms) {
        while (now() < ms) frames(1);
    }
    void runFor(std::int64_t ms) { runUntil(now() + ms); }
    // Takes the splash off without letting it ask for the title scene.
    void dropSplash() {
        for (int i = main->numChildren() - 1; i >= 0; --i)
            if (std::dynamic_pointer_cast<zw_splash>(main->getChildAt(i))) main->removeChildAt(i);
    }
    SceneController& controller() { return *main->sceneController; }
    platform::VirtualClock& clock() { return *rt->virtualClock(); }

    bool logged(const std::string& part) const {
        for (const auto& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    // SDK calls of one extension as "name" or "name arg,arg" texts.
    std::vector<platform::ext::SdkEntry> calls(const std::string& ext) const {
        return rt->sdkRecord().calls(ext);
    }

    std::shared_ptr<platform::MemoryFileSystem> files;
    std::shared_ptr<platform::FakeTransport> transport;
    std::unique_ptr<platform::Runtime> rt;
    std::unique_ptr<platform::FrameStepper> stepper;
    std::shared_ptr<Main> main;
    std::vector<std::string> logLines;
    // Runs in launch() after the storage and extensions are set up, before Main is made.
    std::function<void()> beforeCreate;
};
