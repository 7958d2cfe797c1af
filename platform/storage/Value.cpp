/*
 * Implements a dynamically typed value as a tag, a double and a variant payload, which must always
 * change together. Reads go through arrayData() and objectData(), which give null for other kinds,
 * so a miss ends in one shared undefined value. Writes go through makeArray() and makeObject(),
 * which first turn the value into the container needed. Conversions build on each other: toInt()
 * uses toNumber(), which parses text and sends arrays through toString(). Holes are ordinary slots
 * with their own tag, which kind() reports as undefined.
 */
#include "platform/storage/Value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>

namespace platform {

struct Value::ArrayData {
    std::vector<Value> items;
};

// Entries keep insertion order; a hash index speeds up lookups once an object is large.
struct Value::ObjectData {
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    // Below this count the index stays empty, and an empty index is what tells find() to scan the
    // entries.
    static constexpr std::size_t kIndexFrom = 16;

    std::vector<ObjectEntry> entries;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index;

    const ObjectEntry* find(std::string_view key) const {
        // A non-empty index covers every entry, so a miss here is final and needs no scan.
        if (!index.empty()) {
            auto it = index.find(key);
            return it == index.end() ? nullptr : &entries[it->second];
        }
        for (const auto& e : entries)
            if (e.key == key) return &e;
        return nullptr;
    }
    ObjectEntry* find(std::string_view key) {
        return const_cast<ObjectEntry*>(static_cast<const ObjectData*>(this)->find(key));
    }
    // Does not look for an existing key; the caller must have done so, or the object would hold
    // the key twice.
    ObjectEntry& add(std::string_view key, Value value) {
        entries.push_back(ObjectEntry{std::string(key), std::move(value)});
        // A live index just gains the new position. Otherwise the 16th entry triggers the first
        // full build, which also picks up the 15 before it.
        if (!index.empty())
            index.emplace(entries.back().key, entries.size() - 1);
        else if (entries.size() >= kIndexFrom)
            rebuildIndex();
        return entries.back();
    }
    // Also the way back to scanning: when a removal leaves 15 entries, the index is cleared and
    // not refilled.
    void rebuildIndex() {
        index.clear();
        if (entries.size() < kIndexFrom) return;
        for (std::size_t i = 0; i < entries.size(); ++i) index.emplace(entries[i].key, i);
    }
};

namespace {

constexpr double kTwo32 = 4294967296.0;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Magnitude class of a decimal literal that from_chars found out of range: positive means it
// overflowed, otherwise it underflowed.
long long decimalMagnitude(std::string_view mantissa, long long exponent) {
    // Power of ten of the first significant digit, counted so that the mantissa is 0.d... times
    // 10^position: "1" gives 1 and "0.001" gives -2.
    long long position = 0;
    std::size_t i = 0;
    while (i < mantissa.size() && mantissa[i] == '0') ++i;
    if (i < mantissa.size() && isDigit(mantissa[i])) {
        while (i < mantissa.size() && isDigit(mantissa[i])) ++position, ++i;
    } else if (i < mantissa.size() && mantissa[i] == '.') {
        ++i;
        while (i < mantissa.size() && mantissa[i] == '0') --position, ++i;
    }
    // For "1e400" this is 1 + 400 = 401, an overflow; for "0.001e-400" it is -2 - 400 = -402, an
    // underflow.
    return position + exponent;
}

// Accepts no sign, since parseNumber has already removed one; "--1" therefore arrives as "-1" and
// gives NaN.
double parseDecimal(std::string_view s) {
    // Grammar check first: from_chars accepts forms ("inf", "nan", hex floats) that must give NaN.
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, "." and "e5"
    // do not.
    if (digits == 0) return std::numeric_limits<double>::quiet_NaN();
    const std::size_t mantissaEnd = i;
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
        if (i == s.size()) return std::numeric_limits<double>::quiet_NaN();
        while (i < s.size() && isDigit(s[i])) {
            // The cap keeps a long run of exponent digits from overflowing; the result is used
            // only for the sign of the magnitude.
            exponent = std::min(exponent * 10 + (s[i] - '0'), 1'000'000'000LL);
            ++i;
        }
        if (negative) exponent = -exponent;
    }
    if (i != s.size()) return std::numeric_limits<double>::quiet_NaN();
    double value = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // from_chars reports overflow and underflow with the same code and leaves value untouched, so
    // the literal itself has to tell them apart.
    if (ec == std::errc::result_out_of_range)
        return decimalMagnitude(s.substr(0, mantissaEnd), exponent) > 0
                   ? std::numeric_limits<double>::infinity()
                   : 0.0;
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::numeric_limits<double>::quiet_NaN();
    return value;
}

}  // namespace

// ---- construction, copy, move ----

Value::Value() noexcept = default;
Value::Value(std::nullptr_t) noexcept : tag_(Tag::Null) {}
Value::Value(bool boolean) noexcept : tag_(Tag::Boolean), number_(boolean ? 1 : 0) {}
Value::Value(double number, NumberTag) noexcept : tag_(Tag::Number), number_(number) {}
Value::Value(HoleTag) noexcept : tag_(Tag::Hole) {}
// A null pointer gives empty text, because building a std::string from null is undefined
// behaviour.
Value::Value(const char* text) : tag_(Tag::Text), payload_(std::string(text ? text : "")) {}
Value::Value(std::string text) : tag_(Tag::Text), payload_(std::move(text)) {}
Value::Value(std::string_view text) : tag_(Tag::Text), payload_(std::string(text)) {}

// The unique_ptr alternatives make the variant uncopyable as a whole, so each container is cloned
// here. Copying its elements runs this constructor again for every level below, so the cost grows
// with the whole tree.
Value::Value(const Value& other) : tag_(other.tag_), number_(other.number_) {
    if (auto* s = std::get_if<std::string>(&other.payload_))
        payload_ = *s;
    else if (auto* a = std::get_if<std::unique_ptr<ArrayData>>(&other.payload_))
        payload_ = std::make_unique<ArrayData>(**a);
    else if (auto* o = std::get_if<std::unique_ptr<ObjectData>>(&other.payload_))
        payload_ = std::make_unique<ObjectData>(**o);
    else if (auto* b = std::get_if<std::shared_ptr<const ByteBlock>>(&other.payload_))
        payload_ = *b;
}

Value::Value(Value&& other) noexcept
    : tag_(other.tag_), number_(other.number_), payload_(std::move(other.payload_)) {
    // A moved-from variant keeps its alternative, here possibly a null pointer. Without this reset
    // the source would still be tagged as an array or object, and makeArray() or makeObject()
    // would dereference that null.
    other.tag_ = Tag::Undefined;
    other.number_ = 0;
    other.payload_ = std::monostate{};
}

Value& Value::operator=(const Value& other) {
    // The copy is complete before this value changes, so a value can be assigned from one of its
    // own descendants, and a failed allocation leaves it as it was.
    if (this != &other) *this = Value(other);
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // Keep the old payload alive until the move is done: other may live inside it.
        Payload old = std::move(payload_);
        tag_ = other.tag_;
        number_ = other.number_;
        payload_ = std::move(other.payload_);
        other.tag_ = Tag::Undefined;
        other.number_ = 0;
        other.payload_ = std::monostate{};
    }
    return *this;
}

