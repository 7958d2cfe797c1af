/*
 * Checks addresses and passes the accepted ones to a transport, under ids of its own. toTransport_
 * maps those ids to the transport's while a request runs. Refused addresses wait in refused_, so
 * their callbacks come from poll as well and not from inside send.
 */
#include "platform/net/HttpClient.h"

#include <cctype>

#include "platform/core/Log.h"
#include "platform/net/CurlTransport.h"

namespace platform {
HttpClient::HttpClient(std::shared_ptr<HttpTransport> transport)
    : transport_(transport ? std::move(transport) : std::make_shared<CurlTransport>()),
      poller_([this] { poll(); }) {}

HttpClient::~HttpClient() {
    for (auto& [ours, theirs] : toTransport_) transport_->cancel(theirs);
}

// Returns the reason for refusing an address, or an empty string if it passes. The scheme is
// compared in lower case, so HTTP passes as http does, while ftp is refused.
std::string HttpClient::refusal(const std::string& url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "malformed address";
    auto sep = url.find("://");
    if (sep == std::string::npos || sep == 0) return "malformed address";
    std::string scheme;
    for (std::size_t i = 0; i < sep; ++i)
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
    if (scheme != "http" && scheme != "https") return "scheme not allowed: " + scheme;
    std::size_t hostEnd = url.find_first_of("/?#", sep + 3);
    std::string authority =
        url.substr(sep + 3, hostEnd == std::string::npos ? std::string::npos : hostEnd - sep - 3);
    // The host begins after the last '@': "u@:80" leaves ":80", which has no host and is refused
    // below.
    if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    if (authority.empty() || authority[0] == ':') return "malformed address";
    return {};
}

std::uint64_t HttpClient::send(const std::string& url, HttpTransport::Done done) {
    poller_.ensure();
    std::uint64_t id = nextId_++;
    if (std::string why = refusal(url); !why.empty()) {
        log("http: refused (" + why + ")");
        refused_.emplace(id, std::make_pair(HttpResult::securityError(why), std::move(done)));
        return id;
    }
    // The transport's callback forgets the mapping before handing on. The destructor cancels every
    // transfer, so the callback never runs after this client is gone.
    std::uint64_t theirs = transport_->start(url, [this, id, done = std::move(done)](const HttpResult& r) {
        toTransport_.erase(id);
        if (done) done(r);
    });
    // Stored after start returns, which works because CurlTransport and FakeTransport run
    // callbacks from poll, not from start.
    toTransport_[id] = theirs;
    return id;
}

void HttpClient::cancel(std::uint64_t id) {
    refused_.erase(id);
    auto it = toTransport_.find(id);
    if (it == toTransport_.end()) return;
    std::uint64_t theirs = it->second;
    toTransport_.erase(it);
    transport_->cancel(theirs);
}

void HttpClient::poll() {
    // Each entry is removed before its callback, so the callback may send or cancel; a new refusal
    // is handled in this same loop.
    while (!refused_.empty()) {
        auto it = refused_.begin();
        auto entry = std::move(it->second);
        refused_.erase(it);
        if (entry.second) entry.second(entry.first);
    }
    transport_->poll();
}

std::size_t HttpClient::pending() const {
    return toTransport_.size() + refused_.size();
}

}  // namespace platform
