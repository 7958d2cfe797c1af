#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/EventDispatcher.h"
#include "platform/net/HttpClient.h"

namespace platform {

// One GET at a time, reported by events in tick step 1:
// - COMPLETE: a 2xx reply; event.text and data() hold the body (check dataIsText() before reading it
//   as UTF-8 text);
// - IO_ERROR: any other status, a refused connection, an unknown host, a reset, or no answer within
//   60 s; event.text holds a message;
// - SECURITY_ERROR: an address that is not plain http(s), or malformed.
// close() cancels: after it no event of that load ever arrives. A request that is destroyed is closed.
// Callbacks hold the request weakly, so dropping it while a transfer runs is safe.
class HttpRequest : public EventDispatcher, public std::enable_shared_from_this<HttpRequest> {
  public:
    // Over `client` (usually the runtime's, Runtime::httpClient()); null is taken as a client over
    // libcurl of its own.
    static std::shared_ptr<HttpRequest> create(std::shared_ptr<HttpClient> client);
    explicit HttpRequest(std::shared_ptr<HttpClient> client);
    ~HttpRequest() override;

    // Starts a GET of url exactly as given (not re-encoded). A load while one is open closes it first.
    void load(const std::string& url);
    // Cancels the open load; harmless when none is open.
    void close();
    bool isOpen() const { return open_; }

    const std::string& url() const { return url_; }
    // Body of the last completed load.
    const std::string& data() const { return data_; }
    bool dataIsText() const;
    // Status of the last reply (0 when none came).
    int status() const { return status_; }

  private:
    void finish(std::uint64_t generation, const HttpResult& result);

    std::shared_ptr<HttpClient> client_;
    std::string url_;
    std::string data_;
    int status_ = 0;
    bool open_ = false;
    std::uint64_t id_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace platform
