#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ext/SimulatedExtension.h"

namespace platform::ext {

// The usage-statistics SDK behind "com.umeng.ane", simulated. Accepts both function groups; the
// second (cross promotion, loading animation, second tracker, send task) only on iOS. Events count
// without a start. Records each event (name, label) and logs "usage: name / label". Sends nothing
// by itself; scripts may inject share results.
class UsageStatsSim : public SimulatedExtension {
  public:
    UsageStatsSim();
    Value call(const std::string& name, const std::vector<Value>& args) override;
    void reset() override;

    // Answer of "stringParams" for a key ("" when not set).
    void setStringParam(const std::string& key, const std::string& value) { params_[key] = value; }
    // A share result status {"what":code} (0 fail, 1 success, 2 cancel, 3 menu shown).
    void injectShareResult(int code);
    void injectStatus(const std::string& level, const std::string& code = "status") {
        sendStatus(code, level);
    }

    // (name, label) of every "eventWithLabel", in order.
    const std::vector<std::pair<std::string, std::string>>& labelEvents() const { return labelEvents_; }

  private:
    std::map<std::string, std::string> params_;
    std::vector<std::pair<std::string, std::string>> labelEvents_;
};

}  // namespace platform::ext
