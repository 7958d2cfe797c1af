#pragma once
// Files inside one storage folder, behind an interface so that tests can swap in an in-memory or
// fault-injecting implementation.
//
// Names are relative to the storage folder: components separated by "/", none empty, "." or "..",
// no leading "/", no "\" and no NUL; a name may not end in kTempSuffix (reserved for the
// temporary files of atomic writes). Anything else is refused with BadName. Missing parent
// folders are created by writes.
//
// Every whole-file write (writeFile, copyTo, a stream opened with openWrite) is atomic: the content
// goes into "<name>.th-tmp" in the same folder, which is synced, closed and renamed over the target,
// and then the folder is synced. Whatever step fails or is interrupted, the target holds either its
// old or its new content, never a mix. A failure before the rename removes the temporary file; a
// leftover one (after a crash) is replaced by the next write of that name. A failed close of the
// temporary file is reported as Close, other failed steps as Io (NoSpace for a full disk). The target
// changes only at the rename; a failed folder sync after it is still reported, though the new content
// is in place. Appends are not atomic: a torn append leaves the earlier content intact but may add
// part of the new bytes.
//
// FileSystem objects are made by the create() functions of the implementations and always held by
// shared_ptr; a stream keeps its file system alive. Not thread-safe: use from one thread, with at most
// one writer (writeFile, copyTo or write stream) per name at a time, since they share its temporary file.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/RawFile.h"
#include "platform/storage/StorageResult.h"

namespace platform {

class FileStream;

class FileSystem : public std::enable_shared_from_this<FileSystem> {
  public:
    using Bytes = std::vector<std::uint8_t>;
    static constexpr std::string_view kTempSuffix = ".th-tmp";

    virtual ~FileSystem() = default;
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // Success, or BadName when name breaks the rules above.
    static StorageResult<> checkName(std::string_view name);

    bool exists(std::string_view name);  // false for a refused name
    StorageResult<std::uint64_t> size(std::string_view name);
    StorageResult<std::int64_t> modificationTime(std::string_view name);  // epoch milliseconds
    StorageResult<std::uint64_t> freeSpace();       // bytes available in the storage folder
    StorageResult<> remove(std::string_view name);  // NotFound when missing
    // Replaces `to` atomically with a copy of `from`.
    StorageResult<> copyTo(std::string_view from, std::string_view to);
    StorageResult<Bytes> readFile(std::string_view name);
    // Replaces the file atomically with data.
    StorageResult<> writeFile(std::string_view name, std::span<const std::uint8_t> data);

    // Streams. openWrite writes a temporary file that replaces the target at a successful close();
    // a failed write or close, or a stream dropped without close(), leaves the old file.
    StorageResult<std::unique_ptr<FileStream>> openRead(std::string_view name);
    StorageResult<std::unique_ptr<FileStream>> openWrite(std::string_view name);
    StorageResult<std::unique_ptr<FileStream>> openAppend(std::string_view name);

    // The operating-system path of a file, for libraries that open files themselves (the SQL
    // engine); none for file systems that are not on disk.
    std::optional<std::string> nativePath(std::string_view name);

  protected:
    FileSystem() = default;

    // Primitives of an implementation. Names are already checked (temporary names included);
    // folder "" is the storage folder itself.
    virtual bool doExists(const std::string& name) = 0;
    virtual StorageResult<std::uint64_t> doSize(const std::string& name) = 0;
    virtual StorageResult<std::int64_t> doModificationTime(const std::string& name) = 0;
    virtual StorageResult<std::uint64_t> doFreeSpace() = 0;
    virtual StorageResult<> doRemove(const std::string& name) = 0;
    virtual StorageResult<> doRename(const std::string& from, const std::string& to) = 0;  // replaces `to`
    virtual StorageResult<std::unique_ptr<RawFile>> doOpen(const std::string& name, RawMode mode) = 0;
    virtual StorageResult<> doMakeFolders(const std::string& folder) = 0;
    virtual StorageResult<> doSyncFolder(const std::string& folder) = 0;
    virtual std::optional<std::string> doNativePath(const std::string& name) { return std::nullopt; }

  private:
    friend class FaultyFileSystem;  // forwards the primitives of the file system it wraps
    friend class FileStream;        // commits or abandons its temporary file

    static std::string parentFolder(const std::string& name);
    StorageResult<std::unique_ptr<RawFile>> beginReplace(const std::string& name);
    StorageResult<> finishReplace(std::unique_ptr<RawFile> temp, const std::string& name);
    void abandonReplace(std::unique_ptr<RawFile> temp, const std::string& name);
    StorageResult<> replaceWith(const std::string& name,
                                const std::function<StorageResult<>(RawFile&)>& fill);
};

}  // namespace platform
