#include "play/RunnerTori.h"

#include "app/Main.h"
#include "platform/library/Library.h"

void RunnerTori::bindSymbols(platform::Library& library) {
    if (!library.isBound(kClassName))
        library.bindClass(kClassName, [] { return std::make_shared<RunnerTori>(); });
}

std::shared_ptr<RunnerTori> RunnerTori::create() {
    std::shared_ptr<RunnerTori> clip;
    Main* m = Main::getInstance();
    if (m && m->library) {
        bindSymbols(*m->library);
        clip = m->library->createAs<RunnerTori>(kClassName);
    }
    if (!clip) {
        clip = std::make_shared<RunnerTori>();
        clip->finishInstantiation();
    }
    return clip;
}

RunnerTori::RunnerTori() {
    addFrameScript(totalFrames(), [this] {
        stop();
        visible = false;
        x = kParkX;
        y = kParkY;
    });
}

void RunnerTori::playAt(double px, double py) {
    x = px;
    y = py;
    visible = true;
    gotoAndPlay(1);
}
