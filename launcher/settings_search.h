// Finds the runtime's settings file. Paths are ANSI.
#pragma once

#include <windows.h>

// Tries beside the program the registry path names, beside the launcher's own file (its path as
// the launcher opens it), in subFolder of the Windows directory, and last the Windows directory
// itself (taken untested). Any of registryPath, launcherPath and subFolder may be null to skip
// its place. False, with out untouched, when a path would not fit.
bool FindSettingsFile(const char* fileName, const char* registryPath, const char* launcherPath,
                      const char* subFolder, char* out, int outSize);
