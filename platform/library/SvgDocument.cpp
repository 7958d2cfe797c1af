/*
 * Parses SVG text with librsvg and paints it, whole or by element, through pools of handles that
 * threads borrow and give back. fromData makes the first handle, then a scan of the markup picks
 * the elements that get a pool of their own. Drawing passes through render, Borrowed and
 * renderWith; the rasterize functions set up pixels around that, and record keeps the operations
 * for inkBounds and paintRecording. mutex_ guards the handle lists and ink_, while parsing and
 * painting run outside it. endFrame advances the global frame count by which unused handles are
 * swept.
 */
#include "platform/library/SvgDocument.h"

#include <librsvg/rsvg.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/library/CairoPixels.h"

namespace platform {
namespace {

std::string fragment(const std::string& id) {
    return "#" + id;
}

// Takes over err and frees it, so callers must not use it afterwards; a null err logs the text
// alone.
void logError(const std::string& what, GError* err) {
    log("svg: " + what + (err && err->message ? std::string(": ") + err->message : std::string()));
    if (err) g_error_free(err);
}

// Frames counted by SvgDocument::endFrame, and the documents alive, for freeing handles not lent
// for a while.
std::atomic<std::uint64_t> gFrames{0};
// Guards the list in liveDocuments(), not the documents, which have their own mutex_.
std::mutex gLiveMutex;
std::vector<std::weak_ptr<const SvgDocument>>& liveDocuments() {
    static std::vector<std::weak_ptr<const SvgDocument>> live;
    return live;
}

RsvgHandle* parse(std::string_view data, GError** err) {
    RsvgHandle* handle =
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(data.data()), data.size(), err);
    // Set on every handle parsed, so that physical lengths come out alike in all of them: 1in is
    // 96 user units.
    if (handle) rsvg_handle_set_dpi(handle, 96);
    return handle;
}

// The root's children of an SVG text that can be drawn from a text holding only the root and the
// child, found by a plain pass over the markup.
class StandaloneScan {
  public:
    struct Element {
        std::string id;
        std::size_t begin = 0, end = 0;  // the element's markup
    };
    // The root's start tag ends at rootEnd (the text before it, declaration included, is kept) and
    // its end tag is "</" + rootName + ">". Nothing is found when the text has a DOCTYPE, a style
    // sheet or a processing instruction other than the XML declaration, or markup this pass does
    // not follow; an element is left out when its id is missing or not unique, when any of its
    // attributes holds an entity, or when it refers (url(#x), href="#x") to an id outside itself.
    std::vector<Element> elements;
    std::size_t rootEnd = 0;
    std::string rootName;

    explicit StandaloneScan(std::string_view text) : text_(text) {
        if (!scan()) elements.clear();
    }

  private:
    // The ids and refs are gathered over the child's whole subtree, and plain turns false on an
    // entity anywhere in it.
    struct Child {
        Element element;
        bool plain = true;
        std::set<std::string> ids, refs;
    };

