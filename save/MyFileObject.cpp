/*
 * Keeps each named record in two copies, a file and a shared object, each with a write counter and
 * a checksum, so that damage to one does not lose the record. getLocal() builds a store once per
 * name and loads it: the readable copy with the higher counter becomes `data`, and a missing,
 * damaged or far older copy is rewritten from it. flush() raises the counter and writes one copy,
 * chosen by the application's state, with the other as fallback. When neither copy can be loaded,
 * writes are refused and a dialog offers to reset all stores.
 */
#include "save/MyFileObject.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <set>
#include <utility>

#include "platform/app/Application.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/EventType.h"
#include "platform/display/TextField.h"
#include "platform/library/Library.h"
#include "platform/storage/Checksum.h"
#include "platform/storage/FileStream.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/RealFileSystem.h"
#include "platform/storage/SharedObject.h"
#include "platform/storage/SharedObjectStore.h"
#include "platform/storage/ValueCodec.h"
#include "save/SaveRecord.h"

using platform::Value;

namespace {

constexpr const char* kCounterKey = "savelastIterator";
constexpr const char* kVersionKey = "used_mfo_version_no_logx";
constexpr const char* kConvertedKey = "oldSharedObjectDataConvertedFlg";
// CRC-32 of the encoded record without this key, stored as the record's last key in both copies.
constexpr const char* kChecksumKey = "savelastChecksum";
constexpr const char* kDialogSymbol = "MFO_ALERT_DIALOG";
constexpr const char* kNoticeSymbol = "MFO_SAVE_NOTICE";
constexpr int kNoticeSeconds = 5;
constexpr double kNoticeX = 320, kNoticeY = 170;

// The write counter of a record as a 64-bit number: read through the 32-bit integer conversion, a
// counter past 2147483647 would wrap negative and lose to every older copy. Not a number reads 0;
// values beyond the range a stored number holds exactly are held at its ends.
std::int64_t counterOf(const Value& record) {
    const double n = record[kCounterKey].toNumber();
    if (std::isnan(n)) return 0;
    const double limit = static_cast<double>(MyFileObject::MAX_COUNTER);
    return static_cast<std::int64_t>(std::clamp(std::trunc(n), -limit, limit));
}

// Error code of a failed read.
int readErrorCode(platform::StorageError error) {
    switch (error) {
        case platform::StorageError::EndOfFile:
            return MyFileObject::ERROR_TYPE_READ_EOF;
        case platform::StorageError::NotFound:
            return MyFileObject::ERROR_TYPE_NOTFOUND;
        case platform::StorageError::Io:
        case platform::StorageError::NoSpace:
        case platform::StorageError::Close:
            return MyFileObject::ERROR_TYPE_READ_IO;
        // These two leave the switch instead of returning, so they share the general read code
        // with any value that has no case of its own.
        case platform::StorageError::Format:
        case platform::StorageError::BadName:
            break;
    }
    return MyFileObject::ERROR_TYPE_READ_DEF;
}

// The record as a copy stores it: any earlier checksum taken off, then the checksum of the rest
// added as the last key (a damaged copy then no longer matches it).
Value sealed(Value record) {
    // The old checksum has to go before the encoding, or the new one would cover it. unseal()
    // takes the key off in the same way, so both sides sum the same bytes. If the encoding fails,
    // the record comes back without a checksum.
    record.remove(kChecksumKey);
    if (auto bytes = platform::ValueCodec::encode(record))
        record.set(kChecksumKey, platform::crc32(bytes.value()));
    return record;
}

std::string reason(platform::StorageError error) {
    return std::string(platform::toString(error));
}

// The key copy's rule for one value: arrays become new arrays (holes keep their places, elements
// converted by the same rule), null and undefined become null, anything else is taken as it is.
Value convertForCopy(const Value& value) {
    // For example [1, hole, undefined, [2]] becomes [1, hole, null, [2]]: the hole is skipped and
    // stays a hole, while the undefined element is stored as null.
    if (value.isArray()) {
        Value out = Value::arrayOfHoles(value.size());
        for (std::size_t i = 0; i < value.size(); ++i)
            if (!value.isHole(i)) out.set(i, convertForCopy(value[i]));
        return out;
    }
    if (value.isNullish()) return Value::null();
    return value;
}

}  // namespace

// State shared by every store of the process; never set back during a run.
struct MyFileObject::Shared {
    // Set when the reset dialog goes up. From then on flush() refuses for every store, not only
    // for the one that failed to load.
    bool ALERT_FLG = false;
    // Set by a store whose load failed. Stores loaded later see it too and ask for the dialog,
    // which ALERT_FLG limits to one.
    bool ERROR_FLG = false;
    int RESET_DIALOG_FLG = DIALOG_NONE;
    // The notice that progress cannot be saved has been shown.
    bool SAVE_NOTICE_FLG = false;
    // Refuses every write of the run and makes later stores load empty. A failed close no longer
    // sets it (after a read nothing is lost; after a write it is one failed write, retried by the
    // next flush), so it stays false; the refusals are kept with the state they belong to.
    bool LESS_MEMORY_FLG = false;
    // Last free space that could be measured; a failed measurement leaves the earlier figure.
    std::uint64_t _spaceAvailable = 0;

    std::shared_ptr<platform::FileSystem> files;
    std::shared_ptr<platform::SharedObjectStore> sharedObjects;
    // Asked again at each use rather than kept as a pointer, and may give null; dialogs, notices
    // and lifecycle listeners are then left out.
    std::function<platform::DisplayObjectContainer*()> documentObject;
    std::shared_ptr<platform::Library> library;
    // Owns the stores, one per name. close() takes a store out, so the next getLocal() for that
    // name loads from storage again.
    std::map<std::string, std::shared_ptr<MyFileObject>> instances;
    // Shared objects written successfully in this run: a read error noted when they were first
    // loaded no longer describes them.
    std::set<std::string> rewrittenSharedObjects;
};

MyFileObject::Shared& MyFileObject::shared() {
    // Built at the first call, so it does not depend on the order in which other static objects
    // are initialised.
    static Shared state;
    return state;
}

// --- configuration -----------------------------------------------------------------------------

