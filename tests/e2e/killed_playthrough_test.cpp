// The play-through of the whole game, killed with SIGKILL at random moments and started again on
// the same storage folder. Each run goes on from what the save record holds: cleared stages stay
// cleared, a stage in progress opens with its parts in place, and it is played on, with the
// application now and then suspended and resumed between two placements (as a player switching
// apps). Each run reports what it knows to be stored (after the saves of an unlock or play, a
// suspension and a clear); after each kill the stored record must hold at least that: no stage
// state went back, no placement of a stage in progress is gone, no stage lost its progress, and the
// keys are those the stage table implies for the stages unlocked and cleared. The last run plays to
// the end: sixty clears, the implied keys, sixty finished objects in the house view.
//
// The runs are this test executable started again as a child process (PlayThroughKilled.Child).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/GameSession.h"
#include "e2e/Player.h"
#include "e2e/SelectPlayer.h"
#include "e2e/StagePlan.h"
#include "e2e/StagePlayer.h"
#include "platform/storage/RealFileSystem.h"
#include "platform/storage/SharedObjectStore.h"
#include "platform_app/RunProcess.h"
#include "save/MyFileObject.h"

namespace e2e {
namespace {

using platform::Value;

// The progress a record holds: the keys, every stage's state, and the undo list of every stage.
struct Progress {
    bool present = false;
    std::array<int, 4> keys{};
    std::vector<int> states = std::vector<int>(61, 0);                       // by stage number
    std::vector<std::vector<int>> back = std::vector<std::vector<int>>(61);  // placed parts in order
    std::vector<std::vector<int>> hame = std::vector<std::vector<int>>(61);  // part -> slot

    static Progress of(const Value& record) {
        Progress p;
        p.present = record.has("clear_data");
        if (!p.present) return p;
        for (int k = 1; k <= 3; ++k) p.keys[std::size_t(k)] = record["kagi_su"][std::size_t(k)].toInt();
        for (const StageInfo& s : stageTable()) {
            const auto w = std::size_t(s.world), st = std::size_t(s.stage), n = std::size_t(s.number);
            p.states[n] = record["clear_data"][w][st].toInt();
            const Value& b = record["back_data"][w][st];
            const Value& h = record["chudan_data"][w][st];
            for (int i = 1; i <= b[0].toInt() && i <= s.parts; ++i)
                p.back[n].push_back(b[std::size_t(i)].toInt());
            for (int i = 0; i <= s.parts; ++i) p.hame[n].push_back(h[std::size_t(i)].toInt());
        }
        return p;
    }

    // One line: the keys, the states, and the undo lists of the stages that have one.
    std::string line() const {
        std::ostringstream out;
        out << "keys " << keys[1] << " " << keys[2] << " " << keys[3] << " states";
        for (int n = 1; n <= 60; ++n) out << " " << states[std::size_t(n)];
        for (int n = 1; n <= 60; ++n) {
            if (back[std::size_t(n)].empty()) continue;
            out << " back " << n << " " << back[std::size_t(n)].size();
            for (int part : back[std::size_t(n)]) out << " " << part;
        }
        return out.str();
    }
    static Progress parse(const std::string& text) {
        Progress p;
        std::istringstream in(text);
        std::string word;
        in >> word >> p.keys[1] >> p.keys[2] >> p.keys[3] >> word;
        for (int n = 1; n <= 60; ++n) in >> p.states[std::size_t(n)];
        while (in >> word && word == "back") {
            int n = 0, count = 0;
            in >> n >> count;
            for (int i = 0; i < count; ++i) {
                int part = 0;
                in >> part;
                p.back[std::size_t(n)].push_back(part);
            }
        }
        p.present = true;
        return p;
    }
};

// Locked (100) before new (0), entered (1), placing (2) and cleared (3).
int rank(int state) {
    return state == 100 ? 0 : state + 1;
}

// What a stored record must hold once `earlier` was stored: every stage state at least as far, every
// undo list of a stage still in progress extended, complete progress of a cleared stage, a valid
// placement of every stage, and the keys implied by the stages unlocked and cleared.
std::string lost(const Progress& stored, const Progress& earlier) {
    if (!stored.present) return earlier.present ? "the record is gone" : "";
    KeyBook book;
    for (const StageInfo& s : stageTable()) {
        const auto n = std::size_t(s.number);
        const std::string where = "stage " + std::to_string(s.world) + "_" + std::to_string(s.stage);
        if (earlier.present && rank(stored.states[n]) < rank(earlier.states[n]))
            return where + ": state " + std::to_string(stored.states[n]) + " after " +
                   std::to_string(earlier.states[n]);
        const auto& now = stored.back[n];
        const auto& before = earlier.back[n];
        if (earlier.present &&
            (now.size() < before.size() || !std::equal(before.begin(), before.end(), now.begin())))
            return where + ": placed parts went missing";
        if (stored.states[n] == 3 && int(now.size()) != s.parts) return where + ": cleared without its parts";
        const StageRules rules = stageRules(s.world, s.stage);
        std::vector<int> backArr(std::size_t(s.parts) + 1, 0);
        backArr[0] = int(now.size());
        for (std::size_t i = 0; i < now.size(); ++i) backArr[i + 1] = now[i];
        if (!rules.progressValid(stored.hame[n], backArr))
            return where + ": the stored placements do not fit";
        if (stored.states[n] != 100) book.unlock(s);
        if (stored.states[n] == 3) book.clear(s);
    }
    for (int k = 1; k <= 3; ++k)
        if (stored.keys[std::size_t(k)] != book.keys[std::size_t(k)])
            return "keys of kind " + std::to_string(k) + ": " + std::to_string(stored.keys[std::size_t(k)]) +
                   " stored, " + std::to_string(book.keys[std::size_t(k)]) + " implied";
    return "";
}

Progress storedProgress(const std::string& folder) {
    MyFileObject::resetForTests();
    auto files = platform::RealFileSystem::create(folder);
    MyFileObject::setStorage(files, std::make_shared<platform::SharedObjectStore>(files));
    auto store = MyFileObject::getLocal("kavel");
    Progress p = Progress::of(store->data);
    MyFileObject::resetForTests();
    return p;
}

// The whole game with two dozen kills; in the sanitizer build (about ten times slower) the first two
// rooms with a few kills spread over a longer time (a run there reaches its first stage after a
// second or two).
int lastStage() {
    return fullRuns() ? 60 : 10;
}
int killCount() {
    return fullRuns() ? 24 : 6;
}
int slowdown() {
    return fullRuns() ? 1 : 4;
}

// --- the child: one run of the game on the folder, from what it holds ---------------------------------

class ChildRun {
  public:
    ChildRun(const std::string& folder, std::uint64_t seed, int reportFd, int lastStage)
        : session_(folder, seed),
          player_(session_),
          select_(player_),
          random_(std::uint32_t(seed)),
          fd_(reportFd),
          lastStage_(lastStage) {}

