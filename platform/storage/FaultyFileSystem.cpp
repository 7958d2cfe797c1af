/*
 * Passes each operation to a wrapped file system, after asking check whether an injected fault
 * should make it fail. Opened files come back as FaultyRawFile objects that share ownership of the
 * file system, so their reads, writes, syncs and closes use the same fault list, call counts and
 * space budget as the calls on names. Faults are tried in the order they were injected, and the
 * first one that fires decides the error.
 */
#include "platform/storage/FaultyFileSystem.h"

#include <algorithm>

namespace platform {

// An open file of the wrapped file system, with the faults of its owner applied.
class FaultyRawFile : public RawFile {
  public:
    FaultyRawFile(std::shared_ptr<FaultyFileSystem> owner, std::unique_ptr<RawFile> inner, std::string name)
        : owner_(std::move(owner)), inner_(std::move(inner)), name_(std::move(name)) {}

    StorageResult<std::size_t> read(std::span<std::uint8_t> buffer) override {
        if (!inner_) return StorageError::Io;
        if (auto e = owner_->check(FaultyFileSystem::Op::Read, name_)) return *e;
        if (auto limit = owner_->endOfFileAfter(name_)) {
            // With a limit of 10 and 8 bytes already read, a 64-byte buffer is cut to 2 bytes, and
            // the read after that reports the end. A limit set below what was already read gives 0
            // instead of wrapping round.
            const std::uint64_t left = *limit > read_ ? *limit - read_ : 0;
            buffer = buffer.first(static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left)));
            if (buffer.empty()) return std::size_t{0};
        }
        auto n = inner_->read(buffer);
        // Counts what the wrapped file really delivered, since a read may return less than the
        // buffer holds.
        if (n) read_ += n.value();
        return n;
    }

    StorageResult<> write(std::span<const std::uint8_t> data) override {
        if (!inner_) return StorageError::Io;
        if (auto e = owner_->check(FaultyFileSystem::Op::Write, name_)) return *e;
        // With 10 bytes of budget left, a 16-byte write puts the first 10 in the file and gives
        // NoSpace, leaving the torn content a full disk would. The budget is taken before the
        // write, so it stays spent even if the wrapped write fails.
        const auto allowed = static_cast<std::size_t>(owner_->takeSpace(data.size()));
        if (allowed < data.size()) {
            inner_->write(data.first(allowed));
            return StorageError::NoSpace;
        }
        return inner_->write(data);
    }

    StorageResult<> sync() override {
        if (!inner_) return StorageError::Io;
        if (auto e = owner_->check(FaultyFileSystem::Op::Sync, name_)) return *e;
        return inner_->sync();
    }

    StorageResult<> close() override {
        if (!inner_) return StorageError::Io;
        // Emptying inner_ first makes any later call on this file give Io. The wrapped file is
        // closed before the fault is looked up, so an injected Close error does not leave it open.
        std::unique_ptr<RawFile> inner = std::move(inner_);
        auto closed = inner->close();  // a failed close releases the file all the same
        if (auto e = owner_->check(FaultyFileSystem::Op::Close, name_)) return *e;
        return closed;
    }

  private:
    std::shared_ptr<FaultyFileSystem> owner_;
    std::unique_ptr<RawFile> inner_;
    std::string name_;
    std::uint64_t read_ = 0;
};