    bool scan() {
        std::size_t pos = 0;
        // Number of open elements: 0 outside the root, 1 directly inside it, 2 or more within one
        // of its children.
        int depth = 0;
        std::vector<Child> children;
        std::map<std::string, int> idCount;
        // The pointer stays valid because the vector grows only at depth 1, when the previous
        // child is finished, and it is set again right after.
        Child* child = nullptr;  // the root's child being read (children's last)
        while ((pos = text_.find('<', pos)) != std::string_view::npos) {
            const std::string_view rest = text_.substr(pos);
            if (rest.starts_with("<!--")) {
                if (!skipPast(pos, "-->")) return false;
            } else if (rest.starts_with("<![CDATA[")) {
                if (!skipPast(pos, "]]>")) return false;
            } else if (rest.starts_with("<?")) {
                // The character after "<?xml" is checked so that "<?xml-stylesheet" is not taken
                // for the declaration.
                const bool declaration =
                    pos == 0 && rest.starts_with("<?xml") && rest.size() > 5 &&
                    (rest[5] == ' ' || rest[5] == '\t' || rest[5] == '\r' || rest[5] == '\n');
                if (!declaration || !skipPast(pos, "?>")) return false;
            } else if (rest.starts_with("<!")) {
                return false;
            } else if (rest.starts_with("</")) {
                const std::size_t close = text_.find('>', pos);
                // End tags are counted, not matched by name; fromData runs this scan only on text
                // that librsvg has already parsed.
                if (close == std::string_view::npos || depth == 0) return false;
                pos = close + 1;
                if (--depth == 0) break;
                // Back at depth 1, the tag just read closed a child of the root, and pos is the
                // end of its markup.
                if (depth == 1 && child) {
                    child->element.end = pos;
                    child = nullptr;
                }
            } else {
                Tag tag;
                if (!readTag(pos, tag)) return false;
                // Rules in a style sheet can reach any element, and a child cut out of the
                // document would lose them.
                if (tag.name == "style" || tag.name.ends_with(":style")) return false;
                if (depth == 0) {
                    if (tag.selfClosing || !rootName.empty()) return false;
                    // The root's own attributes stay as they are; one that refers to an element
                    // could name any child.
                    if (!tag.refs.empty()) return false;
                    rootName = tag.name;
                    rootEnd = tag.end;
                    depth = 1;
                } else {
                    if (depth == 1) {
                        children.emplace_back();
                        child = &children.back();
                        // For a self-closing child tag.end is already the final end; otherwise the
                        // matching end tag replaces it.
                        child->element = {tag.id, tag.begin, tag.end};
                    }
                    if (!tag.id.empty()) {
                        ++idCount[tag.id];
                        child->ids.insert(tag.id);
                    }
                    child->refs.insert(tag.refs.begin(), tag.refs.end());
                    if (tag.entity) child->plain = false;
                    if (tag.selfClosing) {
                        // A self-closing tag deeper down is just a leaf of the current child,
                        // which stays open.
                        if (depth == 1) child = nullptr;
                    } else {
                        ++depth;
                    }
                }
                pos = tag.end;
            }
        }
        // The text ran out before the root was closed, or held no root.
        if (depth != 0 || rootName.empty()) return false;
        for (const Child& c : children) {
            if (!c.plain || c.element.id.empty() || c.element.end == 0 || idCount[c.element.id] != 1)
                continue;
            // A child holding <g id="b"> may refer to #b; one that refers to #c in a sibling is
            // left out, since its own text would lack the target.
            if (std::all_of(c.refs.begin(), c.refs.end(),
                            [&](const std::string& r) { return c.ids.count(r); }))
                elements.push_back(c.element);
        }
        return true;
    }

    struct Tag {
        std::string name, id;
        std::vector<std::string> refs;
        std::size_t begin = 0, end = 0;
        bool selfClosing = false, entity = false;
    };

    bool skipPast(std::size_t& pos, std::string_view end) const {
        const std::size_t at = text_.find(end, pos);
        if (at == std::string_view::npos) return false;
        pos = at + end.size();
        return true;
    }

