/*
 * Checks that a whole-file write, a write stream or a copy leaves either the old or the new
 * content, whichever step fails. The parameterised tests run twice, in memory and in a temporary
 * folder on disk, through the same interface. A fault injector wraps that file system: tests make
 * calls through the wrapper, then look at the result through the wrapped one, which the faults do
 * not touch. Written files take their name by a rename at close, so a stream has to be closed for
 * its data to count; append streams add to the existing content instead.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/storage/FaultyFileSystem.h"
#include "platform/storage/FileStream.h"
#include "platform/storage/MemoryFileSystem.h"
#include "platform/storage/RealFileSystem.h"
#include "platform/storage/ValueCodec.h"

namespace platform {
namespace {

using Bytes = FileSystem::Bytes;
using Op = FaultyFileSystem::Op;
namespace stdfs = std::filesystem;

Bytes text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// Each byte is i * 7 + 3 modulo 256: 3, 10, 17 and so on, with index 36 giving 255 and 37 wrapping
// to 6. Neighbouring bytes differ, so data shifted by one position does not compare equal.
Bytes pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return b;
}

// Wall-clock time, so that it can be compared with the modification times file systems report.
std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

enum class Backend { Memory, Real };

// A fresh storage folder per test: in memory, or a temporary folder on disk.
class StorageFolder : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        if (GetParam() == Backend::Memory) {
            // The typed pointer is kept beside fs_, because files() lists the names through
            // MemoryFileSystem itself.
            memory_ = MemoryFileSystem::create();
            fs_ = memory_;
        } else {
            // mkdtemp replaces the six X characters in place, so it needs a writable string that
            // ends with them.
            std::string tmpl = (stdfs::temp_directory_path() / "th-storage-XXXXXX").string();
            ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
            // Set only after the folder exists, so TearDown removes nothing when making it failed.
            dir_ = tmpl;
            fs_ = RealFileSystem::create(dir_.string());
        }
    }
    void TearDown() override {
        if (!dir_.empty()) stdfs::remove_all(dir_);
    }

    // Every file in the folder, temporary files included.
    std::vector<std::string> files() const {
        if (memory_) return memory_->fileNames();
        std::vector<std::string> out;
        for (const auto& e : stdfs::recursive_directory_iterator(dir_))
            if (e.is_regular_file()) out.push_back(stdfs::relative(e.path(), dir_).string());
        // Directory iteration has no fixed order, and the tests compare whole lists.
        std::sort(out.begin(), out.end());
        return out;
    }

    Bytes content(const std::string& name) {
        auto r = fs_->readFile(name);
        EXPECT_TRUE(r) << name;
        return r ? r.value() : Bytes{};
    }

    // Runs `operation` once per step: for step k, a new fault injector fails the k-th primitive
    // call that touches `name`. Continues until the operation runs through without the fault
    // firing, then returns the number of steps the operation has.
    int failEachStep(const std::string& name, const std::function<void()>& prepare,
                     const std::function<StorageResult<>(FileSystem&)>& operation,
                     const std::function<void(bool ok, FaultyFileSystem& faulty)>& check) {
        // The limit ends the loop for an operation that never runs out of steps.
        for (int step = 1; step < 100; ++step) {
            SCOPED_TRACE("failing step " + std::to_string(step));
            // The callers' preparations write the old content through fs_ itself, so the previous
            // round's outcome does not carry over and the injector does not count these calls.
            prepare();
            auto faulty = FaultyFileSystem::create(fs_);
            faulty->failAt(Op::Any, step, name);
            const bool ok = operation(*faulty).ok();
            check(ok, *faulty);
            // Fewer calls than the step number mean the fault never fired. With 7 steps, round 8
            // sees 7 calls and returns 7; by then check has been given the successful run too.
            if (faulty->calls(Op::Any) < step) {
                EXPECT_TRUE(ok);
                return step - 1;
            }
        }
        ADD_FAILURE() << "the operation never got through";
        return 0;
    }

    std::shared_ptr<FileSystem> fs_;
    // The same object as fs_ in the memory runs and null on disk; files() chooses by it.
    std::shared_ptr<MemoryFileSystem> memory_;
    stdfs::path dir_;
};

INSTANTIATE_TEST_SUITE_P(Backends, StorageFolder, ::testing::Values(Backend::Memory, Backend::Real),
                         [](const auto& info) { return info.param == Backend::Memory ? "Memory" : "Real"; });

TEST_P(StorageFolder, WholeFileWriteHoldsOldOrNewWhateverStepFails) {
    const Bytes before = text("old content");
    const Bytes after = pattern(5000);
    int failedAfterRename = 0;
    const int steps = failEachStep(
        "dir/save", [&] { ASSERT_TRUE(fs_->writeFile("dir/save", before)); },
        [&](FileSystem& fs) { return fs.writeFile("dir/save", after); },
        [&](bool ok, FaultyFileSystem& faulty) {
            const Bytes now = content("dir/save");
            EXPECT_TRUE(now == before || now == after);
            // An error does not always mean old content: a failed folder sync is reported, but the
            // rename before it is not undone.
            if (!ok && now == after) {
                EXPECT_GT(faulty.calls(Op::SyncFolder), 0);  // only the last step comes after the rename
                ++failedAfterRename;
            }
            if (ok) {
                EXPECT_EQ(now, after);
            }
            EXPECT_EQ(files(), std::vector<std::string>{"dir/save"});
        });
    // Make folders, open, write, sync, close, rename, sync folder.
    EXPECT_EQ(steps, 7);
    EXPECT_EQ(failedAfterRename, 1);
}

TEST_P(StorageFolder, WriteStreamReplacesOnlyAtClose) {
    const Value first = Value::object({{"savelastIterator", 3}, {"list", Value::arrayOfHoles(4)}});
    const Value second = Value("second");
    Bytes expected = ValueCodec::encode(first).value();
    // The int32 7 goes in as four bytes, highest first, with no length or type before it; encode
    // then appends the second value to the same buffer.
    expected.insert(expected.end(), {0x00, 0x00, 0x00, 0x07});
    ASSERT_TRUE(ValueCodec::encode(second, expected));
    const Bytes before = text("old");

    const int steps = failEachStep(
        "save", [&] { ASSERT_TRUE(fs_->writeFile("save", before)); },
        [&](FileSystem& fs) -> StorageResult<> {
            auto s = fs.openWrite("save");
            if (!s) return s.error();
            auto& stream = *s.value();
            // The results are kept, not acted on, so that close is reached after a failed write
            // and has to report that failure itself.
            auto w1 = stream.writeValue(first);
            auto w2 = stream.writeInt32(7);
            auto w3 = stream.writeValue(second);
            auto closed = stream.close();
            if (!closed) return closed;
            EXPECT_TRUE(w1 && w2 && w3);  // a successful close means every write got through
            return {};
        },
        [&](bool ok, FaultyFileSystem&) {
            const Bytes now = content("save");
            EXPECT_TRUE(now == before || now == expected);
            if (ok) {
                EXPECT_EQ(now, expected);
            }
            EXPECT_EQ(files(), std::vector<std::string>{"save"});
        });
    EXPECT_EQ(steps, 9);  // make folders, open, three writes, sync, close, rename, sync folder
}

TEST_P(StorageFolder, WriteStreamTellsAFailedCloseFromAFailedWrite) {
    // The failing step, and what close() then reports.
    const std::pair<Op, StorageError> cases[] = {
        {Op::Write, StorageError::Io},  {Op::Sync, StorageError::Io},       {Op::Close, StorageError::Close},
        {Op::Rename, StorageError::Io}, {Op::SyncFolder, StorageError::Io},
    };
    for (const auto& [op, closeError] : cases) {
        SCOPED_TRACE(static_cast<int>(op));
        auto faulty = FaultyFileSystem::create(fs_);
        // A new injector for each case starts with no faults left over, and the fault is armed
        // under the file's final name, even for steps that come before the rename.
        faulty->failOnce(op, "save");
        auto s = faulty->openWrite("save");
        ASSERT_TRUE(s);
        // Only the write fault shows at once; the other steps happen inside close().
        EXPECT_EQ(s.value()->writeValue(Value(1)).ok(), op != Op::Write);
        auto closed = s.value()->close();
        ASSERT_FALSE(closed);
        EXPECT_EQ(closed.error(), closeError);
    }
    auto faulty = FaultyFileSystem::create(fs_);
    faulty->failOnce(Op::Close, "save");
    EXPECT_EQ(faulty->writeFile("save", text("x")).error(), StorageError::Close);
}

TEST_P(StorageFolder, AbandonedWriteStreamKeepsTheOldFile) {
    ASSERT_TRUE(fs_->writeFile("save", text("old")));
    {
        // The stream must go out of scope before the checks below, because its destruction is what
        // clears away the unfinished file.
        auto s = fs_->openWrite("save");
        ASSERT_TRUE(s);
        ASSERT_TRUE(s.value()->writeValue(Value("new")));
        // Dropped without close(), as when the program stops in the middle.
    }
    EXPECT_EQ(content("save"), text("old"));
    EXPECT_EQ(files(), std::vector<std::string>{"save"});

    // A write stream of a file that did not exist leaves nothing behind either.
    { auto s = fs_->openWrite("fresh"); }
    EXPECT_FALSE(fs_->exists("fresh"));
}

TEST_P(StorageFolder, CopyToHoldsOldOrNewWhateverStepFails) {
    const Bytes source = pattern(150 * 1024);  // three copy chunks
    const Bytes before = text("old backup");
    ASSERT_TRUE(fs_->writeFile("db", source));
    failEachStep(
        "backup", [&] { ASSERT_TRUE(fs_->writeFile("backup", before)); },
        [&](FileSystem& fs) { return fs.copyTo("db", "backup"); },
        [&](bool ok, FaultyFileSystem&) {
            const Bytes now = content("backup");
            EXPECT_TRUE(now == before || now == source);
            if (ok) {
                EXPECT_EQ(now, source);
            }
            EXPECT_EQ(files(), (std::vector<std::string>{"backup", "db"}));
        });
    // The faults concern only the backup; copying must leave the source unchanged.
    EXPECT_EQ(content("db"), source);
    EXPECT_EQ(fs_->copyTo("missing", "backup").error(), StorageError::NotFound);
}

TEST_P(StorageFolder, FullDiskLeavesTheOldFile) {
    ASSERT_TRUE(fs_->writeFile("save", text("old")));
    auto faulty = FaultyFileSystem::create(fs_);
    faulty->setFreeSpace(100);
    EXPECT_EQ(faulty->freeSpace().value(), 100u);
    auto r = faulty->writeFile("save", pattern(1000));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), StorageError::NoSpace);
    EXPECT_EQ(content("save"), text("old"));
    // The failed write has used up the 100 bytes the injector allowed, and dropping the unfinished
    // file does not give them back.
    EXPECT_EQ(faulty->freeSpace().value(), 0u);
    EXPECT_EQ(files(), std::vector<std::string>{"save"});
}

TEST_P(StorageFolder, StreamsReadBackWhatWasWritten) {
    const Value record = Value::object({{"a", Value::array({1, "x", Value::bytes({1, 2})})}});
    auto w = fs_->openWrite("file");
    ASSERT_TRUE(w);
    ASSERT_TRUE(w.value()->writeValue(record));
    ASSERT_TRUE(w.value()->writeInt32(-2));
    ASSERT_TRUE(w.value()->writeBytes(text("raw")));
    ASSERT_TRUE(w.value()->writeValue(Value(nullptr)));
    ASSERT_TRUE(w.value()->close());
    // A stream can be closed successfully once; a second call reports an error.
    EXPECT_EQ(w.value()->close().error(), StorageError::Io);

    auto r = fs_->openRead("file");
    ASSERT_TRUE(r);
    FileStream& in = *r.value();
    EXPECT_EQ(in.readValue().value(), record);
    EXPECT_EQ(in.readInt32().value(), -2);
    // The reader says how many bytes to take; asking for more than 3 here would eat into the null
    // value written next.
    EXPECT_EQ(in.readBytes(3).value(), text("raw"));
    EXPECT_TRUE(in.readValue().value().isNull());
    EXPECT_EQ(in.readValue().error(), StorageError::EndOfFile);
    EXPECT_EQ(in.readInt32().error(), StorageError::EndOfFile);
    EXPECT_EQ(in.writeValue(Value(1)).error(), StorageError::Io);  // wrong mode
    EXPECT_TRUE(in.close());
    EXPECT_EQ(in.readValue().error(), StorageError::Io);  // closed
}

TEST_P(StorageFolder, Int32IsBigEndian) {
    auto w = fs_->openWrite("master");
    ASSERT_TRUE(w);
    ASSERT_TRUE(w.value()->writeInt32(1));
    ASSERT_TRUE(w.value()->writeInt32(-2));
    ASSERT_TRUE(w.value()->close());
    // -2 is stored in two's complement, 2^32 - 2 = 0xFFFFFFFE, highest byte first.
    EXPECT_EQ(content("master"), (Bytes{0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE}));
}

TEST_P(StorageFolder, ValuesLargerThanTheReadChunk) {
    const Value big = Value::array({Value::bytes(pattern(300 * 1024)), Value(std::string(100 * 1024, 'z'))});
    auto w = fs_->openWrite("big");
    ASSERT_TRUE(w);
    ASSERT_TRUE(w.value()->writeValue(big));
    // A small value after the big one shows whether reading in chunks loses bytes that belong to
    // the next value.
    ASSERT_TRUE(w.value()->writeValue(Value(5)));
    ASSERT_TRUE(w.value()->close());
    auto r = fs_->openRead("big");
    ASSERT_TRUE(r);
    EXPECT_EQ(r.value()->readValue().value(), big);
    EXPECT_EQ(r.value()->readValue().value(), Value(5));
}

TEST_P(StorageFolder, DamagedFilesReadAsErrors) {
    // Cutting 3 bytes off this record leaves a good beginning that stops too early, which must
    // read as EndOfFile; bytes that do not form a value must read as Format.
    Bytes record = ValueCodec::encode(Value::object({{"k", "some text"}})).value();
    ASSERT_TRUE(fs_->writeFile("torn", std::span(record).first(record.size() - 3)));
    ASSERT_TRUE(fs_->writeFile("garbage", Bytes{0x42, 0x00}));
    ASSERT_TRUE(fs_->writeFile("good", record));

    EXPECT_EQ(fs_->openRead("torn").value()->readValue().error(), StorageError::EndOfFile);
    EXPECT_EQ(fs_->openRead("garbage").value()->readValue().error(), StorageError::Format);
    EXPECT_EQ(fs_->openRead("missing").error(), StorageError::NotFound);

    auto faulty = FaultyFileSystem::create(fs_);
    // The stored file is whole; the injector ends it after 4 bytes for readers that go through it.
    faulty->setEndOfFileAfter("good", 4);
    EXPECT_EQ(faulty->openRead("good").value()->readValue().error(), StorageError::EndOfFile);
    // failOnce is used up by one hit, so each fault here is armed just before the call it is meant
    // for.
    faulty->failOnce(Op::Read, "good");
    EXPECT_FALSE(faulty->readFile("good"));
    faulty->failOnce(Op::Open, "good");
    EXPECT_EQ(faulty->openRead("good").error(), StorageError::Io);
    faulty->failOnce(Op::Close, "good");
    auto r = faulty->openRead("good");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r.value()->readBytes(4));
    EXPECT_EQ(r.value()->close().error(), StorageError::Close);
}

TEST_P(StorageFolder, AppendAddsAfterTheContentAndATornAppendKeepsIt) {
    for (int i = 1; i <= 2; ++i) {
        auto a = fs_->openAppend("log");
        ASSERT_TRUE(a);
        ASSERT_TRUE(a.value()->writeValue(Value(i)));
        ASSERT_TRUE(a.value()->close());
    }
    auto faulty = FaultyFileSystem::create(fs_);
    // Three bytes are too few for the encoded text, so the third append fails while the two
    // finished records must stay readable.
    faulty->setFreeSpace(3);
    auto a = faulty->openAppend("log");
    ASSERT_TRUE(a);
    EXPECT_EQ(a.value()->writeValue(Value("a longer text")).error(), StorageError::NoSpace);
    a.value()->close();

    auto r = fs_->openRead("log");
    ASSERT_TRUE(r);
    EXPECT_EQ(r.value()->readValue().value(), Value(1));
    EXPECT_EQ(r.value()->readValue().value(), Value(2));
    EXPECT_EQ(r.value()->readValue().error(), StorageError::EndOfFile);  // the torn third
}

TEST_P(StorageFolder, NamesThatLeaveTheFolderAreRefused) {
    // Refused are empty names, absolute paths, "." or ".." as a path component, empty components
    // as in "a//b" or "a/", backslashes, and the ending ".th-tmp", in a subfolder too.
    const char* names[] = {"",    "/etc/passwd", "../x", "a/../../x", "a/..",     "..",        ".",
                           "./x", "a//b",        "a/",   "a\\b",      "x.th-tmp", "d/x.th-tmp"};
    // The copy checks need one valid name, so that BadName can only come from the other one.
    ASSERT_TRUE(fs_->writeFile("ok", text("1")));
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fs_->writeFile(name, text("x")).error(), StorageError::BadName);
        EXPECT_EQ(fs_->readFile(name).error(), StorageError::BadName);
        EXPECT_EQ(fs_->openRead(name).error(), StorageError::BadName);
        EXPECT_EQ(fs_->openWrite(name).error(), StorageError::BadName);
        EXPECT_EQ(fs_->openAppend(name).error(), StorageError::BadName);
        EXPECT_EQ(fs_->remove(name).error(), StorageError::BadName);
        EXPECT_EQ(fs_->size(name).error(), StorageError::BadName);
        EXPECT_EQ(fs_->modificationTime(name).error(), StorageError::BadName);
        EXPECT_EQ(fs_->copyTo("ok", name).error(), StorageError::BadName);
        EXPECT_EQ(fs_->copyTo(name, "ok").error(), StorageError::BadName);
        EXPECT_FALSE(fs_->exists(name));
        EXPECT_FALSE(fs_->nativePath(name));
    }
    // The length is passed because a string built from the literal alone would end at the zero
    // byte and be just "a".
    EXPECT_EQ(FileSystem::checkName(std::string("a\0b", 3)).error(), StorageError::BadName);
    EXPECT_EQ(files(), std::vector<std::string>{"ok"});
    EXPECT_TRUE(FileSystem::checkName("shared/x%2Fy.sol"));
    // Dots are refused only as a whole component: "..x" and ".y" are ordinary names.
    EXPECT_TRUE(FileSystem::checkName("..x/.y"));
}

TEST_P(StorageFolder, FileFacts) {
    EXPECT_FALSE(fs_->exists("f"));
    EXPECT_EQ(fs_->size("f").error(), StorageError::NotFound);
    EXPECT_EQ(fs_->modificationTime("f").error(), StorageError::NotFound);
    const std::int64_t before = nowMs();
    ASSERT_TRUE(fs_->writeFile("f", pattern(1234)));
    EXPECT_TRUE(fs_->exists("f"));
    EXPECT_EQ(fs_->size("f").value(), 1234u);
    const std::int64_t mtime = fs_->modificationTime("f").value();
    EXPECT_GE(mtime, before - 2000);  // file systems may keep coarse times
    EXPECT_LE(mtime, nowMs() + 2000);
    EXPECT_GT(fs_->freeSpace().value(), 0u);

    auto faulty = FaultyFileSystem::create(fs_);
    faulty->setModificationTime("f", 1'700'000'000'123);
    EXPECT_EQ(faulty->modificationTime("f").value(), 1'700'000'000'123);
    // An armed fault takes precedence over the time set above.
    faulty->failOnce(Op::ModificationTime, "f");
    EXPECT_EQ(faulty->modificationTime("f").error(), StorageError::Io);
    faulty->failOnce(Op::FreeSpace);
    EXPECT_FALSE(faulty->freeSpace());

    EXPECT_TRUE(fs_->remove("f"));
    EXPECT_FALSE(fs_->exists("f"));
    EXPECT_EQ(fs_->remove("f").error(), StorageError::NotFound);
    // The time set earlier does not make a removed file appear to exist.
    EXPECT_EQ(faulty->modificationTime("f").error(), StorageError::NotFound);
}

TEST_P(StorageFolder, FaultsHitOnlyWhatTheyName) {
    auto faulty = FaultyFileSystem::create(fs_);
    faulty->failAlways(Op::Write, "a");
    // Only the second rename of "b" is hit: the first write passes, the second fails with the
    // given error, and the third passes again.
    faulty->failAt(Op::Rename, 2, "b", StorageError::NoSpace);
    EXPECT_FALSE(faulty->writeFile("a", text("1")));
    EXPECT_FALSE(faulty->writeFile("a", text("1")));
    EXPECT_TRUE(faulty->writeFile("b", text("1")));
    EXPECT_EQ(faulty->writeFile("b", text("2")).error(), StorageError::NoSpace);
    EXPECT_TRUE(faulty->writeFile("b", text("3")));
    EXPECT_TRUE(faulty->writeFile("c", text("1")));
    // Without this, writes to "a" would go on failing, since failAlways is not used up by a hit.
    faulty->clearFaults();
    EXPECT_TRUE(faulty->writeFile("a", text("1")));
    EXPECT_EQ(content("b"), text("3"));
}

TEST(RealFileSystem, CreatesTheFolderOnFirstWrite) {
    std::string tmpl = (stdfs::temp_directory_path() / "th-storage-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const stdfs::path root = stdfs::path(tmpl) / "not" / "yet";
    auto fs = RealFileSystem::create(root.string());
    // The folder does not exist yet, and asking for free space must work all the same, for an
    // absolute path here and a relative one below.
    EXPECT_GT(fs->freeSpace().value(), 0u);
    EXPECT_GT(RealFileSystem::create("no-such-relative-folder/sub")->freeSpace().value(), 0u);
    EXPECT_FALSE(fs->exists("x"));
    ASSERT_TRUE(fs->writeFile("shared/x.sol", text("1")));
    EXPECT_TRUE(stdfs::is_regular_file(root / "shared" / "x.sol"));
    EXPECT_EQ(fs->nativePath("db.db"), (root / "db.db").string());

    // A storage folder that cannot be made fails cleanly.
    auto blocked = RealFileSystem::create((root / "shared" / "x.sol" / "sub").string());
    EXPECT_FALSE(blocked->writeFile("y", text("1")));
    EXPECT_FALSE(blocked->openWrite("y"));
    stdfs::remove_all(tmpl);
}

TEST(RealFileSystem, DefaultStorageFolder) {
    // The second argument counts only as an absolute path: "/data" is used, while "relative" is
    // passed over for the home folder. With both null or both empty, the result is a folder
    // relative to the working directory.
    EXPECT_EQ(defaultStorageFolder("tinkerhaus", "/data", "/home/u"), "/data/tinkerhaus");
    EXPECT_EQ(defaultStorageFolder("tinkerhaus", "relative", "/home/u"), "/home/u/.local/share/tinkerhaus");
    EXPECT_EQ(defaultStorageFolder("tinkerhaus", nullptr, "/home/u"), "/home/u/.local/share/tinkerhaus");
    EXPECT_EQ(defaultStorageFolder("tinkerhaus", "", ""), "tinkerhaus-data");
    EXPECT_EQ(defaultStorageFolder("tinkerhaus", nullptr, nullptr), "tinkerhaus-data");
}

}  // namespace
}  // namespace platform
