// The static helpers and the utility library: the table splitter, text and number helpers, the
// login-day counter over a table of dates, clip stopping, the learner, and the conversions where
// plain C++ casts would go wrong (integer division, truncation toward zero, NaN and infinities).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/MyUtil.h"
#include "app/Pro.h"
#include "app/Sutility.h"
#include "app/Utility.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Timeline.h"
#include "platform/net/UrlOpener.h"
#include "platform/storage/Value.h"
#include "platform_app/RuntimeFixture.h"

namespace {

using platform::Value;
using Rows = MyUtil::Rows;
// Casting a NaN or an infinity straight to an integer is undefined in C++, so the helpers have to
// settle on a result themselves. The tests below pin that result.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// --- the table splitter ----------------------------------------------------------------------

TEST(Splitter, LineEndsBlankLinesAndEmptyCells) {
    struct Case {
        const char* what;
        std::string text;
        Rows expected;
    };
    // The table most cases should give: they differ in line ends and separators, not in content.
    const Rows ab_c = {{"a", "b"}, {"c"}};
    // A line counts as empty before it is trimmed, so a line of three blanks is still a row,
    // though one without cells. Trimming takes an LF from the front of a line, which is why a CR
    // LF pair leaves no trace in the cell after it.
    const std::vector<Case> cases = {
        // The loader turns CR LF and LF into CR; the splitter itself splits on CR only.
        {"CR", "a\tb\rc", ab_c},
        {"LF stays inside a line", "a\tb\nc", {{"a", "b\nc"}}},
        {"CR LF mixed after loading", "a\tb\r\nc", ab_c},
        {"blank lines at both ends", "\r\r\n a\tb\rc\r\r\r", ab_c},
        {"an empty line in the middle ends the table", "a\tb\rc\r\rd\te", ab_c},
        {"an empty cell in the middle ends the row", "a\tb\rc\t\td", ab_c},
        {"a trailing separator adds nothing", "a\tb\t\rc\t", ab_c},
        {"a leading separator gives a row without cells", "\ta\tb\rc", {{}, {"c"}}},
        {"a line of blanks is not empty", "a\tb\r   \rc", {{"a", "b"}, {}, {"c"}}},
        {"a line of tabs gives a row without cells", "a\tb\r\t\t\rc", {{"a", "b"}, {}, {"c"}}},
        {"cells are not trimmed, lines are", " a \t b \r c ", {{"a ", " b"}, {"c"}}},
        {"empty text", "", {}},
        {"only line breaks", "\r\r\n\n", {}},
    };
    // With 0 and 0, no blank rows or cells are put in front.
    for (const auto& c : cases)
        EXPECT_EQ(MyUtil::textFieldToArrayArray(c.text, "\t", 0, 0), c.expected) << c.what;
}

TEST(Splitter, TheLoadedFormOfEveryLineEndParsesTheSame) {
    // What the loader hands the splitter for CR LF, LF and CR files.
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        // Starts with a blank line and ends with one, as a text file may, with two rows in
        // between.
        std::string file = std::string(eol) + "k\tv" + eol + "1_1\tx" + eol + eol;
        std::string loaded;
        for (std::size_t i = 0; i < file.size(); ++i) {
            // The CR of a CR LF pair is dropped and its LF then becomes the CR, so the pair counts
            // as one line end. Without this each pair would give two, and the empty line between
            // rows would end the table.
            if (file[i] == '\r' && i + 1 < file.size() && file[i + 1] == '\n') continue;
            loaded.push_back(file[i] == '\n' ? '\r' : file[i]);
        }
        EXPECT_EQ(MyUtil::textFieldToArrayArray(loaded, "\t", 0, 0), (Rows{{"k", "v"}, {"1_1", "x"}}));
    }
}

TEST(Splitter, RowsAndCellsStartWhereAsked) {
    // The third argument puts that many rows without cells in front, the fourth that many empty
    // cells at the start of each parsed row.
    EXPECT_EQ(MyUtil::textFieldToArrayArray("a,b\rc", ",", 1, 1), (Rows{{}, {"", "a", "b"}, {"", "c"}}));
    EXPECT_EQ(MyUtil::textFieldToArray("a,b,,c", ",", 0), (std::vector<std::string>{"a", "b", "", "c"}));
    // Two empty cells come first here, and the empty cell after b ends the list, while the call
    // above kept it.
    EXPECT_EQ(MyUtil::textFieldToArray(" a,b,,c\r", ",", 2), (std::vector<std::string>{"", "", "a", "b"}));
}

