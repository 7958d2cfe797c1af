#pragma once
// A storage folder held in memory, for tests. Folders are implicit; open files keep their content
// alive across rename and remove, as on POSIX. Modification times come from a settable clock.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/FileSystem.h"

namespace platform {

class MemoryFileSystem : public FileSystem {
  public:
    static std::shared_ptr<MemoryFileSystem> create();

    // Epoch milliseconds stamped on every write; the default reads the system clock.
    void setClock(std::function<std::int64_t()> nowMs);
    // What freeSpace() reports (default 1 TiB); writes are not limited by it.
    void setFreeSpace(std::uint64_t bytes) { freeSpace_ = bytes; }
    void setModificationTime(const std::string& name, std::int64_t ms);
    // Every file name, sorted (temporary files included).
    std::vector<std::string> fileNames() const;

    // One file's content, shared with its open handles.
    struct Node {
        Bytes data;
        std::int64_t mtime = 0;
    };

  protected:
    bool doExists(const std::string& name) override;
    StorageResult<std::uint64_t> doSize(const std::string& name) override;
    StorageResult<std::int64_t> doModificationTime(const std::string& name) override;
    StorageResult<std::uint64_t> doFreeSpace() override;
    StorageResult<> doRemove(const std::string& name) override;
    StorageResult<> doRename(const std::string& from, const std::string& to) override;
    StorageResult<std::unique_ptr<RawFile>> doOpen(const std::string& name, RawMode mode) override;
    StorageResult<> doMakeFolders(const std::string& folder) override;
    StorageResult<> doSyncFolder(const std::string& folder) override;

  private:
    MemoryFileSystem() = default;

    std::map<std::string, std::shared_ptr<Node>> files_;
    std::shared_ptr<std::function<std::int64_t()>> clock_ = std::make_shared<std::function<std::int64_t()>>();
    std::uint64_t freeSpace_ = std::uint64_t{1} << 40;
};

}  // namespace platform
