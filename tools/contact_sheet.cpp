// contact_sheet: renders the style kit and sample stages' symbols into one PNG, through the
// game's own renderer, for reviewing the artwork.
//
//   contact_sheet [--out FILE] [--assets DIR] [--stage W_S]...
//   contact_sheet --objects [--out FILE] [--assets DIR] [--text DIR]
//
// Without --stage it shows the style kit and the stages 1_1, 1_2 and 3_5; with --stage, only
// the stages named. --objects shows every finished object of the stage table (frame 1 of
// clear_<w>_<s>, without its backdrop), one row per room, each with its number and English name
// from <text>/stage_en.txt (default: the textfile folder next to the assets folder).
// Exit status 0 when the picture was written, 1 when not (or when a stage could not be built),
// 2 on a bad argument.
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/StageBuilder.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/TextField.h"
#include "platform/library/CairoPixels.h"
#include "platform/library/Library.h"
#include "platform/render/RasterCache.h"
#include "platform/render/RenderPool.h"
#include "platform/render/Renderer.h"
#include "play/TextTable.h"

using namespace platform;

namespace {

// The width is fixed, while the height follows from what is laid out. Positions and wrapping below
// are worked out for 1800.
constexpr double kWidth = 1800;
// Colours are 0xRRGGBB. main paints the background from the same three bytes written out one by
// one, so a change of kBackground has to be made there too.
constexpr std::uint32_t kBackground = 0xFFF4E0, kInk = 0x4A3424, kSoft = 0x85705E, kPanel = 0xF1DFC0;

// Collects everything under one root sprite, which main renders at the end. Children are painted
// in the order they were added, so a panel has to be added before what lies on it. The public y is
// the running position down the page: a section starts at it and leaves it below its own content,
// and its last value decides the picture's height.
class Sheet {
  public:
    explicit Sheet(Library& lib) : lib_(lib), root_(std::make_shared<Sprite>()) {}

    std::shared_ptr<Sprite> root() { return root_; }
    double y = 0;

    void text(const std::string& t, double x, double ty, double size, std::uint32_t color = kInk,
              bool bold = false, double width = 600) {
        auto tf = std::make_shared<TextField>();
        tf->defaultTextFormat.size = size;
        tf->defaultTextFormat.color = color;
        tf->defaultTextFormat.bold = bold;
        tf->boxWidth = width;
        tf->boxHeight = size * 1.6;
        tf->x = x;
        tf->y = ty;
        tf->setText(t);
        root_->addChild(tf);
    }

    // round is the corner radius. drawRoundRect gets twice that as the corner's width and height,
    // so 12 becomes 24.
    void rect(double x, double ry, double w, double h, std::uint32_t color, double alpha = 1,
              double round = 0) {
        auto s = std::make_shared<Shape>();
        s->graphics.beginFill(color, alpha);
        if (round > 0)
            s->graphics.drawRoundRect(x, ry, w, h, round * 2, round * 2);
        else
            s->graphics.drawRect(x, ry, w, h);
        s->graphics.endFill();
        root_->addChild(s);
    }

    // Adds `obj` scaled so that its bounds fit (w x h) at (x, y), centred; returns its scale.
    double fit(const std::shared_ptr<DisplayObject>& obj, double x, double fy, double w, double h,
               double maxScale = 1) {
        // A missing object adds nothing and gives scale 0, so callers can pass on the result of a
        // failed lookup.
        if (!obj) return 0;
        Rectangle b = obj->getBounds(obj.get());
        // Empty bounds become 1 x 1 to keep the divisions below from dividing by zero.
        if (b.isEmpty()) b = {0, 0, 1, 1};
        // The tighter side decides, and maxScale keeps small objects from being blown up. An
        // object of 620 x 400 in 310 x 270 gets min(1, 0.5, 0.675) = 0.5. It then fills the width
        // and has 35 units free above and below.
        double s = std::min({maxScale, w / b.width, h / b.height});
        // Scale and position go to a holder, so those the object already has are left alone.
        auto holder = std::make_shared<Sprite>();
        holder->addChild(obj);
        holder->scaleX = holder->scaleY = s;
        // Taking off b.x * s lines up the left edge of the drawing and not its origin: bounds that
        // start at -100 under scale 0.5 shift the holder 50 to the right.
        holder->x = x + (w - b.width * s) / 2 - b.x * s;
        holder->y = fy + (h - b.height * s) / 2 - b.y * s;
        root_->addChild(holder);
        return s;
    }

