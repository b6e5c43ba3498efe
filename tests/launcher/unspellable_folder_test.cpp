// The whole launch sequence for a book whose folder the code page cannot spell, with the system
// calls that read the launcher's path, start a program or show a message answered here.
#include "import_slot.h"
#include "launch_sequence.h"
#include "own_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char kMangledPath[] = "C:\\?????\\TOUR.EXE";
const wchar_t kUnicodePath[] = L"C:\\\u041a\u043d\u0438\u0433\u0438\\TOUR.EXE";

const wchar_t* shortForm; // null: the short-name call fails
std::vector<std::string> started;
std::vector<std::pair<std::string, std::string>> shown; // caption, text

DWORD WINAPI AnsiModuleFileName(HMODULE, LPSTR out, DWORD size) {
    lstrcpynA(out, kMangledPath, static_cast<int>(size));
    return static_cast<DWORD>(lstrlenA(out));
}

DWORD WINAPI UnicodeModuleFileName(HMODULE, LPWSTR out, DWORD size) {
    lstrcpynW(out, kUnicodePath, static_cast<int>(size));
    return static_cast<DWORD>(lstrlenW(out));
}

DWORD WINAPI UnicodeShortPathName(LPCWSTR, LPWSTR out, DWORD size) {
    if (!shortForm)
        return 0;
    lstrcpynW(out, shortForm, static_cast<int>(size));
    return static_cast<DWORD>(lstrlenW(out));
}

BOOL WINAPI RecordedCreateProcessA(LPCSTR, LPSTR commandLine, LPSECURITY_ATTRIBUTES,
                                   LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR,
                                   LPSTARTUPINFOA, LPPROCESS_INFORMATION) {
    started.push_back(commandLine);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
}

int WINAPI RecordedMessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT) {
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
    started.clear();
    shown.clear();
    return BookLaunchMain(GetModuleHandleA(nullptr), nullptr, "", SW_SHOWDEFAULT);
}

} // namespace

TEST(UnspellableFolder, WithoutAShortFormNothingStartsAndTheMessageSaysWhy) {
    shortForm = nullptr;
    EXPECT_EQ(RunLauncher(), 2);
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "TOUR Startup System");
    EXPECT_EQ(shown[0].second,
              "The name of the folder that holds this book cannot be passed to the Vellora runtime "
              "system.\r\nPlease move the book to a folder whose name uses only plain letters, "
              "such as C:\\Books.");
}

TEST(UnspellableFolder, EveryAttemptPassesTheShortForm) {
    shortForm = L"C:\\____~3OC\\TOUR.EXE";
    EXPECT_EQ(RunLauncher(), 2);
    ASSERT_FALSE(started.empty());
    for (const std::string& line : started) {
        SCOPED_TRACE(line);
        EXPECT_NE(line.find(" \"C:\\____~3OC\\TOUR.EXE\" "), std::string::npos);
        EXPECT_EQ(line.find('?'), std::string::npos);
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "TOUR Startup System");
}
