#pragma once
// A named local key/value store (made by SharedObjectStore::getLocal). data() is a keyed Value
// that the caller edits in place; flush() stores it, clear() empties it and deletes what is stored.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/storage/FileSystem.h"
#include "platform/storage/StorageError.h"
#include "platform/storage/Value.h"

namespace platform {

enum class FlushStatus : std::uint8_t {
    Flushed,  // written
    Pending,  // storage asked for more room; nothing written (only the store's test hook gives it)
    Error,    // the write failed (logged); what was stored before is unchanged
};

class SharedObject {
  public:
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;

    const std::string& name() const { return name_; }
    // The storage-folder file that holds the object ("shared/<escaped name>.sol").
    const std::string& fileName() const { return fileName_; }

    // Always a keyed object when loaded; keep it one (flush() refuses anything else).
    Value& data() { return data_; }
    const Value& data() const { return data_; }

    // 0 when data has no keys, otherwise the encoded size of data in bytes.
    std::uint64_t size() const;

    FlushStatus flush();
    // Why the last flush() failed (Error); none after a flush that wrote or was pending.
    std::optional<StorageError> flushError() const { return flushError_; }
    // Empties data and deletes the stored file (a missing file is fine; other failures are logged).
    void clear();

    // Why the stored object could not be read when it was loaded (data then started empty); none
    // when it loaded or did not exist.
    std::optional<StorageError> loadError() const { return loadError_; }

  private:
    friend class SharedObjectStore;
    SharedObject(std::shared_ptr<FileSystem> fs, std::string name, std::string fileName);
    void load();

    std::shared_ptr<FileSystem> fs_;
    std::string name_;
    std::string fileName_;
    Value data_ = Value::object();
    std::optional<StorageError> loadError_;
    std::optional<StorageError> flushError_;
    bool pending_ = false;
};

}  // namespace platform
