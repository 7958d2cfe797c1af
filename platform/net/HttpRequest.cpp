/*
 * Turns each load into one transfer on the client and its result into one event. load() closes
 * what is open, marks the request open and sends; the client later calls finish(), which stores
 * the outcome and dispatches it. A generation number shared by the three methods tells a current
 * result from a stale one.
 */
#include "platform/net/HttpRequest.h"

#include "platform/core/Log.h"
#include "platform/core/WeakBind.h"
#include "platform/display/EventType.h"
#include "platform/storage/Utf8.h"

namespace platform {

std::shared_ptr<HttpRequest> HttpRequest::create(std::shared_ptr<HttpClient> client) {
    return std::make_shared<HttpRequest>(std::move(client));
}

HttpRequest::HttpRequest(std::shared_ptr<HttpClient> client)
    : client_(client ? std::move(client) : std::make_shared<HttpClient>(nullptr)) {}

HttpRequest::~HttpRequest() {
    close();
}

void HttpRequest::load(const std::string& url) {
    close();
    url_ = url;
    open_ = true;
    // On a new request, loading A and then B while A is open gives A generation 1, close() moves
    // it to 2 and B gets 3, so a result carrying 1 is dropped.
    std::uint64_t generation = ++generation_;
    id_ = client_->send(
        url, bindWeak(shared_from_this(),
                      [generation](HttpRequest& self, const HttpResult& r) { self.finish(generation, r); }));
}

void HttpRequest::close() {
    if (!open_) return;
    open_ = false;
    ++generation_;
    client_->cancel(id_);
    id_ = 0;
}

bool HttpRequest::dataIsText() const {
    return isValidUtf8(data_);
}

void HttpRequest::finish(std::uint64_t generation, const HttpResult& result) {
    if (!open_ || generation != generation_) return;
    // Cleared before dispatchEvent(), so a listener can call load() from its handler without
    // cancelling the transfer that just finished.
    open_ = false;
    id_ = 0;
    status_ = result.status;
    Event e;
    switch (result.kind) {
        case HttpResult::Kind::Complete:
            data_ = result.body;
            e.type = events::COMPLETE;
            e.text = data_;
            break;
        case HttpResult::Kind::IoError:
            e.type = events::IO_ERROR;
            e.text = result.message;
            break;
        case HttpResult::Kind::SecurityError:
            e.type = events::SECURITY_ERROR;
            e.text = result.message;
            break;
    }
    log("http: " + e.type + (result.status ? " (" + std::to_string(result.status) + ")" : std::string()));
    dispatchEvent(e);
}

}  // namespace platform
