/*
 * Records each address passed to open(), then, as the mode decides, logs it and may start a helper
 * process for it. Mode, record and child pids live in one process-wide state without locking, so
 * calls must not overlap between threads. open() does not wait for a helper to end; a later call
 * in Open mode collects those that have exited.
 */
#include "platform/net/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>

#include "platform/core/Log.h"

extern char** environ;

namespace platform {
namespace {
struct State {
    UrlOpener::Mode mode = UrlOpener::Mode::Record;
    std::vector<std::string> record;
    std::vector<pid_t> children;
};
State& state() {
    static State s;
    return s;
}
void reapChildren() {
    auto& kids = state().children;
    for (auto it = kids.begin(); it != kids.end();) {
        int status = 0;
        pid_t r = waitpid(*it, &status, WNOHANG);
        // Zero means the child still runs and stays listed; an error drops the pid too, so it is
        // not retried on each pass.
        if (r == *it || r < 0)
            it = kids.erase(it);
        else
            ++it;
    }
}
bool startsWithNoCase(const std::string& s, const char* prefix) {
    std::size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}
}  // namespace

void UrlOpener::setMode(Mode mode) {
    state().mode = mode;
}
UrlOpener::Mode UrlOpener::mode() {
    return state().mode;
}
const std::vector<std::string>& UrlOpener::opened() {
    return state().record;
}
void UrlOpener::clearRecord() {
    state().record.clear();
}

std::vector<std::string> UrlOpener::commandFor(const std::string& url) {
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://")) return {};
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7f) return {};
    return {"xdg-open", url};
}

void UrlOpener::open(const std::string& url) {
    State& s = state();
    s.record.push_back(url);
    if (s.mode == Mode::Record) return;
    log("open address: " + url);
    if (s.mode != Mode::Open) return;
    reapChildren();
    std::vector<std::string> command = commandFor(url);
    if (command.empty()) {
        log("open address: no handler for this address here");
        return;
    }
    std::vector<char*> argv;
    // These pointers borrow the strings in command, which must stay alive and unchanged until the
    // spawn returns.
    for (auto& a : command) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself, hence strerror(rc) rather than errno.
    if (rc != 0) {
        log(std::string("open address: cannot start xdg-open: ") + std::strerror(rc));
        return;
    }
    s.children.push_back(pid);
}

}  // namespace platform
