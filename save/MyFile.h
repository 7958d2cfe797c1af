#pragma once
// Serialised values in one file of the application's storage folder: one or more codec values
// (ValueCodec) one after another, with no header. Failures are logged and reported by the result
// (false, or null from read()); nothing is thrown.
#include <memory>
#include <string>

#include "platform/storage/Value.h"

namespace platform {
class FileStream;
class FileSystem;
}  // namespace platform

class MyFile {
  public:
    // A file at `path` inside the storage folder (`files`; by default the save store's,
    // MyFileObject::files()). Absolute paths and ".." components are refused by every operation.
    explicit MyFile(std::string path, std::shared_ptr<platform::FileSystem> files = nullptr);
    ~MyFile();
    MyFile(const MyFile&) = delete;
    MyFile& operator=(const MyFile&) = delete;

    const std::string fileUrl;

    // Replaces the file's content with the value (atomically).
    bool write_new(const platform::Value& obj);
    // Writes the value after the existing content (creating the file when missing).
    bool write_append(const platform::Value& obj);
    // The first value in the file; null when the file does not exist or cannot be read.
    platform::Value read();
    // Deletes the file when it exists; false only when a delete failed.
    bool _delete();
    bool exists() const;

  private:
    bool write(bool append, const platform::Value& obj);

    std::shared_ptr<platform::FileSystem> files_;
    std::unique_ptr<platform::FileStream> stream;
};