    static bool space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // The start tag at pos: its name, id, references and end.
    bool readTag(std::size_t pos, Tag& tag) const {
        tag.begin = pos;
        std::size_t i = pos + 1;
        while (i < text_.size() && !space(text_[i]) && text_[i] != '>' && text_[i] != '/') ++i;
        tag.name = std::string(text_.substr(pos + 1, i - pos - 1));
        if (tag.name.empty()) return false;
        for (;;) {
            while (i < text_.size() && space(text_[i])) ++i;
            if (i >= text_.size()) return false;
            if (text_[i] == '>') {
                tag.end = i + 1;
                return true;
            }
            if (text_.substr(i).starts_with("/>")) {
                tag.selfClosing = true;
                tag.end = i + 2;
                return true;
            }
            const std::size_t nameBegin = i;
            while (i < text_.size() && !space(text_[i]) && text_[i] != '=' && text_[i] != '>' &&
                   text_[i] != '/')
                ++i;
            const std::string_view name = text_.substr(nameBegin, i - nameBegin);
            while (i < text_.size() && space(text_[i])) ++i;
            // A stray '/' not followed by '>' also ends here, as an empty name.
            if (name.empty() || i >= text_.size() || text_[i] != '=') return false;
            ++i;
            while (i < text_.size() && space(text_[i])) ++i;
            if (i >= text_.size() || (text_[i] != '"' && text_[i] != '\'')) return false;
            // Searching for the same quote character lets a '>' or the other quote stand inside a
            // value.
            const std::size_t close = text_.find(text_[i], i + 1);
            if (close == std::string_view::npos) return false;
            const std::string_view value = text_.substr(i + 1, close - i - 1);
            i = close + 1;
            // Values are compared undecoded, so an entity could hide an id or a reference from
            // this scan.
            if (value.find('&') != std::string_view::npos) tag.entity = true;
            if (name == "id") tag.id = std::string(value);
            // The suffix test accepts any namespace prefix, as in xlink:href.
            if ((name == "href" || name.ends_with(":href")) && value.starts_with("#"))
                tag.refs.emplace_back(value.substr(1));
            // One value, such as a style attribute, may hold several url(...). For url( '#a' ) b
            // stops at the '#' and t just after the a, giving "a".
            for (std::size_t u = value.find("url("); u != std::string_view::npos;
                 u = value.find("url(", u + 4)) {
                std::size_t b = u + 4;
                while (b < value.size() && (space(value[b]) || value[b] == '\'' || value[b] == '"')) ++b;
                std::size_t e = value.find(')', b);
                if (e == std::string_view::npos) return false;
                std::size_t t = e;
                while (t > b && (space(value[t - 1]) || value[t - 1] == '\'' || value[t - 1] == '"')) --t;
                // An url(...) that is not a fragment names no element here.
                if (b < t && value[b] == '#') tag.refs.emplace_back(value.substr(b + 1, t - b - 1));
            }
        }
    }

    std::string_view text_;
};

}  // namespace

// A handle lent to one call, given back when it ends.
class SvgDocument::Borrowed {
  public:
    // The handle is null when none was idle and parsing another failed, so users must test get().
    Borrowed(const SvgDocument& doc, const std::string& id)
        : doc_(doc), pool_(doc.poolFor(id)), handle_(doc.borrow(pool_)) {}
    ~Borrowed() {
        if (handle_) doc_.giveBack(pool_, handle_);
    }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    RsvgHandle* get() const { return handle_; }

  private:
    const SvgDocument& doc_;
    // Members are initialised in declaration order, and handle_ needs pool_ set before it.
    Pool& pool_;
    RsvgHandle* handle_;
};

void SvgDocument::findStandalone() {
    // Small documents keep parts_ empty and draw everything with whole handles.
    if (text_.size() < kBigDocumentText) return;
    StandaloneScan scan(text_);
    const std::string end = "</" + scan.rootName + ">";
    // For element b the text becomes the root's start tag, b's markup and the root's end tag. No
    // handle is parsed yet; the pool makes its first one when needed.
    for (const auto& element : scan.elements)
        parts_[element.id].text =
            text_.substr(0, scan.rootEnd) + text_.substr(element.begin, element.end - element.begin) + end;
}

// Takes no lock: parts_ stays unchanged once the document is made, and map nodes do not move, so
// the reference remains good for the document's life.
SvgDocument::Pool& SvgDocument::poolFor(const std::string& id) const {
    auto it = parts_.find(id);
    return it != parts_.end() ? it->second : whole_;
}

bool SvgDocument::standsAlone(const std::string& id) const {
    return parts_.count(id) > 0;
}

const std::string& SvgDocument::parsedText(const std::string& id) const {
    return textOf(poolFor(id));
}

const std::string& SvgDocument::textOf(const Pool& pool) const {
    return pool.text.empty() ? text_ : pool.text;
}

RsvgHandle* SvgDocument::takeIdle(Pool& pool) const {
    std::lock_guard lock(mutex_);
    if (pool.idle.empty()) return nullptr;
    RsvgHandle* h = pool.idle.back();
    pool.idle.pop_back();
    // Updated under the same lock that removes the handle, so a sweep sees both changes together.
    pool.lastLent = gFrames.load(std::memory_order_relaxed);
    return h;
}

// The lock is not held between the two steps, so several threads finding the pool empty each parse
// a handle of their own.
RsvgHandle* SvgDocument::borrow(Pool& pool) const {
    if (RsvgHandle* h = takeIdle(pool)) return h;
    return parseAnother(pool, false);
}

