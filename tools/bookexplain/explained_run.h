// The book being explained and what the launcher's code has done with it so far; shared by the
// substitutes that observe its calls.
#pragma once

#include "heap_text.h"
#include "own_path.h"

#include <windows.h>

struct ExplainedRun {
    HMODULE book;  // the book, loaded as data: it has no module file name of its own
    Text bookPath; // the path the launcher would read as its own
    WCHAR unicodeBookPath[kLongPathSize]; // the same as the system holds it; empty on Windows 95
    Text searchPath; // where CreateProcessA looks for a program named without a folder
    bool watching;   // the launcher's code is running: its calls are reported

    bool started; // CreateProcessA would have started program on commandLine
    Text program;
    Text commandLine;

    bool messageShown;
    Text messageText;
    Text messageCaption;
};

extern ExplainedRun explained;

// Whether a call on module is one the launcher makes on its own file.
bool IsBookCall(HMODULE module);
