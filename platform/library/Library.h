#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/Drawing.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Timeline.h"
#include "platform/library/ClipSymbol.h"
#include "platform/library/Palette.h"
#include "platform/library/SymbolSource.h"

namespace platform {

class Sound;

// The artwork library: symbols by name, from the assets folder.
//
// Folder layout: symbols/*.sym (clip, bitmap and sound symbols; format in SymbolParser.h),
// SVG drawings anywhere below the folder (referenced by path relative to it), kit/palette.txt
// (named colours), sounds/<name>.wav (a sound symbol of that name unless a .sym file declares
// another file for it). Names that no symbol file declares may be built by a symbol source
// registered under their prefix (SymbolSource.h; the application registers its own).
//
// Names are any UTF-8 text and match exactly. A missing name gives null (never a crash) and is
// looked up afresh at the next request. Found bitmaps and sounds are made once and shared: every
// request returns the same object.
//
// Instances: create() makes a new instance of a clip symbol. When a class is bound to the symbol,
// the library sets the symbol's timeline as MovieClip's pending timeline and calls the factory, so
// the clip's timeline children (frame 1) already exist when the class's constructor body runs.
// A bound class registers its own frame scripts in its constructor. Then the library adds the
// symbol's timeline actions (from the .sym file) and the scripts registered with
// addSymbolScript() for that name, and calls finishInstantiation(), which runs frame 1's scripts.
// Timeline children of a clip are made the same way when their parent enters a frame on which
// they begin, so a child whose symbol is bound is built as its class too; their frame 1 runs
// once the parent has adopted them.
//
// The library may be destroyed before the clips it made; their timelines then make empty
// placeholders for nested symbols that still had to be built.
class Library {
  public:
    using Kind = SymbolKind;
    // Constructs the C++ class bound to a symbol; it must derive from MovieClip and construct the
    // MovieClip base with its default constructor (which takes the pending timeline).
    using Factory = std::function<std::shared_ptr<MovieClip>()>;
    using SymbolScript = std::function<void(MovieClip&)>;
    // Makes a library's source for the library's assets folder (null: none for this folder).
    using SourceFactory = std::function<std::shared_ptr<SymbolSource>(const std::string& assetsDir)>;

    // Loads the folder's symbol files and palette (problems are logged and kept in errors()).
    explicit Library(std::string assetsDir = defaultAssetsDir());
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // TH_SOURCE_DIR/assets when it exists, else "assets" next to the running executable.
    static std::string defaultAssetsDir();
    const std::string& assetsDir() const;
    // Parse errors of the symbol files and palette; problems found while building timelines are
    // added as symbols are first used (validate() builds them all).
    const std::vector<std::string>& errors() const;

    bool has(const std::string& name) const;
    Kind kind(const std::string& name) const;

    // A new instance: a clip (its bound class when one is bound) for a clip symbol, a smoothed
    // Bitmap for a bitmap symbol; null for anything else.
    std::shared_ptr<DisplayObject> create(const std::string& name);
    std::shared_ptr<MovieClip> createClip(const std::string& name);
    template <class T>
    std::shared_ptr<T> createAs(const std::string& name) {
        return std::dynamic_pointer_cast<T>(create(name));
    }
    std::shared_ptr<BitmapData> bitmap(const std::string& name);
    std::shared_ptr<Sound> sound(const std::string& name);

    // Binds a class to a symbol name. A bound name without a clip symbol is a class-only symbol:
    // it is made with an empty one-frame timeline.
    void bindClass(const std::string& symbol, Factory factory);
    bool isBound(const std::string& symbol) const;
    // A frame script for every instance of `symbol` made from now on (for clips without a class).
    void addSymbolScript(const std::string& symbol, int frame, SymbolScript script);
    // True once any script was added for the symbol (lets a registration run once per library).
    bool hasSymbolScripts(const std::string& symbol) const;

    // What the library knows about a clip symbol (null when it is none). Builds its timeline.
    std::shared_ptr<const ClipSymbol> clipSymbol(const std::string& name);
    std::shared_ptr<const Timeline> timeline(const std::string& name);
    // Declared symbol names (the .sym files' clips, bitmaps and sounds), sorted.
    std::vector<std::string> declaredNames() const;
    // A shared drawing of "file.svg" or "file.svg#id" (path relative to the folder); null when missing.
    std::shared_ptr<const Drawing> drawing(const std::string& ref);
    const Palette& palette() const;

    // Symbol sources. A name with one of `prefixes` that no symbol file declares is built by
    // `source` when it claims the name (the first source registered for the name wins).
    void addSymbolSource(std::vector<std::string> prefixes, std::shared_ptr<SymbolSource> source);
    // Every library made from now on gets the source `make` builds for its assets folder (an
    // application registers its generated artwork once, at start).
    static void addDefaultSymbolSource(std::vector<std::string> prefixes, SourceFactory make);
    // The source that builds the name (null when none does).
    SymbolSource* symbolSource(const std::string& name) const;
    std::vector<std::shared_ptr<SymbolSource>> symbolSources() const;
    // The first registered source of type T (null when none).
    template <class T>
    std::shared_ptr<T> findSymbolSource() const {
        for (const auto& s : symbolSources())
            if (auto t = std::dynamic_pointer_cast<T>(s)) return t;
        return nullptr;
    }

    // Builds every declared symbol and checks its references (nested symbols, drawings, colours,
    // action targets); returns the problems, empty when there are none.
    std::vector<std::string> validate();

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace platform
