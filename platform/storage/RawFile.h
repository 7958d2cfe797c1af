#pragma once
// An open file as a FileSystem implementation provides it: the primitive that streams, whole-file
// writes and copies are built on. Not used by game code directly.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/storage/StorageResult.h"

namespace platform {

enum class RawMode : std::uint8_t {
    Read,      // existing file, from its start
    Truncate,  // created when missing, emptied otherwise
    Append,    // created when missing, writes go after the existing content
};

class RawFile {
  public:
    virtual ~RawFile() = default;  // closes quietly when close() was not called

    // Reads up to buffer.size() bytes; 0 means end of file.
    virtual StorageResult<std::size_t> read(std::span<std::uint8_t> buffer) = 0;
    // Writes all of data, or fails (a failure may leave part of it written).
    virtual StorageResult<> write(std::span<const std::uint8_t> data) = 0;
    // Makes the written content durable.
    virtual StorageResult<> sync() = 0;
    // Releases the file; every later call fails with Io.
    virtual StorageResult<> close() = 0;
};

}  // namespace platform
