/*
 * Finds the drawings named <world>_<stage>.svg in one directory and keeps the artwork built from
 * them. stage() builds one on demand, prefetch() builds a world's missing ones in parallel, and
 * both fill the same cache and the error texts that error() returns. These maps are changed
 * without a lock, so calls on one builder must not overlap. The parsing helpers split symbol names
 * and file names into their numbers.
 */
#include "platform/library/StageBuilder.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/render/BandRenderer.h"

namespace platform {
namespace {

// Empty pieces are kept: "a__b" gives "a", "" and "b", so a doubled underscore changes the count
// or fails as a number later.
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

bool StageBuilder::parsePlainInt(const std::string& s, int& out) {
    // Refusing a leading zero gives each number a single spelling and rules out 0 itself. Six
    // digits reach 999999 at most, which fits an int.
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
        // The count of pieces must match too: "view_2_5_1" gives world 2, stage 5, number 1, while
        // "view_2_5" matches nothing.
        if (parts[0] != p.prefix || parts.size() != (p.numbered ? 4u : 3u)) continue;
        Name n{p.kind};
        // The prefixes all differ, so once one has matched, a bad number ends the search.
        if (!StageBuilder::parsePlainInt(parts[1], n.world) ||
            !StageBuilder::parsePlainInt(parts[2], n.stage))
            return std::nullopt;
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
    std::error_code ec;
    // With the error code, a failed file check gives false instead of throwing.
    return std::filesystem::is_regular_file(drawingPath(world, stage), ec);
}

std::shared_ptr<StageArtwork> StageBuilder::stage(int world, int stage) {
    auto key = std::make_pair(world, stage);
    auto it = built_.find(key);
    // A null entry counts as built, so a stage that is absent or failed is not tried again.
    if (it != built_.end()) return it->second;
    std::shared_ptr<StageArtwork> art;
    if (hasDrawing(world, stage)) {
        std::string error;
        art = StageArtwork::build(SvgDocument::fromFile(drawingPath(world, stage)), world, stage, error);
        if (!art) {
            errors_[key] = error;
            log("library: stage " + std::to_string(world) + "_" + std::to_string(stage) + ": " + error);
        }
    }
    built_[key] = art;
    return art;
}

void StageBuilder::prefetch(int world, const std::function<void(StageArtwork&)>& also) {
    // The room's stages not built yet, each built (and `also` run on it) on a thread of its own:
    // every stage has its own drawing, so they share nothing.
    std::vector<int> todo;
    for (int s = 1; s <= kStagesPerWorld; ++s)
        if (!built_.count({world, s}) && hasDrawing(world, s)) todo.push_back(s);
    // A single stage gains nothing from threads and is left for stage() to build; `also` is not
    // run for it.
    if (todo.size() < 2) return;
    struct Result {
        std::shared_ptr<StageArtwork> art;
        std::string error;
    };
    // Sized before the threads start, so each task writes to its own slot and needs no lock.
    std::vector<Result> results(todo.size());
    BandRenderer::parallelFor(int(todo.size()), [&](int i) {
        Result& r = results[std::size_t(i)];
        r.art = StageArtwork::build(SvgDocument::fromFile(drawingPath(world, todo[std::size_t(i)])), world,
                                    todo[std::size_t(i)], r.error);
        // Runs on the worker thread, so `also` must cope with running for several stages at once.
        if (r.art && also) also(*r.art);
    });
    // The shared maps are filled here on the calling thread, after the parallel work. Failures are
    // stored as null, as in stage().
    for (std::size_t i = 0; i < todo.size(); ++i) {
        auto key = std::make_pair(world, todo[i]);
        if (!results[i].art) {
            errors_[key] = results[i].error;
            log("library: stage " + std::to_string(world) + "_" + std::to_string(todo[i]) + ": " +
                results[i].error);
        }
        built_[key] = results[i].art;
    }
}

std::string StageBuilder::error(int world, int stage) const {
    auto it = errors_.find({world, stage});
    return it == errors_.end() ? std::string() : it->second;
}

std::vector<std::pair<int, int>> StageBuilder::drawnStages() const {
    std::vector<std::pair<int, int>> out;
    std::error_code ec;
    // A directory that cannot be opened gives an empty loop.
    for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
        if (entry.path().extension() != ".svg") continue;
        auto parts = splitUnderscore(entry.path().stem().string());
        int w = 0, s = 0;
        // "1_2.svg" is listed as (1, 2); "01_2.svg" is passed over for its leading zero.
        if (parts.size() == 2 && StageBuilder::parsePlainInt(parts[0], w) &&
            StageBuilder::parsePlainInt(parts[1], s))
            out.emplace_back(w, s);
    }
    // Directory order is unspecified. Sorting the number pairs puts world 2 before world 10, which
    // sorting file names would not.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace platform
