// The catalogue of every symbol the game looks up, checked against the project's artwork; and the
// checker itself, against a small library with known faults.
#include "platform/library/Catalogue.h"

#include <gtest/gtest.h>

#include <iostream>

#include "app/StageBuilder.h"
#include "platform/core/Log.h"
#include "platform/library/Library.h"
#include "platform_library/TempAssets.h"

using namespace platform;

namespace {

// Checks the real catalogue against the project's own artwork. Faults in the symbol files and
// faults found by the catalogue are both added as non-fatal failures, so one run lists them
// together. Pending names are only printed and do not fail the test.
TEST(ProjectCatalogue, EveryRequiredSymbolHoldsAndThePendingOnesAreListed) {
    std::string error;
    auto catalogue = Catalogue::load(std::string(TH_SOURCE_DIR) + "/assets/catalogue.json", error);
    // Fatal, because the catalogue is dereferenced below. The text that load() put in error
    // explains the failure.
    ASSERT_TRUE(catalogue) << error;
    Library lib;
    auto problems = lib.validate();
    for (const auto& p : problems) ADD_FAILURE() << "symbol files: " << p;

    auto report = catalogue->check(lib);
    for (const auto& f : report.failures) ADD_FAILURE() << f;
    // Guards against an empty pass: a catalogue that requires nothing would produce no failures
    // either.
    EXPECT_GT(report.requiredNames, 0);

    std::cout << "catalogue: " << report.requiredNames << " names required and checked, "
              << report.pendingNames << " pending\n";
    for (const auto& p : report.pending) std::cout << "  pending: " << p << "\n";
    // These names are marked pending although the library already has them, so their entries can
    // be tightened.
    std::cout << "  " << report.readyToRequire.size()
              << " pending names already resolve (turn their entries to required)\n";
}

TEST(ProjectCatalogue, ListsThePartCountOfEveryStage) {
    std::string error;
    auto catalogue = Catalogue::load(std::string(TH_SOURCE_DIR) + "/assets/catalogue.json", error);
    ASSERT_TRUE(catalogue) << error;
    int sum = 0;
    // Adds up the parts of all stages. The total must agree with the number of required part names
    // counted below, so a change to the stage table has to update both figures.
    for (const auto& [key, n] : catalogue->partCounts()) sum += n;
    EXPECT_EQ(catalogue->partCounts().size(), 60u);
    EXPECT_EQ(sum, 1082);
    // Every stage is drawn, so the part name of every part of every stage is required.
    int required = 0, other = 0;
    for (const auto& [name, status] : catalogue->names()) {
        // The conditional selects which counter is incremented. Any status other than "required"
        // goes to other, which must stay 0.
        if (name.starts_with("parts_")) (status == "required" ? required : other) += 1;
    }
    EXPECT_EQ(required, 1082);
    EXPECT_EQ(other, 0);
}

// A small library with deliberate features for the checker: late starts at frame 4, hidden changes
// visibility at frame 2, kage_1_2 sits at x 6 against 5 for kage_1, and kage_3_2 has no kage_3.
// The _haikei rectangle starts at -400,-400 and measures 1440 by 1920, so it reaches 1040,1520,
// exactly what the first catalogue entry asks to be covered.
const char* kSymbols = R"(
clip Good class=GoodClass frames=10
  label en 2
  label zh 3
  action 10 stop
  layer _haikei rect=-400,-400,1440,1920 fill=#000000
  layer panel symbol=Panel frames=1-10
  layer hidden empty
    key 1 visible=0
    key 2 visible=1
  layer late empty frames=4-10
  layer kage_1 empty
    key 1 x=5
  layer kage_1_2 empty
    key 1 x=6
  layer kage_3_2 empty
clip Panel frames=4
  action 4 gotoAndStop 1
  layer _btn empty
  layer no_txt field text=No.01
)";

// The first entry matches kSymbols in full. The second contradicts it in six ways and the third in
// eight, while Absent and Panel as a bitmap add one each. The pattern expands per part: stage 1_1
// is drawn, so its two names are required, and stage 1_2 is not, so its three are pending.
// OnlyIfThere is optional and its absence is no fault.
const char* kCatalogue = R"({
 "stages": {"parts": {"1_1": 2, "1_2": 3}, "drawn": ["1_1"]},
 "entries": [
  {"name": "Good", "kind": "clip", "status": "required", "class": "GoodClass", "frames": 10, "labels": ["en", "zh"],
   "stops": ["last"], "children": [{"path": "panel", "kind": "clip", "clip_frames": 4, "stops": [4],
   "children": [{"path": "_btn"}, {"path": "no_txt", "kind": "text"}]}], "covers": {"path": "_haikei", "rect": [-400, -400, 1040, 1520]}},
  {"name": "Good", "kind": "clip", "status": "required", "class": "OtherClass", "frames": 9, "min_frames": 11,
   "labels": ["fr"], "stops": [5], "no_stops": [10]},
  {"name": "Good", "kind": "clip", "status": "required", "children": [{"path": "late"}, {"path": "nothing"},
   {"path": "panel.no_txt", "kind": "clip"}, {"path": "panel._btn.deeper"}, {"path": "late", "frames": "4-10"}],
   "fixed_visibility": ["hidden", "panel"], "shadow_rule": true, "covers": {"path": "panel", "rect": [-5, 0, 10, 10]}},
  {"name": "Absent", "kind": "clip", "status": "required"},
  {"name": "Panel", "kind": "bitmap", "status": "required"},
  {"name": "StillToDraw", "kind": "clip", "status": "pending"},
  {"name": "Panel", "kind": "clip", "status": "pending"},
  {"name": "OnlyIfThere", "kind": "clip", "status": "optional", "frames": 3},
  {"pattern": "thing_<w>_<s>_<p>", "kind": "bitmap", "per": "part", "status": "stage"}
 ]
})";

