// The artwork library: symbols by name, instances and their timelines, class binding, frame
// scripts by symbol name, timeline actions, drawings and bitmaps, and lifetime.
#include "platform/library/Library.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "TempAssets.h"
#include "platform/app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DrawingView.h"
#include "platform/display/EnterFrameHub.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/library/SvgDrawing.h"
#include "platform/media/Sound.h"

using namespace platform;

namespace {

// Several entries exist for one edge case: Late's child starts on frame 2, so it is not built
// together with its clip; Loop contains itself; Declared names a file that SetUp does not write.
// The fill "ink" is defined by the palette file that SetUp writes, not here.
const char* kSymbols = R"(
clip "タイトル画面_34" frames=6
  label en 3
  layer _logo symbol=Spinner
  layer dot rect=0,0,10,10 fill=#ff0000 frames=2-5
    key 2 x=0 a=1 tween
    key 4 x=40 a=0.5
  layer fade rect=0,0,4,4 fill=ink
    key 1 a=1
    key 5 a=0
  layer caption text="Hello" box=10,20,100,30 size=20
clip Spinner frames=3
  layer _ rect=0,0,4,4 fill=ink
clip Late frames=3
  layer late symbol=Spinner frames=2-3
clip Panel class=PanelClass frames=3
  layer _logo symbol=Spinner
  layer label field text=Panel
clip Holder
  layer inner symbol=Panel
clip Stopper frames=5
  layer a empty
  layer b empty
  action 2 hide a
  action 3 show a
  action 5 stop
clip Looper frames=4
  action 4 gotoAndStop 1
clip Button
  layer label text=OK box=0,0,80,30
clip Card
  layer yes symbol=Button set.label=Yes
  layer ring svg=shapes.svg#ring
  layer centred svg=shapes.svg#ring reg=center
  layer sky svg=shapes.svg#half backdrop=1
clip Loop
  layer self symbol=Loop
bitmap half_red svg=shapes.svg#half pad=2
bitmap whole svg=shapes.svg scale=0.5
sound Declared file=none.wav
)";

// The viewBox starts at (-50, -50), so user (0, 0) lies 50 units in from the top left of the
// picture. Both circles of the ring are centred there, and the even-odd rule turns the inner one,
// radius 8, into a hole in the outer one, radius 20.
const char* kShapes =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-50 -50 200 100" width="200" height="100">
  <path id="ring" fill-rule="evenodd" fill="#00ff00" d="M 0 -20 a 20 20 0 1 0 0.01 0 Z M 0 -8 a 8 8 0 1 0 0.01 0 Z"/>
  <rect id="half" x="60" y="-10" width="20" height="10" fill="#ff0000" fill-opacity="0.5"/>
</svg>)";

