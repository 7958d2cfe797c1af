/*
 * Turns asset files, bound classes and registered sources into display objects, each symbol being
 * built on first request. Construction reads the palette and symbol files into definition maps;
 * later requests go through State, which looks in a cache, then in the definitions, then in the
 * symbol sources, and stores what it finds. Creating an instance resolves the name to a clip first
 * and a bitmap second, attaches the clip's frame scripts, and only then runs frame 1. Compiled
 * timelines call back into State for nested symbols, so building one instance can recurse through
 * the same path.
 */
#include "platform/library/Library.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/Guarded.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/library/SvgDocument.h"
#include "platform/library/SvgDrawing.h"
#include "platform/library/SymbolParser.h"
#include "platform/library/TimelineCompiler.h"
#include "platform/media/Sound.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

// Leaves `out` untouched when the file cannot be opened. Binary mode keeps the bytes as they are
// on disk.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// A name that may become a file name under the assets folder.
bool safeFileName(const std::string& name) {
    // Separators are refused so that the name stays one path component, a leading dot rules out
    // "..", and a NUL is refused because the system's path calls would end the name there.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name[0] != '.' && name.find('\0') == std::string::npos;
}

// Works on whole path components, so "kit/../x.svg" is refused while "kit/a..b.svg" passes.
bool safeRelativePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    for (const auto& part : fs::path(path))
        if (part == "..") return false;
    return true;
}

// Follows dotted instance names down from `root`. For "arm.hand" the first round looks up
// characters 0 to 2, "arm", and the second starts at 4 and takes "hand". Null when a name is not
// found or when a name before the last is not a container.
std::shared_ptr<DisplayObject> childAt(DisplayObjectContainer& root, const std::string& path) {
    std::shared_ptr<DisplayObject> cur;
    DisplayObjectContainer* container = &root;
    std::size_t start = 0;
    while (container) {
        auto dot = path.find('.', start);
        cur = container->getChildByName(
            path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (!cur || dot == std::string::npos) return cur;
        container = dynamic_cast<DisplayObjectContainer*>(cur.get());
        start = dot + 1;
    }
    return nullptr;
}

void runAction(MovieClip& clip, const FrameAction& a) {
    // Digits only, and at most nine of them: the largest, 999999999, still fits a 32-bit int, so
    // std::stoi cannot overflow. Any other argument is passed on as text, a frame label.
    bool numeric =
        !a.arg.empty() && a.arg.size() <= 9 && a.arg.find_first_not_of("0123456789") == std::string::npos;
    if (a.verb == "stop") {
        clip.stop();
    } else if (a.verb == "play") {
        clip.play();
    } else if (a.verb == "gotoAndStop") {
        if (numeric)
            clip.gotoAndStop(std::stoi(a.arg));
        else
            clip.gotoAndStop(a.arg);
    } else if (a.verb == "gotoAndPlay") {
        if (numeric)
            clip.gotoAndPlay(std::stoi(a.arg));
        else
            clip.gotoAndPlay(a.arg);
    } else if (a.verb == "hide" || a.verb == "show") {
        // The child is looked up each time the action runs, because the timeline may have added or
        // removed it since. An absent child makes the action do nothing.
        if (auto child = childAt(clip, a.arg)) child->visible = a.verb == "show";
    }
}

struct DefaultSource {
    std::vector<std::string> prefixes;
    Library::SourceFactory make;
};

// The sources every library made from now on gets (registered by the application at start).
std::vector<DefaultSource>& defaultSources() {
    // A function-local static exists from its first use, so registration also works from another
    // file's static initialisers.
    static std::vector<DefaultSource> sources;
    return sources;
}

}  // namespace

