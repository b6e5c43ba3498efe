/*
 * Turns a command line into the program file it names. ProgramSearchPath joins the folders into
 * one semicolon-separated list, which FindProgram takes along with the command line; it cuts out
 * candidate names and LookUp tries each through SearchPathA. The current folder and PATH are read
 * while the list is built, so a later change to either needs a new list.
 */
#include "program_search.h"

#include <windows.h>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

Text SystemFolder(UINT(WINAPI* query)(LPSTR, UINT)) {
    char folder[MAX_PATH];
    UINT length = query(folder, sizeof folder);
    // A length of sizeof folder or more is the size needed, not a path; failure gives an empty
    // text, which ProgramSearchPath leaves out.
    return length > 0 && length < sizeof folder ? Text(folder, length) : Text();
}

Text Environment(const char* name) {
    Text value;
    DWORD size = 1024;
    DWORD length = GetEnvironmentVariableA(name, value.Buffer(size), size);
    // A value that does not fit returns the size needed, terminator included: a PATH of 3000
    // characters gives 3001, and the second call then returns 3000.
    if (length >= size) {
        size = length;
        length = GetEnvironmentVariableA(name, value.Buffer(size), size);
    }
    value.Resize(length < size ? length : 0);
    return value;
}

// The search adds ".exe" as given; the name as stored reads better: VL60.EXE, not VL60.exe.
Text StoredName(const Text& file) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(file.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return file;
    FindClose(search);
    size_t backslash = file.FindLast('\\');
    // cFileName holds no folder, so the part up to the last backslash is kept from the name that
    // was searched for.
    return Text(file.c_str(), backslash == Text::npos ? 0 : backslash + 1) + data.cFileName;
}

bool LookUp(const Text& name, const Text& searchPath, Text* file) {
    Text found;
    DWORD size = MAX_PATH;
    DWORD length =
        SearchPathA(searchPath.c_str(), name.c_str(), ".exe", size, found.Buffer(size), nullptr);
    if (length >= size) {
        size = length;
        length = SearchPathA(searchPath.c_str(), name.c_str(), ".exe", size, found.Buffer(size),
                             nullptr);
    }
    if (length == 0 || length >= size)
        return false;
    found.Resize(length);
    DWORD attributes = GetFileAttributesA(found.c_str());
    // SearchPathA gives only its first match, so a folder of that name ends the lookup without
    // trying later places.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    *file = StoredName(found);
    return true;
}

} // namespace

Text CurrentFolder() {
    char folder[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
    return length > 0 && length < sizeof folder ? Text(folder, length) : Text();
}

Text ProgramSearchPath(const Text& starterFolder) {
    Text windows = SystemFolder(GetWindowsDirectoryA);
    const Text folders[] = {
        starterFolder,        CurrentFolder(), SystemFolder(GetSystemDirectoryA),
        windows + "\\system", windows,         Environment("PATH")};
    Text path;
    for (const Text& folder : folders) {
        if (folder.empty())
            continue;
        if (!path.empty())
            path += ';';
        path += folder;
    }
    return path;
}

FoundProgram FindProgram(const char* commandLine, const Text& searchPath) {
    FoundProgram result{false, Text(), Text(), 0};
    const char* closingQuote = nullptr;
    if (commandLine[0] == '"') {
        for (const char* p = commandLine + 1; *p && !closingQuote; ++p) {
            if (*p == '"')
                closingQuote = p;
        }
    }
    // An opening quote without a closing one leaves this null, and the line is cut at blanks with
    // the quote still in the name.
    if (closingQuote) {
        result.firstName = Text(commandLine + 1, closingQuote - commandLine - 1);
        result.tried = 1;
        result.found = LookUp(result.firstName, searchPath, &result.file);
        return result;
    }
    Text name;
    // Each round first takes the blank that ended the last name, so the name grows. C:\My
    // Books\vb.exe /x tries C:\My, then C:\My Books\vb.exe; if that is found, tried is 2. An empty
    // line tries nothing.
    for (const char* p = commandLine; *p;) {
        do
            name += *p++;
        while (*p && !IsBlank(*p));
        if (++result.tried == 1)
            result.firstName = name;
        if (LookUp(name, searchPath, &result.file)) {
            result.found = true;
            break;
        }
    }
    return result;
}
