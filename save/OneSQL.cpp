/*
 * Runs a game's save data on SQLite through one shared instance with three connections: connIns
 * writes the user database, conn reads it, and connMaster reads the master that supplies table
 * definitions. getInstance builds the instance, which picks file locations, checks free space,
 * opens the connections and creates missing tables. Statements leave their rows in one shared
 * result that fetchRow walks, so a new statement discards unread rows. Builder writes and flush
 * raise backUpupdFlg, which backupEXE needs before it copies the user file over the backup. A
 * dialog moves openErrFlg away from OPEN_OK, after which calls such as execute, flush and _open
 * return without doing anything.
 */
#include "save/OneSQL.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <utility>

#include "app/MyUtil.h"
#include "platform/app/Runtime.h"
#include "platform/core/Html.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/EventType.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/library/Library.h"
#include "platform/storage/FileSystem.h"
#include "platform/storage/RealFileSystem.h"
#include "platform/storage/ValueCodec.h"
#include "save/MyFileObject.h"
#include "save/SqlConnection.h"
#include "save/SqlStatement.h"
#include "save/SqlTextForm.h"

namespace {

using platform::Value;

// Process-wide state. The helpers below read config afresh on each call, but build reads the
// storage settings only while it runs, so configure has to come before getInstance for those to
// count.
struct Shared {
    OneSQL::Config config;
    std::shared_ptr<OneSQL> instance;
};

Shared& shared() {
    static Shared s;
    return s;
}

const OneSQL::Config& config() {
    return shared().config;
}

// Messages of the dialogs.
constexpr const char* kSdCardMessage =
    "SDカードにデータが存在していませんが、本体にバックアップデータが存在します。<br>"
    "バックアップデータを使用する場合はボタンを押してください<br>バックアップファイルの最終更新日時";
constexpr const char* kSdCardButton = "バックアップデータをSDカードにコピー";
constexpr const char* kFreeSpaceMessage =
    "空き容量が不足しています。<br>50MB 以上の空き容量が必要です<br>残容量：";
constexpr const char* kNoMasterMessage = "マスターデータが存在しません";
constexpr const char* kErrorCode = "<br> エラーコード：";
constexpr const char* kMasterFailed =
    "マスターデータの読み込みに失敗しました。<br>下記の手順を実施して下さい。<br>";
constexpr const char* kUserFailed =
    "セーブデータの読み込みに失敗しました。<br>下記の手順を実施して下さい。<br>";
constexpr const char* kStep1 = "<br> 【手順その１】<br>アプリを再起動してください。<br>";
constexpr const char* kStep2 =
    "<br> 【手順その２】<br>アプリを再起動してもこのエラーが発生する場合は、<br>"
    "端末の電源を再起動し、アプリを起動してください。<br>";
constexpr const char* kStep3 =
    "<br> "
    "【手順その3】<br>端末を再起動してもこのエラーが発生する場合は、<br>バックアップデータを使用します。<br>";
constexpr const char* kUseBackupBefore =
    "バックアップデータを使用するボタンを押してください。<br>バックアップは  【";
constexpr const char* kUseBackupAfter = "】 までのデータになります。以降のデータは消失します。<br>";
constexpr const char* kPleaseWait =
    "<br>※ボタンを押した後は、<br>画面が切り替わるまでしばらくお待ちください。";
constexpr const char* kUseBackupButton = "バックアップデータを使う";
constexpr const char* kRestored =
    "バックアップデータからの復旧に成功しました。<br>アプリを再起動してください。";
constexpr const char* kRestoreFailed = "バックアップデータから復旧できませんでした。";
constexpr const char* kWriteFailed =
    "データの書き込みに失敗しました。<br>ストレージの空き容量が不足している可能性があります。<br>残容量：";
constexpr const char* kSqlError = "SQLエラー<br>-------------------<br>";
constexpr const char* kIdeographicSpace = "\u3000";

constexpr const char* kDeviceFont = "_ゴシック";
constexpr std::uint32_t kBackgroundColour = 0xFFFAFAD2;
constexpr std::uint32_t kButtonColour = 0xFF66CCFF;

bool isAndroid() {
    // A value set in the configuration wins over detection, so either answer can be forced. With
    // no running Runtime the answer is false.
    if (config().android) return *config().android;
    auto* runtime = platform::Runtime::current();
    return runtime && runtime->device().profile == "android";
}

bool isWindows() {
    if (config().windows) return *config().windows;
    auto* runtime = platform::Runtime::current();
    return runtime && runtime->device().os.find("Windows") != std::string::npos;
}

std::shared_ptr<platform::FileSystem> storageFs() {
    return config().storage ? config().storage : MyFileObject::files();
}

std::shared_ptr<platform::FileSystem> installationFs() {
    if (config().installation) return config().installation;
    return platform::RealFileSystem::create(platform::Library::defaultAssetsDir());
}

// The configured factory receives the folder and may return any FileSystem. The default roots a
// real one at the folder, so names passed to it are relative to the card path.
std::shared_ptr<platform::FileSystem> sdCardFs(const std::string& folder) {
    if (config().sdCard) return config().sdCard(folder);
    return platform::RealFileSystem::create(folder);
}

// A builder's value, bound as text: numbers in their shortest round-trip text, Booleans as
// "true"/"false", null and undefined as NULL.
Value boundText(const Value& v) {
    if (v.isNullish()) return Value::null();
    if (v.isBoolean()) return Value(v.asBoolean() ? "true" : "false");
    if (v.isText()) return v;
    return Value(v.toString());
}

// The master's creating statement made harmless for a table or index that exists already.
std::string withIfNotExists(const std::string& sql) {
    // The match is on the exact upper-case start of the statement. "CREATE TABLE t (a)" becomes
    // "CREATE TABLE IF NOT EXISTS t (a)", while a text that begins otherwise, or already has the
    // words, comes back unchanged.
    for (std::string_view words : {"CREATE TABLE", "CREATE INDEX", "CREATE UNIQUE INDEX"}) {
        if (!sql.starts_with(words)) continue;
        std::string_view rest = std::string_view(sql).substr(words.size());
        if (rest.starts_with(" IF NOT EXISTS")) return sql;
        return std::string(words) + " IF NOT EXISTS" + std::string(rest);
    }
    return sql;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    for (const auto& n : names)
        if (n == name) return true;
    return false;
}

// Gives a path for messages and the path getters. It falls back to the bare name when the file
// system has no native path, so the result is not proof that a disk file exists.
std::string placeOf(const std::shared_ptr<platform::FileSystem>& fs, const std::string& name) {
    return fs ? fs->nativePath(name).value_or(name) : name;
}

}  // namespace

