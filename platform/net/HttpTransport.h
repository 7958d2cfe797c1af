#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/net/HttpResult.h"

namespace platform {

// Moves GET requests: the real one over libcurl, a scripted one for tests. Both are driven by poll()
// on the main thread and call `done` only from inside poll(), never from start(); once cancel(id)
// has returned, that request's `done` is never called. A reply status outside 200..299 is an I/O
// error; every transfer gives up by itself after kGiveUpMs.
class HttpTransport {
  public:
    static constexpr std::int64_t kGiveUpMs = 60000;
    using Done = std::function<void(const HttpResult&)>;

    virtual ~HttpTransport() = default;
    // Starts a GET of url exactly as given; returns the request's id (never 0).
    virtual std::uint64_t start(const std::string& url, Done done) = 0;
    virtual void cancel(std::uint64_t id) = 0;
    virtual void poll() = 0;
    // Requests started and not yet finished or cancelled.
    virtual std::size_t pending() const = 0;
};

}  // namespace platform
