#pragma once
// Fixture of the SQL store's tests: a real temporary folder holding the storage folder (behind a
// fault injector) and the installation folder with the master database, a runtime with a virtual
// clock and a document object on its stage. start() stands for a start of the application on what
// is stored: the layer and the stores are forgotten and built again.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "WatchedFolder.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/Sprite.h"
#include "platform/storage/FaultyFileSystem.h"
#include "platform/storage/RealFileSystem.h"
#include "save/MySqlLite.h"
#include "save/OneSQL.h"

namespace sqltest {

namespace fs = std::filesystem;
using platform::Value;

inline constexpr const char* kPrefix = "tk";
inline constexpr const char* kUser = "tkDB.db";
inline constexpr const char* kBackup = "tkDB_BACKUP.db";
inline constexpr const char* kMaster = "tkDB_Master.db";

// Rows of a query on a database file, each column as text ("NULL" for SQL NULL), opened straight
// with the engine, apart from the code under test.
inline std::vector<std::vector<std::string>> query(const fs::path& file, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << file;
        return rows;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    } else {
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                row.push_back(sqlite3_column_type(s, c) == SQLITE_NULL ? "NULL" : std::string(text));
            }
            rows.push_back(std::move(row));
        }
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

// Runs statements on a database file (created when missing).
inline void run(const fs::path& file, const std::vector<std::string>& statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    for (const auto& sql : statements) {
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
            << sql << ": " << (message ? message : "");
        sqlite3_free(message);
    }
    sqlite3_close(db);
}

class SqlFixture : public ::testing::Test {
  protected:
    fs::path root;
    fs::path storageDir, installDir;
    std::shared_ptr<WatchedFolder> disk;
    std::shared_ptr<platform::FaultyFileSystem> storage;
    std::unique_ptr<platform::Runtime> runtime =
        std::make_unique<platform::Runtime>(std::make_unique<platform::VirtualClock>());
    std::shared_ptr<platform::Sprite> document;
    std::vector<std::string> logLines;
    OneSQL::Config config;

    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        std::string pattern = (fs::temp_directory_path() / "th-sql-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        storageDir = root / "storage";
        installDir = root / "install";
        fs::create_directories(storageDir);
        fs::create_directories(installDir);
        disk = WatchedFolder::create(storageDir.string(), {kUser, kBackup, std::string("home/") + kBackup});
        storage = platform::FaultyFileSystem::create(disk);
        config.storage = storage;
        config.installation = platform::RealFileSystem::create(installDir.string());
        config.android = false;
        config.windows = false;
        config.debugLog = true;
        platform::setLogCapture([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        // No database file was copied while a connection was open on it.
        EXPECT_EQ(disk->violations, std::vector<std::string>{});
        MySqlLite::resetForTests();
        OneSQL::resetForTests();
        platform::setLogCapture({});
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // A master holding a table of items with a plain and a unique index, and a table not asked for.
    void makeMaster() {
        run(installDir / kMaster,
            {"CREATE TABLE items (id INTEGER PRIMARY KEY, code TEXT UNIQUE, name TEXT, made TEXT)",
             "CREATE INDEX items_name ON items (name)",
             "CREATE UNIQUE INDEX items_made ON items (made, code)", "CREATE TABLE unused (x TEXT)",
             "CREATE INDEX unused_x ON unused (x)"});
    }

    // A new start of the application on what is stored.
    std::shared_ptr<OneSQL> start(const std::vector<std::string>& tables = {},
                                  const std::string& sdPath = {}) {
        MySqlLite::resetForTests();
        OneSQL::resetForTests();
        if (document) document->removeFromParent();
        document = std::make_shared<platform::Sprite>();
        runtime->stage().addChild(document);
        OneSQL::Config c = config;
        c.documentObject = [this] { return document.get(); };
        OneSQL::configure(c);
        return OneSQL::getInstance(kPrefix, tables, sdPath);
    }
    std::shared_ptr<MySqlLite> startStore(const std::vector<std::string>& tables = {}) {
        start(tables);
        return MySqlLite::getLocal(kPrefix);
    }

    fs::path user() const { return storageDir / kUser; }
    fs::path backup() const { return storageDir / kBackup; }
    std::string bytes(const fs::path& file) const {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void putBytes(const fs::path& file, const std::string& content) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }
    bool logged(const std::string& part) const {
        for (const auto& line : logLines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    // A press and release on the middle of the dialog's button.
    void clickButton(const std::shared_ptr<OneSQL>& layer) {
        auto button = layer->dialogButton();
        ASSERT_TRUE(button && button->visible);
        auto r = button->getBounds(nullptr);
        const double x = r.x + r.width / 2, y = r.y + r.height / 2;
        runtime->input().pointerDown(x, y);
        runtime->input().pointerUp(x, y);
        runtime->tick();
    }
};

}  // namespace sqltest
