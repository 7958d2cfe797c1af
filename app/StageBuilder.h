#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/StageArtwork.h"
#include "platform/library/SymbolSource.h"

namespace platform {
class Library;
}

// Finds and builds the per-stage symbols: a name such as "parts_3_5_12", "anser_3_5",
// "runner_3_5", "clear_3_5", "view_3_5_2" or "hako_3_5_1" (plain decimals, no leading zeros)
// belongs to stage (3, 5), whose drawing is <stagesDir>/3_5.svg. A stage is built on the first
// lookup of any of its names and kept (see StageArtwork for the drawing convention and what is
// built); a box of a stage not built yet is made on its own when its pixels are first needed.
//
// The builder is the artwork library's symbol source for these names: every library of the game
// gets one on its assets folder's stages/ (registerDefault(), run when the game's code is loaded).
class StageBuilder : public platform::SymbolSource {
  public:
    // The name prefixes the builder is registered under.
    static const std::vector<std::string>& prefixes();
    // Registers a builder on <assets>/stages with every library made from now on (once).
    static void registerDefault();
    // The builder registered with the library; one on its assets folder's stages/ is registered now
    // when it has none.
    static StageBuilder& of(platform::Library& library);

    struct Name {
        enum class Kind { Part, Outline, Strip, Finished, View, Box };
        Kind kind;
        int world = 0, stage = 0, number = 0;  // number: part, view or box number
    };
    static std::optional<Name> parseName(const std::string& name);
    // A number as written in symbol names and drawing ids: plain decimal, no sign, no leading zero,
    // at most six digits.
    static bool parsePlainInt(const std::string& s, int& out);

    explicit StageBuilder(std::string stagesDir);

    std::string drawingPath(int world, int stage) const;
    bool hasDrawing(int world, int stage) const;
    // Null when the stage has no drawing or its drawing cannot be built (logged once).
    std::shared_ptr<StageArtwork> stage(int world, int stage);
    // Builds the stages of rooms firstWorld..lastWorld not built yet, side by side on the band
    // threads, running `also` on each (on its thread): for the house view, which shows every
    // room's pictures at once.
    static constexpr int kWorlds = 12, kStagesPerWorld = 5;
    void prefetch(int firstWorld, int lastWorld, const std::function<void(StageArtwork&)>& also = {});
    // Lets go of the part pictures (StageArtwork::releasePictures) of every built stage but `keep`
    // (world, stage): for stages no longer shown. Returns the bytes let go.
    std::size_t releasePictures(std::pair<int, int> keep);
    // Lets go of every built stage's house-view box pictures (StageArtwork::releaseViewPictures):
    // for when the house view is gone. Returns the bytes let go.
    std::size_t releaseViewPictures();
    // Why the stage could not be built ("" when it was, or was never tried).
    std::string error(int world, int stage) const;
    // Stages with a drawing in the folder, sorted.
    std::vector<std::pair<int, int>> drawnStages() const;

    // The symbol source.
    bool claims(const std::string& name) const override;
    platform::SymbolKind kind(const std::string& name) override;
    std::shared_ptr<const platform::ClipSymbol> clip(const std::string& name) override;
    std::shared_ptr<platform::BitmapData> bitmap(const std::string& name) override;
    std::string sourceFile(const std::string& name) const override;
    bool hasSourceFile(const std::string& name) const override;

  private:
    std::string dir_;
    std::map<std::pair<int, int>, std::shared_ptr<StageArtwork>> built_;
    std::map<std::pair<int, int>, std::string> errors_;
};