// --- MyUtil ---------------------------------------------------------------------------------

TEST(MyUtil, TrimTakesSpacesAndLineBreaksButKeepsTabs) {
    // Trimming works inwards from both ends and stops at the first character it does not take,
    // here a tab on either side.
    EXPECT_EQ(MyUtil::trim(" \r\n\tx y\t \n"), "\tx y\t");
    EXPECT_EQ(MyUtil::trim(" \r\n "), "");
}

TEST(MyUtil, Han2ZenChangesOnlyAsciiDigits) {
    EXPECT_EQ(MyUtil::Han2Zen("12/60"), "１２/６０");
    // A digit that is already full width stays as it is.
    EXPECT_EQ(MyUtil::Han2Zen("０9a"), "０９a");
    EXPECT_EQ(MyUtil::Han2Zen("部屋"), "部屋");
}

TEST(MyUtil, NumberTexts) {
    EXPECT_EQ(MyUtil::numberFormat(1234567), "1,234,567");
    EXPECT_EQ(MyUtil::numberFormat(123), "123");
    // The digits after the point are grouped in threes as well. numberFormat_precise, further
    // down, leaves the fraction alone.
    EXPECT_EQ(MyUtil::numberFormat(-1234.5678), "-1,234.5,678");
    EXPECT_EQ(MyUtil::numberFormat(std::string_view("total 1000000 rows")), "total 1,000,000 rows");
    EXPECT_EQ(MyUtil::formatZero(42, 5), "00042");
    // The width counts the digits before the point only; the sign and the fraction come on top.
    EXPECT_EQ(MyUtil::formatZero(-3.25, 3), "-003.25");
    // A number longer than the width loses its leading digits.
    EXPECT_EQ(MyUtil::formatZero(123456, 3), "456");
    EXPECT_EQ(MyUtil::numberFormatJP(123456789), "1億2345万6789");
    // One more than the largest value the units can show, so the text stays at that largest value.
    EXPECT_EQ(MyUtil::numberFormatJP(10000000000000000.0), "9999兆9999億9999万9999");
    // 3725 = 1 * 3600 + 2 * 60 + 5.
    EXPECT_EQ(MyUtil::secToArray(3725), (std::array<std::string, 3>{"01", "02", "05"}));
    EXPECT_EQ(MyUtil::secToArray(-5), (std::array<std::string, 3>{"00", "00", "00"}));
    // The search runs from the left and goes on behind each match: the first two letters become b
    // and the third is left over.
    EXPECT_EQ(MyUtil::xReplace("aaa", "aa", "b"), "ba");
    // An empty search text matches nothing, so the text comes back unchanged.
    EXPECT_EQ(MyUtil::xReplace("abc", "", "x"), "abc");
    EXPECT_EQ(Utility::numberFormat_precise(1234.5), "1,234.5");
    EXPECT_EQ(Utility::numberFormat_precise(0.25), "0.25");
    // Only the two largest units are kept, so the 6789 at the end is dropped. A unit of zero is
    // left out, as the next two lines show.
    EXPECT_EQ(Utility::numberFormatJPVer2(123456789), "1億2345万");
    EXPECT_EQ(Utility::numberFormatJPVer2(100000000), "1億");
    EXPECT_EQ(Utility::numberFormatJPVer2(10000), "1万");
    EXPECT_EQ(Utility::numberFormatJPVer2(1234567890123.0), "1兆2345億");
}

// googletest does not let TEST and TEST_F share a suite name, and MyUtil is used by the plain
// cases, so the fixture has a name of its own.
class MyUtilRuntime : public platform::RuntimeFixture {};

