// Registers the game's symbol sources with every artwork library the program makes: the per-stage
// symbols built from the stage drawings. Linked into every program of the game as an object file
// (see CMakeLists.txt), so that the libraries made before Main (the content check at launch, the
// tools, the tests) have them too.
#include "app/StageBuilder.h"

namespace {

const bool g_registered = (StageBuilder::registerDefault(), true);

}  // namespace
