/*
 * Runs HTTP GETs on one libcurl multi handle, driven by calls to poll. start registers a Transfer
 * under a new id, and onWrite gathers its body while poll performs the work. An ended transfer
 * becomes a result in finished_, and the last loop of poll runs its callback. Requests that fail
 * to start take the same way, so callbacks come from poll and not from start or cancel.
 */
#include "platform/net/CurlTransport.h"

#include <curl/curl.h>

#include <mutex>

#include "platform/core/Log.h"

namespace platform {

// State of one request. libcurl keeps raw pointers to it and to its error buffer, so it stays at a
// fixed heap address until remove has cleaned up the easy handle; moving the unique_ptr doesn't
// disturb that.
struct CurlTransport::Transfer {
    std::uint64_t id = 0;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    bool tooLarge = false;
    Done done;
    char error[CURL_ERROR_SIZE] = {};
};

namespace {
void globalInit() {
    static std::once_flag once;
    // curl_global_init is process-wide, so it runs once however many transports are made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
}  // namespace

CurlTransport::CurlTransport() {
    globalInit();
    multi_ = curl_multi_init();
}

CurlTransport::~CurlTransport() {
    // Easy handles must leave the multi handle before it is cleaned up. Outstanding callbacks are
    // dropped without being called.
    for (auto& [id, t] : transfers_) remove(*t);
    transfers_.clear();
    finished_.clear();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::size_t CurlTransport::onWrite(char* data, std::size_t size, std::size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    std::size_t n = size * count;
    // The check comes before the append, so the body never grows past kMaxBody; a body of exactly
    // that size is accepted.
    if (t->body.size() + n > kMaxBody) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

std::uint64_t CurlTransport::start(const std::string& url, Done done) {
    std::uint64_t id = nextId_++;
    auto t = std::make_unique<Transfer>();
    t->id = id;
    t->done = std::move(done);
    t->easy = curl_easy_init();
    if (!t->easy || !multi_) {
        finished_.emplace(id,
                          std::make_pair(HttpResult::ioError("cannot start a transfer"), std::move(t->done)));
        if (t->easy) curl_easy_cleanup(t->easy);
        return id;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(kGiveUpMs));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    t->headers = curl_slist_append(t->headers, "Cache-Control: no-cache");
    t->headers = curl_slist_append(t->headers, "Pragma: no-cache");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransport::onWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    CURLMcode rc = curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
    if (rc != CURLM_OK) {
        finished_.emplace(id,
                          std::make_pair(HttpResult::ioError(curl_multi_strerror(rc)), std::move(t->done)));
        // The transfer never reached transfers_, so remove won't see it and its list and handle
        // are freed here.
        curl_slist_free_all(t->headers);
        curl_easy_cleanup(e);
        return id;
    }
    transfers_.emplace(id, std::move(t));
    return id;
}

void CurlTransport::remove(Transfer& t) {
    if (t.easy) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
        curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }
    if (t.headers) {
        curl_slist_free_all(t.headers);
        t.headers = nullptr;
    }
}

// The request may be waiting for hand-over or still running; either way its callback is dropped
// uncalled. An unknown id does nothing.
void CurlTransport::cancel(std::uint64_t id) {
    finished_.erase(id);
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    remove(*it->second);
    transfers_.erase(it);
}

void CurlTransport::poll() {
    if (multi_ && !transfers_.empty()) {
        int running = 0;
        curl_multi_perform(static_cast<CURLM*>(multi_), &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(multi_), &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            if (!t) continue;
            // Copied out now because msg is no longer valid once the easy handle has been removed.
            CURLcode code = msg->data.result;
            long status = 0;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
            HttpResult result;
            if (code == CURLE_OK) {
                if (status >= 200 && status <= 299)
                    result = HttpResult::complete(static_cast<int>(status), std::move(t->body));
                else
                    result = HttpResult::ioError("HTTP status " + std::to_string(status),
                                                 static_cast<int>(status));
            } else if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT) {
                result = HttpResult::securityError(t->error[0] ? t->error : curl_easy_strerror(code));
            } else if (t->tooLarge) {
                // onWrite returning 0 makes libcurl end the transfer with a write error; the flag
                // lets the real cause be reported instead.
                result = HttpResult::ioError("reply too large");
            } else {
                result = HttpResult::ioError(t->error[0] ? t->error : curl_easy_strerror(code),
                                             static_cast<int>(status));
            }
            // The id and callback are taken out first, as erasing the map entry destroys the
            // Transfer that t points to.
            std::uint64_t id = t->id;
            Done done = std::move(t->done);
            remove(*t);
            transfers_.erase(id);
            finished_.emplace(id, std::make_pair(std::move(result), std::move(done)));
        }
    }
    // Hand over in id order; a callback may start new requests or cancel the remaining ones.
    while (!finished_.empty()) {
        auto it = finished_.begin();
        // The entry leaves the map before its callback runs, so the callback can change finished_
        // freely. If a request started there fails at once, this same loop hands it over.
        auto entry = std::move(it->second);
        finished_.erase(it);
        if (entry.second) entry.second(entry.first);
    }
}

}  // namespace platform
