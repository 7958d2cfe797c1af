// The statement builders of the SQL layer: their exact texts, what they bind, the names they refuse,
// the rows of a query, and the dialogs of a failing statement.
#include <regex>

#include "SqlFixture.h"
#include "app/MyUtil.h"

using namespace sqltest;

namespace {

// Starts each test with a running layer on empty storage, a master database in the installation
// folder and an empty table t. A fatal assertion in SetUp keeps the test body from running.
class Builders : public SqlFixture {
  protected:
    std::shared_ptr<OneSQL> layer;

    void SetUp() override {
        SqlFixture::SetUp();
        makeMaster();
        layer = start();
        ASSERT_EQ(layer->openErrFlag(), 0);
        // Columns a and b have no declared type, so SQLite stores what was bound without
        // converting it and typeof() shows it. The id column is INTEGER and turns a bound "1" into
        // the number 1.
        layer->execute("CREATE TABLE t (id INTEGER, a, b)");
        ASSERT_EQ(layer->openErrFlag(), 0);
    }
    // The rows of t as (id, a, typeof(a), b, typeof(b)).
    std::vector<std::vector<std::string>> table() {
        // Reads over a separate connection and so sees committed rows only. Since id is not a
        // primary key, rowid is a column of its own and gives the order of insertion.
        return query(user(), "SELECT id, a, typeof(a), b, typeof(b) FROM t ORDER BY rowid");
    }
};

// Needs no database, as the builders are static and only return text. Inline expressions are
// written into the statement and take no placeholder, while plain values become "?".
TEST(BuilderTexts, AreSpacedExactly) {
    const SqlValues ab = SqlValues().set("a", 1).set("b", OneSQL::getNow());
    const SqlValues one = SqlValues().set("a", 1);
    // Setting t0 before a shows that columns keep the order in which they were set; sorting by
    // name would put a first.
    const SqlValues timeFirst = SqlValues().set("t0", OneSQL::getTime()).set("a", "x");
    struct Case {
        std::string built, expected;
    };
    const Case cases[] = {
        {OneSQL::insertText("t", ab),
         "INSERT INTO t  (  a,  b )  VALUES (  ?,  datetime('now', 'localtime') )  "},
        {OneSQL::insertText("t", one), "INSERT INTO t  (  a )  VALUES (  ? )  "},
        {OneSQL::insertText("t", timeFirst),
         "INSERT INTO t  (  t0,  a )  VALUES (  strftime('%s', 'now'),  ? )  "},
        {OneSQL::updateText("t", ab, "id = ?"),
         "UPDATE t SET  a = ?, b = datetime('now', 'localtime') WHERE id = ?"},
        {OneSQL::updateText("t", one, "id = 1"), "UPDATE t SET  a = ? WHERE id = 1"},
        {OneSQL::deleteText("t", "id = ?"), "DELETE FROM t where id = ?"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.built, c.expected);
    EXPECT_EQ(OneSQL::getNow().toString(), "#datetime('now', 'localtime')#");
    EXPECT_EQ(OneSQL::getTime().toString(), "#strftime('%s', 'now')#");
}

TEST(BuilderTexts, RefuseNamesThatAreNotPlainIdentifiers) {
    // Names cannot be bound as parameters and end up in the text itself, so only identifiers pass.
    // A refusal is an empty string, not an exception.
    for (const std::string bad : {"t; DROP TABLE t", "", "1t", "t t", "\"t\"", "t--", "t)"}) {
        EXPECT_EQ(OneSQL::insertText(bad, SqlValues().set("a", 1)), "") << bad;
        EXPECT_EQ(OneSQL::insertText("t", SqlValues().set(bad, 1)), "") << bad;
        EXPECT_EQ(OneSQL::updateText("t", SqlValues().set(bad, 1), "id = 1"), "") << bad;
        EXPECT_EQ(OneSQL::deleteText(bad, "id = 1"), "") << bad;
    }
    // The counterpart: a leading underscore, capitals, and digits after the first character are
    // accepted.
    EXPECT_NE(OneSQL::insertText("_t9", SqlValues().set("Col_2", 1)), "");
}

TEST_F(Builders, RunTheTextTheyBuildAndBindEveryValueAsText) {
    layer->insertAction("t", SqlValues().set("id", 1).set("a", 1).set("b", OneSQL::getNow()));
    EXPECT_EQ(layer->lastSQL(),
              "INSERT INTO t  (  id,  a,  b )  VALUES (  ?,  ?,  datetime('now', 'localtime') )  ");
    layer->insertAction("t", Value::object({{"id", 2}, {"a", 0.5}, {"b", true}}));
    // Null is bound as SQL NULL, not as the text "null", while 1e21 arrives as the text "1e+21".
    layer->insertAction("t", Value::object({{"id", 3}, {"a", Value::null()}, {"b", 1e21}}));
    // A value that looks like an inline expression is a value like any other.
    layer->insertAction("t", Value::object({{"id", 4}, {"a", "#x'); DROP TABLE t; --#"}, {"b", "#1#"}}));
    ASSERT_EQ(layer->openErrFlag(), 0);

    auto rows = table();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][1], "1");
    EXPECT_EQ(rows[0][2], "text");
    // The time varies from run to run, so only its shape is checked. It still proves that the
    // engine evaluated the expression instead of storing its text.
    EXPECT_TRUE(std::regex_match(rows[0][3], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"))) << rows[0][3];
    EXPECT_EQ((std::vector<std::string>{rows[1][1], rows[1][2], rows[1][3]}),
              (std::vector<std::string>{"0.5", "text", "true"}));
    EXPECT_EQ((std::vector<std::string>{rows[2][1], rows[2][2], rows[2][3]}),
              (std::vector<std::string>{"NULL", "null", "1e+21"}));
    EXPECT_EQ(rows[3][1], "#x'); DROP TABLE t; --#");
    EXPECT_EQ(rows[3][3], "#1#");
    EXPECT_EQ(layer->backUpupdFlag(), 1);
}

TEST_F(Builders, UpdateBindsItsValuesBeforeTheConditionsValues) {
    layer->insertAction("t", Value::object({{"id", 1}, {"a", "old"}}));
    layer->insertAction("t", Value::object({{"id", 2}, {"a", "old"}}));
    // Three placeholders take 7, 2 and "old" in that order; the expression for b takes none. With
    // the condition's values first, the statement would look for id = 'old' AND a = 7 and change
    // no row.
    layer->updateAction("t", SqlValues().set("a", 7).set("b", OneSQL::getTime()), "id = ? AND a = ?",
                        {2, "old"});
    EXPECT_EQ(layer->lastSQL(), "UPDATE t SET  a = ?, b = strftime('%s', 'now') WHERE id = ? AND a = ?");
    auto rows = table();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "old");
    EXPECT_EQ(rows[1][1], "7");
    // Seconds since the epoch, at least ten digits long.
    EXPECT_TRUE(std::regex_match(rows[1][3], std::regex(R"(\d{10,})"))) << rows[1][3];

    // The INTEGER affinity of id makes the comparison hold whether 1 is bound as a number or as
    // text.
    layer->deleteAction("t", "id = ?", {1});
    EXPECT_EQ(layer->lastSQL(), "DELETE FROM t where id = ?");
    rows = table();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "2");
}

