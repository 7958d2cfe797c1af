#pragma once
// JSON text in and out of Value trees.
//
// parseJson reads one JSON document (RFC 8259; surrounding white space allowed, nothing after it).
// Invalid JSON, invalid UTF-8 or nesting deeper than Value::kMaxDepth gives no value and an error
// message; no exception escapes. Numbers become doubles; a key given twice keeps its first place
// and its last value. A leading UTF-8 byte-order mark is skipped; a NUL byte anywhere, or a
// number beyond the range of a double, is an error.
//
// toJson writes compact JSON (no spaces). Numbers use Value::numberToString (7 is "7", never "7.0";
// 1e21 is "1e+21"); NaN and infinities are written as null. Undefined and holes are written as null
// inside arrays and skipped inside keyed objects; a top-level undefined is "null". Byte blocks are
// written as arrays of numbers 0..255 (they read back as arrays). Invalid UTF-8 in texts is replaced
// by U+FFFD. Output is deterministic (keys in insertion order).
#include <optional>
#include <string>
#include <string_view>

#include "platform/storage/Value.h"

namespace platform {

std::optional<Value> parseJson(std::string_view text, std::string* error = nullptr);
std::string toJson(const Value& value);

}  // namespace platform
