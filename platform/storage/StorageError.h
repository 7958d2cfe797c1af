#pragma once
// Error kinds shared by the value codec, the file system and the shared objects.
#include <cstdint>
#include <string_view>

namespace platform {

enum class StorageError : std::uint8_t {
    EndOfFile,  // the input ended before a whole value (or the requested bytes) could be read
    Io,         // the operating system failed or refused (open, read, write, sync, rename, close)
    Format,     // malformed content, or a value the codec cannot encode
    NotFound,   // the file does not exist (callers that only know "I/O error" treat it as Io)
    NoSpace,    // the disk is full (callers that only know "I/O error" treat it as Io)
    BadName,    // the file name is refused: empty, absolute, escaping the folder, or reserved
    Close,      // closing the file failed, whatever the cause (a write then leaves the old content)
};

// Short lower-case name of the kind, for log lines ("end of file", "i/o", ...).
std::string_view toString(StorageError error);

}  // namespace platform
