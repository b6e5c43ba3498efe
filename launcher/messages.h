// The launcher's one way to report: a message box with an error icon, captioned with the
// launcher's base name.
#pragma once

#include <windows.h>

constexpr int kCaptionSize = 128;

// The string id of the message for a failed launch result.
UINT LaunchErrorStringId(UINT result);

// The caption from format (string 1; null when it could not be loaded) and the launcher path,
// at most limit characters. A format with a conversion other than one "%s" counts as none.
void ComposeCaption(const char* format, const char* launcherPath, char* out, int limit);

void BuildCaption(HINSTANCE instance, const char* launcherPath, char* out, int limit);

// Shows the message for result; returns the exit code 2.
int ShowLaunchError(HINSTANCE instance, const char* launcherPath, UINT result);

// Shows message stringId for a book that cannot be started; returns the exit code 2.
int ShowStartFailure(HINSTANCE instance, const char* launcherPath, UINT stringId);

// Shows message stringId (200 to 203); returns the exit code 1.
int ShowInternalError(HINSTANCE instance, const char* launcherPath, UINT stringId);
