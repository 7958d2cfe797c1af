/*
 * Reads and writes items through one RawFile, reading ahead into a buffer but writing straight
 * through. The read methods have fill gather enough unread bytes and move pos_ only once a whole
 * item is there, which is why a short file consumes nothing. The write methods all end in write,
 * which remembers the first failure. close and the destructor use that state and the mode to
 * decide whether a temporary file replaces its target or is dropped.
 */
#include "platform/storage/FileStream.h"

#include <algorithm>

#include "platform/storage/FileSystem.h"
#include "platform/storage/ValueCodec.h"

namespace platform {
namespace {
constexpr std::size_t kReadChunk = 64 * 1024;
}

FileStream::FileStream(std::shared_ptr<FileSystem> fs, Mode mode, std::string name,
                       std::unique_ptr<RawFile> file)
    : fs_(std::move(fs)), mode_(mode), name_(std::move(name)), file_(std::move(file)) {}

FileStream::~FileStream() {
    if (!file_) return;
    if (mode_ == Mode::Write)
        fs_->abandonReplace(std::move(file_), name_);
    else
        file_->close();
}

StorageResult<> FileStream::checkMode(Mode wanted) const {
    if (!file_ || mode_ != wanted) return StorageError::Io;
    return {};
}

StorageResult<> FileStream::fill(std::size_t wanted) {
    while (!atEnd_ && buffer_.size() - pos_ < wanted) {
        // Moves the unread rest to the front only when at least half the buffer is used up, so no
        // more bytes are moved than are dropped.
        if (pos_ > 0 && pos_ >= buffer_.size() / 2) {
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos_));
            pos_ = 0;
        }
        const std::size_t old = buffer_.size();
        // The loop condition keeps this subtraction from wrapping. If 200 KiB are wanted and 20
        // KiB are unread, 180 KiB are asked for; a 4-byte request still asks for 64 KiB.
        const std::size_t chunk = std::max(kReadChunk, wanted - (old - pos_));
        buffer_.resize(old + chunk);
        auto n = file_->read(std::span(buffer_).subspan(old));
        if (!n) {
            // Removes the space added for this read, whose zero bytes would otherwise pass for
            // file content.
            buffer_.resize(old);
            return n.error();
        }
        buffer_.resize(old + n.value());
        // A short read is not the end of the file; only a read of 0 bytes is.
        if (n.value() == 0) atEnd_ = true;
    }
    return {};
}

StorageResult<Value> FileStream::readValue() {
    if (auto r = checkMode(Mode::Read); !r) return r.error();
    std::size_t wanted = kReadChunk;
    for (;;) {
        if (auto r = fill(wanted); !r) return r.error();
        std::size_t offset = pos_;
        auto v = ValueCodec::decode(buffer_, offset);
        if (v) {
            pos_ = offset;
            return v;
        }
        // EndOfFile from the decoder only means the buffer ends inside the value, so it is final
        // only when the file has ended too.
        if (v.error() != StorageError::EndOfFile || atEnd_) return v;
        // Each retry decodes again from pos_. Doubling, such as from 64 to 128 KiB, keeps the
        // retries few for a large value.
        wanted = (buffer_.size() - pos_) * 2;  // the value goes on past what was read so far
    }
}

StorageResult<std::int32_t> FileStream::readInt32() {
    auto bytes = readBytes(4);
    if (!bytes) return bytes.error();
    const auto& b = bytes.value();
    // Bytes 00 00 01 02 give 258. Widening to unsigned first keeps the top shift out of a signed
    // int's sign bit.
    const std::uint32_t u = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                            (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]};
    return static_cast<std::int32_t>(u);
}

StorageResult<FileStream::Bytes> FileStream::readBytes(std::size_t count) {
    if (auto r = checkMode(Mode::Read); !r) return r.error();
    if (auto r = fill(count); !r) return r.error();
    if (buffer_.size() - pos_ < count) return StorageError::EndOfFile;
    const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(pos_);
    Bytes out(begin, begin + static_cast<std::ptrdiff_t>(count));
    pos_ += count;
    return out;
}

StorageResult<> FileStream::write(std::span<const std::uint8_t> bytes) {
    if (!file_ || mode_ == Mode::Read) return StorageError::Io;
    // Later writes repeat the first error without touching the file, so nothing is added after a
    // gap.
    if (writeFailure_) return *writeFailure_;
    auto r = file_->write(bytes);
    if (!r) writeFailure_ = r.error();
    return r;
}

StorageResult<> FileStream::writeValue(const Value& value) {
    if (!file_ || mode_ == Mode::Read) return StorageError::Io;
    // An encoding error never reaches write, so it is not remembered and the stream stays usable.
    auto encoded = ValueCodec::encode(value);
    if (!encoded) return encoded.error();
    return write(encoded.value());
}

StorageResult<> FileStream::writeInt32(std::int32_t number) {
    const auto u = static_cast<std::uint32_t>(number);
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(u >> 24), static_cast<std::uint8_t>(u >> 16),
                               static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u)};
    return write(b);
}

StorageResult<> FileStream::writeBytes(std::span<const std::uint8_t> bytes) {
    return write(bytes);
}

StorageResult<> FileStream::close() {
    if (!file_) return StorageError::Io;
    // Taking the file out first leaves the stream closed whichever way the steps below end.
    std::unique_ptr<RawFile> file = std::move(file_);
    switch (mode_) {
        case Mode::Read:
            if (auto r = file->close(); !r) return StorageError::Close;
            return {};
        case Mode::Write:
            if (writeFailure_) {
                fs_->abandonReplace(std::move(file), name_);
                return *writeFailure_;
            }
            return fs_->finishReplace(std::move(file), name_);
        case Mode::Append: {
            // The file is closed even when the sync failed, and the sync's error is the one
            // reported.
            auto synced = file->sync();
            auto closed = file->close();
            if (!synced) return synced;
            if (!closed) return StorageError::Close;
            return {};
        }
    }
    return StorageError::Io;
}

}  // namespace platform