TEST_F(MyUtilRuntime, XGetRandomCoversBothEndsAndNothingElse) {
    std::set<int> seen;
    // With 3000 draws from three values it is practically impossible to miss one by chance.
    for (int i = 0; i < 3000; ++i) {
        int v = MyUtil::xGetRandom(1, 3);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
    for (int i = 0; i < 1000; ++i) ASSERT_NE(MyUtil::xGetRandom(0, 2), 3);
    EXPECT_EQ(MyUtil::xGetRandom(4, 4), 4);
}

TEST_F(MyUtilRuntime, PagesOpenThroughTheUrlOpener) {
    // The record of opened pages is shared by the whole process, so it is emptied before the test
    // and again after it.
    platform::UrlOpener::clearRecord();
    MyUtil::_review();
    MyUtil::webOpen("https://example.invalid/more");
    EXPECT_EQ(platform::UrlOpener::opened(),
              (std::vector<std::string>{"market://details?id=com.vorlin.kavel.gp",
                                        "https://example.invalid/more"}));
    // The text is escaped byte by byte as UTF-8, so each Japanese letter becomes three codes. A
    // space becomes %20, not a plus sign.
    EXPECT_EQ(MyUtil::urlEscape("Tinkerhaus\nアプリ→ a&b"),
              "Tinkerhaus%0A%E3%82%A2%E3%83%97%E3%83%AA%E2%86%92%20a%26b");
    platform::UrlOpener::clearRecord();
}

TEST_F(MyUtilRuntime, TheJapaneseTestReadsTheDeviceLanguage) {
    rt.device().language = "ja";
    EXPECT_TRUE(MyUtil::checkJP());
    // The language is compared as a whole, so a tag with a region does not count.
    rt.device().language = "ja-JP";
    EXPECT_FALSE(MyUtil::checkJP());
}

TEST(MyUtil, StagePositions) {
    auto root = std::make_shared<platform::Sprite>();
    auto clip = std::make_shared<platform::MovieClip>();
    auto inner = std::make_shared<platform::Sprite>();
    root->x = 1000;
    clip->x = 10;
    clip->y = 20;
    // The scale tells the two methods apart: with it the inner x counts as 10, without it as 5.
    clip->scaleX = 2;
    inner->x = 5;
    inner->y = 7;
    root->addChild(clip);
    clip->addChild(inner);
    // Through every transform: root (1000) + clip (10 + 2 * 5).
    EXPECT_EQ(MyUtil::getGlobalPoint(*inner), (platform::Point{1020, 27}));
    // Sums of x and y up the clips only: the plain sprite at the top is not one.
    EXPECT_EQ(MyUtil::localToStage(*inner), (platform::Point{15, 27}));
}

TEST(MyUtil, BrightnessKeepsOpacity) {
    platform::Shape s;
    s.colorTransform.alphaMultiplier = 0.5;
    MyUtil::meidoChange(s, -0.3);
    EXPECT_DOUBLE_EQ(s.colorTransform.redMultiplier, 0.7);
    EXPECT_EQ(s.colorTransform.redOffset, 0);
    EXPECT_EQ(s.colorTransform.alphaMultiplier, 0.5);
    // Each call starts afresh from the amount given, so the 0.7 of the darkening is gone.
    // Brightening by 0.2 scales the colour by 0.8 and adds 255 * 0.2 = 51.
    MyUtil::meidoChange(s, 0.2);
    EXPECT_DOUBLE_EQ(s.colorTransform.blueMultiplier, 0.8);
    EXPECT_DOUBLE_EQ(s.colorTransform.blueOffset, 51);
    MyUtil::meidoChange(s, 0);
    EXPECT_EQ(s.colorTransform.redMultiplier, 1);
    EXPECT_EQ(s.colorTransform.greenOffset, 0);
}

// --- conversions ----------------------------------------------------------------------------

TEST(Conversions, TruncationTowardZeroAndNonFiniteValues) {
    // The distance is cut to an integer, not the two inputs: |3.7 - 1| = 2.7 gives 2. That is also
    // why a NaN gives 0 below; converting it to 0 first would give a distance of 1.
    EXPECT_EQ(Utility::_abs2pt(3.7, 1), 2);
    EXPECT_EQ(Utility::_abs2pt(1, 3.7), 2);
    EXPECT_EQ(Utility::_abs2pt(-0.9, 0), 0);
    EXPECT_EQ(Utility::_abs2pt(kNaN, 1), 0);
    EXPECT_EQ(Utility::_abs2pt(kInf, 1), 0);
    // 4294967298 is 2 to the power 32 plus 2, so 2 is left after the wrap.
    EXPECT_EQ(Utility::_abs2pt(0, 4294967298.5), 2);  // wraps to 32 bits
    // log10(0) is -infinity: its integer conversion is 0.
    EXPECT_EQ(Utility::getDigit(0), 1);
    EXPECT_EQ(Sutility::getKeta(0), 1);
    // The sign is dropped and the fraction does not count: log10 of 999.9 is just under 3, which
    // gives 2 + 1 digits.
    EXPECT_EQ(Utility::getDigit(-999.9), 3);
    EXPECT_EQ(Sutility::getKeta(1000), 4);
    EXPECT_EQ(Sutility::single_abs(-7.9), 7);
    // The positive value does not fit in a 32-bit int, so the result has to be carried as a
    // double.
    EXPECT_EQ(Sutility::single_abs(-2147483648.0), 2147483648.0);
    EXPECT_EQ(Sutility::single_abs(kNaN), 0);
    // Minutes and seconds: integer division of whole seconds, not of the real value.
    EXPECT_EQ(Sutility::secHenkan(119.99), "01:59");
    EXPECT_EQ(Sutility::secHenkan(kNaN), "00:00");
    EXPECT_EQ(Sutility::secHenkan(kInf), "00:00");
    // Cut toward zero with the sign kept; rounding down would give -1000.
    EXPECT_EQ(Sutility::kyoriHenkan(-999.5), "-999m");
    EXPECT_EQ(Sutility::kyoriHenkan(kNaN), "0m");
}

TEST(Sutility, SecHenkan) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Whole hours are dropped, so 3661 seconds show as 01:01, and negative times show as zero. The
    // fraction is cut, not rounded: 59.9 stays at 59.
    for (const Case& c : std::vector<Case>{{-3, "00:00"},
                                           {0, "00:00"},
                                           {0.4, "00:00"},
                                           {5, "00:05"},
                                           {9, "00:09"},
                                           {59.9, "00:59"},
                                           {60, "01:00"},
                                           {125, "02:05"},
                                           {599, "09:59"},
                                           {3600, "00:00"},
                                           {3661, "01:01"},
                                           {3600 + 125, "02:05"}})
        EXPECT_EQ(Sutility::secHenkan(c.seconds), c.text) << c.seconds;
}

