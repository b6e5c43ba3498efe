#include "arguments.h"

#include <windows.h>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The program's name ends at the first blank, or inside quotes at the closing quote; no
// backslash escapes in it.
const char* PastProgramName(const char* p) {
    bool quoted = false;
    for (; *p && (quoted || !IsBlank(*p)); ++p)
        if (*p == '"')
            quoted = !quoted;
    return p;
}

bool HasWildcard(const Text& name, size_t from) {
    for (size_t i = from; i < name.size(); ++i)
        if (name[i] == '*' || name[i] == '?')
            return true;
    return false;
}

// Where the file name part starts: after the last \, / or the drive's colon.
size_t FileNameStart(const Text& name) {
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i)
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':')
            start = i + 1;
    return start;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Before(const Text& a, const Text& b) {
    for (size_t i = 0;; ++i) {
        const unsigned char x = static_cast<unsigned char>(Lower(a.c_str()[i]));
        const unsigned char y = static_cast<unsigned char>(Lower(b.c_str()[i]));
        if (x != y || !x)
            return x < y;
    }
}

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]));
}

void AppendMatches(const Text& pattern, List<Text>& into) {
    const Text folder(pattern.c_str(), FileNameStart(pattern));
    const size_t first = into.size();
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (IsDotOrDotDot(found.cFileName))
                continue;
            into.push_back(folder + found.cFileName);
            size_t at = into.size() - 1;
            while (at > first && Before(into.back(), into[at - 1]))
                --at;
            into.Rotate(at, into.size() - 1);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    if (into.size() == first)
        into.push_back(pattern);
}

} // namespace

List<Text> SplitArguments(const char* commandLine) {
    List<Text> arguments;
    const char* p = PastProgramName(commandLine);
    for (;;) {
        while (IsBlank(*p))
            ++p;
        if (!*p)
            return arguments;
        Text argument;
        bool quoted = false;
        while (*p && (quoted || !IsBlank(*p))) {
            size_t backslashes = 0;
            while (*p == '\\') {
                ++backslashes;
                ++p;
            }
            if (*p != '"') {
                argument.Append(backslashes, '\\');
                if (*p && (quoted || !IsBlank(*p)))
                    argument += *p++;
                continue;
            }
            argument.Append(backslashes / 2, '\\');
            if (backslashes % 2)
                argument += '"';
            else if (quoted && p[1] == '"')
                argument += *++p;
            else
                quoted = !quoted;
            ++p;
        }
        arguments.push_back(argument);
    }
}

List<Text> ExpandWildcards(const List<Text>& arguments) {
    List<Text> expanded;
    for (const Text& argument : arguments) {
        if (HasWildcard(argument, FileNameStart(argument)))
            AppendMatches(argument, expanded);
        else
            expanded.push_back(argument);
    }
    return expanded;
}
