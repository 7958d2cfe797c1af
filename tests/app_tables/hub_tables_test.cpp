// The tables, the bitmap cache and the login-day counter as the document object builds and holds
// them: the tables are made before the text manager and find it through the hub.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/BitmapDataMaster.h"
#include "app/HubFixture.h"
#include "app/Pro.h"
#include "app/Sutility.h"
#include "app/Tables.h"
#include "app/TextManager.h"

namespace {

class HubTablesTest : public HubFixture {};

TEST_F(HubTablesTest, TheHubsTablesAnswerOnceTheLoadsHaveCompleted) {
    if (!std::filesystem::exists(std::filesystem::path(TH_SOURCE_DIR) / "textfile" / "stage_en.txt"))
        GTEST_SKIP() << "textfile/stage_en.txt is not there yet";
    launch();
    EXPECT_EQ(main->_tables->getStageData(1, 2, 1), "") << "nothing has loaded during the start-up";
    rt->tick();
    EXPECT_EQ(main->_tables->getStageData(1, 2, 1), "Sneakers");
    EXPECT_EQ(main->_tables->getStageData(12, 5, 6), "41");
    EXPECT_EQ(main->_tables->getRuleData(1, 1, 1, 0), "1_1_1");
}

TEST_F(HubTablesTest, TheCacheTakesTheHubsLibraryAndTheCounterItsRecord) {
    launch();
    auto key = main->bitmapDataMaster->getKagi(1);
    ASSERT_TRUE(key);
    EXPECT_EQ(key, main->library->bitmap("kagi_1"));
    EXPECT_EQ(main->pro->displayDifferHeight, main->displaynHeight - Main::stageHeight);

    platform::LocalDate d;
    d.year = 2027;
    d.month = 5;
    d.day = 6;
    rt->virtualClock()->setLocalDate(d);
    main->so->data.remove("last_login");
    EXPECT_TRUE(Sutility::getLoginBounus(main.get()));
    EXPECT_EQ(main->so->data["last_login"], platform::Value::array({1, 2027, 5, 6}));
    EXPECT_FALSE(Sutility::getLoginBounus(main.get()));
}

}  // namespace
