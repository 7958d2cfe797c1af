#pragma once
// A file opened by FileSystem::openRead, openWrite or openAppend. Reads and writes serialised
// Values (ValueCodec), signed 32-bit big-endian integers and raw bytes.
//
// Read: values are read one after another from the start of the file. Write: content goes into a
// temporary file that close() renames over the target, so the target changes only at a successful
// close(); after a failed write, close() gives that error and keeps the old file. Append: writes go
// after the existing content in place (not atomic); close() syncs.
// An operation of the wrong mode, or after close(), fails with Io.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/storage/RawFile.h"
#include "platform/storage/StorageResult.h"
#include "platform/storage/Value.h"

namespace platform {

class FileSystem;

class FileStream {
  public:
    enum class Mode : std::uint8_t { Read, Write, Append };
    using Bytes = std::vector<std::uint8_t>;

    ~FileStream();  // without close(): a write stream is abandoned, others are closed quietly
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    Mode mode() const { return mode_; }
    const std::string& name() const { return name_; }
    bool isOpen() const { return file_ != nullptr; }

    // EndOfFile when the file ends before a whole value (nothing consumed), Format when malformed.
    StorageResult<Value> readValue();
    StorageResult<std::int32_t> readInt32();
    // Exactly count bytes, or EndOfFile (nothing consumed).
    StorageResult<Bytes> readBytes(std::size_t count);

    // Format when the value cannot be encoded (nothing written).
    StorageResult<> writeValue(const Value& value);
    StorageResult<> writeInt32(std::int32_t number);
    StorageResult<> writeBytes(std::span<const std::uint8_t> bytes);

    // Ends the stream; for a write stream this is the moment the target is replaced. A failed close
    // of the file itself gives Close; for a write stream a failed sync, rename or folder sync gives
    // that step's error, and after a failed write the write's error. A second close() gives Io.
    StorageResult<> close();

  private:
    friend class FileSystem;
    FileStream(std::shared_ptr<FileSystem> fs, Mode mode, std::string name, std::unique_ptr<RawFile> file);

    StorageResult<> checkMode(Mode wanted) const;
    StorageResult<> fill(std::size_t wanted);  // reads until wanted unread bytes or end of file
    StorageResult<> write(std::span<const std::uint8_t> bytes);

    std::shared_ptr<FileSystem> fs_;
    Mode mode_;
    std::string name_;
    std::unique_ptr<RawFile> file_;
    std::optional<StorageError> writeFailure_;
    Bytes buffer_;         // read ahead
    std::size_t pos_ = 0;  // first unread byte of buffer_
    bool atEnd_ = false;
};

}  // namespace platform
