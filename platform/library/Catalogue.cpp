/*
 * Turns a JSON catalogue into a list of expected symbol names and reports where a Library falls
 * short of it. parse validates the document and stores it with the stage tables parts_ and drawn_;
 * names, checkPresence and check then read those without changing them. All three expand an entry
 * into Bindings, put the numbers into its name pattern and settle a "stage" status by looking the
 * stage up in drawn_. checkPresence stops at existence and kind, while check hands names to
 * Checker, which walks into timelines and nested clips and appends what it finds to the report's
 * failures.
 */
#include "platform/library/Catalogue.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/MovieClip.h"
#include "platform/library/Library.h"
#include "platform/library/SymbolParser.h"

namespace platform {
namespace {

using json = nlohmann::json;

// One set of numbers for the placeholders of a pattern. w and s come from the two halves of a
// stage key, p counts from 1 to that stage's part count, and n comes from the entry's own value
// list. A number that an expansion does not set stays 0 and is written as "0".
struct Binding {
    int w = 0, s = 0, p = 0, n = 0;
};

// With w = 2 and s = 3, "a<w>_<s>" becomes "a2_3". A placeholder may occur several times; the
// search restarts until none is left, which ends because the inserted number can't contain the
// key.
std::string substitute(std::string text, const Binding& b) {
    auto replace = [&](const std::string& key, int v) {
        for (std::size_t pos; (pos = text.find(key)) != std::string::npos;)
            text.replace(pos, key.size(), std::to_string(v));
    };
    replace("<w>", b.w);
    replace("<s>", b.s);
    replace("<p>", b.p);
    replace("<n>", b.n);
    return text;
}

// Keeps empty pieces and returns at least one piece, even for empty text: "1_3" gives "1" and "3",
// "a." gives "a" and "". parse relies on this to find keys with an empty half.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        auto i = s.find(sep, start);
        out.push_back(s.substr(start, i == std::string::npos ? std::string::npos : i - start));
        if (i == std::string::npos) return out;
        start = i + 1;
    }
}

// A gotoAndStop counts as a stop too, since it also leaves the clip halted.
bool hasStopAction(const ClipSymbol& sym, int frame) {
    for (const auto& a : sym.actions)
        if (a.frame == frame && (a.verb == "stop" || a.verb == "gotoAndStop")) return true;
    return false;
}

// Lets the catalogue write "last" for the final frame, so an entry need not repeat the frame
// count. Anything else that is not an integer gives 0, which lies below the first frame, as frames
// count from 1.
int frameValue(const json& v, int total) {
    if (v.is_string() && v.get<std::string>() == "last") return total;
    return v.is_number_integer() ? v.get<int>() : 0;
}

// Compares single symbols with their catalogue entries. It holds references only, so the library,
// the part counts and the failure list must outlive it; check keeps all three alive around its one
// Checker. A mismatch is recorded and the walk goes on where it still can, so one run can report
// several.
class Checker {
  public:
    Checker(Library& lib, const std::map<std::string, int>& parts, std::vector<std::string>& failures)
        : lib_(lib), parts_(parts), failures_(failures) {}

