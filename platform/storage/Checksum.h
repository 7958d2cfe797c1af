#pragma once
// CRC-32 (the IEEE 802.3 polynomial, reflected, as zip and PNG use it): detects every single-bit
// error and every burst of up to 32 bits in the bytes it covers.
#include <cstdint>
#include <span>

namespace platform {

std::uint32_t crc32(std::span<const std::uint8_t> bytes);

}  // namespace platform