TEST(CatalogueChecker, ReportsEachKindOfFault) {
    tests::TempAssets assets;
    // The symbol file has to exist before the Library is built on the directory.
    assets.write("symbols/t.sym", kSymbols);
    Library lib(assets.dir());
    ASSERT_TRUE(lib.errors().empty()) << lib.errors()[0];
    std::string error;
    auto catalogue = Catalogue::parse(kCatalogue, error);
    ASSERT_TRUE(catalogue) << error;
    // Swallows what is logged during the check, since the faults are intended. An empty function
    // ends the capture straight afterwards.
    setLogCapture([](const std::string&) {});
    auto report = catalogue->check(lib);
    setLogCapture({});

    std::vector<std::string> expected = {
        "Good: declares class 'GoodClass', not 'OtherClass'",
        "Good: has 10 frames, not 9",
        "Good: has 10 frames, fewer than 11",
        "Good: has no label 'fr'",
        "Good: carries no stop on frame 5",
        "Good: carries a stop on frame 10",
        "Good: late is absent on frame 1",
        "Good: has no child nothing",
        "Good: panel.no_txt is not a clip",
        "Good: cannot look into _btn of panel._btn.deeper",
        "Good: keyframes the visibility of hidden",
        "Good: kage_1_2 is not at the position of kage_1",
        "Good: kage_3_2 without kage_3",
        "Good: panel spans",
        "Absent: missing",
        "Panel: is not a bitmap",
        "thing_1_1_1: missing",
        "thing_1_1_2: missing",
    };
    for (const auto& e : expected) {
        bool found = false;
        // Compared as a prefix, so an expected text may leave out the rest of the message, as
        // "Good: panel spans" does.
        for (const auto& f : report.failures) found = found || f.starts_with(e);
        EXPECT_TRUE(found) << "expected a failure: " << e;
    }
    // The loop above finds missing reports and this count finds surplus ones: 6 + 8 from the two
    // faulty Good entries, 2 from Absent and Panel, and 2 from the drawn stage make 18.
    EXPECT_EQ(report.failures.size(), expected.size()) << ::testing::PrintToString(report.failures);
    // The first entry holds entirely: nothing about "panel" children or its stops is reported.
    // Pending: the two named entries and the three names of the undrawn stage.
    EXPECT_EQ(report.pendingNames, 5);
    // Fewer lines than names, because the undrawn stage's three names share one line: 2 + 1 lines
    // against 2 + 3 names.
    EXPECT_EQ(report.pending.size(), 3u);
    // Panel exists as a clip, so its pending entry already resolves. StillToDraw does not.
    EXPECT_EQ(report.readyToRequire, (std::vector<std::string>{"Panel"}));
}

// The quick check of a start looks names up without building them; a stage's names need only its
// drawing, reported once.
TEST(CatalogueChecker, PresenceCheckLooksNamesUp) {
    tests::TempAssets assets;
    assets.write("symbols/t.sym", kSymbols);
    Library lib(assets.dir());
    std::string error;
    // Good asks for 99 frames but has 10, which must go unreported because this check does not
    // compare frame counts. Kind is still compared, so Panel as a bitmap fails. The pending entry
    // is passed over.
    auto catalogue = Catalogue::parse(R"({
 "stages": {"parts": {"1_1": 2, "1_2": 3}, "drawn": ["1_1", "1_2"]},
 "entries": [
  {"name": "Good", "kind": "clip", "status": "required", "frames": 99},
  {"name": "Absent", "kind": "clip", "status": "required"},
  {"name": "Panel", "kind": "bitmap", "status": "required"},
  {"name": "StillToDraw", "kind": "clip", "status": "pending"},
  {"pattern": "parts_<w>_<s>_<p>", "kind": "bitmap", "per": "part", "status": "stage"}
 ]
})",
                                      error);
    ASSERT_TRUE(catalogue) << error;
    const auto failures = catalogue->checkPresence(lib);
    // The two stages have 2 + 3 = 5 part names but yield only two failures, one for each missing
    // drawing. The paths come from StageBuilder, so the test follows its naming rule. The order is
    // compared as well and matches that of the entries.
    EXPECT_EQ(failures, (std::vector<std::string>{"Absent: missing", "Panel: is not a bitmap",
                                                  StageBuilder::of(lib).drawingPath(1, 1) + ": missing",
                                                  StageBuilder::of(lib).drawingPath(1, 2) + ": missing"}));
}

// Each case pairs a broken text with a fragment of the message it must cause. For the unclosed
// brace only the "catalogue: " prefix is fixed, which leaves the wording of the JSON error open.
TEST(CatalogueChecker, RejectsMalformedCatalogues) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"{", "catalogue: "},
        {"{\"entries\": 3}", "no entries"},
        {"{\"entries\": [{\"kind\": \"clip\", \"status\": \"required\"}]}", "neither name nor pattern"},
        {"{\"entries\": [{\"name\": \"a\", \"status\": \"maybe\"}]}", "status 'maybe'"},
        {"{\"stages\": {\"parts\": {\"1-1\": 3}}, \"entries\": []}", "bad stage key"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so a message from an earlier case cannot satisfy a later one.
        std::string error;
        EXPECT_FALSE(Catalogue::parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
    }
}

}  // namespace