namespace {

bool isFolderOp(FaultyFileSystem::Op op) {
    return op == FaultyFileSystem::Op::MakeFolders || op == FaultyFileSystem::Op::SyncFolder;
}

std::string parentOf(const std::string& name) {
    std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

// A folder operation matches the files inside that folder.
bool matches(const FaultyFileSystem::Fault& fault, FaultyFileSystem::Op op, const std::string& name) {
    if (fault.name.empty()) return true;
    // A fault on "a/save" hits MakeFolders and SyncFolder on "a". A fault on "save", which has no
    // slash, hits them on the empty folder name.
    if (isFolderOp(op)) return parentOf(fault.name) == name;
    return name == fault.name || name == fault.name + std::string(FileSystem::kTempSuffix);
}

}  // namespace

std::shared_ptr<FaultyFileSystem> FaultyFileSystem::create(std::shared_ptr<FileSystem> inner) {
    // The constructor is private, so std::make_shared could not call it. Shared ownership is
    // required because doOpen uses shared_from_this.
    return std::shared_ptr<FaultyFileSystem>(new FaultyFileSystem(std::move(inner)));
}

FaultyFileSystem::FaultyFileSystem(std::shared_ptr<FileSystem> inner) : inner_(std::move(inner)) {}

void FaultyFileSystem::inject(Fault fault) {
    faults_.push_back(std::move(fault));
}

void FaultyFileSystem::failOnce(Op op, std::string name, StorageError error) {
    inject(Fault{op, std::move(name), 0, 1, error});
}

void FaultyFileSystem::failAlways(Op op, std::string name, StorageError error) {
    inject(Fault{op, std::move(name), 0, -1, error});
}

void FaultyFileSystem::failAt(Op op, int nth, std::string name, StorageError error) {
    // An nth of 3 lets two matching calls succeed and fails the third; 1 or less fails the next
    // one.
    inject(Fault{op, std::move(name), std::max(0, nth - 1), 1, error});
}

void FaultyFileSystem::clearFaults() {
    faults_.clear();
}

void FaultyFileSystem::setEndOfFileAfter(const std::string& name, std::uint64_t bytes) {
    endOfFile_[name] = bytes;
}

void FaultyFileSystem::setFreeSpace(std::optional<std::uint64_t> bytes) {
    freeSpace_ = bytes;
}

void FaultyFileSystem::setModificationTime(const std::string& name, std::int64_t ms) {
    mtimes_[name] = ms;
}

int FaultyFileSystem::calls(Op op) const {
    auto it = calls_.find(op);
    return it == calls_.end() ? 0 : it->second;
}

std::optional<StorageError> FaultyFileSystem::check(Op op, const std::string& name,
                                                    const std::string& other) {
    ++calls_[op];
    ++calls_[Op::Any];
    std::optional<StorageError> result;
    for (auto& fault : faults_) {
        if (fault.op != Op::Any && fault.op != op) continue;
        // A rename from the temporary name to its target matches a fault on the target through
        // both names, but still uses up only one of its skips or failures.
        if (!matches(fault, op, name) && (other.empty() || !matches(fault, op, other))) continue;
        // A skipped call still goes on to the later faults, which may fail it. Once a fault fires,
        // the loop stops, so the faults behind it neither count down nor fire for this call.
        if (fault.skip > 0) {
            --fault.skip;
            continue;
        }
        if (fault.times == 0) continue;
        if (fault.times > 0) --fault.times;
        result = fault.error;
        break;
    }
    // Used-up faults are dropped only after the loop, as erasing inside it would invalidate the
    // iteration. A negative times never reaches 0, so such a fault stays until clearFaults.
    std::erase_if(faults_, [](const Fault& f) { return f.times == 0; });
    return result;
}

std::uint64_t FaultyFileSystem::takeSpace(std::uint64_t wanted) {
    // Without a budget the whole request is granted and nothing is counted.
    if (!freeSpace_) return wanted;
    const std::uint64_t given = std::min(wanted, *freeSpace_);
    *freeSpace_ -= given;
    return given;
}

std::optional<std::uint64_t> FaultyFileSystem::endOfFileAfter(const std::string& name) const {
    auto it = endOfFile_.find(name);
    if (it == endOfFile_.end()) return std::nullopt;
    return it->second;
}

bool FaultyFileSystem::doExists(const std::string& name) {
    // The result has no room for an error, so a fault shows up as a file that does not exist,
    // whatever error it carries.
    if (check(Op::Exists, name)) return false;
    return inner_->doExists(name);
}

StorageResult<std::uint64_t> FaultyFileSystem::doSize(const std::string& name) {
    if (auto e = check(Op::Size, name)) return *e;
    return inner_->doSize(name);
}

StorageResult<std::int64_t> FaultyFileSystem::doModificationTime(const std::string& name) {
    if (auto e = check(Op::ModificationTime, name)) return *e;
    auto it = mtimes_.find(name);
    if (it == mtimes_.end()) return inner_->doModificationTime(name);
    // A set time must not make a missing file look present, so the wrapped file system is asked
    // first.
    if (!inner_->doExists(name)) return StorageError::NotFound;
    return it->second;
}

StorageResult<std::uint64_t> FaultyFileSystem::doFreeSpace() {
    if (auto e = check(Op::FreeSpace, {})) return *e;
    if (freeSpace_) return *freeSpace_;
    return inner_->doFreeSpace();
}

StorageResult<> FaultyFileSystem::doRemove(const std::string& name) {
    if (auto e = check(Op::Remove, name)) return *e;
    return inner_->doRemove(name);
}

StorageResult<> FaultyFileSystem::doRename(const std::string& from, const std::string& to) {
    if (auto e = check(Op::Rename, from, to)) return *e;
    return inner_->doRename(from, to);
}

StorageResult<std::unique_ptr<RawFile>> FaultyFileSystem::doOpen(const std::string& name, RawMode mode) {
    // A fault returns before the wrapped open, so an injected failure in Truncate mode leaves
    // existing content alone.
    if (auto e = check(Op::Open, name)) return *e;
    auto file = inner_->doOpen(name, mode);
    if (!file) return file.error();
    // The file holds a shared pointer to this object, so the faults and counters it consults
    // outlive every other owner.
    auto self = std::static_pointer_cast<FaultyFileSystem>(shared_from_this());
    return std::unique_ptr<RawFile>(std::make_unique<FaultyRawFile>(self, std::move(file).value(), name));
}

StorageResult<> FaultyFileSystem::doMakeFolders(const std::string& folder) {
    if (auto e = check(Op::MakeFolders, folder)) return *e;
    return inner_->doMakeFolders(folder);
}

StorageResult<> FaultyFileSystem::doSyncFolder(const std::string& folder) {
    if (auto e = check(Op::SyncFolder, folder)) return *e;
    return inner_->doSyncFolder(folder);
}

std::optional<std::string> FaultyFileSystem::doNativePath(const std::string& name) {
    return inner_->doNativePath(name);
}

}  // namespace platform
