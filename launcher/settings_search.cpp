#include "settings_search.h"

#include "own_path.h"
#include "registry_reader.h"
#include "text.h"

namespace {

constexpr int kSearchLimit = 261;

bool FileExists(const char* path) {
    OFSTRUCT info;
    return OpenFile(path, &info, OF_EXIST) != HFILE_ERROR;
}

bool WindowsDirectory(char* path) {
    UINT length = GetWindowsDirectoryA(path, kSearchLimit);
    return length != 0 && length <= kSearchLimit;
}

// The launcher's own folder, from its path as the launch sequence took it.
bool LauncherDirectory(const char* launcherPath, char* path) {
    int length = lstrlenA(launcherPath);
    if (length == 0 || length >= kSearchLimit)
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
    if (registryPath && ReadRegistryDefault(registryPath, path, kSearchLimit)) {
        StripLastComponent(path);
        if (!AppendPathPart(path, fileName, kSearchLimit))
            return false;
        if (FileExists(path))
            return Choose(path, out, outSize);
    }
    if (launcherPath && LauncherDirectory(launcherPath, path)) {
        if (!AppendPathPart(path, fileName, kSearchLimit))
            return false;
        if (FileExists(path))
            return Choose(path, out, outSize);
    }
    if (subFolder) {
        if (!WindowsDirectory(path) || !AppendPathPart(path, subFolder, kSearchLimit) ||
            !AppendPathPart(path, fileName, kSearchLimit))
            return false;
        if (FileExists(path))
            return Choose(path, out, outSize);
    }
    if (!WindowsDirectory(path) || !AppendPathPart(path, fileName, kSearchLimit))
        return false;
    return Choose(path, out, outSize);
}

bool AppendPathPart(char* path, const char* component, int limit) {
    if (*component == '\\')
        ++component;
    int length = lstrlenA(path);
    int separator = (length == 0 || path[length - 1] != '\\') ? 1 : 0;
    int componentLength = lstrlenA(component);
    if (length + separator + componentLength >= limit)
        return false;
    if (separator)
        path[length++] = '\\';
    CopyBytes(path + length, component, componentLength + 1);
    return true;
}

void StripLastComponent(char* path) {
    int length = lstrlenA(path);
    while (length > 0 && path[length - 1] != '\\' && path[length - 1] != ':')
        --length;
    if (length > 0 && path[length - 1] == '\\')
        --length;
    path[length] = '\0';
}

char* FileNamePart(char* path) {
    char* afterBackslash = nullptr;
    char* afterColon = nullptr;
    for (char* p = path; *p; ++p) {
        if (*p == '\\')
            afterBackslash = p + 1;
        else if (*p == ':')
            afterColon = p + 1;
    }
    return afterBackslash ? afterBackslash : afterColon ? afterColon : path;
}

const char* FileNamePart(const char* path) {
    return FileNamePart(const_cast<char*>(path));
}
