#pragma once
// The SQL save store's database layer: a user database "<P>DB.db" with a whole-file backup
// "<P>DB_BACKUP.db", whose tables and indexes come from a read-only master "<P>DB_Master.db" in
// the installation folder; automatic recovery from the backup once per run, a guided one from a
// dialog, a backup after each scene change in which something was written, statement builders,
// the diffing flush of the key/value store (MySqlLite), and full-screen error dialogs built in
// code. Once a dialog shows, the layer does nothing more in this run (openErrFlag() is 4): the
// player restarts the application.
//
// Connections: connIns (the user database, read-write, created when missing) runs execute(), the
// builders, the table creation and the key/value store's statements; conn (the same file,
// read-only) runs selectAction(); connMaster (the master, read-only; read-write and created when
// missing on Windows) runs selectActionMaster(). Everything runs synchronously on the caller's
// thread.
//
// Safety: values are always bound as parameters. The builders write into a statement only the
// table and column names, which must be plain identifiers (letters, digits and "_", not starting
// with a digit; anything else is refused as a statement error), the condition texts, which are
// the program's own SQL with "?" for its values, and the builder's own time expressions (SqlTime).
// No database file is copied while a connection of the layer is open on it: the connections are
// closed first and opened again afterwards.
//
// Configuration (process-wide, before the first getInstance): configure(Config).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/EventDispatcher.h"
#include "platform/storage/Value.h"
#include "save/SqlError.h"
#include "save/SqlTime.h"
#include "save/SqlValues.h"

namespace platform {
class Bitmap;
class DisplayObjectContainer;
class FileSystem;
class Sprite;
class TextField;
}  // namespace platform

class SqlConnection;
class SqlStatement;

class OneSQL : public std::enable_shared_from_this<OneSQL> {
  public:
    // Below this many free bytes in the user database's folder the layer stops with a dialog.
    static constexpr std::uint64_t FREE_SPACE_MIN = 50000000;

    // openErrFlag() values.
    static constexpr int OPEN_OK = 0;
    static constexpr int OPEN_READ_FAILED = 1;
    static constexpr int OPEN_WRITE_FAILED = 2;
    static constexpr int OPEN_MASTER_FAILED = 3;
    static constexpr int DIALOG_SHOWING = 4;

    // Shown for the backup's date when there is no backup file.
    static constexpr const char* NO_BACKUP_DATE = "なし";

    // What the document object tells the dialog.
    struct Screen {
        int displayWidth = 640;
        int displaynHeight = 1120;
        int chudanFlg = 0;  // 1 while the application is suspended
    };

    struct Config {
        // The application's private storage folder; by default the save store's (MyFileObject::files()).
        std::shared_ptr<platform::FileSystem> storage;
        // The installation folder holding the master; by default the assets folder.
        std::shared_ptr<platform::FileSystem> installation;
        // The file system of an SD-card folder the caller names; by default the real folder.
        std::function<std::shared_ptr<platform::FileSystem>(const std::string& folder)> sdCard;
        // The user's home folder (for the backup beside an SD-card database), under `storage`.
        std::string homeFolder = "home";
        // The display root that hosts the dialog; without one the dialog's state is kept but
        // nothing is shown.
        std::function<platform::DisplayObjectContainer*()> documentObject;
        // The visible screen and the suspension flag; by default the design size, never suspended.
        std::function<Screen()> screen;
        // Platform: by default from the current runtime's device (profile "android"; an OS text
        // holding "Windows").
        std::optional<bool> android;
        std::optional<bool> windows;
        // A build that keeps its debug log (the SQL error dialog then shows the statement); by
        // default debug builds.
        std::optional<bool> debugLog;
    };

    static void configure(Config config);
    // Forgets the layer and the configuration (test fixtures, or a simulated restart).
    static void resetForTests();