Value::~Value() = default;

Value Value::object() {
    Value v;
    v.makeObject();
    return v;
}

Value Value::object(std::initializer_list<std::pair<std::string_view, Value>> entries) {
    Value v = object();
    // With a repeated key the last value wins, but the key stays at its first position.
    for (const auto& [key, value] : entries) v.set(key, value);
    return v;
}

Value Value::array() {
    Value v;
    v.makeArray();
    return v;
}

Value Value::array(std::initializer_list<Value> elements) {
    Value v = array();
    auto& items = v.makeArray().items;
    items.assign(elements.begin(), elements.end());
    return v;
}

Value Value::arrayOfHoles(std::size_t length) {
    Value v = array();
    v.resize(length);
    return v;
}

Value Value::bytes(ByteBlock bytes) {
    Value v;
    v.tag_ = Tag::Bytes;
    v.payload_ = std::make_shared<const ByteBlock>(std::move(bytes));
    return v;
}

const Value& Value::undefinedRef() {
    // One shared instance lets the read operators return a reference even on a miss, which is what
    // makes chained lookups work.
    static const Value undefinedValue;
    return undefinedValue;
}

// ---- kinds and payloads ----

Value::Kind Value::kind() const {
    switch (tag_) {
        case Tag::Undefined:
        // Callers who must tell a hole from a stored undefined need isHole(), as the kind is the
        // same.
        case Tag::Hole:
            return Kind::Undefined;
        case Tag::Null:
            return Kind::Null;
        case Tag::Boolean:
            return Kind::Boolean;
        case Tag::Number:
            return Kind::Number;
        case Tag::Text:
            return Kind::Text;
        case Tag::Array:
            return Kind::Array;
        case Tag::Object:
            return Kind::Object;
        case Tag::Bytes:
            return Kind::Bytes;
    }
    return Kind::Undefined;
}

