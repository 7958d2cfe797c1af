// Loading the text tables between frames, the lookups by world, stage, part and column, lookups
// made before the files have loaded, and the stage tables shipped with the game.
#include "app/Tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/LanguageManager.h"
#include "app/MyUtil.h"
#include "app/TextLoader.h"
#include "app/TextManager.h"
#include "platform/storage/Value.h"
#include "platform_app/RuntimeFixture.h"
#include "platform_app/TempDir.h"
#include "support/RuleTable.h"

namespace {

namespace fs = std::filesystem;
using platform::Value;

// Fifteen cells, columns 0 to 14. The texts matter to the tests as well as the count, because a
// lookup for a missing key answers the header's cell of the asked column, such as パーツ数 for column
// 6.
const char* kStageHeader =
    "ステージ番号\t名前\t説明\t難易度\tズーム\tズーム分割\tパーツ数\t解放鍵\tGET鍵\tscale\ty\tx\ty\tx\tSE";

// A rule row of 32 cells: key, name, then column c holds c * 10 + the part number.
std::string ruleRow(const std::string& key, int part) {
    // Encoding column and part in each cell makes a wrong row or column visible in the expected
    // value: part 3 holds 183 in column 18 and 313 in column 31.
    std::string row = key + "\tpart " + std::to_string(part);
    for (int c = 2; c < 32; ++c) row += "\t" + std::to_string(c * 10 + part);
    return row;
}

// A runtime on a virtual clock and an application folder of its own holding textfile/.
class TablesTest : public platform::RuntimeFixture {
  protected:
    // Members are constructed before this body runs, so dir can be used here although it is
    // declared last. The folder has to be set before a test adds a file.
    TablesTest() {
        fs::create_directories(dir.file("textfile"));
        TextLoader::setApplicationFolder(dir.file(""));
    }
    // The folder is set on the class, not on a loader, so it would outlive the test. It is put
    // back here, before the members, and with them the temporary folder, are destroyed.
    ~TablesTest() override { TextLoader::setApplicationFolder(""); }

    void writeTable(const std::string& name, const std::string& text) const {
        dir.write("textfile/" + name, text);
    }

