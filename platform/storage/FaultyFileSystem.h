#pragma once
// Wraps another FileSystem and injects faults, for tests: failing primitives (by operation and
// file name, once, always, or from the Nth matching call), an early end of file, a full disk and
// set modification times. Everything else passes through to the wrapped file system.
//
// A fault on name N also hits N's temporary file (N + FileSystem::kTempSuffix), so a fault on
// Write of "save" hits the write inside writeFile("save", ...). A rename matches on either name.
// The steps of an atomic write are, in order: MakeFolders, Open (temporary), Write (once per
// chunk or stream write), Sync, Close, Rename, SyncFolder.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/storage/FileSystem.h"

namespace platform {

class FaultyFileSystem : public FileSystem {
  public:
    enum class Op : std::uint8_t {
        Any,  // matches every operation below
        Exists,
        Size,
        ModificationTime,
        FreeSpace,
        Remove,
        Rename,
        Open,
        Read,
        Write,
        Sync,
        Close,
        MakeFolders,
        SyncFolder,
    };

    struct Fault {
        Op op = Op::Any;
        std::string name;  // empty: any file
        int skip = 0;      // matching calls that still succeed first
        int times = 1;     // failing calls after that; negative: for ever
        StorageError error = StorageError::Io;
    };

    static std::shared_ptr<FaultyFileSystem> create(std::shared_ptr<FileSystem> inner);

    void inject(Fault fault);
    void failOnce(Op op, std::string name = {}, StorageError error = StorageError::Io);
    void failAlways(Op op, std::string name = {}, StorageError error = StorageError::Io);
    // The nth matching call (1 = the next one) fails, once.
    void failAt(Op op, int nth, std::string name = {}, StorageError error = StorageError::Io);
    void clearFaults();

    // Reads of name end (report end of file) after this many bytes from the start of the file.
    void setEndOfFileAfter(const std::string& name, std::uint64_t bytes);
    // A full disk: freeSpace() reports the budget, every write uses it up, and a write beyond it
    // writes what fits and fails with NoSpace. nullopt restores the wrapped file system's figures.
    void setFreeSpace(std::optional<std::uint64_t> bytes);
    // modificationTime(name) reports ms while the file exists.
    void setModificationTime(const std::string& name, std::int64_t ms);

    // Calls of op seen so far (failed ones included); Op::Any counts all.
    int calls(Op op) const;
    const std::shared_ptr<FileSystem>& inner() const { return inner_; }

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
    friend class FaultyRawFile;
    explicit FaultyFileSystem(std::shared_ptr<FileSystem> inner);

    // Counts the call and gives the injected error, if any, for op on name (and on `other`).
    std::optional<StorageError> check(Op op, const std::string& name, const std::string& other = {});
    // Takes up to `wanted` bytes of the free-space budget; returns how many may be written.
    std::uint64_t takeSpace(std::uint64_t wanted);
    std::optional<std::uint64_t> endOfFileAfter(const std::string& name) const;

    std::shared_ptr<FileSystem> inner_;
    std::vector<Fault> faults_;
    std::map<Op, int> calls_;
    std::map<std::string, std::uint64_t> endOfFile_;
    std::map<std::string, std::int64_t> mtimes_;
    std::optional<std::uint64_t> freeSpace_;
};

}  // namespace platform