// --- configuration and instance ------------------------------------------------------------------

void OneSQL::configure(Config c) {
    shared().config = std::move(c);
}

void OneSQL::resetForTests() {
    auto& sh = shared();
    // The display parent holds its own reference to the dialog sprite, so dropping the instance
    // alone would leave the dialog on screen.
    if (sh.instance && sh.instance->mc) sh.instance->mc->removeFromParent();
    sh.instance.reset();
    sh.config = Config{};
}

// The arguments count only on the first successful call; later calls return the existing instance
// whatever they pass. An instance comes back even if build stopped at a dialog, while a refused
// prefix gives null and leaves nothing behind, so another call can still succeed.
std::shared_ptr<OneSQL> OneSQL::getInstance(const std::string& prefix, const std::vector<std::string>& tables,
                                            const std::string& sdPath) {
    auto& sh = shared();
    if (sh.instance) return sh.instance;
    if (prefix.empty()) {
        platform::log("sql: refused an empty prefix");
        return nullptr;
    }
    // The prefix becomes part of the file names, so "abc" gives abcDB.db, abcDB_BACKUP.db and
    // abcDB_Master.db. Refusing separators and dots keeps those files inside their folders.
    for (char c : prefix)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) {
            platform::log("sql: refused the prefix \"" + prefix + "\": only letters, digits and _");
            return nullptr;
        }
    sh.instance = std::make_shared<OneSQL>(PrivateKey{}, prefix);
    // Building is a separate step after the shared pointer exists, because build and the dialogs
    // call weak_from_this, which yields an empty pointer inside a constructor.
    sh.instance->build(tables, sdPath);
    return sh.instance;
}

std::shared_ptr<OneSQL> OneSQL::current() {
    return shared().instance;
}

OneSQL::OneSQL(PrivateKey, std::string prefix)
    : prefix_(std::move(prefix)),
      connIns(std::make_shared<SqlConnection>()),
      conn(std::make_shared<SqlConnection>()),
      connMaster(std::make_shared<SqlConnection>()),
      createStmt(std::make_unique<SqlStatement>(connIns)),
      selectStmt(std::make_unique<SqlStatement>(conn)),
      masterStmt(std::make_unique<SqlStatement>(connMaster)) {}

OneSQL::~OneSQL() = default;

// --- building ------------------------------------------------------------------------------------

void OneSQL::build(const std::vector<std::string>& tables, const std::string& sdPath) {
    // Must come first: each later step may call disp_err_pop, which uses these display objects
    // without checking them.
    makeDialogParts();

    const std::string userName = prefix_ + "DB.db";
    const std::string backupName = prefix_ + "DB_BACKUP.db";
    const std::string masterName = prefix_ + "DB_Master.db";
    auto storage = storageFs();

    // With a card path on Android the user database lives on the card and its backup in device
    // storage. Otherwise both sit side by side in storage.
    if (isAndroid() && !sdPath.empty()) {
        SD = true;
        auto card = sdCardFs(sdPath);
        user_ = {card, userName, sdPath + "/" + userName};
        const std::string home = config().homeFolder;
        const std::string inHome = home.empty() ? backupName : home + "/" + backupName;
        backup_ = {storage, inHome, placeOf(storage, inHome)};
        // A card without the database while a backup exists suggests a swapped or emptied card.
        // Opening now would create an empty database there, so build stops and offers to copy the
        // backup instead.
        if (!user_.fs->exists(user_.name) && backup_.fs->exists(backup_.name)) {
            std::weak_ptr<OneSQL> weak = weak_from_this();
            disp_err_pop(kSdCardMessage + backupDateText(), kSdCardButton, [weak] {
                if (auto self = weak.lock()) self->backupToSD();
            });
            // No connection has been opened and master_ is not yet set at this point. The button
            // handler needs only user_ and backup_.
            return;
        }
    } else {
        user_ = {storage, userName, placeOf(storage, userName)};
        backup_ = {storage, backupName, placeOf(storage, backupName)};
    }

    // Must be checked before _open, which makes the first backup right after the write connection
    // opens when this flag is 1.
    if (!backup_.fs->exists(backup_.name)) firstFLg = 1;

    auto free = user_.fs->freeSpace();
    // An unknown amount is no reason to stop; only a known amount below the minimum blocks the
    // start.
    if (!free) {
        platform::log("sql: the free space of the database folder is unknown; going on");
    } else if (free.value() < FREE_SPACE_MIN) {
        disp_err_pop(kFreeSpaceMessage + freeSpaceText() + " byte", "", {});
        return;
    }

    auto installation = installationFs();
    master_ = {installation, masterName, placeOf(installation, masterName)};
    // On Windows a missing master is allowed, because _open opens it there in the mode that
    // creates the file.
    if (!isWindows() && !master_.fs->exists(master_.name)) {
        disp_err_pop(kNoMasterMessage, "", {});
        return;
    }

    _open();
    if (openErrFlg != OPEN_OK) return;
    createTables(tables);
}

