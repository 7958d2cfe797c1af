// Runs the content checker over a small sound stage, over broken copies of it (each case breaks one
// rule and must be reported under that rule), and over the shipped tables and drawings.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The status starts at -1 and stays there when the pipe cannot be made. The tests compare with the
// exact values 0, 1 or 2, so a run that did not come off never passes for a verdict of the
// checker.
struct CheckRun {
    int status = -1;
    std::string output;
};

// TH_BUILD_DIR wins when it is set. Otherwise the path is build/content_check relative to the
// working directory, so a test started by hand without the variable must be started from the
// folder that holds build.
fs::path checkerPath() {
    const char* dir = std::getenv("TH_BUILD_DIR");
    return fs::path(dir ? dir : "build") / "content_check";
}

// Runs the checker directly (no shell) and collects what it prints.
CheckRun runChecker(const std::vector<std::string>& args) {
    const std::string exe = checkerPath().string();
    // The strings live in argv and cargs only points into them, so argv must be complete before
    // the first pointer is taken: a later push_back could move the strings. The null pointer at
    // the end is what tells execv where the list stops.
    std::vector<std::string> argv{exe};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargs;
    for (auto& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return {};
    // Under the leak checker, the renderer's font cache (kept until exit) is not a leak of the checker.
    const std::string lsan =
        "suppressions=" + (fs::path(TH_SOURCE_DIR) / "tests/tools/fixtures/lsan.supp").string() +
        ":print_suppressions=0";
    // The string for the sanitizer is built before the fork, and the child sets it only in its own
    // environment, so the test process keeps its LSAN_OPTIONS unchanged.
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("LSAN_OPTIONS", lsan.c_str(), 1);
        // Standard output and standard error share one pipe, so a test can search a single text
        // wherever the checker printed its message.
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        // The copies on descriptors 1 and 2 keep the pipe open, so the original pair is no longer
        // needed in the child.
        close(fds[0]);
        close(fds[1]);
        execv(exe.c_str(), cargs.data());
        // Reached only when execv fails. _exit leaves without running the exit handlers or
        // flushing the buffers copied from the test process, and 127 differs from each status the
        // tests expect.
        _exit(127);
    }
    // The parent must give up its own write end. While it stayed open, read would never report the
    // end of the output and the loop below would wait forever.
    close(fds[1]);
    CheckRun run;
    char buf[4096];
    // The output is drained before waitpid. In the other order a child that prints more than the
    // pipe can hold would block on its write while the parent waits for it to end.
    for (ssize_t got; (got = read(fds[0], buf, sizeof buf)) > 0;)
        run.output.append(buf, static_cast<std::size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and is reported as -1, so a crash is not mistaken
    // for status 1, the one for violations.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The source of the copies only: the tests edit the copy under the temporary folder, not this one.
fs::path fixtureDir() {
    return fs::path(TH_SOURCE_DIR) / "tests" / "tools" / "fixtures" / "stage";
}

// Binary mode keeps the \r\n line ends, so a text read here and written back with writeText is the
// same byte for byte. A file that cannot be opened gives an empty text.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The stream closes when the function returns, so the checker started afterwards sees the whole
// text.
void writeText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Edits of the fixture's rule table, addressed by row key and column.
class RuleText {
  public:
    // Lines are kept without their \r, otherwise it would stick to the last cell of each row.
    // str() puts \r\n after each line, so a table with those line ends comes back unchanged when
    // nothing was edited.
    explicit RuleText(std::string text) {
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines_.push_back(line);
        }
    }
    // Columns count from 0 and column 0 is the key itself: set("1_1_5", 0, "1_1_4") turns row 5
    // into a second row 4, and "1_1_5" can no longer be looked up. An unknown key or a column past
    // the row's end throws. Returning the object lets a case chain several edits.
    RuleText& set(const std::string& key, int column, const std::string& value) {
        auto cells = split(line(key));
        cells.at(static_cast<std::size_t>(column)) = value;
        line(key) = join(cells);
        return *this;
    }
    RuleText& dropLastCell(const std::string& key) {
        auto cells = split(line(key));
        cells.pop_back();
        line(key) = join(cells);
        return *this;
    }
    // Takes out each line with this key. An unknown key changes nothing here, while set and
    // dropLastCell throw for one.
    RuleText& remove(const std::string& key) {
        std::erase_if(lines_, [&](const std::string& l) { return l.rfind(key + "\t", 0) == 0; });
        return *this;
    }
    // The text goes in as a whole line, so an empty text makes a blank line.
    RuleText& insertBefore(const std::string& key, const std::string& text) {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (lines_[i].rfind(key + "\t", 0) == 0) {
                lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(i), text);
                // The insertion moves the matched row to i + 1. Without leaving the loop here, the
                // next step would match it again and insert without end.
                break;
            }
        }
        return *this;
    }
    std::string str() const {
        std::string out;
        for (const auto& l : lines_) out += l + "\r\n";
        return out;
    }

  private:
    // The tab after the key makes the match exact: "1_1_1" finds "1_1_1\t..." but not
    // "1_1_10\t...". The header is reached the same way under its first title. The reference
    // points into lines_ and holds only until a line is inserted or removed.
    std::string& line(const std::string& key) {
        for (auto& l : lines_) {
            if (l.rfind(key + "\t", 0) == 0) return l;
        }
        throw std::runtime_error("no row " + key);
    }
    // Empty cells are kept, so column numbers do not shift: "a\t\tb" gives "a", "" and "b". A line
    // without a tab gives one cell. join undoes this exactly.
    static std::vector<std::string> split(const std::string& l) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (std::size_t at; (at = l.find('\t', start)) != std::string::npos; start = at + 1) {
            cells.push_back(l.substr(start, at - start));
        }
        cells.push_back(l.substr(start));
        return cells;
    }
    static std::string join(const std::vector<std::string>& cells) {
        std::string out;
        for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "\t" : "") + cells[i];
        return out;
    }
    std::vector<std::string> lines_;
};