    // Adds `obj` so that the rectangle `b` of its own coordinates fits (w x h) at (x, y), centred.
    void fitRect(const std::shared_ptr<DisplayObject>& obj, Rectangle b, double x, double fy, double w,
                 double h) {
        if (!obj || b.isEmpty()) return;
        double s = std::min(w / b.width, h / b.height);
        obj->scaleX = obj->scaleY = s;
        obj->x = x + (w - b.width * s) / 2 - b.x * s;
        obj->y = fy + (h - b.height * s) / 2 - b.y * s;
        root_->addChild(obj);
    }

    // A captioned cell: a soft panel, the object fitted inside, the caption below.
    void cell(const std::shared_ptr<DisplayObject>& obj, double x, double cy, double w, double h,
              const std::string& caption, double maxScale = 1) {
        // The panel comes first so that it lies behind the object. The object keeps a margin of 10
        // on each side. The caption is outside h: it starts 4 below and its box is 15 * 1.6 = 24
        // high, so callers must leave about 28 under a cell.
        rect(x, cy, w, h, kPanel, 0.55, 12);
        fit(obj, x + 10, cy + 10, w - 20, h - 20, maxScale);
        text(caption, x, cy + h + 4, 15, kSoft, false, w);
    }

    // Gives null when the library has no bitmap of that name. cell then still draws its panel and
    // caption, so a missing picture shows up as an empty cell.
    std::shared_ptr<DisplayObject> bitmap(const std::string& name) {
        auto bd = lib_.bitmap(name);
        return bd ? std::make_shared<Bitmap>(bd, true) : nullptr;
    }

  private:
    Library& lib_;
    std::shared_ptr<Sprite> root_;
};

void styleKit(Sheet& sheet, Library& lib) {
    sheet.text("Style kit", 40, sheet.y, 30, kInk, true);
    sheet.y += 56;
    // Palette swatches.
    const auto& entries = lib.palette().entries();
    double x = 40, sw = 132;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // A row takes 13 swatches: the 13th starts at 40 + 12 * 132 = 1624 and ends at 1756, while
        // a 14th would pass the limit of 1780.
        if (x + sw > kWidth - 20) {
            x = 40;
            sheet.y += 96;
        }
        // The faint black shape sticks out 1.5 on each side of the colour and forms a thin border,
        // so a swatch close to the background colour can still be seen.
        sheet.rect(x, sheet.y, sw - 12, 48, 0x000000, 0.18, 10);
        sheet.rect(x + 1.5, sheet.y + 1.5, sw - 15, 45, entries[i].second, 1, 9);
        char hex[16];
        std::snprintf(hex, sizeof hex, "#%06X", entries[i].second);
        sheet.text(entries[i].first, x, sheet.y + 52, 14, kInk, true, sw);
        sheet.text(hex, x, sheet.y + 70, 12, kSoft, false, sw);
        x += sw;
    }
    sheet.y += 110;

