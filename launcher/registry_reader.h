// Reads one registry value given as a single text such as
// "HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\App Paths\VL60.EXE".
#pragma once

#include <windows.h>

// The predefined root keys by the names a registry path may begin with, in the order they are
// tried.
struct RegistryRoot {
    const char* name;
    HKEY key;
};
extern const RegistryRoot kRegistryRoots[7];

// The predefined key that the first component names (case ignored, no abbreviations), or null.
HKEY RootKeyFromName(const char* registryPath);

// The key's default value, NUL-terminated within outSize bytes.
bool ReadRegistryDefault(const char* registryPath, char* out, LONG outSize);