void MyFileObject::setStorage(std::shared_ptr<platform::FileSystem> files,
                              std::shared_ptr<platform::SharedObjectStore> sharedObjects) {
    auto& sh = shared();
    sh.files = std::move(files);
    sh.sharedObjects = std::move(sharedObjects);
    // With only a file system given, the shared objects are kept on that same file system. With
    // both null, files() and sharedObjects() build the defaults at their next use.
    if (sh.files && !sh.sharedObjects)
        sh.sharedObjects = std::make_shared<platform::SharedObjectStore>(sh.files);
    // The names noted here describe the previous storage. Kept, they would make
    // loadSecondaryData() overlook a read error in the new one.
    sh.rewrittenSharedObjects.clear();
}

void MyFileObject::setDocumentObject(std::function<platform::DisplayObjectContainer*()> documentObject) {
    shared().documentObject = std::move(documentObject);
}

void MyFileObject::setLibrary(std::shared_ptr<platform::Library> library) {
    shared().library = std::move(library);
}

void MyFileObject::resetForTests() {
    auto& sh = shared();
    // The stores are moved out first and released last, so none of them is destroyed while the
    // shared state is being replaced. Their listeners are removed before that, while the stores
    // still exist.
    auto instances = std::move(sh.instances);
    for (auto& [name, store] : instances)
        if (store) store->removeLifecycleListeners();
    sh = Shared{};
    instances.clear();
}

std::shared_ptr<platform::FileSystem> MyFileObject::files() {
    auto& sh = shared();
    // Created on first use, so setStorage() can put another file system in place before the
    // default folder is touched.
    if (!sh.files) sh.files = platform::RealFileSystem::create(platform::defaultStorageFolder("tinkerhaus"));
    return sh.files;
}

std::shared_ptr<platform::SharedObjectStore> MyFileObject::sharedObjects() {
    auto& sh = shared();
    if (!sh.sharedObjects) sh.sharedObjects = std::make_shared<platform::SharedObjectStore>(files());
    return sh.sharedObjects;
}

bool MyFileObject::alertFlag() {
    return shared().ALERT_FLG;
}
bool MyFileObject::errorFlag() {
    return shared().ERROR_FLG;
}
bool MyFileObject::lessMemoryFlag() {
    return shared().LESS_MEMORY_FLG;
}
int MyFileObject::resetDialogFlag() {
    return shared().RESET_DIALOG_FLG;
}
bool MyFileObject::saveNoticeFlag() {
    return shared().SAVE_NOTICE_FLG;
}
double MyFileObject::spaceAvailable() {
    return static_cast<double>(shared()._spaceAvailable);
}

std::string MyFileObject::description() {
    return "1.0.6：ファイルと共有オブジェクトの2か所に書き込み回数付きで保存し、読み込み時に新しい方を使い、"
           "古い方や壊れた方を修復します。";
}

// --- building and loading ----------------------------------------------------------------------

MyFileObject::MyFileObject(PrivateLockClass, std::string name) : fileName_(std::move(name)) {
    stop();
    // The store is itself a display object that carries the reset dialog. It stays hidden until
    // viewAlertMessage() puts it on the document.
    visible = false;
}

MyFileObject::~MyFileObject() = default;

std::shared_ptr<MyFileObject> MyFileObject::getLocal(const std::string& name) {
    auto& sh = shared();
    if (auto it = sh.instances.find(name); it != sh.instances.end() && it->second) return it->second;
    auto store = std::make_shared<MyFileObject>(PrivateLockClass{}, name);
    // Registered before loading, so a request for the same name made during the load gets this
    // store and not a second one. The load is not part of the constructor because it calls
    // shared_from_this(), which needs an owning shared_ptr.
    sh.instances[name] = store;
    store->load();
    return store;
}

// Unlike getLocal(), this neither creates nor loads a store: an unknown or closed name gives null.
std::shared_ptr<MyFileObject> MyFileObject::find(const std::string& name) {
    auto& sh = shared();
    auto it = sh.instances.find(name);
    return it == sh.instances.end() ? nullptr : it->second;
}

Value MyFileObject::freshRecord() {
    // The counter starts at 1, not 0, because loadWithoutMarker() takes a counter of 0 as the sign
    // of a record of the earlier layout.
    return Value::object({{kCounterKey, 1}});
}

void MyFileObject::load() {
    files();  // the one file stream of every store
    if (shared().LESS_MEMORY_FLG) {
        // In this state the store gets an empty record, reads nothing and registers no listeners;
        // flush() refuses as well.
        data = Value::object();
        return;
    }
    // The marker tells a first run from a lost save. With it, two unreadable copies are a failure
    // and must not be overwritten; without it, finding nothing means fresh copies may be made.
    if (files()->exists(fileName_ + "_master"))
        loadWithMarker();
    else
        loadWithoutMarker();

    // A refused store takes nothing in, since it could not store the result. The order matters:
    // values from the reserve files are laid over those from the older shared object, so the
    // reserve files win for a key found in both.
    if (DENY_FLG == 0 && !shared().LESS_MEMORY_FLG) {
        takeOldSharedObject();
        loadReserveData();
    }
    registerLifecycleListeners();
    // ERROR_FLG may come from another store loaded earlier, so a store that loaded well can also
    // be the one that puts up the dialog.
    if (shared().ERROR_FLG || shared().LESS_MEMORY_FLG) viewAlertMessage();
    MASSDATA_WRITE_COUNT_LOG =
        "ダミーデータ書き込み回数：" + std::to_string(data["create_num"].toInt()) + "回";
}

// Three outcomes: a code other than 0 when the file is absent or unreadable, code 0 with `found`
// false when it holds a null value, and `found` true with a keyed record. The checksum is not
// checked here but by the callers that need it, as reserve files are taken without that check.
MyFileObject::RecordRead MyFileObject::readRecordFile(const std::string& name) {
    RecordRead out;
    auto fs = files();
    if (!fs->exists(name)) {
        out.code = ERROR_TYPE_NOTFOUND;
        return out;
    }
    auto stream = fs->openRead(name);
    if (!stream) {
        out.code = readErrorCode(stream.error());
        platform::log("save " + name + ": cannot open (" + reason(stream.error()) + ")");
        return out;
    }
    Value record;
    // An exception from the decoder is turned into a code here, so the stream below is still
    // closed and the load can go on with the other copy.
    try {
        auto read = stream.value()->readValue();
        if (read)
            record = std::move(read).value();
        else
            out.code = readErrorCode(read.error());
    } catch (const std::exception& e) {
        out.code = ERROR_TYPE_READ_DEF;
        platform::log("save " + name + ": read failed (" + e.what() + ")");
    }
    // Everything wanted has been read by now, so a failed close loses nothing: it is only logged.
    if (auto closed = stream.value()->close(); !closed)
        platform::log("save " + name + ": close after reading failed (" + reason(closed.error()) + ")");
    if (out.code != 0) {
        platform::log("save " + name + ": unreadable (code " + std::to_string(out.code) + ")");
        return out;
    }
    if (record.isNullish()) return out;  // the file holds no record
    if (!record.isObject()) {
        out.code = ERROR_TYPE_READ_DEF;
        platform::log("save " + name + ": holds no keyed record, unreadable");
        return out;
    }
    out.record = std::move(record);
    out.found = true;
    return out;
}

