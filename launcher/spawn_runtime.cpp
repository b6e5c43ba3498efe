#include "spawn_runtime.h"

#include "buffers.h"
#include "launch_result.h"
#include "path_parts.h"
#include "text.h"

namespace {

// The 8.3 form when the platform has one, else the path as given.
void ShortForm(const char* path, char* out) {
    DWORD length = GetShortPathNameA(path, out, kTextLimit);
    if (length == 0 || length >= static_cast<DWORD>(kTextLimit))
        lstrcpynA(out, path, kTextLimit);
}

// The file CreateProcessA runs for this program path. The quotes and trailing blanks a file
// association may carry are not part of it, and left in they would hide the launcher's own name.
void ProgramFile(const char* programPath, char* out) {
    const char* start = programPath;
    const char* end;
    if (*start == '"') {
        ++start;
        end = FindChar(start, '"');
        if (!end)
            end = start + TextLength(start);
    } else {
        end = start + TextLength(start);
        while (end > start && (end[-1] == ' ' || end[-1] == '\t'))
            --end;
    }
    size_t length = static_cast<size_t>(end - start);
    if (length >= static_cast<size_t>(kTextLimit))
        length = kTextLimit - 1;
    CopyBytes(out, start, length);
    out[length] = '\0';
}

} // namespace

UINT SpawnRuntime(char* commandLine) {
    STARTUPINFOA startup;
    // The launcher's own start-up data is passed on, so the runtime is asked for the same show
    // state.
    GetStartupInfoA(&startup);
    PROCESS_INFORMATION process;
    // With no application name given, the first token of commandLine names the program, and
    // Windows searches its usual places for a name without a folder.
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
    // This result does not let the next candidate run, so an unlisted error ends RunAttempts.
    default:
        return kLaunchNoMemory;
    }
}

bool CanSpawn(const char* programPath, const char* launcherPath) {
    static char file[kPathSize];
    static char program[kPathSize];
    static char launcher[kPathSize];
    ProgramFile(programPath, file);
    ShortForm(file, program);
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
