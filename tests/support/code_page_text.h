// Texts in the ANSI code page and their Unicode twins, for tests that hand a program both.
#pragma once

#include <windows.h>

#include <string>

// ansi as the code page reads it.
inline std::wstring Widened(const std::string& ansi) {
    std::wstring wide(ansi.size(), L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), &wide[0],
                                    static_cast<int>(wide.size())));
    return wide;
}

// wide as the code page spells it: '?' or a look-alike for what it lacks.
inline std::string Narrowed(const std::wstring& wide) {
    std::string ansi(4 * wide.size() + 1, '\0');
    ansi.resize(WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &ansi[0],
                                    static_cast<int>(ansi.size()), nullptr, nullptr) -
                1);
    return ansi;
}
