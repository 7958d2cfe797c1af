// The build's settings: the file format, the shipped placeholders and their forms, and the
// command-line overrides.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "app/GameConfig.h"
#include "app/StaticStringKey.h"
#include "platform/app/Options.h"

namespace {

// The tests feed a GameConfig either text through parse or a file through readFile, then ask get
// and has for what was stored and compare the message left in the error string. Two of them hand a
// config to StaticStringKey::load, which returns the names of the settings it finds wrong and
// fills static fields such as ADJUST_APP_INFO1, so those fields may be read only after a load. The
// last test turns to platform::Options, whose parse gives a result that tests false when an
// argument is refused.
TEST(GameConfigTest, ReadsKeyValueLinesAndLaterValuesWin) {
    GameConfig config;
    std::string error;
    // One text covers a comment, a blank line, spaces around key and value, and a CRLF line end.
    // Neither the spaces nor the carriage return may reach the value, while the colon inside it
    // stays.
    ASSERT_TRUE(
        config.parse("# comment\n\n  domain = 10.0.0.1:80  \r\nFINISH_TOKEN=abc123\n", "a.conf", error));
    EXPECT_EQ(config.get("domain"), "10.0.0.1:80");
    EXPECT_EQ(config.get("FINISH_TOKEN"), "abc123");
    // The same object is parsed into again, so this domain replaces the first. A key with nothing
    // after its equals sign still counts as present.
    ASSERT_TRUE(config.parse("domain = example.invalid\nempty =\n", "b.conf", error));
    EXPECT_EQ(config.get("domain"), "example.invalid");
    EXPECT_TRUE(config.has("empty"));
    EXPECT_EQ(config.get("missing", "fallback"), "fallback");
}

TEST(GameConfigTest, MalformedLineNamesTheLineNeverTheValue) {
    GameConfig config;
    std::string error;
    EXPECT_FALSE(config.parse("ok = 1\nsecretvalue123\n", "c.conf", error));
    EXPECT_EQ(error, "c.conf:2: expected KEY = value");
    EXPECT_FALSE(config.parse("bad key = x\n", "c.conf", error));
    EXPECT_FALSE(config.readFile("/nonexistent/tinkerhaus.conf", error));
}

TEST(GameConfigTest, AKeyGivenTwiceInOneFileNamesBothLines) {
    struct Case {
        std::string text, error;
    };
    const std::vector<Case> cases = {
        {"domain = a\nFINISH_TOKEN = x\ndomain = b\n", "d.conf:3: 'domain' is set again (first on line 1)"},
        {"# c\n\nk=1\n  k  =  1  \n", "d.conf:4: 'k' is set again (first on line 3)"},
        {"k =\nk = secretvalue123\n", "d.conf:2: 'k' is set again (first on line 1)"},
        {std::string(200, 'K') + "=1\n" + std::string(200, 'K') + "=2\n",
         "d.conf:2: '" + std::string(80, 'K') + "...' is set again (first on line 1)"},
    };
    for (const auto& c : cases) {
        GameConfig config;
        std::string error;
        EXPECT_FALSE(config.parse(c.text, "d.conf", error)) << c.text;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(error.find("secretvalue"), std::string::npos) << "never a value";
    }
    // Keys of an earlier file are still replaced by a later one.
    GameConfig config;
    std::string error;
    ASSERT_TRUE(config.parse("domain = a\n", "a.conf", error));
    ASSERT_TRUE(config.parse("domain = b\n", "b.conf", error)) << error;
    EXPECT_EQ(config.get("domain"), "b");
}

TEST(GameConfigTest, AFolderOrAnUnreadableNameIsNoSettingsFile) {
    GameConfig config;
    std::string error;
    auto folder = std::filesystem::temp_directory_path();
    EXPECT_FALSE(config.readFile(folder.string(), error));
    EXPECT_EQ(error, "cannot read the configuration file '" + folder.string() + "': it is a folder");
    // The limit of 80 counts the raw characters: 13 of the folder, 4 of the escape sequence and 63
    // of the c's. Only then is the escape character written out as four visible ones.
    EXPECT_FALSE(config.readFile("/nonexistent/\x1b[0m" + std::string(100, 'c'), error));
    EXPECT_EQ(error,
              "cannot read the configuration file '/nonexistent/\\x1b[0m" + std::string(63, 'c') + "...'");
    // The first parse succeeds, so the second one runs and its message is the one compared next.
    // The line break in the file name has to come out as two characters, or the message would fall
    // into two lines.
    EXPECT_FALSE(config.parse("ok = 1\n", "a\nb.conf", error) && config.parse("x\n", "a\nb.conf", error));
    EXPECT_EQ(error, "a\\nb.conf:1: expected KEY = value");
}

TEST(GameConfigTest, ShippedFileHoldsDistinctPlaceholdersOfEveryForm) {
    GameConfig config;
    std::string error;
    ASSERT_TRUE(config.readFile(GameConfig::defaultPath(), error)) << error;
    EXPECT_TRUE(StaticStringKey::load(config).empty()) << "every setting present with its form";
    std::set<std::string> values;
    for (const auto& s : StaticStringKey::settings()) {
        std::string v = config.get(s.name);
        EXPECT_TRUE(values.insert(v).second) << s.name << " repeats another placeholder";
        // Values are searched for inside each other, not just compared, so a placeholder found in
        // some text points to one setting only. An empty value would fail here too, since an empty
        // string is found at position 0.
        for (const auto& t : StaticStringKey::settings()) {
            if (t.name == s.name) continue;
            EXPECT_EQ(config.get(t.name).find(v), std::string::npos) << s.name << " in " << t.name;
        }
    }
    EXPECT_TRUE(std::regex_match(config.get("domain"), std::regex("127\\.0\\.0\\.1:[0-9]+")))
        << "loopback only";
    EXPECT_EQ(StaticStringKey::ADJUST_APP_INFO1, std::stoll(config.get("ADJUST_APP_INFO1")));
    EXPECT_GT(StaticStringKey::ADJUST_APP_INFO1, 2147483647LL) << "ten digits need 64 bits";
}

TEST(GameConfigTest, WrongFormsAreReportedByName) {
    GameConfig config;
    std::string error;
    ASSERT_TRUE(config.readFile(GameConfig::defaultPath(), error));
    config.set("ADJUST_APP_TOKEN", "SHORT");
    config.set("FINISH_TOKEN", "abc-12");
    GameConfig missing;
    auto problems = StaticStringKey::load(config);
    // The names do not come back in the order of the set calls above, so a changed order in load
    // breaks this comparison.
    EXPECT_EQ(problems, (std::vector<std::string>{"FINISH_TOKEN", "ADJUST_APP_TOKEN"}));
    EXPECT_EQ(StaticStringKey::load(missing).size(), StaticStringKey::settings().size());
}

TEST(GameConfigTest, CommandLineNamesTheServerAndAnotherFile) {
    std::string error;
    auto o = platform::Options::parse({"--server", "192.168.0.5:8080", "--config", "/tmp/real.conf"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->server, "192.168.0.5:8080");
    EXPECT_EQ(o->configPath, "/tmp/real.conf");
    EXPECT_TRUE(platform::Options::parse({"--server=maker.example"}, error));
    // Refused are an empty name, a port without a host, port 0, a port above 65535, and a space or
    // slash in the host.
    for (const char* bad : {"", ":80", "host:0", "host:99999", "ho st:80", "host/x:80"})
        EXPECT_FALSE(platform::Options::parse({"--server", bad}, error)) << bad;
}

}  // namespace