// Takes the checksum off the record and compares it with the rest. True with `checked` false means
// there was none, true with `checked` true that it matched, and false that the copy must not be
// used. screenCopies() relies on the difference between the first two.
bool MyFileObject::unseal(Value& record, const std::string& name, bool& checked) {
    checked = false;
    if (!record.has(kChecksumKey)) return true;  // written before copies carried a checksum
    const Value stored = record[kChecksumKey];
    record.remove(kChecksumKey);
    auto bytes = platform::ValueCodec::encode(record);
    // The comparison is made in double, which holds every 32-bit value exactly, so no valid
    // checksum fails through rounding.
    if (!bytes || !stored.isNumber() ||
        stored.asNumber() != static_cast<double>(platform::crc32(bytes.value()))) {
        platform::log("save " + name + ": the checksum does not match, unreadable");
        return false;
    }
    checked = true;
    return true;
}

Value MyFileObject::loadPrimaryData(bool& found) {
    const std::string name = fileName_ + "_prim";
    RecordRead read = readRecordFile(name);
    // A file that was read but holds null leaves this at 0 although nothing was found;
    // loadWithMarker() treats that case apart from an unreadable copy.
    primErrorFlg = read.code;
    found = read.found;
    Value record = std::move(read.record);
    // The file could be decoded, but a checksum that does not match turns it into an unreadable
    // copy, so a damaged record cannot win by its counter.
    if (found && !unseal(record, name, primChecked_)) {
        found = false;
        primErrorFlg = ERROR_TYPE_READ_DEF;
        return {};
    }
    return record;
}

Value MyFileObject::loadSecondaryData(bool& found) {
    found = false;
    const std::string name = fileName_ + "_seco";
    try {
        auto object = sharedObjects()->getLocal(name);
        // The load error stays with the shared object, so it is ignored once this run has written
        // that object with success.
        if (object->loadError() && !shared().rewrittenSharedObjects.count(name)) {
            // A damaged copy is an unreadable copy like a damaged file: the other copy is used and
            // this one rewritten.
            secoErrorFlg = ERROR_TYPE_READ_DEF;
            return {};
        }
        // Asking for a shared object gives an object even when nothing was stored, so an empty one
        // is what a missing copy looks like here.
        if (object->size() < 1) {
            secoErrorFlg = ERROR_TYPE_NOTFOUND;
            return {};
        }
        Value record = object->data();
        if (!unseal(record, name, secoChecked_)) {
            secoErrorFlg = ERROR_TYPE_READ_DEF;
            return {};
        }
        found = true;
        return record;
    } catch (const std::exception& e) {
        secoErrorFlg = ERROR_TYPE_READ_DEF;
        platform::log("save " + name + ": read failed (" + e.what() + ")");
        return {};
    }
}

void MyFileObject::screenCopies(bool& havePrim, bool& haveSeco) {
    // A copy is rejected only in favour of the other one. With a single copy nothing is screened,
    // and of two at most one is rejected, so chooseCopy() always has one left.
    if (!havePrim || !haveSeco) return;
    auto reject = [this, &havePrim, &haveSeco](bool prim, const std::string& why) {
        (prim ? havePrim : haveSeco) = false;
        (prim ? primErrorFlg : secoErrorFlg) = ERROR_TYPE_READ_DEF;
        platform::log("save " + fileName_ + (prim ? "_prim" : "_seco") + ": " + why + ", unreadable");
    };
    // Today's writes carry a checksum, so a copy without one beside a checked copy lost its
    // checksum to damage, or is a copy from before the checksum, which the other copy is newer than.
    if (primChecked_ != secoChecked_) {
        // The counter plays no part here: a primary copy at 40 without a checksum loses to a
        // secondary copy at 12 whose checksum matches.
        reject(!primChecked_, "no checksum beside a copy with a matching one");
        return;
    }
    // A record without its first-run keys would make the start-up write a first-run record over
    // the progress the other copy holds.
    const bool primTaken = counterOf(prim_data) > counterOf(seco_data);
    // Only the copy that would win is tested, with equal counters going to the shared object as in
    // chooseCopy(). If both copies lack the keys, neither is rejected and the counters decide.
    if (!SaveRecord::holdsFirstRunKeys(primTaken ? prim_data : seco_data) &&
        SaveRecord::holdsFirstRunKeys(primTaken ? seco_data : prim_data))
        reject(primTaken, "the first-run keys of the other copy are missing");
}

void MyFileObject::chooseCopy(bool havePrim, bool haveSeco) {
    screenCopies(havePrim, haveSeco);
    // A copy that is absent or was rejected counts as 0. Callers must have at least one copy,
    // because the last branch below takes the shared object without testing for it.
    const std::int64_t p = havePrim ? counterOf(prim_data) : 0;
    const std::int64_t s = haveSeco ? counterOf(seco_data) : 0;
    if (havePrim && haveSeco) {
        FILE_STATUS = READ_SUCCESS;
        // Equal counters go to the shared object. For example 8 against 7 takes the file, while 7
        // against 7 takes the shared object.
        if (p > s) {
            data = prim_data;
            loaded_iterator = p;
            // Some lag is normal, because a flush writes only one of the two copies. The repair
            // stores `data` with its counter unchanged, so both copies then stand at the same
            // number.
            if (p - s > LAG_LIMIT) writeSecondary();
        } else {
            data = seco_data;
            loaded_iterator = s;
            if (s - p > LAG_LIMIT) writePrimary();
        }
    } else if (havePrim) {
        FILE_STATUS = READ_PRIM_ONLY;
        data = prim_data;
        loaded_iterator = p;
        // The other copy is rebuilt at once instead of waiting for a flush. If that write fails,
        // the good copy is still there and the load goes on.
        writeSecondary();
    } else {
        FILE_STATUS = READ_SECO_ONLY;
        data = seco_data;
        loaded_iterator = s;
        writePrimary();
    }
    // The error log marks a load that found neither copy readable, so a load that got a record
    // removes it.
    deleteErrorLog();
}

