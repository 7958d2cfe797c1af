#pragma once
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/Point.h"
#include "platform/display/Rectangle.h"
#include "platform/library/ClipSymbol.h"
#include "platform/library/SvgDocument.h"

// Every per-stage symbol of one stage, derived from its drawing assets/stages/<w>_<s>.svg.
//
// Drawing convention (assets/stages/README.md has the author's version):
// - The SVG's user units are design pixels. The user-space point (0, 0) is the object's reference
//   point: its standing point, the bottom centre of the finished object. Nothing of the object is
//   drawn below y = 0, so that the still image, bottom-centred by the house view, and the
//   finished-object clip, placed at its origin, coincide.
// - Each part p (1..N, plain decimal) is one top-level <g id="part_<p>">, drawn in place, in the
//   finished object's back-to-front order (document order is stacking order).
// - Optional top-level <g id="backdrop">: the backdrop `_haikei` behind the finished object.
// - Optional attributes on a part group: data-img="<r>" (the part shows part r's image, an exact
//   copy moved by whole pixels) and data-anim="wiggle|bob|spin|pop" (its motion in the
//   finished-object clip). Optional on the root: data-tray-order="<p> <p> ..." (the tray's order,
//   default 1..N).
// - Everything else at top level (defs, guides) is ignored.
//
// What is built, in design pixels:
// - parts_<w>_<s>_<p>: the part rasterised at 1:1 over a whole-pixel rectangle of even width and
//   height padded by a pixel, so its centre is a whole point: the slot position.
// - anser_<w>_<s>: outline clip, origin at the reference point. `_base` (the empty-slot shadows:
//   `slot_k` silhouettes, each exactly under its part: the part's alpha eroded by a pixel, so a
//   placed opaque part covers its shadow completely), then `ans_k` in stacking order, each at the
//   slot centre holding the part bitmap at (-w/2, -h/2).
// - runner_<w>_<s>: tray strip, origin at its left end on the parts' centre line; a full-length
//   hit-testable band and `parts_k` at 120 px intervals (70 px margins), the image reduced to fit
//   100 x 100.
// - clear_<w>_<s>: finished-object clip (kFinishedFrames frames): frame 1 the parts at rest over
//   `_haikei`, then a hop of the whole object (and each part's own motion), the last frame at rest
//   with a stop.
// - view_<w>_<s>_1/2/3: closed box, open box (kViewW x kViewH), and the finished object's still
//   image (bottom centre = reference point). hako_<w>_<s>_1/2: locked and unlocked box
//   (kBoxW x kBoxH, one outline for all stages). Made on first request.
class StageArtwork : public std::enable_shared_from_this<StageArtwork> {
  public:
    static constexpr int kTrayCell = 120, kTrayMargin = 70, kTrayFit = 100;
    static constexpr double kBandTop = -58, kBandHeight = 110;
    static constexpr int kFinishedFrames = 40;
    static constexpr int kViewW = 228, kViewH = 172, kBoxW = 104, kBoxH = 92;

    // Null and `error` when the drawing has no usable parts.
    static std::shared_ptr<StageArtwork> build(const std::shared_ptr<const platform::SvgDocument>& drawing,
                                               int world, int stage, std::string& error);

    int world() const { return world_; }
    int stage() const { return stage_; }
    int partCount() const { return int(parts_.size()); }
    // Problems that did not stop the build (logged too).
    const std::vector<std::string>& warnings() const { return warnings_; }

    // Part p, 1..N (null / zero outside).
    std::shared_ptr<platform::BitmapData> partBitmap(int p) const;
    // Slot centre of part p in the object's coordinates.
    platform::Point slotCenter(int p) const;
    // The part whose image part p shows (p itself unless data-img says otherwise).
    int imageOf(int p) const;
    // Part numbers back to front.
    const std::vector<int>& stackOrder() const { return stack_; }
    const std::vector<int>& trayOrder() const { return tray_; }
    // Bounds of the finished object (parts only) in the object's coordinates.
    platform::Rectangle objectBounds() const { return objectBounds_; }

