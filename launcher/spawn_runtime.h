// Starting the runtime program, and the guard that keeps the launcher from starting itself.
#pragma once

#include <windows.h>

// Starts the first token of commandLine (writable, as CreateProcessA wants) with the launcher's
// own start-up information. 65535 when started, else the failure number of the error.
UINT SpawnRuntime(char* commandLine);

// The launch result for a CreateProcessA failure.
UINT LaunchResultFromError(DWORD error);

// False when programPath could be the launcher's own file: its name occurs within the launcher's
// name and the two directories are not both known and different.
bool CanSpawn(const char* programPath, const char* launcherPath);
