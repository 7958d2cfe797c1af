#pragma once
// Plays the stage shown in the play scene part by part, as a player does, from what the screen shows:
// the tray parts `parts_k` of the strip, the slot graphics `ans_k` of the outline, the counter, the
// warning and the undo button. A part is scrolled into the tray's window when it lies outside it,
// pressed, lifted by a short vertical move, carried so that it comes to rest over its slot (the held
// part floats above the finger by its lift) and let go; each placement is checked on the screen (the
// slot graphic shows, the tray part is gone, the counter counts it). The order comes from a
// StagePlan: the hint's order, or a seeded random order among those that can still be completed.
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "e2e/Player.h"
#include "e2e/StagePlan.h"
#include "platform/display/Bitmap.h"
#include "play/CatchParts.h"
#include "play/ClearPop.h"
#include "play/DogaGoPop.h"
#include "play/DogaPop.h"
#include "play/GameScene.h"
#include "play/HintMC.h"

namespace e2e {

class StagePlayer {
  public:
    enum class Order { Hint, Random };

    explicit StagePlayer(Player& player) : p_(player) {}

    // Waits until the play scene has started and its fade-in has ended.
    bool waitUntilPlayable(int limit = 900) {
        if (!p_.waitForScene<GameScene>(limit)) return false;
        return p_.waitFor(
            [this] {
                auto g = game();
                return g && g->_start_end == 1 && !g->_return_check();
            },
            limit, "the play scene to take touches");
    }

    // Reads the stage from the screen and its rules from the tables; the saved progress (restored
    // parts) becomes the plan's start.
    bool begin() {
        auto g = game();
        if (!g) return p_.fail("no play scene");
        world_ = g->world_no;
        stage_ = g->stage_no;
        const std::string key = std::to_string(world_) + "_" + std::to_string(stage_);
        outline_ = findSymbol(child(g, "zoomTarget"), "anser_" + key);
        strip_ = findSymbol(child(g, "container_smc"), "runner_" + key);
        if (!strip_) strip_ = findSymbol(child(g, "container_smc"), "runner_3_5");
        if (!outline_ || !strip_) return p_.fail("stage " + key + ": no outline or tray strip on the screen");
        plan_.emplace(stageRules(world_, stage_));
        const int n = plan_->parts();
        // What the screen shows already placed: the slots shown and the counter.
        for (int k = 1; k <= n; ++k)
            if (!slot(k)) return p_.fail("stage " + key + ": no slot graphic ans_" + std::to_string(k));
        if (textOf(counter()) != std::to_string(g->back_arr[0]) + "/" + std::to_string(n))
            return p_.fail("stage " + key + ": the counter shows " + textOf(counter()));
        // Restored progress, in the saved undo order.
        for (int i = 1; i <= g->back_arr[0]; ++i) {
            const int part = g->back_arr[std::size_t(i)];
            plan_->apply({part, g->hame_no_arr[std::size_t(part)]});
        }
        for (int k = 1; k <= n; ++k)
            if (shown(slot(k)) != plan_->filled().contains(k))
                return p_.fail("stage " + key + ": slot " + std::to_string(k) +
                               " shown does not match the progress");
        return true;
    }

    // Places parts until the stage is complete; with `deadEnd`, first walks into a dead end (a part
    // placed too early), sees the warning, undoes it and goes on. Ends when the last part has landed.
    bool assemble(Order order, std::mt19937* random = nullptr, bool deadEnd = false) {
        if (!plan_ && !begin()) return false;
        if (deadEnd && !walkIntoDeadEnd()) return false;
        // The first placements by the hint button's marker, as long as a video is there to watch.
        for (; hintButtonTurns > 0 && !plan_->complete(); --hintButtonTurns) {
            const int marked = hintByButton();
            if (marked < 0) return false;
            if (marked == 0) continue;
            const Move m = plan_->hintMove();
            if (m.slot != marked)
                return p_.fail(where() + ": the marker stands on slot " + std::to_string(marked) +
                               ", not on " + std::to_string(m.slot));
            if (!place(m)) return false;
            // The part's arrival in the marked slot closes the marker (it blinks while open).
            if (auto hint = std::dynamic_pointer_cast<HintMC>(marker());
                !hint || hint->_is_stat() != 0 || shown(hint))
                return p_.fail(where() + ": the marker stays after its slot was filled");
            ++hintsByButton;
        }
        std::vector<Move> moves;
        if (order == Order::Hint) {
            moves = plan_->hintCompletion();
        } else {
            // A random order other than the hint's, where the stage has another.
            const std::vector<Move> hint = plan_->hintCompletion();
            const bool several = randomHadChoice = plan_->severalOrders();
            for (int draw = 0; draw < 20; ++draw) {
                moves = plan_->randomCompletion(*random);
                if (!several || moves != hint) break;
            }
            randomDiffers = moves != hint;
        }
        if (moves.empty() && !plan_->complete()) return p_.fail(where() + ": no order completes the stage");
        for (const Move& m : moves) {
            if (!place(m)) return false;
            if (afterPlacement) afterPlacement();
        }
        return true;
    }

