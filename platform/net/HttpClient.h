#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/HttpTransport.h"
#include "platform/net/RuntimePoller.h"

namespace platform {

// Runs GET requests over a transport and polls it in tick step 1 of the current runtime (also while
// the frame rate is 0), so completions arrive between frames, never inside send(). Addresses that are
// not plain http(s) with a host, or that hold spaces or control characters, are refused with a
// security error at the next poll, without reaching the transport.
class HttpClient {
  public:
    explicit HttpClient(std::shared_ptr<HttpTransport> transport);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts a GET; `done` runs later from poll(). Returns an id for cancel().
    std::uint64_t send(const std::string& url, HttpTransport::Done done);
    // No callback of that request runs after this returns; unknown ids are ignored.
    void cancel(std::uint64_t id);
    void poll();
    std::size_t pending() const;

    HttpTransport& transport() { return *transport_; }
    const std::shared_ptr<HttpTransport>& transportPtr() const { return transport_; }

    // Why an address is refused, or empty when it may go out.
    static std::string refusal(const std::string& url);

  private:
    std::shared_ptr<HttpTransport> transport_;
    std::map<std::uint64_t, std::uint64_t> toTransport_;  // our id -> transport id
    std::map<std::uint64_t, std::pair<HttpResult, HttpTransport::Done>> refused_;
    std::uint64_t nextId_ = 1;
    RuntimePoller poller_;
};

}  // namespace platform
