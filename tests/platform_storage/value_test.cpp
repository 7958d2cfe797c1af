/*
 * Describes how a Value converts, how its tree is read and changed, and when two trees are equal.
 * Conversions follow ECMAScript rules: numbers wrap to 32 bits, text is parsed as a number, and
 * arrays convert through their joined text. Reading with [] never changes the tree and gives
 * undefined for whatever is absent, while at, set and push create or replace containers as needed.
 * Copies are independent at every level. A hole in an array reads as undefined but remains a
 * separate state, which isHole, equality and resizing must respect.
 */
#include "platform/storage/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

Value holeyArray() {
    Value a = Value::arrayOfHoles(3);
    a.set(1, 5);
    return a;  // [hole, 5, hole]
}

struct IntCase {
    const char* label;
    Value value;
    std::int32_t expected;
};

TEST(ValueConversion, IntegerConversion) {
    // The fraction is dropped first, then the number is taken modulo 2^32 and read as signed: 2^32
    // + 5 gives 5 and 2^32 - 1 gives -1. NaN and the infinities give 0, and so does text that is
    // not a number. The expected -2^31 is written as a subtraction because 2147483648 alone does
    // not fit a 32-bit int.
    const IntCase cases[] = {
        {"undefined", Value(), 0},
        {"null", Value(nullptr), 0},
        {"NaN", Value(kNaN), 0},
        {"+inf", Value(kInf), 0},
        {"-inf", Value(-kInf), 0},
        {"3.7 truncates", Value(3.7), 3},
        {"-3.7 truncates toward zero", Value(-3.7), -3},
        {"2^31 wraps", Value(2147483648.0), -2147483647 - 1},
        {"2^32 + 5 wraps", Value(4294967301.0), 5},
        {"2^32 - 1 wraps to -1", Value(4294967295.0), -1},
        {"-2^32 - 3 wraps", Value(-4294967299.0), -3},
        {"1e20", Value(1e20), 1661992960},
        {"text 12", Value("12"), 12},
        {"text abc", Value("abc"), 0},
        {"empty text", Value(""), 0},
        {"spaced text", Value(" 7 "), 7},
        {"hex text", Value("0x10"), 16},
        {"text null", Value("null"), 0},
        {"text -3.9", Value("-3.9"), -3},
        {"text 1e3", Value("1e3"), 1000},
        {"true", Value(true), 1},
        {"false", Value(false), 0},
        {"array of one", Value::array({5}), 5},
        {"keyed object", Value::object({{"a", 1}}), 0},
        {"hole read", holeyArray()[0], 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.toInt(), c.expected) << c.label;
    // The same 32 bits read as unsigned, so -1 becomes 2^32 - 1.
    EXPECT_EQ(Value(-1).toUint(), 4294967295u);
}

struct NumberCase {
    const char* text;
    double expected;  // NaN means NaN
};

TEST(ValueConversion, TextToNumber) {
    // Surrounding white space is ignored, but one stray character spoils the whole text. Hex takes
    // either case of x and no sign, and leading zeros do not mean octal. "inf" and "nan" give NaN
    // although the C library's strtod would accept them as names. Too large gives infinity and too
    // small gives 0, while "0.000e999" is 0 because its digits are all zero, whatever the
    // exponent.
    const NumberCase cases[] = {
        {"", 0},           {"   ", 0},         {"abc", kNaN},        {" 12.5\n", 12.5},
        {"0x1F", 31},      {"0X1f", 31},       {"0x", kNaN},         {"-0x10", kNaN},
        {"0x1g", kNaN},    {"Infinity", kInf}, {"-Infinity", -kInf}, {"+5", 5},
        {".5", 0.5},       {"5.", 5},          {"-.5e1", -5},        {"1e400", kInf},
        {"-1e400", -kInf}, {"1e-400", 0},      {"0.000e999", 0},     {"1e", kNaN},
        {"e5", kNaN},      {".", kNaN},        {"inf", kNaN},        {"nan", kNaN},
        {"1,5", kNaN},     {"1 2", kNaN},      {"null", kNaN},       {"007", 7},
        {"\t-42\r", -42},  {"+-1", kNaN},
    };
    for (const auto& c : cases) {
        const double got = Value::parseNumber(c.text);
        // NaN is not equal to itself as a double, so it needs its own check.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << '"' << c.text << "\" gave " << got;
        else
            EXPECT_EQ(got, c.expected) << '"' << c.text << '"';
    }
}

TEST(ValueConversion, ToNumberByKind) {
    EXPECT_TRUE(std::isnan(Value().toNumber()));
    EXPECT_EQ(Value(nullptr).toNumber(), 0);
    EXPECT_EQ(Value(true).toNumber(), 1);
    EXPECT_EQ(Value("").toNumber(), 0);
    EXPECT_TRUE(std::isnan(Value("x").toNumber()));
    // An array goes through its text: an empty one gives "" and so 0, while [1, 2] gives "1,2",
    // which is not a number.
    EXPECT_EQ(Value::array().toNumber(), 0);
    EXPECT_TRUE(std::isnan(Value::array({1, 2}).toNumber()));
    EXPECT_TRUE(std::isnan(Value::object().toNumber()));
}

TEST(ValueConversion, NumberToText) {
    // Uses the fewest digits that read back as the same double. Plain decimals run from 1e-6 up
    // to, but not including, 1e21, padded with zeros where needed; outside that range comes an
    // exponent, with a plus sign when positive and no leading zeros. Negative zero loses its sign.
    const std::pair<double, const char*> cases[] = {
        {7, "7"},
        {0.5, "0.5"},
        {-7.25, "-7.25"},
        {100, "100"},
        {123.456, "123.456"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e21, "1e+21"},
        {1e20, "100000000000000000000"},
        {123456789012345680000.0, "123456789012345680000"},
        {1.7e12, "1700000000000"},
        {9007199254740992.0, "9007199254740992"},
        {1e-6, "0.000001"},
        {1.5e-6, "0.0000015"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {-1e21, "-1e+21"},
        {kNaN, "NaN"},
        {-0.0, "0"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
    };
    for (const auto& [number, text] : cases) EXPECT_EQ(Value::numberToString(number), text) << text;
    // Shortest round trip: the text reads back as the same double.
    for (double d : {0.1, 1.0 / 3, 2.0 / 3 * 1e-10, 12345.678901234567, 4.35, 1e300 / 7})
        EXPECT_EQ(Value::parseNumber(Value::numberToString(d)), d) << Value::numberToString(d);
}

TEST(ValueConversion, ToStringByKind) {
    // Null, undefined and the hole at index 5 each leave an empty place between commas, and the
    // inner array is joined without brackets. The text therefore has eight parts although the
    // array has seven elements.
    Value mixed = Value::array({1, "a", nullptr, Value(), Value::array({2, 3})});
    mixed.resize(6);  // trailing hole
    mixed.push(true);
    const std::pair<Value, const char*> cases[] = {
        {Value(), "undefined"},
        {Value(nullptr), "null"},
        {Value(true), "true"},
        {Value(false), "false"},
        {Value(7), "7"},
        {Value("text"), "text"},
        {mixed, "1,a,,,2,3,,true"},
        {holeyArray(), ",5,"},
        {Value::array(), ""},
        {Value::object({{"a", 1}}), "[object Object]"},
        {Value::bytes({'h', 'i'}), "hi"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(value.toString(), text);
}

TEST(ValueConversion, Truthiness) {
    // Only undefined, null, false, zero of either sign, NaN and empty text are false. Text is
    // judged by its length and not its content, so "0" and "false" are true, and containers are
    // true even when empty.
    const std::pair<Value, bool> cases[] = {
        {Value(), false},         {Value(nullptr), false}, {Value(false), false},   {Value(0), false},
        {Value(-0.0), false},     {Value(kNaN), false},    {Value(""), false},      {Value(true), true},
        {Value(0.1), true},       {Value(-1), true},       {Value(kInf), true},     {Value("0"), true},
        {Value("false"), true},   {Value::array(), true},  {Value::object(), true}, {Value::bytes({}), true},
        {holeyArray()[0], false},
    };
    for (const auto& [value, truthy] : cases) EXPECT_EQ(value.toBoolean(), truthy) << value.toString();
}

TEST(ValueTree, CopyIsDeep) {
    Value original = Value::object({{"list", Value::array({1, Value::object({{"k", "v"}})})}, {"n", 1}});
    Value copy = original;
    // Changes the copy at three depths; a branch shared between the two trees would show in the
    // original.
    copy.at("list").at(1).set("k", "changed");
    copy.at("list").push(2);
    copy.set("n", 2);
    EXPECT_EQ(original["list"][1]["k"].asText(), "v");
    EXPECT_EQ(original["list"].size(), 2u);
    EXPECT_EQ(original["n"].toInt(), 1);

    Value assigned;
    // Assignment is checked apart from copy construction, and this time the original is the side
    // that changes afterwards.
    assigned = original;
    original.at("list").at(0) = "x";
    EXPECT_EQ(assigned["list"][0].toInt(), 1);
    EXPECT_EQ(copy["list"][1]["k"].asText(), "changed");
}

TEST(ValueTree, NestedReadsAreSafe) {
    const Value record = Value::object(
        {{"clear_data", Value::array({Value(), Value::array({0, 3})})}, {"n", 5}, {"s", "text"}});
    EXPECT_EQ(record["clear_data"][1][1].toInt(), 3);
    // A missing step gives undefined, which can be indexed again, so a long path needs no check at
    // each level.
    EXPECT_TRUE(record["missing"]["deeper"][7]["x"].isUndefined());
    EXPECT_TRUE(record["n"]["k"][0].isUndefined());        // a number is no container
    EXPECT_TRUE(record["s"][0].isUndefined());             // nor is a text
    EXPECT_TRUE(record["clear_data"]["1"].isUndefined());  // an array has no keys
    EXPECT_TRUE(record[0].isUndefined());                  // an object has no indexes
    EXPECT_TRUE(record["clear_data"][99].isUndefined());
    // The largest possible index: a bounds check written as index + 1 <= size would wrap to 0 and
    // let it through.
    EXPECT_TRUE(record["clear_data"][static_cast<std::size_t>(-1)].isUndefined());
    EXPECT_EQ(record["missing"][2].toInt(), 0);
}

TEST(ValueTree, MutableAccessCreatesContainers) {
    Value record;
    // The argument picks the container: a key turns the undefined record into an object, and an
    // index makes an array. Index 3 gives a length of 4 with holes at 0 to 2.
    record.at("clear_data").at(3).at(2) = 3;
    ASSERT_TRUE(record.isObject());
    const Value& world = record["clear_data"];
    ASSERT_TRUE(world.isArray());
    EXPECT_EQ(world.size(), 4u);
    EXPECT_TRUE(world.isHole(0));
    EXPECT_TRUE(world[0].isUndefined());
    EXPECT_EQ(record["clear_data"][3][2].toInt(), 3);
    EXPECT_TRUE(record["clear_data"][3].isHole(1));

    // A value of the wrong kind is replaced.
    Value n = 5;
    n.set("k", 1);
    EXPECT_TRUE(n.isObject());
    // The object made by set gives way to a new array, since push has no meaning for keys.
    n.push(1);
    EXPECT_TRUE(n.isArray());
}

TEST(ValueTree, HolesAreKeptAndDistinctFromUndefined) {
    Value a = Value::array();
    a.resize(3);
    // Storing undefined fills the place, so index 1 is no longer a hole even though it reads the
    // same as its neighbours.
    a.set(1, Value());
    EXPECT_TRUE(a.isHole(0));
    EXPECT_FALSE(a.isHole(1));
    EXPECT_TRUE(a[1].isUndefined());
    a.setHole(1);
    EXPECT_TRUE(a.isHole(1));
    // Setting a hole past the end still grows the array, here from 3 to 6 elements.
    a.setHole(5);
    EXPECT_EQ(a.size(), 6u);
    EXPECT_TRUE(a.isHole(5));
    a.at(0);  // touching a hole makes it a stored undefined
    EXPECT_FALSE(a.isHole(0));
    a.resize(1);
    EXPECT_EQ(a.size(), 1u);

    Value withHole = Value::arrayOfHoles(1);
    Value withUndefined = Value::array({Value()});
    // Equality has to tell the two apart, or a round-trip check could not notice a hole turning
    // into undefined.
    EXPECT_NE(withHole, withUndefined);
}

TEST(ValueTree, KeysKeepInsertionOrder) {
    // Past the size at which objects add a hash index, lookups and removal must stay right.
    Value o = Value::object();
    // Inserts from k40 down to k1, so neither alphabetical nor numeric sorting could pass for
    // insertion order.
    for (int i = 40; i > 0; --i) o.set("k" + std::to_string(i), i);
    o.set("k20", -20);  // an existing key keeps its place
    // Removing the second entry moves k38 from position 2 to 1 and shifts all later ones too, so
    // positions kept in an index must follow.
    EXPECT_TRUE(o.remove("k39"));
    EXPECT_FALSE(o.remove("k39"));
    auto keys = o.keys();
    ASSERT_EQ(keys.size(), 39u);
    EXPECT_EQ(keys.front(), "k40");
    EXPECT_EQ(keys[1], "k38");
    EXPECT_EQ(keys.back(), "k1");
    EXPECT_EQ(o["k20"].toInt(), -20);
    EXPECT_EQ(o["k38"].toInt(), 38);
    EXPECT_FALSE(o.has("k39"));
    // Looks up every key that is left, because a stale position would return a neighbour's value.
    for (int i = 1; i <= 40; ++i) {
        if (i == 39) continue;
        EXPECT_EQ(o["k" + std::to_string(i)].toInt(), i == 20 ? -20 : i);
    }
    ASSERT_EQ(o.entries().size(), 39u);
    EXPECT_EQ(o.entries()[0].key, "k40");
}

TEST(ValueTree, AssigningAChildToItsParent) {
    Value v = Value::object({{"child", Value::array({1, Value::object({{"x", 2}})})}});
    // The source lives inside the value being overwritten, so it must be taken out before the old
    // tree is released. The move below has the same hazard.
    v = v["child"];
    ASSERT_TRUE(v.isArray());
    EXPECT_EQ(v[1]["x"].toInt(), 2);
    v = std::move(v.at(1));
    EXPECT_EQ(v["x"].toInt(), 2);
    // The argument is the object being changed. It is stored as a copy, so the tree contains an
    // earlier state of itself and not a cycle.
    v.set("self", v);
    EXPECT_EQ(v["self"]["x"].toInt(), 2);
}

TEST(ValueTree, DeepEquality) {
    // NaN equals NaN here, unlike plain doubles, so trees that contain it can be compared. Kinds
    // are never converted: 1 differs from "1" and from true.
    EXPECT_EQ(Value(kNaN), Value(kNaN));
    EXPECT_EQ(Value(0.0), Value(-0.0));
    EXPECT_NE(Value(1), Value("1"));
    EXPECT_NE(Value(), Value(nullptr));
    EXPECT_NE(Value(true), Value(1));
    // Objects are compared by key whatever their order, while the order of array elements counts.
    EXPECT_EQ(Value::object({{"a", 1}, {"b", 2}}), Value::object({{"b", 2}, {"a", 1}}));
    EXPECT_NE(Value::object({{"a", 1}}), Value::object({{"a", 1}, {"b", 2}}));
    EXPECT_NE(Value::array({1, 2}), Value::array({2, 1}));
    EXPECT_EQ(Value::bytes({1, 2}), Value::bytes({1, 2}));
    EXPECT_NE(Value::bytes({1, 2}), Value::array({1, 2}));
    EXPECT_EQ(holeyArray(), holeyArray());
}

// The as... accessors do not convert as the to... methods do: asNumber on the text "5" gives NaN
// and not 5. The wrong kind yields empty text, NaN, false or no bytes.
TEST(ValueTree, PayloadAccessorsOfTheWrongKind) {
    EXPECT_EQ(Value(5).asText(), "");
    EXPECT_TRUE(std::isnan(Value("5").asNumber()));
    EXPECT_FALSE(Value(1).asBoolean());
    EXPECT_TRUE(Value("x").asBytes().empty());
    // size counts the elements of containers and bytes values; a text reports 0 whatever its
    // length.
    EXPECT_EQ(Value("abc").size(), 0u);
    EXPECT_EQ(Value::bytes({1, 2, 3}).size(), 3u);
}

}  // namespace
}  // namespace platform
