// The key/value store's flush: what it inserts, updates and deletes against the values last
// written, the loose comparison after a reload, and a failing statement that rolls back.
#include "SqlFixture.h"
#include "save/SqlTextForm.h"

using namespace sqltest;

namespace {

// Puts values into store->data, flushes, and reads the table back with separate queries to see
// what was inserted, updated or deleted. due() reads the flag that a writing flush raises, and
// backUp() clears it, so a 1 seen afterwards comes from a later flush. A relaunch is played by
// ending the store and building another over the same database, so the last values are then what
// the table gave back.
class Flush : public SqlFixture {
  protected:
    std::shared_ptr<MySqlLite> store;

    void SetUp() override {
        SqlFixture::SetUp();
        // The master has to exist before the store starts, because a launch without it stops at a
        // dialog and opens no database.
        makeMaster();
        store = startStore();
        ASSERT_NE(store, nullptr);
        ASSERT_EQ(store->oneSQL()->openErrFlag(), 0);
    }
    // The table as key -> (value, type), in key order.
    std::vector<std::vector<std::string>> rows() {
        return query(user(), "SELECT key, value, type FROM etc_data_tk ORDER BY key");
    }
    int due() const { return store->oneSQL()->backUpupdFlag(); }
    void backUp() {
        store->backupEXE();
        ASSERT_EQ(due(), 0);
    }
};

TEST_F(Flush, AFreshDatabaseMakesTheTableAndStartsEmpty) {
    EXPECT_TRUE(store->data.empty());
    EXPECT_EQ(
        query(user(), "SELECT sql FROM sqlite_master WHERE name = 'etc_data_tk'")[0][0],
        "CREATE TABLE etc_data_tk (key  TEXT NOT NULL, value  TEXT, type  TEXT, PRIMARY KEY (key ASC))");
    store->data.set("a", 5);
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"a", "5", "P"}}));
    EXPECT_EQ(query(user(), "SELECT typeof(value) FROM etc_data_tk")[0][0], "text");

    // A store built later from that database holds the number's text.
    store.reset();  // the old run ends first
    store = startStore();
    // Type P does not record that the value was a number, so 5 comes back as the text "5".
    // Booleans are the exception and come back as Booleans.
    EXPECT_EQ(store->data["a"], Value("5"));
}

TEST_F(Flush, InsertsUpdatesDeletesAndLeavesTheUnchanged) {
    // One key for each path of the second flush: "same" is equal to its last value, "changed" is
    // updated, "gone" turns null and is deleted, "kept" leaves the live data altogether.
    store->data.set("same", "s").set("changed", 1).set("gone", true).set("kept", 0.25);
    ASSERT_TRUE(store->flush());
    backUp();

    store->data.set("changed", 2).set("gone", Value::null()).set("added", false);
    store->data.remove("kept");  // not visited: it stays in the table
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(
        rows(),
        (std::vector<std::vector<std::string>>{
            {"added", "false", "P"}, {"changed", "2", "P"}, {"kept", "0.25", "P"}, {"same", "s", "P"}}));
    EXPECT_EQ(due(), 1);
    EXPECT_TRUE(store->lastData()["gone"].isNull());
    // A successful flush moves the last values on, so the next one compares with 2 and not with 1.
    EXPECT_EQ(store->lastData()["changed"], Value(2));

    // Nothing changed: no statement runs and the backup stays not due.
    backUp();
    // A key still held as null would be deleted again and raise the flag, so it has to leave the
    // data before a flush can count as unchanged.
    store->data.remove("gone");
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(due(), 0);
}

// The delete runs for the null itself, whether or not a row exists: the table is empty in both
// passes and the flag still rises to 1.
TEST_F(Flush, AKeyHeldAsNullIsDeletedAgainAtEveryFlush) {
    store->data.set("n", Value::null());
    for (int i = 0; i < 2; ++i) {
        backUp();
        ASSERT_TRUE(store->flush());
        EXPECT_EQ(due(), 1);
        EXPECT_TRUE(rows().empty());
    }
}

TEST_F(Flush, ANumberEqualToTheTextReadBackIsUnchanged) {
    store->data.set("five", 5).set("half", 0.5).set("flag", true).set("word", "w");
    ASSERT_TRUE(store->flush());
    store.reset();  // the old run ends first
    store = startStore();
    ASSERT_EQ(store->data["five"], Value("5"));
    ASSERT_EQ(store->data["flag"], Value(true));

    // The last values are now the texts "5" and "0.5". The numbers 5 and 0.5 compare equal to
    // them, so no update runs, while 6 against "5" below does cause one.
    store->data.set("five", 5).set("half", 0.5);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(due(), 0);

    store->data.set("five", 6);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(due(), 1);
    EXPECT_EQ(query(user(), "SELECT value FROM etc_data_tk WHERE key = 'five'")[0][0], "6");
}