    // Checks from the outside in: existence, kind, then content. A missing symbol or one of the
    // wrong kind ends the check at once, because the later steps would have nothing fitting to
    // look at.
    void symbol(const std::string& name, const json& entry, const Binding& b) {
        std::string kind = entry.value("kind", "clip");
        Library::Kind k = lib_.kind(name);
        if (k == Library::Kind::None) return fail(name, "missing");
        // A kind other than "bitmap" or "sound" is checked as a clip, which is also the default
        // when the entry names none.
        Library::Kind want = kind == "bitmap"  ? Library::Kind::Bitmap
                             : kind == "sound" ? Library::Kind::Sound
                                               : Library::Kind::Clip;
        if (k != want) return fail(name, "is not a " + kind);
        if (want == Library::Kind::Bitmap) {
            // The bitmap is fetched even when the entry gives no size, so one that yields no
            // pixels is still reported.
            auto bd = lib_.bitmap(name);
            if (!bd) return fail(name, "cannot be drawn");
            if (entry.contains("size")) {
                auto size = entry["size"];
                if (bd->width() != size[0].get<int>() || bd->height() != size[1].get<int>())
                    fail(name, "is " + std::to_string(bd->width()) + " x " + std::to_string(bd->height()));
            }
            return;
        }
        // For sounds the matching kind is all that is checked.
        if (want == Library::Kind::Sound) return;
        auto sym = lib_.clipSymbol(name);
        if (!sym) return fail(name, "cannot be built");
        // A wrong class does not end the check: the timeline is still compared below, so both
        // kinds of mismatch show up together.
        if (entry.contains("class") && sym->className != entry["class"].get<std::string>())
            fail(name,
                 "declares class '" + sym->className + "', not '" + entry["class"].get<std::string>() + "'");
        clip(name, *sym, entry, b);
        if (entry.contains("covers")) covers(name, entry["covers"]);
    }

  private:
    void fail(const std::string& where, const std::string& what) { failures_.push_back(where + ": " + what); }

    // Compares one timeline with the expectations of an entry. It serves the top-level symbol and,
    // through children, nested clips as well, so `where` grows into a dotted path and "frames"
    // must mean the total frame count here. The class is left to the callers, and "covers" is
    // looked at for top-level symbols alone.
    void clip(const std::string& where, const ClipSymbol& sym, const json& entry, const Binding& b) {
        const Timeline& tl = *sym.timeline;
        if (entry.contains("frames") && tl.totalFrames != entry["frames"].get<int>())
            fail(where, "has " + std::to_string(tl.totalFrames) + " frames, not " +
                            std::to_string(entry["frames"].get<int>()));
        if (entry.contains("min_frames") && tl.totalFrames < entry["min_frames"].get<int>())
            fail(where, "has " + std::to_string(tl.totalFrames) + " frames, fewer than " +
                            std::to_string(entry["min_frames"].get<int>()));
        // The labels, stops and children lists are optional: a missing one reads as an empty array
        // and its loop does nothing.
        for (const auto& l : entry.value("labels", json::array()))
            if (!tl.frameOf(l.get<std::string>())) fail(where, "has no label '" + l.get<std::string>() + "'");
        // With 20 frames in the timeline, the list [1, "last"] asks for a stop on frames 1 and 20.
        for (const auto& f : entry.value("stops", json::array())) {
            int frame = frameValue(f, tl.totalFrames);
            if (!hasStopAction(sym, frame)) fail(where, "carries no stop on frame " + std::to_string(frame));
        }
        for (const auto& f : entry.value("no_stops", json::array())) {
            int frame = frameValue(f, tl.totalFrames);
            if (hasStopAction(sym, frame)) fail(where, "carries a stop on frame " + std::to_string(frame));
        }
        for (const auto& child : entry.value("children", json::array())) children(where, sym, child, b);
        // Each path listed here must lead to a track that is present and visible on all frames of
        // its clip, so that no keyframe overrides a visibility set from code.
        for (const auto& path : entry.value("fixed_visibility", json::array())) {
            const Timeline::Track* track = nullptr;
            std::shared_ptr<const ClipSymbol> owner;
            // Null spans ask for presence on the whole timeline. resolve has already recorded the
            // reason when it fails, so nothing is added here.
            if (!resolve(where, sym, substitute(path.get<std::string>(), b), nullptr, track, owner)) continue;
            for (const auto& p : track->frames)
                if (p && !p->visible) {
                    // One report per path is enough, so the scan ends at the first hidden frame.
                    fail(where, "keyframes the visibility of " + path.get<std::string>());
                    break;
                }
        }
        if (entry.value("shadow_rule", false)) shadows(where, tl);
    }

