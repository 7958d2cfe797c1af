/*
 * Resolves symbol names to per-stage artwork and keeps what has been built. A name is split and
 * checked by parseName, its world and stage select a drawing path, and stage() builds that drawing
 * once and stores the outcome in built_, with failure texts in errors_. Neither map has a lock
 * here: parallel work in prefetch goes into separate result slots, and the calling thread copies
 * them into the maps afterwards. Box pictures of unbuilt stages bypass the maps, and view pictures
 * trigger prefetch of the other stages.
 */
#include "app/StageBuilder.h"

#include <algorithm>
#include <filesystem>

#include "app/RenderThreads.h"
#include "platform/core/Log.h"
#include "platform/display/BitmapData.h"
#include "platform/library/Library.h"
#include "platform/library/SvgDocument.h"

namespace {

// Empty pieces are kept: "view__5" gives "view", "" and "5", and a trailing underscore gives a
// last empty piece. parsePlainInt rejects those, so a stray underscore makes a name invalid
// instead of being skipped over.
std::vector<std::string> splitUnderscore(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        auto u = s.find('_', start);
        out.push_back(s.substr(start, u == std::string::npos ? std::string::npos : u - start));
        if (u == std::string::npos) return out;
        start = u + 1;
    }
}

}  // namespace

// Accepts one spelling per number, so two different names cannot lead to the same stage. The
// result is 1 to 999999: a first digit of 0 is refused, "0" included, and the length limit keeps v
// from overflowing. `out` is written only on success.
bool StageBuilder::parsePlainInt(const std::string& s, int& out) {
    if (s.empty() || s.size() > 6 || s[0] == '0') return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

std::optional<StageBuilder::Name> StageBuilder::parseName(const std::string& name) {
    auto parts = splitUnderscore(name);
    if (parts.size() < 3) return std::nullopt;
    struct Pattern {
        const char* prefix;
        Name::Kind kind;
        bool numbered;
    };
    static const Pattern patterns[] = {
        {"parts", Name::Kind::Part, true},    {"anser", Name::Kind::Outline, false},
        {"runner", Name::Kind::Strip, false}, {"clear", Name::Kind::Finished, false},
        {"view", Name::Kind::View, true},     {"hako", Name::Kind::Box, true}};
    for (const auto& p : patterns) {
        // Prefix and piece count must both fit: "view_3_5_2" has four pieces and matches, while
        // "view_3_5" matches no row and falls through to nullopt.
        if (parts[0] != p.prefix || parts.size() != (p.numbered ? 4u : 3u)) continue;
        Name n{p.kind};
        if (!StageBuilder::parsePlainInt(parts[1], n.world) ||
            !StageBuilder::parsePlainInt(parts[2], n.stage))
            return std::nullopt;
        // Only the spelling is checked here, not the range: "hako_3_5_9" parses, and kind() and
        // bitmap() turn the number down.
        if (p.numbered && !StageBuilder::parsePlainInt(parts[3], n.number)) return std::nullopt;
        return n;
    }
    return std::nullopt;
}

StageBuilder::StageBuilder(std::string stagesDir) : dir_(std::move(stagesDir)) {}

std::string StageBuilder::drawingPath(int world, int stage) const {
    return dir_ + "/" + std::to_string(world) + "_" + std::to_string(stage) + ".svg";
}

bool StageBuilder::hasDrawing(int world, int stage) const {
    // With the error code overload, a file system error counts as no drawing instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(drawingPath(world, stage), ec);
}

// A null result is cached like a good one, so a missing or unusable drawing is tried once and not
// looked for again by later calls. A missing drawing leaves no entry in errors_; a failed build
// does.
std::shared_ptr<StageArtwork> StageBuilder::stage(int world, int stage) {
    auto key = std::make_pair(world, stage);
    auto it = built_.find(key);
    if (it != built_.end()) return it->second;
    std::shared_ptr<StageArtwork> art;
    if (hasDrawing(world, stage)) {
        std::string error;
        art = StageArtwork::build(platform::SvgDocument::fromFile(drawingPath(world, stage)), world, stage,
                                  error);
        if (!art) {
            errors_[key] = error;
            platform::log("library: stage " + std::to_string(world) + "_" + std::to_string(stage) + ": " +
                          error);
        }
    }
    built_[key] = art;
    return art;
}

void StageBuilder::prefetch(int firstWorld, int lastWorld, const std::function<void(StageArtwork&)>& also) {
    // The rooms' stages not built yet, each built (and `also` run on it) on a thread of its own:
    // every stage has its own drawing, so they share nothing.
    std::vector<std::pair<int, int>> todo;
    for (int w = firstWorld; w <= lastWorld; ++w)
        for (int s = 1; s <= kStagesPerWorld; ++s)
            if (!built_.count({w, s}) && hasDrawing(w, s)) todo.emplace_back(w, s);
    // A lone stage is left for stage() to build on demand. `also` is then not run for it, nor is
    // it run for stages that were already built, so callers cannot count on it having reached
    // every stage.
    if (todo.size() < 2) return;
    struct Result {
        std::shared_ptr<StageArtwork> art;
        std::string error;
    };
    // Sized before the threads start, so each one writes to its own element and the vector never
    // reallocates under them.
    std::vector<Result> results(todo.size());
    onRenderThreads(int(todo.size()), [&](int i) {
        Result& r = results[std::size_t(i)];
        auto [w, s] = todo[std::size_t(i)];
        r.art = StageArtwork::build(platform::SvgDocument::fromFile(drawingPath(w, s)), w, s, r.error);
        // Runs before the artwork is entered in built_, which is why the callback receives it by
        // reference.
        if (r.art && also) also(*r.art);
    });
    for (std::size_t i = 0; i < todo.size(); ++i) {
        const auto& key = todo[i];
        if (!results[i].art) {
            errors_[key] = results[i].error;
            platform::log("library: stage " + std::to_string(key.first) + "_" + std::to_string(key.second) +
                          ": " + results[i].error);
        }
        built_[key] = results[i].art;
    }
}

// Entries can be null for stages that failed, hence the check. A `keep` that matches no built
// stage spares none.
std::size_t StageBuilder::releasePictures(std::pair<int, int> keep) {
    std::size_t bytes = 0;
    for (const auto& [key, art] : built_)
        if (art && key != keep) bytes += art->releasePictures();
    return bytes;
}

std::size_t StageBuilder::releaseViewPictures() {
    std::size_t bytes = 0;
    for (const auto& [key, art] : built_)
        if (art) bytes += art->releaseViewPictures();
    return bytes;
}

std::string StageBuilder::error(int world, int stage) const {
    auto it = errors_.find({world, stage});
    return it == errors_.end() ? std::string() : it->second;
}

std::vector<std::pair<int, int>> StageBuilder::drawnStages() const {
    std::vector<std::pair<int, int>> out;
    std::error_code ec;
    // If the folder cannot be opened, the iterator starts at its end and the list comes back
    // empty.
    for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
        if (entry.path().extension() != ".svg") continue;
        auto parts = splitUnderscore(entry.path().stem().string());
        int w = 0, s = 0;
        // Files such as "03_5.svg" are passed over, since drawingPath would never produce that
        // name.
        if (parts.size() == 2 && StageBuilder::parsePlainInt(parts[0], w) &&
            StageBuilder::parsePlainInt(parts[1], s))
            out.emplace_back(w, s);
    }
    // Directory order is unspecified. The pairs compare as numbers, so (2, 1) comes before (10,
    // 1).
    std::sort(out.begin(), out.end());
    return out;
}