bool Value::asBoolean() const {
    return tag_ == Tag::Boolean && number_ != 0;
}

double Value::asNumber() const {
    return tag_ == Tag::Number ? number_ : std::numeric_limits<double>::quiet_NaN();
}

const std::string& Value::asText() const {
    static const std::string emptyText;
    if (auto* s = std::get_if<std::string>(&payload_)) return *s;
    return emptyText;
}

const Value::ByteBlock& Value::asBytes() const {
    static const ByteBlock emptyBytes;
    if (auto* b = std::get_if<std::shared_ptr<const ByteBlock>>(&payload_)) return **b;
    return emptyBytes;
}

const Value::ArrayData* Value::arrayData() const {
    auto* a = std::get_if<std::unique_ptr<ArrayData>>(&payload_);
    return a ? a->get() : nullptr;
}

const Value::ObjectData* Value::objectData() const {
    auto* o = std::get_if<std::unique_ptr<ObjectData>>(&payload_);
    return o ? o->get() : nullptr;
}

Value::ArrayData& Value::makeArray() {
    // An existing array is kept as it is; any other content is discarded.
    if (tag_ != Tag::Array) {
        tag_ = Tag::Array;
        number_ = 0;
        payload_ = std::make_unique<ArrayData>();
    }
    // std::get throws when the payload does not match the tag.
    return *std::get<std::unique_ptr<ArrayData>>(payload_);
}

Value::ObjectData& Value::makeObject() {
    if (tag_ != Tag::Object) {
        tag_ = Tag::Object;
        number_ = 0;
        payload_ = std::make_unique<ObjectData>();
    }
    return *std::get<std::unique_ptr<ObjectData>>(payload_);
}

// ---- conversions ----

std::int32_t Value::doubleToInt(double number) {
    // NaN and infinities must be gone before the casts below, where they would be undefined
    // behaviour.
    if (!std::isfinite(number)) return 0;
    // fmod keeps the sign, so a negative remainder is shifted up into 0 to 2^32 - 1 before the
    // cast. For example, -1.5 becomes -1, then 4294967295, which reads back as -1; 3000000000
    // becomes -1294967296.
    double m = std::fmod(std::trunc(number), kTwo32);
    if (m < 0) m += kTwo32;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(m));
}

std::int32_t Value::toInt() const {
    return doubleToInt(toNumber());
}
std::uint32_t Value::toUint() const {
    // The cast back keeps the bits, so 3000000000 comes out unchanged although doubleToInt
    // returned it as a negative number.
    return static_cast<std::uint32_t>(doubleToInt(toNumber()));
}

double Value::parseNumber(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    // Text made up only of white space also ends here and gives 0.
    if (text.empty()) return 0;
    // A bare "0x" is too short for this branch and becomes NaN in parseDecimal. The test comes
    // before the sign is removed, so "-0x10" is NaN as well.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        std::string_view hex = text.substr(2);
        // from_chars would also take a fraction or a binary exponent, reading "1p3" as 8, so
        // everything but plain digits is refused first.
        if (!std::all_of(hex.begin(), hex.end(), isHexDigit)) return std::numeric_limits<double>::quiet_NaN();
        double value = 0;
        auto [ptr, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), value, std::chars_format::hex);
        // Plain hex digits form a whole number, so out of range can only mean too large.
        if (ec == std::errc::result_out_of_range) return std::numeric_limits<double>::infinity();
        if (ec != std::errc() || ptr != hex.data() + hex.size())
            return std::numeric_limits<double>::quiet_NaN();
        return value;
    }
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    double value = text == "Infinity" ? std::numeric_limits<double>::infinity() : parseDecimal(text);
    // Negating at the end turns "-0" into negative zero, which numberToString writes as "0".
    return negative ? -value : value;
}

