// MyFile: serialised values in one file of the storage folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/storage/FaultyFileSystem.h"
#include "platform/storage/MemoryFileSystem.h"
#include "platform/storage/ValueCodec.h"
#include "save/MyFile.h"

namespace {

using platform::Value;
using FOp = platform::FaultyFileSystem::Op;

// Runs MyFile over a file system in memory, wrapped in one that can be told to fail a named
// operation. The tests write and read through the wrapper and use the disk beneath it to check the
// stored bytes or to plant damaged ones. Log lines are collected because failures show up as false
// or null plus a log line, not as exceptions.
class MyFileTest : public ::testing::Test {
  protected:
    std::shared_ptr<platform::MemoryFileSystem> disk = platform::MemoryFileSystem::create();
    // Built from disk, so it must stay declared after it: members are initialised in the order of
    // declaration.
    std::shared_ptr<platform::FaultyFileSystem> files = platform::FaultyFileSystem::create(disk);
    std::vector<std::string> logLines;
    void SetUp() override {
        platform::setLogCapture([this](const std::string& line) { logLines.push_back(line); });
    }
    // The capture holds a pointer to this fixture and has to be dropped before the fixture is
    // destroyed.
    void TearDown() override { platform::setLogCapture({}); }
};

const Value kPicture = Value::object({{"png", Value::bytes({0x89, 'P', 'N', 'G'})}, {"w", 2}});

TEST_F(MyFileTest, WritesAppendsAndReadsTheFirstValue) {
    MyFile file("shots/one.bin", files);
    EXPECT_FALSE(file.exists());
    EXPECT_TRUE(file.read().isNull());
    // Reading the missing file must have logged something, and back() on an empty vector would be
    // undefined.
    ASSERT_FALSE(logLines.empty());
    EXPECT_NE(logLines.back().find("2"), std::string::npos);

    ASSERT_TRUE(file.write_new(kPicture));
    EXPECT_EQ(file.read(), kPicture);
    ASSERT_TRUE(file.write_append(Value("second")));
    EXPECT_EQ(file.read(), kPicture);

    // The file holds both values back to back, with no header.
    auto bytes = disk->readFile("shots/one.bin").value();
    // Each decode starts at offset and moves it past the value it read. Ending exactly at the size
    // shows that nothing else lies between or after the two values.
    std::size_t offset = 0;
    EXPECT_EQ(platform::ValueCodec::decode(bytes, offset).value(), kPicture);
    EXPECT_EQ(platform::ValueCodec::decode(bytes, offset).value(), Value("second"));
    EXPECT_EQ(offset, bytes.size());

    // write_new empties the file first; an append to a missing file creates it.
    ASSERT_TRUE(file.write_new(Value(3)));
    EXPECT_EQ(disk->readFile("shots/one.bin").value(), platform::ValueCodec::encode(Value(3)).value());
    ASSERT_TRUE(file._delete());
    EXPECT_FALSE(file.exists());
    ASSERT_TRUE(file.write_append(Value(4)));
    EXPECT_EQ(file.read(), Value(4));
}

TEST_F(MyFileTest, FailuresAreReportedNotThrown) {
    MyFile file("one.bin", files);
    ASSERT_TRUE(file.write_new(Value(1)));

    // The failure is armed for one call, so the read that follows already works normally.
    files->failOnce(FOp::Write, "one.bin");
    EXPECT_FALSE(file.write_new(Value(2)));
    EXPECT_EQ(file.read(), Value(1));  // the old content stays

    files->failOnce(FOp::Open, "one.bin");
    EXPECT_FALSE(file.write_append(Value(2)));
    // A failed read gives null just as a missing file does, so the value alone does not tell the
    // two apart.
    files->failOnce(FOp::Read, "one.bin");
    EXPECT_TRUE(file.read().isNull());

    ASSERT_TRUE(disk->writeFile("one.bin", std::vector<std::uint8_t>{0x06, 0x05, 'a'}).ok());  // cut short
    EXPECT_TRUE(file.read().isNull());

    // An absolute path, a path that climbs at once, and one that climbs later: in "a/../../b" the
    // first ".." cancels "a" and the second leaves the storage folder.
    for (const char* refused : {"/etc/passwd", "../outside", "a/../../b"}) {
        MyFile outside(refused, files);
        EXPECT_FALSE(outside.write_new(Value(1))) << refused;
        EXPECT_TRUE(outside.read().isNull()) << refused;
        EXPECT_FALSE(outside.exists()) << refused;
    }
}

}  // namespace
