#pragma once
#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/BitmapData.h"
#include "platform/display/Rectangle.h"

typedef struct _RsvgHandle RsvgHandle;

namespace platform {

// One parsed SVG file, drawn with librsvg in its own user units: the point (x, y) of the SVG's
// user space is (x, y) in the cairo space the caller sets up, whatever the width/height attributes
// say (the viewBox is mapped onto itself). Elements are addressed by id without the leading '#';
// "" means the whole document. librsvg handles are not safe to use from several threads at once, so
// every call borrows a handle of its own: calls from several threads run side by side, each extra
// handle parsed from the text when all are busy (and kept for later calls). A big document's extra
// handles can be parsed ahead, one at a time (so that a render drawing it on many threads parses
// nothing), and freed again when it is no longer drawn; a document put away frees all of them.
//
// A parsed handle takes some twenty times its text in memory, or more. So a big document's elements that
// stand alone (children of the root that refer to nothing outside themselves) are drawn with
// handles of their own, parsed from a text holding only the root and that element: each a fraction
// of a whole handle, drawing the same pixels. Every handle count below is per element for those
// (the `id` arguments) and for the whole document otherwise.
class SvgDocument {
  public:
    // Null (and logs) when the file is missing or not valid SVG.
    static std::shared_ptr<SvgDocument> fromFile(const std::string& path);
    static std::shared_ptr<SvgDocument> fromData(std::string_view data, const std::string& name);
    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    const std::string& name() const { return name_; }
    // The source text (the stage builder scans it for its own attributes).
    const std::string& text() const { return text_; }
    // viewBox (or 0, 0, width, height when there is none).
    Rectangle viewBox() const { return viewBox_; }

    // The element's drawing operations, recorded once, and their painted extent (strokes included;
    // whole units, rounded out) in user units. librsvg's own geometry queries are not used: they
    // stretch the extent of stroked paths to the user-space origin.
    struct Recording {
        std::shared_ptr<cairo_surface_t> surface;  // null when the element is missing
        Rectangle ink;                             // empty when it paints nothing
    };
    Recording record(const std::string& id) const;

    bool hasElement(const std::string& id) const;
    // Painted extent of the element in user units; empty when there is none. Worked out once per
    // element (a pass through librsvg) and kept.
    Rectangle inkBounds(const std::string& id) const;
    // Whether inkBounds(id) has been worked out already.
    bool hasInkBounds(const std::string& id) const;
    // Paints the element in user units into cr. False (and logs) on failure.
    bool render(cairo_t* cr, const std::string& id) const;

    // Rasterises `area` (user units) of the element at `scale` pixels per unit into a new straight
    // ARGB bitmap of ceil(area * scale) pixels.
    std::shared_ptr<BitmapData> rasterize(const std::string& id, const Rectangle& area,
                                          double scale = 1) const;
    // The same, made when its pixels are first needed (see BitmapData::deferred).
    static std::shared_ptr<BitmapData> rasterizeLater(std::shared_ptr<const SvgDocument> doc,
                                                      const std::string& id, const Rectangle& area,
                                                      double scale = 1);
    // The same from a recording (no second pass through librsvg) into `pixels` (resized to
    // ceil(area * scale)). A recording is replayed by one thread at a time (cairo builds its index
    // on the first replay).
    static void paintRecording(const Recording& recording, const Rectangle& area, double scale,
                               std::vector<std::uint32_t>& pixels);

    // Documents of at least this much text draw their standalone elements with handles of their own.
    static constexpr std::size_t kBigDocumentText = 64 * 1024;

    // Parses one more handle for drawing `id` when fewer than `count` exist; true once `count`
    // exist. Safe while other threads draw the document.
    bool prepareHandle(std::size_t count, const std::string& id = "") const;
    std::size_t handleCount(const std::string& id = "") const;
    // Whether `id` is drawn with handles of its own.
    bool standsAlone(const std::string& id) const;
    // The text that the handles drawing `id` are parsed from (text() unless it stands alone).
    const std::string& parsedText(const std::string& id) const;
    // Frees the idle handles beyond the first (of the whole document and of each element); handles
    // lent out stay until a later call.
    void releaseSpareHandles() const;
    // Frees every idle handle, the first one too, for a document not drawn for a while: only its
    // text stays, and the next call that needs a handle parses one again.
    void releaseHandles() const;
    // Frees the whole document's idle handles when it has standalone elements: its first one
    // records them (record, inkBounds) until they are drawn with their own.
    void releaseWholeHandles() const;
    // Counts a frame. Every live document's handles beyond the first, of the whole document and of
    // each element, are freed once none has been lent for kUnlentFrames frames (checked every
    // kSweepFrames): the extra handles a drawing painted on many threads needed go some seconds
    // after it stops being painted. Call once per frame, from one thread.
    static void endFrame();
    static constexpr std::uint64_t kUnlentFrames = 120;
    static constexpr std::uint64_t kSweepFrames = 30;

  private:
    class Borrowed;
    // Handles parsed from one text: the document's, or one standalone element's.
    struct Pool {
        std::string text;                  // empty for the whole document's (text_)
        std::vector<RsvgHandle*> handles;  // every handle made
        std::vector<RsvgHandle*> idle;
        std::uint64_t lastLent = 0;  // frame count when a handle was last lent out
    };
    SvgDocument() = default;
    // Finds the standalone elements of a big document and gives each a pool.
    void findStandalone();
    // The pool that draws `id`. The map of pools is not changed after the document is made.
    Pool& poolFor(const std::string& id) const;
    const std::string& textOf(const Pool& pool) const;
    // An idle handle of the pool, lent out; null when none is idle.
    RsvgHandle* takeIdle(Pool& pool) const;
    RsvgHandle* borrow(Pool& pool) const;
    // Parses one more handle from the pool's text and keeps it (lent out at once, or idle when
    // `idle`).
    RsvgHandle* parseAnother(Pool& pool, bool idle) const;
    void giveBack(Pool& pool, RsvgHandle* handle) const;
    bool renderWith(RsvgHandle* handle, cairo_t* cr, const std::string& id) const;
    // Frees each pool's idle handles while it has more than `keep`: of every pool, or of those none
    // of whose handles was lent out since frame count `lentBefore`.
    void releaseIdle(std::size_t keep, std::uint64_t lentBefore = UINT64_MAX) const;
    // Moves the pool's idle handles to `spare` while it has more than `keep` (mutex_ held).
    static void takeSpare(Pool& pool, std::size_t keep, std::vector<RsvgHandle*>& spare);

    std::string name_;
    std::string text_;
    Rectangle viewBox_;
    mutable std::mutex mutex_;
    mutable Pool whole_;                                      // the first handle made when parsed
    mutable std::map<std::string, Pool, std::less<>> parts_;  // standalone elements by id
    mutable std::map<std::string, Rectangle> ink_;            // inkBounds by element id
};

}  // namespace platform