    // A dialog as the game shows it: the dimmed backdrop and the card over a screen.
    double sx = 40, sy = sheet.y, scale = 0.5;
    // Built in the full size of 640 x 1120 and halved as a whole at the end, so the positions
    // inside are screen coordinates. The order of adding is the stacking: ground, tray strip,
    // still, backdrop, card.
    auto screen = std::make_shared<Sprite>();
    screen->graphics.beginFill(kBackground);
    screen->graphics.drawRect(0, 0, 640, 1120);
    screen->graphics.endFill();
    if (auto strip = lib.createClip("runner_1_2")) {
        strip->x = 0;
        strip->y = 960;
        screen->addChild(strip);
    }
    if (auto still = sheet.bitmap("view_1_2_3")) {
        // Centres the still on x = 320 and stands its lower edge on y = 590, whatever its size.
        still->x = 320 - still->width() / 2;
        still->y = 590 - still->height();
        screen->addChild(still);
    }
    if (auto back = lib.createClip("kit_backdrop")) screen->addChild(back);
    if (auto card = lib.createClip("kit_card")) {
        card->x = 320;
        card->y = 560;
        screen->addChild(card);
    }
    // Cuts the scene to the screen's rounded outline, otherwise a strip wider than 640 would run
    // over the rest of the sheet. As a child of the screen the mask is scaled and moved along with
    // it.
    auto mask = std::make_shared<Shape>();
    mask->graphics.beginFill(0);
    mask->graphics.drawRoundRect(0, 0, 640, 1120, 40, 40);
    mask->graphics.endFill();
    screen->addChild(mask);
    screen->mask = mask;
    screen->scaleX = screen->scaleY = scale;
    screen->x = sx;
    screen->y = sy;
    sheet.root()->addChild(screen);
    sheet.text("kit_backdrop + kit_card on a screen", sx, sy + 1120 * scale + 6, 15, kSoft, false, 320);

    // The cells start to the right of the scene, which ends at 40 + 320 = 360.
    double cx = 420, cy = sy;
    sheet.cell(lib.createClip("kit_card"), cx, cy, 560, 440, "kit_card (520 x 400): title, body, s5, s6");
    sheet.cell(lib.createClip("kit_button"), cx + 580, cy, 300, 120, "kit_button (label, _btn)");
    sheet.cell(lib.createClip("kit_button_no"), cx + 900, cy, 300, 120, "kit_button_no");
    // The rows are spaced by hand from cell height plus caption: the buttons need 120 + 28 and get
    // 150, and further down the keys and locks together need 140 + 110 + 28 = 278 and get 280. A
    // taller cell means moving what follows.
    double ky = cy + 150;
    for (int k = 1; k <= 3; ++k) {
        sheet.cell(lib.createClip("kit_key_" + std::to_string(k)), cx + 580 + (k - 1) * 210, ky, 190, 110,
                   "kagi_" + std::to_string(k) + " / kit_key_" + std::to_string(k), 2.2);
        sheet.cell(lib.createClip("kit_lock_" + std::to_string(k)), cx + 580 + (k - 1) * 210, ky + 140, 190,
                   110, "zyomae_" + std::to_string(k) + " / kit_lock_" + std::to_string(k), 2.2);
    }
    double jy = ky + 280;
    sheet.cell(sheet.bitmap("star_1"), cx + 580, jy, 90, 80, "star_1", 2);
    sheet.cell(sheet.bitmap("star_2"), cx + 680, jy, 90, 80, "star_2", 2);
    sheet.cell(sheet.bitmap("JishaC"), cx + 780, jy, 90, 80, "JishaC");
    sheet.cell(sheet.bitmap("JishaT"), cx + 880, jy, 300, 80, "JishaT");
    sheet.cell(sheet.bitmap("JishaH"), cx + 1200, cy, 160, 260, "JishaH (640 x 1120)");
    // The scene at 560 high is the tallest item of this block, so it alone decides where the next
    // section starts.
    sheet.y = sy + 1120 * scale + 50;
}