void MyFileObject::loadWithMarker() {
    bool havePrim = false, haveSeco = false;
    prim_data = loadPrimaryData(havePrim);
    seco_data = loadSecondaryData(haveSeco);
    if (havePrim || haveSeco) {
        chooseCopy(havePrim, haveSeco);
        return;
    }
    // The game gets a usable record in memory even when nothing could be read.
    data = freshRecord();
    // The other case is a primary file that was read and held null: its code is 0, so the store
    // goes on with the fresh record and may write.
    if (primErrorFlg != 0 && secoErrorFlg != 0) {
        FILE_STATUS = READ_FAILURE;
        platform::log("save " + fileName_ + ": both copies unreadable (codes " +
                      std::to_string(primErrorFlg) + ", " + std::to_string(secoErrorFlg) +
                      "); writes refused for this run");
        int code = 0;
        if (!writeMarker(fileName_ + "_errorlog", code)) logFileErrorFlg = code;
        // Refusing writes keeps the unreadable copies as they are instead of replacing them with a
        // fresh record. ERROR_FLG makes load() show the dialog, through which the player can have
        // them replaced.
        DENY_FLG = 1;
        shared().ERROR_FLG = true;
    }
}

void MyFileObject::loadWithoutMarker() {
    auto fs = files();
    bool havePrim = false, haveSeco = false;
    prim_data = loadPrimaryData(havePrim);
    seco_data = loadSecondaryData(haveSeco);

    // A copy of the current layout (one with a counter) is loaded as with the marker, and the
    // marker is written again: a lost marker must not cost the player the saved game.
    if ((havePrim && counterOf(prim_data) != 0) || (haveSeco && counterOf(seco_data) != 0)) {
        platform::log("save " + fileName_ + ": marker missing, loading the saved copies");
        // The copies are repaired before the marker is written, so the marker comes back only
        // after a record has been chosen.
        chooseCopy(havePrim, haveSeco);
        writeMarker(fileName_ + "_master", mastErrorFlg);
        return;
    }

    // Otherwise only data of an earlier layout (no counter) can be here.
    std::int64_t primTime = 0, secoTime = 0;
    bool oldPrim = false, oldSeco = false;
    if (havePrim) {
        auto t = fs->modificationTime(fileName_ + "_prim");
        oldPrim = t.ok();
        primTime = t.valueOr(0);
    }
    // The date comes from a file of that name, so a shared object without one is not considered as
    // a record of the earlier layout.
    if (haveSeco && fs->exists(fileName_ + "_seco")) {
        auto t = fs->modificationTime(fileName_ + "_seco");
        oldSeco = t.ok();
        secoTime = t.valueOr(0);
    }
    const Value* older = nullptr;
    // Despite its name, `older` points to the record changed last: times 200 for the file and 100
    // for the shared object take the file, and equal times take the shared object.
    if (oldPrim && oldSeco)
        older = primTime > secoTime ? &prim_data : &seco_data;
    else if (oldPrim)
        older = &prim_data;
    else if (oldSeco)
        older = &seco_data;
    // Has to be taken before initialize(), which replaces prim_data and seco_data, the very
    // records `older` points to. After that call the pointer serves only as a sign that there was
    // one.
    Value olderRecord = older ? *older : Value();

    bool succeeded = initialize();
    FILE_STATUS = READ_INITIALIZE;
    if (older && !shared().LESS_MEMORY_FLG) {
        platform::log("save " + fileName_ + ": taking in a record of the earlier layout");
        writeHaveAllElements();
        // The entries are laid over the fresh record made by initialize(), so its counter remains
        // when the old record has none.
        for (const auto& entry : olderRecord.entries()) writeInData(entry.key, data, entry.value);
        // An old record may bring a counter of its own that reads as 0. Raising it to at least 1
        // keeps the next load from taking the result for the earlier layout again.
        data.set(kCounterKey, std::max<std::int64_t>(1, counterOf(data)));
        writePrimary();
        writeSecondary();
        succeeded = true;
        FILE_STATUS = READ_OLD_RESERVE;
    }
    // Reached when no old record was found and fresh copies could not be written. The game runs on
    // a record in memory, and the shared error flag brings up the dialog.
    if (!succeeded) {
        platform::log("save " + fileName_ + ": fresh copies could not be made; writes refused for this run");
        data = freshRecord();
        DENY_FLG = 1;
        shared().ERROR_FLG = true;
    }
}

// Writes a fresh record to both copies and then the marker. It serves the first run, clear() and
// the dialog's reset. DENY_FLG is left as it is, so a store refused by its load stays refused
// after a reset until the program is started again.
bool MyFileObject::initialize() {
    auto& sh = shared();
    if (sh.LESS_MEMORY_FLG) return false;
    data = freshRecord();
    prim_data = freshRecord();
    seco_data = freshRecord();
    // The fresh copies carry counter 1; the next flush has to beat them, or a tie at the next load
    // would pick the fresh shared-object copy over what was written.
    loaded_iterator = std::max<std::int64_t>(loaded_iterator, 1);

    primErrorFlg = 0;
    if (!writeFileData(prim_data)) primErrorFlg = ERROR_TYPE_WRITE_Error;
    _size = files()->size(fileName_ + "_prim").valueOr(0);
    if (sh.LESS_MEMORY_FLG) return false;

    secoErrorFlg = 0;
    {
        const std::string name = fileName_ + "_seco";
        auto object = sharedObjects()->getLocal(name);
        object->data() = sealed(freshRecord());
        // A failed flush here is only logged and secoErrorFlg stays 0, so the store counts as
        // initialised with just the file and the marker in place.
        if (object->flush() == platform::FlushStatus::Flushed)
            sh.rewrittenSharedObjects.insert(name);
        else
            platform::log("save " + name + ": fresh shared-object copy not written");
    }

    // The marker comes after the copies: it tells later loads that a record was stored and that
    // two unreadable copies are therefore a failure.
    mastErrorFlg = 0;
    writeMarker(fileName_ + "_master", mastErrorFlg);
    if (auto space = files()->freeSpace()) sh._spaceAvailable = space.value();

    if (sh.LESS_MEMORY_FLG || primErrorFlg != 0 || secoErrorFlg != 0 || mastErrorFlg != 0) return false;
    deleteErrorLog();
    return true;
}