// --- the login-day counter -------------------------------------------------------------------

class LoginDays : public platform::RuntimeFixture {
  protected:
    // Sets the calendar date only; the counter is tested on year, month and day.
    void today(int year, int month, int day) {
        platform::LocalDate d;
        d.year = year;
        d.month = month;
        d.day = day;
        clock.setLocalDate(d);
    }
};

TEST_F(LoginDays, CountsEachLaterCalendarDayOnce) {
    struct Case {
        const char* what;
        Value stored;  // last_login before the call (undefined: absent)
        int year, month, day;
        bool counted;
        // The stored array is the count followed by the year, month and day last counted.
        Value after;
    };
    // Year, month and day have to be compared as one date. Comparing the parts singly would miss
    // April 1 after March 31, as 1 is less than 31, or count December 2026 as later than March
    // 2027.
    const std::vector<Case> cases = {
        {"fresh record", Value(), 2027, 3, 14, true, Value::array({1, 2027, 3, 14})},
        {"null record", Value::null(), 2027, 3, 14, true, Value::array({1, 2027, 3, 14})},
        {"same day", Value::array({4, 2027, 3, 14}), 2027, 3, 14, false, Value::array({4, 2027, 3, 14})},
        {"next day", Value::array({4, 2027, 3, 14}), 2027, 3, 15, true, Value::array({5, 2027, 3, 15})},
        {"next month, earlier day", Value::array({4, 2027, 3, 31}), 2027, 4, 1, true,
         Value::array({5, 2027, 4, 1})},
        {"year change", Value::array({5, 2026, 12, 31}), 2027, 1, 1, true, Value::array({6, 2027, 1, 1})},
        {"days apart count once", Value::array({2, 2027, 1, 1}), 2027, 6, 9, true,
         Value::array({3, 2027, 6, 9})},
        {"clock set back", Value::array({4, 2027, 3, 14}), 2027, 3, 13, false,
         Value::array({4, 2027, 3, 14})},
        {"earlier year, later month", Value::array({4, 2027, 3, 14}), 2026, 12, 31, false,
         Value::array({4, 2027, 3, 14})},
    };
    for (const auto& c : cases) {
        Value record = Value::object();
        // An undefined value means the key is not set at all, which is a different case from a key
        // holding null.
        if (!c.stored.isUndefined()) record.set("last_login", c.stored);
        today(c.year, c.month, c.day);
        EXPECT_EQ(Sutility::getLoginBounus(record), c.counted) << c.what;
        // The record is changed in place, so when nothing is counted it must still hold the old
        // count and the old date.
        EXPECT_EQ(record["last_login"], c.after) << c.what;
    }
}

