/*
 * Pins down how JSON text becomes a Value tree and how a Value becomes JSON text again. Parsing is
 * strict: malformed, too deeply nested or out-of-range input gives an empty result, with a reason
 * in the optional error string. Writing accepts values that JSON has no form for and substitutes
 * the nearest legal text. The last test joins both directions, so a change on one side that the
 * other cannot follow shows up there.
 */
#include "platform/storage/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform {
namespace {

// Builds the text by plain repetition, so depth 2 with "[" and "]" gives "[[]]". It does not
// recurse, so the huge depths used below are no strain on the test itself.
std::string nested(int depth, const char* open, const char* close, const char* inner = "") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

TEST(Json, ParsesEveryKind) {
    auto v = parseJson(R"( {"n": 7, "f": -0.5e1, "big": 18446744073709551615, "t": true, "z": null,
                           "s": "caf\u00e9 \ud83d\ude00 \"q\"", "a": [1, [], {}], "o": {"k": "v"}} )");
    ASSERT_TRUE(v);
    EXPECT_EQ((*v)["n"], Value(7));
    EXPECT_EQ((*v)["f"].asNumber(), -5);
    // 2^64 - 1 has no exact double; the parsed text and this literal both round to 2^64.
    EXPECT_EQ((*v)["big"].asNumber(), 18446744073709551615.0);
    EXPECT_EQ((*v)["t"], Value(true));
    EXPECT_TRUE((*v)["z"].isNull());
    EXPECT_EQ((*v)["s"].asText(), "caf\xC3\xA9 \xF0\x9F\x98\x80 \"q\"");
    EXPECT_EQ((*v)["a"], Value::array({1, Value::array(), Value::object()}));
    EXPECT_EQ((*v)["o"]["k"].asText(), "v");
    EXPECT_EQ(v->keys(), (std::vector<std::string>{"n", "f", "big", "t", "z", "s", "a", "o"}));
    EXPECT_EQ(parseJson("42")->toInt(), 42);
}

TEST(Json, DuplicateKeyKeepsFirstPlaceAndLastValue) {
    auto v = parseJson(R"({"a": 1, "b": 2, "a": 3})");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->keys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ((*v)["a"].toInt(), 3);
}

TEST(Json, InvalidTextIsAnErrorResult) {
    const char* cases[] = {
        "",         "   ",          "{",           "[1,]",  "{\"a\":}",  "{'a': 1}", "nul",
        "[1] x",    "01",           "1.",          "NaN",   "Infinity",  "\"\\x\"",  "\"a\nb\"",
        "\"\xFF\"", "\"\xC0\xAF\"", "\"\\ud800\"", "[1 2]", "{\"a\" 1}", "// c\n1",  "\"unterminated",
    };
    for (const char* text : cases) {
        std::string error;
        EXPECT_FALSE(parseJson(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // The length is explicit (3 + 1 + 3 bytes) because a plain C string would end at the NUL and
    // leave the valid text "[1]".
    EXPECT_FALSE(parseJson(std::string("[1]\0[2]", 7)));
    // Syntactically correct, but larger than a double can hold; it is refused instead of turning
    // into infinity.
    EXPECT_FALSE(parseJson("1e400"));
}

TEST(Json, NestingIsLimited) {
    EXPECT_TRUE(parseJson(nested(Value::kMaxDepth, "[", "]")));
    // Only containers count as levels: the number inside the innermost object does not push the
    // text over the limit.
    EXPECT_TRUE(parseJson(nested(Value::kMaxDepth, "{\"k\":", "}", "1")));
    EXPECT_FALSE(parseJson(nested(Value::kMaxDepth + 1, "{\"k\":", "}", "1")));
    std::string error;
    EXPECT_FALSE(parseJson(nested(Value::kMaxDepth + 1, "[", "]"), &error));
    EXPECT_NE(error.find("nesting"), std::string::npos) << error;
    // Depths that would exhaust the stack if the parser recursed without a limit; the second text
    // never closes a bracket.
    EXPECT_FALSE(parseJson(nested(200000, "[", "]")));
    EXPECT_FALSE(parseJson(std::string(100000, '[')));
}

TEST(Json, WritesCompactDeterministicText) {
    Value v = Value::object();
    v.set("int", 7).set("half", 0.5).set("big", 1e21).set("neg0", -0.0).set("nan", std::nan(""));
    v.set("inf", std::numeric_limits<double>::infinity()).set("t", true).set("z", nullptr);
    // An undefined member is left out of the object altogether, while undefined and holes inside
    // an array become null so that later elements keep their index.
    v.set("skip", Value()).set("s", "a\"b\\c\n\x01\xC3\xA9");
    Value a = Value::array({1, Value()});
    a.resize(3);
    v.set("a", a).set("bytes", Value::bytes({0, 255}));
    v.set("o", Value::object({{"k", Value::array()}}));
    EXPECT_EQ(toJson(v),
              R"({"int":7,"half":0.5,"big":1e+21,"neg0":0,"nan":null,"inf":null,"t":true,"z":null,)"
              R"("s":"a\"b\\c\n\u0001)"
              "\xC3\xA9"
              R"(","a":[1,null,null],"bytes":[0,255],"o":{"k":[]}})");
    EXPECT_EQ(toJson(Value()), "null");
    // A byte that is not valid UTF-8 is written as U+FFFD, so the output stays valid text.
    EXPECT_EQ(toJson(Value("\xFF")), "\"\xEF\xBF\xBD\"");
}

TEST(Json, RoundTrip) {
    const char* texts[] = {
        R"({"cross_param":{"url":"http://x/y?a=1&b=2","list":[1,2.5,-3e-7,"s",true,false,null]},"n":123456789012})",
        R"([[],[[]],{"":{"":""}}])",
        R"("\u65e5\u672c")",
    };
    for (const char* text : texts) {
        auto first = parseJson(text);
        ASSERT_TRUE(first) << text;
        auto second = parseJson(toJson(*first));
        ASSERT_TRUE(second) << toJson(*first);
        EXPECT_EQ(*first, *second);
        // Comparing the text as well catches a changed key order, which Value equality ignores.
        EXPECT_EQ(toJson(*first), toJson(*second));
    }
    EXPECT_EQ(toJson(*parseJson(R"({ "a" : [ 1 , 2 ] })")), R"({"a":[1,2]})");
}

}  // namespace
}  // namespace platform
