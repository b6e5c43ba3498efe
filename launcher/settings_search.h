// Finds the runtime's settings file, and the path operations the search and the self-start
// guard share. Paths are ANSI; a backslash separates components, a colon ends a drive name.
#pragma once

#include <windows.h>

// Tries beside the program the registry path names, beside the launcher's own file (its path as
// the launcher opens it), in subFolder of the Windows directory, and last the Windows directory
// itself (taken untested). Any of registryPath, launcherPath and subFolder may be null to skip
// its place. False, with out untouched, when a path would not fit.
bool FindSettingsFile(const char* fileName, const char* registryPath, const char* launcherPath,
                      const char* subFolder, char* out, int outSize);

// Appends component with one backslash between; false, path unchanged, when the result would
// reach limit bytes with its terminator.
bool AppendPathPart(char* path, const char* component, int limit);

// Cuts path back to its directory: a final backslash goes, a drive colon stays.
void StripLastComponent(char* path);

// The part after the last backslash, else after the last colon, else the whole path.
char* FileNamePart(char* path);
const char* FileNamePart(const char* path);