TEST_F(LoginDays, ASecondCallOnTheSameDayCountsNothing) {
    Value record = Value::object();
    today(2027, 12, 31);
    EXPECT_TRUE(Sutility::getLoginBounus(record));
    EXPECT_FALSE(Sutility::getLoginBounus(record));
    today(2028, 1, 1);
    EXPECT_TRUE(Sutility::getLoginBounus(record));
    // Two days counted over the turn of the year; the repeated call in between added nothing.
    EXPECT_EQ(record["last_login"], Value::array({2, 2028, 1, 1}));
    // The cast chooses the overload that takes a Main pointer, and a null one counts nothing.
    EXPECT_FALSE(Sutility::getLoginBounus(static_cast<Main*>(nullptr)));
}

TEST_F(LoginDays, DayTextsComeFromTheLocalDate) {
    platform::LocalDate d;
    d.year = 2027;
    d.month = 1;
    d.day = 3;
    // Weekday 0 is Sunday, which the texts below give as 日. Months count from 1, so 1 is January.
    d.weekday = 0;
    d.hours = 9;
    d.minutes = 5;
    d.seconds = 7;
    d.milliseconds = 12;
    clock.setLocalDate(d);
    auto data = Sutility::getDayData();
    ASSERT_EQ(data.size(), 8u);
    EXPECT_EQ(data[0], Value(2027));
    EXPECT_EQ(data[3], Value("日"));
    // The argument 1 asks for the year of the Heisei era, which is the year minus 1988: 2027 gives
    // 39.
    EXPECT_EQ(Sutility::getDayData(1)[0], Value(39));
    EXPECT_EQ(Sutility::getDayDataTXT(), (std::vector<std::string>{"西暦2027年", "1月", "3日", "日曜日",
                                                                   "9時", "5分", "7秒", "12ミリ秒"}));
    EXPECT_EQ(Sutility::getDayDataTXT(1)[0], "平成39年");
}

// --- clips ----------------------------------------------------------------------------------

std::shared_ptr<platform::MovieClip> playingClip(const std::string& name) {
    auto t = std::make_shared<platform::Timeline>();
    // A clip needs more than one frame here, as the check after childStart expects frame 2.
    t->totalFrames = 5;
    auto clip = std::make_shared<platform::MovieClip>(t);
    clip->name = name;
    clip->play();
    return clip;
}

TEST(Sutility, ChildStopStopsEveryNestedClipButNotTheClipItself) {
    auto top = playingClip("top");
    auto child = playingClip("child");
    auto grandchild = playingClip("grandchild");
    auto sprite = std::make_shared<platform::Sprite>();
    auto underSprite = playingClip("under a sprite");
    // Hangs below a plain sprite, so it is reached only if the walk goes through children that are
    // not clips.
    top->addChild(sprite);
    top->addChild(child);
    child->addChild(grandchild);
    sprite->addChild(underSprite);
    Sutility::childStop(top);
    EXPECT_TRUE(top->isPlaying());
    EXPECT_FALSE(child->isPlaying());
    EXPECT_FALSE(grandchild->isPlaying());
    // Children that are not clips are skipped, and what they hold with them.
    EXPECT_TRUE(underSprite->isPlaying());
    Sutility::childStop(std::shared_ptr<platform::DisplayObject>());  // nothing to stop

    // The start goes through the nested clips as well, and leaves both on frame 2 without any tick
    // in between.
    Sutility::childStart(*top);
    EXPECT_TRUE(child->isPlaying());
    EXPECT_EQ(child->currentFrame(), 2);
    EXPECT_EQ(grandchild->currentFrame(), 2);
}