// A 16-bit mono PCM WAV of `samples` silent samples.
std::string wav(int samples) {
    // Writes the lowest byte first by shifting, so the header comes out little-endian whatever the
    // byte order of the host.
    auto le32 = [](std::uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto le16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // Two bytes per sample: 441 samples make 882 bytes of data.
    std::string data(std::size_t(samples) * 2, '\0');
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the fmt chunk and 8 of the
    // data header make 36, plus the samples. The byte rate must agree with the other fields: 22050
    // samples of 2 bytes are 44100.
    return "RIFF" + le32(36 + std::uint32_t(data.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
           le32(22050) + le32(44100) + le16(2) + le16(16) + "data" + le32(std::uint32_t(data.size())) + data;
}

// Bound to symbols in the tests; it records what its constructor could see and the order in which
// its scripts ran, for the test to compare afterwards.
class PanelClass : public MovieClip {
  public:
    // The MovieClip base is complete before this body runs, so "_logo" is found here only if the
    // base constructor has already built the timeline's children.
    PanelClass() {
        childInConstructor = getChildByName("_logo") != nullptr;
        frameInConstructor = currentFrame();
        // Registered before "constructor" is pushed although the clip is already on frame 1. The
        // expected order still has "constructor" first, so adding a script for the current frame
        // must not run it on the spot.
        addFrameScript(1, [this] { order.push_back("class frame 1"); });
        order.push_back("constructor");
    }
    std::string className() const override { return "PanelClass"; }
    bool childInConstructor = false;
    int frameInConstructor = 0;
    std::vector<std::string> order;
};

// Gives each test its own assets folder, library, runtime and stage. Time passes only through
// tick(), so frame numbers in the tests can be counted exactly.
class LibraryTest : public ::testing::Test {
  protected:
    // The files are written before the Library is constructed, so that its constructor finds them.
    // The hub is reset here and in TearDown so that no clip state passes between tests.
    void SetUp() override {
        hub.reset();
        // The capture holds this fixture's address, so TearDown has to remove it before logLines
        // is destroyed.
        setLogCapture([this](const std::string& line) { logLines.push_back(line); });
        assets.write("symbols/test.sym", kSymbols);
        assets.write("shapes.svg", kShapes);
        assets.write("sounds/Beep.wav", wav(441));
        assets.write("kit/palette.txt", "ink #4A3424\n");
        lib = std::make_unique<Library>(assets.dir());
    }
    // The library goes first, while the log capture is still in place, so that messages from its
    // destruction still reach logLines.
    void TearDown() override {
        lib.reset();
        setLogCapture({});
        hub.reset();
    }

    // One frame by hand: clips under the stage advance first, then enter-frame listeners are
    // called, then the scripts of the frames just reached run. After it returns, a test sees the
    // frame together with the effects of its scripts.
    void tick() {
        hub.beginTick();
        hub.advanceClips(stage);
        hub.dispatchEnterFrame();
        hub.runAdvancedFrameScripts();
    }

    // Adds the clip to the stage that tick() advances; a clip made with createClip alone is not
    // under it. Gives null when the name makes no clip.
    std::shared_ptr<MovieClip> onStage(const std::string& name) {
        auto clip = lib->createClip(name);
        if (clip) stage->addChild(clip);
        return clip;
    }

    // Members are destroyed in reverse order, so the folder declared first outlives the library
    // that reads from it. The hub is a reference into runtime and must stay declared after it.
    tests::TempAssets assets;
    std::unique_ptr<Library> lib;
    Runtime runtime;
    EnterFrameHub& hub = runtime.enterFrameHub();
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::vector<std::string> logLines;
};

TEST_F(LibraryTest, FindsSymbolsByTheirExactUtf8Names) {
    // The streamed message is evaluated only when the expectation fails, so errors()[0] is read
    // only when the list has an entry.
    EXPECT_TRUE(lib->errors().empty()) << lib->errors()[0];
    EXPECT_TRUE(lib->has("タイトル画面_34"));
    EXPECT_EQ(lib->kind("タイトル画面_34"), Library::Kind::Clip);
    EXPECT_EQ(lib->kind("half_red"), Library::Kind::Bitmap);
    // Beep has no line in the symbol file; it is known from sounds/Beep.wav alone.
    EXPECT_EQ(lib->kind("Beep"), Library::Kind::Sound);
    auto clip = lib->createClip("タイトル画面_34");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->symbolName, "タイトル画面_34");
    EXPECT_EQ(clip->totalFrames(), 6);
    auto logo = clip->getChildByNameAs<MovieClip>("_logo");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->symbolName, "Spinner");
    auto caption = clip->getChildByNameAs<TextField>("caption");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->text(), "Hello");
    EXPECT_FALSE(caption->mouseEnabled);  // static texts take no touches
    EXPECT_EQ(caption->x, 10);
    EXPECT_EQ(caption->y, 20);
    EXPECT_EQ(caption->boxWidth, 100);
    clip->gotoAndStop("en");
    EXPECT_EQ(clip->currentFrame(), 3);
    // A bitmap symbol made as an instance is a smoothed Bitmap sharing the library's bitmap.
    auto view = lib->createAs<Bitmap>("half_red");
    ASSERT_TRUE(view);
    EXPECT_EQ(view->bitmapData, lib->bitmap("half_red"));
    EXPECT_TRUE(view->smoothing);
    // createClip gives null for a symbol of another kind, even though the name exists.
    EXPECT_FALSE(lib->createClip("half_red"));
}

