/*
 * Checks names, then builds whole-file and stream operations out of the virtual primitives. New
 * content for a file goes to a temporary name through beginReplace and is then either moved over
 * the target by finishReplace or thrown away by abandonReplace. writeFile and copyTo run that
 * sequence inside replaceWith, while openWrite hands the temporary file to a FileStream, which
 * ends the sequence itself. Appending skips the temporary file and works on the target directly.
 */
#include "platform/storage/FileSystem.h"

#include "platform/storage/FileStream.h"

namespace platform {
namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

StorageResult<> FileSystem::checkName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return StorageError::BadName;
    if (name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return StorageError::BadName;
    // The suffix is reserved for replacements, which would otherwise overwrite or remove a
    // caller's file of that name.
    if (endsWith(name, kTempSuffix)) return StorageError::BadName;
    std::size_t start = 0;
    // Walks the parts between slashes: "a/b" gives "a" and "b", then start becomes 4, past the
    // size of 3, and the loop ends. "a//b" fails on its empty middle part, and ".." is refused
    // because it would lead out of the folder before it.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return StorageError::BadName;
        start = end + 1;
    }
    return {};
}

std::string FileSystem::parentFolder(const std::string& name) {
    std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

bool FileSystem::exists(std::string_view name) {
    // A bad name is reported as not existing, as there is no error to return.
    return checkName(name) && doExists(std::string(name));
}

StorageResult<std::uint64_t> FileSystem::size(std::string_view name) {
    if (auto r = checkName(name); !r) return r.error();
    return doSize(std::string(name));
}

StorageResult<std::int64_t> FileSystem::modificationTime(std::string_view name) {
    if (auto r = checkName(name); !r) return r.error();
    return doModificationTime(std::string(name));
}

StorageResult<std::uint64_t> FileSystem::freeSpace() {
    return doFreeSpace();
}

StorageResult<> FileSystem::remove(std::string_view name) {
    if (auto r = checkName(name); !r) return r.error();
    return doRemove(std::string(name));
}

std::optional<std::string> FileSystem::nativePath(std::string_view name) {
    if (!checkName(name)) return std::nullopt;
    return doNativePath(std::string(name));
}

StorageResult<std::unique_ptr<RawFile>> FileSystem::beginReplace(const std::string& name) {
    // The folders come first because the temporary file lies beside its target, which also keeps
    // the rename within one folder.
    if (auto r = doMakeFolders(parentFolder(name)); !r) return r.error();
    // Truncate discards whatever an interrupted replacement left under the temporary name.
    return doOpen(name + std::string(kTempSuffix), RawMode::Truncate);
}

StorageResult<> FileSystem::finishReplace(std::unique_ptr<RawFile> temp, const std::string& name) {
    const std::string tempName = name + std::string(kTempSuffix);
    // The content must be on disk before the rename; otherwise a power cut could leave the
    // target's name on incomplete data.
    if (auto r = temp->sync(); !r) {
        abandonReplace(std::move(temp), name);
        return r;
    }
    auto closed = temp->close();
    // The file object is gone before the rename or removal, since some platforms refuse either on
    // an open file.
    temp.reset();
    if (!closed) {
        doRemove(tempName);
        return StorageError::Close;
    }
    // Until this rename succeeds the target keeps its old content, so the failure paths only have
    // to remove the temporary file.
    if (auto r = doRename(tempName, name); !r) {
        doRemove(tempName);
        return r;
    }
    // The new content is in place; a failed folder sync only means it may not survive a power cut.
    return doSyncFolder(parentFolder(name));
}

void FileSystem::abandonReplace(std::unique_ptr<RawFile> temp, const std::string& name) {
    // Errors from this cleanup are ignored; replaceWith and finishReplace return the error that
    // led here instead.
    if (temp) temp->close();
    temp.reset();
    doRemove(name + std::string(kTempSuffix));
}

StorageResult<> FileSystem::replaceWith(const std::string& name,
                                        const std::function<StorageResult<>(RawFile&)>& fill) {
    auto temp = beginReplace(name);
    if (!temp) return temp.error();
    // Whatever fill reports goes back to the caller unchanged, and the target has not been
    // touched.
    if (auto r = fill(*temp.value()); !r) {
        abandonReplace(std::move(temp).value(), name);
        return r;
    }
    return finishReplace(std::move(temp).value(), name);
}

StorageResult<> FileSystem::writeFile(std::string_view name, std::span<const std::uint8_t> data) {
    if (auto r = checkName(name); !r) return r.error();
    return replaceWith(std::string(name), [&](RawFile& f) { return f.write(data); });
}

StorageResult<> FileSystem::copyTo(std::string_view from, std::string_view to) {
    if (auto r = checkName(from); !r) return r.error();
    if (auto r = checkName(to); !r) return r.error();
    // Opened before the replacement starts, so a missing source creates neither folders nor a
    // temporary file for the target.
    auto source = doOpen(std::string(from), RawMode::Read);
    if (!source) return source.error();
    RawFile& in = *source.value();
    auto copied = replaceWith(std::string(to), [&](RawFile& out) -> StorageResult<> {
        Bytes chunk(kCopyChunk);
        for (;;) {
            auto n = in.read(chunk);
            if (!n) return n.error();
            if (n.value() == 0) return {};
            // Writes only the part this read filled; the rest of the chunk may hold bytes from an
            // earlier read.
            if (auto w = out.write(std::span(chunk).first(n.value())); !w) return w;
        }
    });
    // A failed close does not change the outcome, since the source was only read and the copy has
    // already succeeded or failed.
    in.close();
    return copied;
}

StorageResult<FileSystem::Bytes> FileSystem::readFile(std::string_view name) {
    if (auto r = checkName(name); !r) return r.error();
    auto file = doOpen(std::string(name), RawMode::Read);
    if (!file) return file.error();
    Bytes out;
    Bytes chunk(kCopyChunk);
    for (;;) {
        auto n = file.value()->read(chunk);
        if (!n) return n.error();
        if (n.value() == 0) break;
        // A read may fill only part of the chunk, so just n bytes are appended; an empty file
        // gives an empty result.
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n.value()));
    }
    if (auto r = file.value()->close(); !r) return StorageError::Close;
    return out;
}