// Copies the definitions of the named tables and their indexes from the master into the user
// database. No rows are copied, and a table that exists already keeps its columns even if the
// master's definition has changed.
void OneSQL::createTables(const std::vector<std::string>& tables) {
    if (tables.empty()) return;
    if (!execute_in(*masterStmt, "SELECT name, sql FROM sqlite_master WHERE type = 'table'", {})) return;
    // A copy is needed, since the execute_in calls inside the loop clear result and would destroy
    // the rows being walked.
    const std::vector<Value> tableRows = result;
    for (const Value& row : tableRows) {
        if (!row["sql"].isText() || !contains(tables, row["name"].toString())) continue;
        if (!execute_in(*createStmt, withIfNotExists(row["sql"].asText()), {})) return;
    }
    if (!execute_in(*masterStmt, "SELECT tbl_name, sql FROM sqlite_master WHERE type = 'index'", {})) return;
    const std::vector<Value> indexRows = result;
    for (const Value& row : indexRows) {
        // Indexes the engine makes itself (for UNIQUE and PRIMARY KEY) have no statement.
        if (!row["sql"].isText() || !contains(tables, row["tbl_name"].toString())) continue;
        // Indexes use their own statement instead of execute_in, so a failure is only logged.
        // Through execute_in it would raise a dialog and stop the layer, although the tables work
        // without the index.
        SqlStatement index(connIns, withIfNotExists(row["sql"].asText()));
        lastSql = index.text;
        if (auto e = index.execute())
            platform::log("sql: index not created (" + index.text + "): " + e->toString());
    }
}

// --- connections ---------------------------------------------------------------------------------

bool OneSQL::openConnection(SqlConnection& connection, const Place& place, bool readOnly, bool create) {
    // SQLite needs a real path, so a file system that cannot give one is treated as a failed open.
    auto native = place.fs ? place.fs->nativePath(place.name) : std::nullopt;
    if (!native) {
        platform::log("sql: " + place.name + " is not a file on disk");
        return false;
    }
    if (create) {
        // The error code is not examined, because a folder that could not be made shows up as a
        // failed open just below.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(*native).parent_path(), ec);
    }
    auto error = connection.open(
        *native, readOnly ? SqlConnection::Mode::ReadOnly : SqlConnection::Mode::ReadWriteCreate);
    if (error) platform::log("sql: cannot open " + place.path + ": " + error->toString());
    return !error;
}

// Opens whichever connections are closed and leaves open ones alone, so it can follow _close or a
// copy. It goes round the loop a second time only after the automatic restore.
void OneSQL::_open() {
    if (openErrFlg != OPEN_OK) return;
    for (;;) {
        if (!connIns->isOpen()) {
            if (!openConnection(*connIns, user_, false, true)) {
                openErrFlg = OPEN_WRITE_FAILED;
            } else if (!firstOpenDone_) {
                // Set before the backup, so that reopening later in the same run does not repeat
                // it.
                firstOpenDone_ = true;
                firstLaunchBackup();
            }
        }
        // The write connection comes first because it can create the file; a read-only open of a
        // missing database fails.
        if (!conn->isOpen() && !openConnection(*conn, user_, true, false)) openErrFlg = OPEN_READ_FAILED;
        const bool windows = isWindows();
        if (!connMaster->isOpen() && !openConnection(*connMaster, master_, !windows, windows))
            openErrFlg = OPEN_MASTER_FAILED;

        // The checks above run in order and the last failure wins, so a master failure hides a
        // user database failure and rules out this restore, which would not repair the master.
        // autoRekabari limits the attempt to one per instance.
        if ((openErrFlg == OPEN_READ_FAILED || openErrFlg == OPEN_WRITE_FAILED) && autoRekabari == 0) {
            autoRekabari = 1;
            auto userTime = user_.fs->modificationTime(user_.name);
            auto backupTime = backup_.fs->modificationTime(backup_.name);
            // The backup is taken silently only if it is at least as new as the user file. With
            // times 1000 for the user file and 2000 for the backup it is copied; with 500 for the
            // backup it would lose newer data, so the dialog lets the user decide.
            if (userTime && backupTime && userTime.value() <= backupTime.value()) {
                platform::log("sql: the user database cannot be opened; taking the backup once");
                // Cleared before the retry, because a leftover code would still count as a failure
                // even when both connections then open. If the copy fails, the retry meets the
                // unopenable file again and ends at the dialog.
                openErrFlg = OPEN_OK;
                if (!copyDatabase(backup_, user_)) platform::log("sql: the backup could not be copied");
                continue;
            }
        }
        break;
    }

    // The handler is stored in this object, so a strong pointer in it would make the instance keep
    // itself alive.
    std::weak_ptr<OneSQL> weak = weak_from_this();
    if (openErrFlg == OPEN_MASTER_FAILED) {
        // The text is built from the code before disp_err_pop runs and replaces openErrFlg with
        // its own value.
        disp_err_pop(openErrorMessage(openErrFlg), "", {});
    } else if (openErrFlg == OPEN_READ_FAILED || openErrFlg == OPEN_WRITE_FAILED) {
        disp_err_pop(openErrorMessage(openErrFlg), kUseBackupButton, [weak] {
            if (auto self = weak.lock()) self->_backup();
        });
    }
}

void OneSQL::firstLaunchBackup() {
    // The flag is 1 only if build found no backup, so an existing backup is not overwritten at
    // start.
    if (firstFLg != 1) return;
    // The fresh database is copied with no connection on it, then the write connection comes back.
    if (!copyDatabase(user_, backup_))
        platform::log("sql: the first backup failed; the next start tries again");
    if (!openConnection(*connIns, user_, false, true)) openErrFlg = OPEN_WRITE_FAILED;
}