    // The three services as the document object holds them, the tables reading through them.
    std::shared_ptr<TextManager> texts = std::make_shared<TextManager>();
    // The device language is deliberately not English, so that a test reading the English table
    // shows the choice does not follow it.
    std::shared_ptr<LanguageManager> language = std::make_shared<LanguageManager>("zh-CN");
    // Members are initialised in declaration order, so texts and language have to stay above this
    // line; otherwise the tables would be handed pointers not yet constructed.
    Tables tables{texts, language};
    platform::TempDir dir;
};

// Constructing a loader only starts the load. The text, the flag and the release of urlLoader all
// arrive with the next tick, even though the file is already on disk.
TEST_F(TablesTest, AFileLoadsBetweenFramesWithUniformLineEnds) {
    writeTable("a.txt", "\r\n \r\nx\ty\r\nz\n\nw\rv  \n\r\n");
    TextLoader loader("a.txt");
    EXPECT_EQ(loader.getText(), "");
    EXPECT_EQ(loader.loadFlg, 0);
    EXPECT_TRUE(loader.urlLoader);
    rt.tick();
    EXPECT_EQ(loader.loadFlg, 1);
    // The pointer is held only while the load is pending. Inside the text the blank line survives
    // as two CRs between z and w, and the tab is kept, since the table parser splits cells on it.
    EXPECT_FALSE(loader.urlLoader);
    // CR LF and LF became CR; spaces, CRs and LFs went at both ends.
    EXPECT_EQ(loader.getText(), "x\ty\rz\r\rw\rv");
    loader.clearText();
    EXPECT_EQ(loader.getText(), "");
}

// loadFlg is 0 both while a load is pending and after it failed, so failed() is what tells the two
// apart. The second tick shows that the failure is not reported again.
TEST_F(TablesTest, AMissingFileStaysEmptyAndIsLoggedOnce) {
    TextLoader loader("absent.txt");
    rt.tick();
    rt.tick();
    EXPECT_EQ(loader.getText(), "");
    EXPECT_EQ(loader.loadFlg, 0);
    EXPECT_TRUE(loader.failed());
    int lines = 0;
    // find gives npos when the path is absent, so the comparison adds 1 for a matching log line
    // and 0 for another.
    for (const auto& l : logLines) lines += l.find("textfile/absent.txt") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// The inner block destroys the loader while its completion is still queued. There is no value to
// check afterwards; the test passes if the tick returns normally.
TEST_F(TablesTest, ALoaderDroppedBeforeItsCompletionIsForgotten) {
    writeTable("a.txt", "x");
    { TextLoader loader("a.txt"); }
    rt.tick();  // the posted completion finds no loader and does nothing
    SUCCEED();
}

// An unknown name, a pending load and a cleared text all answer the empty string, so a caller
// cannot tell them apart from the text alone.
TEST_F(TablesTest, TheManagerAnswersByNameAndReplacesAnEarlierLoader) {
    writeTable("a.txt", "first");
    texts->addFile("a.txt");
    EXPECT_EQ(texts->getLoadText("a.txt"), "");
    rt.tick();
    EXPECT_EQ(texts->getLoadText("a.txt"), "first");
    EXPECT_EQ(texts->getLoadText("never.txt"), "");
    writeTable("a.txt", "second");
    texts->addFile("a.txt");
    // Adding the same name again drops the earlier text at once: "first" is gone before "second"
    // has loaded, and the answer is empty until the next tick.
    EXPECT_EQ(texts->getLoadText("a.txt"), "");
    rt.tick();
    EXPECT_EQ(texts->getLoadText("a.txt"), "second");
    texts->clearAllText();
    EXPECT_EQ(texts->getLoadText("a.txt"), "");
}

// The stage fixture: a short row (empty cell in column 3) and rows out of key order.
class StageTablesTest : public TablesTest {
  protected:
    // Parsed, the English table has the header at index 0, 2_3 at 1, 1_2 at 2 and 9_9 at 3. The
    // cache test relies on these positions, so adding or moving a row changes its numbers.
    StageTablesTest() {
        writeTable("stage_en.txt",
                   std::string(kStageHeader) +
                       "\r\n"
                       "2_3\tCalendar\t特になし\t1\t0\t0\t16\t1\t1\t0.3\t-20\t-30\t-200\t-100\t2_3\r\n"
                       "1_2\tSneakers\t特になし\t1\t0\t0\t14\t1\t1\t0.5\t-60\t-30\t-134\t-131\t1_2\r\n"
                       "9_9\tShort\t特になし\t\t0\t0\t5\r\n");
        writeTable("stage.txt",
                   std::string(kStageHeader) +
                       "\n1_2\t运动鞋\t特になし\t1\t0\t0\t14\t1\t1\t0.5\t-60\t-30\t-134\t-131\t1_2\n");
    }
};

// Parsing happens on lookup, and stageFlg becomes 1 only once there was text to parse. If the
// early lookup set it, the empty result would stick and the later one would never find Sneakers.
TEST_F(StageTablesTest, ALookupBeforeTheFileHasLoadedDoesNotEmptyTheTable) {
    texts->addFile("stage_en.txt");
    EXPECT_EQ(tables.getStageData(1, 2, 1), "");
    EXPECT_EQ(tables.stageFlg, 0);
    rt.tick();
    EXPECT_EQ(tables.getStageData(1, 2, 1), "Sneakers");
    EXPECT_EQ(tables.stageFlg, 1);
}

// The fixture's constructor has already written the file, so it is removed before addFile. The
// empty answer reads as 0 parts, and stageFlg at 0 leaves a later lookup free to parse.
TEST_F(StageTablesTest, AFailedLoadAnswersEmptyAndLeavesTheTableUnparsed) {
    fs::remove(dir.file("textfile/stage_en.txt"));
    texts->addFile("stage_en.txt");
    rt.tick();
    EXPECT_EQ(tables.getStageData(1, 2, 1), "");
    EXPECT_EQ(Value(tables.getStageData(1, 2, 6)).toInt(), 0);
    EXPECT_EQ(tables.stageFlg, 0);
}

TEST_F(StageTablesTest, LookupsAnswerCellsHeaderTitlesAndMissingCells) {
    texts->addFile("stage_en.txt");
    rt.tick();
    struct Case {
        int world, stage, column;
        std::string expected;
    };
    // Three kinds of miss are told apart. A key without a row, such as 13_1 or 1_-1, answers the
    // header's cell; a column from the empty cell of 9_9 onward answers the text "null", even
    // column 6 where the source has 5; a column outside the table, -1 or 15, answers the empty
    // string.
    const std::vector<Case> cases = {
        {1, 2, 1, "Sneakers"},  {1, 2, 6, "14"},
        {2, 3, 0, "2_3"},       {2, 3, 14, "2_3"},
        {13, 1, 6, "パーツ数"}, {1, 9, 1, "名前"},
        {15, 1, 1, "名前"},     {-1, 2, 1, "名前"},
        {1, 10, 3, "難易度"},   {1, -1, 0, "ステージ番号"},
        {9, 9, 1, "Short"},     {9, 9, 3, "null"},
        {9, 9, 6, "null"},      {9, 9, 14, "null"},
        {1, 2, 15, ""},         {1, 2, -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tables.getStageData(c.world, c.stage, c.column), c.expected)
            << c.world << "_" << c.stage << " column " << c.column;
    // Cells that are not numbers read 0 as integers.
    EXPECT_EQ(Value(tables.getStageData(13, 1, 6)).toInt(), 0);
    // The text "null" counts as 0 too, so a caller reading a part count gets 0 for a cut row just
    // as for a missing key.
    EXPECT_EQ(Value(tables.getStageData(9, 9, 6)).toInt(), 0);
}

// The cache holds row indices into stageArray. Index 0 is the header and so doubles as "not
// found": a miss answers header cells and is searched again next time.
TEST_F(StageTablesTest, AMissingKeyIsSearchedAgainAndAFoundOneIsCached) {
    texts->addFile("stage_en.txt");
    rt.tick();
    tables.getStageData(1, 2, 1);
    // Row 2, as 1_2 is the second data row in the file; the index follows file order, not key
    // order.
    EXPECT_EQ(tables.stageArray_access[1][2], 2);
    tables.getStageData(1, 3, 1);
    EXPECT_EQ(tables.stageArray_access[1][3], 0);
    // A row that appears later (the parsed table is the one searched) would be found then: the
    // cache still says "not yet found".
    tables.stageArray.push_back({"1_3", "Late"});
    EXPECT_EQ(tables.getStageData(1, 3, 1), "Late");
    // The header and three rows fill indices 0 to 3, so the pushed row lands at 4 and replaces the
    // 0 left by the earlier miss.
    EXPECT_EQ(tables.stageArray_access[1][3], 4);
}

// Both files are loaded so that a wrong choice would show as 运动鞋 instead of an empty answer. lang
// keeps the device's code, while langType picks the table.
TEST_F(StageTablesTest, TheLanguageTypeChoosesTheEnglishFileWhateverTheDevice) {
    EXPECT_EQ(language->lang, "zh-CN");
    EXPECT_EQ(language->langType, "en");
    texts->addFile("stage.txt");
    texts->addFile("stage_en.txt");
    rt.tick();
    EXPECT_EQ(tables.getStageData(1, 2, 1), "Sneakers");
}

TEST_F(StageTablesTest, AChineseLanguageTypeReadsTheChineseFile) {
    // The tables were constructed with the fixture, before this assignment, so the language type
    // must be read when the table is parsed, not when the object is made.
    language->langType = "zh";
    texts->addFile("stage.txt");
    rt.tick();
    EXPECT_EQ(tables.getStageData(1, 2, 1), "运动鞋");
}

class RuleTablesTest : public TablesTest {
  protected:
    // Parsed, the header is row 0, 1_0_1 is row 1, the three parts of 1_1 are rows 2 to 4, and the
    // two rows of 1_5 come last.
    RuleTablesTest() {
        std::string text = tests::ruleTableHeader() + "\r\n" + ruleRow("1_0_1", 1) + "\r\n";
        for (int p = 1; p <= 3; ++p) text += ruleRow("1_1_" + std::to_string(p), p) + "\r\n";
        text += ruleRow("1_5_1", 7) + "\t32\t33\r\n";  // a row longer than 32 cells
        text += "1_5_2\tshort\t100\t\t4\r\n";          // cut at its empty cell
        writeTable("rinsetu_1.txt", text);
    }
};

TEST_F(RuleTablesTest, LookupsAnswerCellsAndTheHeaderForMissingOrOutOfBoundsKeys) {
    texts->addFile("rinsetu_1.txt");
    EXPECT_EQ(tables.getRuleData(1, 1, 1, 0), "");  // not loaded yet: nothing parsed
    // A lookup before the load must not build the index for the world either, or the lookups after
    // the tick would find no rows.
    EXPECT_TRUE(tables.ruleArray_access[1].empty());
    rt.tick();
    struct Case {
        int world, stage, part, column;
        std::string expected;
    };
    // A bad stage or part within a loaded world answers the header's cell, but a world that is out
    // of range or has no table loaded, such as 20, -1 or 2, answers the empty string. In the cut
    // row 1_5_2 "null" is answered up to column 29 and the empty string at 30.
    const std::vector<Case> cases = {
        {1, 1, 1, 0, "1_1_1"},     {1, 1, 2, 2, "22"},         {1, 1, 3, 31, "313"},  {1, 1, 3, 18, "183"},
        {1, 5, 1, 32, "32"},       {1, 5, 1, 33, "33"},        {1, 5, 2, 2, "100"},   {1, 5, 2, 3, "null"},
        {1, 5, 2, 29, "null"},     {1, 5, 2, 30, ""},          {1, 1, 4, 0, "番号"},  {1, 1, 4, 31, "優先度"},
        {1, 20, 1, 1, "パーツ名"}, {1, 1, 100, 1, "パーツ名"}, {1, -1, 1, 0, "番号"}, {1, 1, 1, 32, ""},
        {20, 1, 1, 0, ""},         {-1, 1, 1, 0, ""},          {2, 1, 1, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tables.getRuleData(c.world, c.stage, c.part, c.column), c.expected)
            << c.world << "_" << c.stage << "_" << c.part << " column " << c.column;
    // Stage and part share one flat index, stage * kRuleParts + part. The entry for 1_1_3 holds 4,
    // its row in the parsed table.
    EXPECT_EQ(tables.ruleArray_access[1][1 * Tables::kRuleParts + 3], 4);
}

// The row keyed 1_0_1 belongs to stage 0, so no stage from 1 to 5 may resolve to it. Part 0 is
// tried as well, and 41 is the largest part count in the shipped stages.
TEST_F(RuleTablesTest, TheRoomNameRowIsNeverAPartRow) {
    texts->addFile("rinsetu_1.txt");
    rt.tick();
    for (int stage = 1; stage <= 5; ++stage)
        for (int part = 0; part <= 41; ++part)
            EXPECT_NE(tables.getRuleData(1, stage, part, 0), "1_0_1") << stage << "_" << part;
}

// --- the shipped stage tables ---------------------------------------------------------------

struct StageRow {
    // Rows are filled by position, so the field order must match the initialisers below. The
    // fields stand for columns 0, 1, 3, 6, 7, 8 and 14 of the text table.
    const char* key;
    const char* name;
    int difficulty, parts, unlock, earned;
    // Not always the stage's own key: 2_1 uses 1_5 and 4_1 uses 10_2.
    const char* sound;
};

// Twelve worlds of five stages. With the size written out, a forgotten row would still compile and
// leave null pointers at the end, so keep the count and the rows in step.
const StageRow kShipped[60] = {
    {"1_1", "Vestibule", 1, 7, 1, 1, "1_1"},
    {"1_2", "Sneakers", 1, 14, 1, 1, "1_2"},
    {"1_3", "Water Tank", 1, 8, 1, 1, "1_3"},
    {"1_4", "Shoe Cubby", 1, 9, 1, 1, "1_4"},
    {"1_5", "Umbrella Stand", 1, 10, 1, 1, "1_5"},
    {"2_1", "Electric Lamp", 1, 10, 1, 2, "1_5"},
    {"2_2", "Tissue Box", 1, 10, 1, 1, "2_2"},
    {"2_3", "Calendar", 1, 16, 1, 1, "2_3"},
    {"2_4", "Sink", 1, 14, 1, 3, "2_4"},
    {"2_5", "Restroom", 1, 9, 1, 2, "2_5"},
    {"3_1", "Bathtub", 1, 9, 1, 1, "3_1"},
    {"3_2", "Scale", 1, 9, 1, 1, "3_2"},
    {"3_3", "Shampoo", 1, 12, 1, 1, "3_3"},
    {"3_4", "Washing Machine", 1, 11, 1, 2, "3_4"},
    {"3_5", "Shower", 1, 19, 1, 1, "3_5"},
    {"4_1", "Hanging Scroll", 1, 14, 1, 1, "10_2"},
    {"4_2", "Pot", 1, 14, 1, 2, "4_2"},
    {"4_3", "Tea China", 1, 13, 1, 2, "4_3"},
    {"4_4", "Katana", 3, 18, 3, 1, "4_4"},
    {"4_5", "Shogi", 2, 20, 2, 1, "4_5"},
    {"5_1", "TV", 2, 19, 2, 3, "1_5"},
    {"5_2", "Sofa", 2, 23, 2, 2, "5_2"},
    {"5_3", "Vacuum Cleaner", 3, 22, 3, 1, "5_3"},
    {"5_4", "Octopus Balls", 2, 29, 2, 1, "5_4"},
    {"5_5", "Phone", 2, 19, 2, 1, "5_5"},
    {"6_1", "Bento", 2, 22, 2, 2, "2_2"},
    {"6_2", "Toaster", 1, 18, 1, 1, "6_2"},
    {"6_3", "Coffee Machine", 2, 19, 2, 2, "5_2"},
    {"6_4", "Refrigerator", 3, 26, 3, 1, "6_4"},
    {"6_5", "Cake", 2, 23, 2, 2, "6_5"},
    {"7_1", "Flower Bed", 1, 13, 1, 1, "6_5"},
    {"7_2", "Bicycle", 2, 18, 2, 2, "7_2"},
    {"7_3", "Kennel", 2, 29, 2, 1, "7_3"},
    {"7_4", "Kitchen Garden", 2, 27, 2, 1, "6_5"},
    {"7_5", "Clothing", 1, 20, 1, 3, "1_5"},
    {"8_1", "Telescope", 1, 13, 1, 1, "8_1"},
    {"8_2", "Backpack", 1, 16, 1, 3, "6_5"},
    {"8_3", "Leaning Machine", 1, 17, 1, 1, "2_2"},
    {"8_4", "Bunk Bed", 3, 24, 3, 2, "8_4"},
    {"8_5", "Locomotive", 3, 20, 3, 1, "8_5"},
    {"9_1", "Mobile Phone", 1, 12, 1, 3, "9_1"},
    {"9_2", "Speaker Box", 2, 30, 2, 1, "9_2"},
    {"9_3", "Keyboard", 2, 27, 2, 1, "9_3"},
    {"9_4", "Handbag", 2, 31, 2, 2, "1_5"},
    {"9_5", "Pen Bag", 1, 17, 1, 1, "2_2"},
    {"10_1", "Camera", 1, 11, 1, 1, "10_1"},
    {"10_2", "Clothes Rack", 1, 18, 1, 3, "10_2"},
    {"10_3", "Computer", 1, 16, 1, 2, "10_3"},
    {"10_4", "Game Console", 2, 20, 2, 3, "10_4"},
    {"10_5", "Chair", 3, 22, 3, 1, "5_2"},
    {"11_1", "Alarm Clock", 1, 13, 1, 1, "11_1"},
    {"11_2", "Music Box", 3, 32, 3, 2, "11_2"},
    {"11_3", "Table Lamp", 1, 11, 1, 3, "11_3"},
    {"11_4", "Double Bed", 2, 20, 2, 2, "2_2"},
    {"11_5", "Dresser", 2, 21, 2, 1, "1_5"},
    {"12_1", "Guitar", 1, 9, 1, 2, "12_1"},
    {"12_2", "Dart Board", 1, 16, 1, 2, "12_2"},
    {"12_3", "Toolbox", 2, 24, 2, 3, "2_5"},
    {"12_4", "Motorcycle", 3, 28, 3, 1, "12_4"},
    {"12_5", "Automobile", 3, 41, 3, 2, "12_5"},
};

fs::path shippedFolder() {
    return fs::path(TH_SOURCE_DIR) / "textfile";
}

// Binary mode keeps CR LF pairs as they are on every platform, leaving the line ends to
// TextLoader::normalise. A file that cannot be opened gives an empty string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShippedTablesTest : public platform::RuntimeFixture {
  protected:
    // A skip in SetUp also keeps the test body from running, while TearDown still runs and resets
    // the folder.
    void SetUp() override {
        if (!fs::exists(shippedFolder() / "stage_en.txt") || !fs::exists(shippedFolder() / "stage.txt"))
            GTEST_SKIP() << "textfile/stage.txt and textfile/stage_en.txt are not there yet";
        TextLoader::setApplicationFolder(TH_SOURCE_DIR);
    }
    void TearDown() override { TextLoader::setApplicationFolder(""); }
};

TEST_F(ShippedTablesTest, TheLookupsAnswerTheShippedValues) {
    auto texts = std::make_shared<TextManager>();
    auto language = std::make_shared<LanguageManager>("en");
    Tables tables(texts, language);
    texts->addFile("stage.txt");
    texts->addFile("stage_en.txt");
    // One tick completes both loads.
    rt.tick();
    EXPECT_EQ(tables.getStageData(1, 2, 1), "Sneakers");
    EXPECT_EQ(tables.getStageData(12, 5, 6), "41");
    EXPECT_EQ(tables.getStageData(4, 1, 14), "10_2");
    EXPECT_EQ(tables.getStageData(13, 1, 6), "パーツ数");
    EXPECT_EQ(Value(tables.getStageData(13, 1, 6)).toInt(), 0);
}

TEST_F(ShippedTablesTest, SixtyRowsHoldThePartValuesAndTheFilesDifferOnlyInTheName) {
    // The files are read and parsed directly, without loaders or Tables, so no tick is needed and
    // the whole rows can be compared.
    const auto english = MyUtil::textFieldToArrayArray(
        TextLoader::normalise(readFile(shippedFolder() / "stage_en.txt")), "\t", 0, 0);
    const auto chinese = MyUtil::textFieldToArrayArray(
        TextLoader::normalise(readFile(shippedFolder() / "stage.txt")), "\t", 0, 0);
    // One header and 60 stages. As the 60 distinct keys of kShipped are each looked for below,
    // this count also rules out duplicate and extra rows.
    ASSERT_EQ(english.size(), 61u);
    ASSERT_EQ(chinese.size(), 61u);
    EXPECT_EQ(english[0], MyUtil::textFieldToArrayArray(kStageHeader, "\t", 0, 0)[0]);
    EXPECT_EQ(chinese[0], english[0]);

    int found = 0;
    for (const StageRow& want : kShipped) {
        const std::vector<std::string>* row = nullptr;
        for (std::size_t i = 1; i < english.size(); ++i)
            if (english[i].size() > 0 && english[i][0] == want.key) row = &english[i];
        ASSERT_TRUE(row) << want.key;
        ++found;
        // Fatal on purpose: the checks below index up to column 14, and a row cut at an empty cell
        // would be shorter.
        ASSERT_EQ(row->size(), 15u) << want.key;
        const auto& r = *row;
        EXPECT_EQ(r[1], want.name) << want.key;
        EXPECT_EQ(r[2], "特になし") << want.key;
        EXPECT_EQ(Value(r[3]).toInt(), want.difficulty) << want.key;
        EXPECT_EQ(r[4], "0") << want.key;
        EXPECT_EQ(r[5], "0") << want.key;
        EXPECT_EQ(Value(r[6]).toInt(), want.parts) << want.key;
        EXPECT_EQ(Value(r[7]).toInt(), want.unlock) << want.key;
        EXPECT_EQ(Value(r[8]).toInt(), want.earned) << want.key;
        // Scale and offsets only have to be finite numbers; their values are not pinned here, so
        // they can be tuned without touching kShipped.
        for (int c = 9; c <= 13; ++c)
            EXPECT_TRUE(std::isfinite(Value(r[c]).toNumber())) << want.key << " " << c;
        EXPECT_EQ(r[14], want.sound) << want.key;
    }
    EXPECT_EQ(found, 60);

    // Row by row, key by key: every column but the name is the same in both files.
    for (std::size_t i = 1; i < english.size(); ++i) {
        ASSERT_FALSE(english[i].empty());
        // Rows are paired by key, so the two files may list the stages in different orders.
        const std::vector<std::string>* other = nullptr;
        for (std::size_t j = 1; j < chinese.size(); ++j)
            if (!chinese[j].empty() && chinese[j][0] == english[i][0]) other = &chinese[j];
        ASSERT_TRUE(other) << english[i][0];
        // Equal lengths have to be established first, because the loop below uses one column index
        // for both rows.
        ASSERT_EQ(other->size(), english[i].size()) << english[i][0];
        for (std::size_t c = 0; c < english[i].size(); ++c) {
            // Column 1 is the translated name, the one cell allowed to differ; it still may not be
            // empty in the Chinese file.
            if (c != 1) {
                EXPECT_EQ((*other)[c], english[i][c]) << english[i][0] << " column " << c;
            }
        }
        EXPECT_FALSE((*other)[1].empty());
    }
}

}  // namespace