// The same prefixes as the patterns in parseName, each with its underscore; a new kind of symbol
// has to be added in both places.
const std::vector<std::string>& StageBuilder::prefixes() {
    static const std::vector<std::string> list = {"parts_", "anser_", "runner_", "clear_", "view_", "hako_"};
    return list;
}

void StageBuilder::registerDefault() {
    // The static's initialiser runs once however often the function is called, so the source is
    // not registered twice.
    static const bool registered = [] {
        platform::Library::addDefaultSymbolSource(prefixes(), [](const std::string& assetsDir) {
            return std::make_shared<StageBuilder>(assetsDir + "/stages");
        });
        return true;
    }();
    (void)registered;
}

StageBuilder& StageBuilder::of(platform::Library& library) {
    if (auto builder = library.findSymbolSource<StageBuilder>()) return *builder;
    auto builder = std::make_shared<StageBuilder>(library.assetsDir() + "/stages");
    library.addSymbolSource(prefixes(), builder);
    // The local pointer ends here, so the reference relies on the library holding its own share of
    // the builder.
    return *builder;
}

// Judges the spelling alone: a well-formed name is claimed even if its stage has no drawing, and
// kind() then answers None.
bool StageBuilder::claims(const std::string& name) const {
    return parseName(name).has_value();
}

