#pragma once

#include <windows.h>

// The library is being loaded: a trace that MIXDECK_TRACE asks for begins.
void attachLibrary();

// The library is being unloaded, under the loader lock. FreeLibrary releases
// everything but the device; at process exit other threads are gone and
// DirectSound may be half torn down already, so only the timer is killed.
void detachLibrary(bool processExit);
