// The library's entries besides its exports (mixdeck.h): what the loader's calls into the DLL
// do. Both run under the loader lock.
#pragma once

// The library is being loaded: the settings start at their defaults, and a trace that
// MIXDECK_TRACE asks for begins.
void attachLibrary();
// The library is being unloaded: the trace ends, and the library lets go of what it holds (see
// releaseOnUnload).
void detachLibrary(bool processExit);