// The library's whole data, held by shared_ptr so that timeline callbacks can keep a weak pointer
// to it and notice when the library is gone.
struct Library::State : std::enable_shared_from_this<Library::State> {
    std::string dir;
    // Filled by load() and extended by clip() whenever a compile reports problems.
    std::vector<std::string> errors;
    Palette palette;
    // The three definition maps are filled in load() and not changed afterwards. A name is in at
    // most one of them.
    std::map<std::string, ClipDefinition> clipDefs;
    std::map<std::string, BitmapDefinition> bitmapDefs;
    std::map<std::string, SoundDefinition> soundDefs;
    // Caches filled on demand. Only successes are stored here, so a name that failed can succeed
    // later, for instance after a class is bound or a source added.
    std::map<std::string, std::shared_ptr<const ClipSymbol>> clips;
    std::map<std::string, std::shared_ptr<BitmapData>> bitmaps;
    std::map<std::string, std::shared_ptr<Sound>> sounds;
    std::map<std::string, std::shared_ptr<const SvgDocument>> svgs;  // null: could not be read
    // Keyed by reference and registration together, as in "hall.svg#door|center", since the offset
    // is part of the drawing.
    std::map<std::string, std::shared_ptr<const Drawing>> drawings;
    std::map<std::string, Factory> classes;
    std::map<std::string, std::vector<std::pair<int, SymbolScript>>> scripts;
    struct Source {
        std::vector<std::string> prefixes;
        std::shared_ptr<SymbolSource> source;
    };
    std::vector<Source> sources;  // in order of registration
    // Number of instantiate() calls now on the stack.
    int depth = 0;

    void load() {
        // Default sources go in first, so they take precedence over sources added later with
        // addSymbolSource() for the same name.
        for (const auto& d : defaultSources())
            if (auto source = d.make(dir)) sources.push_back({d.prefixes, std::move(source)});
        std::string text;
        if (readFile(dir + "/kit/palette.txt", text)) palette.parse(text, &errors);
        std::vector<fs::path> files;
        std::error_code ec;
        // With an error code, a missing folder gives an empty loop instead of an exception; the
        // library then goes on without declared symbols.
        for (const auto& entry : fs::directory_iterator(dir + "/symbols", ec))
            if (entry.path().extension() == ".sym") files.push_back(entry.path());
        if (ec) errors.push_back("library: no symbols folder in " + dir);
        // Directory order is unspecified. Sorting makes the load order, and with it the order of
        // error messages, the same on every run.
        std::sort(files.begin(), files.end());
        SymbolFile parsed;
        for (const auto& f : files) {
            if (!readFile(f.string(), text)) {
                errors.push_back("library: cannot read " + f.string());
                continue;
            }
            SymbolParser::parse(text, f.filename().string(), parsed);
        }
        errors.insert(errors.end(), parsed.errors.begin(), parsed.errors.end());
        // All three kinds share one set of names. The first declaration is kept and later ones are
        // reported and dropped; as clips are entered before bitmaps and bitmaps before sounds, a
        // clip wins over a bitmap of the same name whichever file comes first.
        auto declare = [&](const std::string& name, const std::string& file, int line) {
            if (clipDefs.count(name) || bitmapDefs.count(name) || soundDefs.count(name)) {
                errors.push_back(file + ":" + std::to_string(line) + ": symbol '" + name +
                                 "' declared twice");
                return false;
            }
            return true;
        };
        for (auto& c : parsed.clips)
            if (declare(c.name, c.file, c.line)) clipDefs.emplace(c.name, std::move(c));
        for (auto& b : parsed.bitmaps)
            if (declare(b.name, b.file, b.line)) bitmapDefs.emplace(b.name, std::move(b));
        for (auto& s : parsed.sounds)
            if (declare(s.name, "", s.line)) soundDefs.emplace(s.name, std::move(s));
        for (const auto& e : errors) log(e);
    }

    // Failures are cached as null too, so an unreadable file is tried only once even when many
    // symbols refer to it.
    std::shared_ptr<const SvgDocument> svg(const std::string& file) {
        auto it = svgs.find(file);
        if (it != svgs.end()) return it->second;
        std::shared_ptr<const SvgDocument> doc;
        if (safeRelativePath(file)) doc = SvgDocument::fromFile(dir + "/" + file);
        svgs[file] = doc;
        return doc;
    }