void MyFileObject::takeOldSharedObject() {
    auto older = sharedObjects()->getLocal(fileName_);
    // Runs only while the record lacks the converted key and only for a shared object whose
    // "install" is 1; without that key, toInt gives something other than 1 and the object is left
    // alone.
    if (data[kConvertedKey].toInt() != 0 || older->data()["install"].toInt() != 1) return;
    platform::log("save " + fileName_ + ": taking in the older shared object");
    for (const auto& entry : older->data().entries()) writeInData(entry.key, data, entry.value);
    // Set before the flush, so the flag and the values it vouches for are stored in one write. If
    // that write fails the flag is not stored either, and the next run takes the values in again.
    data.set(kConvertedKey, 1);
    flush();
    FILE_STATUS = READ_OLD_RESERVE;
}

void MyFileObject::loadReserveData() {
    auto fs = files();
    struct Reserve {
        std::string name;
        // The lowest possible time, so a file whose time cannot be read loses to one with a date.
        // The read starts as not found, so an absent file counts as a bad one below.
        std::int64_t time = LLONG_MIN;
        RecordRead read{{}, ERROR_TYPE_NOTFOUND, false};
    };
    Reserve reserves[2];
    reserves[0].name = fileName_ + "_reserve1";
    reserves[1].name = fileName_ + "_reserve2";
    std::vector<std::string> present;
    for (auto& r : reserves) {
        if (!fs->exists(r.name)) continue;
        if (auto t = fs->modificationTime(r.name)) r.time = t.value();
        r.read = readRecordFile(r.name);
        // Both existing files are listed, so the one not chosen is deleted together with the one
        // that was merged.
        present.push_back(r.name);
    }
    if (present.empty()) return;
    if (shared().LESS_MEMORY_FLG) return;

    const Reserve* taken = nullptr;
    const bool firstBad = !reserves[0].read.ok(), secondBad = !reserves[1].read.ok();
    if (firstBad && !secondBad)
        taken = &reserves[1];
    else if (!firstBad && secondBad)
        taken = &reserves[0];
    else if (!firstBad && !secondBad)
        taken = reserves[1].time > reserves[0].time ? &reserves[1] : &reserves[0];

    // A readable file may still hold no record, so `found` is tested before anything is merged.
    if (taken && taken->read.found) {
        platform::log("save " + fileName_ + ": merging " + taken->name);
        for (const auto& entry : taken->read.record.entries()) writeInData(entry.key, data, entry.value);
        FILE_STATUS = READ_OLD_RESERVE;
        // The merge files go once the merged record is stored; until then they stay, so that a
        // failed write cannot lose what they held.
        pendingReserveDeletes_ = present;
        // A successful flush deletes the listed files through deletePendingReserveFiles(). After a
        // failed one the list stays for a later flush, and a new run would find the files and
        // merge them again.
        flush();
        return;
    }
    for (const auto& name : present) fs->remove(name);
}

// flush() calls this only after one of the copies has been stored, which is when the merged values
// no longer depend on these files.
void MyFileObject::deletePendingReserveFiles() {
    if (pendingReserveDeletes_.empty()) return;
    auto fs = files();
    for (const auto& name : pendingReserveDeletes_) fs->remove(name);
    pendingReserveDeletes_.clear();
}

void MyFileObject::registerLifecycleListeners() {
    auto& sh = shared();
    platform::DisplayObjectContainer* document = sh.documentObject ? sh.documentObject() : nullptr;
    platform::Runtime* runtime = platform::Runtime::current();
    // Without a document or a runtime nothing is registered, so activationFlg and exitFlg keep
    // their values and application_ is not set.
    if (!document || !runtime) return;
    // The application keeps the handlers, so they hold the store weakly: it can still be released,
    // and an event arriving afterwards does nothing.
    std::weak_ptr<MyFileObject> weak = std::static_pointer_cast<MyFileObject>(shared_from_this());
    auto& app = runtime->application();
    // Builds a handler that puts a fixed value into one field, chosen by a pointer to member, so
    // four listeners share one body.
    auto set = [weak](int MyFileObject::*field, int value) {
        return [weak, field, value](platform::Event&) {
            if (auto store = weak.lock()) (*store).*field = value;
        };
    };
    for (auto& key : lifecycleKeys_) key = platform::EventDispatcher::uniqueKey();
    // Two listeners frame the deactivation. The first sets 1, so a flush made by handlers running
    // between them goes to the shared object; the last sets 2, after which flush() regards the
    // application as in the background.
    app.addEventListener(platform::events::DEACTIVATE, set(&MyFileObject::activationFlg, 1),
                         lifecycleKeys_[0], PRIORITY_DEACTIVATE_FIRST);
    app.addEventListener(platform::events::DEACTIVATE, set(&MyFileObject::activationFlg, 2),
                         lifecycleKeys_[1], PRIORITY_DEACTIVATE_LAST);
    app.addEventListener(platform::events::ACTIVATE, set(&MyFileObject::activationFlg, 0), lifecycleKeys_[2],
                         PRIORITY_ACTIVATE);
    app.addEventListener(platform::events::EXITING, set(&MyFileObject::exitFlg, 1), lifecycleKeys_[3],
                         PRIORITY_EXITING);
    application_ = &app;
    runtime_ = runtime;
}

void MyFileObject::removeLifecycleListeners() {
    if (!application_) return;
    // The application pointer is used only while the runtime it came from is still the current
    // one; otherwise it may point to an object that no longer exists, and is just dropped.
    if (runtime_ == platform::Runtime::current()) {
        application_->removeEventListener(platform::events::DEACTIVATE, lifecycleKeys_[0]);
        application_->removeEventListener(platform::events::DEACTIVATE, lifecycleKeys_[1]);
        application_->removeEventListener(platform::events::ACTIVATE, lifecycleKeys_[2]);
        application_->removeEventListener(platform::events::EXITING, lifecycleKeys_[3]);
    }
    application_ = nullptr;
    runtime_ = nullptr;
}

// --- writing -----------------------------------------------------------------------------------

