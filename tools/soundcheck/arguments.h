// The file names soundcheck is given, read off its command line as the C runtime's start-up code
// read them: cmd.exe leaves *.wav to the program.
#pragma once

#include "heap_list.h"
#include "heap_text.h"

// The arguments after the program's name. Blanks and tabs separate them; double quotes group;
// 2n backslashes before a double quote are n backslashes and the quote groups, 2n+1 are n and
// the quote itself; "" inside quotes is one double quote. Other backslashes are themselves.
List<Text> SplitArguments(const char* commandLine);

// Each argument with * or ? in its last part replaced by the names it matches, "." and ".." left
// out, in the folder part it was given with, in case-insensitive order; one that matches nothing
// stays as it is.
List<Text> ExpandWildcards(const List<Text>& arguments);
