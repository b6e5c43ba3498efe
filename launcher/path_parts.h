// The path operations of the settings-file search and the self-start guard. Paths are ANSI; a
// backslash separates components, a colon ends a drive name.
#pragma once

// Appends component with one backslash between; false, path unchanged, when the result would
// reach limit bytes with its terminator.
bool AppendPathPart(char* path, const char* component, int limit);

// Cuts path back to its directory: a final backslash goes, a drive colon stays.
void StripLastComponent(char* path);

// The part after the last backslash, else after the last colon, else the whole path.
char* FileNamePart(char* path);
const char* FileNamePart(const char* path);