    // Checks one child description, which may stand for many children: its path is first expanded
    // into concrete ones, then each is located with resolve, checked for its kind and, where the
    // description asks for more, handed back to clip.
    void children(const std::string& where, const ClipSymbol& sym, const json& child, const Binding& b) {
        std::string path = child.value("path", "");
        std::vector<Binding> expansions;
        // Gives one child for each known stage whose first number lies within "rooms", both ends
        // included; without "rooms" the range is 1 to 1048576. Each copy starts from b, so p and n
        // keep the values of the surrounding entry.
        if (child.value("per", "") == "stage") {
            int first = 1, last = 1 << 20;
            if (child.contains("rooms"))
                first = child["rooms"][0].get<int>(), last = child["rooms"][1].get<int>();
            for (const auto& [key, count] : parts_) {
                auto ws = split(key, '_');
                Binding e = b;
                e.w = std::stoi(ws[0]);
                e.s = std::stoi(ws[1]);
                if (e.w >= first && e.w <= last) expansions.push_back(e);
            }
        } else if (path.find("<p>") != std::string::npos) {
            // The part count belongs to the stage already bound in b. With w = 1, s = 2 and a
            // count of 3 under "1_2", the path is checked for p = 1, 2 and 3. A stage without a
            // count gives no expansions, so nothing is checked.
            auto it = parts_.find(std::to_string(b.w) + "_" + std::to_string(b.s));
            for (int p = 1; it != parts_.end() && p <= it->second; ++p) {
                Binding e = b;
                e.p = p;
                expansions.push_back(e);
            }
        } else {
            expansions.push_back(b);
        }
        for (const auto& e : expansions) {
            std::string concrete = substitute(path, e);
            const Timeline::Track* track = nullptr;
            std::shared_ptr<const ClipSymbol> owner;
            // Stays empty when the description has no "frames", which resolve takes as the whole
            // timeline.
            std::vector<FrameSpan> spans;
            if (child.contains("frames") &&
                !SymbolParser::parseSpans(child["frames"].get<std::string>(), spans)) {
                fail(where, "catalogue: bad frames for " + concrete);
                continue;
            }
            if (!resolve(where, sym, concrete, &spans, track, owner)) continue;
            // The timeline's tracks and the symbol's track infos run in parallel. resolve returns
            // a pointer into the first array, so its index is recovered by comparing addresses and
            // then used on the second.
            const ClipSymbol::TrackInfo* info = nullptr;
            for (std::size_t i = 0; i < owner->timeline->tracks.size(); ++i)
                if (&owner->timeline->tracks[i] == track) info = &owner->tracks[i];
            std::string kind = child.value("kind", "any");
            std::shared_ptr<const ClipSymbol> nested;
            // The kind is asked first, so that a bitmap placed on the track isn't requested as a
            // clip.
            if (info && info->kind == "symbol" && lib_.kind(info->symbol) == Library::Kind::Clip)
                nested = lib_.clipSymbol(info->symbol);
            // An "empty" track passes as a clip although it has no symbol behind it; nested stays
            // null for it.
            bool isClip = nested || (info && info->kind == "empty");
            bool ok = kind == "any" || (kind == "clip" && isClip) ||
                      (kind == "text" && info && (info->kind == "text" || info->kind == "field")) ||
                      (kind == "bitmap" && info && info->kind == "symbol" &&
                       lib_.kind(info->symbol) == Library::Kind::Bitmap);
            if (!ok) fail(where, concrete + " is not a " + kind);
            // These keys look inside the child, so they need a nested clip symbol. Without any of
            // them, presence and kind are enough.
            bool deeper = child.contains("frames_of_clip") || child.contains("min_frames") ||
                          child.contains("labels") || child.contains("stops") || child.contains("no_stops") ||
                          child.contains("children") || child.contains("fixed_visibility") ||
                          child.contains("class") || child.contains("clip_frames");
            if (!deeper) continue;
            // Reached, for example, by an "empty" track with "labels": it satisfies the kind
            // "clip" but has no timeline to compare.
            if (!nested) {
                fail(where, concrete + " is not a clip symbol that can be checked");
                continue;
            }
            // Checked here because clip does not look at the class.
            if (child.contains("class") && nested->className != child["class"].get<std::string>())
                fail(where + "." + concrete, "declares class '" + nested->className + "'");
            // "frames" changes its meaning between the levels: in a child description it lists the
            // frames on which the child is present, while clip reads it as the total frame count.
            // The copy therefore drops it and takes "clip_frames" in its place. Left in, the span
            // text would be read as a number.
            json inner = child;
            inner.erase("frames");
            if (child.contains("clip_frames")) inner["frames"] = child["clip_frames"];
            // Passes on e rather than b, so that placeholders in deeper paths use the numbers this
            // child was expanded with.
            clip(where + "." + concrete, *nested, inner, e);
        }
    }

