// The names bookbind.exe hands to Windows' wide file calls. Wine opens paths past MAX_PATH without
// the long-path prefix, so only this table shows that Windows, which does not, gets it.
#include "system_path.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using bookbind::longPathForm;
using bookbind::systemPath;

// A name, what is given, and the form that must come of it.
struct Case {
    const char* name;
    std::wstring given;
    std::wstring expected;
};

// A folder path of exactly `length` characters on drive C:.
std::wstring driveFolder(std::size_t length) {
    std::wstring path = L"C:\\";
    while (path.size() < length)
        path += path.size() % 40 == 39 ? L'\\' : L'k';
    path.back() = L'k';
    return path;
}

TEST(LongPathForm, EachKindOfFullPath) {
    const Case cases[] = {
        {"drive", L"C:\\Books\\TOUR.EXE", L"\\\\?\\C:\\Books\\TOUR.EXE"},
        {"share", L"\\\\server\\books\\TOUR.EXE", L"\\\\?\\UNC\\server\\books\\TOUR.EXE"},
        {"already behind the prefix", L"\\\\?\\C:\\Books\\TOUR.EXE", L"\\\\?\\C:\\Books\\TOUR.EXE"},
        {"share already behind the prefix", L"\\\\?\\UNC\\server\\books\\TOUR.EXE",
         L"\\\\?\\UNC\\server\\books\\TOUR.EXE"},
        {"device", L"\\\\.\\COM1", L"\\\\.\\COM1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(longPathForm(c.given), c.expected);
    }
}

TEST(SystemPath, OnlyPathsPastMaxPathGoBehindThePrefix) {
    wchar_t current[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
    std::wstring here = current;
    if (here.back() != L'\\')
        here += L'\\';
    const std::wstring longName(300 - here.size(), L'n');
    const Case cases[] = {
        {"a name alone", L"TOUR.EXE", L"TOUR.EXE"},
        {"relative, as given", L"books/../TOUR.EXE", L"books/../TOUR.EXE"},
        {"259 characters", driveFolder(259), driveFolder(259)},
        {"260 characters", driveFolder(260), L"\\\\?\\" + driveFolder(260)},
        {"520 characters", driveFolder(520), L"\\\\?\\" + driveFolder(520)},
        {"slashes and dots made plain", L"C:/" + driveFolder(300).substr(3) + L"/./x/../TOUR.EXE",
         L"\\\\?\\" + driveFolder(300) + L"\\TOUR.EXE"},
        {"relative whose full path passes 260", longName, L"\\\\?\\" + here + longName},
        {"share", L"\\\\server\\books\\" + driveFolder(300).substr(3),
         L"\\\\?\\UNC\\server\\books\\" + driveFolder(300).substr(3)},
        {"already behind the prefix", L"\\\\?\\" + driveFolder(300), L"\\\\?\\" + driveFolder(300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(systemPath(c.given), c.expected);
    }
}

} // namespace
