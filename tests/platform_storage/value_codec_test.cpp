/*
 * Fixes the binary form of a Value: a tag byte followed by a payload, with lengths and counts as
 * variable-length integers. Encoding appends to a buffer, and decoding reads one value at an
 * offset and moves the offset only on success, so values can be stored back to back. Input that
 * stops too early is reported as EndOfFile and input that can never be valid as Format. The
 * encoder refuses what the decoder would reject, and each accepted value has a single byte form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/storage/ValueCodec.h"

namespace platform {
namespace {

using Bytes = ValueCodec::Bytes;

// Uses EXPECT because ASSERT needs a void function; after a failure the caller goes on with empty
// bytes.
Bytes encoded(const Value& v) {
    auto r = ValueCodec::encode(v);
    EXPECT_TRUE(r) << v.toString();
    return r ? r.value() : Bytes{};
}

// Wraps the number 1 in depth arrays, so depth 2 gives [[1]]. The number itself adds no level.
Value nestedArrays(int depth) {
    Value v = 1;
    for (int i = 0; i < depth; ++i) v = Value::array({v});
    return v;
}

// A record shaped like the game's save data: keyed object of numbers, texts and holey arrays.
Value sampleRecord() {
    Value r = Value::object();
    r.set("savelastIterator", 12).set("used_mfo_version_no_logx", "1.0.6").set("reward_time", 1.7e12 + 0.25);
    Value& clear = r.at("clear_data");
    // Both loops start at 1, so index 0 stays a hole in the outer list and in each inner one;
    // clear_data[3][2] becomes 6.
    for (int w = 1; w <= 3; ++w)
        for (int s = 1; s <= 2; ++s) clear.at(w).at(s) = w * s;
    r.at("last_login") = nullptr;
    r.set("flags", Value::array({true, false, Value(), -0.0, std::nan("")}));
    r.set("png", Value::bytes({0x89, 'P', 'N', 'G', 0, 0xFF}));
    r.set("名前", "日本語テキスト");
    r.set("nested", Value::object({{"o", Value::object({{"", Value::array()}})}}));
    return r;
}

TEST(ValueCodec, EveryKindRoundTrips) {
    const double inf = std::numeric_limits<double>::infinity();
    Value holes = Value::arrayOfHoles(4);
    holes.set(1, 7);
    // The values sit on the edges of the number forms. Whole numbers up to 2^53 in size fit the
    // integer form; 9007199254740994 is the next double above that and has to use the eight-byte
    // form, as do fractions, infinities and NaN.
    const Value cases[] = {
        Value(),
        Value(nullptr),
        Value(true),
        Value(false),
        Value(0),
        Value(-1),
        Value(127),
        Value(128),
        Value(9007199254740992.0),
        Value(-9007199254740992.0),
        Value(9007199254740994.0),
        Value(0.1),
        Value(-1e300),
        Value(5e-324),
        Value(inf),
        Value(-inf),
        Value(std::nan("")),
        Value(""),
        Value("日本語"),
        Value(std::string(300, 'x')),
        Value::array(),
        holes,
        Value::arrayOfHoles(2),
        Value::object(),
        Value::bytes({}),
        Value::bytes(Bytes(1000, 0xAB)),
        sampleRecord(),
        nestedArrays(Value::kMaxDepth - 1),
    };
    for (const Value& v : cases) {
        const Bytes bytes = encoded(v);
        EXPECT_EQ(bytes.size(), ValueCodec::encodedSize(v));
        auto back = ValueCodec::decodeWhole(bytes);
        ASSERT_TRUE(back) << v.toString();
        // Value equality treats NaN as equal to itself, which makes this check possible, but it
        // ignores the sign of zero and the order of keys. The byte comparison and the two checks
        // after the loop cover those.
        EXPECT_EQ(back.value(), v) << v.toString();
        EXPECT_EQ(encoded(back.value()), bytes);  // deterministic
    }
    // -0 keeps its sign, key order is kept.
    EXPECT_TRUE(std::signbit(ValueCodec::decodeWhole(encoded(Value(-0.0))).value().asNumber()));
    EXPECT_EQ(ValueCodec::decodeWhole(encoded(sampleRecord())).value().keys(), sampleRecord().keys());
}

TEST(ValueCodec, LayoutIsFixed) {
    // Files written by earlier builds must stay readable: the bytes are part of the format.
    Value holeThenTrue = Value::arrayOfHoles(1);
    holeThenTrue.push(true);
    // Integers are zigzag coded, then split into 7-bit groups with the lowest first: 300 becomes
    // 600 = 4 * 128 + 88, giving D8 04. Doubles are stored with the high byte first. -0.0 takes
    // the double form because the integer form has no negative zero. Object keys carry a length
    // but no tag, since they are always text.
    const std::pair<Value, Bytes> cases[] = {
        {Value(), {0x00}},
        {Value(nullptr), {0x01}},
        {Value(false), {0x02}},
        {Value(true), {0x03}},
        {Value(1), {0x04, 0x02}},
        {Value(-1), {0x04, 0x01}},
        {Value(300), {0x04, 0xD8, 0x04}},
        {Value(0.5), {0x05, 0x3F, 0xE0, 0, 0, 0, 0, 0, 0}},
        {Value(-0.0), {0x05, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {Value("ab"), {0x06, 0x02, 'a', 'b'}},
        {holeThenTrue, {0x07, 0x02, 0x0F, 0x03}},
        {Value::object({{"a", 0}}), {0x08, 0x01, 0x01, 'a', 0x04, 0x00}},
        {Value::bytes({7, 8}), {0x09, 0x02, 7, 8}},
    };
    for (const auto& [value, bytes] : cases) EXPECT_EQ(encoded(value), bytes) << value.toString();
}

TEST(ValueCodec, EveryTruncationIsEndOfFile) {
    const Bytes bytes = encoded(sampleRecord());
    // Tries every proper prefix, from no bytes at all to all but the last. None may pass as a
    // complete value or be called malformed.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        std::size_t offset = 0;
        auto r = ValueCodec::decode(std::span(bytes).first(cut), offset);
        ASSERT_FALSE(r) << "cut at " << cut;
        EXPECT_EQ(r.error(), StorageError::EndOfFile) << "cut at " << cut;
        // A failed decode leaves the offset at the start of the value, so a caller can try again
        // from there.
        EXPECT_EQ(offset, 0u);
    }
}

TEST(ValueCodec, SeveralValuesFollowEachOther) {
    const Value values[] = {sampleRecord(), Value(nullptr), Value("second"), Value::bytes({1})};
    Bytes stream;
    // Appends to the stream instead of replacing it, which is what puts the values back to back.
    for (const Value& v : values) ASSERT_TRUE(ValueCodec::encode(v, stream));
    std::size_t offset = 0;
    for (const Value& v : values) {
        auto r = ValueCodec::decode(stream, offset);
        ASSERT_TRUE(r);
        EXPECT_EQ(r.value(), v);
    }
    EXPECT_EQ(offset, stream.size());
    EXPECT_EQ(ValueCodec::decode(stream, offset).error(), StorageError::EndOfFile);
    EXPECT_EQ(ValueCodec::decodeWhole(stream).error(), StorageError::Format);  // bytes after the first
}

struct BadInput {
    const char* label;
    Bytes bytes;
    StorageError expected;
};

// Returns times copies of unit followed by tail. With unit {07, 01}, an array of one element, it
// builds nesting of any depth without recursion.
Bytes repeat(Bytes unit, std::size_t times, Bytes tail = {}) {
    Bytes out;
    for (std::size_t i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

TEST(ValueCodec, HostileInputFailsCleanly) {
    const Bytes hugeVarint = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};  // about 2^63
    auto with = [](Bytes head, const Bytes& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // A length larger than the rest of the input is EndOfFile, so it has to be checked against the
    // bytes left before memory is reserved for it. An object entry takes at least two bytes, a key
    // length and a value tag, so a count of 2 with two bytes left cannot be met. In the 64-bit
    // case nine FF bytes fill 63 bits and the tenth may add only 1; 2 would be bit 64. 80 00
    // spells zero in two bytes and is refused because 00 already does.
    const BadInput cases[] = {
        {"empty input", {}, StorageError::EndOfFile},
        {"huge text length", with({0x06}, hugeVarint), StorageError::EndOfFile},
        {"huge array length", with({0x07}, hugeVarint), StorageError::EndOfFile},
        {"huge object count", with({0x08}, hugeVarint), StorageError::EndOfFile},
        {"huge byte length", with({0x09}, hugeVarint), StorageError::EndOfFile},
        {"length just past the end", {0x06, 0x03, 'a', 'b'}, StorageError::EndOfFile},
        {"object count needing more than is left", {0x08, 0x02, 0x00, 0x00}, StorageError::EndOfFile},
        {"varint longer than 10 bytes", with({0x04}, repeat({0x80}, 10, {0x01})), StorageError::Format},
        {"varint beyond 64 bits", with({0x06}, repeat({0xFF}, 9, {0x02})), StorageError::Format},
        {"non-minimal varint", {0x04, 0x80, 0x00}, StorageError::Format},
        {"integer beyond 2^53", {0x04, 0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x40}, StorageError::Format},
        {"unknown tag", {0x0A}, StorageError::Format},
        {"tag 0xFF", {0xFF, 0x00}, StorageError::Format},
        {"hole at top level", {0x0F}, StorageError::Format},
        {"hole as object value", {0x08, 0x01, 0x01, 'a', 0x0F}, StorageError::Format},
        {"invalid UTF-8 text", {0x06, 0x01, 0xFF}, StorageError::Format},
        {"surrogate in text", {0x06, 0x03, 0xED, 0xA0, 0x80}, StorageError::Format},
        {"overlong UTF-8 key", {0x08, 0x01, 0x02, 0xC0, 0xAF, 0x00}, StorageError::Format},
        {"duplicate key", {0x08, 0x02, 0x01, 'a', 0x00, 0x01, 'a', 0x01}, StorageError::Format},
        {"nesting one too deep", repeat({0x07, 0x01}, Value::kMaxDepth + 1, {0x00}), StorageError::Format},
        {"very deep nesting", repeat({0x07, 0x01}, 100000, {0x00}), StorageError::Format},
        {"deep objects", repeat({0x08, 0x01, 0x00}, 100000, {0x00}), StorageError::Format},
    };
    for (const auto& c : cases) {
        std::size_t offset = 0;
        auto r = ValueCodec::decode(c.bytes, offset);
        ASSERT_FALSE(r) << c.label;
        EXPECT_EQ(r.error(), c.expected) << c.label;
        EXPECT_EQ(offset, 0u) << c.label;
    }
    // The deepest accepted nesting, for contrast with the case above.
    EXPECT_TRUE(ValueCodec::decodeWhole(repeat({0x07, 0x01}, Value::kMaxDepth, {0x00})));
    // The offset lies beyond the single input byte. Computing size minus offset without a check
    // would wrap around to a huge unsigned count.
    std::size_t past = 5;
    EXPECT_EQ(ValueCodec::decode(Bytes{0x00}, past).error(), StorageError::EndOfFile);
}

TEST(ValueCodec, RefusesValuesItCouldNotReadBack) {
    Value badKey = Value::object();
    badKey.set("\xFF", 1);
    // "\xC3" starts a two-byte character that never ends. The last value has kMaxDepth arrays
    // inside an object inside an array, so it is two levels too deep only if both kinds of
    // container are counted together.
    for (const Value& v : {Value("\xC3"), badKey, nestedArrays(Value::kMaxDepth + 1),
                           Value::array({Value::object({{"k", nestedArrays(Value::kMaxDepth)}})})}) {
        // The byte already in the buffer shows that a refusal leaves nothing behind, even when the
        // bad part lies deep inside a value that started out well.
        Bytes out = {0xAA};
        auto r = ValueCodec::encode(v, out);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), StorageError::Format);
        EXPECT_EQ(out, Bytes{0xAA});  // unchanged
    }
}

}  // namespace
}  // namespace platform
