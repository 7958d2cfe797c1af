#pragma once
// Fixture of the save-store tests: an in-memory storage folder behind a fault injector, a runtime
// with a virtual clock whose application sends the lifecycle events, and a document object on its
// stage. start() stands for a start of the application on whatever is stored. A derived fixture may
// put another folder behind the injector (useFolder) before its first start().
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/EventType.h"
#include "platform/display/Sprite.h"
#include "platform/library/Library.h"
#include "platform/storage/FaultyFileSystem.h"
#include "platform/storage/MemoryFileSystem.h"
#include "platform/storage/SharedObjectStore.h"
#include "platform/storage/ValueCodec.h"
#include "save/MyFileObject.h"

namespace savetest {

using platform::Value;

inline constexpr const char* kPrim = "kavel_prim";
inline constexpr const char* kMaster = "kavel_master";
inline constexpr const char* kErrorLog = "kavel_errorlog";
inline const std::string kSecoFile = platform::SharedObjectStore::fileNameFor("kavel_seco");

// A record with a counter and a tag telling where it came from.
inline Value record(int counter, const std::string& from) {
    return Value::object({{"savelastIterator", counter}, {"from", from}});
}

inline platform::FileSystem::Bytes encode(const Value& v) {
    return platform::ValueCodec::encode(v).value();
}

// The key under which each copy stores the checksum of the rest of its record.
inline constexpr const char* kChecksum = "savelastChecksum";
inline Value withoutChecksum(Value v) {
    v.remove(kChecksum);
    return v;
}

class SaveFixture : public ::testing::Test {
  protected:
    std::shared_ptr<platform::FileSystem> disk = platform::MemoryFileSystem::create();
    std::shared_ptr<platform::FaultyFileSystem> files = platform::FaultyFileSystem::create(disk);

    void useFolder(std::shared_ptr<platform::FileSystem> folder) {
        disk = std::move(folder);
        files = platform::FaultyFileSystem::create(disk);
    }
    std::unique_ptr<platform::Runtime> runtime =
        std::make_unique<platform::Runtime>(std::make_unique<platform::VirtualClock>());
    std::shared_ptr<platform::Sprite> document;
    bool withDocument = true;
    std::vector<std::string> logLines;

    void SetUp() override {
        platform::setLogCapture([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        MyFileObject::resetForTests();
        platform::setLogCapture({});
    }

    static std::shared_ptr<platform::Library> library() {
        static auto shared = std::make_shared<platform::Library>();
        return shared;
    }

    // A new process on the stored data: fresh store state, fresh shared objects, a new document.
    std::shared_ptr<MyFileObject> start() {
        MyFileObject::resetForTests();
        MyFileObject::setStorage(files, std::make_shared<platform::SharedObjectStore>(files));
        MyFileObject::setLibrary(library());
        if (document) document->removeFromParent();
        document = std::make_shared<platform::Sprite>();
        runtime->stage().addChild(document);
        if (withDocument) MyFileObject::setDocumentObject([this] { return document.get(); });
        return MyFileObject::getLocal("kavel");
    }

    // Planting and reading what is stored, straight on the disk (no faults).
    void put(const std::string& name, const platform::FileSystem::Bytes& bytes) {
        ASSERT_TRUE(disk->writeFile(name, bytes).ok());
    }
    void putPrim(const Value& v) { put(kPrim, encode(v)); }
    void putMarker() { put(kMaster, {0, 0, 0, 1}); }
    void putSeco(const Value& v) {
        platform::SharedObjectStore store(disk);
        auto object = store.getLocal("kavel_seco");
        object->data() = v;
        ASSERT_EQ(object->flush(), platform::FlushStatus::Flushed);
    }
    platform::FileSystem::Bytes bytes(const std::string& name) { return disk->readFile(name).valueOr({}); }
    // The stored copies as written, checksum included.
    std::optional<Value> rawPrim() {
        if (!disk->exists(kPrim)) return std::nullopt;
        auto v = platform::ValueCodec::decodeWhole(bytes(kPrim));
        if (!v) return std::nullopt;
        return v.value();
    }
    Value rawSeco() {
        platform::SharedObjectStore store(disk);
        return store.getLocal("kavel_seco")->data();
    }
    // The records the copies hold, without their checksums.
    std::optional<Value> prim() {
        auto v = rawPrim();
        if (!v) return std::nullopt;
        return withoutChecksum(*v);
    }
    Value seco() { return withoutChecksum(rawSeco()); }
    // Counter of a stored copy; -1 when it holds none.
    int primCounter() {
        auto p = prim();
        return p && p->has("savelastIterator") ? (*p)["savelastIterator"].toInt() : -1;
    }
    int secoCounter() {
        Value s = seco();
        return s.has("savelastIterator") ? s["savelastIterator"].toInt() : -1;
    }
    bool logged(const std::string& part) const {
        for (const auto& line : logLines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    platform::Application& app() { return runtime->application(); }
    // The game's own deactivate handler (priority 0): the scene's save and the suspend save.
    void flushInsideDeactivate(const std::shared_ptr<MyFileObject>& store, int flushes) {
        std::weak_ptr<MyFileObject> weak = store;
        app().addEventListener(platform::events::DEACTIVATE, [weak, flushes](platform::Event&) {
            if (auto s = weak.lock())
                for (int i = 0; i < flushes; ++i) s->flush();
        });
    }
};

}  // namespace savetest
