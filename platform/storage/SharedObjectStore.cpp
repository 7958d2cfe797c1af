/*
 * Keeps one live object per name: a lookup hit returns the stored pointer, while a miss builds the
 * object under its escaped file name, loads it and records it under the raw name.
 */
#include "platform/storage/SharedObjectStore.h"

namespace platform {

SharedObjectStore::SharedObjectStore(std::shared_ptr<FileSystem> fs) : fs_(std::move(fs)) {}

std::string SharedObjectStore::escapeName(std::string_view name) {
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    for (char c : name) {
        // The cast keeps u >> 4 within 0 to 15 where char is signed; a space (0x20) becomes "%20".
        const auto u = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
            c == '-') {
            out += c;
        } else {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 0xF];
        }
    }
    return out;
}

std::string SharedObjectStore::fileNameFor(std::string_view name) {
    return std::string(kFolder) + "/" + escapeName(name) + ".sol";
}

std::shared_ptr<SharedObject> SharedObjectStore::getLocal(std::string_view name) {
    if (auto it = objects_.find(name); it != objects_.end()) return it->second;
    std::shared_ptr<SharedObject> object(new SharedObject(fs_, std::string(name), fileNameFor(name)));
    // Gives a late-made object the state that setFlushPending has already set on the earlier ones.
    object->pending_ = pending_;
    object->load();
    objects_.emplace(std::string(name), object);
    return object;
}

void SharedObjectStore::setFlushPending(bool on) {
    pending_ = on;
    for (auto& [name, object] : objects_) object->pending_ = on;
}

}  // namespace platform
