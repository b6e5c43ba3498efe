// soundcheck's command line: split as the C runtime's start-up code splits it, the wildcards
// expanded, and names the ANSI code page cannot spell opened through their short forms.
#include "arguments.h"

#include "code_page_text.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Copies the display names into standard strings, so that a whole expansion, order included, is
// compared in one EXPECT_EQ.
std::vector<std::string> Shown(const List<NamedFile>& files) {
    std::vector<std::string> shown;
    for (const NamedFile& file : files)
        shown.push_back(file.shown.c_str());
    return shown;
}

// A folder of the test's own below the temporary folder, with these files in it, removed again.
class Folder {
  public:
    // The folder and its files must not exist yet: CreateDirectoryW and CREATE_NEW both fail on
    // leftovers of an earlier run. The checks are EXPECT because the ASSERT macros cannot be used
    // in a constructor.
    Folder(const std::wstring& name, const std::vector<std::wstring>& files) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // GetTempPathW ends its answer with a backslash, so the name follows without a separator.
        path_ = std::wstring(temp) + name;
        EXPECT_TRUE(CreateDirectoryW(path_.c_str(), nullptr));
        for (const std::wstring& file : files) {
            files_.push_back(path_ + L"\\" + file);
            HANDLE h = CreateFileW(files_.back().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0,
                                   nullptr);
            EXPECT_NE(h, INVALID_HANDLE_VALUE);
            CloseHandle(h);
        }
    }
    // The files go first, since RemoveDirectoryW removes only an empty folder. A file the test did
    // not list here would keep the folder in place.
    ~Folder() {
        for (const std::wstring& file : files_)
            DeleteFileW(file.c_str());
        RemoveDirectoryW(path_.c_str());
    }
    const std::wstring& path() const { return path_; }

  private:
    std::wstring path_;
    std::vector<std::wstring> files_;
};

} // namespace

TEST(SplitArguments, FollowsTheRuntimesRules) {
    struct Case {
        const char* name;
        const char* commandLine;
        std::vector<std::string> arguments;
    };
    // The program name is dropped from each expected list. The literals are escaped once more for
    // C++: in the 2n case the command line holds two backslashes before the closing quote, which
    // give one backslash and end the argument. In the 2n+1 case a single backslash turns the quote
    // into an ordinary character.
    const Case cases[] = {
        {"none", "soundcheck.exe", {}},
        {"blanks and tabs between", "soundcheck a.wav \t b.wav ", {"a.wav", "b.wav"}},
        {"quoted program name", "\"C:\\My Tools\\soundcheck.exe\" a.wav", {"a.wav"}},
        {"quotes group", "soundcheck \"C:\\My Sounds\\a.wav\"", {"C:\\My Sounds\\a.wav"}},
        {"2n backslashes before a quote", "soundcheck \"C:\\x\\\\\" b", {"C:\\x\\", "b"}},
        {"2n+1 backslashes before a quote", "soundcheck a\\\"b", {"a\"b"}},
        {"other backslashes are themselves", "soundcheck C:\\\\x\\a.wav", {"C:\\\\x\\a.wav"}},
        {"a doubled quote inside quotes", "soundcheck \"a\"\"b\"", {"a\"b"}},
        {"an empty argument", "soundcheck \"\" a", {"", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> split;
        for (const Text& argument : SplitArguments(c.commandLine))
            split.push_back(argument.c_str());
        EXPECT_EQ(split, c.arguments);
        // The Unicode command line splits alike, and names the code page spells stay as they are.
        const List<NamedFile> files = ExpandedUnicodeArguments(Widened(c.commandLine).c_str());
        EXPECT_EQ(Shown(files), c.arguments);
        for (const NamedFile& file : files)
            EXPECT_STREQ(file.path.c_str(), file.shown.c_str());
    }
}

TEST(UnicodeArguments, OpensWhatTheCodePageCannotSpellByItsShortForm) {
    // The expectations depend on code page 1252, which has no Cyrillic letters but does have the
    // accented ones used in the next test.
    ASSERT_EQ(GetACP(), 1252u);
    const std::wstring books = L"soundcheck-\u041a\u043d\u0438\u0433\u0438";
    const Folder folder(books, {L"b.wav", L"A.wav", L"\u0417\u0432\u0443\u043a.wav"});
    // The last 5 characters of the path are the Cyrillic ones. They are cut off before narrowing
    // and spelled out as code points, the form expected in the shown name.
    const std::string shownFolder = Narrowed(folder.path().substr(0, folder.path().size() - 5)) +
                                    "<U+041A><U+043D><U+0438><U+0433><U+0438>";
    // Three arguments: a plain name, a pattern that finds all three files, and one that finds
    // none. The quotes keep each path whole even if the temporary folder's name has blanks.
    const std::wstring line = L"soundcheck \"" + folder.path() + L"\\b.wav\" \"" + folder.path() +
                              L"\\*.wav\" \"" + folder.path() + L"\\*.wave\"";
    const List<NamedFile> files = ExpandedUnicodeArguments(line.c_str());
    // The plain name and the pattern both yield b.wav, and both entries stay. The pattern's
    // matches are expected in this fixed order, which differs from the order in which the files
    // were created.
    EXPECT_EQ(Shown(files), (std::vector<std::string>{
                                shownFolder + "\\b.wav",
                                shownFolder + "\\<U+0417><U+0432><U+0443><U+043A>.wav",
                                shownFolder + "\\A.wav",
                                shownFolder + "\\b.wav",
                                shownFolder + "\\*.wave",
                            }));
    ASSERT_EQ(files.size(), 5u);
    // The shown names are for reading only; path must work with the ANSI calls. A question mark
    // would be the sign of a character lost in conversion, and GetFileAttributesA proves that the
    // name reaches a file. This needs a volume that keeps short names.
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(files[i].shown.c_str());
        EXPECT_TRUE(files[i].matched);
        EXPECT_EQ(std::string(files[i].path.c_str()).find('?'), std::string::npos);
        EXPECT_NE(GetFileAttributesA(files[i].path.c_str()), INVALID_FILE_ATTRIBUTES)
            << files[i].path.c_str();
    }
    // The pattern without a match is still returned, marked as unmatched, so a caller can report
    // it.
    EXPECT_FALSE(files[4].matched);
}

TEST(UnicodeArguments, KeepsWhatTheCodePageSpells) {
    ASSERT_EQ(GetACP(), 1252u);
    // Both accented letters exist in code page 1252, so the long name is expected in path as well
    // as in shown, with no short form.
    const Folder folder(L"soundcheck-Caf\u00e9", {L"T\u00f6ne.wav"});
    const std::wstring line = L"soundcheck " + folder.path() + L"\\*.wav";
    const List<NamedFile> files = ExpandedUnicodeArguments(line.c_str());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_STREQ(files[0].shown.c_str(), Narrowed(folder.path() + L"\\T\u00f6ne.wav").c_str());
    EXPECT_STREQ(files[0].path.c_str(), files[0].shown.c_str());
}

// Starts from arguments already split. A pattern in a missing folder counts as one without
// matches, while a name without wildcards is reported as matched although the test creates no such
// file.
TEST(ExpandWildcards, SaysWhenAPatternMatchesNothing) {
    List<Text> arguments;
    arguments.push_back("C:\\no-such-folder-here\\*.wave");
    arguments.push_back("plain.wav");
    const List<NamedFile> files = ExpandWildcards(arguments);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_FALSE(files[0].matched);
    EXPECT_STREQ(files[0].shown.c_str(), "C:\\no-such-folder-here\\*.wave");
    EXPECT_TRUE(files[1].matched);
}
