// Every script command and every option the README documents, run on the built executable: each
// is accepted and does its job (files written, the play scene opened). A command or option added
// to the README without a case here fails the test, as does one the executable refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform_app/RunProcess.h"
#include "platform_app/TempDir.h"

namespace {

using platform::ProcessResult;
using platform::TempDir;

// The path comes from the source directory fixed at build time, so the working directory does not
// matter.
std::string readme() {
    return TempDir::read(std::string(TH_SOURCE_DIR) + "/README.md");
}

// The commands of the README's paragraph on scripted sessions: the first word of each quoted
// command, alternatives split at "|".
std::set<std::string> documentedCommands() {
    const std::string text = readme();
    // The two phrases mark the paragraph in the README, and rewording either one yields an empty
    // set. If the first is missing, begin is npos, and searching from there finds nothing, so the
    // check below covers both cases.
    const auto begin = text.find("Scripted sessions:");
    const auto end = text.find("Coordinates are design coordinates", begin);
    std::set<std::string> names;
    if (begin == std::string::npos || end == std::string::npos) return names;
    // Kept in a named variable because the regex iterators point into it and into the pattern
    // while the loop runs.
    const std::string para = text.substr(begin, end - begin);
    const std::regex quoted("`([^`]+)`");
    for (auto it = std::sregex_iterator(para.begin(), para.end(), quoted); it != std::sregex_iterator();
         ++it) {
        std::string word = (*it)[1].str();
        // Cuts the arguments off: a quoted "tap X Y" leaves "tap". Without a space find() gives
        // npos, and substr keeps the whole word.
        word = word.substr(0, word.find(' '));
        if (word.find('/') != std::string::npos) continue;  // the executable's own path
        std::size_t start = 0;
        while (start <= word.size()) {
            auto bar = word.find('|', start);
            // For "down|up" the first pass inserts "down" and the second "up". On the last piece
            // bar is npos, and the huge length that results is clamped by substr to the end of the
            // word.
            names.insert(word.substr(start, bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
    }
    return names;
}

// The executable's options the README quotes ("--name", alone or after build/tinkerhaus), up to its
// part on the content tools, which have options of their own.
std::set<std::string> documentedOptions() {
    std::string text = readme();
    // If the heading is missing, find() gives npos and the whole README is searched, so options of
    // the content tools would then be demanded here too.
    text = text.substr(0, text.find("Artwork and content"));
    std::set<std::string> names;
    const std::regex quoted("`([^`]+)`"), option("--[a-z][a-z-]*");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), quoted); it != std::sregex_iterator();
         ++it) {
        const std::string q = (*it)[1].str();
        // Looks only at quotes that begin with an option or with the executable, so options quoted
        // for other programs are not taken for ours.
        if (q.rfind("--", 0) != 0 && q.rfind("build/tinkerhaus", 0) != 0) continue;
        // One quote may hold several options: "build/tinkerhaus --seed 7 --verbose" adds --seed
        // and --verbose. The set removes repeats.
        for (auto o = std::sregex_iterator(q.begin(), q.end(), option); o != std::sregex_iterator(); ++o)
            names.insert((*o).str());
    }
    return names;
}

class DocumentedCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        binary = platform::binaryPath();
        // Skipping in SetUp also keeps the test body from running, so the tests can rely on binary
        // being set.
        if (binary.empty()) GTEST_SKIP() << "TH_BINARY is not set (run through ctest)";
    }
    // A headless session of `script` with the options `extra`.
    ProcessResult session(const std::string& script, std::vector<std::string> extra = {}) {
        // The counter goes up once per session and numbers both the script and its storage, so
        // script-1.txt goes with storage-1 and no session starts from what an earlier one saved.
        const std::string file = dir.write("script-" + std::to_string(++runs) + ".txt", script);
        std::vector<std::string> args{binary, "--headless", "--script", file};
        // A caller that brings its own --storage keeps it; otherwise the option would be given
        // twice.
        if (std::find(extra.begin(), extra.end(), "--storage") == extra.end()) {
            args.push_back("--storage");
            args.push_back(dir.file("storage-" + std::to_string(runs)));
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return platform::runProcess(args, dir);
    }
    std::string binary;
    TempDir dir;
    int runs = 0;
};

