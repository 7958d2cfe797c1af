#pragma once
#include <string>
#include <vector>

#include "platform/ext/SimulatedExtension.h"

namespace platform::ext {

// The game-analytics SDK behind GAME_ANALYTICS (see ExtensionIds.h), simulated. Configuration and
// initialisation are faults outside Android; the game key must be 32 and the secret 40 hexadecimal
// characters. A scripted failure makes "initialize" fail. Design events are recorded, marked
// "dropped" when the service was never started.
class GameAnalyticsSim : public SimulatedExtension {
  public:
    GameAnalyticsSim();
    Value call(const std::string& name, const std::vector<Value>& args) override;
    void reset() override;

    void setInitializeFails(bool fails) { initializeFails_ = fails; }
    bool started() const { return started_; }
    // Design events, each with " (dropped)" when the service was not started.
    const std::vector<std::string>& designEvents() const { return designEvents_; }

  private:
    bool initializeFails_ = false;
    bool started_ = false;
    std::vector<std::string> designEvents_;
};

}  // namespace platform::ext
