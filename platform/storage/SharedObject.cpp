/*
 * Loads a stored object into data_ and writes it back on request, with ValueCodec converting
 * between the keyed Value and the file's bytes. load() resets loadError_ and flush() resets
 * flushError_, so each describes the latest such call only. Data is encoded in full before the
 * file is touched, so a failed encoding leaves the stored object as it was.
 */
#include "platform/storage/SharedObject.h"

#include "platform/core/Log.h"
#include "platform/storage/ValueCodec.h"

namespace platform {

SharedObject::SharedObject(std::shared_ptr<FileSystem> fs, std::string name, std::string fileName)
    : fs_(std::move(fs)), name_(std::move(name)), fileName_(std::move(fileName)) {}

void SharedObject::load() {
    data_ = Value::object();
    loadError_.reset();
    // A missing file is the normal first use: data is empty and no error is set.
    if (!fs_->exists(fileName_)) return;
    auto bytes = fs_->readFile(fileName_);
    if (!bytes) {
        loadError_ = bytes.error();
    } else if (auto v = ValueCodec::decodeWhole(bytes.value()); !v) {
        loadError_ = v.error();
    } else if (!v.value().isObject()) {
        loadError_ = StorageError::Format;
    } else {
        data_ = std::move(v).value();
        return;
    }
    // The unreadable file stays on disk until a flush() replaces it or clear() deletes it.
    log("shared object " + name_ + ": unreadable (" + std::string(toString(*loadError_)) + "), starts empty");
}

std::uint64_t SharedObject::size() const {
    if (data_.isObject() && data_.empty()) return 0;
    return ValueCodec::encodedSize(data_);
}

FlushStatus SharedObject::flush() {
    flushError_.reset();
    if (pending_) return FlushStatus::Pending;
    if (!data_.isObject()) {
        log("shared object " + name_ + ": data is not a keyed object, not written");
        flushError_ = StorageError::Format;
        return FlushStatus::Error;
    }
    auto bytes = ValueCodec::encode(data_);
    if (!bytes) {
        log("shared object " + name_ + ": data cannot be encoded, not written");
        flushError_ = bytes.error();
        return FlushStatus::Error;
    }
    if (auto r = fs_->writeFile(fileName_, bytes.value()); !r) {
        log("shared object " + name_ + ": write failed (" + std::string(toString(r.error())) + ")");
        flushError_ = r.error();
        return FlushStatus::Error;
    }
    return FlushStatus::Flushed;
}

void SharedObject::clear() {
    // Data is emptied even if the delete then fails, in which case a later load() can bring the
    // stored object back.
    data_ = Value::object();
    auto r = fs_->remove(fileName_);
    if (!r && r.error() != StorageError::NotFound)
        log("shared object " + name_ + ": delete failed (" + std::string(toString(r.error())) + ")");
}

}  // namespace platform
