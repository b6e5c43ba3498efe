#include "program_search.h"

#include <windows.h>

#include <string.h>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string SystemFolder(UINT(WINAPI* query)(LPSTR, UINT)) {
    char folder[MAX_PATH];
    UINT length = query(folder, sizeof folder);
    return length > 0 && length < sizeof folder ? std::string(folder, length) : std::string();
}

std::string Environment(const char* name) {
    std::vector<char> value(1024);
    DWORD length = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
    if (length >= value.size()) {
        value.resize(length);
        length = GetEnvironmentVariableA(name, value.data(), static_cast<DWORD>(value.size()));
    }
    return length < value.size() ? std::string(value.data(), length) : std::string();
}

// The search adds ".exe" as given; the name as stored reads better: VL60.EXE, not VL60.exe.
std::string StoredName(const std::string& file) {
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(file.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return file;
    FindClose(search);
    size_t backslash = file.rfind('\\');
    return file.substr(0, backslash == std::string::npos ? 0 : backslash + 1) + data.cFileName;
}

bool LookUp(const std::string& name, const std::string& searchPath, std::string* file) {
    std::vector<char> found(MAX_PATH);
    DWORD length = SearchPathA(searchPath.c_str(), name.c_str(), ".exe",
                               static_cast<DWORD>(found.size()), found.data(), nullptr);
    if (length >= found.size()) {
        found.resize(length);
        length = SearchPathA(searchPath.c_str(), name.c_str(), ".exe",
                             static_cast<DWORD>(found.size()), found.data(), nullptr);
    }
    if (length == 0 || length >= found.size())
        return false;
    DWORD attributes = GetFileAttributesA(found.data());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    *file = StoredName(std::string(found.data(), length));
    return true;
}

} // namespace

std::string CurrentFolder() {
    char folder[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
    return length > 0 && length < sizeof folder ? std::string(folder, length) : std::string();
}

std::string ProgramSearchPath(const std::string& starterFolder) {
    std::string windows = SystemFolder(GetWindowsDirectoryA);
    std::string folders[] = {
        starterFolder,        CurrentFolder(), SystemFolder(GetSystemDirectoryA),
        windows + "\\system", windows,         Environment("PATH")};
    std::string path;
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        if (!path.empty())
            path += ';';
        path += folder;
    }
    return path;
}

FoundProgram FindProgram(const char* commandLine, const std::string& searchPath) {
    FoundProgram result{false, {}, {}};
    const char* closingQuote = commandLine[0] == '"' ? strchr(commandLine + 1, '"') : nullptr;
    if (closingQuote) {
        std::string name(commandLine + 1, closingQuote);
        result.tried.push_back(name);
        result.found = LookUp(name, searchPath, &result.file);
        return result;
    }
    std::string name;
    for (const char* p = commandLine; *p;) {
        do
            name += *p++;
        while (*p && !IsBlank(*p));
        result.tried.push_back(name);
        if (LookUp(name, searchPath, &result.file)) {
            result.found = true;
            break;
        }
    }
    return result;
}