TEST_F(LibraryTest, MissingNamesGiveNullEverywhere) {
    // Near misses matter here: a real name cut short, one with a trailing space, and paths to
    // files that exist. "Declared" has a sound line but no file, and so counts as missing too.
    for (const char* name : {"", "nope", "タイトル画面", "タイトル画面_34 ", "parts_9_9_1", "anser_1_1",
                             "kagi_9", "../symbols/test", "sounds/Beep", "Declared"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(lib->has(name));
        EXPECT_EQ(lib->kind(name), Library::Kind::None);
        EXPECT_FALSE(lib->create(name));
        EXPECT_FALSE(lib->createClip(name));
        EXPECT_FALSE(lib->bitmap(name));
        EXPECT_FALSE(lib->sound(name));
        EXPECT_FALSE(lib->timeline(name));
    }
    // Asked again later, a name that has appeared since is found.
    assets.write("sounds/Later.wav", wav(10));
    EXPECT_TRUE(lib->sound("Later"));
}

TEST_F(LibraryTest, BitmapsAreStraightAlphaMadeOnceAndShared) {
    auto a = lib->bitmap("half_red");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, lib->bitmap("half_red"));
    // 20 x 10 element plus a 2-pixel pad on every side.
    EXPECT_EQ(a->width(), 24);
    EXPECT_EQ(a->height(), 14);
    // Must come before the first getPixel32, which makes the pixels. The size is already known by
    // now without them.
    EXPECT_FALSE(a->pixelsMade()) << "rasterised when first shown or read";
    // The middle of the 24 x 14 bitmap; less the pad of 2 this is (10, 5) within the element. Half
    // opacity is 127.5 of 255, so either rounding is accepted.
    std::uint32_t inside = a->getPixel32(12, 7);
    EXPECT_NEAR(double(inside >> 24), 128, 1);
    EXPECT_EQ(inside & 0xFFFFFF, 0xFF0000u);  // straight colour, not premultiplied
    EXPECT_EQ(a->getPixel32(0, 0), 0u);
    // A whole document at half scale: its viewBox, 200 x 100, becomes 100 x 50 pixels.
    auto whole = lib->bitmap("whole");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width(), 100);
    EXPECT_EQ(whole->height(), 50);
    // Pixel 32 at half scale is 64 in the document, and 64 - 50 gives user x = 14, between the
    // radii 8 and 20. Pixel 25 gives 50 - 50 = 0, inside the hole.
    EXPECT_EQ(whole->getPixel32(32, 25) >> 24, 255u);  // user (14, 0): the ring
    EXPECT_EQ(whole->getPixel32(25, 25) >> 24, 0u);    // user (0, 0): its hole
}

TEST_F(LibraryTest, SoundsComeFromTheirFilesOnceAndShared) {
    auto beep = lib->sound("Beep");
    ASSERT_TRUE(beep);
    EXPECT_EQ(beep, lib->sound("Beep"));
    // 441 samples at 22050 per second last 20 milliseconds.
    EXPECT_NEAR(beep->length(), 20, 1);
    EXPECT_FALSE(lib->sound("Declared"));  // declared, but its file is missing
}

TEST_F(LibraryTest, NestedClipsPlayIndependentlyOfTheirParent) {
    auto parent = onStage("タイトル画面_34");
    ASSERT_TRUE(parent);
    auto logo = parent->getChildByNameAs<MovieClip>("_logo");
    ASSERT_TRUE(logo);
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_TRUE(logo->isPlaying());
    std::vector<std::pair<int, int>> seen;
    for (int i = 0; i < 4; ++i) {
        tick();
        seen.emplace_back(parent->currentFrame(), logo->currentFrame());
    }
    // Both start on frame 1. The logo has 3 frames and wraps to 1 on the third tick, while the
    // parent, with 6, goes on to 4.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 2}, {3, 3}, {4, 1}, {5, 2}}));
    // A goto on the parent neither restarts nor stops the child, which stays the same object.
    parent->gotoAndStop(1);
    EXPECT_EQ(parent->getChildByNameAs<MovieClip>("_logo"), logo);
    EXPECT_EQ(logo->currentFrame(), 2);
    // The parent is stopped, yet this tick still takes the logo from 2 to 3: stopping a clip does
    // not stop its children.
    tick();
    EXPECT_EQ(parent->currentFrame(), 1);
    EXPECT_EQ(logo->currentFrame(), 3);
    logo->stop();
    parent->play();
    tick();
    EXPECT_EQ(parent->currentFrame(), 2);
    EXPECT_EQ(logo->currentFrame(), 3);
}

