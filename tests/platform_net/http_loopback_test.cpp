// The libcurl client against a real server on the loopback interface.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/display/EventType.h"
#include "platform/net/CurlTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

struct Seen {
    std::vector<std::string> types;
    std::string text;
};

// Registers for all three outcomes, so an unexpected kind of event is seen too and a test can
// prove that exactly one arrived.
std::shared_ptr<Seen> watch(const std::shared_ptr<HttpRequest>& r) {
    auto seen = std::make_shared<Seen>();
    for (const char* type : {events::COMPLETE, events::IO_ERROR, events::SECURITY_ERROR})
        r->addEventListener(type, [seen](Event& e) {
            seen->types.push_back(e.type);
            seen->text = e.text;
        });
    return seen;
}

class Loopback : public ::testing::Test {
  protected:
    void SetUp() override {
        // Handlers run on the server's threads, not the test's, which is why the targets they note
        // are kept under a lock.
        server.Get("/ok", [this](const httplib::Request& req, httplib::Response& res) {
            remember(req);
            // Two-byte UTF-8 and a CRLF in the body show whether the text arrives byte for byte.
            res.set_content("h\xC3\xA9llo\r\nworld", "text/plain; charset=utf-8");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("oops", "text/plain");
        });
        // Answers after about 1.5 s (150 * 10 ms), or soon after the flag is raised, so teardown
        // needn't sit out the full delay.
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 150 && !stopping; ++i) std::this_thread::sleep_for(10ms);
            res.set_content("late", "text/plain");
        });
        // The system picks a free port. Binding comes before the thread starts, so the port is
        // known here and url() can use it.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() before the listen loop has begun would be lost and leave join() waiting for ever.
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
        client = std::make_shared<HttpClient>(std::make_shared<CurlTransport>());
    }
    void TearDown() override {
        // Closing the client drops its kept-alive connections, so the server stops at once.
        requests.clear();
        client.reset();
        // Raised before stop(), so a handler still sleeping in /slow returns early and the join
        // below is short.
        stopping = true;
        server.stop();
        // The thread was never started if binding failed in SetUp, and joining it then would
        // throw.
        if (thread.joinable()) thread.join();
    }
    void remember(const httplib::Request& req) {
        std::lock_guard lock(mutex);
        targets.push_back(req.target);
    }
    std::string url(const std::string& pathAndQuery) const {
        return "http://127.0.0.1:" + std::to_string(port) + pathAndQuery;
    }
    // Runs step 1 (frame rate 0 here: only polling) until `done` or the time is up.
    bool pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
        // Real time, since the server and sockets don't follow the runtime's virtual clock, which
        // stands still here.
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            runtime.serviceOnly();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        // A predicate that stays false turns this into a plain wait that keeps polling for the
        // whole limit.
        return done();
    }
    // Runs one request to its first event. The request is kept afterwards, in call order, so a
    // test can still ask for its status; events are checked right after load() because none may
    // arrive before polling.
    std::shared_ptr<Seen> fetch(const std::string& address) {
        auto r = HttpRequest::create(client);
        auto seen = watch(r);
        r->load(address);
        EXPECT_TRUE(seen->types.empty()) << "an event inside load()";
        EXPECT_TRUE(pump([&] { return !seen->types.empty(); }));
        requests.push_back(r);
        return seen;
    }

    httplib::Server server;
    std::thread thread;
    // Written by the test thread and read by the /slow handler, so it must be atomic.
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::vector<std::string> targets;
    int port = 0;
    Runtime runtime{std::make_unique<VirtualClock>()};
    std::shared_ptr<HttpClient> client;
    std::vector<std::shared_ptr<HttpRequest>> requests;
};

TEST_F(Loopback, ACompletionCarriesTheBodyAndTheAddressGoesOutAsBuilt) {
    // The query holds percent escapes and a plus sign, which must reach the server neither decoded
    // nor encoded a second time.
    auto seen = fetch(url("/ok?app_id=121&xram=7&m=%E3%81%82+b"));
    ASSERT_EQ(seen->types, std::vector<std::string>{events::COMPLETE}) << seen->text;
    EXPECT_EQ(seen->text, "h\xC3\xA9llo\r\nworld");
    EXPECT_TRUE(requests.back()->dataIsText());
    EXPECT_EQ(requests.back()->status(), 200);
    // The server thread wrote this list, so reading it takes the same lock as remember().
    std::lock_guard lock(mutex);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], "/ok?app_id=121&xram=7&m=%E3%81%82+b");
}

TEST_F(Loopback, FailuresMapToTheirEvents) {
    const std::pair<std::string, const char*> cases[] = {
        {"/missing", events::IO_ERROR},
        {"/broken", events::IO_ERROR},
        {"ftp://127.0.0.1/ok", events::SECURITY_ERROR},
        {"file:///etc/passwd", events::SECURITY_ERROR},
        {"http:///nohost", events::SECURITY_ERROR},
        {"http://127.0.0.1:1/x y", events::SECURITY_ERROR},
    };
    for (auto& [address, type] : cases) {
        SCOPED_TRACE(address);
        // A leading slash marks a path on the test server; other entries are complete addresses
        // and are used as they stand.
        auto seen = fetch(address[0] == '/' ? url(address) : address);
        ASSERT_EQ(seen->types.size(), 1u);
        EXPECT_EQ(seen->types[0], type);
        EXPECT_FALSE(seen->text.empty());
    }
    // The first case was /missing. Its status stays readable although the outcome was an error
    // event.
    EXPECT_EQ(requests[0]->status(), 404);
}

TEST_F(Loopback, ARefusedConnectionIsAnIoError) {
    // A port that was just free: nothing listens there.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    // The port is left at zero, which asks the system to choose one; getsockname() then tells
    // which it was.
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    // The socket never listened, and closing it gives the port back, so the connection below finds
    // no server there.
    close(fd);
    auto seen = fetch("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/ok");
    EXPECT_EQ(seen->types, std::vector<std::string>{events::IO_ERROR});
}

TEST_F(Loopback, NoEventAfterClose) {
    auto r = HttpRequest::create(client);
    auto seen = watch(r);
    r->load(url("/slow"));
    // Gives the transfer time to get under way, so the close hits a running request and not one
    // yet to start.
    pump([] { return false; }, 100ms);
    r->close();
    r->close();  // harmless twice
    EXPECT_FALSE(r->isOpen());
    pump([] { return false; }, 1700ms);  // past the moment the server answers
    EXPECT_TRUE(seen->types.empty());
    EXPECT_EQ(client->pending(), 0u);

    // The same request can load again afterwards.
    r->load(url("/ok"));
    // The listeners survive close(), so the new load reports into the same Seen, and its single
    // entry also proves the old reply never came.
    EXPECT_TRUE(pump([&] { return !seen->types.empty(); }));
    EXPECT_EQ(seen->types, std::vector<std::string>{events::COMPLETE});
}

TEST_F(Loopback, ARequestDroppedWhileRunningIsCancelledSafely) {
    {
        auto r = HttpRequest::create(client);
        r->load(url("/slow"));
        pump([] { return false; }, 50ms);
    }
    // Checked with no polling in between: dropping the last reference must itself withdraw the
    // transfer.
    EXPECT_EQ(client->pending(), 0u);
    // Keeps polling after the drop, so a late callback into the destroyed request would have a
    // chance to show.
    pump([] { return false; }, 300ms);
}

}  // namespace
}  // namespace platform
