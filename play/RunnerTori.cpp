/*
 * Makes the effect's clips: create binds the class to its library name first, so the library can
 * build the instance asked for.
 */
#include "play/RunnerTori.h"

#include "app/LibraryInstance.h"
#include "app/Main.h"
#include "platform/library/Library.h"

void RunnerTori::bindSymbols(platform::Library& library) {
    if (!library.isBound(kClassName))
        library.bindClass(kClassName, [] { return std::make_shared<RunnerTori>(); });
}

std::shared_ptr<RunnerTori> RunnerTori::create() {
    bindSymbols(Main::hub().library);
    return createLibraryInstance<RunnerTori>(kClassName);
}
