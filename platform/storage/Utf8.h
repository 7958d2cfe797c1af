#pragma once
// UTF-8 checks shared by the codec and the JSON writer. Valid means well-formed per RFC 3629:
// no overlong forms, no surrogates, nothing above U+10FFFF.
#include <string>
#include <string_view>

namespace platform {

bool isValidUtf8(std::string_view text);
// The text with every ill-formed sequence replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);

}  // namespace platform