std::string Value::numberToString(double number) {
    if (std::isnan(number)) return "NaN";
    // Catches -0 too, which the number < 0 test below would miss and to_chars would write with a
    // minus sign.
    if (number == 0) return "0";
    if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
    std::string out;
    if (number < 0) {
        out = "-";
        number = -number;
    }
    // Shortest round-trip digits in scientific form, e.g. "1.2345e+02", then laid out as the
    // original platform does (plain decimal for exponents from -7 to 20, exponent form otherwise).
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, number, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    std::size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits += c;
    int exponent = 0;
    // from_chars reads a minus sign but not a plus, so a plus is stepped over.
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;  // value = 0.digits * 10^n
    // Whole numbers are padded with zeros: 1200 has digits "12" and n = 4, so two zeros follow.
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, static_cast<std::size_t>(n));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        // One digit goes before the point and the exponent is n - 1 without zero padding: 1.5e21
        // has n = 22 and gives "1.5e+21".
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += n - 1 >= 0 ? "e+" : "e-";
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

double Value::toNumber() const {
    switch (tag_) {
        case Tag::Undefined:
        case Tag::Hole:
            return std::numeric_limits<double>::quiet_NaN();
        case Tag::Null:
            return 0;
        case Tag::Boolean:
        case Tag::Number:
            return number_;
        case Tag::Text:
            return parseNumber(asText());
        case Tag::Array:
            // An empty array gives "" and so 0, [5] gives 5, and [1,2] gives "1,2" and so NaN.
            return parseNumber(toString());
        case Tag::Object:
        case Tag::Bytes:
            return std::numeric_limits<double>::quiet_NaN();
    }
    return std::numeric_limits<double>::quiet_NaN();
}

// Must be called on an array only, since arrayData() is used without a null check.
void Value::appendJoined(std::string& out) const {
    const auto& items = arrayData()->items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        const Value& item = items[i];
        // Nested arrays are written into the same string without brackets, so [1,[2,3],null] gives
        // "1,2,3,", the last comma standing for the null.
        if (item.tag_ == Tag::Array)
            item.appendJoined(out);
        else if (!item.isNullish())
            out += item.toString();
    }
}

std::string Value::toString() const {
    switch (tag_) {
        case Tag::Undefined:
        case Tag::Hole:
            return "undefined";
        case Tag::Null:
            return "null";
        case Tag::Boolean:
            return number_ != 0 ? "true" : "false";
        case Tag::Number:
            return numberToString(number_);
        case Tag::Text:
            return asText();
        case Tag::Array: {
            std::string out;
            appendJoined(out);
            return out;
        }
        case Tag::Object:
            return "[object Object]";
        case Tag::Bytes: {
            const auto& b = asBytes();
            // The bytes are copied unchecked, so the result need not be valid UTF-8.
            return std::string(b.begin(), b.end());
        }
    }
    return {};
}

bool Value::toBoolean() const {
    switch (tag_) {
        case Tag::Undefined:
        case Tag::Hole:
        case Tag::Null:
            return false;
        case Tag::Boolean:
        case Tag::Number:
            // NaN compares unequal to 0 and needs its own test.
            return number_ != 0 && !std::isnan(number_);
        case Tag::Text:
            // Only the length counts, so "0" and "false" are true.
            return !asText().empty();
        case Tag::Array:
        case Tag::Object:
        case Tag::Bytes:
            return true;
    }
    return false;
}

// ---- containers ----

std::size_t Value::size() const {
    if (auto* a = arrayData()) return a->items.size();
    if (auto* o = objectData()) return o->entries.size();
    if (tag_ == Tag::Bytes) return asBytes().size();
    return 0;
}

const Value& Value::operator[](std::string_view key) const {
    if (auto* o = objectData())
        if (auto* e = o->find(key)) return e->value;
    return undefinedRef();
}