    // The one layer of the run, built on the first call; later calls get it whatever they pass.
    // Null when the prefix is not made of letters, digits and "_" (it names files and tables).
    static std::shared_ptr<OneSQL> getInstance(const std::string& prefix,
                                               const std::vector<std::string>& tables = {},
                                               const std::string& sdPath = {});
    // The layer of the run, or null before the first getInstance.
    static std::shared_ptr<OneSQL> current();

    ~OneSQL();
    OneSQL(const OneSQL&) = delete;
    OneSQL& operator=(const OneSQL&) = delete;

    // Opens the connections that are not open (see the class comment); failures end in a dialog
    // after the one automatic recovery of the run.
    void _open();
    void _close();

    // Runs on connIns, conn and connMaster. `params` bind to "?" in order.
    void execute(const std::string& sql, const std::vector<platform::Value>& params = {});
    void selectAction(const std::string& sql, const std::vector<platform::Value>& params = {});
    void selectActionMaster(const std::string& sql, const std::vector<platform::Value>& params = {});

    // The builders, each in its own transaction (or inside a running flush's). Values are bound as
    // text (numbers in their shortest round-trip text, Booleans "true"/"false", null as NULL).
    void insertAction(const std::string& table, const SqlValues& values);
    void updateAction(const std::string& table, const SqlValues& values, const std::string& where,
                      const std::vector<platform::Value>& params = {});
    void deleteAction(const std::string& table, const std::string& where,
                      const std::vector<platform::Value>& params = {});
    // The statement texts the builders run (empty when a name is refused).
    static std::string insertText(const std::string& table, const SqlValues& values);
    static std::string updateText(const std::string& table, const SqlValues& values,
                                  const std::string& where);
    static std::string deleteText(const std::string& table, const std::string& where);
    static bool isIdentifier(std::string_view name);

    // The rows of the last statement: one per call, then null; none while openErrFlag() is not 0.
    platform::Value fetchRow();
    int getResultLength() const;

    static SqlTime getNow() { return SqlTime::now(); }
    static SqlTime getTime() { return SqlTime::epochSeconds(); }

    // Key -> vector type code ("VI" ... "VVUI") of the keys that hold typed vectors.
    using VectorTypes = std::map<std::string, std::string>;
    // The key/value store's flush: writes the differences between `data` and `dataLast` with the
    // three statements (named parameters ":key", ":value", ":type"), in one transaction. On
    // success `dataLast` and `lastTypes` take the values written; a failing statement rolls the
    // transaction back and leaves them as they were (the next flush tries the same changes again).
    // True when committed (or nothing needed writing).
    bool flush(platform::Value& data, platform::Value& dataLast, const VectorTypes& types,
               VectorTypes& lastTypes, SqlStatement& ins, SqlStatement& upd, SqlStatement& del);
    // A statement on connIns (for the key/value store's prepared statements).
    std::unique_ptr<SqlStatement> makeWriteStatement(std::string text) const;

    // Copies the user database over the backup when something was written since the last backup.
    void backupEXE();

    double getDBSize() const;
    double getSpaceSIze() const;
    std::string getUserDB_PATH() const;
    std::string getbackupDB_PATH() const;
    std::string getMsterDB_PATH() const;

    bool isDebug() const;
    void traceLastSQL() const;
    void traceRow(const platform::Value& row) const;
    static std::string escape(std::string_view text);
    static std::string trim(std::string_view text);
    // A file's modification time as 2027年1月2日 3時4分5秒 (local time, no leading zeros).
    static std::string fileDateToString(std::int64_t epochMillis);

    bool traceFlush = false;

