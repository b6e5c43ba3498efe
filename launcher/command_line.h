// The runtime's command line: program path, blank, launcher path in double quotes, blank, the
// launcher's own argument tail as received.
#pragma once

#include <stddef.h>

// CreateProcessA takes at most 32767 characters with the terminator.
constexpr size_t kCommandLineSize = 32767;

// Whether the program path must be quoted to stay one token: it holds a blank before its last
// non-blank character and is not quoted already.
bool NeedsQuotes(const char* programPath);

// False, out untouched, when the command line would not fit in outSize bytes; it is never cut.
bool BuildCommandLine(const char* programPath, const char* launcherPath, const char* tail,
                      char* out, size_t outSize);
