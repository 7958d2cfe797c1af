/*
 * Answers requests from scripted replies instead of a network, timed by the current runtime's
 * clock. start picks the reply and fixes its due time at once, so later changes to the rules don't
 * affect it. poll turns the replies that are due into results and calls their callbacks.
 */
#include "platform/net/FakeTransport.h"

#include <algorithm>

#include "platform/app/Runtime.h"

namespace platform {

std::int64_t FakeTransport::nowMs() {
    Runtime* rt = Runtime::current();
    return rt ? rt->clock().millisSinceStart() : 0;
}

void FakeTransport::route(const std::string& path, FakeReply reply) {
    routes_[path] = std::move(reply);
}

void FakeTransport::queue(const std::string& path, FakeReply reply) {
    queued_[path].push_back(std::move(reply));
}

void FakeTransport::clearRoutes() {
    routes_.clear();
    queued_.clear();
}

void FakeTransport::splitUrl(const std::string& url, std::string& path, std::string& query) {
    std::string rest = url;
    if (auto hash = rest.find('#'); hash != std::string::npos) rest.resize(hash);
    std::size_t from = 0;
    if (auto scheme = rest.find("://"); scheme != std::string::npos) {
        // The search begins after the "://" so that its slashes aren't taken for the path. Without
        // a scheme, from stays 0 and the path begins at the start of the text.
        from = rest.find('/', scheme + 3);
        if (from == std::string::npos) {
            // No path: the query may still follow the host.
            auto q = rest.find('?', scheme + 3);
            path = "/";
            query = q == std::string::npos ? "" : rest.substr(q + 1);
            return;
        }
    }
    auto q = rest.find('?', from);
    path = rest.substr(from, q == std::string::npos ? std::string::npos : q - from);
    query = q == std::string::npos ? "" : rest.substr(q + 1);
    if (path.empty()) path = "/";
}

std::uint64_t FakeTransport::start(const std::string& url, Done done) {
    std::uint64_t id = nextId_++;
    Sent sent{nowMs(), url, {}, {}};
    splitUrl(url, sent.path, sent.query);
    FakeReply reply = fallback_;
    // One-shot replies go first, then the standing rule, then the fallback. A used-up queue stays
    // in the map, hence the check for empty.
    if (auto q = queued_.find(sent.path); q != queued_.end() && !q->second.empty()) {
        reply = std::move(q->second.front());
        q->second.pop_front();
    } else if (auto r = routes_.find(sent.path); r != routes_.end()) {
        reply = r->second;
    }
    std::int64_t due =
        sent.ms +
        (reply.outcome == FakeReply::Outcome::Never ? kGiveUpMs : std::max<std::int64_t>(0, reply.delayMs));
    // A longer delay is cut to the give-up time, where poll reports a Reply as timed out; the
    // error outcomes still give their own message.
    if (reply.outcome != FakeReply::Outcome::Never) due = std::min(due, sent.ms + kGiveUpMs);
    sent_.push_back(std::move(sent));
    inFlight_.emplace(id, InFlight{due, std::move(reply), std::move(done)});
    return id;
}

void FakeTransport::cancel(std::uint64_t id) {
    inFlight_.erase(id);
}

void FakeTransport::poll() {
    std::int64_t now = nowMs();
    // Due requests in order of due time, then of start.
    std::vector<std::pair<std::int64_t, std::uint64_t>> due;
    // Ids are collected first because callbacks may add or remove requests along the way. With due
    // times 50, 20 and 20 for ids 1, 2 and 3, the order is 2, 3, 1. A request started by a
    // callback waits for the next poll, even with no delay.
    for (auto& [id, f] : inFlight_)
        if (f.due <= now) due.emplace_back(f.due, id);
    std::sort(due.begin(), due.end());
    for (auto& [when, id] : due) {
        auto it = inFlight_.find(id);
        if (it == inFlight_.end()) continue;  // cancelled by an earlier callback
        // Taken out before the callback runs, so pending() no longer counts it and cancelling it
        // there has no effect.
        InFlight f = std::move(it->second);
        inFlight_.erase(it);
        HttpResult result;
        const FakeReply& r = f.reply;
        switch (r.outcome) {
            case FakeReply::Outcome::Reply:
                if (r.delayMs > kGiveUpMs)
                    result = HttpResult::ioError("timed out");
                else if (r.status >= 200 && r.status <= 299)
                    result = HttpResult::complete(r.status, r.body);
                else
                    result = HttpResult::ioError("HTTP status " + std::to_string(r.status), r.status);
                break;
            case FakeReply::Outcome::IoError:
                result = HttpResult::ioError(r.message);
                break;
            case FakeReply::Outcome::SecurityError:
                result = HttpResult::securityError(r.message);
                break;
            case FakeReply::Outcome::Never:
                result = HttpResult::ioError("timed out");
                break;
        }
        if (f.done) f.done(result);
    }
}

}  // namespace platform