// Asking for the kind builds the stage, because the valid part numbers are known only from the
// drawing.
platform::SymbolKind StageBuilder::kind(const std::string& name) {
    auto n = parseName(name);
    if (!n) return platform::SymbolKind::None;
    auto art = stage(n->world, n->stage);
    if (!art) return platform::SymbolKind::None;
    using K = Name::Kind;
    switch (n->kind) {
        case K::Part:
            if (n->number < 1 || n->number > art->partCount()) return platform::SymbolKind::None;
            return platform::SymbolKind::Bitmap;
        case K::View:
            return n->number >= 1 && n->number <= 3 ? platform::SymbolKind::Bitmap
                                                    : platform::SymbolKind::None;
        case K::Box:
            return n->number >= 1 && n->number <= 2 ? platform::SymbolKind::Bitmap
                                                    : platform::SymbolKind::None;
        default:
            return platform::SymbolKind::Clip;
    }
}

std::shared_ptr<const platform::ClipSymbol> StageBuilder::clip(const std::string& name) {
    auto n = parseName(name);
    auto art = n ? stage(n->world, n->stage) : nullptr;
    return art ? art->clip(name) : nullptr;
}

std::shared_ptr<platform::BitmapData> StageBuilder::bitmap(const std::string& name) {
    auto n = parseName(name);
    if (n && n->kind == Name::Kind::Box && !built_.count({n->world, n->stage})) {
        // A box of a stage not built: made from the stage's drawing when its pixels are first
        // needed, sharing nothing (on any thread), so that the selection screen can hand out all
        // sixty boxes at once and have them made a few at a time.
        if ((n->number != 1 && n->number != 2) || !hasDrawing(n->world, n->stage)) return nullptr;
        const int world = n->world, stage = n->stage, number = n->number;
        return platform::BitmapData::deferred(
            StageArtwork::kBoxW, StageArtwork::kBoxH, true,
            [path = drawingPath(world, stage), world, stage, number](std::vector<std::uint32_t>& pixels) {
                std::string error;
                auto art = StageArtwork::build(platform::SvgDocument::fromFile(path), world, stage, error);
                auto box = art ? art->box(number) : nullptr;
                // The pixels are replaced only by a box of the same pixel count (104 x 92 = 9568);
                // otherwise they stay as they came and the reason is logged.
                if (box && box->pixels().size() == pixels.size())
                    pixels = box->pixels();
                else
                    platform::log("library: stage " + std::to_string(world) + "_" + std::to_string(stage) +
                                  ": " + (error.empty() ? "no box" : error));
            });
    }
    if (n && n->kind == Name::Kind::View) {
        // A house-view picture: the house view shows every room's pictures, so the other stages
        // are built (with the same picture) alongside.
        const int number = n->number;
        // Up to 12 x 5 = 60 stages are built here. Painting the view in the callback puts that
        // work on the threads too; stages already built are skipped, and the requested one gets
        // its picture through the lookup below.
        prefetch(1, kWorlds, [number](StageArtwork& art) { art.view(number); });
    }
    auto art = n ? stage(n->world, n->stage) : nullptr;
    return art ? art->bitmap(name) : nullptr;
}

// Gives the path whether or not the file exists; hasSourceFile() tells the two cases apart.
std::string StageBuilder::sourceFile(const std::string& name) const {
    auto n = parseName(name);
    return n ? drawingPath(n->world, n->stage) : std::string();
}

bool StageBuilder::hasSourceFile(const std::string& name) const {
    auto n = parseName(name);
    return n && hasDrawing(n->world, n->stage);
}
