// The symbol file format: parsing, error reports, and keyframes baked into per-frame placements.
#include <gtest/gtest.h>

#include "platform/library/SymbolParser.h"
#include "platform/library/TimelineCompiler.h"

using namespace platform;

namespace {

// Problems in the text come back in `out.errors` and not as a failed call, so a test has to check
// that list before it indexes into clips. The fixed name `t.sym` is what the error tests look for
// in front of the line number.
SymbolFile parse(const std::string& text) {
    SymbolFile out;
    SymbolParser::parse(text, "t.sym", out);
    return out;
}

TEST(SymbolFormat, ReadsEveryStatement) {
    auto f = parse(R"(# a comment
clip "タイトル画面_34" class=TitleAnim frames=12
  label en 3
  label zh 4
  action 12 stop
  action 6 gotoAndStop en
  action 2 hide _logo
  layer _logo symbol=Logo frames=1-5,8-12
    key 1 x=10 y=-2.5 tween=inout
    key 5 scale=2 r=90 a=0.5 visible=0
  layer _ svg=kit/a.svg#part reg=center
  layer caption text="Tap to start" box=-100,-20,200,40 size=28 align=center set.label="Hi there"
  layer box rect=-5,-5,10,10 fill=cream round=3
bitmap kagi_1 svg=kit/keys.svg#key_1 scale=2 pad=1
sound SE_KATI file=kati.wav
)");
    // The streamed `f.errors[0]` is evaluated only when the assertion fails, so it is not read
    // from an empty list.
    ASSERT_TRUE(f.errors.empty()) << f.errors[0];
    ASSERT_EQ(f.clips.size(), 1u);
    const auto& c = f.clips[0];
    EXPECT_EQ(c.name, "タイトル画面_34");
    EXPECT_EQ(c.className, "TitleAnim");
    EXPECT_EQ(c.frames, 12);
    ASSERT_EQ(c.labels.size(), 2u);
    EXPECT_EQ(c.labels[1], (std::pair<std::string, int>{"zh", 4}));
    ASSERT_EQ(c.actions.size(), 3u);
    EXPECT_EQ(c.actions[1].verb, "gotoAndStop");
    EXPECT_EQ(c.actions[1].arg, "en");
    ASSERT_EQ(c.layers.size(), 4u);
    const auto& logo = c.layers[0];
    EXPECT_EQ(logo.source, "symbol");
    EXPECT_EQ(logo.ref, "Logo");
    ASSERT_EQ(logo.spans.size(), 2u);
    EXPECT_EQ(logo.spans[1].first, 8);
    ASSERT_EQ(logo.keys.size(), 2u);
    EXPECT_EQ(logo.keys[0].ease, "inout");
    // A key leaves out the properties its line doesn't name, so each value is reached through a
    // dereference. Test only properties that the key's own line sets.
    EXPECT_EQ(*logo.keys[0].y, -2.5);
    // One `scale=2` fills both axes.
    EXPECT_EQ(*logo.keys[1].scaleX, 2);
    EXPECT_EQ(*logo.keys[1].scaleY, 2);
    EXPECT_EQ(*logo.keys[1].visible, false);
    // A lone underscore in the name's place gives a layer with an empty name.
    EXPECT_EQ(c.layers[1].name, "");
    EXPECT_EQ(c.layers[1].ref, "kit/a.svg#part");
    // For a text layer `ref` holds the text itself, without its quotes, where other layers hold a
    // symbol name or a path.
    EXPECT_EQ(c.layers[2].ref, "Tap to start");
    // The parameter keeps its `set.` prefix as part of the map key.
    EXPECT_EQ(c.layers[2].params.at("set.label"), "Hi there");
    EXPECT_EQ(c.layers[3].numbers, (std::vector<double>{-5, -5, 10, 10}));
    ASSERT_EQ(f.bitmaps.size(), 1u);
    EXPECT_EQ(f.bitmaps[0].scale, 2);
    EXPECT_EQ(f.bitmaps[0].pad, 1);
    ASSERT_EQ(f.sounds.size(), 1u);
    EXPECT_EQ(f.sounds[0].file, "kati.wav");
}

TEST(SymbolFormat, ReportsEachMalformedLineWithItsNumber) {
    struct Case {
        const char* body;  // goes on line 2, after "clip c frames=4"
        const char* message;
    } cases[] = {
        {"label en", "label <name> <frame>"},
        {"action 2 jump", "unknown action"},
        {"action 2 gotoAndStop", "needs one argument"},
        {"action 2 stop now", "takes no argument"},
        {"layer a rect=1,2,3", "needs x,y,w,h"},
        {"layer a paint=1", "unknown layer source"},
        {"layer a empty frames=2-9", "beyond the clip"},
        {"layer a empty frames=3-2", "bad frame spans"},
        {"key 1 x=1", "key before any layer"},
        {"layer \"unclosed", "unclosed quote"},
        {"frames 0", "frames needs a count"},
        {"wobble 3", "unknown statement"},
    };
    for (const auto& c : cases) {
        auto f = parse(std::string("clip c frames=4\n") + c.body + "\n");
        ASSERT_EQ(f.errors.size(), 1u) << c.body;
        EXPECT_NE(f.errors[0].find("t.sym:2: "), std::string::npos) << f.errors[0];
        EXPECT_NE(f.errors[0].find(c.message), std::string::npos) << c.body << " -> " << f.errors[0];
    }
    struct KeyCase {
        const char* keys;
        const char* message;
    } keyCases[] = {
        {"key 9", "within the clip"},           {"key 1 x=a", "bad number"},
        {"key 1 q=1", "unknown key property"},  {"key 1 visible=2", "visible=0|1"},
        {"key 1 tween=bounce", "unknown ease"}, {"key 3\nkey 2", "increasing order"},
    };
    for (const auto& c : keyCases) {
        auto f = parse(std::string("clip c frames=4\nlayer a empty\n") + c.keys + "\n");
        ASSERT_EQ(f.errors.size(), 1u) << c.keys;
        EXPECT_NE(f.errors[0].find(c.message), std::string::npos) << c.keys << " -> " << f.errors[0];
    }
    auto outside = parse("layer a empty\n");
    ASSERT_EQ(outside.errors.size(), 1u);
    EXPECT_NE(outside.errors[0].find("t.sym:1: statement outside a clip"), std::string::npos);
    // A bitmap or sound statement ends the clip before it.
    auto ended = parse("clip c\nsound s file=s.wav\nlabel en 1\n");
    ASSERT_EQ(ended.errors.size(), 1u);
    EXPECT_NE(ended.errors[0].find("t.sym:3:"), std::string::npos);
}

TEST(SymbolFormat, BakesHeldAndTweenedKeyframesIntoEveryFrame) {
    auto f = parse(R"(clip c frames=10
  layer a empty frames=2-9
    key 3 x=0 a=1 tween
    key 7 x=40 visible=0
    key 8 a=0.25 tween=in
    key 9 a=1
)");
    ASSERT_TRUE(f.errors.empty()) << f.errors[0];
    // The result has one optional placement per frame of the clip, empty outside the layer's span
    // of 2 to 9. Between keys 3 and 7, x goes from 0 to 40: frame 5 is 2/4 of the way and gives
    // 20, frame 6 is 3/4 and gives 30.
    auto frames = TimelineCompiler::bake(f.clips[0].layers[0], 10);
    ASSERT_EQ(frames.size(), 10u);
    struct Expect {
        int frame;
        bool exists;
        double x, alpha;
        bool visible;
    } table[] = {
        {1, false, 0, 0, true},      // before the span
        {2, true, 0, 1, true},       // before the first key: the first key's values
        {3, true, 0, 1, true},       // tween starts
        {5, true, 20, 1, true},      // halfway
        {6, true, 30, 1, true},      //
        {7, true, 40, 1, false},     // visibility is held from its key, never tweened
        {8, true, 40, 0.25, false},  // values carry over; alpha set here, tween=in to 9
        {9, true, 40, 1, false},    {10, false, 0, 0, true},  // after the span
    };
    for (const auto& e : table) {
        // Frames are numbered from 1 and the vector from 0.
        const auto& p = frames[std::size_t(e.frame - 1)];
        ASSERT_EQ(p.has_value(), e.exists) << "frame " << e.frame;
        // Rows for frames without a placement end here, so their x, alpha and visible entries are
        // mere fillers.
        if (!p) continue;
        EXPECT_DOUBLE_EQ(p->x, e.x) << "frame " << e.frame;
        EXPECT_DOUBLE_EQ(p->alpha, e.alpha) << "frame " << e.frame;
        EXPECT_EQ(p->visible, e.visible) << "frame " << e.frame;
    }
    // Eased tween: "in" is slow at the start.
    auto eased = parse("clip c frames=5\nlayer a empty\nkey 1 x=0 tween=in\nkey 5 x=100\n");
    auto ef = TimelineCompiler::bake(eased.clips[0].layers[0], 5);
    // Index 2 is frame 3, halfway between the keys at 1 and 5. A linear tween would give 50 here.
    EXPECT_DOUBLE_EQ(ef[2]->x, 25);  // t = 0.5 -> 0.25
}

}  // namespace
