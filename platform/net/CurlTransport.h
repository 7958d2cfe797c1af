#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/HttpTransport.h"

namespace platform {

// GET over libcurl's multi interface. poll() does the non-blocking work (curl_multi_perform) and
// hands finished transfers to their callbacks; nothing runs on another thread of ours. Only http and
// https are spoken (redirects included); replies are never taken from a cache; proxies from the
// environment are honoured except for loopback addresses.
class CurlTransport : public HttpTransport {
  public:
    // Largest reply body accepted; a larger one is an I/O error.
    static constexpr std::size_t kMaxBody = 32u << 20;

    CurlTransport();
    ~CurlTransport() override;

    std::uint64_t start(const std::string& url, Done done) override;
    void cancel(std::uint64_t id) override;
    void poll() override;
    std::size_t pending() const override { return transfers_.size() + finished_.size(); }

  private:
    struct Transfer;
    void remove(Transfer& t);
    static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* self);

    void* multi_ = nullptr;  // CURLM*
    std::uint64_t nextId_ = 1;
    std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers_;
    // Finished in the current poll() and not yet handed over (a callback may cancel the others).
    std::map<std::uint64_t, std::pair<HttpResult, Done>> finished_;
};

}  // namespace platform
