// Where CreateProcessA finds the program of a command line when it is given no application name.
#pragma once

#include <string>
#include <vector>

// The current folder; empty when it cannot be told.
std::string CurrentFolder();

// The folders searched for a program named without a folder, in the platform's order: the
// folder of the program that starts it, the current folder, the 32-bit and the 16-bit system
// folders, the Windows folder, then PATH.
std::string ProgramSearchPath(const std::string& starterFolder);

struct FoundProgram {
    bool found;
    std::string file;               // the program file, when found
    std::vector<std::string> tried; // the names looked for, in order
};

// A first token in double quotes is the name. Otherwise the names are the command line up to
// each blank in turn, shortest first, and the first that names a file wins; ".exe" is added to
// a name without extension, and a folder is no program.
FoundProgram FindProgram(const char* commandLine, const std::string& searchPath);
