/*
 * Keeps the files of a storage folder in a sorted map from full name to a shared Node with content
 * and modification time. doOpen hands out MemoryFile handles that share the Node, so a handle goes
 * on working when its name is renamed, replaced or removed. The clock is shared in the same way,
 * so handles that are already open follow a later setClock.
 */
#include "platform/storage/MemoryFileSystem.h"

#include <chrono>

namespace platform {
namespace {

using Clock = std::shared_ptr<std::function<std::int64_t()>>;

// An empty function selects the system clock, so passing one to setClock goes back to the default.
std::int64_t now(const Clock& clock) {
    if (*clock) return (*clock)();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class MemoryFile : public RawFile {
  public:
    MemoryFile(std::shared_ptr<MemoryFileSystem::Node> node, Clock clock, bool writable)
        : node_(std::move(node)), clock_(std::move(clock)), writable_(writable) {}

    StorageResult<std::size_t> read(std::span<std::uint8_t> buffer) override {
        if (!node_ || writable_) return StorageError::Io;
        const auto& data = node_->data;
        // Reads stop at the end of the data: with 10 bytes, pos_ at 8 and a buffer of 4, n is 2,
        // and the next read returns 0 for end of file.
        const std::size_t n = std::min(buffer.size(), data.size() - std::min(pos_, data.size()));
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(pos_), n, buffer.begin());
        pos_ += n;
        return n;
    }
    StorageResult<> write(std::span<const std::uint8_t> data) override {
        if (!node_ || !writable_) return StorageError::Io;
        // Both write modes add at the end, since Truncate has already emptied the data at opening;
        // pos_ serves reads only.
        node_->data.insert(node_->data.end(), data.begin(), data.end());
        node_->mtime = now(clock_);
        return {};
    }
    StorageResult<> sync() override {
        if (!node_) return StorageError::Io;
        return {};
    }
    StorageResult<> close() override {
        if (!node_) return StorageError::Io;
        // A null node_ marks the handle as closed. The content lives on while the map or another
        // handle refers to it.
        node_.reset();
        return {};
    }

  private:
    std::shared_ptr<MemoryFileSystem::Node> node_;
    Clock clock_;
    bool writable_;
    std::size_t pos_ = 0;
};

}  // namespace

std::shared_ptr<MemoryFileSystem> MemoryFileSystem::create() {
    return std::shared_ptr<MemoryFileSystem>(new MemoryFileSystem());
}

void MemoryFileSystem::setClock(std::function<std::int64_t()> nowMs) {
    *clock_ = std::move(nowMs);
}

void MemoryFileSystem::setModificationTime(const std::string& name, std::int64_t ms) {
    if (auto it = files_.find(name); it != files_.end()) it->second->mtime = ms;
}

std::vector<std::string> MemoryFileSystem::fileNames() const {
    std::vector<std::string> out;
    for (const auto& [name, node] : files_) out.push_back(name);
    return out;
}

bool MemoryFileSystem::doExists(const std::string& name) {
    return files_.count(name) > 0;
}

StorageResult<std::uint64_t> MemoryFileSystem::doSize(const std::string& name) {
    auto it = files_.find(name);
    if (it == files_.end()) return StorageError::NotFound;
    return static_cast<std::uint64_t>(it->second->data.size());
}

StorageResult<std::int64_t> MemoryFileSystem::doModificationTime(const std::string& name) {
    auto it = files_.find(name);
    if (it == files_.end()) return StorageError::NotFound;
    return it->second->mtime;
}

StorageResult<std::uint64_t> MemoryFileSystem::doFreeSpace() {
    return freeSpace_;
}

StorageResult<> MemoryFileSystem::doRemove(const std::string& name) {
    if (files_.erase(name) == 0) return StorageError::NotFound;
    return {};
}

StorageResult<> MemoryFileSystem::doRename(const std::string& from, const std::string& to) {
    auto it = files_.find(from);
    if (it == files_.end()) return StorageError::NotFound;
    auto node = it->second;
    // The old entry goes before the new one is set, so renaming a file to its own name keeps it;
    // the other order would erase it.
    files_.erase(it);
    files_[to] = std::move(node);
    return {};
}

StorageResult<std::unique_ptr<RawFile>> MemoryFileSystem::doOpen(const std::string& name, RawMode mode) {
    auto it = files_.find(name);
    if (mode == RawMode::Read) {
        if (it == files_.end()) return StorageError::NotFound;
        return std::unique_ptr<RawFile>(std::make_unique<MemoryFile>(it->second, clock_, false));
    }
    if (it == files_.end()) {
        it = files_.emplace(name, std::make_shared<Node>()).first;
        it->second->mtime = now(clock_);
    } else if (mode == RawMode::Truncate) {
        // Clears the existing Node in place, so handles that already share it see the file become
        // empty.
        it->second->data.clear();
        it->second->mtime = now(clock_);
    }
    return std::unique_ptr<RawFile>(std::make_unique<MemoryFile>(it->second, clock_, true));
}

// A slash is simply part of a map key, so there is no folder to create.
StorageResult<> MemoryFileSystem::doMakeFolders(const std::string&) {
    return {};
}
StorageResult<> MemoryFileSystem::doSyncFolder(const std::string&) {
    return {};
}

}  // namespace platform
