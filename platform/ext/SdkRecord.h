#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/Value.h"

namespace platform {
class Clock;
}

namespace platform::ext {

// One thing that happened at the native side of an extension.
struct SdkEntry {
    enum class Kind { Call, Status, Fault, Event };
    Kind kind = Kind::Call;
    std::int64_t ms = 0;  // runtime clock (millisSinceStart)
    std::string ext;      // extension id
    // Call: function name, arguments, answer, and the failure message when it failed.
    std::string name;
    std::vector<Value> args;
    Value ret;
    std::string error;
    // Status: code and level as delivered.
    std::string code;
    std::string level;
    // Fault and Event: what it was ("unknown function x", "usage: banner_show / ").
    std::string text;
    std::uint64_t seq = 0;  // order of recording
};

// Every call, status, fault and service event of every extension, in order, for tests, --verbose and
// the harness's dump-sdk. Each entry is also written to the log (platform::log, shown with
// --verbose). Registered secrets are masked wherever they appear whole in a text: the text
// "<NAME>" stands in for them, in the log and in dumps alike. Each runtime owns one
// (Runtime::sdkRecord()); entries carry the times of its clock.
class SdkRecord : public std::enable_shared_from_this<SdkRecord> {
  public:
    static constexpr std::size_t kMaxEntries = 200000;

    // Without a clock every entry is at 0 ms. The clock must outlive the record.
    explicit SdkRecord(const Clock* clock = nullptr) : clock_(clock) {}

    void addCall(const std::string& ext, const std::string& name, const std::vector<Value>& args,
                 const Value& ret, const std::string& error = {});
    // A call recorded when it begins (so that faults and events it causes follow it) and completed
    // with its answer or failure when it returns.
    std::uint64_t beginCall(const std::string& ext, const std::string& name, const std::vector<Value>& args);
    void endCall(std::uint64_t seq, const Value& ret, const std::string& error = {});
    void addStatus(const std::string& ext, const std::string& code, const std::string& level);
    void addFault(const std::string& ext, const std::string& text);
    void addEvent(const std::string& ext, const std::string& text);

    const std::vector<SdkEntry>& entries() const { return entries_; }
    std::vector<SdkEntry> calls(const std::string& ext = {}) const;
    std::vector<std::string> callNames(const std::string& ext = {}) const;
    std::vector<SdkEntry> statuses(const std::string& ext = {}) const;
    std::vector<std::string> faults(const std::string& ext = {}) const;
    std::vector<std::string> events(const std::string& ext = {}) const;
    void clear();

    // name -> value; a value of at least 4 characters is masked as "<name>".
    void setSecret(const std::string& name, const std::string& value);
    void clearSecrets() { secrets_.clear(); }
    std::string mask(const std::string& text) const;
    // The name of a registered secret whose value is exactly text, or empty.
    std::string secretName(const std::string& text) const;

    // JSON lines, one entry a line:
    //   {"t":ms,"ext":id,"call":name,"args":[...],"ret":v}        (+ "error":message when it failed)
    //   {"t":ms,"ext":id,"status":level,"code":code}
    //   {"t":ms,"ext":id,"fault":text}
    //   {"t":ms,"ext":id,"event":text}
    // Byte blocks are written as "<N bytes>".
    std::string toJsonLines() const;
    // Writes toJsonLines() to path; false (and a log line) on failure.
    bool write(const std::string& path) const;

  private:
    std::int64_t nowMs() const;
    void push(SdkEntry e);
    Value maskValue(const Value& v) const;
    std::string logLine(const SdkEntry& e) const;

    const Clock* clock_;
    std::vector<SdkEntry> entries_;
    std::map<std::string, std::string> secrets_;  // value -> name
    bool truncated_ = false;
    std::uint64_t nextSeq_ = 1;
};

}  // namespace platform::ext
