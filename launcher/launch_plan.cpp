#include "launch_plan.h"

#include "text.h"

bool ParsePathResource(const void* data, DWORD size, PathResource* out) {
    if (size < kProgramNameOffset)
        return false;
    const BYTE* bytes = static_cast<const BYTE*>(data);
    out->flags = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<DWORD>(bytes[3]) << 24;
    out->name = reinterpret_cast<const char*>(bytes + kProgramNameOffset);
    DWORD length = 0;
    while (length < size - kProgramNameOffset && out->name[length])
        ++length;
    out->nameLength = length;
    return true;
}

void RuntimeDirectoryFromValue(char* value) {
    char* comma = FindChar(value, ',');
    if (comma)
        *comma = '\0';
    size_t length = TextLength(value);
    if (length == 0 || value[length - 1] != '\\') {
        value[length] = '\\';
        value[length + 1] = '\0';
    }
}

bool BuildProgramPath(int attempt, const char* runtimeDirectory, const PathResource& resource,
                      const char* launcherPath, char* out, int outSize) {
    const char* head = "";
    size_t headLength = 0;
    // Tested before attempt, so a flagged resource gives the same path each time: for
    // D:\books\b.exe the head is D: alone.
    if (resource.flags & kLauncherDriveBit) {
        head = launcherPath;
        headLength = launcherPath[0] ? (launcherPath[1] ? 2 : 1) : 0;
    } else if (attempt < 2) {
        head = runtimeDirectory;
        headLength = TextLength(runtimeDirectory);
    }
    if (headLength + resource.nameLength >= static_cast<size_t>(outSize))
        return false;
    CopyBytes(out, head, headLength);
    CopyBytes(out + headLength, resource.name, resource.nameLength);
    out[headLength + resource.nameLength] = '\0';
    return true;
}

void ProgramFromAssociation(char* value) {
    char* caret = FindChar(value, '^');
    if (caret)
        *caret = '\0';
}