StorageResult<std::unique_ptr<FileStream>> FileSystem::openRead(std::string_view name) {
    if (auto r = checkName(name); !r) return r.error();
    auto file = doOpen(std::string(name), RawMode::Read);
    if (!file) return file.error();
    // The stream shares ownership of the file system, which must therefore itself be held by a
    // shared_ptr. Plain new is used because the constructor is private and open only to this class
    // as a friend.
    return std::unique_ptr<FileStream>(new FileStream(shared_from_this(), FileStream::Mode::Read,
                                                      std::string(name), std::move(file).value()));
}

StorageResult<std::unique_ptr<FileStream>> FileSystem::openWrite(std::string_view name) {
    if (auto r = checkName(name); !r) return r.error();
    // The stream is given the target's name, not the temporary one, because finishReplace and
    // abandonReplace add the suffix themselves.
    auto temp = beginReplace(std::string(name));
    if (!temp) return temp.error();
    return std::unique_ptr<FileStream>(new FileStream(shared_from_this(), FileStream::Mode::Write,
                                                      std::string(name), std::move(temp).value()));
}

StorageResult<std::unique_ptr<FileStream>> FileSystem::openAppend(std::string_view name) {
    if (auto r = checkName(name); !r) return r.error();
    const std::string n(name);
    // Appending may create the file, so its folders are made first, whereas openRead makes none.
    if (auto r = doMakeFolders(parentFolder(n)); !r) return r.error();
    auto file = doOpen(n, RawMode::Append);
    if (!file) return file.error();
    return std::unique_ptr<FileStream>(
        new FileStream(shared_from_this(), FileStream::Mode::Append, n, std::move(file).value()));
}

}  // namespace platform