    // --- state, read-only ----------------------------------------------------------------------
    int openErrFlag() const { return openErrFlg; }
    int autoRekabariFlag() const { return autoRekabari; }
    int firstFlag() const { return firstFLg; }
    int backUpupdFlag() const { return backUpupdFlg; }
    int flushFlag() const { return flushFlg; }
    int backFlag() const { return backFlg; }
    bool sd() const { return SD; }
    const std::string& lastSQL() const { return lastSql; }
    const std::string& prefix() const { return prefix_; }
    // The last statement error (none when every statement succeeded).
    const std::optional<SqlError>& lastError() const { return lastError_; }
    // The dialog: its message and button text as shown, and its parts (null before the first).
    const std::string& dialogMessage() const { return dialogMessage_; }
    const std::string& dialogButtonText() const { return dialogButtonText_; }
    const std::shared_ptr<platform::Sprite>& dialogLayer() const { return mc; }
    const std::shared_ptr<platform::TextField>& dialogText() const { return textF; }
    const std::shared_ptr<platform::Sprite>& dialogButton() const { return errBtn; }
    const std::shared_ptr<platform::TextField>& dialogButtonLabel() const { return errBtnText; }
    bool connectionOpen(int which) const;  // 0 connIns, 1 conn, 2 connMaster

  private:
    // Passkey: only the layer makes itself, through getInstance.
    class PrivateKey {
        friend class OneSQL;
        explicit PrivateKey() = default;
    };

  public:
    OneSQL(PrivateKey, std::string prefix);

  private:
    // Where one database file lives.
    struct Place {
        std::shared_ptr<platform::FileSystem> fs;
        std::string name;  // in fs
        std::string path;  // the text path
    };

    void build(const std::vector<std::string>& tables, const std::string& sdPath);
    void createTables(const std::vector<std::string>& tables);
    bool openConnection(SqlConnection& connection, const Place& place, bool readOnly, bool create);
    void firstLaunchBackup();
    // Runs one statement: records its text, binds the values, keeps its rows; an error shows its
    // dialog. False on an error (or while a dialog shows).
    bool execute_in(SqlStatement& statement, const std::string& sql,
                    const std::vector<platform::Value>& params);
    void statementFailed(const SqlStatement& statement, const SqlError& error);
    // Runs a builder's statement in its own transaction unless a flush's is open.
    void runBuilt(const std::string& sql, const std::vector<platform::Value>& params);
    bool runFlushStatement(SqlStatement& statement, const char* mark, const std::string& key);
    // Closes the user database's connections, copies `from` over `to`, and reports success.
    bool copyDatabase(const Place& from, const Place& to);
    void closeUserConnections();
    void _backup();
    void backupToSD();
    void restoreFromBackup();
    std::string backupDateText() const;
    std::string freeSpaceText() const;
    std::string openErrorMessage(int code) const;

    // Dialog.
    void makeDialogParts();
    void disp_err_pop(const std::string& message, const std::string& buttonText,
                      std::function<void()> handler);
    void raiseDialog();
    Screen screen() const;

    std::string prefix_;
    Place user_, backup_, master_;

    std::shared_ptr<SqlConnection> connIns, conn, connMaster;
    std::unique_ptr<SqlStatement> createStmt, selectStmt, masterStmt;
    bool firstOpenDone_ = false;

    int openErrFlg = OPEN_OK;
    int autoRekabari = 0;
    int firstFLg = 0;
    int backUpupdFlg = 0;
    int flushFlg = 0;
    int backFlg = 0;
    bool SD = false;
    std::vector<platform::Value> result;
    int resultRows = 0;
    int fetchCnt = 0;
    std::string lastSql;
    std::optional<SqlError> lastError_;

    std::shared_ptr<platform::Sprite> mc;
    std::shared_ptr<platform::Bitmap> bitmap;
    std::shared_ptr<platform::TextField> textF;
    std::shared_ptr<platform::Sprite> errBtn;
    std::shared_ptr<platform::Bitmap> errBtnBitMap;
    std::shared_ptr<platform::TextField> errBtnText;
    std::function<void()> errLastFunc;
    platform::ListenerKey buttonKeys_[3];  // press, release, roll-out of errBtn
    platform::ListenerKey watchKey_;
    std::string dialogMessage_;
    std::string dialogButtonText_;
};
