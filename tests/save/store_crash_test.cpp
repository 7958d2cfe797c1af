// A process that saves changing records, killed at random moments: every load after a kill gives a
// whole record, the last one saved or the one being saved, and progress never goes back. Once with
// the store alone, once with the whole game saving the play scene's progress.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "app/Main.h"
#include "app/SceneClass.h"
#include "app/SceneController.h"
#include "menus/TitleScene.h"
#include "platform/app/Runtime.h"
#include "platform/backend/headless/FrameStepper.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/display/Sprite.h"
#include "platform/ext/ExtensionRegistry.h"
#include "platform/library/Library.h"
#include "platform/net/FakeTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/storage/RealFileSystem.h"
#include "platform/storage/SharedObjectStore.h"
#include "play/GameScene.h"
#include "play/PlayHarness.h"
#include "save/MyFileObject.h"
#include "save/SaveRecord.h"

namespace {

using platform::Value;

std::shared_ptr<MyFileObject> open(const std::string& folder, platform::DisplayObjectContainer* document) {
    MyFileObject::resetForTests();
    auto fs = platform::RealFileSystem::create(folder);
    MyFileObject::setStorage(fs, std::make_shared<platform::SharedObjectStore>(fs));
    if (document) MyFileObject::setDocumentObject([document] { return document; });
    return MyFileObject::getLocal("kavel");
}

constexpr int kPayload = 1000;

// Stamps n all over the record, so that a mix of two records shows.
void stamp(Value& data, int n) {
    data.set("n", n);
    Value& payload = data.at("payload");
    for (int i = 0; i < kPayload; ++i) payload.set(static_cast<std::size_t>(i), n);
}

// Whether the record is one stamped record whose counter matches: its n, or -1.
int wholeStamp(const Value& data) {
    const int n = data["n"].toInt();
    if (data["savelastIterator"].toInt() != n || data["payload"].size() != kPayload) return -1;
    for (int i = 0; i < kPayload; ++i)
        if (data["payload"][static_cast<std::size_t>(i)].toInt() != n) return -1;
    return n;
}

// The child: saves for ever, every third save inside a suspend (the shared-object copy), and
// reports each save that returned true on the pipe.
[[noreturn]] void saveForever(const std::string& folder, int report) {
    platform::setLogCapture([](const std::string&) {});
    platform::Runtime runtime(std::make_unique<platform::VirtualClock>());
    auto document = std::make_shared<platform::Sprite>();
    auto store = open(folder, document.get());
    int saved = 0;
    auto save = [&] {
        const int next = store->loadedIterator() + 1;
        stamp(store->data, next);
        if (store->flush()) {
            saved = next;
            if (write(report, &saved, sizeof saved) != sizeof saved) _exit(3);
        }
    };
    runtime.application().addEventListener(platform::events::DEACTIVATE, [&](platform::Event&) { save(); });
    for (int i = 0;; ++i) {
        if (i % 3 == 2) {
            runtime.application().deactivate();
            runtime.application().activate();
        } else {
            save();
        }
    }
}

// A fresh folder, removed at the end. A process kill leaves the page cache to the next process, so a
// memory-backed folder tests the same thing as a disk, without waiting for the disk.
struct CrashFolder {
    std::string path;
    CrashFolder() {
        std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string patternText = base + "/th-save-crash-XXXXXX";
        std::vector<char> pattern(patternText.begin(), patternText.end());
        pattern.push_back(0);
        if (mkdtemp(pattern.data()) != nullptr) path = pattern.data();
    }
    ~CrashFolder() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
};

// Runs `work` in a child process that reports numbers on the descriptor it is given, and kills the
// child with SIGKILL: `delayUs` after its first report when `afterReport` (waiting at most
// `firstReportMs` for it), else `delayUs` after its start. `reported` is the last number it sent
// (-1 for none).
void killAtAMoment(const std::function<void(int fd)>& work, bool afterReport, int firstReportMs, int delayUs,
                   int& reported) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        work(fds[1]);
    }
    close(fds[1]);
    reported = -1;
    int n = 0;
    if (afterReport) {
        pollfd ready{fds[0], POLLIN, 0};
        ASSERT_EQ(poll(&ready, 1, firstReportMs), 1) << "the child saved nothing";
        ASSERT_EQ(read(fds[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    ::kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;
    while (read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) reported = n;
    close(fds[0]);
}

TEST(SaveCrash, KilledWhileSavingLeavesAWholeRecord) {
    CrashFolder crashFolder;
    ASSERT_FALSE(crashFolder.path.empty());
    const std::string& folder = crashFolder.path;
    std::mt19937 random(20270101);
    // Half of the kills come at any moment from the start (loads and repairs included), half while
    // saving, after the first save of that child.
    std::uniform_int_distribution<int> fromStartUs(0, 20000), whileSavingUs(0, 8000);

    int previous = 0;         // the record loaded after the last kill
    int previousCounter = 0;  // the counter of the copy that load took
    for (int kill = 0; kill < 200; ++kill) {
        const bool whileSaving = kill % 2 == 0;
        int reported = -1;
        killAtAMoment([&](int fd) { saveForever(folder, fd); }, whileSaving, 5000,
                      whileSaving ? whileSavingUs(random) : fromStartUs(random), reported);
        if (HasFatalFailure()) return;

        auto store = open(folder, nullptr);
        ASSERT_NE(store->fileStatus(), MyFileObject::READ_FAILURE) << "kill " << kill;
        const int loaded = wholeStamp(store->data);
        if (store->data.has("n")) {
            ASSERT_GE(loaded, 0) << "kill " << kill << ": a torn or mixed record";
            // The last save reported, or the one under way when the kill came.
            const int last = reported >= 0 ? reported : previousCounter;
            ASSERT_TRUE(loaded == last || loaded == last + 1)
                << "kill " << kill << ": loaded " << loaded << ", last saved " << last;
            ASSERT_GE(loaded, previous);
            previous = loaded;
        } else {
            ASSERT_EQ(reported, -1) << "kill " << kill << ": a saved record was lost";
            ASSERT_EQ(previous, 0);
        }
        previousCounter = store->loadedIterator();
    }
    MyFileObject::resetForTests();
    EXPECT_GE(previous, 100);  // every second kill came after a save of its child
}

// --- the whole game, saving the play scene's progress ---------------------------------------------

// The progress of stage 1_1 at save number n: parts 1 to n mod (N + 1) in their own slots, placed
// in that order (so each save differs from the one before).
void progressAt(int n, int parts, std::vector<int>& hame, std::vector<int>& back) {
    const int placed = n % (parts + 1);
    for (int p = 0; p <= parts; ++p) {
        hame[static_cast<std::size_t>(p)] = p >= 1 && p <= placed ? p : 0;
        back[static_cast<std::size_t>(p)] = p >= 1 && p <= placed ? p : 0;
    }
    back[0] = placed;
}

// Whether the record holds the progress of its own save number n (whole, not a mix of two saves).
bool holdsProgressOf(const Value& data, int parts) {
    std::vector<int> hame(static_cast<std::size_t>(parts) + 1), back(hame);
    progressAt(data["n"].toInt(), parts, hame, back);
    for (int p = 0; p <= parts; ++p) {
        const auto i = static_cast<std::size_t>(p);
        if (data["chudan_data"][1][1][i].toInt() != hame[i] || data["back_data"][1][1][i].toInt() != back[i])
            return false;
    }
    return SaveRecord::holdsFirstRunKeys(data);
}

// The child: the game launched on the folder (a first run the first time), stage 1_1 opened, then for
// ever: the play scene's progress changes and is saved, two times in three by a suspension (the
// scene's save and the suspension's, both to the shared-object copy), else by the scene's save
// while playing (the file copy, as on every way out). Reports each save number on the pipe once
// its save has returned.
[[noreturn]] void playForever(const std::string& folder, int report,
                              const std::shared_ptr<platform::Library>& library) {
    platform::setLogCapture([](const std::string&) {});
    platform::Device device;
    platform::Device::fromProfile("desktop", device);
    platform::Runtime runtime(std::make_unique<platform::VirtualClock>(), device);
    runtime.setHttpClient(
        std::make_shared<platform::HttpClient>(std::make_shared<platform::FakeTransport>()));
    platform::FrameStepper stepper(runtime);
    runtime.extensions().configureFor(device);
    MyFileObject::resetForTests();
    auto fs = platform::RealFileSystem::create(folder);
    MyFileObject::setStorage(fs, std::make_shared<platform::SharedObjectStore>(fs));
    runtime.stage().setFrameRate(30);
    Main::Setup setup;
    setup.library = library;
    setup.readDefaultConfig = true;
    auto main = Main::create(std::move(setup));
    if (!main) _exit(4);
    for (int i = 0; i < 600 && main->sceneController->getStartClass() != SceneClass::of<TitleScene>(); ++i)
        stepper.frame();
    std::string error;
    if (!PlayHarness::openStage(1, 1, error)) _exit(5);
    std::shared_ptr<GameScene> scene;
    for (int i = 0; i < 600 && !scene; ++i) {
        stepper.frame();
        if (main->sceneController->getStartClass() == SceneClass::of<GameScene>())
            scene = std::dynamic_pointer_cast<GameScene>(main->sceneController->getStartScene());
    }
    if (!scene || scene->max_parts < 1) _exit(6);
    int n = main->so->data["n"].toInt();
    for (;;) {
        ++n;
        progressAt(n, scene->max_parts, scene->hame_no_arr, scene->back_arr);
        main->so->data.set("n", n);
        if (n % 3 == 0) {
            scene->_chudan();
        } else {
            runtime.application().deactivate();
            runtime.application().activate();
        }
        if (write(report, &n, sizeof n) != sizeof n) _exit(3);
        stepper.frame();
    }
}

TEST(SaveCrash, KilledWhilePlayingLeavesAWholeRecord) {
    CrashFolder crashFolder;
    ASSERT_FALSE(crashFolder.path.empty());
    const std::string& folder = crashFolder.path;
    // Loaded once; every child starts from it.
    auto library = std::make_shared<platform::Library>();
    constexpr int kParts = 7;  // stage 1_1
    std::mt19937 random(20270202);
    // Half of the kills at any moment from the start (the launch, its load and first run, opening
    // the stage), half while playing, after the first save of that child.
    std::uniform_int_distribution<int> fromStartUs(0, 300000), whilePlayingUs(0, 20000);

    int previous = 0;  // the save number loaded after the last kill
    int playing = 0;   // kills that came while playing
    for (int kill = 0; kill < 40; ++kill) {
        const bool whilePlaying = kill % 2 == 0;
        int reported = -1;
        killAtAMoment([&](int fd) { playForever(folder, fd, library); }, whilePlaying, 20000,
                      whilePlaying ? whilePlayingUs(random) : fromStartUs(random), reported);
        if (HasFatalFailure()) return;
        if (whilePlaying) ++playing;

        auto store = open(folder, nullptr);
        ASSERT_NE(store->fileStatus(), MyFileObject::READ_FAILURE) << "kill " << kill;
        if (store->data.has("n")) {
            const int loaded = store->data["n"].toInt();
            ASSERT_TRUE(holdsProgressOf(store->data, kParts))
                << "kill " << kill << ": a torn or mixed record";
            // The last save reported, or the one under way when the kill came.
            const int last = reported >= 0 ? reported : previous;
            ASSERT_TRUE(loaded == last || loaded == last + 1)
                << "kill " << kill << ": loaded " << loaded << ", last saved " << last;
            ASSERT_GE(loaded, previous);
            previous = loaded;
        } else {
            ASSERT_EQ(reported, -1) << "kill " << kill << ": a saved record was lost";
            ASSERT_EQ(previous, 0);
        }
    }
    MyFileObject::resetForTests();
    EXPECT_GE(previous, playing);  // every kill while playing came after a save
}

}  // namespace
