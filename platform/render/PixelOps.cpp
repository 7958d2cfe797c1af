/*
 * Builds at compile time the lookup table that turns premultiplied channels back into straight
 * ones.
 */
#include "platform/render/PixelOps.h"

namespace platform::pixel {

namespace {

constexpr std::array<std::array<std::uint8_t, 256>, 256> makeTable() {
    std::array<std::array<std::uint8_t, 256>, 256> t{};
    for (std::uint32_t a = 1; a < 256; ++a)
        for (std::uint32_t c = 0; c < 256; ++c) {
            // Adding a / 2 rounds to nearest: a = 128, c = 64 gives 16384 / 128 = 128, not 127.
            std::uint32_t u = (c * 255 + a / 2) / a;
            t[a][c] = static_cast<std::uint8_t>(u > 255 ? 255 : u);
        }
    return t;
}

}  // namespace

constexpr std::array<std::array<std::uint8_t, 256>, 256> kUnpremultiplied = makeTable();

}  // namespace platform::pixel
