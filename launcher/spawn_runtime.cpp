#include "spawn_runtime.h"

#include "launch_result.h"
#include "settings_search.h"
#include "text.h"

namespace {

constexpr DWORD kShortPathLimit = 261;

// The 8.3 form when the platform has one, else the path as given.
void ShortForm(const char* path, char* out) {
    DWORD length = GetShortPathNameA(path, out, kShortPathLimit);
    if (length == 0 || length >= kShortPathLimit)
        lstrcpynA(out, path, kShortPathLimit);
}

} // namespace

UINT SpawnRuntime(char* commandLine) {
    STARTUPINFOA startup;
    GetStartupInfoA(&startup);
    PROCESS_INFORMATION process;
    if (CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                       nullptr, nullptr, &startup, &process))
        return kLaunchStarted;
    return LaunchResultFromError(GetLastError());
}

UINT LaunchResultFromError(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return kLaunchFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return kLaunchPathNotFound;
    case ERROR_ACCESS_DENIED:
        return kLaunchAccessDenied;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return kLaunchOutOfMemory;
    case ERROR_BAD_FORMAT:
    case ERROR_BAD_EXE_FORMAT:
        return kLaunchBadFormat;
    default:
        return kLaunchNoMemory;
    }
}

bool CanSpawn(const char* programPath, const char* launcherPath) {
    static char program[264];
    static char launcher[264];
    ShortForm(programPath, program);
    ShortForm(launcherPath, launcher);
    char* programName = FileNamePart(program);
    char* launcherName = FileNamePart(launcher);
    CharUpperA(programName);
    CharUpperA(launcherName);
    if (!ContainsText(launcherName, programName))
        return true;
    StripLastComponent(program);
    StripLastComponent(launcher);
    if (!program[0] || !launcher[0])
        return false;
    return lstrcmpiA(program, launcher) != 0;
}
