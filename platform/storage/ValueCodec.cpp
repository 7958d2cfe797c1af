/*
 * Turns a Value tree into tagged bytes and back. encodeInto walks the tree recursively and appends
 * to one buffer; sizeOf makes the same walk but only counts, so a change to a branch of one needs
 * the matching change in the other and in Decoder. Decoder moves a single cursor through the
 * input, and the first error ends the whole walk. The public functions add what the recursion
 * leaves out: cutting a failed encoding off the output, moving the caller's offset only on
 * success, and refusing left-over bytes.
 */
#include "platform/storage/ValueCodec.h"

#include <bit>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/storage/Utf8.h"

namespace platform {
namespace {

// These numbers are the stored format, so renumbering one changes how existing data is read. kHole
// has no case in Decoder::value; array() looks for it before asking for an element.
enum Tag : std::uint8_t {
    kUndefined = 0x00,
    kNull = 0x01,
    kFalse = 0x02,
    kTrue = 0x03,
    kInteger = 0x04,
    kDouble = 0x05,
    kText = 0x06,
    kArray = 0x07,
    kObject = 0x08,
    kBytes = 0x09,
    kHole = 0x0F,
};

// Up to this magnitude a double holds every integer exactly, so the trip through int64 loses
// nothing.
constexpr double kMaxInteger = 9007199254740992.0;  // 2^53
constexpr std::uint64_t kCanonicalNaN = 0x7FF8000000000000ULL;

// NaN fails the first test and infinity the second, so callers can cast an accepted number to
// int64. -0 is refused because an integer zero has no sign and would come back as +0.
bool isCompactInteger(double d) {
    return d == std::trunc(d) && std::fabs(d) <= kMaxInteger && !(d == 0 && std::signbit(d));
}

// Gives small magnitudes small codes whatever their sign: 0, -1, 1, -2 become 0, 1, 2, 3. For a
// negative n the second operand is all ones and flips every bit of the doubled value.
std::uint64_t zigzag(std::int64_t n) {
    return (static_cast<std::uint64_t>(n) << 1) ^ static_cast<std::uint64_t>(n >> 63);
}
// The low bit carries the sign: 3 gives 1 ^ -1 = -2.
std::int64_t unzigzag(std::uint64_t z) {
    return static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
}

// Must agree with putVarint's loop. The count starts at 1 because zero still takes a byte.
std::size_t varintSize(std::uint64_t v) {
    std::size_t n = 1;
    while (v >= 0x80) v >>= 7, ++n;
    return n;
}

// 300 is written as AC 02: the low seven bits with the continuation bit set, then the remaining 2.
void putVarint(ValueCodec::Bytes& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

// Makes no UTF-8 check; both callers do that first.
void putText(ValueCodec::Bytes& out, std::string_view s) {
    putVarint(out, s.size());
    out.insert(out.end(), s.begin(), s.end());
}

// depth is the number of arrays and objects around v, 0 for the root. A false result can leave
// part of the value in out, which ValueCodec::encode cuts off.
bool encodeInto(const Value& v, ValueCodec::Bytes& out, int depth) {
    switch (v.kind()) {
        case Value::Kind::Undefined:
            out.push_back(kUndefined);
            return true;
        case Value::Kind::Null:
            out.push_back(kNull);
            return true;
        case Value::Kind::Boolean:
            out.push_back(v.asBoolean() ? kTrue : kFalse);
            return true;
        case Value::Kind::Number: {
            const double d = v.asNumber();
            if (isCompactInteger(d)) {
                out.push_back(kInteger);
                putVarint(out, zigzag(static_cast<std::int64_t>(d)));
            } else {
                out.push_back(kDouble);
                // NaN has many bit patterns; writing a single one keeps the output deterministic.
                const std::uint64_t bits = std::isnan(d) ? kCanonicalNaN : std::bit_cast<std::uint64_t>(d);
                for (int shift = 56; shift >= 0; shift -= 8)
                    out.push_back(static_cast<std::uint8_t>(bits >> shift));
            }
            return true;
        }
        case Value::Kind::Text:
            if (!isValidUtf8(v.asText())) return false;
            out.push_back(kText);
            putText(out, v.asText());
            return true;
        case Value::Kind::Array:
            // Has to allow the same nesting as the decoder, which adds 1 before comparing with >.
            // With a limit of 2, both accept containers at depths 0 and 1 and refuse one at depth
            // 2.
            if (depth >= Value::kMaxDepth) return false;
            out.push_back(kArray);
            putVarint(out, v.size());
            for (std::size_t i = 0; i < v.size(); ++i) {
                // Every slot, hole or not, takes at least one byte, and the decoder's length(1)
                // check on arrays relies on that.
                if (v.isHole(i))
                    out.push_back(kHole);
                else if (!encodeInto(v[i], out, depth + 1))
                    return false;
            }
            return true;
        case Value::Kind::Object:
            if (depth >= Value::kMaxDepth) return false;
            out.push_back(kObject);
            putVarint(out, v.size());
            // An entry takes at least two bytes, a key length and a value tag, which is the
            // minimum object() passes to length().
            for (const auto& e : v.entries()) {
                if (!isValidUtf8(e.key)) return false;
                putText(out, e.key);
                if (!encodeInto(e.value, out, depth + 1)) return false;
            }
            return true;
        case Value::Kind::Bytes: {
            const auto& b = v.asBytes();
            out.push_back(kBytes);
            putVarint(out, b.size());
            out.insert(out.end(), b.begin(), b.end());
            return true;
        }
    }
    return false;
}

// The number 300 counts as 3: a tag and two varint bytes for its zig-zag form, 600. A number
// stored as a double takes 1 + 8 = 9.
std::size_t sizeOf(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Undefined:
        case Value::Kind::Null:
        case Value::Kind::Boolean:
            return 1;
        case Value::Kind::Number: {
            const double d = v.asNumber();
            return isCompactInteger(d) ? 1 + varintSize(zigzag(static_cast<std::int64_t>(d))) : 9;
        }
        case Value::Kind::Text:
            return 1 + varintSize(v.asText().size()) + v.asText().size();
        case Value::Kind::Array: {
            std::size_t n = 1 + varintSize(v.size());
            for (std::size_t i = 0; i < v.size(); ++i) n += v.isHole(i) ? 1 : sizeOf(v[i]);
            return n;
        }
        case Value::Kind::Object: {
            std::size_t n = 1 + varintSize(v.size());
            for (const auto& e : v.entries()) n += varintSize(e.key.size()) + e.key.size() + sizeOf(e.value);
            return n;
        }
        case Value::Kind::Bytes:
            return 1 + varintSize(v.asBytes().size()) + v.asBytes().size();
    }
    return 0;
}

// Recursive descent over the input; depth is bounded by Value::kMaxDepth.
class Decoder {
  public:
    // pos must not be greater than in.size(), or the unsigned subtraction in remaining() would
    // wrap around. decode checks this first.
    Decoder(std::span<const std::uint8_t> in, std::size_t pos) : in_(in), pos_(pos) {}

