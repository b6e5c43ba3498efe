// The book being explained and what the launcher's code has done with it so far; shared by the
// substitutes that observe its calls.
#pragma once

#include <windows.h>

#include <string>

struct ExplainedRun {
    HMODULE book;           // the book, loaded as data: it has no module file name of its own
    std::string bookPath;   // the path the launcher would read as its own
    std::string searchPath; // where CreateProcessA looks for a program named without a folder
    bool watching;          // the launcher's code is running: its calls are reported

    bool started; // CreateProcessA would have started program on commandLine
    std::string program;
    std::string commandLine;

    bool messageShown;
    std::string messageText;
    std::string messageCaption;
};

extern ExplainedRun explained;

// Whether a call on module is one the launcher makes on its own file.
bool IsBookCall(HMODULE module);