void OneSQL::_close() {
    // Does nothing once the layer has stopped. In normal use _open brings the connections back.
    if (openErrFlg != OPEN_OK) return;
    connIns->close();
    conn->close();
    connMaster->close();
}

void OneSQL::closeUserConnections() {
    connIns->close();
    conn->close();
}

bool OneSQL::connectionOpen(int which) const {
    // 0 is the write connection, 1 the read connection, and any other number the master.
    switch (which) {
        case 0:
            return connIns->isOpen();
        case 1:
            return conn->isOpen();
        default:
            return connMaster->isOpen();
    }
}

// Closes both user connections and does not reopen them, so the caller must do that if it goes on
// using the database. Copying under an open connection could catch the file in the middle of a
// write.
bool OneSQL::copyDatabase(const Place& from, const Place& to) {
    closeUserConnections();
    // A journal left beside the target belongs to its old content and must not be replayed onto the copy.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const std::string side = to.name + suffix;
        if (to.fs->exists(side)) to.fs->remove(side);
    }
    platform::StorageResult<> copied;
    // The same file system object can copy directly. Between different ones, such as card and
    // storage, the whole file passes through memory.
    if (from.fs == to.fs) {
        copied = from.fs->copyTo(from.name, to.name);
    } else {
        auto bytes = from.fs->readFile(from.name);
        // A failed read skips the write, so the target's main file is not replaced by empty or
        // partial data.
        copied = bytes ? to.fs->writeFile(to.name, bytes.value()) : platform::StorageResult<>(bytes.error());
    }
    if (!copied)
        platform::log("sql: copying " + from.path + " over " + to.path +
                      " failed: " + std::string(platform::toString(copied.error())));
    return copied.ok();
}

// --- statements ----------------------------------------------------------------------------------

void OneSQL::execute(const std::string& sql, const std::vector<Value>& params) {
    if (openErrFlg != OPEN_OK) return;
    // Runs on the write connection but starts no transaction and leaves backUpupdFlg alone, unlike
    // the insert, update and delete builders.
    execute_in(*createStmt, sql, params);
}

void OneSQL::selectAction(const std::string& sql, const std::vector<Value>& params) {
    if (openErrFlg != OPEN_OK) return;
    // This connection is opened read-only, so a statement that writes fails here and ends in the
    // error dialog.
    execute_in(*selectStmt, sql, params);
}

void OneSQL::selectActionMaster(const std::string& sql, const std::vector<Value>& params) {
    if (openErrFlg != OPEN_OK) return;
    execute_in(*masterStmt, sql, params);
}

// The common path for statements that show a dialog on failure. params bind by position, so
// params[0] belongs to the first question mark.
bool OneSQL::execute_in(SqlStatement& statement, const std::string& sql, const std::vector<Value>& params) {
    if (openErrFlg != OPEN_OK) return false;
    lastSql = sql;
    statement.text = sql;
    statement.clearParameters();
    for (std::size_t i = 0; i < params.size(); ++i) statement.setParameter(i, params[i]);
    // Emptied before the run, so after a failure there are no old rows left to be mistaken for the
    // new answer.
    result.clear();
    resultRows = 0;
    fetchCnt = 0;
    if (auto error = statement.execute()) {
        statementFailed(statement, *error);
        return false;
    }
    result = statement.result();
    resultRows = static_cast<int>(result.size());
    return true;
}

// Logs the failure and raises a dialog, which stops the layer. The bound values are collected
// twice: raw for the log, and escaped for the dialog, whose text is HTML and would treat a stored
// < as markup.
void OneSQL::statementFailed(const SqlStatement& statement, const SqlError& error) {
    lastError_ = error;
    std::string values;
    std::string shown;
    for (const auto& [index, value] : statement.boundValues()) {
        values += "[" + index + "]=" + value.toString() + ", ";
        shown += "[" + index + "]=" + platform::escapeHtml(value.toString()) + ", ";
    }
    platform::log("sql: statement failed: " + statement.text + " | values: " + values + "| id " +
                  std::to_string(error.errorID) + " | " + error.message + " | " + error.toString());
    // A write failure is likely a storage problem, so the user sees the remaining space instead of
    // SQL details.
    if (error.isWriteFailure()) {
        disp_err_pop(kWriteFailed + freeSpaceText() + " byte", "", {});
        return;
    }
    std::string message = kSqlError;
    // The statement and its values appear on screen only in debug mode; the error number and text
    // appear in both modes.
    if (isDebug())
        message += platform::escapeHtml(statement.text) + " <br>-------------------<br>" + "<br>" + shown;
    message += "<br>" + std::to_string(error.errorID) + "<br>" + platform::escapeHtml(error.message) +
               "<br>" + platform::escapeHtml(error.toString());
    disp_err_pop(message, "", {});
}

void OneSQL::runBuilt(const std::string& sql, const std::vector<Value>& params) {
    if (openErrFlg != OPEN_OK) return;
    // While a flush runs it owns the transaction, and SQLite does not allow a second BEGIN inside
    // one. In that case the statement joins the flush and leaves commit and rollback to it.
    const bool own = flushFlg == 0;
    if (own) {
        if (auto error = connIns->begin()) {
            SqlStatement failed(connIns, sql);
            statementFailed(failed, *error);
            return;
        }
    }
    const bool ok = execute_in(*createStmt, sql, params);
    if (!own) {
        if (ok) backUpupdFlg = 1;
        return;
    }
    if (!ok) {
        // execute_in has already shown the dialog. The rollback ends the transaction so it does
        // not stay open on connIns.
        connIns->rollback();
        return;
    }
    // After a failed commit SQLite may keep the transaction open, so it is rolled back before the
    // error is reported.
    if (auto error = connIns->commit()) {
        connIns->rollback();
        statementFailed(*createStmt, *error);
        return;
    }
    backUpupdFlg = 1;
}