// Changes the first occurrence only. It throws when the text is not there, because a case that
// changed nothing would otherwise run the checker on a sound fixture and fail with a misleading
// message.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("fixture lacks: " + from);
    return text.replace(at, from.size(), to);
}

class ContentCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(checkerPath())) << checkerPath();
        // The process number and the test name keep tests that run side by side in separate
        // processes out of each other's folders.
        root_ = fs::temp_directory_path() / ("content_check_" + std::to_string(getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an earlier run under the same name must go first, since fs::copy without an
        // overwrite option fails on files that already exist.
        fs::remove_all(root_);
        fs::copy(fixtureDir(), root_, fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path rules() const { return root_ / "textfile" / "rinsetu_1.txt"; }
    fs::path stages() const { return root_ / "textfile" / "stage_en.txt"; }
    fs::path drawing() const { return root_ / "assets" / "stages" / "1_1.svg"; }
    CheckRun check() const { return runChecker({"--root", root_.string(), "--room", "1"}); }

    fs::path root_;
};

// The baseline for the broken cases: only because the untouched copy gives status 0 can a status 1
// there be put down to the edit.
TEST_F(ContentCheckTest, SoundFixturePasses) {
    const CheckRun run = check();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("no violations"), std::string::npos) << run.output;
}

// Each case breaks the fixture in one way; the checker must fail and name the stage and rule.
TEST_F(ContentCheckTest, BrokenRuleTablesAreReportedByRule) {
    struct Case {
        const char* name;
        std::function<void(RuleText&)> edit;
        const char* expected;  // "<where> <rule>:"
    };
    // Columns as the edits use them: 2 is the flag of the adjacency list in 3 to 12, 13 to 17 hold
    // the interchangeable slots, 18 the reused image, 19 and 25 the flags of the two refusal
    // groups with slots from 20 and 26, and 31 the priority. The added row "1_1_6" has a key, a
    // name and 30 tabs before its "6", which makes 32 cells, so its cell count is right and the
    // part number is what is wrong.
    const std::vector<Case> cases = {
        {"unsolvable: box rests on the cover that rests on it",
         [](RuleText& t) { t.set("1_1_1", 2, "100").set("1_1_1", 3, "5"); }, "1_1 B.1:"},
        {"support later in the build order",
         [](RuleText& t) { t.set("1_1_1", 31, "2").set("1_1_2", 31, "1"); }, "1_1 B.2:"},
        {"empty cell in the middle of a row", [](RuleText& t) { t.set("1_1_2", 10, ""); }, "1_1 A.2:"},
        {"row of 31 cells", [](RuleText& t) { t.dropLastCell("1_1_4"); }, "1_1 A.2:"},
        {"cell that is no number", [](RuleText& t) { t.set("1_1_4", 20, "five"); }, "1_1 A.2:"},
        {"wrong row count", [](RuleText& t) { t.remove("1_1_5"); }, "1_1 E:"},
        {"missing row", [](RuleText& t) { t.remove("1_1_3"); }, "1_1 A.1:"},
        {"row beyond the part count",
         [](RuleText& t) { t.insertBefore("1_1_1", "1_1_6\tx" + std::string(30, '\t') + "6"); }, "1_1 A.1:"},
        {"duplicate key", [](RuleText& t) { t.set("1_1_5", 0, "1_1_4"); }, "rinsetu_1.txt A.1:"},
        {"flag outside 0, 100, 200", [](RuleText& t) { t.set("1_1_2", 2, "150"); }, "1_1 A.3:"},
        {"flag without slots", [](RuleText& t) { t.set("1_1_2", 3, "0"); }, "1_1 A.4(a):"},
        {"slots under flag 0", [](RuleText& t) { t.set("1_1_1", 3, "2"); }, "1_1 A.4(a):"},
        {"gap in the adjacency list", [](RuleText& t) { t.set("1_1_2", 3, "0").set("1_1_2", 4, "1"); },
         "1_1 A.4(b):"},
        {"gap in the interchangeable list",
         [](RuleText& t) { t.set("1_1_2", 13, "0").set("1_1_2", 14, "3"); }, "1_1 A.4(b):"},
        {"group 2 alone", [](RuleText& t) { t.set("1_1_2", 25, "200").set("1_1_2", 26, "5"); },
         "1_1 A.4(c):"},
        {"slot N + 1", [](RuleText& t) { t.set("1_1_2", 4, "6"); }, "1_1 A.5:"},
        {"slot listing itself", [](RuleText& t) { t.set("1_1_2", 4, "2"); }, "1_1 A.5:"},
        {"duplicate slot in a list", [](RuleText& t) { t.set("1_1_5", 4, "1"); }, "1_1 A.5:"},
        {"reused image out of range", [](RuleText& t) { t.set("1_1_3", 18, "9"); }, "1_1 A.5:"},
        {"reused image chain", [](RuleText& t) { t.set("1_1_2", 18, "4"); }, "1_1 C.3:"},
        {"duplicate priority", [](RuleText& t) { t.set("1_1_5", 31, "4"); }, "1_1 A.5:"},
        {"refusal slot earlier in the build order",
         [](RuleText& t) { t.set("1_1_5", 19, "100").set("1_1_5", 20, "4"); }, "1_1 B.3:"},
        {"refusal group that can never block: the cover rests on the sticker",
         [](RuleText& t) { t.set("1_1_5", 3, "4"); }, "1_1 B.5:"},
        {"one-sided interchange", [](RuleText& t) { t.set("1_1_3", 13, "0").set("1_1_3", 18, "0"); },
         "1_1 C.1:"},
        {"open group of three",
         [](RuleText& t) { t.set("1_1_2", 14, "4").set("1_1_4", 13, "2").set("1_1_4", 18, "2"); },
         "1_1 C.1:"},
        {"interchangeable parts with different images", [](RuleText& t) { t.set("1_1_3", 18, "0"); },
         "1_1 C.2:"},
        {"covering part that does not refuse",
         [](RuleText& t) { t.set("1_1_4", 19, "0").set("1_1_4", 20, "0"); }, "1_1 D.6:"},
        {"header title", [](RuleText& t) { t.set("番号", 31, "priority"); }, "rinsetu_1.txt A.1:"},
        {"room-name row missing", [](RuleText& t) { t.remove("1_0_1"); }, "rinsetu_1.txt A.1:"},
        {"blank line inside the table", [](RuleText& t) { t.insertBefore("1_1_4", ""); },
         "rinsetu_1.txt A.1:"},
    };
    const std::string original = readText(rules());
    for (const Case& c : cases) {
        // Each case starts again from the sound text, so edits do not pile up. The table stays
        // broken after the last case, which is harmless as each test gets its own copy.
        RuleText text(original);
        c.edit(text);
        writeText(rules(), text.str());
        const CheckRun run = check();
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.output;
        // Only the expected rule is looked for. One edit may break further rules as well, and
        // reports of those do not fail the case.
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.name << "\n" << run.output;
    }
}

TEST_F(ContentCheckTest, BrokenDrawingsAndStageRowsAreReportedByRule) {
    struct Case {
        const char* name;
        bool inDrawing;  // else the stage table
        const char* from;
        const char* to;
        // Null stands for removing the file instead of editing it. The texts in from and to are
        // then not used, and the report looked for is "1_1 D.1:".
        const char* expected;
    };
    const Case cases[] = {
        {"missing part group", true, "<g id=\"part_5\">", "<g id=\"cover\">", "1_1 D.1:"},
        {"nested part group", true, "<g id=\"part_5\"><rect", "<g id=\"cover\"><g id=\"part_5\"><rect",
         "1_1 D.1:"},
        {"part that names no slot", true, "</svg>", "<g id=\"part_6\"><circle r=\"9\"/></g></svg>",
         "1_1 D.1:"},
        {"reused image drawn differently", true, "cx=\"120\" cy=\"-240\" r=\"20\" fill=\"#d9a93a\"",
         "cx=\"120\" cy=\"-240\" r=\"20\" fill=\"#3f5d86\"", "1_1 C.3:"},
        {"candidate slots too close", true, "cx=\"120\" cy=\"-240\"", "cx=\"-80\" cy=\"-250\"", "1_1 C.4:"},
        {"drawing names another reused image", true, " data-img=\"2\"", " data-img=\"1\"", "1_1 C.3:"},
        {"part too small", true, "width=\"120\" height=\"80\"", "width=\"20\" height=\"8\"", "1_1 D.7:"},
        {"object leaves the outline area", true, "y=\"-200\" width=\"400\" height=\"200\"",
         "y=\"-200\" width=\"400\" height=\"500\"", "1_1 D.3:"},
        {"object not standing on the origin", true, "x=\"-200\" y=\"-200\"", "x=\"-150\" y=\"-200\"",
         "1_1 O:"},
        {"missing drawing", true, "<svg", "<svg", nullptr},
        {"stage row with a wrong part count", false, "\t5\t1\t1\t", "\t6\t1\t1\t", "1_1 E:"},
        {"stage row with an unknown sound", false, "\t1_1\r\n", "\t13_1\r\n", "1_1 E:"},
        {"placement columns off the landing rule", false, "\t-130\t-100\t", "\t-150\t-100\t", "1_1 E:"},
    };
    for (const Case& c : cases) {
        const fs::path file = c.inDrawing ? drawing() : stages();
        // The file is read anew for each case because the cases switch between the drawing and the
        // stage table.
        const std::string original = readText(file);
        if (c.expected == nullptr) {
            fs::remove(file);
        } else {
            writeText(file, replaced(original, c.from, c.to));
        }
        const CheckRun run = check();
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find(c.expected ? c.expected : "1_1 D.1:"), std::string::npos) << c.name << "\n"
                                                                                            << run.output;
        // Puts the sound text back, also after a removal, so the next case has only its own break,
        // even when it edits the other file.
        writeText(file, original);
    }
}