bool MyFileObject::flush() {
    auto& sh = shared();
    if (sh.ALERT_FLG || sh.LESS_MEMORY_FLG || DENY_FLG != 0) return false;
    if (CLOSED_FLG != 0) {
        writeCloseMessage();
        return false;
    }
    // 64 bits: a copy stored at 2147483647 goes on to 2147483648 and stays the newer one.
    if (loaded_iterator < MAX_COUNTER) ++loaded_iterator;
    data.set(kCounterKey, loaded_iterator);

    // A value other than 0 fixes the copy for all later flushes, whatever state the application is
    // in. It is set below when a copy fails or a flush is left out.
    int target = IGNORE_FLG;
    // In the foreground the file is written; during deactivation or on exit it is the shared
    // object. With activationFlg at 2 and no exit, neither branch applies and the target stays 0.
    if (target == 0 && activationFlg == 0) {
        target = LAST_WRITE_NO = 1;
    } else if (target == 0 && (activationFlg == 1 || exitFlg == 1)) {
        target = LAST_WRITE_NO = 2;
    }
    if (target == 0) {
        // In the background and not exiting: nothing is written; the record goes out whole with
        // the next flush.
        IGNORE_FLG = LAST_WRITE_NO;
        platform::log("save " + fileName_ + ": flush " + std::to_string(loaded_iterator) +
                      " not stored in the background" +
                      (IGNORE_FLG != 0 ? "; later flushes write copy " + std::to_string(IGNORE_FLG) : ""));
        return false;
    }
    if (writeCopy(target)) {
        deletePendingReserveFiles();
        return true;
    }
    // The copy of the moment cannot be written: the other copy takes this record in the same
    // flush, and every later one, so that a copy that keeps failing cannot take the saves of the
    // run. Its counter is the highest, so the next load takes it.
    const platform::StorageError targetError = lastWriteError_;
    const int other = target == 1 ? 2 : 1;
    if (writeCopy(other)) {
        IGNORE_FLG = other;
        platform::log("save " + fileName_ + ": copy " + std::to_string(target) + " cannot be written (" +
                      reason(targetError) + "); flush " + std::to_string(loaded_iterator) +
                      " and later ones go to copy " + std::to_string(other));
        deletePendingReserveFiles();
        return true;
    }
    // Both copies failed. Later flushes start with the copy chosen last, but still try the other
    // one when it fails.
    if (IGNORE_FLG == 0) IGNORE_FLG = LAST_WRITE_NO;
    // Lack of space is reported when either copy failed for it, so the notice can name a cause the
    // player can do something about.
    const platform::StorageError error =
        targetError == platform::StorageError::NoSpace ? targetError : lastWriteError_;
    platform::log("save " + fileName_ + ": flush " + std::to_string(loaded_iterator) +
                  " not stored, neither copy can be written (" + reason(error) + ")");
    viewSaveFailureNotice(error);
    return false;
}

bool MyFileObject::writeCopy(int copy) {
    return copy == 1 ? writePrimary() : writeSecondary();
}

void MyFileObject::measureSpace() {
    if (auto space = files()->freeSpace()) shared()._spaceAvailable = space.value();
}

bool MyFileObject::writePrimary() {
    // The version goes into `data` itself, so a later write of the shared object carries it as
    // well.
    data.set(kVersionKey, version());
    return writeFileData(data);
}

// Takes the record as a parameter because initialize() writes a fresh one, while writePrimary()
// passes `data`.
bool MyFileObject::writeFileData(const Value& record) {
    auto fs = files();
    const std::string name = fileName_ + "_prim";
    measureSpace();
    const bool existed = fs->exists(name);
    if (existed) measureSpace();
    // The stream writes a temporary file that replaces the copy only at a successful close, so an
    // interrupted or failed write leaves the previous copy whole.
    auto stream = fs->openWrite(name);
    if (!stream) {
        lastWriteError_ = stream.error();
        platform::log("save " + name + ": cannot open for writing (" + reason(stream.error()) + ")");
        return false;
    }
    auto written = stream.value()->writeValue(sealed(record));
    // Closed even after a failed write, so the stream is finished on both paths; success needs
    // both steps.
    auto closed = stream.value()->close();
    if (existed) measureSpace();
    if (!written || !closed) {
        // The write error comes first, since a close that fails after it would only hide the
        // cause.
        lastWriteError_ = !written ? written.error() : closed.error();
        platform::log("save " + name + ": write failed (" + reason(lastWriteError_) +
                      "), the previous copy is kept");
        return false;
    }
    return true;
}

void MyFileObject::writeInData(const std::string& key, Value& target, const Value& value) {
    target.set(key, convertForCopy(value));
}

// Brings the shared object's record in line with `data`, seals it and flushes it. Values pass
// through convertForCopy(), so an undefined value is stored as null in this copy.
bool MyFileObject::writeSecondary() {
    const std::string name = fileName_ + "_seco";
    auto object = sharedObjects()->getLocal(name);
    Value& target = object->data();
    if (!target.isObject()) target = Value::object();
    for (const auto& entry : data.entries()) writeInData(entry.key, target, entry.value);
    // A key that `data` no longer has is set to null and not removed, so a record loaded from this
    // copy can hold null keys that the file lacks. The old checksum is caught here as well, and
    // sealed() then replaces it.
    for (const auto& key : target.keys())
        if (!data.has(key)) target.set(key, Value::null());
    // Sealing comes last, because a change to the record after it would make the checksum fail at
    // the next load.
    target = sealed(std::move(target));
    const platform::FlushStatus status = object->flush();
    if (status != platform::FlushStatus::Flushed) {
        // A pending flush is storage asking for more room.
        lastWriteError_ = status == platform::FlushStatus::Pending
                              ? platform::StorageError::NoSpace
                              : object->flushError().value_or(platform::StorageError::Io);
        platform::log("save " + name + ": write failed (" + reason(lastWriteError_) +
                      "), the previous copy is kept");
        return false;
    }
    // From now on an error noted when this object was first loaded no longer counts against it.
    shared().rewrittenSharedObjects.insert(name);
    return true;
}

// Writes a small file whose presence is the message; loading tests only whether it exists.
// `errorFlag` is changed only on failure, so the caller has to clear it beforehand.
bool MyFileObject::writeMarker(const std::string& name, int& errorFlag) {
    auto stream = files()->openWrite(name);
    bool ok = stream.ok();
    if (ok) {
        ok = stream.value()->writeInt32(1).ok();
        // The close stands first in the condition, so it is carried out even when the write has
        // failed.
        ok = stream.value()->close().ok() && ok;
    }
    if (!ok) {
        errorFlag = ERROR_TYPE_WRITE_Error;
        platform::log("save " + name + ": write failed");
    }
    return ok;
}