TEST_F(Flush, ArraysChangeByTheirContentAndByTurningIntoPlainValues) {
    store->data.set("list", Value::array({1, 2}))
        .set("grid", Value::array({Value::array({1}), Value::array()}));
    ASSERT_TRUE(store->flush());
    backUp();

    // A new array with the same elements: the comparison goes by content, not by which array
    // object is held.
    store->data.set("list", Value::array({1, 2}));
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(due(), 0);

    struct Step {
        const char* key;
        Value value;
        const char* text;
        const char* type;
    };
    // The order matters, as each "list" step starts from what the step before it stored. The
    // second one leaves the text at "1\n3\n" and changes just the type from A to P, which must
    // still count as a change. In the third, a tab ends each element and a line break ends the
    // row, so [[1, 2]] becomes "1\t2\t\n".
    const Step steps[] = {
        {"list", Value::array({1, 3}), "1\n3\n", "A"},
        {"list", Value("1\n3\n"), "1\n3\n",
         "P"},  // a plain text equal to the old text form still changes the kind
        {"grid", Value::array({Value::array({1, 2})}), "1\t2\t\n", "AA"},
    };
    for (const auto& s : steps) {
        backUp();
        store->data.set(s.key, s.value);
        ASSERT_TRUE(store->flush());
        EXPECT_EQ(due(), 1) << s.key;
        auto r =
            query(user(), std::string("SELECT value, type FROM etc_data_tk WHERE key = '") + s.key + "'");
        EXPECT_EQ(r, (std::vector<std::vector<std::string>>{{s.text, s.type}}));
    }
}

TEST_F(Flush, AFailingStatementRollsBackAndKeepsTheLastValues) {
    store->data.set("a", 1).set("b", 1);
    ASSERT_TRUE(store->flush());
    backUp();
    // The trigger refuses the insert of the key 'bad' alone, so the update and the delete in the
    // same flush would succeed by themselves.
    store->execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON etc_data_tk WHEN NEW.key = 'bad' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");

    // One update, one delete and one refused insert. Both old rows must survive, whichever order
    // the statements run in.
    store->data.set("a", 2).set("b", Value::null()).set("bad", "x");
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"a", "1", "P"}, {"b", "1", "P"}}));
    // The last values must not move when the flush fails. If they did, the next flush would take
    // "a" and "b" for already written and skip them.
    EXPECT_EQ(store->lastData(), Value::object({{"a", 1}, {"b", 1}}));
    EXPECT_EQ(store->oneSQL()->flushFlag(), 0);
    EXPECT_EQ(store->oneSQL()->openErrFlag(), 0);  // no dialog: the next flush tries again
    EXPECT_EQ(due(), 0);
    EXPECT_TRUE(logged("refused"));

    store->execute("DROP TRIGGER refuse");
    // No value is set again here: the differences still stand against the old last values, so this
    // flush carries out all three changes.
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"a", "2", "P"}, {"bad", "x", "P"}}));
    EXPECT_EQ(due(), 1);
}

TEST_F(Flush, AKeyedObjectIsNotWritten) {
    store->data.set("obj", Value::object({{"x", 1}})).set("ok", 1);
    // An object with keys has no text form. It is logged by its key and passed over, and the flush
    // still succeeds and writes the other keys.
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(rows(), (std::vector<std::vector<std::string>>{{"ok", "1", "P"}}));
    EXPECT_TRUE(logged("obj"));
}

TEST_F(Flush, TheTraceNamesEachWrite) {
    store->setTraceFlush(true);
    store->data.set("a", 1).set("b", 1);
    store->flush();
    // The first flush inserted both keys. This one updates "a" from 1 to 2 and deletes "b", so the
    // two flushes produce all three kinds of trace line.
    store->data.set("a", 2).set("b", Value::null());
    store->flush();
    EXPECT_TRUE(logged("【 保存 】a"));
    EXPECT_TRUE(logged("【 更新 】a"));
    EXPECT_TRUE(logged("【 削除 】b"));
}

TEST_F(Flush, ASecondPrefixSharesTheFilesWithATableOfItsOwn) {
    // The SQL layer already exists, so the new store joins it and opens no database of its own.
    // The first store stays the instance, and asking for its prefix again returns that same store.
    auto other = MySqlLite::getLocal("other", {"items"}, "ignored");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->oneSQL(), store->oneSQL());
    EXPECT_EQ(MySqlLite::getInstance(), store);
    EXPECT_EQ(MySqlLite::getLocal(kPrefix), store);
    other->data.set("k", "v");
    ASSERT_TRUE(other->flush());
    EXPECT_EQ(query(user(), "SELECT key, value FROM etc_data_other"),
              (std::vector<std::vector<std::string>>{{"k", "v"}}));
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(fs::exists(storageDir / "otherDB.db"));
    // The prefix names a table and files: anything but a plain name is refused.
    EXPECT_EQ(MySqlLite::getLocal("x; DROP TABLE etc_data_tk"), nullptr);
}

TEST(LooseEquals, NumbersTextsBooleansAndNull) {
    struct Case {
        Value a, b;
        bool equal;
    };
    // A text beside a number or a Boolean is compared as a number: "5.0" equals 5 and "1" equals
    // true, but "true" is no number and equals nothing here. Two texts compare by their
    // characters, so case counts. Null equals Value() but not 0, and arrays compare by content.
    const Case cases[] = {
        {5, "5", true},
        {"5", 5, true},
        {5, "5.0", true},
        {5, "6", false},
        {0.5, "0.5", true},
        {true, 1, true},
        {true, "1", true},
        {true, "true", false},
        {Value::null(), Value(), true},
        {Value::null(), 0, false},
        {"a", "a", true},
        {"a", "A", false},
        {Value::array({1}), Value::array({1}), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlTextForm::looseEquals(c.a, c.b), c.equal) << c.a.toString() << " vs " << c.b.toString();
}

}  // namespace
