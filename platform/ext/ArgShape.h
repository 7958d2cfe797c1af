#pragma once
#include <string>
#include <vector>

#include "platform/storage/Value.h"

namespace platform::ext {

// Argument kinds a native function accepts, and the check of a call's arguments against them.
enum class Arg {
    Text,          // a text
    Int,           // a finite number without a fraction
    Number,        // any finite number
    Bool,          // a Boolean
    Bytes,         // a byte block
    BytesOrEmpty,  // a byte block, or undefined/null
    Any,
};

class ArgShape {
  public:
    // Empty when args match shape in number and kinds, else what is wrong ("2 arguments, expected
    // 3", "argument 1 is a number, expected text").
    static std::string mismatch(const std::vector<Value>& args, const std::vector<Arg>& shape);
    static const char* kindName(const Value& v);
    static const char* argName(Arg a);
};

}  // namespace platform::ext
