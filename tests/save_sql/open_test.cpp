// Building the SQL layer: the first launch and its backup, the tables made from the master, the
// free-space boundary, a missing or damaged master, the automatic recovery from the backup once per
// run, the save-data dialog and its restore, the backup at a scene change, and the SD-card branch.
#include "SqlFixture.h"
#include "platform/display/Bitmap.h"
#include "platform/display/TextField.h"

using namespace sqltest;
using FOp = platform::FaultyFileSystem::Op;

namespace {

// Prepares the master, user and backup files, starts the SQL layer over them, and checks its
// flags, its dialog and what separate queries find in the databases. An openErrFlag of 0 means the
// launch went through, while DIALOG_SHOWING means it stopped and a click on the button may restore
// the backup. Damage is made by overwriting a file with garbage, and modification times are set by
// hand because they decide between automatic recovery and asking the player. A relaunch ends the
// old layer before it starts the next.
constexpr std::int64_t kJan1 = 1798761600000LL;  // 2027-01-01 00:00:00 UTC
// Lacks the header that an SQLite file starts with. SQLite notices this when it first reads the
// file, not when it opens the handle.
const std::string kGarbage(4096, 'x');

const std::string kStep1 = "<br> 【手順その１】<br>アプリを再起動してください。<br>";
const std::string kStep2 =
    "<br> "
    "【手順その２】<br>アプリを再起動してもこのエラーが発生する場合は、<br>"
    "端末の電源を再起動し、アプリを起動してください。<br>";
const std::string kStep3 =
    "<br> "
    "【手順その3】<br>端末を再起動してもこのエラーが発生する場合は、<br>バックアップデータを使用します。<br>";

// The full save-data dialog for an error code. The date is the backup's modification time as the
// dialog prints it, or なし when there is no backup.
std::string userDialog(int code, const std::string& date) {
    return "<br> エラーコード：" + std::to_string(code) +
           "\u3000\tセーブデータの読み込みに失敗しました。<br>下記の手順を実施して下さい。<br>" + kStep1 +
           kStep2 + kStep3 + "バックアップデータを使用するボタンを押してください。<br>バックアップは  【" +
           date +
           "】 "
           "までのデータになります。以降のデータは消失します。<br><br>※ボタンを押した後は、<br>"
           "画面が切り替わるまでしばらくお待ちください。";
}

using Rows = std::vector<std::vector<std::string>>;

// Makes the master but starts no layer, so that a test can arrange its files and config first.
class Opening : public SqlFixture {
  protected:
    void SetUp() override {
        SqlFixture::SetUp();
        makeMaster();
    }
    // A user database holding one item, and a backup made from it.
    void putSavedItem(const std::string& name) {
        // The name is pasted into the statement, so it must not contain a quote. Tests that damage
        // the user file afterwards know that an item found there again came from the backup.
        run(user(), {"CREATE TABLE items (id INTEGER PRIMARY KEY, code TEXT UNIQUE, name TEXT, made TEXT)",
                     "INSERT INTO items (code, name) VALUES ('c1', '" + name + "')"});
        fs::copy_file(user(), backup(), fs::copy_options::overwrite_existing);
    }
    Rows items(const fs::path& file) { return query(file, "SELECT code, name FROM items ORDER BY id"); }
    Rows schema(const fs::path& file) {
        return query(file,
                     "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name");
    }
};

TEST_F(Opening, AFirstLaunchBacksUpTheEmptyDatabaseThenMakesTheTables) {
    auto layer = start({"items"});
    ASSERT_EQ(layer->openErrFlag(), 0);
    EXPECT_EQ(layer->firstFlag(), 1);
    EXPECT_TRUE(fs::exists(backup()));
    // The copy is taken before the tables are made, so it has no schema while the user database
    // already has one.
    EXPECT_EQ(schema(backup()), Rows{});
    EXPECT_EQ(schema(user()), (Rows{{"table", "items"}, {"index", "items_made"}, {"index", "items_name"}}));
    for (int which = 0; which < 3; ++which) EXPECT_TRUE(layer->connectionOpen(which));

    // The backup stays empty until something is written and a scene change has passed.
    layer->backupEXE();
    EXPECT_EQ(schema(backup()), Rows{});
    // The insert only marks a backup as due. The copy waits for backupEXE, which clears the mark.
    layer->insertAction("items", Value::object({{"code", "c1"}, {"name", "lamp"}}));
    EXPECT_EQ(schema(backup()), Rows{});
    layer->backupEXE();
    EXPECT_EQ(layer->backUpupdFlag(), 0);
    EXPECT_EQ(items(backup()), (Rows{{"c1", "lamp"}}));

    // The connections came back after the copy.
    for (int which = 0; which < 3; ++which) EXPECT_TRUE(layer->connectionOpen(which));
    // A second insert shows that the reopened connections can be used, not just that they report
    // being open.
    layer->insertAction("items", Value::object({{"code", "c2"}, {"name", "kettle"}}));
    EXPECT_EQ(layer->openErrFlag(), 0);
    EXPECT_EQ(items(user()).size(), 2u);
}

TEST_F(Opening, AFailedFirstBackupIsTriedAgainAtTheNextStart) {
    // The copy gets its final name by a rename. When that fails no backup file appears, and the
    // launch carries on regardless.
    storage->failOnce(FOp::Rename, kBackup);
    auto layer = start({"items"});
    EXPECT_EQ(layer->openErrFlag(), 0) << layer->dialogMessage();
    EXPECT_FALSE(fs::exists(backup()));
    EXPECT_TRUE(logged("first backup"));

    layer.reset();  // the old run ends before the new one starts
    layer = start({"items"});
    // It is the missing backup that makes this a first launch again, as the user database already
    // exists. Its table and two indexes are therefore in the copy this time.
    EXPECT_EQ(layer->firstFlag(), 1);
    EXPECT_TRUE(fs::exists(backup()));
    EXPECT_EQ(schema(backup()).size(), 3u);  // the database as it was at that start
}

TEST_F(Opening, TablesFromTheMasterAreMadeOnceAndKeepTheirRows) {
    // The layer dies at the end of each pass, which ends one launch before the next begins. The
    // row inserted in the first must outlive the second, so the table is not made anew.
    for (int launch = 0; launch < 2; ++launch) {
        auto layer = start({"items"});
        ASSERT_EQ(layer->openErrFlag(), 0) << layer->dialogMessage();
        EXPECT_EQ(schema(user()),
                  (Rows{{"table", "items"}, {"index", "items_made"}, {"index", "items_name"}}));
        if (launch == 0) layer->insertAction("items", Value::object({{"code", "c1"}, {"name", "lamp"}}));
    }
    EXPECT_EQ(items(user()), (Rows{{"c1", "lamp"}}));
    // The unique indexes hold in the copy.
    run(user(), {"INSERT INTO items (code, name, made) VALUES ('c9', 'a', 'x')"});
    sqlite3* db = nullptr;
    sqlite3_open(user().c_str(), &db);
    // Repeats the code 'c9' and the made 'x' of the row before with another name, so a unique
    // index has to refuse it.
    EXPECT_NE(sqlite3_exec(db, "INSERT INTO items (code, name, made) VALUES ('c9', 'b', 'x')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

TEST_F(Opening, WithoutTablesNamedNothingIsMadeFromTheMaster) {
    auto layer = start();
    ASSERT_EQ(layer->openErrFlag(), 0);
    EXPECT_EQ(schema(user()), Rows{});
}

TEST_F(Opening, TheFreeSpaceMustReachTheThreshold) {
    struct Case {
        std::uint64_t free;
        bool stops;
    };
    // The threshold itself is enough, and one byte less stops the launch. The stopping case goes
    // first because it expects no user database, which the other one may create.
    for (const Case c : {Case{49999999, true}, Case{50000000, false}}) {
        storage->setFreeSpace(c.free);
        auto layer = start();
        if (c.stops) {
            EXPECT_EQ(layer->openErrFlag(), OneSQL::DIALOG_SHOWING);
            EXPECT_EQ(
                layer->dialogMessage(),
                "空き容量が不足しています。<br>50MB 以上の空き容量が必要です<br>残容量：49,999,999 byte");
            EXPECT_FALSE(layer->connectionOpen(0));
            // The check comes before any database is opened, so a stopped launch leaves no new
            // file behind.
            EXPECT_FALSE(fs::exists(user()));
        } else {
            EXPECT_EQ(layer->openErrFlag(), 0) << layer->dialogMessage();
        }
    }
}

TEST_F(Opening, AMissingMasterStopsBeforeOpeningAnything) {
    fs::remove(installDir / kMaster);
    auto layer = start({"items"});
    EXPECT_EQ(layer->openErrFlag(), OneSQL::DIALOG_SHOWING);
    EXPECT_EQ(layer->dialogMessage(), "マスターデータが存在しません");
    // No button text, since the backup holds the player's data and cannot replace a master.
    EXPECT_EQ(layer->dialogButtonText(), "");
    for (int which = 0; which < 3; ++which) EXPECT_FALSE(layer->connectionOpen(which));
    EXPECT_FALSE(fs::exists(user()));
}

TEST_F(Opening, OnWindowsAMissingMasterIsCreated) {
    fs::remove(installDir / kMaster);
    // With this setting the absent file that stops the launch in the test above is created
    // instead.
    config.windows = true;
    auto layer = start();
    EXPECT_EQ(layer->openErrFlag(), 0) << layer->dialogMessage();
    EXPECT_TRUE(fs::exists(installDir / kMaster));
}

TEST_F(Opening, ADamagedMasterShowsItsDialogWithoutRecovery) {
    // The file is present, so the launch gets past the check for a missing master and fails on
    // reading it.
    putBytes(installDir / kMaster, kGarbage);
    auto layer = start();
    EXPECT_EQ(layer->openErrFlag(), OneSQL::DIALOG_SHOWING);
    EXPECT_EQ(layer->autoRekabariFlag(), 0);
    EXPECT_EQ(
        layer->dialogMessage(),
        "<br> "
        "エラーコード：3\u3000マスターデータの読み込みに失敗しました。<br>下記の手順を実施して下さい。<br>" +
            kStep1 + kStep2);
    // The text ends after the second step and the button stays hidden, because the third step is
    // the use of the backup.
    EXPECT_FALSE(layer->dialogButton()->visible);
}

TEST_F(Opening, ADamagedDatabaseNoNewerThanItsBackupIsReplacedOnce) {
    putSavedItem("lamp");
    putBytes(user(), kGarbage);
    // The garbage was written after the backup and would normally be newer. Equal times count as
    // "no newer", so the restore goes ahead without asking.
    for (const auto& name : {kUser, kBackup}) storage->setModificationTime(name, kJan1);  // equal times

    auto layer = start({"items"});
    EXPECT_EQ(layer->openErrFlag(), 0) << layer->dialogMessage();
    EXPECT_EQ(layer->autoRekabariFlag(), 1);
    EXPECT_EQ(layer->dialogMessage(), "");
    EXPECT_EQ(items(user()), (Rows{{"c1", "lamp"}}));
}

TEST_F(Opening, ASecondFailureAfterTheRecoveryShowsTheDialog) {
    putBytes(user(), kGarbage);
    putBytes(backup(), kGarbage);
    storage->setModificationTime(kUser, kJan1);
    // A newer backup allows the automatic recovery, but it is damaged too. The recovery is tried
    // once per run, so the second failure ends in the dialog and not in a loop. The 1000 ms show
    // up in its date as 0時0分1秒.
    storage->setModificationTime(kBackup, kJan1 + 1000);

    auto layer = start();
    EXPECT_EQ(layer->autoRekabariFlag(), 1);
    EXPECT_EQ(layer->openErrFlag(), OneSQL::DIALOG_SHOWING);
    EXPECT_EQ(layer->dialogMessage(), userDialog(1, "2027年1月1日 0時0分1秒"));
    EXPECT_EQ(layer->dialogButtonText(), "バックアップデータを使う");

    // The backup cannot be opened either.
    clickButton(layer);
    EXPECT_EQ(layer->dialogMessage(), "バックアップデータから復旧できませんでした。");
    EXPECT_FALSE(layer->dialogButton()->visible);
}

TEST_F(Opening, ADamagedDatabaseNewerThanItsBackupAsksBeforeRestoring) {
    putSavedItem("lamp");
    putBytes(user(), kGarbage);
    // One millisecond is enough. The user file may then hold data the backup lacks, and the dialog
    // warns that such data will be lost.
    storage->setModificationTime(kUser, kJan1 + 1);
    storage->setModificationTime(kBackup, kJan1);

    auto layer = start({"items"});
    EXPECT_EQ(layer->openErrFlag(), OneSQL::DIALOG_SHOWING);
    EXPECT_EQ(layer->dialogMessage(), userDialog(1, "2027年1月1日 0時0分0秒"));
    EXPECT_EQ(bytes(user()), kGarbage);  // nothing restored without the player's word

    // Everything else does nothing while the dialog shows.
    layer->insertAction("items", Value::object({{"code", "c2"}}));
    // If this ran, it could copy the damaged database over the one good backup, so the backup is
    // read again below.
    layer->backupEXE();
    EXPECT_EQ(layer->getResultLength(), 0);
    EXPECT_EQ(items(backup()), (Rows{{"c1", "lamp"}}));

    clickButton(layer);
    EXPECT_EQ(layer->backFlag(), 1);
    // The restored database matches its backup, so none is due.
    EXPECT_EQ(layer->backUpupdFlag(), 0);
    EXPECT_EQ(layer->dialogMessage(),
              "バックアップデータからの復旧に成功しました。<br>アプリを再起動してください。");
    EXPECT_EQ(items(user()), (Rows{{"c1", "lamp"}}));
    EXPECT_FALSE(layer->dialogButton()->visible);

    // The restart opens the restored database.
    layer.reset();
    layer = start({"items"});
    EXPECT_EQ(layer->openErrFlag(), 0) << layer->dialogMessage();
}

TEST_F(Opening, WithoutABackupTheDialogSaysSo) {
    putBytes(user(), kGarbage);
    auto layer = start();
    // The damaged database was not taken as a first backup, so there is no date to show and the
    // click finds nothing to restore.
    EXPECT_EQ(layer->dialogMessage(), userDialog(1, "なし"));
    clickButton(layer);
    EXPECT_EQ(layer->dialogMessage(), "バックアップデータから復旧できませんでした。");
}

TEST_F(Opening, ABackupIsMadeOnlyWhenSomethingWasWrittenAndAFailedOneStaysDue) {
    auto layer = start({"items"});
    layer->backupEXE();
    EXPECT_TRUE(logged("nothing written"));
    const std::string before = bytes(backup());

    layer->insertAction("items", Value::object({{"code", "c1"}, {"name", "lamp"}}));
    // A backup that fails at the rename leaves the old file byte for byte as it was and the flag
    // at 1.
    storage->failOnce(FOp::Rename, kBackup);
    layer->backupEXE();
    EXPECT_EQ(layer->backUpupdFlag(), 1);
    EXPECT_EQ(bytes(backup()), before);

    // The flag alone brings about the retry, without another write. The backup is then an exact
    // copy of the user file.
    layer->backupEXE();
    EXPECT_EQ(layer->backUpupdFlag(), 0);
    EXPECT_EQ(bytes(backup()), bytes(user()));

    // Connections closed before the backup stay closed after it.
    layer->insertAction("items", Value::object({{"code", "c2"}, {"name", "kettle"}}));
    // The insert above made a backup due, and it is still carried out with the connections closed:
    // both rows reach the copy.
    layer->_close();
    layer->backupEXE();
    for (int which = 0; which < 3; ++which) EXPECT_FALSE(layer->connectionOpen(which));
    EXPECT_EQ(items(backup()).size(), 2u);
}

TEST_F(Opening, TheDialogCoversTheVisibleScreenAndStaysOnTop) {
    int chudan = 0;
    // Captures chudan by reference, so the assignments further down change what the layer is told
    // about the screen.
    config.screen = [&chudan] { return OneSQL::Screen{840, 1120, chudan}; };
    putBytes(user(), kGarbage);
    auto layer = start();
    auto mc = layer->dialogLayer();
    ASSERT_EQ(mc->parent(), document);
    // From -100 a width of 840 reaches to 740, so the background extends past the document's
    // origin on the left.
    EXPECT_EQ(mc->x, -100);
    EXPECT_EQ(mc->y, 0);
    auto background = std::dynamic_pointer_cast<platform::Bitmap>(mc->getChildAt(0));
    ASSERT_TRUE(background && background->bitmapData);
    EXPECT_EQ(background->bitmapData->width(), 840);
    EXPECT_EQ(background->bitmapData->height(), 1120);
    // The top byte is the alpha, and FF makes the background opaque.
    EXPECT_EQ(background->bitmapData->getPixel32(5, 5), 0xFFFAFAD2u);

    auto text = layer->dialogText();
    EXPECT_EQ(text->x, 50);
    EXPECT_EQ(text->y, 50);
    EXPECT_EQ(text->boxWidth, 540);
    EXPECT_DOUBLE_EQ(text->boxHeight, text->textHeight() + 20);
    EXPECT_EQ(text->defaultTextFormat.font, "_ゴシック");

    auto button = layer->dialogButton();
    auto label = layer->dialogButtonLabel();
    EXPECT_EQ(button->x, 100);
    // The button sits directly under the text box, which is sized from its text plus 20, so a
    // longer message pushes the button down.
    EXPECT_DOUBLE_EQ(button->y, text->y + text->boxHeight);
    EXPECT_EQ(label->text(), "バックアップデータを使う");
    EXPECT_DOUBLE_EQ(label->boxWidth, label->textWidth() + 20);
    EXPECT_DOUBLE_EQ(label->boxHeight, label->textHeight() + 20);
    auto face = std::dynamic_pointer_cast<platform::Bitmap>(button->getChildAt(0));
    ASSERT_TRUE(face && face->bitmapData);
    EXPECT_EQ(face->bitmapData->getPixel32(0, 0), 0xFF66CCFFu);
    EXPECT_DOUBLE_EQ(face->width(), label->boxWidth);
    EXPECT_DOUBLE_EQ(face->height(), label->boxHeight);

    // Raised above what the game adds, except while suspended.
    document->addChild(std::make_shared<platform::Sprite>());
    runtime->tick();
    EXPECT_EQ(document->getChildIndex(mc), document->numChildren() - 1);
    chudan = 1;
    document->addChild(std::make_shared<platform::Sprite>());
    runtime->tick();
    EXPECT_NE(document->getChildIndex(mc), document->numChildren() - 1);
    chudan = 0;
    runtime->tick();
    EXPECT_EQ(document->getChildIndex(mc), document->numChildren() - 1);
}

// Turns on Android and supplies a file system for the card's folder. The folder itself is not
// created here, so a test that needs the card makes it.
class SdCard : public Opening {
  protected:
    fs::path card;
    void SetUp() override {
        Opening::SetUp();
        card = root / "card";
        config.android = true;
        config.sdCard = [](const std::string& folder) { return platform::RealFileSystem::create(folder); };
    }
    fs::path homeBackup() const { return storageDir / "home" / kBackup; }
};

TEST_F(SdCard, TheDatabaseLivesOnTheCardAndItsBackupInTheHomeFolder) {
    fs::create_directories(card);
    auto layer = start({"items"}, card.string());
    ASSERT_EQ(layer->openErrFlag(), 0) << layer->dialogMessage();
    EXPECT_TRUE(layer->sd());
    EXPECT_EQ(layer->getUserDB_PATH(), card.string() + "/tkDB.db");
    EXPECT_EQ(layer->getbackupDB_PATH(), homeBackup().string());
    EXPECT_EQ(layer->getMsterDB_PATH(), (installDir / kMaster).string());
    // The table and its two indexes are made on the card, and the storage folder gets no user
    // database.
    EXPECT_EQ(schema(card / kUser).size(), 3u);
    EXPECT_TRUE(fs::exists(homeBackup()));
    EXPECT_FALSE(fs::exists(user()));
}

TEST_F(SdCard, ACardWithoutTheDatabaseOffersTheBackup) {
    putSavedItem("lamp");
    fs::create_directories(homeBackup().parent_path());
    // Only the backup is moved to where the card setup looks for it. The user file left in the
    // storage folder plays no part, as the database is expected on the card.
    fs::rename(backup(), homeBackup());
    // 61000 ms are one minute and one second, which the dialog prints as 0時1分1秒.
    storage->setModificationTime(std::string("home/") + kBackup, kJan1 + 61000);
    fs::create_directories(card);

    auto layer = start({"items"}, card.string());
    // An empty card is not treated as a first launch while the home folder holds a backup, and
    // nothing is restored before the click.
    EXPECT_EQ(layer->openErrFlag(), OneSQL::DIALOG_SHOWING);
    EXPECT_EQ(layer->dialogMessage(),
              "SDカードにデータが存在していませんが、本体にバックアップデータが存在します。<br>"
              "バックアップデータを使用する場合はボタンを押してください<br>バックアップファイルの最終更新日時"
              "2027年1月1日 0時1分1秒");
    EXPECT_EQ(layer->dialogButtonText(), "バックアップデータをSDカードにコピー");
    clickButton(layer);
    EXPECT_EQ(layer->dialogMessage(),
              "バックアップデータからの復旧に成功しました。<br>アプリを再起動してください。");
    EXPECT_EQ(items(card / kUser), (Rows{{"c1", "lamp"}}));
}

TEST_F(SdCard, OnlyAndroidUsesTheCard) {
    config.android = false;
    // The card's path is passed in but has no effect, and the database stays in the storage
    // folder.
    auto layer = start({}, card.string());
    EXPECT_FALSE(layer->sd());
    EXPECT_EQ(layer->getUserDB_PATH(), user().string());
}

}  // namespace
