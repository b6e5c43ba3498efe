#include "command_line.h"

#include "text_util.h"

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
        arguments.push_back(argument);
    }
}

bool parseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error) {
    options = Options();
    if (arguments.size() == 1 && arguments[0] == "--version") {
        options.version = true;
        return true;
    }
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        if (a == "--script" || a == "--log") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                error = a + " needs a file name";
                return false;
            }
            std::string& target = a == "--script" ? options.script : options.log;
            if (!target.empty()) {
                error = a + " given twice";
                return false;
            }
            target = arguments[++i];
        } else if (!options.book.empty()) {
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
                "[--log FILE]";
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
