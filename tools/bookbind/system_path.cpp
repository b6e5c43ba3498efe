#ifdef _WIN32

#include "system_path.hpp"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace bookbind {

namespace {

bool startsWith(const std::wstring& text, const wchar_t* start) {
    return text.compare(0, wcslen(start), start) == 0;
}

} // namespace

std::wstring longPathForm(const std::wstring& fullPath) {
    if (startsWith(fullPath, L"\\\\?\\") || startsWith(fullPath, L"\\\\.\\"))
        return fullPath;
    if (startsWith(fullPath, L"\\\\"))
        return L"\\\\?\\UNC\\" + fullPath.substr(2);
    return L"\\\\?\\" + fullPath;
}

std::wstring systemPath(const std::wstring& path) {
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size)
        return path;
    full.resize(length);
    return full.size() < MAX_PATH ? path : longPathForm(full);
}

} // namespace bookbind

#endif
