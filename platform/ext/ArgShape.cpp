/*
 * Checks a call's arguments against the kinds a function takes and words the first difference.
 * mismatch() compares the counts, then tests the values in order with fits(), and builds its text
 * from kindName() for what came and argName() for what was wanted. No state is kept between
 * checks.
 */
#include "platform/ext/ArgShape.h"

#include <cmath>

namespace platform::ext {
namespace {
bool fits(const Value& v, Arg a) {
    switch (a) {
        case Arg::Text:
            return v.isText();
        case Arg::Int:
            // isfinite is needed because truncating an infinity gives the same infinity, which
            // would pass as whole. 4.0 fits, 4.5 does not.
            return v.isNumber() && std::isfinite(v.asNumber()) && std::trunc(v.asNumber()) == v.asNumber();
        case Arg::Number:
            return v.isNumber() && std::isfinite(v.asNumber());
        case Arg::Bool:
            return v.isBoolean();
        case Arg::Bytes:
            return v.isBytes();
        case Arg::BytesOrEmpty:
            return v.isBytes() || v.isNullish();
        case Arg::Any:
            return true;
    }
    return false;
}
}  // namespace

const char* ArgShape::kindName(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Undefined:
            return "undefined";
        case Value::Kind::Null:
            return "null";
        case Value::Kind::Boolean:
            return "a Boolean";
        case Value::Kind::Number:
            // The wording depends on the value, so 3.5 passed for Arg::Int reads "argument 1 is a
            // number, expected an integer".
            return std::trunc(v.asNumber()) == v.asNumber() ? "an integer" : "a number";
        case Value::Kind::Text:
            return "text";
        case Value::Kind::Array:
            return "an array";
        case Value::Kind::Object:
            return "an object";
        case Value::Kind::Bytes:
            return "bytes";
    }
    return "?";
}

const char* ArgShape::argName(Arg a) {
    switch (a) {
        case Arg::Text:
            return "text";
        case Arg::Int:
            return "an integer";
        case Arg::Number:
            return "a number";
        case Arg::Bool:
            return "a Boolean";
        case Arg::Bytes:
            return "bytes";
        case Arg::BytesOrEmpty:
            return "bytes or nothing";
        case Arg::Any:
            return "anything";
    }
    return "?";
}

std::string ArgShape::mismatch(const std::vector<Value>& args, const std::vector<Arg>& shape) {
    // The counts must be equal before the loop, since it indexes shape with the positions of args.
    if (args.size() != shape.size())
        return std::to_string(args.size()) + " argument(s), expected " + std::to_string(shape.size());
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!fits(args[i], shape[i]))
            return "argument " + std::to_string(i + 1) + " is " + kindName(args[i]) + ", expected " +
                   argName(shape[i]);
    return {};
}

}  // namespace platform::ext