// The same removal is an error in the test above, so status 0 here shows that the option took
// effect. An unknown option gives 2, which sets a wrong call apart from content that breaks a
// rule.
TEST_F(ContentCheckTest, DrawingChecksCanBeSkipped) {
    fs::remove(drawing());
    EXPECT_EQ(runChecker({"--root", root_.string(), "--room", "1", "--no-art"}).status, 0);
    EXPECT_EQ(runChecker({"--bogus"}).status, 2);
}

// The house layout against the house drawing (rule H): a copy of the shipped content, broken in
// several stages at once, each reported under its stage.
TEST(HouseLayoutTest, BrokenLayoutColumnsAndMarkersAreReportedByStage) {
    ASSERT_TRUE(fs::exists(checkerPath())) << checkerPath();
    const fs::path root = fs::temp_directory_path() / ("content_check_house_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // The edited stages lie in four different rooms, so this test needs the whole content and not
    // the small fixture.
    for (const char* dir : {"textfile", "assets"})
        fs::copy(fs::path(TH_SOURCE_DIR) / dir, root / dir, fs::copy_options::recursive);
    // RuleText serves the stage tables too: it needs nothing but tab-separated rows that begin
    // with their key. Both language tables get the same edits, so they still agree with each
    // other.
    for (const char* name : {"stage.txt", "stage_en.txt"}) {
        RuleText t(readText(root / "textfile" / name));
        t.set("8_1", 9, "0.9");   // the telescope grows over the bunk bed and past the screen
        t.set("2_1", 10, "200");  // the lamp's box sinks below the floor
        t.set("3_2", 11, "400");  // the scale's box slides under the shower
        writeText(root / "textfile" / name, t.str());
    }
    const fs::path sym = root / "assets" / "symbols" / "view.sym";
    // The space after the name is part of the match, so a longer name that begins with mc_9_4 is
    // not taken for it.
    writeText(sym, replaced(readText(sym), "layer mc_9_4 ", "layer mc_9_9 "));
    const CheckRun run = runChecker({"--root", root.string()});
    // The output is already in memory, so the large copy can go before the expectations are
    // checked.
    fs::remove_all(root);
    EXPECT_EQ(run.status, 1) << run.output;
    for (const char* expected :
         {"8_1 H: at the tap zoom", "8_1 H: its object overlaps the object of 8_4", "2_1 H: the box",
          "out of room 2", "3_2 H: its box overlaps the object of 3_5", "9_4 H: no marker mc_9_4 on f_2"}) {
        EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
    }
}

// The shipped content: every room must pass; until all twelve rule tables exist, the rooms present.
TEST(ShippedContentTest, ShippedTablesAndDrawingsPass) {
    ASSERT_TRUE(fs::exists(checkerPath())) << checkerPath();
    const fs::path root = TH_SOURCE_DIR;
    std::vector<std::string> args{"--root", root.string()};
    // Only the table of room 12 is looked for. Once it exists the option is dropped, and a gap
    // among the other rooms is no longer excused here.
    if (!fs::exists(root / "textfile" / "rinsetu_12.txt")) args.push_back("--present");
    const CheckRun run = runChecker(args);
    EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
