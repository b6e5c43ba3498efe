#include "launch_sequence.h"

#include "buffers.h"
#include "command_line.h"
#include "launch_plan.h"
#include "launch_result.h"
#include "messages.h"
#include "own_path.h"
#include "resource_ids.h"
#include "settings_search.h"
#include "spawn_runtime.h"

namespace {

const char kSettingsFileName[] = "ORVA.INI";
const char kRuntimeRegistryPath[] =
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VL60.EXE";
const char kSettingsSubFolder[] = "orva\\runtime";
const char kLoadInfoKey[] = "VL60";

struct Launch {
    HINSTANCE instance;
    const char* tail;
    OwnPath own;
    char section[kPathSize];
    char key[kPathSize];
    char runtimeDirectory[kPathSize];
    char settingsPath[kPathSize];
    char programPath[kPathSize];
    char commandLine[kCommandLineSize];
};

Launch launch;

// A resource the launcher cannot do without: 0 when usable, else the internal error to show.
UINT LockRcData(const char* name, UINT missingError, const void** data, DWORD* size) {
    HRSRC found = FindResourceA(launch.instance, name, RT_RCDATA);
    if (!found)
        return missingError;
    HGLOBAL loaded = LoadResource(launch.instance, found);
    if (!loaded)
        return IDS_CORRUPT_RESOURCE;
    *data = LockResource(loaded);
    if (!*data)
        return IDS_CANNOT_LOCK;
    *size = SizeofResource(launch.instance, found);
    return 0;
}

// Needs programPath filled in. A command line that is too long gives a result that stops
// RunAttempts, while a program CanSpawn refuses counts as path not found, so the next candidate
// gets its turn.
UINT TryProgram() {
    if (!BuildCommandLine(launch.programPath, launch.own.path, launch.tail, launch.commandLine,
                          sizeof launch.commandLine))
        return kLaunchCommandTooLong;
    if (!CanSpawn(launch.programPath, launch.own.path))
        return kLaunchPathNotFound;
    return SpawnRuntime(launch.commandLine);
}

// A program path that fills its buffer may have been cut, and a cut path names some other file:
// such a value counts as none.
bool WholeProgramPath(DWORD length) {
    // With a limit of 261 bytes a cut value reports 260 characters, so 259 is the longest length
    // accepted.
    return length != 0 && length < static_cast<DWORD>(kTextLimit - 1) && launch.programPath[0];
}

bool ReadRuntimeDirectory() {
    // The size is one below the buffer's: the longest value, 262 characters, then still has room
    // for the backslash and the terminator, 262 + 1 + 1 = 264.
    DWORD length = GetPrivateProfileStringA(launch.section, launch.key, "", launch.runtimeDirectory,
                                            kPathSize - 1, launch.settingsPath);
    if (length == 0 || !launch.runtimeDirectory[0]) {
        launch.runtimeDirectory[0] = '\0';
        return false;
    }
    RuntimeDirectoryFromValue(launch.runtimeDirectory);
    return true;
}

// Runs the path resources' attempts. Sets *internalError and returns when a resource fails.
UINT RunAttempts(int attempts, UINT* internalError) {
    UINT result = kLaunchFileNotFound;
    for (int i = 0; i < attempts; ++i) {
        const void* data;
        DWORD size;
        // Four attempts run as directory with the first resource, directory with the second, then
        // each name alone, unless a resource has the drive bit set.
        const char* name = (i % 2 == 0) ? RES_SPAWN_PATH : RES_ALT_PATH;
        *internalError = LockRcData(name, IDS_MISSING_RESOURCE, &data, &size);
        if (*internalError)
            return result;
        PathResource resource;
        if (!ParsePathResource(data, size, &resource)) {
            *internalError = IDS_CORRUPT_RESOURCE;
            return result;
        }
        // A program path too long for its buffer cannot exist.
        result = BuildProgramPath(i, launch.runtimeDirectory, resource, launch.own.path,
                                  launch.programPath, kPathSize)
                     ? TryProgram()
                     : kLaunchPathNotFound;
        // Success ends the loop, and so does a failure such as access denied, which another
        // candidate is not allowed to hide.
        if (!TryNextCandidate(result))
            return result;
    }
    return result;
}

} // namespace

int BookLaunchMain(HINSTANCE instance, HINSTANCE, const char* tail, int) {
    launch.instance = instance;
    launch.tail = tail;
    switch (ReadOwnPath(instance, SystemOwnPathCalls(), &launch.own)) {
    case kOwnPathUnreadable:
        return ShowInternalError(instance, launch.own.shown, IDS_NO_MODULE_NAME);
    case kOwnPathUnspellable:
        return ShowStartFailure(instance, launch.own.shown, IDS_UNSPELLABLE_FOLDER);
    case kOwnPathTooLong:
        return ShowStartFailure(instance, launch.own.shown, IDS_FOLDER_PATH_TOO_LONG);
    case kOwnPathRead:
        break;
    }

    LoadStringA(instance, IDS_RUNTIME_SECTION, launch.section, kTextLimit);
    LoadStringA(instance, IDS_RUNTIME_KEY, launch.key, kTextLimit);

    const void* flags;
    DWORD flagsSize;
    if (UINT error = LockRcData(RES_FLAGS, IDS_CORRUPT_RESOURCE, &flags, &flagsSize))
        return ShowInternalError(instance, launch.own.shown, error);

    if (!FindSettingsFile(kSettingsFileName, kRuntimeRegistryPath, launch.own.path,
                          kSettingsSubFolder, launch.settingsPath, kTextLimit))
        lstrcpyA(launch.settingsPath, kSettingsFileName);

    int attempts = ReadRuntimeDirectory() ? 4 : 2;
    UINT internalError = 0;
    UINT result = RunAttempts(attempts, &internalError);
    if (internalError)
        return ShowInternalError(instance, launch.own.shown, internalError);
    if (!LaunchSucceeded(result) && !TryNextCandidate(result))
        return ShowLaunchError(instance, launch.own.shown, result);

    LoadStringA(instance, IDS_ASSOCIATION_SECTION, launch.section, kTextLimit);
    LoadStringA(instance, IDS_ASSOCIATION_KEY, launch.key, kTextLimit);
    if (!LaunchSucceeded(result) &&
        WholeProgramPath(
            GetProfileStringA(launch.section, launch.key, "", launch.programPath, kTextLimit))) {
        ProgramFromAssociation(launch.programPath);
        result = TryProgram();
    }

    LoadStringA(instance, IDS_LOAD_INFO_SECTION, launch.section, kTextLimit);
    if (LaunchSucceeded(result))
        return 0;
    if (WholeProgramPath(GetPrivateProfileStringA(
            launch.section, kLoadInfoKey, "", launch.programPath, kTextLimit, launch.settingsPath)))
        result = TryProgram();

    if (LaunchSucceeded(result))
        return 0;
    return ShowLaunchError(instance, launch.own.shown, result);
}
