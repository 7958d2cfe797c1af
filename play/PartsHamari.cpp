/*
 * Makes the effect's clips: the class is bound to its library name before create asks for an
 * instance, so the library can build it.
 */
#include "play/PartsHamari.h"

#include "app/LibraryInstance.h"
#include "app/Main.h"
#include "platform/library/Library.h"

void PartsHamari::bindSymbols(platform::Library& library) {
    if (!library.isBound(kClassName))
        library.bindClass(kClassName, [] { return std::make_shared<PartsHamari>(); });
}

std::shared_ptr<PartsHamari> PartsHamari::create() {
    bindSymbols(Main::hub().library);
    return createLibraryInstance<PartsHamari>(kClassName);
}
