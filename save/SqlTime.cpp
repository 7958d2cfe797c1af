/*
 * Makes the two fixed expressions, which the engine evaluates during execution.
 */
#include "save/SqlTime.h"

SqlTime SqlTime::now() {
    return SqlTime("datetime('now', 'localtime')");
}

SqlTime SqlTime::epochSeconds() {
    return SqlTime("strftime('%s', 'now')");
}