void MyFileObject::deleteErrorLog() {
    auto fs = files();
    const std::string name = fileName_ + "_errorlog";
    if (fs->exists(name)) fs->remove(name);
}

// --- close, clear and the test operations ------------------------------------------------------

void MyFileObject::close(const std::string& name) {
    auto& sh = shared();
    auto it = sh.instances.find(name);
    if (it == sh.instances.end()) return;
    if (auto store = it->second) {
        store->removeLifecycleListeners();
        // Others may still hold the pointer. They find a null record, and CLOSED_FLG makes their
        // later flush, clear and test calls only log a message.
        store->data = Value::null();
        store->CLOSED_FLG = 1;
    }
    sh.instances.erase(it);
}

void MyFileObject::writeCloseMessage() const {
    platform::log("★警告対象★：" + fileName_ + "：クローズ宣言をしたものへアクセスしています\u3000" +
                  "再度getLocalをするまで処理は全て無効化されます");
}

void MyFileObject::clear() {
    if (CLOSED_FLG != 0) {
        writeCloseMessage();
        return;
    }
    auto fs = files();
    // The shared-object copy is not removed here; initialize() below overwrites it with a fresh
    // record.
    fs->remove(fileName_ + "_master");
    fs->remove(fileName_ + "_prim");
    deleteErrorLog();
    // Not the first-run status, so isExist() answers true after a clear, although the record is a
    // fresh one.
    FILE_STATUS = READ_SUCCESS;
    initialize();
}

bool MyFileObject::isExist() const {
    // False after a first run and after a load that found both copies unreadable; true when a
    // record was loaded or taken over from older data.
    return FILE_STATUS != READ_INITIALIZE && FILE_STATUS != READ_FAILURE;
}

void MyFileObject::test_PrimaryDelete() {
    if (CLOSED_FLG != 0) {
        writeCloseMessage();
        return;
    }
    auto fs = files();
    // Only the stored file goes and `data` stays. If the shared object can be read, the next load
    // takes it and rebuilds the file.
    if (fs->exists(fileName_ + "_prim")) fs->remove(fileName_ + "_prim");
}

void MyFileObject::test_SecondaryDelete() {
    if (CLOSED_FLG != 0) {
        writeCloseMessage();
        return;
    }
    sharedObjects()->getLocal(fileName_ + "_seco")->clear();
}

void MyFileObject::writeHaveAllElements() const {
    for (const auto& entry : data.entries()) {
        if (entry.value.isArray()) {
            platform::log(entry.key + ":");
            for (std::size_t i = 0; i < entry.value.size(); ++i)
                platform::log("  [" + std::to_string(i) + "] " + entry.value[i].toString());
        } else {
            platform::log(entry.key + ": " + entry.value.toString());
        }
    }
}

// --- the reset dialog --------------------------------------------------------------------------

void MyFileObject::viewAlertMessage() {
    auto& sh = shared();
    if (sh.ALERT_FLG) return;
    if (CLOSED_FLG != 0) {
        writeCloseMessage();
        return;
    }
    platform::DisplayObjectContainer* document = sh.documentObject ? sh.documentObject() : nullptr;
    // Without a document the flag stays unset, so saving is not blocked by a dialog nobody can see
    // and a store loaded later can still show it.
    if (!document) return;
    sh.ALERT_FLG = true;

    auto self = std::static_pointer_cast<MyFileObject>(shared_from_this());
    // A parent from an earlier display is left first, so the store is attached afresh to the
    // current document.
    removeFromParent();
    if (!alertDialog_) {
        if (!sh.library) sh.library = std::make_shared<platform::Library>();
        alertDialog_ = sh.library->createClip(kDialogSymbol);
        if (!alertDialog_)
            platform::log(std::string("save: the reset dialog ") + kDialogSymbol + " is missing");
    }
    if (alertDialog_) {
        alertDialog_->removeFromParent();
        addChild(alertDialog_);
    }
    // Added at the bottom; error_dialog_loop() raises it to the top with the next frame event.
    document->addChildAt(self, 0);
    x = 0;
    y = 0;
    visible = true;

    if (alertDialog_) {
        if (auto restart = alertDialog_->getChildByName("restart_dialog")) restart->visible = false;
        showDialogFrame(1);
        auto dialog = alertDialog_->getChildByNameAs<platform::DisplayObjectContainer>("dialog");
        if (auto button = dialog ? dialog->getChildByName("init_btn") : nullptr) {
            // A click: a press and then a release on the button.
            std::weak_ptr<MyFileObject> weak = self;
            // One press flag shared by the three button handlers. Moving off the button clears it,
            // so a press that is dragged away or a release that began elsewhere does not count as
            // a click.
            auto pressed = std::make_shared<bool>(false);
            for (auto& key : buttonKeys_) key = platform::EventDispatcher::uniqueKey();
            button->addEventListener(
                platform::events::MOUSE_DOWN, [pressed](platform::Event&) { *pressed = true; },
                buttonKeys_[0]);
            button->addEventListener(
                platform::events::ROLL_OUT, [pressed](platform::Event&) { *pressed = false; },
                buttonKeys_[2]);
            button->addEventListener(
                platform::events::MOUSE_UP,
                [weak, pressed](platform::Event&) {
                    if (!*pressed) return;
                    *pressed = false;
                    if (auto store = weak.lock()) store->_init_btn();
                },
                buttonKeys_[1]);
        }
    }
    std::weak_ptr<MyFileObject> weak = self;
    watchKey_ = platform::EventDispatcher::uniqueKey();
    addEventListener(
        platform::events::ENTER_FRAME,
        [weak](platform::Event&) {
            if (auto store = weak.lock()) store->error_dialog_loop();
        },
        watchKey_);
    // The starting state for _init_btn(): the first click asks for confirmation and only the
    // second one resets.
    sh.RESET_DIALOG_FLG = DIALOG_NOTICE;
}

