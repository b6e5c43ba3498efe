#include "settings_search.h"

#include "buffers.h"
#include "path_parts.h"
#include "registry_reader.h"
#include "text.h"

namespace {

bool FileExists(const char* path) {
    OFSTRUCT info;
    return OpenFile(path, &info, OF_EXIST) != HFILE_ERROR;
}

bool WindowsDirectory(char* path) {
    UINT length = GetWindowsDirectoryA(path, kTextLimit);
    return length != 0 && length <= kTextLimit;
}

// The launcher's own folder, from its path as the launch sequence took it.
bool LauncherDirectory(const char* launcherPath, char* path) {
    int length = lstrlenA(launcherPath);
    if (length == 0 || length >= kTextLimit)
        return false;
    CopyBytes(path, launcherPath, length + 1);
    StripLastComponent(path);
    return true;
}

bool Choose(const char* path, char* out, int outSize) {
    int length = lstrlenA(path);
    if (length >= outSize)
        return false;
    CopyBytes(out, path, length + 1);
    return true;
}

} // namespace

bool FindSettingsFile(const char* fileName, const char* registryPath, const char* launcherPath,
                      const char* subFolder, char* out, int outSize) {
    char path[kPathSize];
    if (registryPath && ReadRegistryDefault(registryPath, path, kTextLimit)) {
        StripLastComponent(path);
        if (!AppendPathPart(path, fileName, kTextLimit))
            return false;
        if (FileExists(path))
            return Choose(path, out, outSize);
    }
    if (launcherPath && LauncherDirectory(launcherPath, path)) {
        if (!AppendPathPart(path, fileName, kTextLimit))
            return false;
        if (FileExists(path))
            return Choose(path, out, outSize);
    }
    if (subFolder) {
        if (!WindowsDirectory(path) || !AppendPathPart(path, subFolder, kTextLimit) ||
            !AppendPathPart(path, fileName, kTextLimit))
            return false;
        if (FileExists(path))
            return Choose(path, out, outSize);
    }
    if (!WindowsDirectory(path) || !AppendPathPart(path, fileName, kTextLimit))
        return false;
    return Choose(path, out, outSize);
}
