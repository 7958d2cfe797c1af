// libFuzzer target for the JSON reader: any input is read or refused without an exception; what is
// read writes out as JSON that reads back to the same text, and can be stored by the value codec.
//
// The storage sources are compiled into this target rather than taken from th_platform, so that the
// fuzzer's coverage feedback and address checks reach the reader (the library is built without them).
#include <cstddef>
#include <cstdint>

#include "platform/storage/Json.cpp"
#include "platform/storage/Utf8.cpp"
#include "platform/storage/Value.cpp"
#include "platform/storage/ValueCodec.cpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform;
    std::string error;
    auto value = parseJson(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (!value) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const std::string text = toJson(*value);
    auto again = parseJson(text);
    if (!again || toJson(*again) != text) __builtin_trap();
    if (!ValueCodec::encode(*value)) __builtin_trap();
    (void)value->toString();
    return 0;
}
