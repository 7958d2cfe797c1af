#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/ext/SimulatedExtension.h"

namespace platform::ext {

// The install-attribution SDK behind ATTRIBUTION (see ExtensionIds.h for its functions), simulated.
// Records every step and checks its forms: the app token of twelve lower-case letters, the
// environment, the secret id 1 with four integers of ten, ten, ten and nine digits, event tokens of
// six characters [a-z0-9] that are among the known tokens when those are given; configure first,
// start once, first packages after the start. Once started with the callback set, it sends the
// attribution record (status code "attribution", the record as JSON in the level) once, the start
// delay (virtual time) after the start. Events are logged by the token's constant name, never by
// value. A scripted start failure makes "start" fail; events are dropped afterwards.
class AttributionSim : public SimulatedExtension {
  public:
    AttributionSim();
    Value call(const std::string& name, const std::vector<Value>& args) override;
    void reset() override;

    // Constant name -> token value of the tokens the game may send; each is also registered as a
    // secret of the SdkRecord, so that dumps and the log show the name.
    void setKnownTokens(std::map<std::string, std::string> tokens);
    void setStartFails(bool fails) { startFails_ = fails; }

    bool started() const { return started_; }
    // Constant names (or "<unknown token>") of the events accepted after the start, in order.
    const std::vector<std::string>& trackedEvents() const { return tracked_; }
    // The record the callback receives.
    static std::string attributionRecord();

  protected:
    void recordBound(SdkRecord& record) override;

  private:
    std::string tokenName(const std::string& token) const;
    void sendAttribution();

    std::map<std::string, std::string> tokens_;
    bool startFails_ = false;
    bool configured_ = false, started_ = false, failed_ = false, callback_ = false, firstPackages_ = false;
    double delaySeconds_ = 0;
    std::vector<std::string> tracked_;
};

}  // namespace platform::ext