TEST(Utility, SortYReassignsTheListedChildrensPositions) {
    platform::Sprite container;
    std::vector<std::shared_ptr<platform::DisplayObject>> kids;
    const double ys[] = {30, 0, 20, 0, 10};  // kids 1 and 3 are not listed
    for (int i = 0; i < 5; ++i) {
        auto s = std::make_shared<platform::Shape>();
        s->name = std::to_string(i);
        s->y = ys[i];
        container.addChild(s);
        kids.push_back(s);
    }
    // The listed children hold places 0, 2 and 4. Sorted by y they are 4, 2 and 0 (10, 20, 30) and
    // take those places in that order, while 1 and 3 stay put. The null entry is skipped.
    Utility::sortY({kids[0], nullptr, kids[2], kids[4]}, container);
    std::string order;
    for (int i = 0; i < container.numChildren(); ++i) order += container.getChildAt(i)->name;
    EXPECT_EQ(order, "41230");
}

TEST(Utility, QuarterTurns) {
    const std::vector<std::vector<int>> m = {{1, 2, 3}, {4, 5, 6}};
    // A clockwise turn: the left column, read from the bottom up, becomes the first row, and 2 by
    // 3 becomes 3 by 2. The reverse turns the other way.
    EXPECT_EQ(Utility::around2dArray(m), (std::vector<std::vector<int>>{{4, 1}, {5, 2}, {6, 3}}));
    EXPECT_EQ(Utility::around2dArrayReverse(m), (std::vector<std::vector<int>>{{3, 6}, {2, 5}, {1, 4}}));
}

// --- texts and numbers ------------------------------------------------------------------------

TEST(Sutility, MoneyTexts) {
    // The unit comes wrapped in a coloured font tag, which getMoneyStringText leaves out.
    auto tag = [](const std::string& unit) { return " <font color='#E27C4E'>" + unit + "</font>"; };
    EXPECT_EQ(Sutility::getMoneyString(0), "0" + tag("A"));
    EXPECT_EQ(Sutility::getMoneyString(12.5), "12.5" + tag("A"));
    // Each letter stands for a further factor of 1000: 1500 is 1.5 of B, and 2000000 is 2 of C.
    EXPECT_EQ(Sutility::getMoneyString(1500), "1.500" + tag("B"));
    EXPECT_EQ(Sutility::getMoneyString(2000000), "2.000" + tag("C"));
    EXPECT_EQ(Sutility::getMoneyString(1999), "2.000" + tag("B"));
    // Rounding carries over into the next unit, so this reads 1.000 of C and not 1000 of B.
    EXPECT_EQ(Sutility::getMoneyString(999999), "1.000" + tag("C"));
    // Amounts too large for the last unit stay at the largest text it can show.
    EXPECT_EQ(Sutility::getMoneyString(1e80), "999.999" + tag("Z"));
    // Between 0 and 0.001 the unit index would be negative: unit A.
    EXPECT_EQ(Sutility::getMoneyString(0.0001), "0.000" + tag("A"));
    EXPECT_EQ(Sutility::getMoneyStringMarume(1199), "1.200" + tag("B"));
    EXPECT_EQ(Sutility::getMoneyStringMarume(1234), "1.234" + tag("B"));
    // Without decimals when the amount is a whole number of units, otherwise with three.
    EXPECT_EQ(Sutility::getMoneyStringText(2000000), "2C");
    EXPECT_EQ(Sutility::getMoneyStringText(1500), "1.500B");
    EXPECT_EQ(Sutility::getMoneyStringText(1e80), "999.999Z");
    // The single letters A to Z take places 0 to 25, so the double letters begin at 26.
    EXPECT_EQ(Sutility::myTani[26], "AA");
    EXPECT_EQ(Sutility::myTani[51], "ZZ");
    EXPECT_EQ(Sutility::myKeta[0], 1000);
    // 1000 to the power 30, so the index is one less than the power.
    EXPECT_EQ(Sutility::myKeta[29], 1e90);
}

