// The house view in a scripted run of the executable, as a player reaches it: a save record of a
// player who has cleared every stage is written into a storage folder; the run goes from the title
// to the selection screen, taps "My House", waits for the house to open, pinches it to 2 about the
// living room's TV and taps the TV, which glides to the centre and plays its animation. With
// TH_SHOTS=<folder> the run's screenshots are kept there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "ViewFixture.h"
#include "platform/storage/RealFileSystem.h"
#include "platform/storage/SharedObjectStore.h"
#include "platform_app/RunProcess.h"

namespace view {
namespace {

using nlohmann::json;

// The first node of the dump whose `key` is `value`, or null.
const json* find(const json& node, const std::string& key, const std::string& value) {
    if (node.contains(key) && node[key].is_string() && node[key] == value) return &node;
    if (node.contains("children"))
        for (const auto& c : node["children"])
            if (const json* hit = find(c, key, value)) return hit;
    return nullptr;
}

json readJson(const std::string& path) {
    std::ifstream in(path);
    return json::parse(in, nullptr, false);
}

class ViewScriptedRun : public ViewFixture {};

TEST_F(ViewScriptedRun, EveryStageClearedTheHouseOpensZoomsAndATappedObjectPlays) {
    const std::string binary = platform::binaryPath();
    if (binary.empty()) GTEST_SKIP() << "TH_BINARY is not set (run through ctest)";
    platform::TempDir dir;
    const std::string storage = dir.file("store");
    // The record, written by the game's own store into the folder the run will use.
    beforeCreate = [storage] {
        auto files = platform::RealFileSystem::create(storage);
        MyFileObject::setStorage(files, std::make_shared<platform::SharedObjectStore>(files));
    };
    launch();
    for (int w = 1; w <= 12; ++w)
        for (int s = 1; s <= 5; ++s)
            main->so->data.at("clear_data").at(std::size_t(w)).set(std::size_t(s), 3);
    // A returning player: the rating question, the about-us panel and the last offer already seen.
    for (const char* seen : {"reviewFlg", "aboutusFlg", "endCrossFlg"}) main->so->data.set(seen, 1);
    main->so->flush();
    quit();

    // At 0.303 the TV (5_1) stands about (373, 518); a pinch there keeps it under the fingers, and
    // settling from 3 to 2 about the screen centre brings it to about (355, 532).
    const std::string script =
        "frames 520\n"
        "screenshot " +
        dir.file("select.png") +
        "\n"
        "tap 320 158\n"
        "frames 260\n"
        "screenshot " +
        dir.file("open.png") +
        "\n"
        "dump-tree " +
        dir.file("open.json") +
        "\n"
        "pinch 373 518 100 700 30\n"
        "frames 10\n"
        "screenshot " +
        dir.file("zoom.png") +
        "\n"
        "dump-tree " +
        dir.file("zoom.json") +
        "\n"
        "tap 355 532\n"
        "frames 14\n"
        "screenshot " +
        dir.file("tap.png") +
        "\n"
        "dump-tree " +
        dir.file("tap.json") +
        "\n"
        "dump-sdk " +
        dir.file("sdk.json") + "\n";
    const auto run = platform::runProcess({binary, "--headless", "--script", dir.write("script.txt", script),
                                           "--storage", storage, "--screen", "640x1120"},
                                          dir);
    ASSERT_EQ(run.status, 0) << run.err;
    if (const char* shots = std::getenv("TH_SHOTS"); shots && *shots) {
        std::filesystem::create_directories(shots);
        for (const char* name : {"select", "open", "zoom", "tap"})
            std::filesystem::copy_file(dir.file(std::string(name) + ".png"),
                                       std::string(shots) + "/run_" + name + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
    }

    // The house rests open; pinched, it stands at 2 where it stood at 0.303.
    const json open = readJson(dir.file("open.json"));
    const json* house = find(open, "symbol", "部屋_家が開くアニメ_完成_104");
    ASSERT_NE(house, nullptr) << "the house view is up";
    EXPECT_EQ((*house)["currentFrame"], 27);
    const double openWidth = (*house)["bounds"]["width"].get<double>();
    const json zoom = readJson(dir.file("zoom.json"));
    house = find(zoom, "symbol", "部屋_家が開くアニメ_完成_104");
    ASSERT_NE(house, nullptr);
    EXPECT_NEAR((*house)["bounds"]["width"].get<double>() / openWidth, 2 / 0.303, 0.01);
    // The tapped TV plays its finish clip, glided to the centre.
    const json tap = readJson(dir.file("tap.json"));
    const json* clip = find(tap, "symbol", "clear_5_1");
    ASSERT_NE(clip, nullptr) << "the TV's finish clip plays";
    const json* mc = find(tap, "name", "mc_5_1");
    ASSERT_NE(mc, nullptr);
    const json* still = find(*mc, "class", "Bitmap");  // the still image, hidden while the clip plays
    ASSERT_NE(still, nullptr);
    const auto& b = (*still)["bounds"];
    EXPECT_NEAR(b["x"].get<double>() + b["width"].get<double>() / 2, 320, 2);
    EXPECT_NEAR(b["y"].get<double>() + b["height"].get<double>() / 2, 560, 2);
    EXPECT_NE(platform::TempDir::read(dir.file("sdk.json")).find("progress_21"), std::string::npos);
}

}  // namespace
}  // namespace view
