#pragma once
// The save-data store: one keyed record kept in two whole copies, a file copy ("<name>_prim" in the
// storage folder) and a shared-object copy (shared object "<name>_seco"), each stamped with the
// write counter `savelastIterator` and a checksum `savelastChecksum` of the record. A load takes the
// newer readable copy and repairs the other; older data (an older shared object "<name>", merge
// files "<name>_reserve1/2") is taken in once; when neither copy can be read the store refuses every
// write and shows its reset dialog. A flush whose copy cannot be written writes the other one.
//
// A copy counts as unreadable when it is torn or malformed, when its checksum does not match, when
// it carries no checksum while the other copy carries a matching one, or when it would be taken
// without the first-run keys of the save record while the other copy holds them. Copies written
// before the checksum existed load as they are.
//
// The game opens one store, getLocal("kavel"), and uses only `data` and flush().
//
// Configuration (process-wide, before the first getLocal):
//   setStorage(files, sharedObjects)  the storage folder and its shared objects; by default the
//                                     real folder defaultStorageFolder("tinkerhaus") and a store on it.
//   setDocumentObject(fn)             how the store finds the document object (the display root
//                                     that hosts the reset dialog); without one no lifecycle
//                                     listeners are registered (every flush writes the file copy)
//                                     and no dialog is shown. The listeners go on the application
//                                     of the current Runtime.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Subscription.h"
#include "platform/display/EventDispatcher.h"
#include "platform/display/MovieClip.h"
#include "platform/storage/StorageError.h"
#include "platform/storage/Value.h"

namespace platform {
class Application;
class DisplayObjectContainer;
class FileSystem;
class Library;
class SharedObject;
class SharedObjectStore;
class Runtime;
}  // namespace platform

class MyFileObject;

// Passkey: only MyFileObject can make one, so stores are built through getLocal alone.
class PrivateLockClass {
    friend class MyFileObject;
    PrivateLockClass() = default;
};

class MyFileObject : public platform::MovieClip {
  public:
    // Error codes of the last operation on a copy, the marker or the error log.
    static constexpr int ERROR_TYPE_READ_EOF = 1;
    static constexpr int ERROR_TYPE_READ_IO = 2;
    static constexpr int ERROR_TYPE_READ_DEF = 3;
    static constexpr int ERROR_TYPE_WRITE_Error = 4;
    static constexpr int ERROR_TYPE_NOTFOUND = 5;

    // Load results (FILE_STATUS).
    static constexpr int READ_SUCCESS = 0;
    static constexpr int READ_FAILURE = 1;
    static constexpr int READ_PRIM_ONLY = 2;
    static constexpr int READ_SECO_ONLY = 3;
    static constexpr int READ_INITIALIZE = 4;
    static constexpr int READ_OLD_RESERVE = 5;

    // A copy more than this many writes behind the other is rewritten at load.
    static constexpr int LAG_LIMIT = 5;
    // The write counter stops here (2^53, the largest count a stored number holds exactly).
    static constexpr std::int64_t MAX_COUNTER = std::int64_t{1} << 53;

    // Lifecycle listener priorities: the store's deactivate handlers run first and last.
    static constexpr int PRIORITY_DEACTIVATE_FIRST = 999999;
    static constexpr int PRIORITY_DEACTIVATE_LAST = -999999;
    static constexpr int PRIORITY_ACTIVATE = 99;
    static constexpr int PRIORITY_EXITING = 999999;

    // Reset dialog states (RESET_DIALOG_FLG).
    static constexpr int DIALOG_NONE = 0;
    static constexpr int DIALOG_NOTICE = 1;
    static constexpr int DIALOG_CONFIRM = 2;
    static constexpr int DIALOG_DONE = 3;
    // The reset could not be done: `dialog` rests on its frame 3.
    static constexpr int DIALOG_RESET_FAILED = 4;

    // --- configuration -------------------------------------------------------------------------
    static void setStorage(std::shared_ptr<platform::FileSystem> files,
                           std::shared_ptr<platform::SharedObjectStore> sharedObjects);
    // Returns the document object or null; the pointer is used only during the call that asked.
    static void setDocumentObject(std::function<platform::DisplayObjectContainer*()> documentObject);
    // Where the reset dialog's artwork comes from; by default a library on the assets folder,
    // made on first use.
    static void setLibrary(std::shared_ptr<platform::Library> library);
    // Forgets every store, the process-wide flags and the configuration (test fixtures only).
    static void resetForTests();

    // The configured storage (made with the defaults on first use).
    static std::shared_ptr<platform::FileSystem> files();
    static std::shared_ptr<platform::SharedObjectStore> sharedObjects();

    // --- the store -----------------------------------------------------------------------------
    // The store of that name; a new one is built and loaded when there is none.
    static std::shared_ptr<MyFileObject> getLocal(const std::string& name);
    // The open store of that name, or null; builds and loads nothing.
    static std::shared_ptr<MyFileObject> find(const std::string& name);
    // Closes the store of that name and empties its entry.
    static void close(const std::string& name);

    MyFileObject(PrivateLockClass, std::string name);
    ~MyFileObject() override;
    std::string className() const override { return "MyFileObject"; }

    // The live record (null once closed).
    platform::Value data;
    std::string MASSDATA_WRITE_COUNT_LOG;

    // Writes the whole record to the copy the lifecycle moment selects, or to the other copy when
    // that one cannot be written (later flushes then write the other copy); true when either was
    // written. When neither can be, the player is told once per run (a notice that does not stop
    // play) and the record stays in memory for the next flush.
    bool flush();
    // Deletes the stored copies and starts over with a fresh record (the counter goes on).
    void clear();
    // True when an earlier save was found.
    bool isExist() const;
    // Size of the file copy right after the last initialisation in this run (0 before).
    double size() const { return static_cast<double>(_size); }
    static double spaceAvailable();
    static std::string version() { return "1.0.6"; }
    static std::string description();