    // A dead end on purpose: a placement after which some empty slot is refused for good. The warning
    // must show; the undo takes the part back and hides it.
    bool walkIntoDeadEnd() {
        // Place by the hint until a placement into a dead end is possible.
        for (int guard = 0; guard < 100; ++guard) {
            if (auto trap = plan_->deadEndMove(); trap && landsAt(*trap)) {
                if (!place(*trap)) return false;
                if (!p_.waitFor([this] { return shown(warning()); }, 10, where() + ": the warning"))
                    return false;
                ++deadEnds;
                if (!undo()) return false;
                if (shown(warning())) return p_.fail(where() + ": the warning stays after the undo");
                return true;
            }
            if (plan_->complete()) break;
            const Move h = plan_->hintMove();
            if (h.part == 0 || !place(h)) return p_.fail(where() + ": no dead end found");
        }
        return p_.fail(where() + ": no dead end found");
    }

    // Taps the hint button. With a video ready, the video is watched to its end and closed, the
    // marker blinks over a slot and the hint pop-up shows, whose button closes it: the slot marked.
    // Without one, the pop-up that explains it is closed again: 0. -1 when that fails.
    int hintByButton() {
        auto g = game();
        if (!p_.tap(child(g, "dogaBtn"), where() + ": the hint button")) return -1;
        const std::string what = where() + ": the hint";
        if (!p_.waitFor([&] { return shown(g->dogago_pop) || shown(g->doga_pop); }, 900, what)) return -1;
        if (shown(g->doga_pop)) {
            Obj pop = g->doga_pop;
            if (!p_.tapWhenShown([&]() -> Obj { return frameOf(pop) == 33 ? path(pop, "s5/_btn") : nullptr; },
                                 240, what + ": the loading pop-up's close button"))
                return -1;
            if (!p_.waitFor([&] { return !shown(pop); }, 240, what + ": the loading pop-up to close"))
                return -1;
            ++hintsWithoutVideo;
            return 0;
        }
        // The marker blinks: one second shown, one hidden.
        if (!p_.waitFor([&] { return shown(marker()); }, 90, what + ": the marker")) return -1;
        const auto at = centre(marker());
        int marked = 0;
        for (int k = 1; k <= plan_->parts() && marked == 0; ++k)
            if (!plan_->filled().contains(k) &&
                std::hypot(centre(slot(k)).x - at.x, centre(slot(k)).y - at.y) < 1)
                marked = k;
        if (marked == 0) return p_.fail(what + ": the marker stands on no empty slot"), -1;
        Obj pop = g->dogago_pop;
        if (!p_.tapWhenShown([&] { return path(pop, "s5/_btn"); }, 240, what + ": the hint pop-up's button"))
            return -1;
        if (!p_.waitFor([&] { return !shown(pop) || g->dogago_pop->_is_stat() == 0; }, 240,
                        what + ": the hint pop-up to close"))
            return -1;
        return marked;
    }

    // Taps the undo button and waits until the last placed part is back in the tray.
    bool undo() {
        if (plan_->order().empty()) return p_.fail(where() + ": nothing to undo");
        const int part = plan_->order().back();
        const int slotNo = plan_->hame()[std::size_t(part)];
        if (!p_.tap(child(game(), "modoruBtn"), "the undo button")) return false;
        if (!p_.waitFor([&] { return shown(trayPart(part)) && !shown(slot(slotNo)); }, 300,
                        where() + ": part " + std::to_string(part) + " back in the tray after the undo"))
            return false;
        plan_->undo();
        return checkCounter();
    }