TEST_F(LibraryTest, KeyframedChildrenAreHeldOrTweenedAndPersist) {
    auto clip = lib->createClip("タイトル画面_34");
    ASSERT_TRUE(clip);
    EXPECT_FALSE(clip->getChildByName("dot"));  // begins on frame 2
    auto fade = clip->getChildByName("fade");
    ASSERT_TRUE(fade);
    // Expected state per frame. The dot goes from x 0, alpha 1 at frame 2 to x 40, alpha 0.5 at
    // frame 4, so frame 3 is halfway: 20 and 0.75. The fade's first key has no tween, so it stays
    // at 1 through frame 4 and drops to 0 at 5.
    struct Expect {
        int frame;
        bool dot;
        double dotX, dotAlpha, fadeAlpha;
    } table[] = {
        {2, true, 0, 1, 1},    {3, true, 20, 0.75, 1},  // tweened from 2 to 4
        {4, true, 40, 0.5, 1},                          // the tween's end
        {5, true, 40, 0.5, 0},                          // held: fade jumps at its key
        {6, false, 0, 0, 0},                            // dot ends after frame 5
    };
    // Holding the pointer keeps the first dot alive, so a rebuilt one could not get the same
    // address and pass the comparison by chance.
    std::shared_ptr<DisplayObject> dot;
    for (const auto& e : table) {
        SCOPED_TRACE(e.frame);
        clip->gotoAndStop(e.frame);
        auto now = clip->getChildByName("dot");
        ASSERT_EQ(bool(now), e.dot);
        if (now) {
            if (dot) {
                EXPECT_EQ(now, dot);  // the same object on every frame of its span
            }
            dot = now;
            EXPECT_DOUBLE_EQ(now->x, e.dotX);
            EXPECT_DOUBLE_EQ(now->alpha, e.dotAlpha);
        }
        EXPECT_EQ(clip->getChildByName("fade"), fade);
        EXPECT_DOUBLE_EQ(fade->alpha, e.fadeAlpha);
    }
}

TEST_F(LibraryTest, BoundClassFindsItsChildrenInItsConstructorAndRunsFrameOneAfterIt) {
    lib->bindClass("Panel", [] { return std::make_shared<PanelClass>(); });
    // Points into the latest Panel on which the script below ran, so it is valid only while that
    // clip lives.
    std::vector<std::string>* order = nullptr;
    lib->addSymbolScript("Panel", 1, [&order](MovieClip& c) {
        // The cast relies on Panel being bound to PanelClass above; a plain MovieClip here would
        // make it undefined behaviour.
        order = &static_cast<PanelClass&>(c).order;
        order->push_back("registry frame 1");
    });
    auto made = lib->createAs<PanelClass>("Panel");
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->childInConstructor);
    EXPECT_EQ(made->frameInConstructor, 1);
    EXPECT_EQ(made->symbolName, "Panel");
    EXPECT_EQ(made->order, (std::vector<std::string>{"constructor", "class frame 1", "registry frame 1"}));
    // Has to be checked before Holder is made, because the script also runs for the Panel inside
    // it and points order at that one's list.
    EXPECT_EQ(order, &made->order);

    // A timeline child whose symbol is bound is built as its class, with its own children.
    auto holder = lib->createClip("Holder");
    ASSERT_TRUE(holder);
    auto inner = holder->getChildByNameAs<PanelClass>("inner");
    ASSERT_TRUE(inner);
    EXPECT_TRUE(inner->childInConstructor);
    EXPECT_EQ(inner->order, (std::vector<std::string>{"constructor", "class frame 1", "registry frame 1"}));

    // A bound name without artwork is a class-only symbol.
    lib->bindClass("CodeOnly", [] { return std::make_shared<PanelClass>(); });
    EXPECT_EQ(lib->kind("CodeOnly"), Library::Kind::Clip);
    auto codeOnly = lib->createAs<PanelClass>("CodeOnly");
    ASSERT_TRUE(codeOnly);
    // With no timeline to apply, the clip has a single frame and no "_logo" for its constructor to
    // find.
    EXPECT_EQ(codeOnly->totalFrames(), 1);
    EXPECT_FALSE(codeOnly->childInConstructor);

    // A failing factory gives null and leaves no pending timeline behind.
    lib->bindClass("Panel", []() -> std::shared_ptr<MovieClip> { throw std::runtime_error("no"); });
    EXPECT_FALSE(lib->create("Panel"));
    // A clip constructed directly would pick up a timeline still pending from the failed create,
    // and Panel's two children with it.
    auto plain = std::make_shared<MovieClip>();
    EXPECT_EQ(plain->numChildren(), 0);
}

