// The launcher's one pass: find the runtime, start it on the launcher's own file with the
// launcher's arguments, and end.
#pragma once

#include <windows.h>

// The program's main function; the result is the exit code: 0 started, 1 internal error,
// 2 nothing could be started.
int BookLaunchMain(HINSTANCE instance, HINSTANCE previous, const char* tail, int show);
