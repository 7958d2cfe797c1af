#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/net/HttpTransport.h"

namespace platform {

// One scripted answer of the fake transport.
struct FakeReply {
    enum class Outcome { Reply, IoError, SecurityError, Never };
    Outcome outcome = Outcome::Reply;
    int status = 200;  // a status outside 200..299 arrives as an I/O error
    std::string body;
    std::int64_t delayMs = 0;  // after the start, on the runtime's clock
    std::string message;       // for the errors

    static FakeReply ok(std::string body, std::int64_t delayMs = 0) {
        return {Outcome::Reply, 200, std::move(body), delayMs, {}};
    }
    static FakeReply withStatus(int status, std::string body = {}, std::int64_t delayMs = 0) {
        return {Outcome::Reply, status, std::move(body), delayMs, {}};
    }
    static FakeReply ioError(std::string message = "connection refused", std::int64_t delayMs = 0) {
        return {Outcome::IoError, 0, {}, delayMs, std::move(message)};
    }
    static FakeReply securityError(std::string message = "refused", std::int64_t delayMs = 0) {
        return {Outcome::SecurityError, 0, {}, delayMs, std::move(message)};
    }
    // No answer; the transport gives up after kGiveUpMs with an I/O error.
    static FakeReply never() { return {Outcome::Never, 0, {}, 0, {}}; }
};

// Scripted transport for tests and headless scripts: rules keyed by path (the address without
// scheme, host and query), replies at times of the current runtime's clock, every request recorded
// with its time and its full address as sent.
class FakeTransport : public HttpTransport {
  public:
    struct Sent {
        std::int64_t ms;
        std::string url;
        std::string path;
        std::string query;  // raw, after the first '?', without '#...'
    };

    // Standing rule for a path (replaces the previous one).
    void route(const std::string& path, FakeReply reply);
    // One-shot replies for a path, used in order before its standing rule.
    void queue(const std::string& path, FakeReply reply);
    // Used when a path has no rule; by default an I/O error ("no route"), like a refused connection.
    void setFallback(FakeReply reply) { fallback_ = std::move(reply); }
    void clearRoutes();

    const std::vector<Sent>& requests() const { return sent_; }
    void clearRequests() { sent_.clear(); }

    // Splits an address into path and raw query ("http://h:1/a/b?x=1?y" gives "/a/b", "x=1?y").
    static void splitUrl(const std::string& url, std::string& path, std::string& query);

    std::uint64_t start(const std::string& url, Done done) override;
    void cancel(std::uint64_t id) override;
    void poll() override;
    std::size_t pending() const override { return inFlight_.size(); }

  private:
    struct InFlight {
        std::int64_t due;
        FakeReply reply;
        Done done;
    };
    static std::int64_t nowMs();
    std::map<std::string, FakeReply> routes_;
    std::map<std::string, std::deque<FakeReply>> queued_;
    FakeReply fallback_ = FakeReply::ioError("no route");
    std::map<std::uint64_t, InFlight> inFlight_;
    std::vector<Sent> sent_;
    std::uint64_t nextId_ = 1;
};

}  // namespace platform
