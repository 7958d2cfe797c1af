/*
 * Moves a clip between frames and keeps its timeline children in step with the frame shown. Both
 * an advance and a goto to another frame end in enterFrame, which sets the frame number and has
 * syncChildren create, update or remove children. A goto then runs the frame's scripts at once,
 * while an advance leaves them for runAdvancedScripts. Children and scripts can call back into the
 * same clip, so frameSerial_ and syncSerial_ let an outer call notice that a nested one has
 * overtaken it, and stop.
 */
#include "platform/display/MovieClip.h"

#include <algorithm>
#include <exception>

#include "platform/core/Guarded.h"
#include "platform/core/Log.h"
#include "platform/display/EnterFrameHub.h"

namespace platform {
namespace {

// One slot shared by all clips and held without a lock: no other clip may be built between filling
// it and constructing the clip meant to take it.
std::shared_ptr<const Timeline>& pendingTimeline() {
    static std::shared_ptr<const Timeline> pending;
    return pending;
}

// Scripts that goto other frames whose scripts goto back would recurse without end.
constexpr int kMaxScriptDepth = 64;
// Counts nesting across all clips, so two clips whose scripts send each other to new frames reach
// the limit together.
int g_scriptDepth = 0;

// Bits of TrackState::codeOwned, one for each property the timeline drives; they are combined in
// one mask, so each needs its own power of two.
enum PlacementBit : unsigned {
    kX = 1,
    kY = 2,
    kScaleX = 4,
    kScaleY = 8,
    kRotation = 16,
    kAlpha = 32,
    kVisible = 64
};

// Frames count from 1 and the vector from 0: with three entries, frame 3 reads index 2, while
// frames 0 and 4 are absent. The span loops in syncChildren rely on this to end.
bool present(const Timeline::Track& track, int frame) {
    return frame >= 1 && static_cast<std::size_t>(frame) <= track.frames.size() &&
           track.frames[static_cast<std::size_t>(frame - 1)].has_value();
}

std::string describe(const MovieClip& clip) {
    if (!clip.symbolName.empty()) return clip.symbolName;
    if (!clip.name.empty()) return clip.name;
    return clip.className();
}

}  // namespace

MovieClip::MovieClip() {
    auto timeline = std::move(pendingTimeline());
    pendingTimeline().reset();
    if (timeline) setTimeline(std::move(timeline));
}

MovieClip::MovieClip(std::shared_ptr<const Timeline> timeline) {
    // The explicit timeline wins. Dropping the pending one here keeps it from a child clip that
    // setTimeline may construct.
    pendingTimeline().reset();
    if (timeline) setTimeline(std::move(timeline));
}

void MovieClip::setPendingTimeline(std::shared_ptr<const Timeline> timeline) {
    pendingTimeline() = std::move(timeline);
}

void MovieClip::setTimeline(std::shared_ptr<const Timeline> timeline) {
    // Taken out first, so that a callback from removeChild finds no track state belonging to the
    // old timeline.
    auto old = std::move(tracks_);
    tracks_.clear();
    for (auto& state : old)
        if (state.instance && state.instance->parentRaw() == this) removeChild(state.instance);
    timeline_ = std::move(timeline);
    tracks_.resize(timeline_ ? timeline_->tracks.size() : 0);
    currentFrame_ = 1;
    playing_ = totalFrames() > 1;
    enteredFirst_ = false;
    advancedPending_ = false;
    // Ends a script loop already running in this clip, even when the clip was on frame 1 before
    // and after.
    ++frameSerial_;
    syncChildren();
}

int MovieClip::totalFrames() const {
    // At least 1, which keeps the range given to std::clamp in clampFrame valid.
    return timeline_ ? std::max(1, timeline_->totalFrames) : 1;
}

// Labels may be in any order: with labels at frames 1, 10 and 5, frame 7 yields the one at 5.
// Among labels on the same frame the last listed wins.
std::string MovieClip::currentLabel() const {
    if (!timeline_) return {};
    const Timeline::Label* best = nullptr;
    for (const auto& l : timeline_->labels)
        if (l.frame <= currentFrame_ && (!best || l.frame >= best->frame)) best = &l;
    return best ? best->name : std::string();
}

void MovieClip::play() {
    playing_ = true;
}

void MovieClip::stop() {
    playing_ = false;
}

void MovieClip::gotoAndPlay(int frame) {
    gotoFrame(frame, true);
}

void MovieClip::gotoAndPlay(const std::string& label) {
    gotoLabel(label, true);
}

void MovieClip::gotoAndStop(int frame) {
    gotoFrame(frame, false);
}

void MovieClip::gotoAndStop(const std::string& label) {
    gotoLabel(label, false);
}

void MovieClip::nextFrame() {
    if (currentFrame_ < totalFrames())
        gotoFrame(currentFrame_ + 1, false);
    else
        stop();
}

void MovieClip::prevFrame() {
    if (currentFrame_ > 1)
        gotoFrame(currentFrame_ - 1, false);
    else
        stop();
}

void MovieClip::addFrameScript(int frame, FrameScript script) {
    if (script) scripts_[frame].push_back(std::make_shared<FrameScript>(std::move(script)));
}

void MovieClip::clearFrameScripts(int frame) {
    scripts_.erase(frame);
}

void MovieClip::clearFrameScripts() {
    scripts_.clear();
}

void MovieClip::finishInstantiation() {
    if (enteredFirst_) return;
    // Set before the scripts run, so a nested call from one of them does not run them twice.
    enteredFirst_ = true;
    if (currentFrame_ == 1) runScripts(1);
}

bool MovieClip::advance(std::uint64_t tickNumber) {
    if (!enteredFirst_) finishInstantiation();
    // Tested after frame 1's scripts, so a stop() in them holds the clip there in this same tick.
    if (!playing_ || totalFrames() <= 1) return false;
    if (bornTick() == tickNumber) return false;
    int next = currentFrame_ >= totalFrames() ? 1 : currentFrame_ + 1;
    // Set first: a goto from a callback inside the children sync cancels them again.
    advancedPending_ = true;
    enterFrame(next, false);
    return true;
}

void MovieClip::runAdvancedScripts() {
    if (!advancedPending_) return;
    // Every goto (and setTimeline) clears the flag: one since the advance cancels these scripts.
    advancedPending_ = false;
    runScripts(currentFrame_);
}

void MovieClip::gotoLabel(const std::string& label, bool play) {
    int frame = timeline_ ? timeline_->frameOf(label) : 0;
    if (frame == 0) {
        log("MovieClip: unknown label \"" + label + "\" in " + describe(*this));
        return;
    }
    gotoFrame(frame, play);
}

void MovieClip::gotoFrame(int frame, bool play) {
    frame = clampFrame(frame);
    // Set before the early return, so a goto to the current frame still starts or stops the clip,
    // and before the scripts, so they can override it.
    playing_ = play;
    if (frame == currentFrame_) return;
    // A goto back to frame 1 runs its scripts through enterFrame; finishInstantiation must not run
    // them again.
    enteredFirst_ = true;
    advancedPending_ = false;
    enterFrame(frame, true);
}

int MovieClip::clampFrame(int frame) const {
    return std::clamp(frame, 1, totalFrames());
}

void MovieClip::enterFrame(int frame, bool runScriptsToo) {
    auto self = weak_from_this().lock();  // callbacks may drop the last other reference
    currentFrame_ = frame;
    std::uint64_t serial = ++frameSerial_;
    syncChildren();
    // A different serial means a callback during the sync moved the clip on, and this frame's
    // scripts are out of date.
    if (runScriptsToo && frameSerial_ == serial) runScripts(frame);
}

void MovieClip::runScripts(int frame) {
    auto found = scripts_.find(frame);
    if (found == scripts_.end()) return;
    auto self = weak_from_this().lock();
    // A copy, because a script may add or clear scripts while the loop runs; the shared pointers
    // also keep a script alive while it executes.
    const auto scripts = found->second;
    if (g_scriptDepth >= kMaxScriptDepth) {
        log("MovieClip: frame scripts nested too deeply in " + describe(*this) + ", frame " +
            std::to_string(frame) + " skipped");
        return;
    }
    ++g_scriptDepth;
    const std::uint64_t serial = frameSerial_;
    for (const auto& script : scripts) {
        if (frameSerial_ != serial) break;  // a script moved the clip to another frame
        guarded([&] { return "MovieClip: frame " + std::to_string(frame) + " script of " + describe(*this); },
                [&] { (*script)(); });
    }
    --g_scriptDepth;
}

void MovieClip::applyPlacement(TrackState& state, const Timeline::Placement& p) {
    DisplayObject& o = *state.instance;
    // Compares the live value with the one last applied. If the timeline set x to 10 and code made
    // it 25, a next placement of 12 is ignored and kX stays set. Code writing 10 again goes
    // unnoticed.
    auto drive = [&state](unsigned bit, auto& field, auto applied, auto next) {
        if (state.codeOwned & bit) return;
        if (field != applied) {
            state.codeOwned |= bit;
            return;
        }
        field = next;
    };
    const Timeline::Placement& a = state.applied;
    drive(kX, o.x, a.x, p.x);
    drive(kY, o.y, a.y, p.y);
    drive(kScaleX, o.scaleX, a.scaleX, p.scaleX);
    drive(kScaleY, o.scaleY, a.scaleY, p.scaleY);
    drive(kRotation, o.rotation, a.rotation, p.rotation);
    drive(kAlpha, o.alpha, a.alpha, p.alpha);
    drive(kVisible, o.visible, a.visible, p.visible);
    state.applied = p;
}

// Places a child just above the nearest lower track still in this clip, or else at the index of
// the nearest higher one. With tracks 0 and 2 at child indices 0 and 1, track 1 gets index 1 and
// pushes track 2 up.
int MovieClip::insertionIndex(std::size_t track) const {
    for (std::size_t j = track; j-- > 0;) {
        const auto& inst = tracks_[j].instance;
        if (inst && inst->parentRaw() == this) return getChildIndex(inst) + 1;
    }
    for (std::size_t j = track + 1; j < tracks_.size(); ++j) {
        const auto& inst = tracks_[j].instance;
        if (inst && inst->parentRaw() == this) return getChildIndex(inst);
    }
    return 0;
}

void MovieClip::syncChildren() {
    if (!timeline_) return;
    auto self = weak_from_this().lock();
    // Holds the timeline so that the track references below stay valid if a callback replaces it.
    const auto timeline = timeline_;
    const int frame = currentFrame_;
    const std::uint64_t serial = ++syncSerial_;
    // A callback (stage events, a new child's frame-1 scripts) that moved this clip or replaced its
    // timeline ran a newer sync: this one stops.
    auto superseded = [&] { return syncSerial_ != serial || timeline_ != timeline; };

    for (std::size_t k = 0; k < timeline->tracks.size() && k < tracks_.size(); ++k) {
        const Timeline::Track& track = timeline->tracks[k];
        TrackState& state = tracks_[k];
        // The span is kept while the instance is dropped, so the sameSpan branch skips this track
        // until the span ends.
        if (state.instance && state.instance->parentRaw() != this) {
            state.instance.reset();
            state.removedByCode = true;
        }
        bool here = present(track, frame);
        bool sameSpan = here && state.spanFirst != 0 && frame >= state.spanFirst && frame <= state.spanLast;
        if (sameSpan) {
            if (state.instance) applyPlacement(state, *track.frames[static_cast<std::size_t>(frame - 1)]);
            continue;
        }
        if (state.instance) {
            // The state is emptied before removeChild, which may call back and start another sync
            // over the same track.
            auto gone = std::move(state.instance);
            state = TrackState{};
            removeChild(gone);
            if (superseded()) return;
        }
        tracks_[k] = TrackState{};
        if (!here) continue;

        TrackState& fresh = tracks_[k];
        // Grows the span both ways from the entered frame: with frames 3 to 6 filled, a goto to 5
        // records 3 and 6.
        fresh.spanFirst = fresh.spanLast = frame;
        while (present(track, fresh.spanFirst - 1)) --fresh.spanFirst;
        while (present(track, fresh.spanLast + 1)) ++fresh.spanLast;
        std::shared_ptr<DisplayObject> instance = track.make ? track.make() : nullptr;
        if (superseded()) return;
        // The span stays recorded, so a track that made nothing is not asked again on its other
        // frames.
        if (!instance) continue;
        const Timeline::Placement& p = *track.frames[static_cast<std::size_t>(frame - 1)];
        if (!track.name.empty()) instance->name = track.name;
        instance->x = p.x;
        instance->y = p.y;
        instance->scaleX = p.scaleX;
        instance->scaleY = p.scaleY;
        instance->rotation = p.rotation;
        instance->alpha = p.alpha;
        instance->visible = p.visible;
        // Must match the values just assigned, or the next applyPlacement would take the
        // difference for a change by code.
        fresh.applied = p;
        int index = insertionIndex(k);
        // Recorded before addChildAt, so a sync started by its callbacks finds this child instead
        // of making a second one.
        fresh.instance = instance;
        addChildAt(instance, index);
        if (superseded()) return;
        if (auto clip = std::dynamic_pointer_cast<MovieClip>(instance)) {
            clip->finishInstantiation();
            if (superseded()) return;
        }
    }
}

}  // namespace platform