    std::shared_ptr<const Drawing> drawing(const std::string& ref, const std::string& reg,
                                           std::string& error) {
        std::string key = ref + "|" + reg;
        auto it = drawings.find(key);
        if (it != drawings.end()) return it->second;
        auto hash = ref.find('#');
        // "hall.svg#door" splits at index 8 into "hall.svg" and "door". Without '#', substr(0,
        // npos) takes the whole reference and the id stays empty.
        std::string file = ref.substr(0, hash), id = hash == std::string::npos ? "" : ref.substr(hash + 1);
        auto doc = svg(file);
        if (!doc) {
            error = "no drawing file '" + file + "'";
            return nullptr;
        }
        if (!id.empty() && !doc->hasElement(id)) {
            error = "no element '" + id + "' in " + file;
            return nullptr;
        }
        Point offset;
        // The offset moves the registration point to the origin. Ink from x = 10 with width 40 has
        // its centre at 30, so "center" shifts by -30; "5,8" shifts by (-5, -8); an empty reg
        // leaves the drawing where it is.
        if (reg == "center") {
            Rectangle b = doc->inkBounds(id);
            offset = {-(b.x + b.width / 2), -(b.y + b.height / 2)};
        } else if (!reg.empty()) {
            std::vector<double> v;
            if (!SymbolParser::parseNumbers(reg, v) || v.size() != 2) {
                error = "reg=center|x,y";
                return nullptr;
            }
            offset = {-v[0], -v[1]};
        }
        // Stored only once everything has resolved, so a bad reference fills in `error` on each
        // request, not just the first.
        std::shared_ptr<const Drawing> d = std::make_shared<SvgDrawing>(doc, id, offset);
        drawings[key] = d;
        return d;
    }

    TimelineCompiler::Context context() {
        TimelineCompiler::Context ctx;
        // A shared_ptr here would form a cycle, State to cached clip to timeline to callback to
        // State, and would keep State alive as long as a clip survives.
        std::weak_ptr<State> weak = weak_from_this();
        ctx.instantiate = [weak](const std::string& symbol) -> std::shared_ptr<DisplayObject> {
            auto self = weak.lock();
            if (!self) return nullptr;
            // The parent clip runs the child's frame 1 once it has adopted it.
            auto obj = self->instantiate(symbol, false);
            if (!obj) log("library: missing nested symbol '" + symbol + "'");
            return obj;
        };
        ctx.drawing = [weak](const std::string& ref, const std::string& reg, std::string& error) {
            auto self = weak.lock();
            return self ? self->drawing(ref, reg, error) : nullptr;
        };
        // Points into State, so it is valid only while State lives, unlike the two callbacks,
        // which check first.
        ctx.palette = &palette;
        return ctx;
    }

    // The first source registered under a prefix of the name that claims it.
    SymbolSource* sourceOf(const std::string& name) const {
        // No null check is needed on `source`: both load() and addSymbolSource() leave out null
        // ones.
        for (const auto& s : sources)
            for (const auto& p : s.prefixes)
                if (name.starts_with(p) && s.source->claims(name)) return s.source.get();
        return nullptr;
    }

    // A declared name is compiled and not offered to a source. The class-only fallback comes last,
    // so binding a class to a symbol that has a timeline does not replace that timeline.
    std::shared_ptr<const ClipSymbol> clip(const std::string& name) {
        auto it = clips.find(name);
        if (it != clips.end()) return it->second;
        std::shared_ptr<const ClipSymbol> sym;
        auto def = clipDefs.find(name);
        if (def != clipDefs.end()) {
            std::vector<std::string> problems;
            sym = TimelineCompiler::compile(def->second, context(), problems);
            for (const auto& p : problems) log("library: " + p);
            // Kept as well as logged, so that errors() and validate() can report them later.
            errors.insert(errors.end(), problems.begin(), problems.end());
        } else if (auto* source = sourceOf(name)) {
            sym = source->clip(name);
        }
        if (!sym && classes.count(name)) {
            auto classOnly = std::make_shared<ClipSymbol>();
            classOnly->name = name;
            classOnly->timeline = TimelineCompiler::emptyTimeline();
            sym = classOnly;
        }
        if (sym) clips[name] = sym;  // misses are looked up again next time
        return sym;
    }

