/*
 * Turns the program's command line into the list of files to check. Split cuts the line into
 * arguments, and those with a wildcard in their file name are replaced by the sorted names found
 * on disk. The work exists in two forms, ANSI and Unicode; CommandLineFiles takes the Unicode one
 * on Windows NT and its successors and otherwise the ANSI one. Each resulting NamedFile has a path
 * for opening and a name for showing, which differ where the ANSI code page cannot spell a Unicode
 * name.
 */
#include "arguments.h"

#include "own_path.h"
#include "system_call.h"
#include "unicode_text.h"

#include <windows.h>

namespace {

// A Unicode name as it grows, ending in its terminator once it is whole.
using Wide = List<WCHAR>;

template <typename Char> bool IsBlank(Char c) {
    return c == ' ' || c == '\t';
}

// The program's name ends at the first blank, or inside quotes at the closing quote; no
// backslash escapes in it.
template <typename Char> const Char* PastProgramName(const Char* p) {
    bool quoted = false;
    for (; *p && (quoted || !IsBlank(*p)); ++p)
        if (*p == '"')
            quoted = !quoted;
    return p;
}

void Put(Text& to, size_t count, char c) {
    to.Append(count, c);
}
// These overloads of Put and End let Split build either kind of string. Wide is a bare list, so it
// needs its terminator added before it is used as a C string.
void Put(Wide& to, size_t count, WCHAR c) {
    for (; count > 0; --count)
        to.push_back(c);
}
void End(Text&) {}
void End(Wide& to) {
    to.push_back(L'\0');
}

template <typename String, typename Char> List<String> Split(const Char* commandLine) {
    List<String> arguments;
    const Char* p = PastProgramName(commandLine);
    for (;;) {
        while (IsBlank(*p))
            ++p;
        if (!*p)
            return arguments;
        String argument;
        bool quoted = false;
        while (*p && (quoted || !IsBlank(*p))) {
            // The run is counted first, because backslashes mean something special only when a
            // quote follows.
            size_t backslashes = 0;
            while (*p == '\\') {
                ++backslashes;
                ++p;
            }
            // No quote follows, so the backslashes stand for themselves, as in C:\dir\a.wav. A
            // blank outside quotes is left unread and ends the argument.
            if (*p != '"') {
                Put(argument, backslashes, '\\');
                if (*p && (quoted || !IsBlank(*p)))
                    Put(argument, 1, *p++);
                continue;
            }
            // Each pair before a quote yields one backslash, and an odd one left over makes the
            // quote literal: three backslashes and a quote give one backslash and a quote.
            // Otherwise a doubled quote inside quotes gives one quote and stays quoted, and a
            // single one opens or closes the quoting.
            Put(argument, backslashes / 2, '\\');
            if (backslashes % 2)
                Put(argument, 1, '"');
            else if (quoted && p[1] == '"')
                Put(argument, 1, *++p);
            else
                quoted = !quoted;
            ++p;
        }
        End(argument);
        // An argument written as two quotes is kept as an empty string.
        arguments.push_back(argument);
    }
}

// Where the file name part of name starts: after the last \, / or the drive's colon.
template <typename Char> size_t FileNameStart(const Char* name) {
    // For C:\x\a.wav this gives 5, for c:*.wav 2, and 0 when there is no separator.
    size_t start = 0;
    for (size_t i = 0; name[i]; ++i)
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':')
            start = i + 1;
    return start;
}

template <typename Char> bool HasWildcard(const Char* name) {
    for (const Char* p = name + FileNameStart(name); *p; ++p)
        if (*p == '*' || *p == '?')
            return true;
    return false;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Orders names without regard to the case of A to Z. Bytes are compared as unsigned, so those
// above 127 sort after ASCII; the terminator compares lowest, which puts a shorter name before a
// longer one that begins with it.
bool Before(const Text& a, const Text& b) {
    for (size_t i = 0;; ++i) {
        const unsigned char x = static_cast<unsigned char>(Lower(a.c_str()[i]));
        const unsigned char y = static_cast<unsigned char>(Lower(b.c_str()[i]));
        if (x != y || !x)
            return x < y;
    }
}

template <typename Char> bool IsDotOrDotDot(const Char* name) {
    return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]));
}

// Adds file to the matches of one pattern, into[first] on, in their order.
void InsertSorted(List<NamedFile>& into, size_t first, const NamedFile& file) {
    into.push_back(file);
    // Finds the place from the end: adding b to a and c moves at from 2 to 1. Stopping at first
    // leaves the files of earlier arguments alone, and equal names stay in the order found.
    size_t at = into.size() - 1;
    while (at > first && Before(into.back().shown, into[at - 1].shown))
        --at;
    into.Rotate(at, into.size() - 1);
}

