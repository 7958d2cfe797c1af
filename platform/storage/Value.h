#pragma once
// A dynamically typed value tree: undefined, null, Boolean, number (double), text (UTF-8), array
// (with holes), keyed object (keys in insertion order) and byte block.
//
// Value has plain value semantics: a copy is deep and independent of the original (byte blocks are
// immutable and shared between copies). Moves are cheap.
//
// Reading is safe at any depth: the const operator[] overloads return a reference to an undefined
// Value when this is not a container of the right kind or the key/index is missing, so
// `record["clear_data"][w][s].toInt()` never throws and reads 0 for anything absent.
// Writing goes through at(), set(), push() and resize(), which turn this Value into a keyed object
// or an array as needed. References returned by at() stay valid until the next call that adds or
// removes elements of the same container (as with std::vector).
//
// Holes: an array slot that was never written (or was made a hole) is distinct from a stored
// undefined in storage and in operator==, but reads as undefined.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

struct ObjectEntry;

class Value {
  public:
    enum class Kind : std::uint8_t { Undefined, Null, Boolean, Number, Text, Array, Object, Bytes };
    using ByteBlock = std::vector<std::uint8_t>;

    // Deepest container nesting the codec and the JSON reader accept (a top-level array is depth 1).
    static constexpr int kMaxDepth = 64;

    Value() noexcept;                // undefined
    Value(std::nullptr_t) noexcept;  // null
    Value(bool boolean) noexcept;
    template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) Value(T number)
    noexcept : Value(static_cast<double>(number), NumberTag{}) {}
    Value(const char* text);
    Value(std::string text);
    Value(std::string_view text);
    // Any other pointer would silently become a Boolean.
    template <class T>
    Value(T*) = delete;

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;
    ~Value();

    static Value undefined() { return Value(); }
    static Value null() { return Value(nullptr); }
    static Value object();
    static Value object(std::initializer_list<std::pair<std::string_view, Value>> entries);
    static Value array();
    static Value array(std::initializer_list<Value> elements);
    static Value arrayOfHoles(std::size_t length);
    static Value bytes(ByteBlock bytes);

    Kind kind() const;
    bool isUndefined() const { return kind() == Kind::Undefined; }
    bool isNull() const { return kind() == Kind::Null; }
    bool isNullish() const { return isUndefined() || isNull(); }
    bool isBoolean() const { return kind() == Kind::Boolean; }
    bool isNumber() const { return kind() == Kind::Number; }
    bool isText() const { return kind() == Kind::Text; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isObject() const { return kind() == Kind::Object; }
    bool isBytes() const { return kind() == Kind::Bytes; }

    // The stored payload without conversion; a Value of another kind gives false, NaN, "" or no bytes.
    bool asBoolean() const;
    double asNumber() const;
    const std::string& asText() const;
    const ByteBlock& asBytes() const;

    // Conversions of the original platform.
    // toInt: toNumber(), then NaN and infinities give 0, truncation toward zero, wrap to 32 bits.
    std::int32_t toInt() const;
    // toUint: as toInt, but the 32 bits read unsigned.
    std::uint32_t toUint() const;
    // toNumber: undefined NaN, null 0, Booleans 0/1, text parsed (see parseNumber), arrays through
    // their text, keyed objects and byte blocks NaN.
    double toNumber() const;
    // toString: numbers as numberToString, "undefined", "null", "true"/"false", arrays joined with
    // "," (undefined, null and holes as ""), keyed objects "[object Object]", byte blocks their
    // content taken as text.
    std::string toString() const;
    // Truthiness: false for undefined, null, false, 0, NaN and ""; true for everything else.
    bool toBoolean() const;

    // Text to number: surrounding ASCII white space ignored; "" gives 0; decimal literals with an
    // optional sign, fraction and exponent; "0x"/"0X" hexadecimal; "Infinity" with optional sign;
    // anything else NaN.
    static double parseNumber(std::string_view text);
    // Shortest text that reads back as the same double: 7 "7", 0.5 "0.5", 1e21 "1e+21",
    // 1e-7 "1e-7", -0 "0", NaN "NaN", "Infinity", "-Infinity".
    static std::string numberToString(double number);
    // NaN and infinities 0, truncation toward zero, wrap to 32 bits.
    static std::int32_t doubleToInt(double number);

    // Containers. size(): array length (holes included), key count, byte count; 0 for other kinds.
    std::size_t size() const;
    bool empty() const { return size() == 0; }

    // Safe reads: an undefined Value when missing, a hole, or this is not an object/array.
    const Value& operator[](std::string_view key) const;
    const Value& operator[](std::size_t index) const;
    bool has(std::string_view key) const;
    bool isHole(std::size_t index) const;          // index < size() and no element stored there
    std::vector<std::string> keys() const;         // insertion order
    std::span<const ObjectEntry> entries() const;  // insertion order; empty unless an object

    // Mutable access. A Value of the wrong kind is replaced by an empty object or array first.
    Value& at(std::string_view key);                // adds the key (undefined) when missing
    Value& at(std::size_t index);                   // grows with holes; a hole at index becomes undefined
    Value& set(std::string_view key, Value value);  // returns *this; an existing key keeps its place
    Value& set(std::size_t index, Value value);     // returns *this
    Value& push(Value value);                       // returns *this
    bool remove(std::string_view key);              // true when the key was there
    void resize(std::size_t length);                // new slots are holes
    void setHole(std::size_t index);                // grows with holes when index >= size()

    // Deep structural equality: same kind and content. Numbers compare with NaN equal to NaN and
    // 0 equal to -0; keyed objects compare as sets of keys (order ignored); a hole equals only a hole.
    friend bool operator==(const Value& a, const Value& b);

  private:
    struct NumberTag {};
    struct HoleTag {};
    struct ArrayData;
    struct ObjectData;
    enum class Tag : std::uint8_t { Undefined, Null, Boolean, Number, Text, Array, Object, Bytes, Hole };
    using Payload = std::variant<std::monostate, std::string, std::unique_ptr<ArrayData>,
                                 std::unique_ptr<ObjectData>, std::shared_ptr<const ByteBlock>>;

    Value(double number, NumberTag) noexcept;
    explicit Value(HoleTag) noexcept;
    static const Value& undefinedRef();
    ArrayData& makeArray();
    ObjectData& makeObject();
    const ArrayData* arrayData() const;
    const ObjectData* objectData() const;
    void appendJoined(std::string& out) const;

    Tag tag_ = Tag::Undefined;
    double number_ = 0;  // the number, or 1/0 for a Boolean
    Payload payload_;
};

// One key and its value in a keyed object.
struct ObjectEntry {
    std::string key;
    Value value;
};

}  // namespace platform
