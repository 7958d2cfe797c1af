#pragma once
// Shared objects of one storage folder. getLocal(name) gives the same object for a name for as long
// as the store lives (one store per run), loading it from storage on first use.
//
// Objects live in their own subfolder, "shared/", one file per name: the name is percent-encoded
// (every byte other than A-Z, a-z, 0-9, "_" and "-" becomes "%XX") and given the extension ".sol",
// so no name can collide with a file of the storage folder itself or leave the subfolder.
// A name longer than about 80 bytes can exceed the file-name limit of the disk; its flushes then fail.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/storage/FileSystem.h"
#include "platform/storage/SharedObject.h"

namespace platform {

class SharedObjectStore {
  public:
    static constexpr std::string_view kFolder = "shared";

    explicit SharedObjectStore(std::shared_ptr<FileSystem> fs);

    std::shared_ptr<SharedObject> getLocal(std::string_view name);

    static std::string escapeName(std::string_view name);
    static std::string fileNameFor(std::string_view name);  // kFolder + "/" + escapeName(name) + ".sol"

    // Test hook: while on, every flush (of objects made before or after) answers Pending and
    // writes nothing.
    void setFlushPending(bool on);

  private:
    std::shared_ptr<FileSystem> fs_;
    std::map<std::string, std::shared_ptr<SharedObject>, std::less<>> objects_;
    bool pending_ = false;
};

}  // namespace platform