// Marks a pattern that found nothing, to tell it from a file that was found.
NamedFile Unmatched(const Text& path, const Text& shown) {
    NamedFile file{path, shown};
    file.matched = false;
    return file;
}

void AppendMatches(const Text& pattern, List<NamedFile>& into) {
    const Text folder(pattern.c_str(), FileNameStart(pattern.c_str()));
    const size_t first = into.size();
    WIN32_FIND_DATAA found;
    const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (IsDotOrDotDot(found.cFileName))
                continue;
            // The search returns bare file names, so the pattern's folder is put back in front.
            const Text name = folder + found.cFileName;
            InsertSorted(into, first, {name, name});
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    // Covers both a failed search and one that found only the dot entries. The pattern itself is
    // kept, so the argument does not vanish from the list.
    if (into.size() == first)
        into.push_back(Unmatched(pattern, pattern));
}

// A Unicode name as the checks open it, which only the ANSI calls do: its ANSI form where that
// names the same file, else its short form where the code page spells that.
NamedFile Named(const WCHAR* name) {
    const Text ansi = AnsiForm(name);
    // Characters outside the code page are lost in the ANSI form, so it is used only when it
    // spells the name exactly.
    if (SpellsExactly(ansi.c_str(), name))
        return {ansi, ansi};
    NamedFile file{ansi, UnicodeText(name)};
    static WCHAR shortForm[kPathSize];
    static char shortAnsi[kPathSize];
    const OwnPathCalls calls = {nullptr, nullptr, SYSTEM_CALL(GetShortPathNameW)};
    // Without a usable short form, path keeps the inexact ANSI form while shown still has the name
    // in Unicode.
    if (ShortAnsiForm(calls, name, shortForm, shortAnsi))
        file.path = shortAnsi;
    return file;
}

void AppendMatches(const Wide& pattern, List<NamedFile>& into) {
    static const auto findFirst = SYSTEM_CALL(FindFirstFileW);
    static const auto findNext = SYSTEM_CALL(FindNextFileW);
    const size_t folderLength = FileNameStart(pattern.begin());
    const size_t first = into.size();
    WIN32_FIND_DATAW found;
    // If either call is unavailable this counts as a search without matches, and the pattern is
    // kept below.
    const HANDLE search =
        findFirst && findNext ? findFirst(pattern.begin(), &found) : INVALID_HANDLE_VALUE;
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (IsDotOrDotDot(found.cFileName))
                continue;
            Wide name;
            for (size_t i = 0; i < folderLength; ++i)
                name.push_back(pattern[i]);
            for (const WCHAR* c = found.cFileName; *c; ++c)
                name.push_back(*c);
            End(name);
            InsertSorted(into, first, Named(name.begin()));
        } while (findNext(search, &found));
        FindClose(search);
    }
    if (into.size() == first) {
        // Even an unmatched pattern goes through Named, because path has to be ANSI.
        const NamedFile named = Named(pattern.begin());
        into.push_back(Unmatched(named.path, named.shown));
    }
}

// Windows 95 and 98 have the Unicode command line, but not the Unicode file calls.
const WCHAR* UnicodeCommandLine() {
    static const auto commandLine = SYSTEM_CALL(GetCommandLineW);
    // GetVersion sets the top bit on Windows 95 and 98 and leaves it clear on NT. The null
    // returned there sends CommandLineFiles to the ANSI branch.
    const bool windowsNT = (GetVersion() & 0x80000000) == 0;
    return windowsNT && commandLine ? commandLine() : nullptr;
}

} // namespace

List<Text> SplitArguments(const char* commandLine) {
    return Split<Text>(commandLine);
}

List<NamedFile> ExpandWildcards(const List<Text>& arguments) {
    List<NamedFile> expanded;
    // Arguments keep the order they were typed in; sorting applies only within the matches of one
    // pattern.
    for (const Text& argument : arguments) {
        if (HasWildcard(argument.c_str()))
            AppendMatches(argument, expanded);
        else
            expanded.push_back({argument, argument});
    }
    return expanded;
}

List<NamedFile> ExpandedUnicodeArguments(const WCHAR* commandLine) {
    List<NamedFile> files;
    for (const Wide& argument : Split<Wide>(commandLine)) {
        if (HasWildcard(argument.begin()))
            AppendMatches(argument, files);
        else
            files.push_back(Named(argument.begin()));
    }
    return files;
}

List<NamedFile> CommandLineFiles() {
    const WCHAR* line = UnicodeCommandLine();
    return line ? ExpandedUnicodeArguments(line)
                : ExpandWildcards(SplitArguments(GetCommandLineA()));
}
