#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/media/PcmBuffer.h"

namespace platform {

// Reads RIFF/WAVE files: PCM 8, 16, 24 and 32-bit integers, 32-bit float, plain or extensible
// headers, one or more channels (mono is spread to both sides; beyond two, the first two are kept).
// Truncated or malformed input gives no buffer and an error message; nothing is read past the end.
class WavDecoder {
  public:
    static std::optional<PcmBuffer> decode(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
};

}  // namespace platform