RsvgHandle* SvgDocument::parseAnother(Pool& pool, bool idle) const {
    GError* err = nullptr;
    // Parsing is slow and runs before the lock is taken, so other threads go on borrowing
    // meanwhile.
    RsvgHandle* h = parse(textOf(pool), &err);
    if (!h) {
        logError("cannot parse " + name_ + " again", err);
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    pool.handles.push_back(h);
    // When not idle, the handle already belongs to the caller, who must give it back.
    if (idle) pool.idle.push_back(h);
    // Parsing ahead counts as lending, so a fresh idle handle is not swept before it has been
    // used.
    pool.lastLent = gFrames.load(std::memory_order_relaxed);
    return h;
}

bool SvgDocument::prepareHandle(std::size_t count, const std::string& id) const {
    if (handleCount(id) >= count) return true;
    // Parses one handle per call: with one present and count 3, the first call returns false with
    // two, and the second returns true with three.
    return parseAnother(poolFor(id), true) && handleCount(id) >= count;
}

std::size_t SvgDocument::handleCount(const std::string& id) const {
    const Pool& pool = poolFor(id);
    std::lock_guard lock(mutex_);
    // Counts lent handles as well as idle ones.
    return pool.handles.size();
}

void SvgDocument::releaseSpareHandles() const {
    releaseIdle(1);
}

void SvgDocument::releaseHandles() const {
    releaseIdle(0);
}

void SvgDocument::releaseWholeHandles() const {
    std::vector<RsvgHandle*> spare;
    {
        std::lock_guard lock(mutex_);
        // Without standalone elements the whole document's handles do all the drawing, so they are
        // kept.
        if (parts_.empty()) return;
        takeSpare(whole_, 0, spare);
    }
    // Freed after the lock is dropped, so borrowers do not wait; once out of both lists, no other
    // thread can reach these handles.
    for (RsvgHandle* h : spare) g_object_unref(h);
}

void SvgDocument::releaseIdle(std::size_t keep, std::uint64_t lentBefore) const {
    std::vector<RsvgHandle*> spare;
    {
        std::lock_guard lock(mutex_);
        // The default lentBefore is the largest value, so an unconditional release passes this
        // test for any real frame count.
        if (whole_.lastLent < lentBefore) takeSpare(whole_, keep, spare);
        for (auto& [id, pool] : parts_)
            if (pool.lastLent < lentBefore) takeSpare(pool, keep, spare);
    }
    for (RsvgHandle* h : spare) g_object_unref(h);
}

void SvgDocument::endFrame() {
    const std::uint64_t frame = gFrames.fetch_add(1, std::memory_order_relaxed) + 1;
    // With the present constants the first sweep comes at frame 150 and takes pools last lent
    // before frame 30. The second test also keeps the unsigned subtraction below from wrapping.
    if (frame % kSweepFrames != 0 || frame <= kUnlentFrames) return;
    std::vector<std::shared_ptr<const SvgDocument>> docs;
    {
        std::lock_guard lock(gLiveMutex);
        auto& live = liveDocuments();
        std::erase_if(live, [](const auto& w) { return w.expired(); });
        // Locking the weak pointers keeps these documents alive through the sweep, which runs
        // after gLiveMutex is released so that it is not held while handles are freed.
        for (const auto& w : live)
            if (auto doc = w.lock()) docs.push_back(std::move(doc));
    }
    for (const auto& doc : docs) doc->releaseIdle(1, frame - kUnlentFrames);
}

void SvgDocument::takeSpare(Pool& pool, std::size_t keep, std::vector<RsvgHandle*>& spare) {
    // Lent handles count towards the total but cannot be taken: with three handles, one idle and
    // keep 1, one is moved and two remain.
    while (pool.handles.size() > keep && !pool.idle.empty()) {
        RsvgHandle* h = pool.idle.back();
        pool.idle.pop_back();
        std::erase(pool.handles, h);
        spare.push_back(h);
    }
}

void SvgDocument::giveBack(Pool& pool, RsvgHandle* handle) const {
    std::lock_guard lock(mutex_);
    // The handle stayed in pool.handles while lent, so only the idle list changes. It must go back
    // to the pool it came from.
    pool.idle.push_back(handle);
}

std::shared_ptr<SvgDocument> SvgDocument::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("svg: cannot open " + path);
        return nullptr;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    // The path becomes the document's name in log messages.
    return fromData(ss.str(), path);
}

