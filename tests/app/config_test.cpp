// The build's settings: the file format, the shipped placeholders and their forms, and the
// command-line overrides.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "app/GameConfig.h"
#include "app/StaticStringKey.h"
#include "platform/app/Options.h"

namespace {

TEST(GameConfigTest, ReadsKeyValueLinesAndLaterValuesWin) {
    GameConfig config;
    std::string error;
    ASSERT_TRUE(
        config.parse("# comment\n\n  domain = 10.0.0.1:80  \r\nFINISH_TOKEN=abc123\n", "a.conf", error));
    EXPECT_EQ(config.get("domain"), "10.0.0.1:80");
    EXPECT_EQ(config.get("FINISH_TOKEN"), "abc123");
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

TEST(GameConfigTest, ShippedFileHoldsDistinctPlaceholdersOfEveryForm) {
    GameConfig config;
    std::string error;
    ASSERT_TRUE(config.readFile(GameConfig::defaultPath(), error)) << error;
    EXPECT_TRUE(StaticStringKey::load(config).empty()) << "every setting present with its form";
    std::set<std::string> values;
    for (const auto& s : StaticStringKey::settings()) {
        std::string v = config.get(s.name);
        EXPECT_TRUE(values.insert(v).second) << s.name << " repeats another placeholder";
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
    for (const char* bad : {"", ":80", "host:0", "host:99999", "ho st:80", "host/x:80"})
        EXPECT_FALSE(platform::Options::parse({"--server", bad}, error)) << bad;
}

}  // namespace
