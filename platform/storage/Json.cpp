/*
 * Reads JSON text into a Value tree and writes such a tree back as text. For reading, parseJson
 * hands a ValueBuilder to nlohmann's sax_parse, which reports values, keys and brackets as events,
 * and the builder assembles the tree on its own stack. The root is taken out only when neither the
 * parser, the builder nor an exception has reported an error. Writing is a recursive walk that
 * appends to one output string.
 */
#include "platform/storage/Json.h"

#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/storage/Utf8.h"

namespace platform {
namespace {

// Builds the Value tree from nlohmann's event parser without recursion: open containers sit on a
// stack and are moved into their parent when they close.
class ValueBuilder {
  public:
    using json = nlohmann::json;

    bool null() { return add(Value(nullptr)); }
    bool boolean(bool b) { return add(Value(b)); }
    // Integers beyond 2^53 may be rounded by the conversion: 9007199254740993 becomes
    // 9007199254740992.
    bool number_integer(json::number_integer_t n) { return add(Value(static_cast<double>(n))); }
    bool number_unsigned(json::number_unsigned_t n) { return add(Value(static_cast<double>(n))); }
    bool number_float(json::number_float_t n, const json::string_t&) { return add(Value(n)); }
    bool string(json::string_t& s) { return add(Value(std::move(s))); }
    bool binary(json::binary_t& b) { return add(Value::bytes(Value::ByteBlock(b.begin(), b.end()))); }
    bool start_object(std::size_t) { return open(Value::object()); }
    bool key(json::string_t& k) {
        keys_.back() = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(Value::array()); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        if (error_.empty()) error_ = ex.what();
        (void)position;
        return false;
    }

    // Moves the root out, so it can be taken only once, hence the && qualifier. The error is
    // tested as well as done_, because text such as "1 2" completes a root before the parser
    // objects to what follows.
    std::optional<Value> result() && {
        if (!error_.empty() || !done_) return std::nullopt;
        return std::move(root_);
    }
    const std::string& error() const { return error_; }

  private:
    bool add(Value v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            done_ = true;
        } else if (stack_.back().isArray()) {
            stack_.back().push(std::move(v));
        } else {
            stack_.back().set(keys_.back(), std::move(v));
        }
        return true;
    }
    // Refuses a container when kMaxDepth of them are already open. Returning false ends the parse
    // without a parse_error event, so the message has to be set here.
    bool open(Value container) {
        if (stack_.size() >= static_cast<std::size_t>(Value::kMaxDepth)) {
            error_ = "nesting deeper than " + std::to_string(Value::kMaxDepth);
            return false;
        }
        stack_.push_back(std::move(container));
        keys_.emplace_back();
        return true;
    }
    // Both stacks are popped before add(), so that add() sees the parent and the parent's key. For
    // {"a":[1]}, the end of the array pops it and its empty key slot, then stores [1] under "a" in
    // the object.
    bool close() {
        Value done = std::move(stack_.back());
        stack_.pop_back();
        keys_.pop_back();
        return add(std::move(done));
    }

    std::vector<Value> stack_;
    // One slot for each container in stack_, holding the key whose value is awaited. Arrays get a
    // slot too, which stays empty, so that both stacks keep the same length.
    std::vector<std::string> keys_;
    Value root_;
    bool done_ = false;
    std::string error_;
};

void writeText(std::string& out, std::string_view raw) {
    static const char* const hex = "0123456789abcdef";
    const std::string text = isValidUtf8(raw) ? std::string(raw) : toValidUtf8(raw);
    out += '"';
    for (char c : text) {
        // Bytes of multi-byte characters are negative where char is signed; the unsigned copy
        // keeps them out of the range below 0x20, so they pass through unescaped.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20) {
                    out += "\\u00";
                    out += hex[u >> 4];
                    out += hex[u & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

void write(std::string& out, const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Undefined:
        case Value::Kind::Null:
            out += "null";
            break;
        case Value::Kind::Boolean:
            out += v.asBoolean() ? "true" : "false";
            break;
        case Value::Kind::Number:
            out += std::isfinite(v.asNumber()) ? Value::numberToString(v.asNumber()) : "null";
            break;
        case Value::Kind::Text:
            writeText(out, v.asText());
            break;
        case Value::Kind::Array:
            out += '[';
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (i > 0) out += ',';
                write(out, v[i]);
            }
            out += ']';
            break;
        case Value::Kind::Object: {
            out += '{';
            bool first = true;
            for (const auto& e : v.entries()) {
                // Skipped entries are why a flag and not an index decides on the comma: with a
                // undefined and b set to 1 the output is {"b":1}, without a leading comma.
                if (e.value.isUndefined()) continue;
                if (!first) out += ',';
                first = false;
                writeText(out, e.key);
                out += ':';
                write(out, e.value);
            }
            out += '}';
            break;
        }
        case Value::Kind::Bytes: {
            out += '[';
            bool first = true;
            for (auto b : v.asBytes()) {
                if (!first) out += ',';
                first = false;
                out += std::to_string(b);
            }
            out += ']';
            break;
        }
    }
}

}  // namespace

std::optional<Value> parseJson(std::string_view text, std::string* error) {
    ValueBuilder builder;
    std::string failure;
    // The reader would take a NUL byte for the end of the input and ignore what follows it; no
    // valid JSON text holds one.
    if (text.find('\0') != std::string_view::npos) {
        if (error) *error = "NUL byte in JSON text";
        return std::nullopt;
    }
    try {
        nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &builder);
        // A stop requested by the builder does not throw, so its message is fetched here.
        failure = builder.error();
    } catch (const std::exception& ex) {
        failure = ex.what();
    }
    std::optional<Value> result;
    if (failure.empty()) result = std::move(builder).result();
    if (!result && failure.empty()) failure = "no JSON value";
    // Success clears the caller's string, so a message from an earlier call does not linger.
    if (error) *error = result ? std::string() : failure;
    return result;
}

std::string toJson(const Value& value) {
    std::string out;
    write(out, value);
    return out;
}

}  // namespace platform