    // Finds the track at a dotted path; the first name must exist on `spans` (null or empty: every
    // frame), deeper names on every frame of their parent.
    bool resolve(const std::string& where, const ClipSymbol& root, const std::string& path,
                 const std::vector<FrameSpan>* spans, const Timeline::Track*& track,
                 std::shared_ptr<const ClipSymbol>& owner) {
        // For "a.b|c" the first segment names a track of root, and the second a track called b or
        // c inside the clip placed on a.
        auto segments = split(path, '.');
        // Points at root without owning it, so root has to stay alive during the call and for as
        // long as the caller uses owner. Deeper symbols are held by real shared pointers.
        std::shared_ptr<const ClipSymbol> cur(std::shared_ptr<const ClipSymbol>(), &root);
        for (std::size_t i = 0; i < segments.size(); ++i) {
            auto names = split(segments[i], '|');
            const Timeline& tl = *cur->timeline;
            // Alternatives are settled by track order, not by their order in the path: the lowest
            // track that bears one of the names wins.
            int found = -1;
            for (std::size_t k = 0; k < tl.tracks.size() && found < 0; ++k)
                if (std::find(names.begin(), names.end(), tl.tracks[k].name) != names.end()) found = int(k);
            if (found < 0) {
                fail(where, "has no child " + path);
                return false;
            }
            const auto& t = tl.tracks[std::size_t(found)];
            // Frame numbers are 1-based and spans include both ends, so this one covers the whole
            // timeline.
            std::vector<FrameSpan> all{{1, tl.totalFrames}};
            const auto& need = i == 0 && spans && !spans->empty() ? *spans : all;
            // The range test comes before the lookup, because a span may reach past the end: with
            // frames 2 to 4 asked for and a total of 3, frame 4 is reported as absent and never
            // used as an index.
            for (const auto& s : need)
                for (int f = s.first; f <= s.last; ++f)
                    if (f > tl.totalFrames || !t.frames[std::size_t(f - 1)]) {
                        fail(where, path + " is absent on frame " + std::to_string(f));
                        return false;
                    }
            // track points into owner's timeline, so both are handed out together; the caller must
            // keep owner while it uses track.
            if (i + 1 == segments.size()) {
                track = &t;
                owner = cur;
                return true;
            }
            // Only a track that places a symbol can be entered; texts, fields and empty tracks end
            // the search with a failure when the path goes on.
            const auto& info = cur->tracks[std::size_t(found)];
            auto next = info.kind == "symbol" ? lib_.clipSymbol(info.symbol) : nullptr;
            if (!next) {
                fail(where, "cannot look into " + segments[i] + " of " + path);
                return false;
            }
            cur = next;
        }
        // Not reached in practice: split returns at least one segment, and the last one returns
        // from inside the loop.
        return false;
    }

