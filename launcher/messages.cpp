#include "messages.h"

#include "launch_result.h"
#include "resource_ids.h"
#include "text.h"

namespace {

struct ResultMessage {
    UINT result;
    UINT stringId;
};

const ResultMessage kResultMessages[] = {
    {kLaunchNoMemory, IDS_LAUNCH_NO_MEMORY},
    {kLaunchCommandTooLong, IDS_LAUNCH_COMMAND_TOO_LONG},
    {kLaunchFileNotFound, IDS_LAUNCH_FILE_NOT_FOUND},
    {kLaunchPathNotFound, IDS_LAUNCH_PATH_NOT_FOUND},
    {kLaunchAccessDenied, IDS_LAUNCH_ACCESS_DENIED},
    {kLaunchWinExec6, IDS_LAUNCH_WINEXEC_6},
    {kLaunchOutOfMemory, IDS_LAUNCH_OUT_OF_MEMORY},
    {kLaunchWindowsVersion, IDS_LAUNCH_WINDOWS_VERSION},
    {kLaunchBadFormat, IDS_LAUNCH_CORRUPT},
    {kLaunchOperatingSystem, IDS_LAUNCH_OPERATING_SYSTEM},
    {kLaunchWinExec13, IDS_LAUNCH_WINEXEC_13},
    {kLaunchWinExec14, IDS_LAUNCH_WINEXEC_14},
    {kLaunchWinExec15, IDS_LAUNCH_WINEXEC_15},
    {kLaunchWinExec16, IDS_LAUNCH_WINEXEC_16},
    {kLaunchWinExec19, IDS_LAUNCH_WINEXEC_19},
    {kLaunchWinExec20, IDS_LAUNCH_WINEXEC_20},
    {kLaunchWinExec21, IDS_LAUNCH_WINEXEC_21},
};

// The file-name part after the last backslash, at most kCaptionSize - 1 characters, without
// any extension.
void BaseName(const char* launcherPath, char* out) {
    const char* name = launcherPath;
    for (const char* p = launcherPath; *p; ++p) {
        if (*p == '\\')
            name = p + 1;
    }
    lstrcpynA(out, name, kCaptionSize);
    char* dot = FindChar(out, '.');
    if (dot)
        *dot = '\0';
}

// Whether format takes the one text wsprintfA is given: "%s" at most once, "%%" for a percent
// sign, no other conversion. String 1 of a book upgraded from an older launcher comes from that
// file; any other conversion would read an argument never passed or, with a width, write past
// the caption.
bool TakesTheName(const char* format) {
    int names = 0;
    for (const char* p = format; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == 's')
            ++names;
        else if (*p != '%')
            return false;
    }
    return names <= 1;
}

void ShowMessage(HINSTANCE instance, const char* launcherPath, UINT stringId) {
    static char message[256];
    static char caption[kCaptionSize];
    LoadStringA(instance, stringId, message, 255);
    // The limit leaves out the terminator: 127 characters and the terminator fill the 128 bytes.
    BuildCaption(instance, launcherPath, caption, kCaptionSize - 1);
    MessageBoxA(nullptr, message, caption, MB_OK | MB_ICONERROR);
}

} // namespace

UINT LaunchErrorStringId(UINT result) {
    for (const ResultMessage& row : kResultMessages) {
        if (row.result == result)
            return row.stringId;
    }
    return IDS_LAUNCH_UNDEFINED;
}

void ComposeCaption(const char* format, const char* launcherPath, char* out, int limit) {
    static char base[kCaptionSize];
    BaseName(launcherPath, base);
    if (!format || !TakesTheName(format)) {
        lstrcpynA(out, base, limit + 1);
        return;
    }
    if (lstrlenA(format) + lstrlenA(base) <= limit) {
        wsprintfA(out, format, base);
        return;
    }
    // No room for the name: drop the placeholder and the blank after it.
    static char shortened[kCaptionSize];
    lstrcpynA(shortened, format, kCaptionSize);
    char* percent = FindChar(shortened, '%');
    if (percent) {
        char* blank = FindChar(percent, ' ');
        const char* rest = blank ? blank + 1 : percent + lstrlenA(percent);
        CopyBytes(percent, rest, lstrlenA(rest) + 1);
    }
    lstrcpynA(out, shortened, limit + 1);
}

void BuildCaption(HINSTANCE instance, const char* launcherPath, char* out, int limit) {
    static char format[kCaptionSize];
    bool loaded = LoadStringA(instance, IDS_CAPTION_FORMAT, format, kCaptionSize) > 0;
    ComposeCaption(loaded ? format : nullptr, launcherPath, out, limit);
}

int ShowLaunchError(HINSTANCE instance, const char* launcherPath, UINT result) {
    return ShowStartFailure(instance, launcherPath, LaunchErrorStringId(result));
}

int ShowStartFailure(HINSTANCE instance, const char* launcherPath, UINT stringId) {
    ShowMessage(instance, launcherPath, stringId);
    return 2;
}

int ShowInternalError(HINSTANCE instance, const char* launcherPath, UINT stringId) {
    ShowMessage(instance, launcherPath, stringId);
    return 1;
}