void stageRow(Sheet& sheet, Library& lib, int w, int s) {
    std::string key = std::to_string(w) + "_" + std::to_string(s);
    auto art = StageBuilder::of(lib).stage(w, s);
    // A stage that cannot be built gets one line with the builder's message in place of its
    // pictures, and the sheet goes on with the next stage.
    if (!art) {
        sheet.text("Stage " + key + ": " + StageBuilder::of(lib).error(w, s), 40, sheet.y, 22, 0xDE6A4E, true,
                   1700);
        sheet.y += 50;
        return;
    }
    sheet.text("Stage " + key + " (" + std::to_string(art->partCount()) + " parts)", 40, sheet.y, 26, kInk,
               true, 900);
    sheet.y += 48;
    // Four cells in steps of 350 start at 40, 390, 740 and 1090. The small pictures follow from
    // 1440 in two columns and end at 1795, just inside the sheet, so there is no room for wider
    // cells.
    double cw = 330, ch = 290, y0 = sheet.y;

    // Each cell gets a clip of its own from the library, because the cells set the visibility of
    // the children differently.
    auto empty = lib.createClip("anser_" + key);
    for (int p = 1; p <= art->partCount(); ++p)
        if (auto c = empty->getChildByName("ans_" + std::to_string(p))) c->visible = false;
    sheet.cell(empty, 40, y0, cw, ch, "anser_" + key + ": empty slots");

    auto half = lib.createClip("anser_" + key);
    // Shows the first half of the stacking order, rounded down: of 5 parts the first 2 stay
    // visible and the other 3 are hidden.
    const auto& order = art->stackOrder();
    for (std::size_t i = 0; i < order.size(); ++i)
        if (auto c = half->getChildByName("ans_" + std::to_string(order[i])))
            c->visible = i < order.size() / 2;
    sheet.cell(half, 40 + (cw + 20), y0, cw, ch, "anser_" + key + ": half placed");

    auto finished = lib.createClip("clear_" + key);
    if (finished) finished->gotoAndStop(1);
    sheet.cell(finished, 40 + 2 * (cw + 20), y0, cw, ch, "clear_" + key + ": frame 1, _haikei");
    auto hop = lib.createClip("clear_" + key);
    if (hop) {
        hop->gotoAndStop(12);
        // The backdrop is looked up after the jump to frame 12, so it is the one of the frame that
        // is shown.
        if (auto h = hop->getChildByName("_haikei")) h->visible = false;
    }
    sheet.cell(hop, 40 + 3 * (cw + 20), y0, cw, ch, "clear_" + key + ": frame 12");

    double vx = 40 + 4 * (cw + 20);
    sheet.cell(sheet.bitmap("view_" + key + "_1"), vx, y0, 170, 130, "view_1");
    sheet.cell(sheet.bitmap("view_" + key + "_2"), vx + 185, y0, 170, 130, "view_2");
    sheet.cell(sheet.bitmap("hako_" + key + "_1"), vx, y0 + 160, 170, 130, "hako_1");
    sheet.cell(sheet.bitmap("hako_" + key + "_2"), vx + 185, y0 + 160, 170, 130, "hako_2");
    sheet.y = y0 + ch + 34;

    // The tray strip, at half size, and every part bitmap.
    auto strip = lib.createClip("runner_" + key);
    double stripScale = 0.5;
    if (strip) {
        Rectangle b = strip->getBounds(strip.get());
        // Half size is the upper limit, and a long strip shrinks further to stay within 1720: up
        // to 3440 wide it keeps 0.5, at 4300 it gets 0.4. The panel and the steps below use the
        // same scale. Without a strip the panel is drawn for 0.5.
        stripScale = std::min(0.5, (kWidth - 80) / b.width);
    }
    sheet.rect(40, sheet.y, kWidth - 80, 140 * stripScale + 20, kPanel, 0.55, 12);
    if (strip) {
        strip->scaleX = strip->scaleY = stripScale;
        strip->x = 50;
        // Sets the strip's origin at the middle of a band 140 high, 10 below the panel's upper
        // edge.
        strip->y = sheet.y + 10 + 70 * stripScale;
        sheet.root()->addChild(strip);
    }
    sheet.text("runner_" + key, 40, sheet.y + 140 * stripScale + 24, 15, kSoft, false, 400);
    sheet.y += 140 * stripScale + 56;

    double px = 40, pcell = 104;
    for (int p = 1; p <= art->partCount(); ++p) {
        // A row takes 16 cells: the 16th starts at 40 + 15 * 104 = 1600 and ends at 1704, and
        // another would pass 1760. The 30 added to the row step make room for the captions.
        if (px + pcell > kWidth - 40) {
            px = 40;
            sheet.y += pcell + 30;
        }
        sheet.cell(sheet.bitmap("parts_" + key + "_" + std::to_string(p)), px, sheet.y, pcell - 8, pcell - 8,
                   "parts_" + std::to_string(p));
        px += pcell;
    }
    sheet.y += pcell + 50;
}