    // Requires each track named "kage_…_2" to have a partner without the "_2", placed at the same
    // x and y on the frames where both are present.
    void shadows(const std::string& where, const Timeline& tl) {
        // Tracks that share a name collapse into one entry, and the last of them is the one
        // compared.
        std::map<std::string, const Timeline::Track*> byName;
        for (const auto& t : tl.tracks) byName[t.name] = &t;
        for (const auto& [name, t] : byName) {
            // The prefix and suffix take 7 characters together, so a longer name has something
            // between them: "kage_a_2" pairs with "kage_a", while "kage_2", where the two overlap,
            // is passed over.
            if (!name.starts_with("kage_") || !name.ends_with("_2") || name.size() <= 7) continue;
            std::string first = name.substr(0, name.size() - 2);
            auto it = byName.find(first);
            if (it == byName.end()) {
                fail(where, name + " without " + first);
                continue;
            }
            // One index reads both tracks, which presumes equally long frame lists. The comparison
            // is exact, without a tolerance, and ends at the first difference.
            for (std::size_t f = 0; f < t->frames.size(); ++f) {
                const auto &a = t->frames[f], &c = it->second->frames[f];
                if (a && c && (a->x != c->x || a->y != c->y)) {
                    fail(where, name + " is not at the position of " + first);
                    break;
                }
            }
        }
    }

    // Makes a real instance and measures it, since the extent of a drawing can't be read from the
    // timeline data used by the other checks.
    void covers(const std::string& name, const json& entry) {
        auto obj = lib_.create(name);
        if (!obj) return fail(name, "cannot be made");
        std::shared_ptr<DisplayObject> target = obj;
        std::string path = entry.value("path", "");
        if (!path.empty())
            for (const auto& seg : split(path, '.')) {
                // A step through something that is not a container ends like a missing name:
                // target becomes null and the path is reported.
                auto c = std::dynamic_pointer_cast<DisplayObjectContainer>(target);
                target = c ? c->getChildByName(seg) : nullptr;
                if (!target) return fail(name, "has no " + path + " to cover the display");
            }
        // Bounds are taken in the coordinates of the created object, so the position and scale of
        // a nested target count.
        Rectangle b = target->getBounds(obj.get());
        // The four numbers are the left, top, right and bottom edges, not a width and height.
        // Bounds may reach beyond them on any side but not fall short: with a left edge of 0,
        // bounds starting at -2 pass and bounds starting at 5 fail.
        auto r = entry["rect"];
        double l = r[0].get<double>(), t = r[1].get<double>(), rr = r[2].get<double>(),
               bb = r[3].get<double>();
        if (b.x > l || b.y > t || b.right() < rr || b.bottom() < bb) {
            std::ostringstream m;
            m << (path.empty() ? "its drawing" : path) << " spans (" << b.x << ", " << b.y << ")-("
              << b.right() << ", " << b.bottom() << "), not the whole (" << l << ", " << t << ")-(" << rr
              << ", " << bb << ")";
            fail(name, m.str());
        }
    }

    Library& lib_;
    const std::map<std::string, int>& parts_;
    std::vector<std::string>& failures_;
};

// Lists the bindings an entry stands for, one per concrete name. names, checkPresence and check
// all go through it, so they agree on the names and their order.
std::vector<Binding> expand(const json& entry, const std::map<std::string, int>& parts) {
    std::vector<Binding> out;
    std::string per = entry.value("per", "");
    auto stageKeys = [&] {
        std::vector<std::pair<int, int>> keys;
        for (const auto& [k, count] : parts) {
            auto ws = split(k, '_');
            keys.emplace_back(std::stoi(ws[0]), std::stoi(ws[1]));
        }
        // The map orders its keys as text, which puts "10_1" before "2_1"; sorting the number
        // pairs puts 2 before 10.
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    if (per == "stage") {
        for (auto [w, s] : stageKeys()) out.push_back({w, s, 0, 0});
    } else if (per == "part") {
        for (auto [w, s] : stageKeys())
            for (int p = 1; p <= parts.at(std::to_string(w) + "_" + std::to_string(s)); ++p)
                out.push_back({w, s, p, 0});
    } else if (per == "room") {
        // Several stages share a first number, and the set leaves one binding for each, in
        // ascending order. s stays 0.
        std::set<int> rooms;
        for (auto [w, s] : stageKeys()) rooms.insert(w);
        for (int w : rooms) out.push_back({w, 0, 0, 0});
    } else {
        // An entry without a known "per" stands for one name, with all numbers 0.
        out.push_back({});
    }
    // Multiplies the bindings by the listed values: 2 stages and n in [1, 2, 3] give 6 names. An
    // empty list leaves none, and the entry then checks nothing.
    if (entry.contains("values") && entry["values"].contains("n")) {
        std::vector<Binding> withN;
        for (const auto& b : out)
            for (const auto& n : entry["values"]["n"]) {
                Binding e = b;
                e.n = n.get<int>();
                withN.push_back(e);
            }
        out = std::move(withN);
    }
    return out;
}

}  // namespace