    // Drags part m.part onto slot m.slot and waits until it has landed there.
    bool place(Move m) {
        const std::string what =
            where() + ": part " + std::to_string(m.part) + " into slot " + std::to_string(m.slot);
        if (!landsAt(m)) return p_.fail(what + ": the drop would not land there");
        if (!bringIntoTray(m.part)) return false;
        auto& s = p_.session();
        const auto from = centre(trayPart(m.part));
        // What the screen shows is where the scene takes and drops: a part is pressed at the middle
        // of its picture, and lands when its picture's middle is over the middle of the slot's.
        const auto takes = game()->trayPosition(m.part), drops = game()->slotPosition(m.slot);
        const auto slotAt = centre(slot(m.slot));
        if (std::hypot(from.x - takes.x, from.y - takes.y) > 1 ||
            std::hypot(slotAt.x - drops.x, slotAt.y - drops.y) > 1)
            return p_.fail(what + ": the pictures' middles are not the scene's tray and slot positions");
        s.down(from.x, from.y);
        // Still for 70 ms, then a short move up: a vertical drag picks the part up.
        s.move(from.x, from.y);
        s.move(from.x, from.y);
        s.move(from.x, from.y - 24);
        auto g = game();
        if (g->touch_catch == GameScene::kNoCatch) {
            s.up(from.x, from.y - 24);
            return p_.fail(what + ": the part was not picked up");
        }
        auto& held = *g->catch_parts.at(std::size_t(g->touch_catch));
        if (held._my_no() != m.part) {
            s.up(from.x, from.y - 24);
            return p_.fail(what + ": the press took part " + std::to_string(held._my_no()));
        }
        // The held part floats above the finger by its lift: 0.8 of its image's height, 120 at least.
        const double imageHeight = bounds(held.partsBmp).height;
        const double lift = std::max(120.0, 0.8 * imageHeight);
        const auto target = centre(slot(m.slot));
        const platform::Point finger{target.x, target.y + lift};
        bool over = false;
        for (int i = 0; i < 80 && !over; ++i) {
            s.move(finger.x, finger.y);
            const auto at = centre(held.partsBmp);
            over = std::abs(at.x - target.x) < 2 && std::abs(at.y - target.y) < 2;
        }
        s.up(finger.x, finger.y);
        if (!over) return p_.fail(what + ": the held part did not come over its slot");
        if (!p_.waitFor([&] { return settled(); }, 300, what + ": the part to land")) return false;
        plan_->apply(m);
        // The last part starts the clear, which puts the finished object in the outline's place.
        const bool slotShows =
            plan_->complete() ? slot(m.slot)->visible && game()->clear_flg > 0 : shown(slot(m.slot));
        if (!slotShows || shown(trayPart(m.part)))
            return p_.fail(what + ": the slot graphic does not show or the part is still in the tray");
        ++placed;
        return checkCounter();
    }

    // After the last part: waits for the clear pop-up to offer its buttons (closing the about-us
    // panel of a room's fifth stage first) and taps close, or retry.
    bool finishClear(bool retry = false) {
        auto pop = [this]() -> Obj {
            auto g = game();
            return g && g->clear_pop ? g->clear_pop : nullptr;
        };
        const std::string name = retry ? "retryBtn" : "closeBtn";
        auto button = [&] { return child(pop(), name); };
        if (!p_.waitFor(
                [&] {
                    auto b = button();
                    return shown(b) && frameOf(b) == lastFrameOf(b) && lastFrameOf(b) > 1;
                },
                600, where() + ": the clear pop-up's " + name))
            return false;
        if (auto about = child(pop(), "aboutusobj"); shown(about)) {
            if (!p_.tap(child(about, "btn_yes"), where() + ": the about-us panel's button")) return false;
            p_.steps(2);
            if (shown(about)) return p_.fail(where() + ": the about-us panel stays");
            ++aboutUsClosed;
        }
        if (!p_.tap(path(pop(), name + "/_anim/_btn"), where() + ": the clear pop-up's " + name))
            return false;
        return p_.waitFor(
            [this] {
                auto g = game();
                return !g || g->ido_flg > 0;
            },
            600, where() + ": the play scene to leave after " + name);
    }

