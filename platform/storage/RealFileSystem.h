#pragma once
// The storage folder on disk (POSIX calls). The folder is created on the first write.
// Errors are mapped to StorageError (ENOENT NotFound, ENOSPC/EDQUOT NoSpace, others Io) and logged
// with the operating system's reason, except NotFound.
#include <memory>
#include <string>

#include "platform/storage/FileSystem.h"

namespace platform {

class RealFileSystem : public FileSystem {
  public:
    static std::shared_ptr<RealFileSystem> create(std::string root);

    const std::string& root() const { return root_; }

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
    std::optional<std::string> doNativePath(const std::string& name) override;

  private:
    explicit RealFileSystem(std::string root);
    std::string path(const std::string& name) const;

    std::string root_;
};

// The default storage folder of application `appName`: $XDG_DATA_HOME/<appName> when that is an
// absolute path, else $HOME/.local/share/<appName>, else "<appName>-data" in the current folder.
std::string defaultStorageFolder(const std::string& appName);
// The same rule for given variable values (null or empty means unset).
std::string defaultStorageFolder(const std::string& appName, const char* xdgDataHome, const char* home);

}  // namespace platform
