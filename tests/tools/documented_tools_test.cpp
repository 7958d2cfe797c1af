// The contributor tools the README documents, run as documented: the contact sheets are written,
// the house generator reproduces the committed house and layout columns exactly (nobody edits its
// output by hand), and the house view's shots test writes its pictures when asked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform_app/RunProcess.h"
#include "platform_app/TempDir.h"

namespace {

namespace fs = std::filesystem;
using platform::ProcessResult;
using platform::TempDir;

// An unset variable gives an empty text, which SetUp turns into a skip, so the test bodies can put
// paths together without checking again.
std::string buildDir() {
    const char* dir = std::getenv("TH_BUILD_DIR");
    return dir ? dir : "";
}

// Compares the first four bytes only, so it tells a picture from an empty or foreign file but does
// not prove that the picture is complete.
bool isPng(const std::string& path) {
    return TempDir::read(path).rfind("\x89PNG", 0) == 0;
}

class DocumentedTools : public ::testing::Test {
  protected:
    void SetUp() override {
        if (buildDir().empty()) GTEST_SKIP() << "TH_BUILD_DIR is not set (run through ctest)";
    }
    ProcessResult run(const std::vector<std::string>& argv,
                      const std::vector<std::string>& env = platform::sanitizerEnvironment(true)) {
        return platform::runProcess(argv, dir, env);
    }
    TempDir dir;
};

TEST_F(DocumentedTools, ContactSheetsAreWritten) {
    const std::string sheet = buildDir() + "/contact_sheet";
    // The output path must stay the last argument of each run, because the loop takes args.back()
    // as the picture to look at.
    const std::vector<std::vector<std::string>> runs = {
        {"--out", dir.file("kit.png")},
        {"--objects", "--out", dir.file("objects.png")},
        {"--stage", "1_1", "--stage", "12_5", "--out", dir.file("stage.png")},
    };
    for (const auto& args : runs) {
        std::vector<std::string> argv{sheet};
        argv.insert(argv.end(), args.begin(), args.end());
        const ProcessResult r = run(argv);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(isPng(args.back())) << args.back();
    }
}

TEST_F(DocumentedTools, HouseGeneratorReproducesTheCommittedFiles) {
    // A copy of the content with the generator beside it: the generator writes next to itself.
    const fs::path root = dir.file("tree");
    // Also makes the root folder itself, which has to exist before the copies below.
    fs::create_directories(root / "tools");
    // The source paths here and in the comparison are relative, so the test has to run from the
    // top folder of the sources.
    fs::copy("assets", root / "assets", fs::copy_options::recursive);
    fs::copy("textfile", root / "textfile", fs::copy_options::recursive);
    fs::copy_file("tools/make_house.py", root / "tools" / "make_house.py");
    const ProcessResult r =
        run({"python3", (root / "tools" / "make_house.py").string(), "--build", buildDir()});
    // Stops here on failure, as the files in the copy would then say nothing about what the
    // generator makes.
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char* file : {"assets/view/house.svg", "assets/view/scene.svg", "assets/symbols/view.sym",
                             "textfile/stage.txt", "textfile/stage_en.txt"})
        EXPECT_EQ(TempDir::read((root / file).string()), TempDir::read(file))
            << file << " differs from what tools/make_house.py makes";
}

TEST_F(DocumentedTools, HouseViewShotsAreWrittenWhenAsked) {
    const std::string shots = dir.file("shots");
    auto env = platform::sanitizerEnvironment(true);
    // The variable carries the folder for the pictures, which lies inside the test's temporary
    // folder.
    env.push_back("TH_SHOTS=" + shots);
    const ProcessResult r = run({buildDir() + "/menus_view_shots_test"}, platform::environmentWith(env));
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    int pictures = 0;
    // Iterating over a folder that was not made throws, which fails the test as well. Files that
    // only bear the extension are not counted.
    for (const auto& entry : fs::directory_iterator(shots))
        if (entry.path().extension() == ".png" && isPng(entry.path().string())) ++pictures;
    EXPECT_GT(pictures, 0);
}

}  // namespace