// Table and column names cannot be bound as parameters and are pasted into the SQL, so only
// letters, digits and _ pass, with no leading digit: item_2 is accepted, 2item and a-b are not.
// The unsigned char casts matter because a negative char is undefined behaviour in these
// functions.
bool OneSQL::isIdentifier(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front()))) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// An empty return means a refused name, which the action methods turn into an error. For table
// item with a plain column id and a time column made, the text is, spacing aside, INSERT INTO item
// ( id, made ) VALUES ( ?, expression ).
std::string OneSQL::insertText(const std::string& table, const SqlValues& values) {
    if (!isIdentifier(table)) return {};
    const auto& fields = values.fields();
    std::string sql = "INSERT INTO " + table + "  ( ";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!isIdentifier(fields[i].column)) return {};
        sql += " " + fields[i].column + (i + 1 == fields.size() ? " " : ", ");
    }
    sql += ")  VALUES ( ";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const bool last = i + 1 == fields.size();
        // A time is written into the SQL as an expression so the database evaluates it. It takes
        // no question mark, and fieldValues must skip exactly the same fields.
        if (const auto* time = std::get_if<SqlTime>(&fields[i].value))
            sql += " " + time->expression() + (last ? " " : ", ");
        else
            sql += last ? " ? " : " ?, ";
    }
    return sql + ")  ";
}

// where is pasted in unchanged, so outside values belong in params behind question marks. An empty
// where leaves a dangling WHERE, which SQLite rejects as a syntax error instead of updating every
// row.
std::string OneSQL::updateText(const std::string& table, const SqlValues& values, const std::string& where) {
    if (!isIdentifier(table)) return {};
    const auto& fields = values.fields();
    std::string sql = "UPDATE " + table + " SET ";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!isIdentifier(fields[i].column)) return {};
        sql += " " + fields[i].column;
        if (const auto* time = std::get_if<SqlTime>(&fields[i].value))
            sql += " = " + time->expression();
        else
            sql += " = ?";
        if (i + 1 != fields.size()) sql += ",";
    }
    return sql + " WHERE " + where;
}

std::string OneSQL::deleteText(const std::string& table, const std::string& where) {
    if (!isIdentifier(table)) return {};
    return "DELETE FROM " + table + " where " + where;
}

namespace {

// The bound values of the builders' fields, in column order (time expressions bind nothing).
std::vector<Value> fieldValues(const SqlValues& values) {
    // The order must match the question marks written by insertText and updateText, since binding
    // is by position.
    std::vector<Value> out;
    for (const auto& field : values.fields())
        if (const auto* v = std::get_if<Value>(&field.value)) out.push_back(boundText(*v));
    return out;
}

}  // namespace

void OneSQL::insertAction(const std::string& table, const SqlValues& values) {
    if (openErrFlg != OPEN_OK) return;
    const std::string sql = insertText(table, values);
    if (sql.empty()) {
        statementFailed(SqlStatement(connIns, "INSERT INTO " + table),
                        SqlError::misuse("a table or column name is not a plain identifier"));
        return;
    }
    runBuilt(sql, fieldValues(values));
}

void OneSQL::updateAction(const std::string& table, const SqlValues& values, const std::string& where,
                          const std::vector<Value>& params) {
    if (openErrFlg != OPEN_OK) return;
    const std::string sql = updateText(table, values, where);
    if (sql.empty()) {
        statementFailed(SqlStatement(connIns, "UPDATE " + table),
                        SqlError::misuse("a table or column name is not a plain identifier"));
        return;
    }
    std::vector<Value> bound = fieldValues(values);
    // SET comes before WHERE in the text, so the field values go first. Setting num to 3 with
    // where "id = ?" and params {7} binds the text "3" and then 7; params keep their own type,
    // while fields are bound as text.
    bound.insert(bound.end(), params.begin(), params.end());
    runBuilt(sql, bound);
}

void OneSQL::deleteAction(const std::string& table, const std::string& where,
                          const std::vector<Value>& params) {
    if (openErrFlg != OPEN_OK) return;
    const std::string sql = deleteText(table, where);
    if (sql.empty()) {
        statementFailed(SqlStatement(connIns, "DELETE FROM " + table),
                        SqlError::misuse("the table name is not a plain identifier"));
        return;
    }
    runBuilt(sql, params);
}

Value OneSQL::fetchRow() {
    // Past the last row, or with the layer stopped, the answer is null, so a caller can loop until
    // null. The position returns to 0 with the next statement run through execute_in.
    if (openErrFlg != OPEN_OK || fetchCnt >= resultRows) return Value::null();
    return result[static_cast<std::size_t>(fetchCnt++)];
}

int OneSQL::getResultLength() const {
    return openErrFlg != OPEN_OK ? 0 : resultRows;
}

std::unique_ptr<SqlStatement> OneSQL::makeWriteStatement(std::string text) const {
    // Bound to connIns because flush opens its transaction there; a statement on another
    // connection would fall outside its rollback.
    return std::make_unique<SqlStatement>(connIns, std::move(text));
}

// --- flush ---------------------------------------------------------------------------------------

bool OneSQL::runFlushStatement(SqlStatement& statement, const char* mark, const std::string& key) {
    // Expects the parameters to be set already. A failure is only recorded and logged, with no
    // dialog, so the layer stays usable and flush can be tried again; result is left untouched
    // too.
    if (traceFlush) platform::log(std::string(mark) + key);
    lastSql = statement.text;
    if (auto error = statement.execute()) {
        lastError_ = error;
        platform::log("sql: flush: " + statement.text + " failed for the key " + key + ": " +
                      error->toString());
        return false;
    }
    return true;
}

