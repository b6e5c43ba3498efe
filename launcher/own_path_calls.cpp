// Alone in its file: a program that watches the launcher's code at work brings its own
// SystemOwnPathCalls, and the linker then never takes this one.
#include "own_path.h"

#include "system_call.h"

OwnPathCalls SystemOwnPathCalls() {
    return {GetModuleFileNameA, SYSTEM_CALL(GetModuleFileNameW), SYSTEM_CALL(GetShortPathNameW)};
}