const Value& Value::operator[](std::size_t index) const {
    if (auto* a = arrayData())
        if (index < a->items.size() && a->items[index].tag_ != Tag::Hole) return a->items[index];
    return undefinedRef();
}

bool Value::has(std::string_view key) const {
    auto* o = objectData();
    // True also for a key that stores undefined, which operator[] cannot tell from a missing one.
    return o && o->find(key);
}

bool Value::isHole(std::size_t index) const {
    auto* a = arrayData();
    return a && index < a->items.size() && a->items[index].tag_ == Tag::Hole;
}

std::vector<std::string> Value::keys() const {
    std::vector<std::string> out;
    if (auto* o = objectData()) {
        out.reserve(o->entries.size());
        for (const auto& e : o->entries) out.push_back(e.key);
    }
    return out;
}

std::span<const ObjectEntry> Value::entries() const {
    // The span points into the object itself, so adding or removing a key invalidates it.
    if (auto* o = objectData()) return o->entries;
    return {};
}

Value& Value::at(std::string_view key) {
    ObjectData& o = makeObject();
    if (auto* e = o.find(key)) return e->value;
    return o.add(key, Value()).value;
}

Value& Value::at(std::size_t index) {
    auto& items = makeArray().items;
    // Index 5 on an empty array makes six slots, of which 0 to 4 stay holes.
    if (index >= items.size()) items.resize(index + 1, Value(HoleTag{}));
    Value& item = items[index];
    // The caller gets a reference to write through, so the slot counts as stored even if nothing
    // is assigned.
    if (item.tag_ == Tag::Hole) item.tag_ = Tag::Undefined;
    return item;
}

// The parameters are taken by value, so a value read from this same tree is already a copy.
Value& Value::set(std::string_view key, Value value) {
    at(key) = std::move(value);
    return *this;
}

Value& Value::set(std::size_t index, Value value) {
    at(index) = std::move(value);
    return *this;
}

Value& Value::push(Value value) {
    makeArray().items.push_back(std::move(value));
    return *this;
}

bool Value::remove(std::string_view key) {
    auto* p = std::get_if<std::unique_ptr<ObjectData>>(&payload_);
    // Unlike the other changing methods, this leaves a value of another kind untouched.
    if (!p) return false;
    ObjectData& o = **p;
    auto it =
        std::find_if(o.entries.begin(), o.entries.end(), [&](const ObjectEntry& e) { return e.key == key; });
    if (it == o.entries.end()) return false;
    o.entries.erase(it);
    // Erasing shifts every later entry down by one, so the positions held in the index must be
    // computed anew.
    o.rebuildIndex();
    return true;
}

void Value::resize(std::size_t length) {
    makeArray().items.resize(length, Value(HoleTag{}));
}

void Value::setHole(std::size_t index) {
    auto& items = makeArray().items;
    if (index >= items.size())
        items.resize(index + 1, Value(HoleTag{}));
    else
        items[index] = Value(HoleTag{});
}

bool operator==(const Value& a, const Value& b) {
    // Compares tags rather than kind(), which would make a hole equal to undefined.
    if (a.tag_ != b.tag_) return false;
    switch (a.tag_) {
        case Value::Tag::Undefined:
        case Value::Tag::Hole:
        case Value::Tag::Null:
            return true;
        case Value::Tag::Boolean:
            return a.number_ == b.number_;
        case Value::Tag::Number:
            return a.number_ == b.number_ || (std::isnan(a.number_) && std::isnan(b.number_));
        case Value::Tag::Text:
            return a.asText() == b.asText();
        case Value::Tag::Array:
            // The vector comparison checks the lengths and then calls this operator for each pair
            // of elements.
            return a.arrayData()->items == b.arrayData()->items;
        case Value::Tag::Object: {
            const auto* oa = a.objectData();
            const auto* ob = b.objectData();
            // Keys are unique within an object, so equal counts plus every key of a found in b
            // prove the key sets are the same.
            if (oa->entries.size() != ob->entries.size()) return false;
            for (const auto& e : oa->entries) {
                const ObjectEntry* other = ob->find(e.key);
                if (!other || !(other->value == e.value)) return false;
            }
            return true;
        }
        case Value::Tag::Bytes:
            return a.asBytes() == b.asBytes();
    }
    return false;
}

}  // namespace platform
