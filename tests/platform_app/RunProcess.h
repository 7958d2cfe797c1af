#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TempDir.h"

extern char** environ;

namespace platform {

// Runs a program (looked up in PATH, no shell) and waits for it; its output is collected.
struct ProcessResult {
    int status = -1;  // exit status, or -1 when it did not exit normally / could not start
    std::string out, err;
};

// The environment of this process with `overrides` ("NAME=value") replacing or adding entries.
inline std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        bool replaced = false;
        for (const auto& o : overrides)
            if (entry.compare(0, o.find('=') + 1, o, 0, o.find('=') + 1) == 0) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), overrides.begin(), overrides.end());
    return env;
}

// Sanitizer settings for child processes: leaks inside system libraries are suppressed; with
// `leaks` false, leak checking is off (the window's graphics stack loads and unloads drivers whose
// allocations cannot be attributed). Memory errors are still reported either way.
inline std::vector<std::string> sanitizerEnvironment(bool leaks) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    std::string asanOptions = asan ? asan : "";
    if (!leaks) asanOptions += (asanOptions.empty() ? "" : ":") + std::string("detect_leaks=0");
    return {"LSAN_OPTIONS=suppressions=" TH_SOURCE_DIR
            "/tests/platform_app/lsan-system.supp:print_suppressions=0",
            "ASAN_OPTIONS=" + asanOptions};
}

inline ProcessResult runProcess(const std::vector<std::string>& argv, const TempDir& dir,
                                const std::vector<std::string>& env = sanitizerEnvironment(true)) {
    ProcessResult r;
    std::string outPath = dir.file("stdout.txt"), errPath = dir.file("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    std::vector<std::string> envStrings = environmentWith(env);
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return r;
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0) {
    }
    if (WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
    r.out = TempDir::read(outPath);
    r.err = TempDir::read(errPath);
    return r;
}

// True when an executable of this name is in PATH.
inline bool inPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "";
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find(':', start);
        if (end == std::string::npos) end = p.size();
        std::string candidate = p.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The tinkerhaus executable under test (set by CTest).
inline std::string binaryPath() {
    const char* b = std::getenv("TH_BINARY");
    return b ? b : "";
}

}  // namespace platform