    // Built symbols by name ("parts_1_2_3", "anser_1_2", "view_1_2_3", ...); null when the name is
    // not one of this stage's.
    std::shared_ptr<platform::BitmapData> bitmap(const std::string& name);
    std::shared_ptr<const platform::ClipSymbol> clip(const std::string& name);
    std::vector<std::string> names() const;

    std::shared_ptr<const platform::ClipSymbol> outline() const { return outline_; }
    std::shared_ptr<const platform::ClipSymbol> strip() const { return strip_; }
    // Built on first request (the house view builds every stage and plays none).
    std::shared_ptr<const platform::ClipSymbol> finished();
    std::shared_ptr<platform::BitmapData> view(int n);
    std::shared_ptr<platform::BitmapData> box(int n);

    // Lets go of the part pictures, their shadows and tray images, for a stage no longer shown:
    // they are made again, the same, when next needed (every clip and bitmap handed out stays
    // valid). The house-view pictures and the boxes stay. Returns the bytes let go. The drawing's
    // parsed form goes too (it is read again from its text when the backdrop is next drawn), and
    // so do the parts' recordings (made again, the same, with the pictures).
    std::size_t releasePictures();
    // Lets go of the house view's pictures (view 1, 2 and 3), for when the house view is gone: they
    // are made again, the same, in place, by view(n) or when next drawn (every holder of one keeps
    // a valid bitmap). Returns the bytes let go.
    std::size_t releaseViewPictures();

  private:
    struct Part {
        int number = 0;
        int image = 0;  // the part whose pixels it shows
        std::string anim;
        platform::Rectangle rect;  // whole-pixel rectangle of its bitmap in object coordinates
        std::shared_ptr<platform::BitmapData> bitmap, shadow, tray;  // made when first needed
    };

    using Recordings = std::vector<platform::SvgDocument::Recording>;
    // The drawing and its parts' recordings (index p - 1), shared with the part pictures' makers.
    struct Source;

    void buildOutline();
    void buildStrip();
    void buildFinished();
    std::shared_ptr<platform::BitmapData> stillImage();
    std::shared_ptr<platform::BitmapData> paintStill() const;
    // The parts' recordings: the build's while they are held, else recorded again (and let go when
    // the last holder is done with them).
    std::shared_ptr<const Recordings> recordings() const;
    // Lets go of the build's recordings.
    void releaseRecordings();
    // The view picture n kept so far (null: none yet), read under the lock.
    std::shared_ptr<platform::BitmapData> keptView(int n) const;
    // House-view picture n (1 closed box, 2 open box, 3 the still image), painted anew; a box from
    // the kept still image when `keptStill` and there is one.
    std::shared_ptr<platform::BitmapData> paintView(int n, bool keptStill) const;
    // Makes the deferred shadows and tray images (first asked for with the outline or the strip).
    void makeTrayImages();
    std::string key() const { return std::to_string(world_) + "_" + std::to_string(stage_); }

    int world_ = 0, stage_ = 0;
    std::vector<Part> parts_;  // index p - 1
    std::vector<int> stack_, tray_;
    platform::Rectangle objectBounds_;
    std::vector<std::string> warnings_;
    std::shared_ptr<const platform::ClipSymbol> outline_, strip_, finished_;
    std::shared_ptr<const platform::SvgDocument> backdrop_;  // the drawing, when it has a backdrop
    std::shared_ptr<Source> source_;
    // The build's recordings, kept until the first picture made from them is made (the house view
    // builds a room's stages a step before it paints their pictures): recorded again, the same,
    // whenever pictures are made later.
    std::shared_ptr<const Recordings> held_;
    std::map<int, std::shared_ptr<platform::BitmapData>> views_, boxes_;
    std::atomic<bool> trayImagesMade_ = false;  // read on any thread
    // Guards views_ and held_ (a view picture can be made again on any thread).
    mutable std::mutex remakeMutex_;
};