std::shared_ptr<SvgDocument> SvgDocument::fromData(std::string_view data, const std::string& name) {
    GError* err = nullptr;
    RsvgHandle* handle = parse(data, &err);
    if (!handle) {
        logError("cannot parse " + name, err);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<SvgDocument> doc(new SvgDocument());
    // From here the pool owns the handle and the destructor frees it.
    doc->whole_.handles.push_back(handle);
    doc->whole_.idle.push_back(handle);
    doc->name_ = name;
    doc->text_ = std::string(data);
    // Needs text_ set, and must run before the document is shared, because parts_ is later read
    // without a lock.
    doc->findStandalone();
    doc->whole_.lastLent = gFrames.load(std::memory_order_relaxed);
    {
        std::lock_guard lock(gLiveMutex);
        // From here endFrame can reach the document, but its sweep keeps one handle per pool, so
        // the handle used below stays valid.
        liveDocuments().push_back(doc);
    }

    gboolean hasW = false, hasH = false, hasVb = false;
    RsvgLength w{}, h{};
    RsvgRectangle vb{};
    rsvg_handle_get_intrinsic_dimensions(handle, &hasW, &w, &hasH, &h, &hasVb, &vb);
    // A viewBox with no area is ignored. Then width 200 and height 100 give {0, 0, 200, 100}, and
    // a 100 by 100 box stands in when no pixel size can be had.
    if (hasVb && vb.width > 0 && vb.height > 0) {
        doc->viewBox_ = {vb.x, vb.y, vb.width, vb.height};
    } else {
        gdouble pw = 0, ph = 0;
        if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &pw, &ph) && pw > 0 && ph > 0)
            doc->viewBox_ = {0, 0, pw, ph};
        else
            doc->viewBox_ = {0, 0, 100, 100};
    }
    return doc;
}

SvgDocument::~SvgDocument() {
    // The handles list covers lent ones too, so no call may still be drawing when the document
    // goes.
    for (RsvgHandle* h : whole_.handles) g_object_unref(h);
    for (auto& [id, pool] : parts_)
        for (RsvgHandle* h : pool.handles) g_object_unref(h);
}

bool SvgDocument::hasElement(const std::string& id) const {
    // Answered without a handle, so a big document whose handles were released is not parsed again
    // just for this.
    if (id.empty() || standsAlone(id)) return true;
    Borrowed handle(*this, id);
    return handle.get() && rsvg_handle_has_sub(handle.get(), fragment(id).c_str());
}

SvgDocument::Recording SvgDocument::record(const std::string& id) const {
    Recording rec;
    if (!hasElement(id)) return rec;
    // Null extents make the recording unbounded, so ink outside the viewBox is measured too.
    cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cr = cairo_create(surface);
    // A standalone element is recorded with an idle handle of the whole document's when there is
    // one (the same operations): its own are parsed when it is drawn.
    RsvgHandle* whole = standsAlone(id) ? takeIdle(whole_) : nullptr;
    if (whole) {
        renderWith(whole, cr, id);
        giveBack(whole_, whole);
    } else {
        render(cr, id);
    }
    cairo_destroy(cr);
    double x = 0, y = 0, w = 0, h = 0;
    cairo_recording_surface_ink_extents(surface, &x, &y, &w, &h);
    if (w > 0 && h > 0) rec.ink = {x, y, w, h};
    // The shared pointer takes over the surface, and copies of the recording share it.
    rec.surface.reset(surface, cairo_surface_destroy);
    return rec;
}

// mutex_ is released while recording because record() locks it again to borrow a handle, and
// std::mutex is not recursive. Two threads may thus both record an element; emplace keeps the
// first result.
Rectangle SvgDocument::inkBounds(const std::string& id) const {
    {
        std::lock_guard lock(mutex_);
        auto it = ink_.find(id);
        if (it != ink_.end()) return it->second;
    }
    Rectangle ink = record(id).ink;
    std::lock_guard lock(mutex_);
    ink_.emplace(id, ink);
    return ink;
}