// Returns null with `error` set when the file can't be opened or parse rejects its text.
std::unique_ptr<Catalogue> Catalogue::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path;
        return nullptr;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return parse(ss.str(), error);
}

// Builds the catalogue or returns null with a message in `error`. The accessors below index into
// the entries without asking whether a key exists, so the name and status of each entry have to be
// established here.
std::unique_ptr<Catalogue> Catalogue::parse(const std::string& text, std::string& error) {
    auto cat = std::unique_ptr<Catalogue>(new Catalogue());
    try {
        cat->doc_ = json::parse(text);
        if (!cat->doc_.contains("entries") || !cat->doc_["entries"].is_array()) {
            error = "catalogue has no entries";
            return nullptr;
        }
        // Stages are optional. Without them parts_ and drawn_ stay empty, so entries expanded per
        // stage, part or room yield no names.
        if (cat->doc_.contains("stages")) {
            const auto& st = cat->doc_["stages"];
            const json parts = st.value("parts", json::object());
            for (const auto& [key, count] : parts.items()) {
                auto ws = split(key, '_');
                // Accepts two non-empty runs of digits, such as "3_12", because expand and
                // children later give both halves to std::stoi.
                if (ws.size() != 2 || ws[0].empty() || ws[1].empty() ||
                    ws[0].find_first_not_of("0123456789") != std::string::npos ||
                    ws[1].find_first_not_of("0123456789") != std::string::npos) {
                    error = "catalogue: bad stage key '" + key + "'";
                    return nullptr;
                }
                cat->parts_[key] = count.get<int>();
            }
            const json drawn = st.value("drawn", json::array());
            for (const auto& d : drawn) cat->drawn_.push_back(d.get<std::string>());
        }
        for (const auto& e : cat->doc_["entries"]) {
            if (!e.contains("name") && !e.contains("pattern")) {
                error = "catalogue: an entry has neither name nor pattern";
                return nullptr;
            }
            // A missing status reads as empty text and is rejected like an unknown one.
            std::string status = e.value("status", "");
            if (status != "required" && status != "pending" && status != "optional" && status != "stage") {
                error = "catalogue: entry " + e.value("name", e.value("pattern", "")) + " has status '" +
                        status + "'";
                return nullptr;
            }
        }
    } catch (const json::exception& ex) {
        // Covers broken JSON and also values of the wrong type met above, such as a part count
        // given as text.
        error = std::string("catalogue: ") + ex.what();
        return nullptr;
    }
    return cat;
}

// Gives each concrete name with its effective status. "stage" never appears in the result: it
// becomes "required" when the stage's key is in drawn_ and "pending" otherwise.
std::vector<std::pair<std::string, std::string>> Catalogue::names() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& e : doc_["entries"]) {
        std::string pattern =
            e.contains("name") ? e["name"].get<std::string>() : e["pattern"].get<std::string>();
        std::string status = e["status"].get<std::string>();
        for (const auto& b : expand(e, parts_)) {
            std::string st = status;
            if (status == "stage") {
                std::string key = std::to_string(b.w) + "_" + std::to_string(b.s);
                st = std::find(drawn_.begin(), drawn_.end(), key) != drawn_.end() ? "required" : "pending";
            }
            out.emplace_back(substitute(pattern, b), st);
        }
    }
    return out;
}

