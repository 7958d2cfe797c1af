// The key/value table's text forms: every shape written by a flush, stored as its text and type
// code, and read back by a store built later from the same database.
#include <cmath>

#include "SqlFixture.h"

using namespace sqltest;

namespace {

// Drives the round trip from one table of shapes: each is set in a store, flushed, checked as text
// and type code in the database, and compared again after a second store has loaded it. Elements
// come back as texts or Booleans unless a vector code gives their type. The remaining tests check
// that live and last values share no array and that a row with an unknown type does not spoil the
// load.
Value arr(std::initializer_list<Value> elements) {
    return Value::array(elements);
}

// The name doubles as the key in the table. readBack differs from written where the text form
// loses something, such as the number 7 returning as "7".
struct Shape {
    const char* name;
    Value written;
    const char* vectorCode;  // "" for none
    const char* text;
    const char* type;
    Value readBack;
};

Value withHoleAt0And2() {
    Value v = Value::arrayOfHoles(3);
    v.set(1, "x");
    return v;
}

// Defined above kShapes, which uses it: globals in one file are initialised from top to bottom.
const double kNaN = std::nan("");

// A line break ends each element, or each row when arrays are nested, where a tab ends each
// element. Inside texts these separators and the backslash are escaped. A plain element among
// arrays gets the prefix \p, so "" is written as \p while an empty array is an empty line. Vector
// codes convert on writing: 2.7 becomes 2 under VI, -1 wraps to 4294967295 under VUI, and NaN
// becomes 0 under VN. Null is written as "null" in both A and VS, but only VS reads it back as
// null.
const Shape kShapes[] = {
    {"number", 7, "", "7", "P", "7"},
    {"fraction", 0.1, "", "0.1", "P", "0.1"},
    {"plain text keeps its breaks", "a\nb\tc", "", "a\nb\tc", "P", "a\nb\tc"},
    {"Boolean", false, "", "false", "P", false},
    {"array", arr({1, 2, true}), "", "1\n2\ntrue\n", "A", arr({"1", "2", true})},
    {"empty array", Value::array(), "", "", "A", Value::array()},
    {"absent elements", withHoleAt0And2(), "", "\nx\n\n", "A", arr({"", "x", ""})},
    {"missing values", arr({Value::null(), kNaN, "undefined", Value()}), "", "null\n\n\n\n", "A",
     arr({"null", "", "", ""})},
    {"separators inside texts", arr({"a\nb", "c\td", "e\\f", "\\p"}), "", "a\\nb\nc\\td\ne\\\\f\n\\\\p\n",
     "A", arr({"a\nb", "c\td", "e\\f", "\\p"})},
    {"array of arrays", arr({arr({1, 2}), arr({3})}), "", "1\t2\t\n3\t\n", "AA",
     arr({arr({"1", "2"}), arr({"3"})})},
    {"plain elements among arrays", arr({arr({1}), "plain", Value::array(), 5, ""}), "",
     "1\t\n\\pplain\n\n\\p5\n\\p\n", "AA", arr({arr({"1"}), "plain", Value::array(), "5", ""})},
    {"separators in rows", arr({arr({"a\tb", "c\nd", false})}), "", "a\\tb\tc\\nd\tfalse\t\n", "AA",
     arr({arr({"a\tb", "c\nd", false})})},
    {"int vector", arr({1, 2.7, -3, "4", Value()}), "VI", "1\n2\n-3\n4\n0\n", "VI", arr({1, 2, -3, 4, 0})},
    {"unsigned vector", arr({-1, 7}), "VUI", "4294967295\n7\n", "VUI", arr({4294967295.0, 7})},
    {"number vector", arr({0.5, kNaN, Value(), "2e3"}), "VN", "0.5\n0\n0\n2000\n", "VN",
     arr({0.5, 0, 0, 2000})},
    {"text vector", arr({"x", Value::null(), "a\nb", 5, Value()}), "VS", "x\nnull\na\\nb\n5\n\n", "VS",
     arr({"x", Value::null(), "a\nb", "5", ""})},
    {"Boolean vector", arr({true, false, 1, 0, Value()}), "VB", "true\nfalse\ntrue\nfalse\nfalse\n", "VB",
     arr({true, false, true, false, false})},
    {"empty vector", Value::array(), "VI", "", "VI", Value::array()},
    {"int vectors", arr({arr({1, 2}), arr({3}), Value::array()}), "VVI", "1\t2\t\n3\t\n\n", "VVI",
     arr({arr({1, 2}), arr({3}), Value::array()})},
    {"text vectors", arr({arr({"a", Value::null()}), "not a row"}), "VVS", "a\tnull\t\n\n", "VVS",
     arr({arr({"a", Value::null()}), Value::array()})},
    {"Boolean vectors", arr({arr({true}), arr({false, true})}), "VVB", "true\t\nfalse\ttrue\t\n", "VVB",
     arr({arr({true}), arr({false, true})})},
    {"number vectors", arr({arr({0.25, kNaN})}), "VVN", "0.25\t0\t\n", "VVN", arr({arr({0.25, 0})})},
    {"unsigned vectors", arr({arr({-2})}), "VVUI", "4294967294\t\n", "VVUI", arr({arr({4294967294.0})})},
};

class TextForms : public SqlFixture {
  protected:
    void SetUp() override {
        SqlFixture::SetUp();
        makeMaster();
    }
};

TEST_F(TextForms, RoundTripThroughTheTable) {
    auto store = startStore();
    ASSERT_NE(store, nullptr);
    for (const auto& s : kShapes) {
        store->data.set(s.name, s.written);
        // An array does not show which vector type it stands for, so the code is registered under
        // the key before the flush.
        if (*s.vectorCode) store->vectorTypes[s.name] = s.vectorCode;
    }
    ASSERT_TRUE(store->flush());

    for (const auto& s : kShapes) {
        auto row =
            query(user(), std::string("SELECT value, type FROM etc_data_tk WHERE key = '") + s.name + "'");
        ASSERT_EQ(row.size(), 1u) << s.name;
        EXPECT_EQ(row[0][0], s.text) << s.name;
        EXPECT_EQ(row[0][1], s.type) << s.name;
    }
    // The live arrays were put in order for writing.
    EXPECT_EQ(store->data["absent elements"], arr({"", "x", ""}));
    // The conversion reaches the live array as well: 2.7 is now 2 and the text "4" is the number
    // 4.
    EXPECT_EQ(store->data["int vector"], arr({1, 2, -3, 4, 0}));

    store.reset();  // the old run ends first

    store.reset();  // the old run ends first
    store = startStore();
    for (const auto& s : kShapes) {
        EXPECT_EQ(store->data[s.name], s.readBack) << s.name;
        // Live and last values start out equal after a load, which is why the flush below has
        // nothing to write.
        EXPECT_EQ(store->lastData()[s.name], s.readBack) << s.name;
        const bool vector = *s.vectorCode != 0;
        // The load fills vectorTypes from the type column, so a later flush can write the same
        // code again.
        EXPECT_EQ(store->vectorTypes.count(s.name), vector ? 1u : 0u) << s.name;
    }
    // What was read back is what is stored: a flush writes nothing.
    store->backupEXE();
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(store->oneSQL()->backUpupdFlag(), 0);
}

TEST_F(TextForms, TheLiveValueAndTheLastValueAreIndependentCopies) {
    auto store = startStore();
    store->data.set("list", arr({1, 2}));
    ASSERT_TRUE(store->flush());
    // Changes one element in place. If the last value shared this array, it would change too, and
    // the flush would see no difference and leave "1\n2\n" in the table.
    store->data.at("list").set(0, 9);
    EXPECT_EQ(store->lastData()["list"], arr({1, 2}));
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(query(user(), "SELECT value FROM etc_data_tk")[0][0], "9\n2\n");
}

TEST_F(TextForms, ARowOfAnUnknownTypeIsSkipped) {
    auto store = startStore();
    store->data.set("good", 1);
    ASSERT_TRUE(store->flush());
    // Put in behind the store's back, since no value it writes gets the type Z.
    store->execute("INSERT INTO etc_data_tk (key, value, type) VALUES ('odd', 'x', 'Z')");
    store.reset();  // the old run ends first
    store = startStore();
    // Comparing the whole object shows that 'odd' was left out entirely while the row beside it
    // still loaded. The skipped key is named in the log.
    EXPECT_EQ(store->data, Value::object({{"good", "1"}}));
    EXPECT_TRUE(logged("odd"));
}

}  // namespace
