#pragma once
// A GET to the maker's server that is tried until it gets an answer: each attempt has its own
// time-out; a failed attempt is retried on the ticks of a repeating timer without end, or, when it
// failed while the application was suspended, from the resumption (_fukki). A reply counts only
// when it is a 2xx reply whose body is UTF-8 text; the body is trimmed (spaces, CRs, LFs), an empty
// one ends the request quietly, and any other goes to takeReply(), which may refuse it (a failure).
//
// The loader and both timers belong to the request; its handlers are held by subscriptions and
// everything is closed and stopped when it goes, so nothing calls back into a dead object.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Subscription.h"

namespace platform {
class HttpRequest;
class Timer;
}  // namespace platform

class RetriedRequest {
  public:
    virtual ~RetriedRequest();
    RetriedRequest(const RetriedRequest&) = delete;
    RetriedRequest& operator=(const RetriedRequest&) = delete;

    // One attempt now, with its full time-out.
    void check_start();
    // Restarts the retry that a failure during a suspension held back; otherwise nothing.
    void _fukki();

    std::shared_ptr<platform::Timer> timeout_timer;  // one shot per attempt
    std::shared_ptr<platform::Timer> send_timer;     // retries, repeating without end
    std::shared_ptr<platform::HttpRequest> loader;
    // 1 while a retry waits for the resumption.
    int chudanFlg = 0;

  protected:
    // what: names the request in log lines ("AD_NG: the NG list request ...").
    RetriedRequest(std::string what, int timeoutMs, int retryMs);

    // The address of the next attempt.
    virtual std::string attemptAddress() = 0;
    // A usable reply's trimmed, non-empty body; false when it cannot be taken (retried).
    virtual bool takeReply(const std::string& body) = 0;
    // Whether the application is suspended now.
    virtual bool suspended() const = 0;

  private:
    void listen();
    void stopListening();
    void armRetry();
    void onComplete();
    void onFailure(const std::string& why);

    std::string what_;
    // The attempt's handlers on the loader and the time-out; the retry's on the send timer.
    std::vector<platform::Subscription> attempt_;
    platform::Subscription retry_;
};