TEST_F(DocumentedCommands, EveryDocumentedCommandRuns) {
    const std::string out = dir.file("out");
    // Each command with sample arguments, and what it must leave behind (a file, or a line of the
    // display list).
    struct Sample {
        std::string lines;
        std::string file = {};      // written by the command
        // An empty contains is found in any text, so such a row checks just that the file exists.
        std::string contains = {};  // in that file
    };
    // The key is the command as the README names it, and the lines may include others that it
    // needs around it: a move follows a down, a touch-move stands between begin and end, and
    // frame-times is given frames to measure. play runs 120 frames before its tree is written, so
    // that the scene has had time to open.
    const std::map<std::string, Sample> samples = {
        {"frames", {"frames 5"}},
        {"ms", {"ms 100"}},
        {"tap", {"tap 320 800"}},
        {"down", {"down 320 800"}},
        {"move", {"down 320 800\nmove 330 790"}},
        {"up", {"down 320 800\nup 320 800"}},
        {"drag", {"drag 300 900 320 700 5"}},
        {"pinch", {"pinch 320 560 100 200 5"}},
        {"back", {"back"}},
        {"deactivate", {"deactivate\nactivate"}},
        {"activate", {"activate"}},
        {"exit", {"exit"}},
        {"advance-clock", {"advance-clock 30"}},
        {"screenshot", {"screenshot " + out + "/shot.png", out + "/shot.png", "PNG"}},
        {"render", {"render"}},
        {"frame-times", {"frame-times " + out + "/times.txt\nframes 3", out + "/times.txt", "Scene"}},
        {"dump-tree", {"dump-tree " + out + "/tree.json", out + "/tree.json", "\"Main\""}},
        {"dump-save", {"dump-save " + out + "/save.json", out + "/save.json", "clear_data"}},
        {"dump-sdk", {"dump-sdk " + out + "/sdk.jsonl", out + "/sdk.jsonl", "com.vorlin.ane"}},
        {"dump-urls", {"dump-urls " + out + "/urls.txt", out + "/urls.txt", ""}},
        {"touch-begin", {"touch-begin 1 100 100\ntouch-end 1 100 100"}},
        {"touch-move", {"touch-begin 1 100 100\ntouch-move 1 120 100\ntouch-end 1 120 100"}},
        {"touch-end", {"touch-begin 0 100 100\ntouch-end 0 100 100"}},
        {"key", {"key 65"}},
        {"play",
         {"play 1 1\nframes 120\ndump-tree " + out + "/play.json", out + "/play.json",
          "\"name\": \"parts_7\""}},
        {"sdk-auto", {"sdk-auto"}},
        {"sdk-device-like", {"sdk-device-like"}},
        {"sdk-load-fail",
         {"sdk-load-fail banner\nsdk-load-fail interstitial\nsdk-load-fail video\nsdk-load-fail native"}},
        {"sdk-video-outcome",
         {"sdk-video-outcome interactive\nsdk-video-outcome watch\nsdk-video-outcome skip\n"
          "sdk-video-outcome show-failure"}},
        {"sdk-video-skip", {"sdk-video-skip"}},
        {"sdk-video-close", {"sdk-video-close"}},
        {"sdk-interstitial-close", {"sdk-interstitial-close"}},
        {"sdk-interstitial-tap", {"sdk-interstitial-tap"}},
        {"sdk-banner-tap", {"sdk-banner-tap"}},
        {"sdk-native-tap", {"sdk-native-tap"}},
        {"sdk-status", {"sdk-status {\"code\":\"1\",\"msg\":\"loaded\"}"}},
        {"sdk-online", {"sdk-online {\"freekey\":\"off\"}"}},
    };
    const auto documented = documentedCommands();
    // An empty set would make the loop below pass without trying anything, so a misread README has
    // to stop the test here.
    ASSERT_GT(documented.size(), 30u) << "the README's command list was not found";
    for (const auto& name : documented) {
        SCOPED_TRACE(name);
        auto it = samples.find(name);
        ASSERT_NE(it, samples.end()) << "documented but not tried here: " << name;
        const Sample& s = it->second;
        // The sample is wrapped in frames: "tap" runs as frames 100, tap 320 800, frames 5. The
        // first frames let the application start up before the command; the last ones let its
        // effect run.
        const ProcessResult r = session("frames 100\n" + s.lines + "\nframes 5\n");
        EXPECT_EQ(r.status, 0) << r.err;
        if (!s.file.empty()) {
            // Asserted rather than expected, because the next line reads the file.
            ASSERT_TRUE(std::filesystem::exists(s.file));
            EXPECT_NE(TempDir::read(s.file).find(s.contains), std::string::npos) << s.file;
        }
    }
    // What the README does not name is refused before anything runs.
    EXPECT_EQ(session("frames 1\nfly 1 2\n").status, 2);
}