    std::size_t position() const { return pos_; }

    // depth counts enclosing containers, as in encodeInto. After a failure the cursor stays
    // wherever reading stopped, so position() is meaningful only after success.
    StorageResult<Value> value(int depth) {
        if (pos_ >= in_.size()) return StorageError::EndOfFile;
        const std::uint8_t tag = in_[pos_++];
        switch (tag) {
            case kUndefined:
                return Value();
            case kNull:
                return Value(nullptr);
            case kFalse:
                return Value(false);
            case kTrue:
                return Value(true);
            case kInteger: {
                auto z = varint();
                if (!z) return z.error();
                // One comparison covers both signs: 2^53 maps to 2^54 and -2^53 to 2^54 - 1, so
                // any larger code lies outside the range.
                const std::uint64_t limit = zigzag(static_cast<std::int64_t>(kMaxInteger));
                if (z.value() > limit) return StorageError::Format;
                return Value(static_cast<double>(unzigzag(z.value())));
            }
            case kDouble: {
                // Checked once here because the loop below indexes without testing.
                if (remaining() < 8) return StorageError::EndOfFile;
                std::uint64_t bits = 0;
                for (int i = 0; i < 8; ++i) bits = (bits << 8) | in_[pos_++];
                return Value(std::bit_cast<double>(bits));
            }
            case kText: {
                auto s = text();
                if (!s) return s.error();
                return Value(std::move(s).value());
            }
            case kArray:
                return array(depth + 1);
            case kObject:
                return object(depth + 1);
            case kBytes: {
                // Once length(1) succeeds, the whole block lies inside the input, so the iterators
                // stay in range and the copy is no larger than what was left.
                auto n = length(1);
                if (!n) return n.error();
                const auto begin = in_.begin() + static_cast<std::ptrdiff_t>(pos_);
                pos_ += n.value();
                return Value::bytes(Value::ByteBlock(begin, begin + static_cast<std::ptrdiff_t>(n.value())));
            }
            default:
                return StorageError::Format;  // unknown tag, or a hole outside an array
        }
    }