void MyFileObject::viewSaveFailureNotice(platform::StorageError error) {
    auto& sh = shared();
    if (sh.SAVE_NOTICE_FLG) return;
    platform::DisplayObjectContainer* document = sh.documentObject ? sh.documentObject() : nullptr;
    platform::Runtime* runtime = platform::Runtime::current();
    if (!document || !runtime) return;
    // Set before the clip is created, so a missing symbol is logged once and not at every failed
    // flush.
    sh.SAVE_NOTICE_FLG = true;
    if (!sh.library) sh.library = std::make_shared<platform::Library>();
    saveNotice_ = sh.library->createClip(kNoticeSymbol);
    if (!saveNotice_) {
        platform::log(std::string("save: the notice ") + kNoticeSymbol + " is missing");
        return;
    }
    const char* text =
        error == platform::StorageError::NoSpace
            ? "Progress cannot be saved: the device storage is full. You can play on."
            : "Progress cannot be saved: the storage folder cannot be written. You can play on.";
    if (auto field = saveNotice_->getChildByNameAs<platform::TextField>("msg")) field->setText(text);
    // Over the game, taking no touch: play goes on under it.
    saveNotice_->mouseEnabled = false;
    saveNotice_->mouseChildren = false;
    saveNotice_->x = kNoticeX;
    saveNotice_->y = kNoticeY;
    document->addChild(saveNotice_);
    const double fps = runtime->stage().frameRate();
    // The time is counted in frames: 5 seconds at 24 frames per second give 120, and an unknown
    // rate is taken as 30, giving 150. Fractions are cut off, so 29.97 counts as 29.
    saveNoticeFrames_ = kNoticeSeconds * static_cast<int>(fps > 0 ? fps : 30);
    std::weak_ptr<MyFileObject> weak = std::static_pointer_cast<MyFileObject>(shared_from_this());
    // The subscription is kept in a member because resetting it ends the loop. The handler holds
    // the store weakly, as the store already owns the notice.
    saveNoticeLoop_ = saveNotice_->subscribe(platform::events::ENTER_FRAME, [weak](platform::Event&) {
        if (auto store = weak.lock()) store->save_notice_loop();
    });
}

void MyFileObject::save_notice_loop() {
    // Counts the notice down once per frame and keeps it on top until then.
    if (!saveNotice_) return;
    if (--saveNoticeFrames_ <= 0) {
        // The loop ends before the clip is taken down and released, so it is not called again for
        // a notice that is gone.
        saveNoticeLoop_.reset();
        saveNotice_->removeFromParent();
        saveNotice_.reset();
        return;
    }
    // Stay above the screens the game adds meanwhile.
    if (auto* parent = saveNotice_->parentRaw())
        if (parent->getChildIndex(saveNotice_) != parent->numChildren() - 1)
            parent->setChildIndex(saveNotice_, parent->numChildren() - 1);
}

void MyFileObject::showDialogFrame(int frame) {
    if (!alertDialog_) return;
    auto dialog = alertDialog_->getChildByNameAs<platform::MovieClip>("dialog");
    if (!dialog) return;
    dialog->visible = true;
    // Frame 1 shows the notice, 2 the question for confirmation and 3 the failed reset, in step
    // with RESET_DIALOG_FLG.
    dialog->gotoAndStop(frame);
}

void MyFileObject::error_dialog_loop() {
    platform::DisplayObjectContainer* document = parentRaw();
    if (!document) return;
    auto self = shared_from_this();
    const int count = document->numChildren();
    // Keep the dialog above everything the game adds, with only an in-house full-screen ad above it.
    std::shared_ptr<platform::DisplayObject> fullScreenAd;
    for (const auto& child : document->children())
        if (child != self && child->className().find("Zengamen") != std::string::npos) {
            fullScreenAd = child;
            break;
        }
    // Indices count from 0 with the highest in front: of 10 children the dialog belongs at 9, or
    // at 8 when an ad takes 9.
    const int wanted = fullScreenAd ? count - 2 : count - 1;
    // In most frames the order is already right, and the display list is then left untouched.
    if (document->getChildIndex(self) == wanted &&
        (!fullScreenAd || document->getChildIndex(fullScreenAd) == count - 1))
        return;
    // The dialog goes to the end first and the ad after it, which pushes the dialog down by one:
    // with 10 children it lands at 9 and then at 8.
    document->setChildIndex(self, count - 1);
    if (fullScreenAd) document->setChildIndex(fullScreenAd, count - 1);
}

// Takes the dialog through its states, one click at a time: notice, confirmation, then done or
// failed. In the last two states a click has no effect.
void MyFileObject::_init_btn() {
    auto& sh = shared();
    if (sh.RESET_DIALOG_FLG == DIALOG_NOTICE) {
        sh.RESET_DIALOG_FLG = DIALOG_CONFIRM;
        showDialogFrame(2);
        return;
    }
    if (sh.RESET_DIALOG_FLG != DIALOG_CONFIRM) return;
    // The reset covers every registered store, including those that loaded well, so their progress
    // is replaced too.
    const bool reset = deleteALL();
    if (alertDialog_) {
        auto dialog = alertDialog_->getChildByNameAs<platform::DisplayObjectContainer>("dialog");
        if (auto button = dialog ? dialog->getChildByName("init_btn") : nullptr) {
            // Removed after success and failure alike: one reset is tried per display of the
            // dialog.
            button->removeEventListener(platform::events::MOUSE_DOWN, buttonKeys_[0]);
            button->removeEventListener(platform::events::MOUSE_UP, buttonKeys_[1]);
            button->removeEventListener(platform::events::ROLL_OUT, buttonKeys_[2]);
        }
    }
    auto restart = alertDialog_ ? alertDialog_->getChildByName("restart_dialog") : nullptr;
    if (reset) {
        if (restart) restart->visible = true;
        if (auto dialog = alertDialog_ ? alertDialog_->getChildByName("dialog") : nullptr)
            dialog->visible = false;
        // The restart message is more than advice: ALERT_FLG stays set, so flush() refuses until
        // the program is started again.
        sh.RESET_DIALOG_FLG = DIALOG_DONE;
    } else {
        // Say so rather than ask for a restart that would meet the same failure.
        platform::log("save: the reset could not be done");
        if (restart) restart->visible = false;
        showDialogFrame(3);
        sh.RESET_DIALOG_FLG = DIALOG_RESET_FAILED;
    }
}

bool MyFileObject::deleteALL() {
    bool all = true;
    // Copy: initialisation does not change the table, but stay safe against a store closing.
    auto instances = shared().instances;
    // One failure does not stop the loop, so the remaining stores are still reset; the result is
    // true only when all of them succeeded.
    for (auto& [name, store] : instances)
        if (store && !store->initialize()) all = false;
    return all;
}
