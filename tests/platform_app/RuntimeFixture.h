#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"

namespace platform {

// A fresh runtime on a virtual clock, with the log lines captured.
class RuntimeFixture : public ::testing::Test {
  protected:
    RuntimeFixture() : rt(std::make_unique<VirtualClock>()), clock(*rt.virtualClock()) {
        setLogCapture([this](const std::string& line) { logLines.push_back(line); });
    }
    ~RuntimeFixture() override { setLogCapture({}); }

    // Ticks once per virtual millisecond until the clock reads `ms`.
    void tickEachMsUntil(std::int64_t ms) {
        while (clock.millisSinceStart() < ms) {
            clock.advance(1);
            rt.tick();
        }
    }
    bool logged(const std::string& part) const {
        for (const auto& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    Runtime rt;
    VirtualClock& clock;
    std::vector<std::string> logLines;
};

}  // namespace platform
