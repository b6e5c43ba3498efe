#include "path_parts.h"

#include <windows.h>

#include "text.h"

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