    std::shared_ptr<BitmapData> bitmap(const std::string& name) {
        auto it = bitmaps.find(name);
        if (it != bitmaps.end()) return it->second;
        std::shared_ptr<BitmapData> bd;
        auto def = bitmapDefs.find(name);
        if (def != bitmapDefs.end()) {
            const auto& b = def->second;
            auto hash = b.svg.find('#');
            std::string file = b.svg.substr(0, hash),
                        id = hash == std::string::npos ? "" : b.svg.substr(hash + 1);
            auto doc = svg(file);
            if (doc && (id.empty() || doc->hasElement(id))) {
                // A whole file uses its view box as it stands; a single element has no box of its
                // own and uses the bounds of its ink.
                Rectangle area = id.empty() ? doc->viewBox() : doc->inkBounds(id);
                if (!id.empty() && !area.isEmpty()) {
                    // Rounds outwards to whole units so that no ink is cut off. Ink from 3.4 to
                    // 10.2 becomes x = 3 and width 11 - 3 = 8.
                    double x0 = std::floor(area.x), y0 = std::floor(area.y);
                    area = {x0, y0, std::ceil(area.right()) - x0, std::ceil(area.bottom()) - y0};
                }
                // Padding goes on both sides, hence twice in the size: with pad 2 the example
                // above becomes x = 1 and width 12.
                area = {area.x - b.pad, area.y - b.pad, area.width + 2.0 * b.pad, area.height + 2.0 * b.pad};
                // Made when first shown: start-up pays only for what its first frames show.
                if (!area.isEmpty()) bd = SvgDocument::rasterizeLater(doc, id, area, b.scale);
            }
            if (!bd) log("library: cannot draw bitmap '" + name + "' from " + b.svg);
        } else if (auto* source = sourceOf(name)) {
            bd = source->bitmap(name);
        }
        if (bd) bitmaps[name] = bd;
        return bd;
    }

    // An empty result means that the name has no permitted path. A declared file may lie in a
    // subfolder of sounds/, while an undeclared name must itself be a plain file name: "click"
    // gives sounds/click.wav.
    std::string soundPath(const std::string& name) const {
        auto def = soundDefs.find(name);
        if (def != soundDefs.end())
            return safeRelativePath(def->second.file) ? dir + "/sounds/" + def->second.file : "";
        return safeFileName(name) ? dir + "/sounds/" + name + ".wav" : "";
    }

    bool soundExists(const std::string& name) const {
        std::string path = soundPath(name);
        std::error_code ec;
        return !path.empty() && fs::is_regular_file(path, ec);
    }

    // Answers from the definitions without building anything. The order matters: a bound class
    // makes the name a clip whatever else declares it, and a declared sound whose file is absent
    // is None without a source being asked.
    Kind kind(const std::string& name) {
        if (clipDefs.count(name) || classes.count(name)) return Kind::Clip;
        if (bitmapDefs.count(name)) return Kind::Bitmap;
        if (soundDefs.count(name)) return soundExists(name) ? Kind::Sound : Kind::None;
        if (auto* source = sourceOf(name)) return source->kind(name);
        return soundExists(name) ? Kind::Sound : Kind::None;
    }