  private:
    std::size_t remaining() const { return in_.size() - pos_; }

    StorageResult<std::uint64_t> varint() {
        std::uint64_t v = 0;
        for (int i = 0; i < 10; ++i) {
            if (pos_ >= in_.size()) return StorageError::EndOfFile;
            const std::uint8_t b = in_[pos_++];
            // Nine bytes supply 63 bits, so the tenth may add only one. The test also refuses a
            // tenth byte with its continuation bit set, so the loop never runs out without
            // returning.
            if (i == 9 && b > 1) return StorageError::Format;  // beyond 64 bits
            v |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) {
                // 80 00 would be a second spelling of zero; a lone 00 passes because i is 0.
                if (i > 0 && b == 0) return StorageError::Format;  // non-minimal
                return v;
            }
        }
        return StorageError::Format;
    }

    // A length or count whose items take at least minBytesEach bytes of what is left.
    StorageResult<std::size_t> length(std::size_t minBytesEach) {
        auto n = varint();
        if (!n) return n.error();
        // Dividing avoids the overflow that multiplying a huge count could cause. With 5 bytes
        // left and 2 per item, a count of 2 passes and 3 fails.
        if (n.value() > remaining() / minBytesEach) return StorageError::EndOfFile;
        return static_cast<std::size_t>(n.value());
    }

    StorageResult<std::string> text() {
        auto n = length(1);
        if (!n) return n.error();
        std::string s(reinterpret_cast<const char*>(in_.data() + pos_), n.value());
        if (!isValidUtf8(s)) return StorageError::Format;
        pos_ += n.value();
        return s;
    }

    StorageResult<Value> array(int depth) {
        if (depth > Value::kMaxDepth) return StorageError::Format;
        auto n = length(1);
        if (!n) return n.error();
        // Slots start as holes, so a hole byte only has to be skipped. The count is already
        // limited by the bytes left, which keeps this allocation in proportion to the input.
        Value out = Value::arrayOfHoles(n.value());
        for (std::size_t i = 0; i < n.value(); ++i) {
            // Only peeks: any other tag is left for value(), which also reports the end of the
            // input.
            if (pos_ < in_.size() && in_[pos_] == kHole) {
                ++pos_;
                continue;
            }
            auto item = value(depth);
            if (!item) return item.error();
            out.at(i) = std::move(item).value();
        }
        return out;
    }

    StorageResult<Value> object(int depth) {
        if (depth > Value::kMaxDepth) return StorageError::Format;
        auto n = length(2);
        if (!n) return n.error();
        Value out = Value::object();
        for (std::size_t i = 0; i < n.value(); ++i) {
            auto key = text();
            if (!key) return key.error();
            // Tested before the value is decoded, so a repeated key ends the walk without reading
            // what follows it.
            if (out.has(key.value())) return StorageError::Format;
            auto item = value(depth);
            if (!item) return item.error();
            out.set(key.value(), std::move(item).value());
        }
        return out;
    }

    // A view, not a copy: the caller's bytes must stay in place while the decoder runs.
    std::span<const std::uint8_t> in_;
    // Never passes in_.size(), because each advance follows a bounds check.
    std::size_t pos_;
};

}  // namespace

StorageResult<> ValueCodec::encode(const Value& value, Bytes& out) {
    const std::size_t before = out.size();
    if (!encodeInto(value, out, 0)) {
        // Drops only this call's bytes; whatever the caller had in out before stays.
        out.resize(before);
        return StorageError::Format;
    }
    return {};
}

StorageResult<ValueCodec::Bytes> ValueCodec::encode(const Value& value) {
    Bytes out;
    // Costs an extra walk over the tree, but the buffer then need not grow while encoding.
    out.reserve(encodedSize(value));
    if (auto r = encode(value, out); !r) return r.error();
    return out;
}

std::size_t ValueCodec::encodedSize(const Value& value) {
    return sizeOf(value);
}

StorageResult<Value> ValueCodec::decode(std::span<const std::uint8_t> input, std::size_t& offset) {
    // An offset equal to the size passes here and gets its EndOfFile from value().
    if (offset > input.size()) return StorageError::EndOfFile;
    Decoder decoder(input, offset);
    auto result = decoder.value(0);
    if (result) offset = decoder.position();
    return result;
}

StorageResult<Value> ValueCodec::decodeWhole(std::span<const std::uint8_t> input) {
    std::size_t offset = 0;
    auto result = decode(input, offset);
    if (result && offset != input.size()) return StorageError::Format;
    return result;
}

}  // namespace platform