TEST_F(Builders, ARefusedNameRunsNothingAndStopsTheLayer) {
    layer->insertAction("t", SqlValues().set("id) VALUES (1); DROP TABLE t; --", 1));
    EXPECT_EQ(layer->openErrFlag(), OneSQL::DIALOG_SHOWING);
    // rfind with position 0 tests for a prefix; the rest of the message is left open here.
    EXPECT_EQ(layer->dialogMessage().rfind("SQLエラー<br>-------------------<br>", 0), 0u);
    // Asks the file directly, since the stopped layer no longer answers queries.
    EXPECT_EQ(query(user(), "SELECT count(*) FROM sqlite_master WHERE name = 't'")[0][0], "1");
}

TEST_F(Builders, QueriesGiveTheirRowsOneAtATime) {
    // An empty result and a result read to its end look alike to the caller: fetchRow() gives null
    // in both cases.
    layer->selectAction("SELECT * FROM t WHERE id = ?", {99});
    EXPECT_EQ(layer->getResultLength(), 0);
    EXPECT_TRUE(layer->fetchRow().isNull());

    layer->insertAction("t", Value::object({{"id", 1}, {"a", "x"}}));
    layer->insertAction("t", Value::object({{"id", 2}, {"a", "y"}}));
    layer->selectAction("SELECT id, a FROM t ORDER BY id");
    EXPECT_EQ(layer->getResultLength(), 2);
    EXPECT_EQ(layer->fetchRow(), Value::object({{"id", 1}, {"a", "x"}}));
    EXPECT_EQ(layer->fetchRow(), Value::object({{"id", 2}, {"a", "y"}}));
    EXPECT_TRUE(layer->fetchRow().isNull());

    // A statement without rows leaves none.
    layer->execute("UPDATE t SET a = 'z'");
    EXPECT_EQ(layer->getResultLength(), 0);
    EXPECT_TRUE(layer->fetchRow().isNull());

    layer->selectActionMaster("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    // The master holds the tables items and unused. Its indexes are also in sqlite_master but are
    // filtered out by type.
    EXPECT_EQ(layer->getResultLength(), 2);
    EXPECT_EQ(layer->fetchRow()["name"], Value("items"));
}

TEST_F(Builders, AFailingStatementShowsTheSqlErrorDialogAndStopsTheLayer) {
    layer->insertAction("t", Value::object({{"id", 1}}));
    // The first argument holds all five characters special to HTML, so the expected message shows
    // each escaped. The statement and its numbered values appear because the fixture turns
    // debugLog on.
    layer->execute("SELECT * FROM nosuch WHERE x = ? AND y = ?", {"<b>&'\"", 2});
    EXPECT_EQ(layer->openErrFlag(), OneSQL::DIALOG_SHOWING);
    ASSERT_TRUE(layer->lastError());
    EXPECT_EQ(layer->dialogMessage(),
              "SQLエラー<br>-------------------<br>SELECT * FROM nosuch WHERE x = ? AND y = ? "
              "<br>-------------------<br><br>[0]=&lt;b&gt;&amp;&#039;&quot;, [1]=2, <br>1<br>no such table: "
              "nosuch<br>" +
                  layer->lastError()->toString());
    EXPECT_TRUE(logged("no such table: nosuch"));
    EXPECT_EQ(layer->dialogLayer()->parent(), document);
    EXPECT_FALSE(layer->dialogButton()->visible);

    // From now on nothing runs and nothing is read.
    layer->insertAction("t", Value::object({{"id", 2}}));
    layer->selectAction("SELECT * FROM t");
    EXPECT_EQ(layer->getResultLength(), 0);
    EXPECT_TRUE(layer->fetchRow().isNull());
    // Only the row inserted before the failure is there; the insert of id 2 was dropped without an
    // error of its own.
    EXPECT_EQ(query(user(), "SELECT count(*) FROM t")[0][0], "1");
}

TEST_F(Builders, TheSqlErrorDialogOfABuildWithoutDebugLogLeavesOutTheStatement) {
    OneSQL::Config c = config;
    c.debugLog = false;
    // The fixture's config has no document object, because start() sets it on a copy, so it has to
    // be set again here.
    c.documentObject = [this] { return document.get(); };
    // Configuring again takes effect on the running layer, without a new start.
    OneSQL::configure(c);
    layer->execute("SELECT * FROM nosuch");
    EXPECT_FALSE(layer->isDebug());
    EXPECT_EQ(layer->dialogMessage(),
              "SQLエラー<br>-------------------<br><br>1<br>no such table: nosuch<br>" +
                  layer->lastError()->toString());
}

TEST_F(Builders, AWriteThatFindsTheStorageFullShowsTheFreeSpace) {
    layer->execute("CREATE TABLE big (v TEXT)");
    layer->execute("PRAGMA max_page_count = 1");  // the engine keeps the pages the file has
    // Only gives the dialog a known number to print. The failure itself comes from the page limit,
    // as the engine does not ask this storage object for space.
    storage->setFreeSpace(123456789);
    // 20,000 characters do not fit in one page of SQLite's default 4096 bytes, so the insert has
    // to grow the file and hits the limit.
    layer->insertAction("big", SqlValues().set("v", std::string(20000, 'x')));
    EXPECT_EQ(layer->openErrFlag(), OneSQL::DIALOG_SHOWING);
    ASSERT_TRUE(layer->lastError());
    EXPECT_EQ(layer->lastError()->errorID, 3128);
    EXPECT_EQ(
        layer->dialogMessage(),
        "データの書き込みに失敗しました。<br>ストレージの空き容量が不足している可能性があります。<br>残容量："
        "123,456,789 byte");
    // The builder's transaction was rolled back.
    EXPECT_EQ(query(user(), "SELECT count(*) FROM big")[0][0], "0");
}

TEST(LayerHelpers, EscapeTrimAndDates) {
    EXPECT_EQ(OneSQL::escape(""), "");
    EXPECT_EQ(OneSQL::escape("it's 'x'"), "it''s ''x''");
    // Only the end is trimmed, including mixed line breaks and spaces; leading and inner spaces
    // stay.
    EXPECT_EQ(OneSQL::trim("  a b \r\n \n"), "  a b");
    // This test has no fixture to set the time zone, and tzset() makes the C library read the
    // changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    // 2027-01-02 03:04:05 UTC
    EXPECT_EQ(OneSQL::fileDateToString(1798859045000LL), "2027年1月2日 3時4分5秒");
}

}  // namespace