    std::shared_ptr<DisplayObject> instantiate(const std::string& name, bool finish) {
        // Stops symbols that contain themselves, directly or through others, before they exhaust
        // the stack. The outermost call sees depth 0, so 33 levels can be open at once and the
        // 34th gets null.
        if (depth > 32) {
            log("library: symbols nest too deeply at '" + name + "'");
            return nullptr;
        }
        // The destructor lowers the count on every way out, early returns and exceptions included.
        struct Depth {
            int& d;
            explicit Depth(int& v) : d(v) { ++d; }
            ~Depth() { --d; }
        } guard(depth);

        if (auto sym = clip(name)) {
            std::shared_ptr<MovieClip> mc;
            auto cls = classes.find(name);
            if (cls != classes.end()) {
                Factory factory = cls->second;  // the factory may bind further classes
                // MovieClip's default constructor picks this up, since a factory takes no
                // arguments. It has to be set right before the call and cleared right after, or an
                // unrelated clip made later could receive this symbol's timeline.
                MovieClip::setPendingTimeline(sym->timeline);
                guarded([&] { return "library: class of '" + name + "'"; }, [&] { mc = factory(); });
                MovieClip::setPendingTimeline(nullptr);
                if (!mc) return nullptr;
            } else {
                mc = std::make_shared<MovieClip>(sym->timeline);
            }
            mc->symbolName = name;
            MovieClip* self = mc.get();
            for (const auto& a : sym->actions) {
                // The action is copied so that the script does not depend on the library's data,
                // which the clip may outlive. `self` is a raw pointer because the clip holds the
                // script; a shared_ptr would make the clip own itself.
                FrameAction action = a;
                mc->addFrameScript(a.frame, [self, action] { runAction(*self, action); });
            }
            auto reg = scripts.find(name);
            if (reg != scripts.end())
                for (const auto& [frame, fn] : reg->second) {
                    SymbolScript script = fn;
                    mc->addFrameScript(frame, [self, script] { script(*self); });
                }
            // Comes after all scripts are attached, as frame 1 may have some. When `finish` is
            // false the caller has to see to this step.
            if (finish) {
                guarded([&] { return "library: frame 1 of '" + name + "'"; },
                        [&] { mc->finishInstantiation(); });
            }
            return mc;
        }
        if (auto bd = bitmap(name)) {
            // Each instance gets its own Bitmap, but all of them share the cached BitmapData.
            auto b = std::make_shared<Bitmap>(bd, true);
            b->symbolName = name;
            return b;
        }
        return nullptr;
    }
};

Library::Library(std::string assetsDir) : state_(std::make_shared<State>()) {
    // The folder must be set before load(), which reads it for every path and hands it to the
    // source factories.
    state_->dir = std::move(assetsDir);
    state_->load();
}

Library::~Library() = default;

std::string Library::defaultAssetsDir() {
    std::error_code ec;
#ifdef TH_SOURCE_DIR
    std::string source = std::string(TH_SOURCE_DIR) + "/assets";
    // A build that knows its source folder uses the assets there, as long as that folder exists at
    // run time.
    if (fs::is_directory(source, ec)) return source;
#endif
    // On Linux this link names the running executable, so /opt/app/bin/run gives
    // /opt/app/bin/assets. Where the link cannot be read, the relative "assets" depends on the
    // current directory.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return (exe.parent_path() / "assets").string();
    return "assets";
}

const std::string& Library::assetsDir() const {
    return state_->dir;
}
const std::vector<std::string>& Library::errors() const {
    return state_->errors;
}

bool Library::has(const std::string& name) const {
    return state_->kind(name) != Kind::None;
}
Library::Kind Library::kind(const std::string& name) const {
    return state_->kind(name);
}

std::shared_ptr<DisplayObject> Library::create(const std::string& name) {
    // The instance has no parent yet that would run its frame 1, so that is done here.
    return state_->instantiate(name, true);
}

std::shared_ptr<MovieClip> Library::createClip(const std::string& name) {
    // Checked first so that a bitmap's name gives null without a Bitmap being made and thrown
    // away.
    if (!state_->clip(name)) return nullptr;
    return std::dynamic_pointer_cast<MovieClip>(state_->instantiate(name, true));
}

std::shared_ptr<BitmapData> Library::bitmap(const std::string& name) {
    return state_->bitmap(name);
}

std::shared_ptr<Sound> Library::sound(const std::string& name) {
    auto it = state_->sounds.find(name);
    if (it != state_->sounds.end()) return it->second;
    // Tested before loading, so an unknown name does not reach Sound::fromFile. Neither kind of
    // failure is cached, and a file added later is found.
    if (!state_->soundExists(name)) return nullptr;
    auto s = Sound::fromFile(state_->soundPath(name));
    if (s) state_->sounds[name] = s;
    return s;
}

// An empty factory removes the binding. Existing instances keep the class they were made with.
void Library::bindClass(const std::string& symbol, Factory factory) {
    if (!factory) {
        state_->classes.erase(symbol);
    } else {
        state_->classes[symbol] = std::move(factory);
    }
    // A class-only symbol made before the binding changed is dropped from the cache.
    auto it = state_->clips.find(symbol);
    // Other cached clips can stay: their timeline comes from a declaration or a source, and
    // instantiate() looks up the class afresh for every instance.
    if (it != state_->clips.end() && !state_->clipDefs.count(symbol) && !state_->sourceOf(symbol))
        state_->clips.erase(it);
}