TEST_F(LibraryTest, SymbolScriptsRunOnEveryInstanceOfTheirSymbol) {
    std::vector<std::string> trace;
    lib->addSymbolScript("Spinner", 1, [&](MovieClip& c) { trace.push_back("1:" + c.name); });
    lib->addSymbolScript("Spinner", 3, [&](MovieClip& c) {
        trace.push_back("3:" + c.name);
        c.stop();
    });
    auto a = onStage("Spinner");
    // Set after creation, when the frame 1 script has already run; that is why the first trace
    // entry is "1:" with no name. The nested Spinner has its name "_logo" before its script runs.
    a->name = "a";
    auto parent = onStage("タイトル画面_34");  // holds a Spinner as _logo
    EXPECT_EQ(trace, (std::vector<std::string>{"1:", "1:_logo"}));
    trace.clear();
    // Two ticks take both Spinners from frame 1 to 3, where the script stops them. The third tick
    // below would wrap them to 1 if the stop had failed.
    tick();
    tick();
    EXPECT_EQ(trace, (std::vector<std::string>{"3:a", "3:_logo"}));
    tick();
    EXPECT_EQ(a->currentFrame(), 3);
    EXPECT_FALSE(a->isPlaying());
    // The scripts are attached at creation: a symbol's other instances are unaffected.
    EXPECT_TRUE(parent->isPlaying());
}

TEST_F(LibraryTest, TimelineActionsBecomeFrameScripts) {
    auto stopper = onStage("Stopper");
    ASSERT_TRUE(stopper);
    auto a = stopper->getChildByName("a");
    std::vector<bool> visible;
    for (int i = 0; i < 6; ++i) {
        tick();
        visible.push_back(a->visible);
    }
    // The ticks reach frames 2, 3, 4, 5, 5, 5: frame 2 hides the child, frame 3 shows it, and the
    // stop on 5 keeps the clip from wrapping round to 2 and hiding it again.
    EXPECT_EQ(visible, (std::vector<bool>{false, true, true, true, true, true}));
    EXPECT_EQ(stopper->currentFrame(), 5);  // stopped on its last frame
    EXPECT_FALSE(stopper->isPlaying());
    // A goto from code runs the target frame's action before it returns.
    stopper->gotoAndStop(2);
    EXPECT_FALSE(a->visible);

    auto looper = onStage("Looper");
    // The third tick reaches frame 4, whose action sends the clip to 1 and stops it; the two ticks
    // left over must not move it.
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_EQ(looper->currentFrame(), 1);  // "gotoAndStop 1" on its last frame
    EXPECT_FALSE(looper->isPlaying());
}

