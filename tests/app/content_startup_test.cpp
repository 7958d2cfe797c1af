// Missing or damaged content stops the launch before the first frame: the built executable, started
// on a copy of the content with one fault each, prints one line per problem on standard error
// (without --verbose) and exits with status 1; the shipped content passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/ContentCheck.h"
#include "platform/library/Library.h"
#include "platform_app/RunProcess.h"
#include "platform_app/TempDir.h"

namespace fs = std::filesystem;

namespace {

// One test runs ContentCheck in this process on the source tree's own content; the others start
// the built program on a private copy. For each fault the fixture copies the assets and textfile
// folders into a temporary directory and writes a short script, the case's damage function spoils
// the copy, and launch runs the program on it. The test then looks at the exit status, at standard
// error and at the files a started game would have left. The last test repeats the launch without
// damage, which shows that the failures come from the faults and not from the set-up.
TEST(ContentCheck, ShippedContentPasses) {
    platform::Library library(std::string(TH_SOURCE_DIR) + "/assets");
    const auto problems = ContentCheck::check(library, TH_SOURCE_DIR);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

// Replaces the first `from` on line `line` (from 1) of a text file.
void editLine(const fs::path& file, int line, const std::string& from, const std::string& to) {
    std::string text = platform::TempDir::read(file.string());
    std::size_t start = 0;
    for (int i = 1; i < line; ++i) start = text.find('\n', start) + 1;
    const std::size_t at = text.find(from, start);
    // A failing ASSERT returns from this function without a value, which is why the helper has to
    // be void.
    ASSERT_NE(at, std::string::npos) << file << " line " << line;
    // The match must lie before the line's end, or the damage would land in a later row and the
    // expected line number would no longer fit. On a last line without a line break find gives
    // npos, the largest value, and the check still holds.
    ASSERT_LT(at, text.find('\n', start));
    text.replace(at, from.size(), to);
    // Binary mode writes the line ends back as they were read. The stream is a temporary, so the
    // file is closed by the end of the statement and complete before the program starts.
    std::ofstream(file, std::ios::binary) << text;
}

// One fault and the messages it must bring. The name becomes the last part of the test's name, so
// it has to be unique and may hold only letters, digits and underscores.
struct DamageCase {
    const char* name;
    std::function<void(const fs::path& content)> damage;
    std::vector<const char*> expected;  // lines of standard error, after the path of the content
};

// Every case gets a fixture of its own and with it a new copy of the content, so the damage of one
// case cannot reach the next.
class DamagedContent : public ::testing::TestWithParam<DamageCase> {
  protected:
    void SetUp() override {
        binary = platform::binaryPath();
        // Skipping in SetUp also keeps the test's body from running, so launch is not called with
        // an empty path.
        if (binary.empty()) GTEST_SKIP() << "TH_BINARY is not set (run through ctest)";
        content = fs::path(dir.file("content"));
        // fs::copy makes the last folder of its target but not the folders above it, so this one
        // has to exist first.
        fs::create_directories(content);
        for (const char* folder : {"assets", "textfile"})
            fs::copy(fs::path(TH_SOURCE_DIR) / folder, content / folder, fs::copy_options::recursive);
        // The script asks for a screenshot so that the missing picture can show that no script
        // ran.
        dir.write("script.txt", "frames 1\nscreenshot " + dir.file("shot.png") + "\n");
    }
    platform::ProcessResult launch() {
        return platform::runProcess({binary, "--headless", "--script", dir.file("script.txt"), "--storage",
                                     dir.file("storage"), "--content", content.string(), "--no-ads"},
                                    dir);
    }
    std::string binary;
    platform::TempDir dir;
    fs::path content;
};

TEST_P(DamagedContent, StopsWithOneLinePerProblem) {
    const DamageCase& c = GetParam();
    c.damage(content);
    const auto r = launch();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("tinkerhaus: the game's content is missing or damaged:\n"), std::string::npos)
        << r.err;
    // Each text is looked for with the program's prefix before it and a line break behind it, so
    // it must match to the end of its line. Lines beyond the expected ones do not fail the test.
    for (const char* line : c.expected)
        EXPECT_NE(r.err.find("tinkerhaus: " + content.string() + "/" + line + "\n"), std::string::npos)
            << "expected: " << line << "\n"
            << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_FALSE(fs::exists(dir.file("shot.png"))) << "the script ran";
    EXPECT_FALSE(fs::exists(dir.file("storage/kavel_prim"))) << "the game started";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedContent,
    ::testing::Values(DamageCase{"MissingSymbolFile",
                                 [](const fs::path& c) { fs::remove(c / "assets/symbols/title.sym"); },
                                 {"assets/symbols: symbol タイトル画面_34: missing",
                                  "assets/symbols: symbol TitleScene: missing"}},
                      DamageCase{"MissingArtworkFolder",
                                 [](const fs::path& c) { fs::remove_all(c / "assets"); },
                                 {"assets: the artwork folder is missing"}},
                      DamageCase{"MissingCatalogue",
                                 [](const fs::path& c) { fs::remove(c / "assets/catalogue.json"); },
                                 {"assets/catalogue.json: missing"}},
                      DamageCase{"MissingStageDrawing",
                                 [](const fs::path& c) { fs::remove(c / "assets/stages/4_2.svg"); },
                                 {"assets/stages/4_2.svg: missing"}},
                      DamageCase{"MissingTable",
                                 [](const fs::path& c) { fs::remove(c / "textfile/rinsetu_3.txt"); },
                                 {"textfile/rinsetu_3.txt: missing"}},
                      DamageCase{"DamagedPartCount",
                                 [](const fs::path& c) {
                                     editLine(c / "textfile/stage_en.txt", 2, "\t7\t", "\tseven\t");
                                 },
                                 {"textfile/stage_en.txt: line 2 (stage 1_1), column 6: \"seven\" is not a "
                                  "part count from 1 to 50"}},
                      DamageCase{"RuleCellNoNumber",
                                 [](const fs::path& c) {
                                     // The new cell carries a terminal colour sequence. The
                                     // message must show its escape character as plain text, so
                                     // that a damaged file cannot send control codes to the
                                     // terminal.
                                     editLine(c / "textfile/rinsetu_2.txt", 5, "\t100\t", "\tabc\x1b[31m\t");
                                 },
                                 {"textfile/rinsetu_2.txt: line 5 (part 2_1_3), column 2: \"abc\\x1b[31m\" "
                                  "is not a whole number"}},
                      DamageCase{"TableNotText",
                                 [](const fs::path& c) {
                                     // Opening the stream empties the file, so these three bytes
                                     // are all it holds. The bytes FF and FE do not occur in UTF-8
                                     // text.
                                     std::ofstream(c / "textfile/rinsetu_5.txt", std::ios::binary)
                                         << std::string("\x01\xff\xfe", 3);
                                 },
                                 {"textfile/rinsetu_5.txt: damaged, not UTF-8 text"}},
                      DamageCase{"MissingRows",
                                 [](const fs::path& c) {
                                     // The row for 12_1_1 is too short but still counts as that
                                     // part's row, so the missing row expected below is the one
                                     // for 12_1_2.
                                     std::ofstream(c / "textfile/rinsetu_12.txt", std::ios::binary)
                                         << "番号\tパーツ名\n12_1_1\tx\n";
                                 },
                                 {"textfile/rinsetu_12.txt: line 1, the header, has 2 cells, not 32",
                                  "textfile/rinsetu_12.txt: line 2 (part 12_1_1) has 2 cells, not 32",
                                  "textfile/rinsetu_12.txt: no row for part 12_1_2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The same launch on the intact copy starts and runs its script.
TEST(IntactContent, Starts) {
    const std::string binary = platform::binaryPath();
    if (binary.empty()) GTEST_SKIP() << "TH_BINARY is not set (run through ctest)";
    platform::TempDir dir;
    const fs::path content(dir.file("content"));
    fs::create_directories(content);
    for (const char* folder : {"assets", "textfile"})
        fs::copy(fs::path(TH_SOURCE_DIR) / folder, content / folder, fs::copy_options::recursive);
    dir.write("script.txt", "frames 1\n");
    const auto r =
        platform::runProcess({binary, "--headless", "--script", dir.file("script.txt"), "--storage",
                              dir.file("storage"), "--content", content.string(), "--no-ads"},
                             dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    // The damaged launches take the absence of this entry as the sign that the game did not start;
    // here a normal start is shown to make it.
    EXPECT_TRUE(fs::exists(dir.file("storage/kavel_prim")));
}

}  // namespace