    bool run() {
        if (!session_.started()) return false;
        if (!select_.leaveTitle()) return false;
        for (const StageInfo& info : stageTable()) {
            if (info.number > lastStage_) break;
            if (!select_.showPanelOf(info.world, info.stage)) return false;
            if (shown(child(select_.box(info.world, info.stage), "clear_mc"))) continue;
            if (select_.openStage(info.world, info.stage) == SelectPlayer::Opened::None) return false;
            report();  // the unlock or the play has been saved
            StagePlayer stage(player_);
            if (!stage.waitUntilPlayable() || !stage.begin()) return false;
            stage.afterPlacement = [this] {
                if (std::uniform_int_distribution<int>(0, 3)(random_) != 0) return;
                // Away and back: the suspension saves the progress.
                session_.runtime().application().deactivate();
                player_.steps(2);
                session_.runtime().application().activate();
                report();
            };
            if (!stage.assemble(StagePlayer::Order::Random, &random_) || !stage.finishClear()) return false;
            report();  // the clear and the exit have been saved
            if (!select_.waitUntilReady()) return false;
        }
        if (!select_.openHouse()) return false;
        say("house " + std::to_string(select_.finishedObjectsShown()));
        return true;
    }
    const std::string& problem() const { return player_.problem(); }

  private:
    void report() { say(Progress::of(session_.main().so->data).line()); }
    void say(const std::string& text) {
        const std::string line = text + "\n";
        if (write(fd_, line.data(), line.size()) != ssize_t(line.size())) _exit(3);
    }

    GameSession session_;
    Player player_;
    SelectPlayer select_;
    std::mt19937 random_;
    int fd_;
    int lastStage_;
};

TEST(PlayThroughKilled, Child) {
    const char* folder = std::getenv("TH_E2E_CHILD_STORAGE");
    if (!folder)
        GTEST_SKIP() << "runs only as a child of PlayThroughKilled.KilledAtRandomMomentsLosesNothing";
    ChildRun run(folder, std::strtoull(std::getenv("TH_E2E_CHILD_SEED"), nullptr, 10),
                 std::atoi(std::getenv("TH_E2E_REPORT_FD")), std::atoi(std::getenv("TH_E2E_LAST_STAGE")));
    ASSERT_TRUE(run.run()) << run.problem();
}

// --- the parent ------------------------------------------------------------------------------------

struct Child {
    pid_t pid = -1;
    int reports = -1;  // read end of the report pipe
};

Child startChild(const std::string& folder, const std::string& logFile, std::uint64_t seed) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // The sanitizer's settings for the system libraries' leaks (a killed run reports none).
    std::vector<std::string> overrides = platform::sanitizerEnvironment(true);
    overrides.push_back("TH_E2E_CHILD_STORAGE=" + folder);
    overrides.push_back("TH_E2E_CHILD_SEED=" + std::to_string(seed));
    overrides.push_back("TH_E2E_REPORT_FD=" + std::to_string(fds[1]));
    overrides.push_back("TH_E2E_LAST_STAGE=" + std::to_string(lastStage()));
    std::vector<std::string> env = platform::environmentWith(overrides);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=PlayThroughKilled.Child";
    std::vector<char*> argv{const_cast<char*>(self.c_str()), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    Child c;
    const int rc = posix_spawn(&c.pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return {};
    }
    c.reports = fds[0];
    return c;
}

// Everything the child has reported so far, appended to `text`.
void drain(int fd, std::string& text) {
    char buffer[8192];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 0) != 1) return;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        text.append(buffer, std::size_t(n));
    }
}
// The last whole line that starts with `prefix`.
std::string lastLine(const std::string& text, const std::string& prefix) {
    std::string found;
    std::istringstream in(text);
    std::string line;
    // A line without its end was cut by the kill.
    const bool cut = !text.empty() && text.back() != '\n';
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    if (cut && !lines.empty()) lines.pop_back();
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) found = l;
    return found;
}

