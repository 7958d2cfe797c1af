// Copies that cannot be written: a flush whose copy fails writes the other copy, so that the next
// launch holds the last suspension's record; when neither can be written the player is told once,
// play goes on, and the record is stored as soon as storage takes it again. On a real folder (names
// blocked by folders, a file where the shared objects' folder belongs) and through the fault
// injector (read-only folders, a full disk).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>

#include "SaveFixture.h"
#include "platform/display/TextField.h"
#include "platform/storage/RealFileSystem.h"
#include "save/SaveRecord.h"

using namespace savetest;
using platform::FaultyFileSystem;
namespace fs = std::filesystem;

namespace {

const std::string kTemp(platform::FileSystem::kTempSuffix);

class StorageFaults : public SaveFixture {
  protected:
    fs::path folder;

    void SetUp() override {
        SaveFixture::SetUp();
        // A memory-backed folder where there is one: the writes sync, and this test is about names.
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "th-save-faults-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        useFolder(platform::RealFileSystem::create(folder.string()));
    }
    void TearDown() override {
        SaveFixture::TearDown();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

  public:
    // The damage of the cases below.
    // Puts a folder where a file belongs.
    void folderAt(const std::string& name) {
        fs::remove_all(folder / name);
        fs::create_directories(folder / name / "inside");
    }
    // Puts a file where the shared objects' folder belongs.
    void fileAtSharedFolder() {
        fs::remove_all(folder / "shared");
        ASSERT_TRUE(disk->writeFile("shared", std::vector<std::uint8_t>{1, 2, 3}).ok());
    }
    void blockWritesOf(const std::string& name) {
        files->failAlways(FaultyFileSystem::Op::Open, name + kTemp);
    }
    void fillDisk(std::uint64_t bytesLeft) { files->setFreeSpace(bytesLeft); }

  protected:
    // A first run, then play: the game's own flush while playing and the two of a suspension.
    struct Saves {
        bool playing = false, suspension = false;
    };
    Saves playAndSuspend(const std::shared_ptr<MyFileObject>& store, int keys) {
        Saves r;
        store->data.at("kagi_su").set(1, keys - 1);
        r.playing = store->flush();
        store->data.at("kagi_su").set(1, keys);
        store->data.set("lastAppData", 1798761600 + keys);
        bool inside = true;
        std::weak_ptr<MyFileObject> weak = store;
        auto sub = app().subscribe(platform::events::DEACTIVATE, [weak, &inside](platform::Event&) {
            if (auto s = weak.lock()) inside = s->flush() && inside;  // the scene's save
            if (auto s = weak.lock()) inside = s->flush() && inside;  // the suspension's save
        });
        app().deactivate();
        r.suspension = inside;
        app().activate();
        return r;
    }
    std::shared_ptr<MyFileObject> firstRun() {
        auto store = start();
        SaveRecord::writeFirstRunValues(store->data);
        EXPECT_TRUE(store->flush());
        return store;
    }
    std::shared_ptr<platform::TextField> noticeText(const std::shared_ptr<MyFileObject>& store) {
        return store->saveNotice() ? store->saveNotice()->getChildByNameAs<platform::TextField>("msg")
                                   : nullptr;
    }
};

struct OneCopyCase {
    const char* name;
    std::function<void(StorageFaults&)> damage;
};

class OneCopyBlocked : public StorageFaults, public ::testing::WithParamInterface<OneCopyCase> {};

TEST_P(OneCopyBlocked, TheNextLaunchHoldsTheLastSuspensionsRecord) {
    auto store = firstRun();
    GetParam().damage(*this);
    const Saves saves = playAndSuspend(store, 6);
    EXPECT_TRUE(saves.playing);
    EXPECT_TRUE(saves.suspension);
    EXPECT_TRUE(logged("cannot be written"));
    EXPECT_FALSE(MyFileObject::saveNoticeFlag());

    // Killed here; the damage stays for the next launch.
    auto again = start();
    EXPECT_EQ(again->data["kagi_su"][1].toInt(), 6);
    EXPECT_EQ(again->data["lastAppData"].toInt(), 1798761606);
    EXPECT_FALSE(MyFileObject::alertFlag());
    EXPECT_FALSE(SaveRecord::needsFirstRun(again->data));

    // And it saves on: the next suspension is the one the launch after it finds.
    EXPECT_TRUE(playAndSuspend(again, 8).suspension);
    EXPECT_EQ(start()->data["kagi_su"][1].toInt(), 8);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OneCopyBlocked,
    ::testing::Values(
        OneCopyCase{"SharedCopyIsAFolder", [](StorageFaults& f) { f.folderAt(kSecoFile); }},
        OneCopyCase{"SharedTempNameIsAFolder", [](StorageFaults& f) { f.folderAt(kSecoFile + kTemp); }},
        OneCopyCase{"SharedFolderIsAFile", [](StorageFaults& f) { f.fileAtSharedFolder(); }},
        OneCopyCase{"SharedFolderReadOnly", [](StorageFaults& f) { f.blockWritesOf(kSecoFile); }},
        OneCopyCase{"FileCopyIsAFolder", [](StorageFaults& f) { f.folderAt(kPrim); }},
        OneCopyCase{"FileTempNameIsAFolder",
                    [](StorageFaults& f) { f.folderAt(kPrim + std::string(kTemp)); }},
        OneCopyCase{"FileCopyReadOnly", [](StorageFaults& f) { f.blockWritesOf(kPrim); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct BothCopiesCase {
    const char* name;
    std::function<void(StorageFaults&)> damage;
    const char* reason;  // in the notice
};

class BothCopiesBlocked : public StorageFaults, public ::testing::WithParamInterface<BothCopiesCase> {};

// Nothing can be written: the player is told once why, play goes on, and the record in memory is
// stored whole by the first flush after storage takes writes again.
TEST_P(BothCopiesBlocked, ThePlayerIsToldOnceAndPlayGoesOn) {
    auto store = firstRun();
    GetParam().damage(*this);
    const Saves saves = playAndSuspend(store, 6);
    EXPECT_FALSE(saves.playing);
    EXPECT_FALSE(saves.suspension);
    ASSERT_TRUE(MyFileObject::saveNoticeFlag());
    ASSERT_NE(store->saveNotice(), nullptr);
    EXPECT_EQ(store->saveNotice()->parentRaw(), document.get());
    auto text = noticeText(store);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(text->text().find("Progress cannot be saved"), std::string::npos) << text->text();
    EXPECT_NE(text->text().find(GetParam().reason), std::string::npos) << text->text();
    EXPECT_FALSE(MyFileObject::alertFlag());  // no reset dialog: the saved data is fine

    // Once per run: further failures add nothing.
    const int children = document->numChildren();
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(document->numChildren(), children);

    // Storage comes back: the next suspension stores the whole record.
    files->clearFaults();
    files->setFreeSpace(std::nullopt);
    for (const char* name : {kPrim, kSecoFile.c_str()}) {
        std::error_code ec;
        if (fs::is_directory(folder / name, ec)) fs::remove_all(folder / name);
    }
    EXPECT_TRUE(playAndSuspend(store, 7).suspension);
    EXPECT_EQ(start()->data["kagi_su"][1].toInt(), 7);
}

INSTANTIATE_TEST_SUITE_P(Faults, BothCopiesBlocked,
                         ::testing::Values(BothCopiesCase{"FolderReadOnly",
                                                          [](StorageFaults& f) {
                                                              f.blockWritesOf(kPrim);
                                                              f.blockWritesOf(kSecoFile);
                                                          },
                                                          "cannot be written"},
                                           BothCopiesCase{"BothNamesAreFolders",
                                                          [](StorageFaults& f) {
                                                              f.folderAt(kPrim);
                                                              f.folderAt(kSecoFile);
                                                          },
                                                          "cannot be written"},
                                           BothCopiesCase{"DiskFull",
                                                          [](StorageFaults& f) { f.fillDisk(200); }, "full"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The notice stands over the game for a few seconds without taking a touch, then goes.
TEST_F(StorageFaults, NoticeLetsTouchesThroughAndLeaves) {
    auto store = firstRun();
    auto beneath = std::make_shared<platform::Sprite>();
    beneath->graphics.beginFill(0x336699);
    beneath->graphics.drawRect(0, 0, 640, 1120);
    beneath->graphics.endFill();
    document->addChild(beneath);
    int presses = 0;
    auto sub = beneath->subscribe(platform::events::MOUSE_DOWN, [&](platform::Event&) { ++presses; });

    files->setFreeSpace(0);
    EXPECT_FALSE(store->flush());
    auto notice = store->saveNotice();
    ASSERT_NE(notice, nullptr);
    // A screen the game adds later goes beneath it at the next frame.
    document->addChild(std::make_shared<platform::Sprite>());
    runtime->tick();
    EXPECT_EQ(document->getChildIndex(notice), document->numChildren() - 1);

    auto r = notice->getBounds(nullptr);
    runtime->input().pointerDown(r.x + r.width / 2, r.y + r.height / 2);
    runtime->input().pointerUp(r.x + r.width / 2, r.y + r.height / 2);
    runtime->tick();
    EXPECT_EQ(presses, 1);

    const int frames = static_cast<int>(runtime->stage().frameRate()) * 5;
    for (int i = 0; i < frames; ++i) runtime->tick();
    EXPECT_EQ(store->saveNotice(), nullptr);
    EXPECT_EQ(notice->parentRaw(), nullptr);
}

}  // namespace