    void test_PrimaryDelete();
    void test_SecondaryDelete();
    void viewAlertMessage();
    void writeHaveAllElements() const;

    // --- state, read-only ----------------------------------------------------------------------
    const std::string& fileName() const { return fileName_; }
    int fileStatus() const { return FILE_STATUS; }
    std::int64_t loadedIterator() const { return loaded_iterator; }
    int primErrorFlag() const { return primErrorFlg; }
    int secoErrorFlag() const { return secoErrorFlg; }
    int mastErrorFlag() const { return mastErrorFlg; }
    int logFileErrorFlag() const { return logFileErrorFlg; }
    int denyFlag() const { return DENY_FLG; }
    int activationFlag() const { return activationFlg; }
    int exitFlag() const { return exitFlg; }
    int ignoreFlag() const { return IGNORE_FLG; }
    int lastWriteNo() const { return LAST_WRITE_NO; }
    bool closed() const { return CLOSED_FLG != 0; }
    // The dialog clip once made (null before).
    const std::shared_ptr<platform::MovieClip>& alertDialog() const { return alertDialog_; }
    // The notice that progress cannot be saved while it shows (null otherwise).
    const std::shared_ptr<platform::MovieClip>& saveNotice() const { return saveNotice_; }

    // Process-wide flags.
    static bool alertFlag();
    static bool errorFlag();
    static bool lessMemoryFlag();
    static int resetDialogFlag();
    // True once the notice that progress cannot be saved has been shown in this run.
    static bool saveNoticeFlag();

  private:
    struct Shared;
    static Shared& shared();

    // Load.
    void load();
    void loadWithMarker();
    void loadWithoutMarker();
    // Takes the newer of the two copies read (both, one or none) and repairs the other.
    void chooseCopy(bool havePrim, bool haveSeco);
    // Of two copies read, marks unreadable one that must not be taken (see the top of this file).
    void screenCopies(bool& havePrim, bool& haveSeco);
    // Takes the checksum off a copy read back: false when it carries one that does not match;
    // `checked` tells whether it carried a matching one.
    static bool unseal(platform::Value& record, const std::string& name, bool& checked);
    platform::Value loadPrimaryData(bool& found);
    platform::Value loadSecondaryData(bool& found);
    // What a read of one record file gave: the record when one was found; code 0 when the file was
    // read (found or empty), else the ERROR_TYPE_* that made it unreadable (no record then).
    struct RecordRead {
        platform::Value record;
        int code = 0;
        bool found = false;

        bool ok() const { return code == 0; }
    };
    // Reads one record from a file of the store.
    static RecordRead readRecordFile(const std::string& name);
    bool initialize();
    void takeOldSharedObject();
    void loadReserveData();
    void registerLifecycleListeners();
    void removeLifecycleListeners();
    static platform::Value freshRecord();

    // Writes.
    // 1 the file copy, 2 the shared-object copy.
    bool writeCopy(int copy);
    bool writePrimary();
    bool writeFileData(const platform::Value& record);
    bool writeSecondary();
    bool writeMarker(const std::string& name, int& errorFlag);
    void deleteErrorLog();
    void deletePendingReserveFiles();
    void measureSpace();
    static void writeInData(const std::string& key, platform::Value& target, const platform::Value& value);

    // Reset dialog.
    void error_dialog_loop();
    void _init_btn();
    static bool deleteALL();
    void writeCloseMessage() const;
    void showDialogFrame(int frame);
    // The notice that progress cannot be saved (once per run, over the game, for a few seconds).
    void viewSaveFailureNotice(platform::StorageError error);
    void save_notice_loop();

    std::string fileName_;
    platform::Value prim_data;
    platform::Value seco_data;
    int FILE_STATUS = READ_SUCCESS;
    std::int64_t loaded_iterator = 0;
    int primErrorFlg = 0;
    int secoErrorFlg = 0;
    int mastErrorFlg = 0;
    int logFileErrorFlg = 0;
    int DENY_FLG = 0;
    int activationFlg = 0;
    int exitFlg = 0;
    // The copy every flush writes once fixed (0 none, 1 the file copy, 2 the shared-object copy):
    // fixed by a flush that wrote nothing, and moved to the other copy when a write falls back to it.
    int IGNORE_FLG = 0;
    // The copy of the last write that the lifecycle moment chose (0 before any).
    int LAST_WRITE_NO = 0;
    int CLOSED_FLG = 0;
    // The copies read at load carried a matching checksum.
    bool primChecked_ = false;
    bool secoChecked_ = false;
    std::uint64_t _size = 0;

    // Merge files read at load whose content waits for a successful flush before they go.
    std::vector<std::string> pendingReserveDeletes_;

    // Lifecycle registration: the application listened on, and the runtime it belongs to (the
    // listeners are removed only while that runtime is still the current one).
    platform::Application* application_ = nullptr;
    platform::Runtime* runtime_ = nullptr;

    platform::ListenerKey lifecycleKeys_[4];

    // Why the last write of a copy failed.
    platform::StorageError lastWriteError_ = platform::StorageError::Io;

    std::shared_ptr<platform::MovieClip> alertDialog_;
    std::shared_ptr<platform::MovieClip> saveNotice_;
    platform::Subscription saveNoticeLoop_;
    int saveNoticeFrames_ = 0;
    platform::ListenerKey buttonKeys_[3];  // press, release, roll-out of init_btn
    platform::ListenerKey watchKey_;
};