// A lighter pass than check: it builds no symbols and looks at existence and kind alone, for
// required names and those of drawn stages. Optional and pending names are left out.
std::vector<std::string> Catalogue::checkPresence(Library& library) const {
    std::vector<std::string> failures;
    std::set<std::string> sourcesSeen;
    for (const auto& e : doc_["entries"]) {
        const std::string pattern =
            e.contains("name") ? e["name"].get<std::string>() : e["pattern"].get<std::string>();
        const std::string status = e["status"].get<std::string>();
        if (status != "required" && status != "stage") continue;
        const std::string kind = e.value("kind", "clip");
        const Library::Kind want = kind == "bitmap"  ? Library::Kind::Bitmap
                                   : kind == "sound" ? Library::Kind::Sound
                                                     : Library::Kind::Clip;
        for (const auto& b : expand(e, parts_)) {
            if (status == "stage") {
                const std::string key = std::to_string(b.w) + "_" + std::to_string(b.s);
                if (std::find(drawn_.begin(), drawn_.end(), key) == drawn_.end()) continue;
            }
            const std::string name = substitute(pattern, b);
            // Names a symbol source builds from a file when first used: here only the file's
            // presence is checked, once per file.
            if (auto* source = library.symbolSource(name)) {
                const std::string file = source->sourceFile(name);
                // Many names can come from one file, so the first one settles it and the rest are
                // skipped. These names also skip the kind test below.
                if (!sourcesSeen.insert(file).second) continue;
                if (!source->hasSourceFile(name)) failures.push_back(file + ": missing");
                continue;
            }
            const Library::Kind k = library.kind(name);
            if (k == Library::Kind::None)
                failures.push_back(name + ": missing");
            else if (k != want)
                failures.push_back(name + ": is not a " + kind);
        }
    }
    return failures;
}

// Sorts the names into three groups: required ones are checked in full, optional ones only if the
// library has them, and pending ones are merely counted and looked up, so their content can't
// cause a failure.
Catalogue::Report Catalogue::check(Library& library) const {
    Report report;
    Checker checker(library, parts_, report.failures);
    for (const auto& e : doc_["entries"]) {
        std::string pattern =
            e.contains("name") ? e["name"].get<std::string>() : e["pattern"].get<std::string>();
        std::string status = e["status"].get<std::string>();
        int pending = 0, total = 0, present = 0;
        for (const auto& b : expand(e, parts_)) {
            std::string name = substitute(pattern, b);
            std::string st = status;
            if (status == "stage") {
                std::string key = std::to_string(b.w) + "_" + std::to_string(b.s);
                st = std::find(drawn_.begin(), drawn_.end(), key) != drawn_.end() ? "required" : "pending";
            }
            ++total;
            if (st == "required") {
                ++report.requiredNames;
                checker.symbol(name, e, b);
            } else if (st == "optional") {
                if (library.has(name)) checker.symbol(name, e, b);
            } else {
                ++pending;
                ++report.pendingNames;
                // A pending name that already exists is listed as ready to be made required.
                if (library.has(name)) {
                    report.readyToRequire.push_back(name);
                    ++present;
                }
            }
        }
        // Sums up an entry in one line instead of one per name. With 5 names, 3 pending and 1 of
        // those present, a clip pattern x gives "x (clip): 3 of 5, 1 present"; a single name that
        // is present gives "x (clip), present".
        if (pending) {
            std::string line = pattern + " (" + e.value("kind", "clip") + ")";
            if (total > 1) line += ": " + std::to_string(pending) + " of " + std::to_string(total);
            if (present) line += total > 1 ? ", " + std::to_string(present) + " present" : ", present";
            report.pending.push_back(line);
        }
    }
    return report;
}

}  // namespace platform
