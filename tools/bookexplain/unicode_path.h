// The book's path as Windows NT holds it, in Unicode, beside the ANSI path the launcher reads. On
// Windows 95 and 98 the Unicode calls are missing or only stubbed: they are looked up at run time,
// and where they fail bookexplain works with the ANSI path alone, as the launcher does there.
#pragma once

#include <windows.h>

// The full Unicode path of the first argument on this process's command line, found as the ANSI
// command line's first argument is, in out (kLongPathSize characters, as the launcher reads its
// own); false where the system has no Unicode command line or path.
bool UnicodeFirstArgument(WCHAR* out);