TEST(Sutility, TextHelpers) {
    // The metres after the point are filled up to three digits: 5 becomes 005.
    EXPECT_EQ(Sutility::kyoriHenkan(1005), "1.005km");
    EXPECT_EQ(Sutility::kyoriHenkan(999), "999m");
    EXPECT_EQ(Sutility::kyoriHenkan(12050.7), "12.050km");
    EXPECT_EQ(Sutility::trimingText_mozisu("あいうえおかきくけこさしす"), "あいうえおかきくけこさしす");
    // The limit is 13 characters, not bytes. The 14th is replaced by the ellipsis.
    EXPECT_EQ(Sutility::trimingText_mozisu("あいうえおかきくけこさしすせ"), "あいうえおかきくけこさしす…");
    // The ASCII and the full-width at sign both stand for a line break.
    EXPECT_EQ(Sutility::kaigyo_henkan("a@b＠c"), "a\rb\rc");
    // The argument 1 makes lower case and 0 upper case, for full-width letters too.
    EXPECT_EQ(Sutility::changeMoziSize("Abc Ｚ", 1), "abc ｚ");
    EXPECT_EQ(Sutility::changeMoziSize("Abc ｚ", 0), "ABC Ｚ");
    EXPECT_EQ(Sutility::ketaMarume(1.25, 1), 1.3);
    EXPECT_EQ(Sutility::ketaMarume(2.5, 0), 3);
    // Halves are rounded away from zero on both sides.
    EXPECT_EQ(Sutility::ketaMarume(-2.5, 0), -3);
    // Blanks before the number and letters after it are ignored. Text without a number gives NaN,
    // which has to be tested with isnan because NaN is not equal to itself.
    EXPECT_EQ(Sutility::ketaMarume_str("  3.14159abc", 3), 3.142);
    EXPECT_TRUE(std::isnan(Sutility::ketaMarume_str("abc", 1)));
    // When one text is the start of the other, the result is minus the code of the next character.
    // Otherwise it is the difference at the first character that differs, as in 'b' - 'a' = 1.
    EXPECT_EQ(Sutility::VectorSortString("ab", "abc"), -'c');
    EXPECT_EQ(Sutility::VectorSortString("b", "a"), 1);
    EXPECT_EQ(Sutility::VectorSortString("a", "a"), 0);
    // The numbers at the end are compared by value; compared as plain text, part10 would come
    // before part9.
    EXPECT_EQ(Sutility::VectorSortSerialNumberString("part10", "part9"), 1);
    EXPECT_LT(Sutility::VectorSortSerialNumberString("apple", "banana"), 0);
    // Values are compared by their text, so the number 1 and the string 1 are the same entry.
    EXPECT_EQ(Sutility::getUniqueArray({Value(1), Value("1"), Value(2), Value(1)}),
              (std::vector<std::string>{"1", "2"}));
}

TEST_F(MyUtilRuntime, CurvesAndShuffles) {
    auto curve = Sutility::QuadraticBezPoint({0, 0}, {50, 100}, {100, 0}, 1, 30);
    ASSERT_EQ(curve.size(), 31u);
    // Entry 0 is left empty, so the 30 steps have the indices 1 to 30 and the last is the end
    // point.
    EXPECT_FALSE(curve[0]);
    EXPECT_EQ(*curve[30], (platform::Point{100, 0}));
    // Halfway, the weights are a quarter, a half and a quarter: x is 0.5 * 50 + 0.25 * 100 = 50
    // and y is 0.5 * 100 = 50.
    EXPECT_EQ(*curve[15], (platform::Point{50, 50}));
    auto accel = Sutility::QuadraticBezPoint_Accel({0, 0}, {0, 0}, {100, 0});
    ASSERT_GT(accel.size(), 2u);
    EXPECT_FALSE(accel[0]);
    // The first step reaches t = 1 - 0.85 = 0.15. With the start and the control point at 0 only
    // the end point counts, so x is 100 * 0.15 * 0.15 = 2.25.
    EXPECT_NEAR(accel[1]->x, 100 * (1 - 0.85) * (1 - 0.85), 1e-9);
    // Start and end are the same, so there is no step to take and only the empty entry 0 is left.
    EXPECT_EQ(Sutility::QuadraticBezPoint_Accel({1, 1}, {2, 2}, {1, 1}).size(), 1u);
    EXPECT_EQ(Sutility::point_center({10, 20}, {0, 0}), (platform::Point{5, 10}));

    std::vector<int> list = {1, 2, 3, 4, 5};
    auto shuffled = Sutility::shuffle_return_array(list);
    std::multiset<int> a(shuffled.begin(), shuffled.end()), b(list.begin(), list.end());
    // Multisets ignore the order but count repeats, so a lost or doubled element would show.
    EXPECT_EQ(a, b);
    auto shuffledToo = Utility::shuffle(list);
    EXPECT_EQ(std::multiset<int>(shuffledToo.begin(), shuffledToo.end()), b);
    EXPECT_TRUE(Sutility::shuffle_return_array(std::vector<int>{}).empty());
    EXPECT_FALSE(Sutility::shuffle_return_int(std::vector<int>{}));
    // One element is not enough to choose from: a single-entry list gives no result, just like an
    // empty one.
    EXPECT_FALSE(Sutility::shuffle_return_int(std::vector<int>{7}));
    for (int i = 0; i < 50; ++i) {
        auto picked = Sutility::shuffle_return_int(std::vector<int>{7, 8});
        ASSERT_TRUE(picked);
        EXPECT_TRUE(*picked == 7 || *picked == 8);
    }
}

