/*
 * Turns the bytes of a WAV file into interleaved stereo floats at the file's own rate. decode
 * walks the chunks, takes the format from one and the place of the samples from another, and
 * checks the format before sampleAt converts anything. Failures go through fail, which returns no
 * buffer and fills in the message if the caller asked for one.
 */
#include "platform/media/WavDecoder.h"

#include <cstring>

namespace platform {
namespace {

std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::optional<PcmBuffer> fail(std::string* error, const char* message) {
    if (error) *error = message;
    return std::nullopt;
}

// One sample of `bits` at p as -1..1.
float sampleAt(const std::uint8_t* p, int bits, bool isFloat) {
    if (isFloat) {
        float f;
        std::uint32_t u = le32(p);
        std::memcpy(&f, &u, sizeof f);
        // NaN is the one value that differs from itself; silence replaces it so that it can't
        // spread through the mix.
        if (!(f == f)) return 0.0f;  // NaN
        return f;
    }
    switch (bits) {
        case 8:
            // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0, 255 gives
            // about 0.992.
            return (static_cast<int>(p[0]) - 128) / 128.0f;
        case 16:
            return static_cast<std::int16_t>(le16(p)) / 32768.0f;
        case 24: {
            // The three bytes go into the top of the word so that their sign bit becomes its sign
            // bit: 00 00 80 gives 0x80000000, which is -1.
            std::int32_t v = static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 8) |
                                                       (static_cast<std::uint32_t>(p[1]) << 16) |
                                                       (static_cast<std::uint32_t>(p[2]) << 24));
            return static_cast<float>(v / 2147483648.0);
        }
        default:
            return static_cast<float>(static_cast<std::int32_t>(le32(p)) / 2147483648.0);
    }
}

}  // namespace

std::optional<PcmBuffer> WavDecoder::decode(std::span<const std::uint8_t> bytes, std::string* error) {
    const std::uint8_t* d = bytes.data();
    const std::size_t n = bytes.size();
    if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0)
        return fail(error, "not a RIFF/WAVE file");

    bool haveFormat = false;
    int format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    const std::uint8_t* data = nullptr;
    std::size_t dataSize = 0;

    std::size_t at = 12;
    while (at + 8 <= n) {
        const std::uint8_t* chunk = d + at;
        std::size_t size = le32(chunk + 4);
        std::size_t bodyAt = at + 8;
        std::size_t available = n - bodyAt;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The bit depth is read at offset 14, so the body needs at least 16 bytes, all of them
            // present.
            if (size < 16 || size > available) return fail(error, "bad format chunk");
            const std::uint8_t* f = d + bodyAt;
            format = le16(f);
            channels = le16(f + 2);
            rate = le32(f + 4);
            bits = le16(f + 14);
            if (format == 0xFFFE) {
                if (size < 40) return fail(error, "bad extensible format chunk");
                format = le16(f + 24);  // first two bytes of the sub-format GUID
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = d + bodyAt;
            dataSize = size > available ? available : size;  // a short final chunk keeps what is there
            // The walk stops at the samples, so a format chunk counts only if it comes earlier.
            break;
        }
        if (size > available) break;
        // Chunk bodies are padded to an even length: a body of 5 bytes at 20 puts the next chunk
        // at 26.
        at = bodyAt + size + (size & 1);
    }

    if (!haveFormat) return fail(error, "no format chunk");
    if (!data) return fail(error, "no data chunk");
    if (channels < 1 || channels > 64) return fail(error, "unsupported channel count");
    if (rate < 1000 || rate > 384000) return fail(error, "unsupported sample rate");
    bool isFloat = format == 3;
    if (isFloat ? bits != 32 : (format != 1 || (bits != 8 && bits != 16 && bits != 24 && bits != 32)))
        return fail(error, "unsupported sample format");

    std::size_t frameBytes = static_cast<std::size_t>(channels) * (bits / 8);
    // Only whole frames count: 10 bytes of 16-bit stereo, at 4 bytes a frame, give 2 frames and
    // the last 2 bytes are dropped. The checks above keep frameBytes above zero.
    std::size_t frames = dataSize / frameBytes;
    PcmBuffer out;
    out.rate = static_cast<int>(rate);
    out.samples.resize(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const std::uint8_t* frame = data + i * frameBytes;
        float left = sampleAt(frame, bits, isFloat);
        float right = channels > 1 ? sampleAt(frame + bits / 8, bits, isFloat) : left;
        out.samples[2 * i] = left;
        out.samples[2 * i + 1] = right;
    }
    return out;
}

}  // namespace platform
