#include "own_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the system's Unicode calls answer: null for a call that fails.
const wchar_t* unicodePath;
const wchar_t* shortPath;

DWORD Answer(const wchar_t* text, LPWSTR out, DWORD size) {
    if (!text)
        return 0;
    DWORD length = static_cast<DWORD>(std::wstring(text).size());
    if (length >= size)
        return length + 1;
    std::wstring(text).copy(out, length);
    out[length] = L'\0';
    return length;
}

DWORD WINAPI FakeModuleFileName(HMODULE, LPWSTR out, DWORD size) {
    return Answer(unicodePath, out, size);
}

DWORD WINAPI FakeShortPathName(LPCWSTR path, LPWSTR out, DWORD size) {
    EXPECT_STREQ(path, unicodePath);
    return Answer(shortPath, out, size);
}

std::wstring Widened(const char* ansi) {
    wchar_t wide[kPathSize];
    MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, kPathSize);
    return wide;
}

std::string ModulePath() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    return path;
}

const wchar_t kCyrillic[] = L"C:\\\u041a\u043d\u0438\u0433\u0438\\TOUR.EXE";
const wchar_t kCyrillicName[] = L"C:\\Books\\\u041a\u043d\u0438\u0433\u0430.EXE";
const wchar_t kPolish[] = L"C:\\Ksi\u0105\u017cki\\TOUR.EXE";

} // namespace

// The tests run in the English code page, 1252, as Wine's prefixes do by default.
TEST(SpellsExactlyTest, OnlyAnExactReadBackCounts) {
    ASSERT_EQ(GetACP(), 1252u);
    struct Case {
        const char* name;
        const char* ansi;
        const wchar_t* wide;
        bool exact;
    };
    const Case cases[] = {
        {"plain letters", "C:\\Books\\TOUR.EXE", L"C:\\Books\\TOUR.EXE", true},
        {"accented letters of the code page", "C:\\Caf\xe9\\TOUR.EXE", L"C:\\Caf\u00e9\\TOUR.EXE",
         true},
        {"question marks for Cyrillic", "C:\\?????\\TOUR.EXE", kCyrillic, false},
        {"best-fit look-alikes for Polish", "C:\\Ksiazki\\TOUR.EXE", kPolish, false},
        {"two question marks for an emoji", "C:\\Ordner ??\\TOUR.EXE",
         L"C:\\Ordner \U0001F3B5\\TOUR.EXE", false},
        {"a real question mark is not a stand-in", "C:\\?\\TOUR.EXE", L"C:\\?\\TOUR.EXE", true},
        {"a shorter text", "C:\\Books", L"C:\\Books\\TOUR.EXE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpellsExactly(c.ansi, c.wide), c.exact);
    }
}

TEST(ReadOwnPathTest, DecidesBetweenTheAnsiPathItsShortFormAndNone) {
    ASSERT_EQ(GetACP(), 1252u);
    const std::string ansi = ModulePath();
    const std::wstring exact = Widened(ansi.c_str());
    const std::wstring tooLong = L"C:\\" + std::wstring(256, L'a') + L"\\TOUR.EXE";
    const OwnPathCalls both{GetModuleFileNameA, FakeModuleFileName, FakeShortPathName};
    struct Case {
        const char* name;
        OwnPathCalls calls;
        const wchar_t* unicode;
        const wchar_t* shortForm;
        OwnPathStatus status;
        std::string path;  // empty: the ANSI path as it was read
        std::string shown; // empty: the same as path
    };
    const Case cases[] = {
        {"no Unicode calls (Windows 95)",
         {GetModuleFileNameA, nullptr, nullptr},
         kCyrillic,
         nullptr,
         kOwnPathRead,
         "",
         ""},
        {"Unicode call only stubbed", both, nullptr, L"C:\\X", kOwnPathRead, "", ""},
        {"ANSI path that reads back exactly", both, exact.c_str(), nullptr, kOwnPathRead, "", ""},
        {"unspellable folder: its short form", both, kCyrillic, L"C:\\____~3OC\\TOUR.EXE",
         kOwnPathRead, "C:\\____~3OC\\TOUR.EXE", "TOUR.EXE"},
        {"best-fit folder: its short form", both, kPolish, L"C:\\KSIAZK~1\\TOUR.EXE", kOwnPathRead,
         "C:\\KSIAZK~1\\TOUR.EXE", "TOUR.EXE"},
        {"unspellable book name: the short name in captions", both, kCyrillicName,
         L"C:\\Books\\____~1.EXE", kOwnPathRead, "C:\\Books\\____~1.EXE", ""},
        {"short names turned off: the long form comes back", both, kCyrillic, kCyrillic,
         kOwnPathUnspellable, "", "TOUR.EXE"},
        {"short form with a best-fit letter", both, kPolish, L"C:\\KSI\u0104~1\\TOUR.EXE",
         kOwnPathUnspellable, "", "TOUR.EXE"},
        {"short-name call fails", both, kCyrillic, nullptr, kOwnPathUnspellable, "", "TOUR.EXE"},
        {"no short-name call",
         {GetModuleFileNameA, FakeModuleFileName, nullptr},
         kCyrillic,
         nullptr,
         kOwnPathUnspellable,
         "",
         "TOUR.EXE"},
        {"short form longer than the launcher's path limit", both, kCyrillic, tooLong.c_str(),
         kOwnPathUnspellable, "", "TOUR.EXE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unicodePath = c.unicode;
        shortPath = c.shortForm;
        OwnPath own;
        ASSERT_EQ(ReadOwnPath(nullptr, c.calls, &own), c.status);
        if (c.status == kOwnPathUnspellable) {
            // Nothing is started; the caption keeps the book's name.
            EXPECT_EQ(std::string(own.shown), c.shown);
            continue;
        }
        std::string path = c.path.empty() ? ansi : c.path;
        EXPECT_EQ(std::string(own.path), path);
        EXPECT_EQ(std::string(own.shown), c.shown.empty() ? path : c.shown);
    }
}

TEST(ReadOwnPathTest, SpellableBookNameInAnUnspellableFolderKeepsItsLongNameInCaptions) {
    unicodePath = L"C:\\\u041a\u043d\u0438\u0433\u0438\\Caf\u00e9 Tour Guide.exe";
    shortPath = L"C:\\____~3OC\\CAFTOU~1.EXE";
    OwnPath own;
    ASSERT_EQ(
        ReadOwnPath(nullptr, {GetModuleFileNameA, FakeModuleFileName, FakeShortPathName}, &own),
        kOwnPathRead);
    EXPECT_STREQ(own.path, "C:\\____~3OC\\CAFTOU~1.EXE");
    EXPECT_STREQ(own.shown, "Caf\xe9 Tour Guide.exe");

    ASSERT_EQ(ReadOwnPath(nullptr, {GetModuleFileNameA, FakeModuleFileName, nullptr}, &own),
              kOwnPathUnspellable);
    EXPECT_STREQ(own.shown, "Caf\xe9 Tour Guide.exe");
}