TEST(Sutility, ColourTint) {
    platform::Shape s;
    // A colour name that is not known returns false and leaves the transform alone.
    EXPECT_FALSE(Sutility::changeColor(s, "白", 0.5));
    EXPECT_TRUE(s.colorTransform.isIdentity());
    EXPECT_TRUE(Sutility::changeColor(s, "茶", 0.5));
    EXPECT_EQ(s.colorTransform.redMultiplier, 0.5);
    // Half of the old colour is kept and half of the new one added: 165 * 0.5 = 82.5 for red.
    EXPECT_EQ(s.colorTransform.redOffset, 0xA5 * 0.5);
    EXPECT_EQ(s.colorTransform.greenOffset, 0x2A * 0.5);
}

// --- the learner ------------------------------------------------------------------------------

TEST_F(MyUtilRuntime, TheLearnerPlaysAtRandomFiveTurnsThenAnswersTheLikeliestFollowUp) {
    Value record = Value::object();
    // The learner reaches the record through a function, so the record has to outlive it.
    Pro pro([&record] { return &record; }, 17);
    EXPECT_EQ(pro.displayDifferHeight, 17);
    pro.data_reload();
    EXPECT_EQ(pro.counter, 0);
    // These answers are random, so only their range can be checked.
    for (int turn = 0; turn < 5; ++turn) {
        int hand = pro.getJanken(0);  // rock after rock, five times
        EXPECT_GE(hand, 0);
        EXPECT_LE(hand, 2);
    }
    // The sixth turn predicts rock after rock and plays paper, which beats it.
    EXPECT_EQ(pro.getJanken(1), 2);
    // The hands are 0 rock, 1 scissors and 2 paper. The answer rests on earlier turns, not on the
    // scissors passed in this one, which rock would have beaten.
    EXPECT_EQ(pro.prediction, 0);
    EXPECT_EQ(pro.getJanken(3), -1);
    EXPECT_EQ(pro.getJanken(-1), -1);

    auto won = pro.jankenShohai(0, 1);
    EXPECT_EQ(won[1], Value("グー vs チョキ プレイヤーの勝ちです"));
    // The last entry is the result for the first hand: 2 won, 1 draw, 0 lost and -1 error.
    EXPECT_EQ(won[2], Value(2));
    auto draw = pro.jankenShohai(2, 2);
    EXPECT_EQ(draw[1], Value("パー vs パー あいこです"));
    EXPECT_EQ(draw[2], Value(1));
    EXPECT_EQ(pro.jankenShohai(2, 1)[2], Value(0));
    auto error = pro.jankenShohai(5, 0);
    EXPECT_EQ(error[1], Value("ERROR:エラーが発生しました"));
    EXPECT_EQ(error[2], Value(-1));
    // A wrong second hand gives an empty result, while a wrong first hand gives the error entry.
    EXPECT_EQ(pro.jankenShohai(0, 9).size(), 0u);
    // The table went into the record: five rock-after-rock, then scissors after rock.
    EXPECT_EQ(record["janken_gakusyu"][0][0], Value(5));
    // The row is the hand before, the column the hand that followed. The very first turn counts as
    // rock after rock too, so five turns give 5 and not 4.
    EXPECT_EQ(record["janken_gakusyu"][0][1], Value(1));

    Pro reloaded([&record] { return &record; }, 0);
    reloaded.data_reload();
    // After a reload the counter is the number of filled cells, not the number of turns played,
    // which was six.
    EXPECT_EQ(reloaded.counter, 2);  // two positive cells
}

}  // namespace
