// The file names soundcheck is given, read off its command line as the C runtime's start-up code
// read them: cmd.exe leaves *.wav to the program.
#pragma once

#include "heap_list.h"
#include "heap_text.h"

#include <windows.h>

// A file named on the command line, or a pattern that matches none.
struct NamedFile {
    Text path;           // what the checks open: the name as given, or its short form
    Text shown;          // what the report calls it
    bool matched = true; // false for a pattern with * or ? that matches no file
};

// The arguments after the program's name. Blanks and tabs separate them; double quotes group;
// 2n backslashes before a double quote are n backslashes and the quote groups, 2n+1 are n and
// the quote itself; "" inside quotes is one double quote. Other backslashes are themselves.
List<Text> SplitArguments(const char* commandLine);

// Each argument with * or ? in its last part replaced by the names it matches, "." and ".." left
// out, in the folder part it was given with, in case-insensitive order; one that matches nothing
// stays as it is, unmatched.
List<NamedFile> ExpandWildcards(const List<Text>& arguments);

// The same for a Unicode command line: a name the ANSI code page cannot spell is opened through
// its short form and shown with <U+XXXX> for what the code page cannot spell.
List<NamedFile> ExpandedUnicodeArguments(const WCHAR* commandLine);

// The files this process's command line names: on Windows NT from its Unicode command line, on
// Windows 95 and 98, which lack the Unicode file calls, from the ANSI one.
List<NamedFile> CommandLineFiles();
