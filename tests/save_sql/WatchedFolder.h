/*
 * Serves the storage interface with plain POSIX calls on names below one root folder, and tells
 * the descriptors it opened itself from all others in the process. Each open first scans
 * /proc/self/fd, then hands out a File that enters its descriptor in a set shared with the folder
 * and takes it out on close or destruction. The scan skips that set and compares the remaining
 * link targets with the watched names. A hit is recorded in violations but the open still goes
 * ahead, so a test looks at the list at its end. Reading /proc ties this to Linux.
 */
#pragma once
// A storage folder on disk that notes every moment a file of it is opened while any descriptor
// of the process is open on one of the watched database files. The SQL layer reaches the files
// through the storage folder only to copy them, and its engine connections hold descriptors on
// them, so an entry here is a copy made while a connection was open.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/storage/FileSystem.h"

namespace sqltest {

class WatchedFolder : public platform::FileSystem {
  public:
    // Watched names are relative to the root, so "home/x.db" stands for root/home/x.db. The root
    // must be an absolute path free of symbolic links, because the kernel reports resolved paths
    // and the comparison is exact. The folder itself is not created here.
    static std::shared_ptr<WatchedFolder> create(std::string root, std::vector<std::string> watched) {
        return std::shared_ptr<WatchedFolder>(new WatchedFolder(std::move(root), std::move(watched)));
    }
    // "<opened name> while <watched file> was open", one per offending open.
    std::vector<std::string> violations;

  protected:
    using Error = platform::StorageError;
    template <class T = void>
    using Result = platform::StorageResult<T>;

    bool doExists(const std::string& name) override {
        struct stat st;
        return ::stat(path(name).c_str(), &st) == 0;
    }
    Result<std::uint64_t> doSize(const std::string& name) override {
        struct stat st;
        if (::stat(path(name).c_str(), &st) != 0) return Error::NotFound;
        return static_cast<std::uint64_t>(st.st_size);
    }
    Result<std::int64_t> doModificationTime(const std::string& name) override {
        struct stat st;
        if (::stat(path(name).c_str(), &st) != 0) return Error::NotFound;
        // Milliseconds since the epoch, cut rather than rounded: 5 s and 250,900,000 ns give 5250.
        return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1'000'000;
    }
    Result<std::uint64_t> doFreeSpace() override {
        struct statvfs sv;
        if (::statvfs(root_.c_str(), &sv) != 0) return Error::Io;
        // Blocks open to unprivileged users times the fragment size, widened to 64 bits before
        // multiplying so that a large disk does not overflow.
        return static_cast<std::uint64_t>(sv.f_bavail) * sv.f_frsize;
    }
    Result<> doRemove(const std::string& name) override {
        if (::unlink(path(name).c_str()) != 0) return Error::NotFound;
        return {};
    }
    Result<> doRename(const std::string& from, const std::string& to) override {
        // POSIX rename replaces an existing target in one step, so a finished temporary file can
        // take the place of the old one.
        if (::rename(path(from).c_str(), path(to).c_str()) != 0) return Error::Io;
        return {};
    }
    Result<std::unique_ptr<platform::RawFile>> doOpen(const std::string& name,
                                                      platform::RawMode mode) override {
        // Must come before the open: the new descriptor is not in ownFds_ yet and would count as a
        // foreign one when the opened file is itself watched.
        checkNoneOpen(name);
        int flags = O_CLOEXEC;
        if (mode == platform::RawMode::Read) flags |= O_RDONLY;
        if (mode == platform::RawMode::Truncate) flags |= O_WRONLY | O_CREAT | O_TRUNC;
        if (mode == platform::RawMode::Append) flags |= O_WRONLY | O_CREAT | O_APPEND;
        const int fd = ::open(path(name).c_str(), flags, 0644);
        // A missing file, or a missing parent folder when writing, is NotFound; every other
        // failure is Io.
        if (fd < 0) return errno == ENOENT ? Error::NotFound : Error::Io;
        return std::unique_ptr<platform::RawFile>(std::make_unique<File>(fd, ownFds_));
    }
    Result<> doMakeFolders(const std::string& folder) override {
        std::error_code ec;
        std::filesystem::create_directories(path(folder), ec);
        // Judged by the error code alone, since create_directories returns false for a folder that
        // already exists, which counts as success here.
        return ec ? Result<>(Error::Io) : Result<>();
    }
    Result<> doSyncFolder(const std::string&) override { return {}; }
    // Whoever opens the file by this path bypasses doOpen, so its descriptor stays out of ownFds_
    // and is visible to the scan.
    std::optional<std::string> doNativePath(const std::string& name) override { return path(name); }

  private:
    // Owns one descriptor. It shares the set instead of pointing to the folder, so a File may
    // outlive the folder that opened it.
    class File : public platform::RawFile {
      public:
        File(int fd, std::shared_ptr<std::set<int>> own) : fd_(fd), own_(std::move(own)) { own_->insert(fd); }
        ~File() override {
            if (fd_ >= 0) {
                // Taken out before closing: the system may reuse the number at once, and a stale
                // entry would hide a foreign descriptor from the scan.
                own_->erase(fd_);
                ::close(fd_);
            }
        }
        Result<std::size_t> read(std::span<std::uint8_t> buffer) override {
            // One call only, so the count may be below the buffer's size; 0 means the end of the
            // file.
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n < 0) return Error::Io;
            return static_cast<std::size_t>(n);
        }
        Result<> write(std::span<const std::uint8_t> data) override {
            std::size_t done = 0;
            // The system may take part of the data: if 60 of 100 bytes go through, the next call
            // sends 40 from offset 60.
            while (done < data.size()) {
                const ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
                if (n <= 0) return Error::Io;
                done += static_cast<std::size_t>(n);
            }
            return {};
        }
        Result<> sync() override { return ::fsync(fd_) == 0 ? Result<>() : Result<>(Error::Io); }
        Result<> close() override {
            const int fd = fd_;
            // Cleared first so that the destructor does not close the number again. A second
            // close() finds -1 and returns Error::Close.
            fd_ = -1;
            own_->erase(fd);
            return fd >= 0 && ::close(fd) == 0 ? Result<>() : Result<>(Error::Close);
        }

      private:
        int fd_;
        std::shared_ptr<std::set<int>> own_;
    };

    WatchedFolder(std::string root, std::vector<std::string> watched)
        : root_(std::move(root)), watched_(std::move(watched)) {}
    std::string path(const std::string& name) const { return name.empty() ? root_ : root_ + "/" + name; }

    void checkNoneOpen(const std::string& opened) {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            // The folder's own files (the copy's source and temporary file) are not connections.
            if (ownFds_->count(std::atoi(entry.path().filename().c_str()))) continue;
            std::error_code linkError;
            const auto target = std::filesystem::read_symlink(entry.path(), linkError);
            // Descriptors whose link cannot be read are skipped. Sockets and pipes have targets
            // that are no file path and match nothing.
            if (linkError) continue;
            for (const auto& name : watched_)
                if (target == std::filesystem::path(path(name)))
                    violations.push_back(opened + " while " + name + " was open");
        }
    }

    std::string root_;
    std::vector<std::string> watched_;
    std::shared_ptr<std::set<int>> ownFds_ = std::make_shared<std::set<int>>();
};

}  // namespace sqltest