bool SvgDocument::hasInkBounds(const std::string& id) const {
    std::lock_guard lock(mutex_);
    return ink_.count(id) > 0;
}

bool SvgDocument::render(cairo_t* cr, const std::string& id) const {
    Borrowed handle(*this, id);
    return handle.get() && renderWith(handle.get(), cr, id);
}

bool SvgDocument::renderWith(RsvgHandle* handle, cairo_t* cr, const std::string& id) const {
    std::string frag = fragment(id);
    // Using the viewBox as the viewport makes the mapping one to one, so user units pass through
    // unscaled.
    RsvgRectangle viewport{viewBox_.x, viewBox_.y, viewBox_.width, viewBox_.height};
    GError* err = nullptr;
    // A layer is drawn at its own place in the document, whereas librsvg's element rendering would
    // fit it to the viewport.
    gboolean ok = id.empty() ? rsvg_handle_render_document(handle, cr, &viewport, &err)
                             : rsvg_handle_render_layer(handle, cr, frag.c_str(), &viewport, &err);
    if (!ok) {
        logError("cannot render " + name_ + (id.empty() ? "" : frag), err);
        return false;
    }
    return true;
}

namespace {

int pixelsFor(double length, double scale) {
    // The small subtraction absorbs rounding: 100 * 0.07 comes out just above 7 and would
    // otherwise give 8 pixels. A real fraction still rounds up, 10.2 to 11, and an empty length
    // gives 1.
    return std::max(1, int(std::ceil(length * scale - 1e-9)));
}

// Straight pixels of `area` at `scale` (w x h of pixelsFor) with `paint` drawing user units into
// the prepared context.
template <class Paint>
void paintInto(std::vector<std::uint32_t>& out, const Rectangle& area, double scale, Paint paint) {
    int w = pixelsFor(area.width, scale), h = pixelsFor(area.height, scale);
    out.resize(std::size_t(w) * h);
    paintStraight(out.data(), w, h, [&](cairo_t* cr) {
        // Cairo applies the later transform to points first: with area.x 10 and scale 2, user x 15
        // lands on pixel (15 - 10) * 2 = 10.
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -area.x, -area.y);
        paint(cr);
    });
}

// A new bitmap of `area` at `scale`.
template <class Paint>
std::shared_ptr<BitmapData> rasterizeWith(const Rectangle& area, double scale, Paint paint) {
    auto bitmap =
        std::make_shared<BitmapData>(pixelsFor(area.width, scale), pixelsFor(area.height, scale), true, 0);
    // The bitmap was made with the same pixelsFor sizes, so the resize inside asks for the same
    // count.
    paintInto(bitmap->mutablePixels(), area, scale, paint);
    return bitmap;
}

}  // namespace

void SvgDocument::paintRecording(const Recording& recording, const Rectangle& area, double scale,
                                 std::vector<std::uint32_t>& pixels) {
    paintInto(pixels, area, scale, [&](cairo_t* cr) {
        // A missing element paints nothing, but pixels has still been sized for the area.
        if (!recording.surface) return;
        // Offset 0, 0 keeps the recording in user units, so the area's shift and scale apply to it
        // as to a direct render.
        cairo_set_source_surface(cr, recording.surface.get(), 0, 0);
        cairo_paint(cr);
    });
}

std::shared_ptr<BitmapData> SvgDocument::rasterize(const std::string& id, const Rectangle& area,
                                                   double scale) const {
    // The result of render is dropped: a failure is logged and the bitmap is returned all the
    // same.
    return rasterizeWith(area, scale, [&](cairo_t* cr) { render(cr, id); });
}

std::shared_ptr<BitmapData> SvgDocument::rasterizeLater(std::shared_ptr<const SvgDocument> doc,
                                                        const std::string& id, const Rectangle& area,
                                                        double scale) {
    // The size is fixed now and the painting waits. The closure holds the document by shared
    // pointer, so it lives until then, and doc must not be null.
    return BitmapData::deferred(pixelsFor(area.width, scale), pixelsFor(area.height, scale), true,
                                [doc = std::move(doc), id, area, scale](std::vector<std::uint32_t>& pixels) {
                                    paintInto(pixels, area, scale, [&](cairo_t* cr) { doc->render(cr, id); });
                                });
}

}  // namespace platform
