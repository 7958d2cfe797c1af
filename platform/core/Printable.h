#pragma once
// Text from outside (a script, a command line, a settings file) made fit for a one-line message:
// control bytes, DEL, C1 controls and bytes that are not UTF-8 become escapes (\n, \r, \t, \xNN),
// so that a message can neither break its line nor send controls to a terminal, and long tokens
// are cut so that a megabyte-long word does not flood the output.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Characters of a token shown in a message before it is cut.
inline constexpr std::size_t kMessageTokenChars = 80;

// `text` with its control bytes escaped; nothing is cut.
std::string escapeControls(std::string_view text);
// A token quoted in a message: escaped, and cut after `maxChars` characters ("..." marks the cut).
// A UTF-8 sequence or one escaped byte counts as one character.
std::string printableToken(std::string_view token, std::size_t maxChars = kMessageTokenChars);
// A whole message: escaped, and every run of non-blank characters cut as a token.
std::string printableMessage(std::string_view text, std::size_t maxChars = kMessageTokenChars);

}  // namespace platform