// Writes the differences between data and dataLast in one transaction. With last {a:1, b:2} and
// data {a:1, b:3, c:4, d:null}, a is skipped, b updated, c inserted and d deleted. Only keys
// present in data are visited, so a row is removed by setting its key to null, not by dropping the
// key.
bool OneSQL::flush(Value& data, Value& dataLast, const VectorTypes& types, VectorTypes& lastTypes,
                   SqlStatement& ins, SqlStatement& upd, SqlStatement& del) {
    if (openErrFlg != OPEN_OK) return false;
    // Tells runBuilt that a transaction belongs to the flush. It must return to 0 on each path
    // out, which is why the loop leaves by break and not by return.
    flushFlg = 1;
    // The last values change only when the transaction commits.
    Value newLast = dataLast.isObject() ? dataLast : Value::object();
    VectorTypes newTypes = lastTypes;
    bool began = false;
    bool wrote = false;
    bool failed = false;

    for (const std::string& key : data.keys()) {
        Value& value = data.at(key);
        const auto declared = types.find(key);
        // The declared type, if there is one, takes part in choosing the code, and an undeclared
        // key passes an empty type. An empty code means the value has no text form.
        const std::string code =
            SqlTextForm::typeCodeOf(value, declared == types.end() ? std::string_view{} : declared->second);
        if (code.empty()) {
            // Only this key is skipped; its row and last value stay as they were, and the other
            // keys are still saved.
            platform::log("sql: flush: the key " + key +
                          " holds a keyed object or bytes, which the table cannot keep");
            continue;
        }
        const bool cleared = value.isNullish();
        const std::string text = cleared ? std::string() : SqlTextForm::write(value, code);
        // A key not seen before then reads as null below and takes the insert.
        if (!newLast.has(key)) newLast.set(key, Value::null());
        const Value& last = newLast[key];

        SqlStatement* statement = nullptr;
        const char* mark = nullptr;
        if (last.isNullish() && !cleared) {
            statement = &ins;
            mark = "【 保存 】";
        } else if (cleared) {
            // A null value takes the delete even if the last value is null as well, so a row the
            // last values do not know about is removed too.
            statement = &del;
            mark = "【 削除 】";
        } else {
            // A switch between array and non-array counts as a change by itself, so the
            // comparisons below only meet two values of the same kind.
            bool changed = last.isArray() != value.isArray();
            if (!changed && value.isArray()) {
                const auto lastDeclared = newTypes.find(key);
                const std::string lastCode = SqlTextForm::typeCodeOf(
                    last, lastDeclared == newTypes.end() ? std::string_view{} : lastDeclared->second);
                auto a = platform::ValueCodec::encode(last);
                auto b = platform::ValueCodec::encode(value);
                // Arrays are compared by their encoded content. A different type code also counts,
                // since the stored type must follow, and an array that cannot be encoded is
                // treated as changed so that it is written, not missed.
                changed = lastCode != code || !a || !b || a.value() != b.value();
            } else if (!changed) {
                changed = !SqlTextForm::looseEquals(last, value);
            }
            if (changed) {
                statement = &upd;
                mark = "【 更新 】";
            }
        }
        if (!statement) continue;

        // The transaction starts with the first real change, so a flush that finds none leaves the
        // database alone.
        if (!began) {
            if (auto error = connIns->begin()) {
                lastError_ = error;
                platform::log("sql: flush: cannot begin a transaction: " + error->toString());
                failed = true;
                break;
            }
            began = true;
        }
        // The same three statements serve all keys, so values from the previous key have to be
        // removed first.
        statement->clearParameters();
        statement->setParameter(":key", Value(key));
        // The delete is given only :key.
        if (statement != &del) {
            statement->setParameter(":value", Value(text));
            statement->setParameter(":type", Value(code));
        }
        if (!runFlushStatement(*statement, mark, key)) {
            failed = true;
            break;
        }
        wrote = true;
        // The working copies follow each write, and become the caller's last values only after the
        // commit.
        if (statement == &del) {
            newLast.set(key, Value::null());
            newTypes.erase(key);
        } else {
            newLast.set(key, value);
            // Only vector codes are remembered. Erasing the entry otherwise keeps an old vector
            // type from being applied to a later plain array under the same key.
            if (SqlTextForm::isVectorCode(code))
                newTypes[key] = code;
            else
                newTypes.erase(key);
        }
    }

    if (!failed && began) {
        if (auto error = connIns->commit()) {
            lastError_ = error;
            platform::log("sql: flush: commit failed: " + error->toString());
            failed = true;
        }
    }
    // Cleared before the outcome is handled, so builder calls made after this flush manage their
    // own transactions again.
    flushFlg = 0;
    if (failed) {
        connIns->rollback();
        platform::log("sql: flush rolled back; its changes are tried again at the next flush");
        // dataLast and lastTypes are still untouched here, so the next flush finds the same
        // differences and writes them again.
        return false;
    }
    // Deletes and updates count as well as inserts; a flush without writes does not make a backup
    // due.
    if (wrote) backUpupdFlg = 1;
    dataLast = std::move(newLast);
    lastTypes = std::move(newTypes);
    return true;
}

// --- backup and restore --------------------------------------------------------------------------

void OneSQL::backupEXE() {
    if (openErrFlg != OPEN_OK) {
        platform::log("sql: no backup: the database layer is stopped");
        return;
    }
    if (backUpupdFlg == 0) {
        platform::log("sql: no backup: nothing written since the last one");
        return;
    }
    // Noted beforehand because copyDatabase closes the user connections and _open then opens all
    // three. The ones that were closed are closed again afterwards, so the caller finds the state
    // it left.
    const bool writeWasOpen = connIns->isOpen();
    const bool readWasOpen = conn->isOpen();
    const bool masterWasOpen = connMaster->isOpen();
    const bool copied = copyDatabase(user_, backup_);
    if (writeWasOpen || readWasOpen) {
        _open();
        if (openErrFlg == OPEN_OK) {
            if (!writeWasOpen) connIns->close();
            if (!readWasOpen) conn->close();
            if (!masterWasOpen) connMaster->close();
        }
    }
    // Cleared only after a successful copy, so a failed backup is tried at the next call even
    // without new writes.
    if (copied)
        backUpupdFlg = 0;
    else
        platform::log("sql: the backup failed; it stays due");
}