TEST(PlayThroughKilled, KilledAtRandomMomentsLosesNothing) {
    StorageFolder folder, logs;
    ASSERT_FALSE(folder.path.empty());
    const std::string log = logs.path + "/children.log";
    std::mt19937 random(20270325);
    // Half of the kills fall anywhere from a run's start (its launch, the title, the selection
    // screen), half while it plays: after its first report, up to two seconds on.
    std::uniform_int_distribution<int> fromStartMs(50 * slowdown(), 2500 * slowdown()),
        whilePlayingMs(0, 2000 * slowdown());
    Progress known;  // what the last report said was stored
    int kills = 0, reportsSeen = 0;
    bool done = false;
    std::string house;
    for (int run = 0; !done; ++run) {
        ASSERT_LT(run, killCount() + 1) << "the runs did not finish";
        Child child = startChild(folder.path, log, std::uint64_t(run) + 1);
        ASSERT_GT(child.pid, 0);
        std::string reports;
        int status = 0;
        if (run < killCount()) {
            // Kill at a random moment, unless the run finishes first.
            bool exited = false;
            if (run % 2 == 1) {
                while (reports.find('\n') == std::string::npos && !exited) {
                    drain(child.reports, reports);
                    exited = waitpid(child.pid, &status, WNOHANG) == child.pid;
                    if (!exited) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
            const auto until =
                std::chrono::steady_clock::now() +
                std::chrono::milliseconds(run % 2 == 1 ? whilePlayingMs(random) : fromStartMs(random));
            while (std::chrono::steady_clock::now() < until && !exited) {
                drain(child.reports, reports);
                exited = waitpid(child.pid, &status, WNOHANG) == child.pid;
                if (!exited) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            if (!exited) {
                ::kill(child.pid, SIGKILL);
                waitpid(child.pid, &status, 0);
                ++kills;
            }
        } else {
            // The last run plays to the end.
            for (;;) {
                drain(child.reports, reports);
                if (waitpid(child.pid, &status, WNOHANG) == child.pid) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        drain(child.reports, reports);
        close(child.reports);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0)
                << "run " << run << " failed; see its output:\n"
                << readText(log).substr(readText(log).size() > 4000 ? readText(log).size() - 4000 : 0);
            done = true;
            house = lastLine(reports, "house ");
        }
        const std::string last = lastLine(reports, "keys ");
        if (!last.empty()) {
            known = Progress::parse(last);
            ++reportsSeen;
        }
        const Progress stored = storedProgress(folder.path);
        const std::string missing = lost(stored, known);
        if (std::getenv("TH_E2E_DEBUG")) {
            int cleared = 0, inProgress = 0, parts = 0;
            for (int n = 1; n <= 60; ++n) {
                cleared += stored.states[std::size_t(n)] == 3;
                if (stored.states[std::size_t(n)] != 3 && !stored.back[std::size_t(n)].empty()) {
                    inProgress = n;
                    parts = int(stored.back[std::size_t(n)].size());
                }
            }
            std::printf("run %d %s: %d cleared, stage %d with %d parts\n", run,
                        WIFSIGNALED(status) ? "killed" : "ended", cleared, inProgress, parts);
        }
        ASSERT_EQ(missing, "") << "after run " << run << (WIFSIGNALED(status) ? " (killed)" : "");
    }
    EXPECT_GE(kills, killCount() / 2) << "most runs are killed before they finish";
    EXPECT_GE(reportsSeen, killCount() / 2);
    // The end: every stage of the run cleared, the implied keys, the finished objects in the house.
    const Progress stored = storedProgress(folder.path);
    KeyBook book;
    for (const StageInfo& s : stageTable()) {
        if (s.number > lastStage()) break;
        EXPECT_EQ(stored.states[std::size_t(s.number)], 3) << "stage " << s.world << "_" << s.stage;
        book.unlock(s);
        book.clear(s);
    }
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(stored.keys[std::size_t(k)], book.keys[std::size_t(k)]) << "kind " << k;
    EXPECT_EQ(house, "house " + std::to_string(lastStage()));
}

}  // namespace
}  // namespace e2e
