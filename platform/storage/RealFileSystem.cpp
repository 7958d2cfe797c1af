/*
 * Carries out the file primitives with POSIX calls under one root path. path() places a name below
 * root_, and failed system calls that are reported go through fail(), which picks the StorageError
 * and writes the log line. doOpen returns a PosixFile that owns its descriptor until close() or
 * destruction. The atomic writes of FileSystem rest on three primitives here: sync on the
 * temporary file, then doRename, then doSyncFolder.
 */
#include "platform/storage/RealFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"

namespace platform {
namespace {

// Takes the error number as an argument, so a caller that makes other calls in between must save
// errno first, as doSyncFolder does.
StorageError fail(const char* what, const std::string& path, int error) {
    StorageError kind = StorageError::Io;
    if (error == ENOENT) kind = StorageError::NotFound;
    if (error == ENOSPC || error == EDQUOT) kind = StorageError::NoSpace;
    if (kind != StorageError::NotFound)
        log(std::string("storage: ") + what + " " + path + ": " + std::strerror(error));
    return kind;
}

class PosixFile : public RawFile {
  public:
    PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    // An error from this close goes unreported; a writer that needs to know of it must call
    // close() itself.
    ~PosixFile() override {
        if (fd_ >= 0) ::close(fd_);
    }

    StorageResult<std::size_t> read(std::span<std::uint8_t> buffer) override {
        if (fd_ < 0) return StorageError::Io;
        for (;;) {
            ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) return fail("read", path_, errno);
        }
    }

    StorageResult<> write(std::span<const std::uint8_t> data) override {
        if (fd_ < 0) return StorageError::Io;
        while (!data.empty()) {
            ssize_t n = ::write(fd_, data.data(), data.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return fail("write", path_, errno);
            }
            // The system may accept only part of the data: if 4 of 10 bytes are taken, the loop
            // goes on with the remaining 6. Empty data makes no system call.
            data = data.subspan(static_cast<std::size_t>(n));
        }
        return {};
    }

    StorageResult<> sync() override {
        if (fd_ < 0) return StorageError::Io;
        if (::fsync(fd_) != 0) return fail("fsync", path_, errno);
        return {};
    }

    StorageResult<> close() override {
        if (fd_ < 0) return StorageError::Io;
        int fd = fd_;
        // Cleared before the call, so neither a second close() nor the destructor can close a
        // descriptor number that the process may have reused by then.
        fd_ = -1;
        // After close() fails the descriptor is released all the same (Linux); never retry it.
        if (::close(fd) != 0 && errno != EINTR) return fail("close", path_, errno);
        return {};
    }

  private:
    int fd_;
    std::string path_;
};

}  // namespace

std::shared_ptr<RealFileSystem> RealFileSystem::create(std::string root) {
    return std::shared_ptr<RealFileSystem>(new RealFileSystem(std::move(root)));
}

// Trailing slashes are dropped, so "data//" becomes "data", while "/" stays as it is. An empty
// root becomes the current folder; otherwise path() would turn names into absolute paths.
RealFileSystem::RealFileSystem(std::string root) : root_(std::move(root)) {
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
    if (root_.empty()) root_.assign(1, '.');
}

std::string RealFileSystem::path(const std::string& name) const {
    return name.empty() ? root_ : root_ + "/" + name;
}

bool RealFileSystem::doExists(const std::string& name) {
    struct stat st;
    // Any stat failure counts as absent, and a folder counts as present.
    return ::stat(path(name).c_str(), &st) == 0;
}

StorageResult<std::uint64_t> RealFileSystem::doSize(const std::string& name) {
    struct stat st;
    if (::stat(path(name).c_str(), &st) != 0) return fail("stat", path(name), errno);
    return static_cast<std::uint64_t>(st.st_size);
}

StorageResult<std::int64_t> RealFileSystem::doModificationTime(const std::string& name) {
    struct stat st;
    if (::stat(path(name).c_str(), &st) != 0) return fail("stat", path(name), errno);
    // Nanoseconds are cut down to whole milliseconds: 12 s and 345678901 ns give 12000 + 345 =
    // 12345.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
}

StorageResult<std::uint64_t> RealFileSystem::doFreeSpace() {
    // Before the first write the folder may not exist yet: ask the nearest existing ancestor.
    std::filesystem::path p = root_;
    std::error_code ec;
    // Climbs from /a/b/c to /a when only /a exists. The last test ends the loop at "/", which is
    // its own parent.
    while (!std::filesystem::exists(p, ec) && p.has_parent_path() && p.parent_path() != p)
        p = p.parent_path();
    if (!std::filesystem::exists(p, ec)) p = ".";  // a relative folder with no existing part
    struct statvfs sv;
    if (::statvfs(p.c_str(), &sv) != 0) return fail("statvfs", p.string(), errno);
    // f_bavail counts the blocks open to ordinary users in units of f_frsize: 1000 blocks of 4096
    // bytes give 4096000. The cast makes the product 64 bits wide.
    return static_cast<std::uint64_t>(sv.f_bavail) * sv.f_frsize;
}

StorageResult<> RealFileSystem::doRemove(const std::string& name) {
    if (::unlink(path(name).c_str()) != 0) return fail("unlink", path(name), errno);
    return {};
}

StorageResult<> RealFileSystem::doRename(const std::string& from, const std::string& to) {
    if (::rename(path(from).c_str(), path(to).c_str()) != 0) return fail("rename", path(from), errno);
    return {};
}

StorageResult<std::unique_ptr<RawFile>> RealFileSystem::doOpen(const std::string& name, RawMode mode) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case RawMode::Read:
            flags |= O_RDONLY;
            break;
        case RawMode::Truncate:
            flags |= O_WRONLY | O_CREAT | O_TRUNC;
            break;
        case RawMode::Append:
            flags |= O_WRONLY | O_CREAT | O_APPEND;
            break;
    }
    const std::string p = path(name);
    int fd;
    do {
        fd = ::open(p.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail("open", p, errno);
    return std::unique_ptr<RawFile>(std::make_unique<PosixFile>(fd, p));
}

StorageResult<> RealFileSystem::doMakeFolders(const std::string& folder) {
    std::error_code ec;
    // Folders that already exist are no error, so this can run before every write.
    std::filesystem::create_directories(path(folder), ec);
    if (ec) return fail("mkdir", path(folder), ec.value());
    return {};
}

StorageResult<> RealFileSystem::doSyncFolder(const std::string& folder) {
    const std::string p = path(folder);
    int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail("open folder", p, errno);
    int rc = ::fsync(fd);
    // Closing may change errno, so the reason for a failed fsync is saved first.
    int error = errno;
    ::close(fd);
    if (rc != 0) return fail("fsync folder", p, error);
    return {};
}

std::optional<std::string> RealFileSystem::doNativePath(const std::string& name) {
    return path(name);
}

std::string defaultStorageFolder(const std::string& appName, const char* xdgDataHome, const char* home) {
    // Testing the first character also passes over an empty value. With "data" here and /home/u as
    // home, application demo gets /home/u/.local/share/demo.
    if (xdgDataHome && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/" + appName;
    if (home && home[0]) return std::string(home) + "/.local/share/" + appName;
    return appName + "-data";
}

std::string defaultStorageFolder(const std::string& appName) {
    return defaultStorageFolder(appName, std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace platform
