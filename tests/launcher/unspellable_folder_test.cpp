// The whole launch sequence for a book whose folder the code page cannot spell, or whose path is
// too long for the ANSI call, with the system calls that read the launcher's path, start a
// program or show a message answered here.
#include "import_slot.h"
#include "launch_sequence.h"
#include "own_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const wchar_t kUnicodePath[] = L"C:\\\u041a\u043d\u0438\u0433\u0438\\TOUR.EXE";

// The paths the system holds: what the ANSI call makes of the Unicode one, and its short form.
std::string ansiPath;
std::wstring unicodePath;
const wchar_t* shortForm; // null: the short-name call fails
std::vector<std::string> started;
std::vector<std::pair<std::string, std::string>> shown; // caption, text

// A path that does not fit is cut to size - 1 characters, and the result is size.
template <typename Char>
DWORD ModuleFileName(const std::basic_string<Char>& path, Char* out, DWORD size) {
    DWORD copied = static_cast<DWORD>(path.copy(out, size - 1));
    out[copied] = 0;
    return path.size() < size ? copied : size;
}

DWORD WINAPI AnsiModuleFileName(HMODULE, LPSTR out, DWORD size) {
    return ModuleFileName(ansiPath, out, size);
}

DWORD WINAPI UnicodeModuleFileName(HMODULE, LPWSTR out, DWORD size) {
    return ModuleFileName(unicodePath, out, size);
}

// A path past MAX_PATH comes behind the long-path prefix, and so does its short form.
DWORD WINAPI UnicodeShortPathName(LPCWSTR path, LPWSTR out, DWORD size) {
    const std::wstring prefix = unicodePath.size() >= MAX_PATH ? L"\\\\?\\" : L"";
    EXPECT_EQ(std::wstring(path), prefix + unicodePath);
    if (!shortForm)
        return 0;
    lstrcpynW(out, (prefix + shortForm).c_str(), static_cast<int>(size));
    return static_cast<DWORD>(lstrlenW(out));
}

BOOL WINAPI RecordedCreateProcessA(LPCSTR, LPSTR commandLine, LPSECURITY_ATTRIBUTES,
                                   LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR,
                                   LPSTARTUPINFOA, LPPROCESS_INFORMATION) {
    // Copied into a string because the buffer belongs to the caller. The reported failure means
    // that no process or handle exists to clean up, and leads the launcher on to its next attempt.
    started.push_back(commandLine);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
}

int WINAPI RecordedMessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
    // Stored caption first, the reverse of the parameter order. Returning at once lets the run
    // finish without a user.
    shown.emplace_back(caption, text);
    return IDOK;
}

} // namespace

IMPORT_SLOT(CreateProcessA, 40, RecordedCreateProcessA)
IMPORT_SLOT(MessageBoxA, 16, RecordedMessageBoxA)

// This program's system: NT, with the two paths above.
OwnPathCalls SystemOwnPathCalls() {
    return {AnsiModuleFileName, UnicodeModuleFileName, UnicodeShortPathName};
}

namespace {

int RunLauncher() {
    ansiPath.clear();
    for (wchar_t c : unicodePath)
        ansiPath += c < 0x100 ? static_cast<char>(c) : '?';
    started.clear();
    shown.clear();
    return BookLaunchMain(GetModuleHandleA(nullptr), nullptr, "", SW_SHOWDEFAULT);
}

} // namespace

namespace {

// Eight folders of 44 characters.
std::wstring DeepPath(const std::wstring& name) {
    std::wstring path = L"C:";
    for (int i = 1; i <= 8; ++i)
        path += L"\\Kapitel_" + std::to_wstring(i) + L"_Eine_lange_Ueberschrift_mit_Inhalt";
    return path + L"\\" + name;
}

const char kUnspellable[] =
    "The name of the folder that holds this book cannot be passed to the Vellora runtime "
    "system.\r\nPlease move the book to a folder whose name uses only plain letters, such as "
    "C:\\Books.";
const char kTooLong[] =
    "The path of the folder that holds this book is too long to be passed to the Vellora "
    "runtime system.\r\nPlease move the book to a folder with a shorter path, such as "
    "C:\\Books.";

} // namespace

TEST(OwnPathTheAnsiCallsCannotTake, WithoutAShortFormNothingStartsAndTheMessageSaysWhy) {
    struct Case {
        const char* name;
        std::wstring path;
        const char* message;
    };
    const Case cases[] = {
        {"unspellable folder", kUnicodePath, kUnspellable},
        {"folder path too long for the ANSI call", DeepPath(L"TOUR.EXE"), kTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unicodePath = c.path;
        shortForm = nullptr;
        EXPECT_EQ(RunLauncher(), 2);
        EXPECT_TRUE(started.empty());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, "TOUR Startup System");
        EXPECT_EQ(shown[0].second, c.message);
    }
}

TEST(OwnPathTheAnsiCallsCannotTake, EveryAttemptPassesTheShortForm) {
    struct Case {
        const char* name;
        std::wstring path;
        const wchar_t* shortForm;
        std::string quoted;
        std::string caption;
    };
    const Case cases[] = {
        {"unspellable folder", kUnicodePath, L"C:\\____~3OC\\TOUR.EXE",
         " \"C:\\____~3OC\\TOUR.EXE\" ", "TOUR Startup System"},
        {"folder path too long for the ANSI call", DeepPath(L"Caf\u00e9 Tour Guide.exe"),
         L"C:\\KAPITE~1\\KAPITE~2\\CAFTOU~1.EXE", " \"C:\\KAPITE~1\\KAPITE~2\\CAFTOU~1.EXE\" ",
         "Caf\xe9 Tour Guide Startup System"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unicodePath = c.path;
        shortForm = c.shortForm;
        EXPECT_EQ(RunLauncher(), 2);
        ASSERT_FALSE(started.empty());
        for (const std::string& line : started) {
            SCOPED_TRACE(line);
            EXPECT_NE(line.find(c.quoted), std::string::npos);
            EXPECT_EQ(line.find('?'), std::string::npos);
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, c.caption);
    }
}