TEST_F(DocumentedCommands, EveryDocumentedOptionIsAccepted) {
    const std::string config = dir.write("extra.conf", "domain = 127.0.0.1:9\n");
    const std::string storage = dir.file("given-storage");
    // Each option with the arguments to try (one run per entry) and a check of its effect.
    struct Sample {
        // Each inner list holds the extra arguments of one session, so --profile starts the
        // executable four times, once per platform.
        std::vector<std::vector<std::string>> runs;
        std::function<void(const ProcessResult&)> check;
    };
    // Gives rows without an effect to check a function that can still be called; an empty
    // std::function would throw when check runs.
    auto none = [](const ProcessResult&) {};
    // --headless and --script have an empty argument list because session() passes both every
    // time. --server adds --verbose, since its check looks for the address in the error output.
    const std::map<std::string, Sample> samples = {
        {"--profile",
         {{{"--profile", "android"},
           {"--profile", "ios"},
           {"--profile", "desktop"},
           {"--profile", "windows"}},
          none}},
        {"--screen", {{{"--screen", "540x960"}}, none}},
        {"--storage",
         {{{"--storage", storage}},
          [&](const ProcessResult&) { EXPECT_TRUE(std::filesystem::exists(storage)); }}},
        {"--no-ads", {{{"--no-ads"}}, none}},
        {"--seed", {{{"--seed", "7"}}, none}},
        {"--verbose", {{{"--verbose"}}, [](const ProcessResult& r) { EXPECT_FALSE(r.err.empty()); }}},
        {"--headless", {{{}}, none}},
        {"--script", {{{}}, none}},
        {"--config", {{{"--config", config}}, none}},
        {"--content", {{{"--content", std::filesystem::current_path().string()}}, none}},
        {"--server",
         {{{"--server", "127.0.0.1:9", "--verbose"}},
          [](const ProcessResult& r) {
              EXPECT_NE(r.err.find("127.0.0.1 port 9"), std::string::npos) << r.err;
          }}},
        {"--help",
         {{{"--help"}}, [](const ProcessResult& r) { EXPECT_NE(r.out.find("Usage"), std::string::npos); }}},
    };
    const auto documented = documentedOptions();
    ASSERT_GT(documented.size(), 8u) << "the README's options were not found";
    for (const auto& name : documented) {
        SCOPED_TRACE(name);
        auto it = samples.find(name);
        ASSERT_NE(it, samples.end()) << "documented but not tried here: " << name;
        for (const auto& extra : it->second.runs) {
            ProcessResult r;
            // Help is run on its own, without the script, storage and headless options that
            // session() would add.
            if (name == "--help")
                r = platform::runProcess({binary, "--help"}, dir);
            else
                r = session("frames 40\n", extra);
            EXPECT_EQ(r.status, 0) << r.err;
            it->second.check(r);
        }
    }
}

}  // namespace