bool Library::isBound(const std::string& symbol) const {
    return state_->classes.count(symbol) > 0;
}

void Library::addSymbolScript(const std::string& symbol, int frame, SymbolScript script) {
    // Frames count from 1; an empty script or a lower frame is ignored without a message.
    if (!script || frame < 1) return;
    state_->scripts[symbol].emplace_back(frame, std::move(script));
}

bool Library::hasSymbolScripts(const std::string& symbol) const {
    auto it = state_->scripts.find(symbol);
    return it != state_->scripts.end() && !it->second.empty();
}

std::shared_ptr<const ClipSymbol> Library::clipSymbol(const std::string& name) {
    return state_->clip(name);
}

std::shared_ptr<const Timeline> Library::timeline(const std::string& name) {
    auto sym = state_->clip(name);
    return sym ? sym->timeline : nullptr;
}

std::vector<std::string> Library::declaredNames() const {
    std::vector<std::string> out;
    for (const auto& [n, d] : state_->clipDefs) out.push_back(n);
    for (const auto& [n, d] : state_->bitmapDefs) out.push_back(n);
    for (const auto& [n, d] : state_->soundDefs) out.push_back(n);
    // Each map is already in order, but the three runs joined together are not. Names a source
    // builds, class-only names and undeclared .wav files are not listed.
    std::sort(out.begin(), out.end());
    return out;
}

std::shared_ptr<const Drawing> Library::drawing(const std::string& ref) {
    std::string error;
    // An empty registration leaves the drawing's origin alone. The reason for a failure is
    // dropped, and the caller sees only null.
    return state_->drawing(ref, "", error);
}

const Palette& Library::palette() const {
    return state_->palette;
}
void Library::addSymbolSource(std::vector<std::string> prefixes, std::shared_ptr<SymbolSource> source) {
    if (source) state_->sources.push_back({std::move(prefixes), std::move(source)});
}

void Library::addDefaultSymbolSource(std::vector<std::string> prefixes, SourceFactory make) {
    // Libraries that already exist are unaffected, because load() reads this list only during
    // construction.
    if (make) defaultSources().push_back({std::move(prefixes), std::move(make)});
}

SymbolSource* Library::symbolSource(const std::string& name) const {
    return state_->sourceOf(name);
}

std::vector<std::shared_ptr<SymbolSource>> Library::symbolSources() const {
    std::vector<std::shared_ptr<SymbolSource>> out;
    for (const auto& s : state_->sources) out.push_back(s.source);
    return out;
}

// Calling clip() compiles each declared clip not yet cached, and that adds its problems to the
// stored errors. Problems found by the checks here go only into the result.
std::vector<std::string> Library::validate() {
    std::vector<std::string> problems;
    for (const auto& [name, def] : state_->clipDefs) {
        auto sym = state_->clip(name);
        if (!sym) continue;
        // Tracks run parallel to the definition's layers, so the index of a track also finds the
        // line to report, as in "hall.sym:12: unknown symbol 'lamp'". A nested sound counts as
        // unknown, since it cannot be placed on a timeline.
        for (std::size_t i = 0; i < sym->tracks.size() && i < def.layers.size(); ++i)
            if (sym->tracks[i].kind == "symbol" && state_->kind(sym->tracks[i].symbol) != Kind::Clip &&
                state_->kind(sym->tracks[i].symbol) != Kind::Bitmap)
                problems.push_back(def.file + ":" + std::to_string(def.layers[i].line) +
                                   ": unknown symbol '" + sym->tracks[i].symbol + "'");
    }
    for (const auto& [name, def] : state_->bitmapDefs)
        if (!state_->bitmap(name))
            problems.push_back(def.file + ":" + std::to_string(def.line) + ": bitmap '" + name +
                               "' cannot be drawn");
    // Copied after the loops, not before, so that it includes what the compiles above have just
    // added.
    std::vector<std::string> all = state_->errors;
    all.insert(all.end(), problems.begin(), problems.end());
    return all;
}

}  // namespace platform
