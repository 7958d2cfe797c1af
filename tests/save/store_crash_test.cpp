// A process that saves changing records, killed at random moments: every load after a kill gives a
// whole record, the last one saved or the one being saved, and progress never goes back.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/display/Sprite.h"
#include "platform/storage/RealFileSystem.h"
#include "platform/storage/SharedObjectStore.h"
#include "save/MyFileObject.h"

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

TEST(SaveCrash, KilledWhileSavingLeavesAWholeRecord) {
    // A process kill leaves the page cache to the next process, so a memory-backed folder tests the
    // same thing as a disk, without waiting for the disk.
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string patternText = base + "/th-save-crash-XXXXXX";
    std::vector<char> pattern(patternText.begin(), patternText.end());
    pattern.push_back(0);
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern.data();
    struct RemoveAtEnd {
        std::string path;
        ~RemoveAtEnd() { std::filesystem::remove_all(path); }
    } removeAtEnd{folder};
    std::mt19937 random(20270101);
    // Half of the kills come at any moment from the start (loads and repairs included), half while
    // saving, after the first save of that child.
    std::uniform_int_distribution<int> fromStartUs(0, 20000), whileSavingUs(0, 8000);

    int previous = 0;         // the record loaded after the last kill
    int previousCounter = 0;  // the counter of the copy that load took
    for (int kill = 0; kill < 200; ++kill) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            saveForever(folder, fds[1]);
        }
        close(fds[1]);
        int reported = -1, n = 0;
        if (kill % 2 == 0) {
            pollfd ready{fds[0], POLLIN, 0};
            ASSERT_EQ(poll(&ready, 1, 5000), 1) << "the child saved nothing";
            ASSERT_EQ(read(fds[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
            std::this_thread::sleep_for(std::chrono::microseconds(whileSavingUs(random)));
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(fromStartUs(random)));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;

        while (read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n)) reported = n;
        close(fds[0]);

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

}  // namespace
