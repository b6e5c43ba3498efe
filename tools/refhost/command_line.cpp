#include "command_line.h"

#include "text_util.h"

#include <initializer_list>

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Whether the program path text[0, length) names ownPath: the whole path, or with fullPath false
// only its file name, either with or without extension.
bool namesProgram(const char* text, size_t length, const std::string& ownPath, bool fullPath) {
    std::string path(text, length);
    std::string own = ownPath;
    if (!fullPath) {
        path = fileNamePart(path);
        own = fileNamePart(ownPath);
    }
    return equalsIgnoringCase(path, own) || equalsIgnoringCase(path, withoutExtension(own));
}

// The end of the first blank-delimited prefix of p that names ownPath, or null.
const char* programEnd(const char* p, const std::string& ownPath, bool fullPath) {
    // For C:\Program Files\VL60 "D:\A.EXE" the text up to the first blank, C:\Program, does not
    // match; the text up to the second does, and q stays on that blank.
    for (const char* q = p;; ++q) {
        if (*q != '\0' && !isBlank(*q))
            continue;
        if (namesProgram(p, q - p, ownPath, fullPath))
            return q;
        if (*q == '\0')
            return nullptr;
    }
}

} // namespace

const char* skipProgramName(const char* commandLine, const std::string& ownPath) {
    const char* p = commandLine;
    if (*p == '"') {
        ++p;
        while (*p && *p != '"')
            ++p;
        if (*p == '"')
            ++p;
    } else {
        // The whole path is tried first because a file name can match too early: in C:\VL60
        // old\VL60.EXE the name alone would already match at C:\VL60. If neither fits, the name
        // ends at the first blank.
        const char* end = programEnd(p, ownPath, true);
        if (!end)
            end = programEnd(p, ownPath, false);
        if (!end) {
            end = p;
            while (*end && !isBlank(*end))
                ++end;
        }
        p = end;
    }
    while (isBlank(*p))
        ++p;
    return p;
}

std::vector<std::string> splitArguments(const char* text) {
    std::vector<std::string> arguments;
    const char* p = text;
    for (;;) {
        while (isBlank(*p))
            ++p;
        if (*p == '\0')
            return arguments;
        std::string argument;
        bool quoted = false;
        while (*p && (quoted || !isBlank(*p))) {
            if (*p == '\\') {
                size_t backslashes = 0;
                while (*p == '\\') {
                    ++backslashes;
                    ++p;
                }
                // Before a quote each pair of backslashes yields one. Three and a quote give one
                // backslash and a literal quote; two and a quote give one backslash, and the quote
                // is left for the next round to open or close quoting.
                if (*p == '"') {
                    argument.append(backslashes / 2, '\\');
                    if (backslashes % 2) {
                        argument += '"';
                        ++p;
                    }
                } else {
                    argument.append(backslashes, '\\');
                }
            } else if (*p == '"') {
                // Inside quotes a doubled quote stands for one literal quote, and quoting goes on.
                if (quoted && p[1] == '"') {
                    argument += '"';
                    ++p;
                } else {
                    quoted = !quoted;
                }
                ++p;
            } else {
                argument += *p++;
            }
        }
        // Reached for "" as well, which gives an empty argument.
        arguments.push_back(argument);
    }
}

const char runtimeUsage[] =
    "usage: VL60 BOOK [ARGUMENTS...] [--log FILE] [--quiet]\r\n"
    "       VL60 --script FILE [--log FILE] [--quiet]\r\n"
    "       VL60 --help | --version\r\n"
    "\r\n"
    "Opens BOOK, a compiled book or a book made by bookbind pack, and runs its script\r\n"
    "through the mixdeck.dll beside VL60.EXE. The ARGUMENTS are the book's.\r\n"
    "  --log FILE     where the log goes (default: beside the book, named like it, .log)\r\n"
    "  --quiet        no message box when something fails: the log alone says what\r\n"
    "  --script FILE  open FILE as the book, with no book arguments after it\r\n"
    "Exit codes: 0 the script ran to its end, 1 the command line, the book or its script is\r\n"
    "unusable, 2 mixdeck.dll cannot be loaded, 3 an expect of the script failed.\r\n";

namespace {

bool onlyArgument(const std::vector<std::string>& arguments,
                  std::initializer_list<const char*> names) {
    if (arguments.size() != 1)
        return false;
    for (const char* name : names) {
        if (arguments[0] == name)
            return true;
    }
    return false;
}

} // namespace

bool parseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error) {
    options = Options();
    if (onlyArgument(arguments, {"--version"})) {
        options.version = true;
        return true;
    }
    if (onlyArgument(arguments, {"--help", "-h", "/?"})) {
        options.help = true;
        return true;
    }
    // The options read anywhere go first, so that a refused line still knows --quiet.
    std::vector<std::string> rest;
    error.clear();
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--quiet") {
            options.quiet = true;
        } else if (a == "--script" || a == "--log") {
            std::string& target = a == "--script" ? options.script : options.log;
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                if (error.empty())
                    error = a + " needs a file name";
            } else if (!target.empty()) {
                if (error.empty())
                    error = a + " given twice";
                ++i;
            } else {
                target = arguments[++i];
            }
        } else {
            rest.push_back(a);
        }
    }
    if (!error.empty())
        return false;
    for (const std::string& a : rest) {
        if (!options.book.empty()) {
            options.bookArguments.push_back(a);
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            error = "unknown option " + a;
            return false;
        } else {
            options.book = a;
        }
    }
    if (options.book.empty() && options.script.empty()) {
        error = "no book to open (usage: VL60 BOOK [ARGUMENTS...] | VL60 --script FILE) "
                "[--log FILE] [--quiet]";
        return false;
    }
    if (!options.book.empty() && !options.script.empty()) {
        error = "give either a book or --script, not both";
        return false;
    }
    return true;
}

std::string defaultLogPath(const std::string& source) {
    return withoutExtension(source) + ".log";
}
