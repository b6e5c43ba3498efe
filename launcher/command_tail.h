// What the start-up code of a Windows program hands its main function.
#pragma once

#include <windows.h>

// The command line without the program name and the blanks after it.
const char* CommandTail(const char* commandLine);

// The show state the program was asked to start with.
int ShowValue(const STARTUPINFOA& startup);
