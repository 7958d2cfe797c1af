// libFuzzer target for the value decoder: any input must decode to values or fail with EndOfFile
// or Format, and every decoded value must encode again and read back equal, byte for byte.
//
// The storage sources are compiled into this target rather than taken from th_platform, so that the
// fuzzer's coverage feedback and address checks reach the decoder (the library is built without them).
#include <cstddef>
#include <cstdint>

#include "platform/storage/Json.cpp"
#include "platform/storage/Utf8.cpp"
#include "platform/storage/Value.cpp"
#include "platform/storage/ValueCodec.cpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform;
    const std::span<const std::uint8_t> input(data, size);
    std::size_t offset = 0;
    while (offset < size) {
        auto value = ValueCodec::decode(input, offset);
        if (!value) {
            if (value.error() != StorageError::EndOfFile && value.error() != StorageError::Format)
                __builtin_trap();
            break;
        }
        const Value& v = value.value();
        auto bytes = ValueCodec::encode(v);
        if (!bytes || bytes.value().size() != ValueCodec::encodedSize(v)) __builtin_trap();
        auto back = ValueCodec::decodeWhole(bytes.value());
        if (!back || !(back.value() == v)) __builtin_trap();
        auto again = ValueCodec::encode(back.value());
        if (!again || again.value() != bytes.value()) __builtin_trap();
        (void)v.toString();
        (void)v.toInt();
        (void)toJson(v);
    }
    return 0;
}
