// Where CreateProcessA finds the program of a command line when it is given no application name.
#pragma once

#include "heap_text.h"

// The current folder; empty when it cannot be told.
Text CurrentFolder();

// The folders searched for a program named without a folder, in the platform's order: the
// folder of the program that starts it, the current folder, the 32-bit and the 16-bit system
// folders, the Windows folder, then PATH.
Text ProgramSearchPath(const Text& starterFolder);

struct FoundProgram {
    bool found;
    Text file;      // the program file, when found
    Text firstName; // the first name looked for
    size_t tried;   // how many names were looked for
};

// A first token in double quotes is the name. Otherwise the names are the command line up to
// each blank in turn, shortest first, and the first that names a file wins; ".exe" is added to
// a name without extension, and a folder is no program.
FoundProgram FindProgram(const char* commandLine, const Text& searchPath);
