/*
 * Reads and writes codec values in one file, opening a stream for each read or write and closing
 * it before the call returns. write_new and write_append differ only in how the shared write()
 * opens the file, and read() takes just the first value. A failure is logged with the path and
 * turned into false or a null value, so callers get no error detail.
 */
#include "save/MyFile.h"

#include <utility>

#include "platform/core/Log.h"
#include "platform/storage/FileStream.h"
#include "platform/storage/FileSystem.h"
#include "save/MyFileObject.h"

namespace {

void logFailure(const std::string& what, const std::string& path, platform::StorageError error) {
    platform::log("MyFile: " + what + " " + path + " failed: " + std::string(platform::toString(error)));
}

}  // namespace

MyFile::MyFile(std::string path, std::shared_ptr<platform::FileSystem> files)
    : fileUrl(std::move(path)), files_(files ? std::move(files) : MyFileObject::files()) {}

MyFile::~MyFile() = default;

bool MyFile::write(bool append, const platform::Value& obj) {
    auto opened = append ? files_->openAppend(fileUrl) : files_->openWrite(fileUrl);
    if (!opened) {
        logFailure(append ? "opening for append" : "opening for writing", fileUrl, opened.error());
        return false;
    }
    stream = std::move(opened.value());
    auto written = stream->writeValue(obj);
    if (!written) logFailure("writing", fileUrl, written.error());
    // A write stream replaces the file only at a successful close, after a successful write.
    auto closed = stream->close();
    stream.reset();
    // A close error after a failed write is not logged, so one failed call leaves one line in the
    // log. The result still needs both steps to succeed.
    if (written && !closed) logFailure("closing", fileUrl, closed.error());
    return written && closed;
}

bool MyFile::write_new(const platform::Value& obj) {
    return write(false, obj);
}

bool MyFile::write_append(const platform::Value& obj) {
    return write(true, obj);
}

platform::Value MyFile::read() {
    if (!exists()) {
        platform::log("MyFile: 2 (" + fileUrl + " does not exist)");
        return platform::Value::null();
    }
    auto opened = files_->openRead(fileUrl);
    if (!opened) {
        logFailure("opening", fileUrl, opened.error());
        return platform::Value::null();
    }
    stream = std::move(opened.value());
    auto value = stream->readValue();
    if (!value) logFailure("reading", fileUrl, value.error());
    // A failed close is only logged: the value has been read by then and is still returned.
    if (auto closed = stream->close(); !closed) logFailure("closing", fileUrl, closed.error());
    stream.reset();
    return value ? std::move(value).value() : platform::Value::null();
}

bool MyFile::_delete() {
    // A missing file counts as deleted, so the call can be repeated.
    if (!exists()) return true;
    auto removed = files_->remove(fileUrl);
    if (!removed) logFailure("deleting", fileUrl, removed.error());
    return removed.ok();
}

bool MyFile::exists() const {
    return files_->exists(fileUrl);
}