    // Whether a drop of part m.part exactly over slot m.slot lands there: the play scene's search
    // (slots in order, within reach, empty, may be tried, adjacency) finds that slot and it does not
    // refuse the part.
    bool landsAt(Move m) {
        if (!plan_->fits(m)) return false;
        const auto target = centre(slot(m.slot));
        const auto match = plan_->rules().matchDrop(
            m.part, plan_->filled(), [](int) { return true; },
            [&](int k) {
                const auto at = centre(slot(k));
                return std::abs(int(target.x - at.x)) < 30 && std::abs(int(target.y - at.y)) < 30;
            });
        return match.slot == m.slot && !match.refused;
    }

    std::shared_ptr<GameScene> game() { return p_.sceneAs<GameScene>(); }
    // The hint marker in the outline.
    Obj marker() {
        return findIn(outline_, [](const platform::DisplayObject& o) { return o.className() == "HintMC"; });
    }
    const StagePlan& plan() const { return *plan_; }
    Obj slot(int k) { return child(outline_, "ans_" + std::to_string(k)); }
    Obj trayPart(int p) { return child(strip_, "parts_" + std::to_string(p)); }
    Obj counter() { return child(game(), "nokori_txt"); }
    Obj warning() { return child(game(), "nukasi_mc"); }
    std::string where() const { return "stage " + std::to_string(world_) + "_" + std::to_string(stage_); }

    // Runs after each placement that assemble() makes (a suspension, a report).
    std::function<void()> afterPlacement;
    int placed = 0;
    int hintButtonTurns = 0;  // placements to make by the hint button's marker first
    int hintsByButton = 0, hintsWithoutVideo = 0;
    int aboutUsClosed = 0;         // the clear pop-up's about-us panel
    bool randomHadChoice = false;  // another order than the hint's was open when the order was drawn
    bool randomDiffers = false;    // the random order played is not the hint's
    int deadEnds = 0;
    int trayDrags = 0;

  private:
    bool settled() {
        auto g = game();
        if (!g) return false;
        for (const auto& c : g->catch_parts)
            if (c->stat != CatchParts::kIdle) return false;
        return true;
    }

    bool checkCounter() {
        const std::string want = std::to_string(plan_->order().size()) + "/" + std::to_string(plan_->parts());
        if (textOf(counter()) != want)
            return p_.fail(where() + ": the counter shows " + textOf(counter()) + ", not " + want);
        return true;
    }

    // Scrolls the tray with horizontal drags until the part lies well inside the tray's window.
    bool bringIntoTray(int part) {
        auto& s = p_.session();
        const auto window = bounds(child(game(), "mask_smc"));
        for (int tries = 0; tries < 30; ++tries) {
            const auto at = centre(trayPart(part));
            if (at.x >= window.x + 70 && at.x <= window.right() - 70) return true;
            const double y = at.y;
            const double x0 = window.x + window.width / 2;
            const double delta = std::clamp(x0 - at.x, -window.width + 80, window.width - 80);
            // Press beside the middle, move quickly (a horizontal move after 70 ms scrolls), hold
            // still at the end so that the tray does not coast, and let go.
            s.down(x0 - delta / 2, y);
            for (int i = 1; i <= 10; ++i) s.move(x0 - delta / 2 + delta * i / 10, y);
            for (int i = 0; i < 3; ++i) s.move(x0 + delta / 2, y);
            s.up(x0 + delta / 2, y);
            ++trayDrags;
            // Until the tray has stopped.
            double last = centre(trayPart(part)).x;
            for (int i = 0, still = 0; i < 120 && still < 3; ++i) {
                p_.step();
                const double now = centre(trayPart(part)).x;
                still = std::abs(now - last) < 0.01 ? still + 1 : 0;
                last = now;
            }
            if (game()->touch_catch != GameScene::kNoCatch)
                return p_.fail(where() + ": a tray drag picked a part up");
        }
        return p_.fail(where() + ": part " + std::to_string(part) + " could not be scrolled into the tray");
    }

    Player& p_;
    int world_ = 0, stage_ = 0;
    Obj outline_, strip_;
    std::optional<StagePlan> plan_;
};

}  // namespace e2e
