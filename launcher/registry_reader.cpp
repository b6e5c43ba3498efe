#include "registry_reader.h"

#include "text.h"

const RegistryRoot kRegistryRoots[7] = {
    {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKEY_USERS", HKEY_USERS},
    {"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
    {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    {"HKEY_DYN_DATA", HKEY_DYN_DATA},
};

HKEY RootKeyFromName(const char* registryPath) {
    char root[32];
    lstrcpynA(root, registryPath, sizeof root);
    char* backslash = FindChar(root, '\\');
    if (backslash)
        *backslash = '\0';
    for (const RegistryRoot& candidate : kRegistryRoots) {
        if (lstrcmpiA(root, candidate.name) == 0)
            return candidate.key;
    }
    return nullptr;
}

bool ReadRegistryDefault(const char* registryPath, char* out, LONG outSize) {
    HKEY root = RootKeyFromName(registryPath);
    if (!root || outSize <= 0)
        return false;
    const char* backslash = FindChar(registryPath, '\\');
    const char* subKey = backslash ? backslash + 1 : registryPath;
    HKEY key;
    if (RegOpenKeyA(root, subKey, &key) != ERROR_SUCCESS)
        return false;
    LONG size = outSize;
    LONG status = RegQueryValueA(key, nullptr, out, &size);
    // Closed before the status is tested, so both outcomes release the key.
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return false;
    // A value stored without its terminator is accepted only if one still fits.
    if (size <= 0) {
        out[0] = '\0';
    } else if (out[size - 1] != '\0') {
        // With outSize 261, a value of 260 unterminated bytes is accepted and one of 261 is
        // refused.
        if (size >= outSize)
            return false;
        out[size] = '\0';
    }
    return true;
}