void OneSQL::_backup() {
    // The flag is not cleared afterwards, so repeated presses start one restore only. backupToSD
    // shares it and does the same work; the two differ only in the dialog they serve.
    if (backFlg) return;
    backFlg = 1;
    restoreFromBackup();
}

void OneSQL::backupToSD() {
    if (backFlg) return;
    backFlg = 1;
    restoreFromBackup();
}

void OneSQL::restoreFromBackup() {
    closeUserConnections();
    SqlConnection test;
    // The backup is opened once as a test before anything is overwritten, so one that will not
    // open leaves the user file as it was.
    bool ok = openConnection(test, backup_, true, false);
    // Closed before the copy reads the file.
    test.close();
    if (ok) ok = copyDatabase(backup_, user_);
    if (!ok) {
        disp_err_pop(kRestoreFailed, "", {});
        return;
    }
    // Both files now hold the same content, so no backup is due. The layer stays stopped behind
    // the dialog, which asks for a restart.
    backUpupdFlg = 0;
    disp_err_pop(kRestored, "", {});
}

// --- files ---------------------------------------------------------------------------------------

double OneSQL::getDBSize() const {
    if (!user_.fs) return 0;
    auto size = user_.fs->size(user_.name);
    // An unknown size reads as 0, the same as an empty file. getSpaceSIze treats unknown free
    // space likewise, so the dialogs can show 0 bytes when the amount could not be read.
    return size ? static_cast<double>(size.value()) : 0;
}

double OneSQL::getSpaceSIze() const {
    if (!user_.fs) return 0;
    auto free = user_.fs->freeSpace();
    return free ? static_cast<double>(free.value()) : 0;
}

std::string OneSQL::getUserDB_PATH() const {
    return user_.path;
}

std::string OneSQL::getbackupDB_PATH() const {
    return backup_.path;
}

std::string OneSQL::getMsterDB_PATH() const {
    return master_.path;
}

std::string OneSQL::fileDateToString(std::int64_t epochMillis) {
    // floor rounds towards the past for times before 1970 too: 1500 gives 1 second, and -1 gives
    // -1 where plain truncation would give 0.
    const auto seconds = static_cast<std::time_t>(std::floor(static_cast<double>(epochMillis) / 1000.0));
    std::tm t{};
    localtime_r(&seconds, &t);
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. The time is local and the
    // numbers are not padded, so five past nine reads 9時5分.
    return std::to_string(t.tm_year + 1900) + "年" + std::to_string(t.tm_mon + 1) + "月" +
           std::to_string(t.tm_mday) + "日 " + std::to_string(t.tm_hour) + "時" + std::to_string(t.tm_min) +
           "分" + std::to_string(t.tm_sec) + "秒";
}

std::string OneSQL::backupDateText() const {
    if (!backup_.fs || !backup_.fs->exists(backup_.name)) return NO_BACKUP_DATE;
    auto time = backup_.fs->modificationTime(backup_.name);
    return time ? fileDateToString(time.value()) : NO_BACKUP_DATE;
}

std::string OneSQL::freeSpaceText() const {
    return MyUtil::numberFormat(getSpaceSIze());
}

std::string OneSQL::openErrorMessage(int code) const {
    const std::string head = kErrorCode + std::to_string(code);
    // The master has no backup, so its text ends after the two restart steps. The user database
    // text adds the third step with the backup's date, so the player can see how much would be
    // lost.
    if (code == OPEN_MASTER_FAILED) return head + kIdeographicSpace + kMasterFailed + kStep1 + kStep2;
    return head + kIdeographicSpace + "\t" + kUserFailed + kStep1 + kStep2 + kStep3 + kUseBackupBefore +
           backupDateText() + kUseBackupAfter + kPleaseWait;
}

// --- debugging -----------------------------------------------------------------------------------

bool OneSQL::isDebug() const {
#ifdef NDEBUG
    // A configured value wins in both builds; the build type only decides the default, off with
    // NDEBUG and on without it.
    return config().debugLog.value_or(false);
#else
    return config().debugLog.value_or(true);
#endif
}

void OneSQL::traceLastSQL() const {
    platform::log(lastSql);
}

void OneSQL::traceRow(const Value& row) const {
    std::string line;
    for (const auto& entry : row.entries()) line += entry.key + " : " + entry.value.toString() + ", ";
    platform::log(line);
}

// Doubles single quotes for use inside an SQL string literal, so it's becomes it''s. The
// surrounding quotes are left to the caller.
std::string OneSQL::escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

// Cuts only the end, and only spaces, carriage returns and line feeds. Leading spaces and tabs
// stay.
std::string OneSQL::trim(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\r' || text[end - 1] == '\n')) --end;
    return std::string(text.substr(0, end));
}

// --- dialog --------------------------------------------------------------------------------------

OneSQL::Screen OneSQL::screen() const {
    return config().screen ? config().screen() : Screen{};
}

