// The harness command dump-save: the record of the open store as JSON.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SaveFixture.h"
#include "platform/backend/headless/ScriptRunner.h"
#include "platform/storage/Json.h"
#include "save/SaveHarness.h"
#include "save/SaveRecord.h"

using namespace savetest;

namespace {

// Dumps the open store's record to a file, then reads the file back and parses it, so the checks
// rest on what reached the disk. The dump is run both by direct call and through a script. No
// store is passed to it, so start() has to come first and its result stay held.
class DumpSave : public SaveFixture {
  protected:
    // Built while the fixture is constructed, when the current test is already known; the test
    // name in it keeps tests of one run apart.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("th-dump-save-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void TearDown() override {
        // Does nothing when the test never created the folder.
        std::filesystem::remove_all(folder);
        SaveFixture::TearDown();
    }
    static std::string read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(DumpSave, WritesTheRecordAsJson) {
    auto store = start();
    SaveRecord::writeFirstRunValues(store->data);
    // Too large for a 32-bit int, so it is read back with asNumber().
    store->data.set("reward_time", 1.7e12);
    std::string error;
    // Neither folder exists yet, so the dump must create both levels.
    const auto path = folder / "deep" / "save.json";
    ASSERT_TRUE(SaveHarness::dumpSave(path.string(), error)) << error;
    auto parsed = platform::parseJson(read(path));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ((*parsed)["savelastIterator"].toInt(), 1);
    EXPECT_EQ((*parsed)["reward_time"].asNumber(), 1.7e12);
    EXPECT_TRUE((*parsed)["kagi_su"][0].isNull());  // a hole
    EXPECT_EQ((*parsed)["clear_data"][12][5].toInt(), 100);
    EXPECT_EQ((*parsed)["chudan_data"][3][2].size(), 51u);
}

TEST_F(DumpSave, FailsWithoutAnOpenStore) {
    std::string error;
    EXPECT_FALSE(SaveHarness::dumpSave((folder / "x.json").string(), error));
    EXPECT_NE(error.find("no save store"), std::string::npos);
}

TEST_F(DumpSave, IsAScriptCommand) {
    SaveHarness::registerCommands();
    auto store = start();
    store->data.set("ini", 1);
    platform::ScriptRunner runner(*runtime);
    const auto path = folder / "run.json";
    ASSERT_TRUE(runner.parse("dump-save " + path.string() + "\n", "test.script")) << runner.error();
    EXPECT_EQ(runner.run(), 0) << runner.error();
    // An unparsable file gives an empty optional, which compares unequal instead of being
    // dereferenced.
    EXPECT_EQ(platform::parseJson(read(path)), Value::object({{"savelastIterator", 1}, {"ini", 1}}));
}

}  // namespace
