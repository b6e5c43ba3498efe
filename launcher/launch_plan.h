// The candidates the launcher tries, in order: the path resources' programs, the user's file
// association and the settings file's full program path.
#pragma once

#include "path_resource_layout.h"

#include <windows.h>

// A path resource as the launcher reads it (path_resource_layout.h).
struct PathResource {
    DWORD flags;
    const char* name; // not necessarily terminated: bounded by nameLength
    DWORD nameLength;
};

// Reads the resource within its size; false when it is too short for the flag word.
bool ParsePathResource(const void* data, DWORD size, PathResource* out);

// The settings value as a runtime directory, in place: cut at its first comma, ending in a
// backslash. value needs room for one more character.
void RuntimeDirectoryFromValue(char* value);

// Attempts 0 and 1 use the runtime directory, 2 and 3 the name alone. False when the program
// path would not fit in outSize bytes.
bool BuildProgramPath(int attempt, const char* runtimeDirectory, const PathResource& resource,
                      const char* launcherPath, char* out, int outSize);

// The file association's program path, in place: what stands before the first caret.
void ProgramFromAssociation(char* value);