void OneSQL::makeDialogParts() {
    mc = std::make_shared<platform::Sprite>();
    mc->name = "OneSQL_dialog";
    bitmap = std::make_shared<platform::Bitmap>();
    textF = std::make_shared<platform::TextField>();
    textF->defaultTextFormat.font = kDeviceFont;
    textF->wordWrap = true;
    textF->multiline = true;
    errBtn = std::make_shared<platform::Sprite>();
    // A single coloured pixel that disp_err_pop stretches to the size of the button text, so no
    // new bitmap is needed for each label.
    errBtnBitMap = std::make_shared<platform::Bitmap>(
        std::make_shared<platform::BitmapData>(1, 1, false, kButtonColour));
    errBtnText = std::make_shared<platform::TextField>();
    errBtnText->defaultTextFormat.font = kDeviceFont;
    errBtnText->defaultTextFormat.align = platform::TextFormat::Align::Center;
    errBtn->addChild(errBtnBitMap);
    errBtn->addChild(errBtnText);
    // The order of adding is the drawing order: background at the back, then the message, then the
    // button.
    mc->addChild(bitmap);
    mc->addChild(textF);
    mc->addChild(errBtn);
}

// Shows a dialog and stops the layer; nothing here starts it again. The message is treated as
// HTML, so callers must escape outside text first. An empty buttonText gives a dialog without a
// button, and the handler is then ignored.
void OneSQL::disp_err_pop(const std::string& message, const std::string& buttonText,
                          std::function<void()> handler) {
    // 1. Whatever an earlier dialog attached to the button goes.
    errLastFunc = nullptr;
    errBtn->removeEventListener(platform::events::MOUSE_DOWN, buttonKeys_[0]);
    errBtn->removeEventListener(platform::events::MOUSE_UP, buttonKeys_[1]);
    errBtn->removeEventListener(platform::events::ROLL_OUT, buttonKeys_[2]);
    // 2. The layer stops.
    openErrFlg = DIALOG_SHOWING;
    dialogMessage_ = message;
    dialogButtonText_ = buttonText;
    platform::log("sql: dialog: " + message);

    // 3. The message.
    textF->x = 50;
    textF->y = 50;
    textF->boxWidth = 540;
    textF->setHtmlText("<font size='24'>" + message + "</font>");
    // The height follows the wrapped text, so the width and the text must be set before it. The
    // button is placed from this height further down.
    textF->boxHeight = textF->textHeight() + 20;

    // 4. The screen-sized background, placed on the visible screen's top-left corner.
    const Screen s = screen();
    // Keeps the bitmap at least 1 by 1 when no screen is configured and the sizes are 0.
    const int width = std::max(1, s.displayWidth);
    const int height = std::max(1, s.displaynHeight);
    bitmap->bitmapData = std::make_shared<platform::BitmapData>(width, height, false, kBackgroundColour);
    // The layout is 640 by 1120 and centred on the screen, so a larger screen begins at negative
    // coordinates. A width of 720 gives x = -40, and a height of 1280 gives y = -80.
    mc->x = (640.0 - s.displayWidth) / 2;
    mc->y = (1120.0 - s.displaynHeight) / 2;
    if (config().documentObject)
        if (auto* document = config().documentObject()) document->addChild(mc);

    // 5. The button.
    if (!buttonText.empty()) {
        errBtn->visible = true;
        errBtn->x = 100;
        errBtn->y = textF->y + textF->boxHeight;
        errBtnText->defaultTextFormat.size = 24;
        errBtnText->setText(buttonText);
        // Measured after the font size and text are set; the button's background then takes the
        // same size.
        errBtnText->boxWidth = errBtnText->textWidth() + 20;
        errBtnText->boxHeight = errBtnText->textHeight() + 20;
        errBtnBitMap->setWidth(errBtnText->boxWidth);
        errBtnBitMap->setHeight(errBtnText->boxHeight);
        errLastFunc = std::move(handler);
        // A click: a press and then a release on the button.
        auto pressed = std::make_shared<bool>(false);
        std::weak_ptr<OneSQL> weak = weak_from_this();
        for (auto& key : buttonKeys_) key = platform::EventDispatcher::uniqueKey();
        errBtn->addEventListener(
            platform::events::MOUSE_DOWN, [pressed](platform::Event&) { *pressed = true; }, buttonKeys_[0]);
        // Leaving the button cancels the press, so a release after sliding off and back does not
        // count as a click.
        errBtn->addEventListener(
            platform::events::ROLL_OUT, [pressed](platform::Event&) { *pressed = false; }, buttonKeys_[2]);
        errBtn->addEventListener(
            platform::events::MOUSE_UP,
            [weak, pressed](platform::Event&) {
                if (!*pressed) return;
                *pressed = false;
                auto self = weak.lock();
                // The handler runs only while the instance is alive and this dialog's handler has
                // not been cleared by a later one.
                if (!self || !self->errLastFunc) return;
                auto fn = self->errLastFunc;  // the handler may show the next dialog, which replaces it
                fn();
            },
            buttonKeys_[1]);
    } else {
        errBtn->visible = false;
    }

    // 6. Kept on top of the document object's children every frame.
    if (watchKey_.empty()) {
        // Registered once per instance: the sprite is reused by later dialogs, and a second
        // listener would only repeat the work each frame.
        watchKey_ = platform::EventDispatcher::uniqueKey();
        std::weak_ptr<OneSQL> weak = weak_from_this();
        mc->addEventListener(
            platform::events::ENTER_FRAME,
            [weak](platform::Event&) {
                if (auto self = weak.lock()) self->raiseDialog();
            },
            watchKey_);
    }
}

void OneSQL::raiseDialog() {
    // While chudanFlg is 1 the child order is left alone, so other content may stay above the
    // dialog.
    if (screen().chudanFlg == 1) return;
    platform::DisplayObjectContainer* document = mc->parentRaw();
    if (!document) return;
    const int top = document->numChildren() - 1;
    // Moved only when something else is on top, so frames without a change do not reorder the
    // children.
    if (document->getChildIndex(mc) != top) document->setChildIndex(mc, top);
}