struct StageName {
    int world = 0, stage = 0;
    std::string name;
};

// The stage table's stages in table order, with their English names (column 1).
std::vector<StageName> readStageNames(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read " + file.string();
        return {};
    }
    std::stringstream text;
    text << in.rdbuf();
    TextTable table = TextTable::parse(text.str());
    std::vector<StageName> names;
    // Row 0 is the header.
    for (std::size_t i = 1; i < table.rows().size(); ++i) {
        const auto& cells = table.rows()[i].cells;
        StageName n;
        char rest = 0;
        // The extra %c catches anything after the second number: "1_2" fills two fields and is
        // taken, "1_2x" and "1_2_3" fill three and are passed over, as is a row that does not
        // start with a number.
        if (cells.empty() || std::sscanf(cells[0].c_str(), "%d_%d%c", &n.world, &n.stage, &rest) != 2)
            continue;
        n.name = cells.size() > 1 ? cells[1] : "";
        names.push_back(n);
    }
    if (names.empty()) error = "no stages in " + file.string();
    return names;
}

// Every finished object, one row per room (five stages a row), captioned "No.NN Name".
// Returns the number of stages that could not be shown.
int objectGrid(Sheet& sheet, Library& lib, const std::vector<StageName>& names) {
    constexpr double cw = 320, ch = 250, gap = 16, capH = 30, left = 40;
    int failed = 0, lastWorld = 0, col = 0;
    double y0 = sheet.y;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto& n = names[i];
        // A new row starts when the room changes or five cells are full. lastWorld 0 means that no
        // row has begun, so the first stage does not move down. A sixth cell would start at 40 + 5
        // * 336 = 1720 and run off the sheet.
        if (n.world != lastWorld || col == 5) {
            if (lastWorld != 0) y0 += ch + capH + gap;
            col = 0;
            lastWorld = n.world;
        }
        double x = left + col * (cw + gap);
        ++col;
        char label[160];
        // The number counts through the whole list and does not start again in each room. A name
        // too long for the buffer is cut off.
        std::snprintf(label, sizeof label, "No.%02d  %s", int(i + 1), n.name.c_str());
        std::string key = std::to_string(n.world) + "_" + std::to_string(n.stage);
        sheet.rect(x, y0, cw, ch, kPanel, 0.55, 14);
        auto art = StageBuilder::of(lib).stage(n.world, n.stage);
        auto clip = art ? lib.createClip("clear_" + key) : nullptr;
        if (!clip) {
            ++failed;
            sheet.text(art ? "no clear_" + key : StageBuilder::of(lib).error(n.world, n.stage), x + 12,
                       y0 + 12, 15, 0xDE6A4E, true, cw - 24);
        } else {
            clip->gotoAndStop(1);
            if (auto backdrop = clip->getChildByName("_haikei")) backdrop->visible = false;
            // Fits the bounds given by the stage's art into 292 x 222, the cell less 14 on each
            // side. Small objects are enlarged as well, so they all fill their cells.
            sheet.fitRect(clip, art->objectBounds(), x + 14, y0 + 14, cw - 28, ch - 28);
        }
        sheet.text(label, x + 4, y0 + ch + 4, 17, kInk, true, cw - 8);
        sheet.text(key, x + cw - 60, y0 + ch + 6, 13, kSoft, false, 56);
    }
    // y0 is still the top of the last row, so its height and caption are added here.
    sheet.y = y0 + ch + capH + 30;
    return failed;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = "contact_sheet.png", assets = Library::defaultAssetsDir(), textDir;
    std::vector<std::pair<int, int>> stages;
    bool objects = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--objects") {
            objects = true;
        } else if ((a == "--out" || a == "--assets" || a == "--stage" || a == "--text") && i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--out")
                out = v;
            else if (a == "--assets")
                assets = v;
            else if (a == "--text")
                textDir = v;
            else {
                int w = 0, s = 0;
                char rest = 0;
                // The same test for trailing text as in readStageNames. Numbers below 1 are
                // refused too.
                if (std::sscanf(v.c_str(), "%d_%d%c", &w, &s, &rest) != 2 || w < 1 || s < 1) {
                    std::cerr << "contact_sheet: --stage takes W_S, e.g. 1_2\n";
                    return 2;
                }
                stages.emplace_back(w, s);
            }
        } else {
            std::cerr << "usage: contact_sheet [--out FILE] [--assets DIR] [--stage W_S]...\n"
                         "       contact_sheet --objects [--out FILE] [--assets DIR] [--text DIR]\n";
            return 2;
        }
    }
    if (objects && !stages.empty()) {
        std::cerr << "contact_sheet: --objects and --stage do not go together\n";
        return 2;
    }
    std::vector<StageName> names;
    if (objects) {
        // The text folder is taken as the sibling of the assets folder: "game/assets" leads to
        // "game/textfile".
        if (textDir.empty()) textDir = (std::filesystem::path(assets).parent_path() / "textfile").string();
        std::string error;
        names = readStageNames(std::filesystem::path(textDir) / "stage_en.txt", error);
        // Checked before the library is loaded, so a wrong text folder ends the run early and
        // without a picture.
        if (names.empty()) {
            std::cerr << "contact_sheet: " << error << "\n";
            return 1;
        }
    }
    bool kit = stages.empty() && !objects;
    if (kit) stages = {{1, 1}, {1, 2}, {3, 5}};

    Library lib(assets);
    // Load errors are only printed. They do not stop the run or change the exit status by
    // themselves.
    for (const auto& e : lib.errors()) std::cerr << "contact_sheet: " << e << "\n";
    Sheet sheet(lib);
    sheet.y = 30;
    sheet.text(objects ? "Tinkerhaus: the " + std::to_string(names.size()) + " objects"
               : kit   ? "Tinkerhaus: style kit and sample stages"
                       : "Tinkerhaus: stage artwork",
               40, sheet.y, 36, kInk, true, 1200);
    sheet.y += 80;
    int failed = 0;
    if (objects) failed = objectGrid(sheet, lib, names);
    if (kit) styleKit(sheet, lib);
    for (auto [w, s] : stages) stageRow(sheet, lib, w, s);

    // The height is known only now that all sections have moved y down, which is why the surface
    // is made after the layout.
    int width = int(kWidth), height = int(sheet.y + 20);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0xFF / 255.0, 0xF4 / 255.0, 0xE0 / 255.0);
    cairo_paint(cr);
    // No runtime here: the renderer gets a raster cache and threads of its own.
    RenderPool pool;
    // The cache is built on the pool and so has to come after it. Locals are destroyed in reverse
    // order, which ends the cache while the pool still exists.
    RasterCache cache(pool);
    Renderer(cache, pool).render(*sheet.root(), cr, Matrix{});
    cairo_destroy(cr);
    // The pixels are taken once the drawing context is gone and while the surface still exists, so
    // the order of these calls matters.
    auto picture = bitmapFromSurface(surface);
    cairo_surface_destroy(surface);
    if (!Renderer::savePng(*picture, out)) {
        std::cerr << "contact_sheet: cannot write " << out << "\n";
        return 1;
    }
    std::cout << out << " (" << width << " x " << height << ")\n";
    // The picture is already written at this point. Status 1 only reports that some of its cells
    // hold a message in place of an object.
    if (failed > 0) {
        std::cerr << "contact_sheet: " << failed << " stage(s) could not be shown\n";
        return 1;
    }
    return 0;
}
