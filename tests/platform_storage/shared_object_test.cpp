/*
 * Checks named objects that live in memory and are saved to one file each under "shared/". A store
 * loads an object when its name is first asked for, hands out that same object afterwards, and
 * writes its data only on flush. A second store on the same file system stands for a restart and
 * shows what was really saved. Most cases run on an in-memory file system behind a wrapper that
 * injects faults; the last one uses a real temporary folder.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "platform/core/Log.h"
#include "platform/storage/FaultyFileSystem.h"
#include "platform/storage/MemoryFileSystem.h"
#include "platform/storage/RealFileSystem.h"
#include "platform/storage/SharedObjectStore.h"
#include "platform/storage/ValueCodec.h"

namespace platform {
namespace {

using Op = FaultyFileSystem::Op;

// Gives each test an empty storage and collects log lines, so a test can assert that a problem was
// logged or that nothing was.
class SharedObjects : public ::testing::Test {
  protected:
    void SetUp() override {
        setLogCapture([this](const std::string& line) { logged_.push_back(line); });
    }
    // The capture lambda holds a pointer to this fixture, so it has to be removed before the
    // fixture is destroyed.
    void TearDown() override { setLogCapture({}); }

    std::shared_ptr<MemoryFileSystem> memory_ = MemoryFileSystem::create();
    // Wraps the same storage as memory_. Tests go through memory_ directly to plant or inspect
    // files without meeting an injected fault.
    std::shared_ptr<FaultyFileSystem> faulty_ = FaultyFileSystem::create(memory_);
    std::vector<std::string> logged_;
};

TEST_F(SharedObjects, SameObjectPerNameAndDataSurvivesARestart) {
    SharedObjectStore store(faulty_);
    auto seco = store.getLocal("kavel_seco");
    EXPECT_EQ(store.getLocal("kavel_seco"), seco);
    EXPECT_NE(store.getLocal("kavel"), seco);
    EXPECT_TRUE(seco->data().isObject());
    EXPECT_EQ(seco->size(), 0u);

    // Writing index 2 of a list that does not exist yet creates it with holes at 0 and 1; the
    // restart below must bring those back as holes.
    seco->data().set("savelastIterator", 4).at("chudan_data").at(2) = 7;
    // Measured before the first flush, so the size follows the live data and not the file.
    EXPECT_EQ(seco->size(), ValueCodec::encodedSize(seco->data()));
    EXPECT_EQ(seco->flush(), FlushStatus::Flushed);
    EXPECT_FALSE(seco->loadError());

    SharedObjectStore restarted(faulty_);  // a new run on the same storage folder
    auto again = restarted.getLocal("kavel_seco");
    EXPECT_NE(again, seco);
    EXPECT_EQ(again->data(), seco->data());
    EXPECT_TRUE(again->data()["chudan_data"].isHole(0));
    EXPECT_FALSE(again->loadError());
}

TEST_F(SharedObjects, ClearEmptiesAndDeletes) {
    SharedObjectStore store(faulty_);
    auto so = store.getLocal("x");
    so->data().set("k", nullptr);  // a key holding null is not empty
    EXPECT_GT(so->size(), 0u);
    ASSERT_EQ(so->flush(), FlushStatus::Flushed);
    ASSERT_TRUE(memory_->exists("shared/x.sol"));
    so->clear();
    EXPECT_EQ(so->size(), 0u);
    EXPECT_TRUE(so->data().isObject());
    EXPECT_FALSE(memory_->exists("shared/x.sol"));
    so->clear();  // nothing stored: fine
    EXPECT_TRUE(logged_.empty());
    EXPECT_TRUE(SharedObjectStore(faulty_).getLocal("x")->data().empty());
}

TEST_F(SharedObjects, NamesAreEscapedIntoTheirOwnFolder) {
    // Letters, digits, '_' and '-' pass through, and other bytes become % and two uppercase hex
    // digits, so the three UTF-8 bytes of 日 give %E6%97%A5. Escaping '.' and '/' keeps
    // "../../etc/x" inside the folder, and escaping '%' itself keeps two different names from
    // meeting in one file name.
    const std::pair<const char*, const char*> cases[] = {
        {"kavel_seco", "shared/kavel_seco.sol"},
        {"a-Z_09", "shared/a-Z_09.sol"},
        {"a/b", "shared/a%2Fb.sol"},
        {"../../etc/x", "shared/%2E%2E%2F%2E%2E%2Fetc%2Fx.sol"},
        {"a.sol", "shared/a%2Esol.sol"},
        {"100%", "shared/100%25.sol"},
        {"x.th-tmp", "shared/x%2Eth-tmp.sol"},
        {"日", "shared/%E6%97%A5.sol"},
        {"", "shared/.sol"},
    };
    for (const auto& [name, file] : cases) {
        EXPECT_EQ(SharedObjectStore::fileNameFor(name), file);
        EXPECT_TRUE(FileSystem::checkName(file)) << file;
    }
    // The shared object "kavel_seco" and the storage-folder file "kavel_seco" are different things.
    ASSERT_TRUE(memory_->writeFile("kavel_seco", FileSystem::Bytes{1, 2, 3}));
    SharedObjectStore store(faulty_);
    auto so = store.getLocal("kavel_seco");
    EXPECT_FALSE(so->loadError());
    so->data().set("k", 1);
    ASSERT_EQ(so->flush(), FlushStatus::Flushed);
    EXPECT_EQ(memory_->readFile("kavel_seco").value(), (FileSystem::Bytes{1, 2, 3}));
    EXPECT_EQ(memory_->fileNames(), (std::vector<std::string>{"kavel_seco", "shared/kavel_seco.sol"}));
}

TEST_F(SharedObjects, UnreadableStoredObjectStartsEmptyAndCanBeReplaced) {
    const auto good = ValueCodec::encode(Value::object({{"k", 1}})).value();
    const std::pair<const char*, FileSystem::Bytes> damaged[] = {
        {"torn", FileSystem::Bytes(good.begin(), good.end() - 1)},
        {"garbage", {0xEE, 0x01}},
        {"not an object", ValueCodec::encode(Value::array({1})).value()},
        {"trailing bytes",
         [&] {
             auto b = good;
             b.push_back(0);
             return b;
         }()},
    };
    for (const auto& [label, bytes] : damaged) {
        SCOPED_TRACE(label);
        logged_.clear();
        ASSERT_TRUE(memory_->writeFile("shared/s.sol", bytes));
        // Needs a new store each round, since an existing one would return the object it already
        // loaded for "s".
        SharedObjectStore store(faulty_);
        auto so = store.getLocal("s");
        EXPECT_TRUE(so->data().isObject());
        EXPECT_TRUE(so->data().empty());
        EXPECT_TRUE(so->loadError());
        EXPECT_EQ(logged_.size(), 1u);
        so->data().set("fresh", true);
        EXPECT_EQ(so->flush(), FlushStatus::Flushed);
        EXPECT_EQ(SharedObjectStore(faulty_).getLocal("s")->data()["fresh"], Value(true));
    }

    ASSERT_TRUE(memory_->writeFile("shared/s.sol", good));
    // The file is intact this time and only the read fails, so the error is Io and the data still
    // starts empty.
    faulty_->failOnce(Op::Read, "shared/s.sol");
    SharedObjectStore store(faulty_);
    auto so = store.getLocal("s");
    EXPECT_EQ(so->loadError(), StorageError::Io);
    EXPECT_TRUE(so->data().empty());
}

TEST_F(SharedObjects, FailedWriteIsAnErrorAndKeepsTheStoredObject) {
    SharedObjectStore store(faulty_);
    auto so = store.getLocal("s");
    so->data().set("v", 1);
    ASSERT_EQ(so->flush(), FlushStatus::Flushed);
    so->data().set("v", 2);
    // Fails each step of replacing the file in turn. Whichever step breaks, a reader must still
    // find the old v = 1, so the new content may not touch the stored file before the final
    // rename.
    for (Op op : {Op::Open, Op::Write, Op::Sync, Op::Close, Op::Rename}) {
        faulty_->failOnce(op, "shared/s.sol");
        EXPECT_EQ(so->flush(), FlushStatus::Error);
        EXPECT_EQ(SharedObjectStore(memory_).getLocal("s")->data()["v"], Value(1));
    }
    // {"v": 2} encodes to six bytes (08 01 01 'v' 04 04), so two free bytes cannot hold it.
    faulty_->setFreeSpace(2);
    EXPECT_EQ(so->flush(), FlushStatus::Error);
    // No value means no limit, and the same unsaved data can then be flushed without setting it
    // again.
    faulty_->setFreeSpace(std::nullopt);
    EXPECT_EQ(so->flush(), FlushStatus::Flushed);
    EXPECT_EQ(SharedObjectStore(memory_).getLocal("s")->data()["v"], Value(2));

    so->data().set("bad", "\xFF");  // cannot be encoded
    EXPECT_EQ(so->flush(), FlushStatus::Error);
    so->data() = Value(3);  // not a keyed object
    EXPECT_EQ(so->flush(), FlushStatus::Error);
    // Both refusals happened without touching the file, which still holds the last good flush.
    EXPECT_EQ(SharedObjectStore(memory_).getLocal("s")->data()["v"], Value(2));
}

TEST_F(SharedObjects, PendingHookWritesNothing) {
    SharedObjectStore store(faulty_);
    auto before = store.getLocal("a");
    // The switch belongs to the store and must reach objects handed out before it was set as well
    // as later ones.
    store.setFlushPending(true);
    auto after = store.getLocal("b");
    before->data().set("k", 1);
    after->data().set("k", 1);
    EXPECT_EQ(before->flush(), FlushStatus::Pending);
    EXPECT_EQ(after->flush(), FlushStatus::Pending);
    EXPECT_TRUE(memory_->fileNames().empty());
    store.setFlushPending(false);
    // A pending flush loses nothing: the data stayed in the object and is written once the switch
    // is off.
    EXPECT_EQ(before->flush(), FlushStatus::Flushed);
}

TEST(SharedObjectsOnDisk, FileLivesInTheSharedSubfolder) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "th-storage-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, so it needs the string's own writable buffer, and
    // tmpl names the real folder afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    {
        // The inner scope destroys the store and its object, so the later read can only be served
        // from disk.
        SharedObjectStore store(RealFileSystem::create(tmpl));
        auto so = store.getLocal("kavel/seco");
        so->data().set("n", 1);
        ASSERT_EQ(so->flush(), FlushStatus::Flushed);
    }
    EXPECT_TRUE(
        std::filesystem::is_regular_file(std::filesystem::path(tmpl) / "shared" / "kavel%2Fseco.sol"));
    EXPECT_EQ(SharedObjectStore(RealFileSystem::create(tmpl)).getLocal("kavel/seco")->data()["n"], Value(1));
    std::filesystem::remove_all(tmpl);
}

}  // namespace
}  // namespace platform
