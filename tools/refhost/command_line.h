// How the runtime reads its own command line.
#pragma once

#include <string>
#include <vector>

// The launcher starts the runtime with an unquoted program path, which may hold blanks
// ("C:\Program Files\Orvanta\Vellora\VL60 "D:\TOUR.EXE" ..."). Such a program name ends at the
// first blank before which the text is this program's path (ownPath, with or without its
// extension), else at the first blank before which its file name is this program's; a quoted
// name ends at its closing quote. Returns the rest, blanks skipped.
const char* skipProgramName(const char* commandLine, const std::string& ownPath);

// Splits an argument text the way the platform's C runtime does: blanks separate, double quotes
// group, and backslashes are literal unless they precede a double quote.
std::vector<std::string> splitArguments(const char* text);

struct Options {
    std::string book;   // compiled book or book file to open
    std::string script; // plain script file (--script)
    std::string log;    // log file (--log); empty: beside the book or script
    std::vector<std::string> bookArguments;
    bool quiet = false;   // --quiet: failures go to the log only, never into a message box
    bool version = false; // --version alone: print the program's version, open nothing
    bool help = false;    // --help (or -h, /?) alone: print the usage, open nothing
};

// What --help prints.
extern const char runtimeUsage[];

// --script FILE, --log FILE and --quiet are read anywhere, even among the book's arguments (the
// launcher passes a user's options on); the first other argument is the book, and every argument
// after the book belongs to the book. Exactly one of book and script is needed, unless the only
// argument is --version or --help. A refused command line still sets quiet when it holds
// --quiet.
bool parseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);

// The log's default path: the book's or script's path with its extension replaced by ".log".
std::string defaultLogPath(const std::string& source);
