#pragma once
// Self-delimiting binary encoding of one Value, so that several can follow each other in a file.
//
// Layout: one tag byte per value, then its payload. Varints are unsigned LEB128 (7 bits per byte,
// low group first, at most 10 bytes, minimal length).
//   0x00 undefined              0x01 null            0x02 false          0x03 true
//   0x04 integral number within +-2^53 (not -0): zig-zag varint
//   0x05 any other number: 8-byte IEEE-754 big-endian (NaN always written as 0x7FF8000000000000)
//   0x06 text: varint byte length, then UTF-8
//   0x07 array: varint length, then each element; a hole is the single byte 0x0F
//   0x08 keyed object: varint count, then key (varint length, UTF-8) and value, in key order
//   0x09 byte block: varint length, then the bytes
//
// The encoding is deterministic: equal trees with the same key order give the same bytes.
// Decoding is strict. Input that ends inside a value, or a length or count larger than what is
// left of the input, gives EndOfFile; an unknown tag, a hole outside an array, invalid UTF-8, an
// over-long or non-minimal varint, an integral number out of range, a key given twice or nesting
// deeper than Value::kMaxDepth gives Format. Memory use is bounded by the input size.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/storage/StorageResult.h"
#include "platform/storage/Value.h"

namespace platform {

class ValueCodec {
  public:
    using Bytes = std::vector<std::uint8_t>;

    // Appends the encoding of value to out. Fails with Format (out unchanged) when the value is
    // nested deeper than Value::kMaxDepth or holds invalid UTF-8 in a text or key, because such a
    // value could not be decoded again.
    static StorageResult<> encode(const Value& value, Bytes& out);
    static StorageResult<Bytes> encode(const Value& value);

    // Number of bytes encode() writes for value (computed without the validity checks).
    static std::size_t encodedSize(const Value& value);

    // Decodes the value starting at input[offset]. On success offset moves past it; on failure
    // offset is unchanged. An offset at the end of the input gives EndOfFile.
    static StorageResult<Value> decode(std::span<const std::uint8_t> input, std::size_t& offset);

    // Decodes exactly one value filling the whole input; bytes left after it give Format.
    static StorageResult<Value> decodeWhole(std::span<const std::uint8_t> input);
};

}  // namespace platform