TEST_F(LibraryTest, InstancesSetTheirButtonLabelsAndShowDrawings) {
    auto card = lib->createClip("Card");
    ASSERT_TRUE(card);
    auto yes = card->getChildByNameAs<MovieClip>("yes");
    ASSERT_TRUE(yes);
    // Button's own text is "OK"; set.label on the Card layer replaces it for this instance.
    EXPECT_EQ(yes->getChildByNameAs<TextField>("label")->text(), "Yes");
    auto ring = card->getChildByNameAs<DrawingView>("ring");
    ASSERT_TRUE(ring && ring->drawing);
    // The ring's drawing in the document's own units: centred on (0, 0), radius 20, hole 8; its
    // extent is rounded out to whole units.
    Rectangle b = ring->drawing->bounds();
    EXPECT_EQ(b.x, -20);
    EXPECT_EQ(b.y, -20);
    // The arc ends 0.01 to the right of where it starts, which puts its right edge near 20.005;
    // rounding out can therefore give 21.
    EXPECT_GE(b.right(), 20);
    EXPECT_LE(b.right(), 21);
    // 14 units from the centre is between the radii 8 and 20. The corner point (19, 19) is about
    // 26.9 away, beyond the ring though within its box.
    EXPECT_TRUE(ring->drawing->hitTest(14, 0));
    EXPECT_FALSE(ring->drawing->hitTest(0, 0));    // the hole
    EXPECT_FALSE(ring->drawing->hitTest(19, 19));  // inside the bounds, outside the ring
    // reg=center puts the middle of the drawing's extent at the origin.
    auto centred = card->getChildByNameAs<DrawingView>("centred");
    Rectangle c = centred->drawing->bounds();
    EXPECT_NEAR(c.x + c.width / 2, 0, 0.01);
    EXPECT_NEAR(c.y + c.height / 2, 0, 0.01);
    // backdrop=1 marks a backdrop (kept as runs of pixels); other drawings are not.
    EXPECT_TRUE(card->getChildByNameAs<DrawingView>("sky")->backdrop);
    EXPECT_FALSE(ring->backdrop);
    // One drawing object per reference.
    EXPECT_EQ(lib->drawing("shapes.svg#ring"), lib->drawing("shapes.svg#ring"));
    // An id that the file lacks gives null even though the file loads, and so does a path that
    // climbs out of the assets folder.
    EXPECT_FALSE(lib->drawing("shapes.svg#nothing"));
    EXPECT_FALSE(lib->drawing("../shapes.svg"));
}

TEST_F(LibraryTest, ClipsOutliveTheLibraryThatMadeThem) {
    auto late = lib->createClip("Late");
    ASSERT_TRUE(late);
    // Shows that the child has not been built yet; otherwise the goto after the reset would not
    // need the library at all.
    EXPECT_FALSE(late->getChildByName("late"));
    lib.reset();
    late->gotoAndStop(2);  // its nested symbol can no longer be built: an empty placeholder
    auto child = late->getChildByNameAs<MovieClip>("late");
    ASSERT_TRUE(child);
    // A real Spinner would have one child, so zero tells the placeholder from the symbol.
    EXPECT_EQ(child->numChildren(), 0);
}

TEST_F(LibraryTest, SelfContainingSymbolsStopAtADepthLimit) {
    auto loop = lib->createClip("Loop");
    ASSERT_TRUE(loop);
    int depth = 0;
    // Each step goes one nesting level down until a level has no "self" child. The bounds below
    // leave the exact limit open and check only that nesting happened and ended.
    for (auto c = loop; c; c = c->getChildByNameAs<MovieClip>("self")) ++depth;
    EXPECT_GT(depth, 1);
    EXPECT_LT(depth, 40);
    bool logged = false;
    for (const auto& l : logLines) logged = logged || l.find("nest too deeply") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST(LibraryValidation, ReportsBrokenReferencesWithTheirPlace) {
    tests::TempAssets assets;
    setLogCapture([](const std::string&) {});
    assets.write("symbols/a.sym", R"(clip A
  layer x symbol=Nowhere
  layer y svg=missing.svg#part
  layer z rect=0,0,1,1 fill=chartreuse
  action 1 hide w
  action 1 gotoAndStop en
clip A
)");
    Library lib(assets.dir());
    auto problems = lib.validate();
    setLogCapture({});
    // Matches part of a message, so whatever stands before the file name does not matter.
    auto has = [&](const std::string& text) {
        for (const auto& p : problems)
            if (p.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("a.sym:7: symbol 'A' declared twice"));
    EXPECT_TRUE(has("a.sym:2: unknown symbol 'Nowhere'"));
    EXPECT_TRUE(has("a.sym:3: no drawing file 'missing.svg'"));
    EXPECT_TRUE(has("a.sym:4: unknown colour 'chartreuse'"));
    EXPECT_TRUE(has("a.sym:5: no child 'w' to hide"));
    EXPECT_TRUE(has("a.sym:6: action target 'en'"));
    // Still usable: the broken children are placeholders.
    auto a = lib.createClip("A");
    ASSERT_TRUE(a);
    // These children come from the first A. The second declares no layers, so finding them shows
    // that the duplicate did not replace it.
    EXPECT_TRUE(a->getChildByName("x"));
    EXPECT_TRUE(a->getChildByName("y"));
}

}  // namespace
