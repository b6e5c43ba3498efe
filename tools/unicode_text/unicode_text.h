// A Unicode name as the tools that work in the ANSI code page have it: the text the system's A
// calls give for it, and a form to show the user that loses nothing.
#pragma once

#include "heap_text.h"

#include <windows.h>

// The ANSI text the system's A calls give for path: characters outside the code page become '?'
// or a best-fit look-alike.
Text AnsiForm(const WCHAR* path);

// path for a report: characters the code page cannot spell appear as <U+XXXX>.
Text UnicodeText(const WCHAR* path);
