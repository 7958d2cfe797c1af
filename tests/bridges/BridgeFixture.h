#pragma once
// A headless runtime on a device profile with the standard extension simulations (or none), the
// bridges forgotten between cases, and the log captured.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridges/UMeng.h"
#include "bridges/VorlinAdvert.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/ext/SdkRecord.h"
#include "platform/storage/Json.h"

class BridgeFixture : public ::testing::Test {
  protected:
    BridgeFixture() {
        platform::setLogCapture([this](const std::string& line) { logLines.push_back(line); });
    }
    ~BridgeFixture() override {
        VorlinAdvert::resetForTests();
        UMeng::resetForTests();
        runtime.reset();
        platform::setLogCapture({});
    }

    // A new device and runtime; the bridges are made anew on first use. withSdks false is --no-ads.
    void use(const std::string& profile, bool withSdks = true) {
        VorlinAdvert::resetForTests();
        UMeng::resetForTests();
        platform::Device device;
        ASSERT_TRUE(platform::Device::fromProfile(profile, device));
        device.simulatedSdks = withSdks;
        runtime.reset();
        runtime = std::make_unique<platform::Runtime>(std::make_unique<platform::VirtualClock>(), device);
        runtime->extensions().configureFor(device);
        logLines.clear();
    }

    // One frame of virtual time: statuses sent before it are delivered in its step 1.
    void frame() {
        runtime->virtualClock()->advance(33);
        runtime->tick();
    }

    // The calls recorded for an extension, each as "name [args as JSON]".
    std::vector<std::string> calls(const std::string& ext) const {
        std::vector<std::string> out;
        for (const auto& c : runtime->sdkRecord().calls(ext)) {
            platform::Value args = platform::Value::array();
            for (const auto& a : c.args) args.push(a);
            out.push_back(c.name + " " + platform::toJson(args));
        }
        return out;
    }
    std::vector<std::string> faults() const { return runtime->sdkRecord().faults(); }

    int loggedCount(const std::string& part) const {
        int n = 0;
        for (const auto& l : logLines)
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }

    std::unique_ptr<platform::Runtime> runtime;
    std::vector<std::string> logLines;
};
