/*
 * Checks how the launcher's own path becomes an ANSI text that still names the same file, or is
 * refused. A wide path is narrowed to the code page and accepted if it reads back unchanged and
 * keeps within the limit; otherwise ReadOwnPath turns to the short path. It takes its system calls
 * as function pointers, and the fakes here answer from three pointers shared by the whole file,
 * which a test must set before each call. The expected bytes hold for code page 1252, so the tests
 * assert that page first.
 */
#include "code_page_text.h"
#include "own_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A path as the system gives it to the ANSI and to the Unicode call: the ANSI text is what the
// code page makes of the Unicode one, so that only the spelling tells them apart.
struct Twin {
    const char* ansi;
    const wchar_t* unicode;
};

const Twin kPlain = {"C:\\Books\\TOUR.EXE", L"C:\\Books\\TOUR.EXE"};
// A hex escape takes in every hex digit that follows it. The backslash ends it here; a name going
// on with a letter from a to f would need the literal split.
const Twin kAccented = {"C:\\Caf\xe9\\TOUR.EXE", L"C:\\Caf\u00e9\\TOUR.EXE"};
// Five letters that the code page lacks become five question marks.
const Twin kCyrillic = {"C:\\?????\\TOUR.EXE", L"C:\\\u041a\u043d\u0438\u0433\u0438\\TOUR.EXE"};
// The two Polish letters become a plain a and z. The ANSI text looks like a good path but names
// another folder, and a search for question marks would not notice.
const Twin kPolish = {"C:\\Ksiazki\\TOUR.EXE", L"C:\\Ksi\u0105\u017cki\\TOUR.EXE"};
// The folder can be spelled and the file name cannot, the reverse of kLongNameInCyrillic. The two
// keep apart the path that is used and the name that is shown in captions.
const Twin kCyrillicName = {"C:\\Books\\?????.EXE",
                            L"C:\\Books\\\u041a\u043d\u0438\u0433\u0430.EXE"};
const Twin kLongNameInCyrillic = {"C:\\?????\\Caf\xe9 Tour Guide.exe",
                                  L"C:\\\u041a\u043d\u0438\u0433\u0438\\Caf\u00e9 Tour Guide.exe"};
// A twin takes part in the code page check only if it is listed here.
const Twin kTwins[] = {kPlain, kAccented, kCyrillic, kPolish, kCyrillicName, kLongNameInCyrillic};

// What the system's calls answer: null for a call that fails.
const char* ansiPath;
const wchar_t* unicodePath;
// Given without the long-path prefix, even for a long path; FakeShortPathNameW puts that in front
// when it was asked with it.
const wchar_t* shortPath;

// GetModuleFileNameA's contract: a path that does not fit is cut to size - 1 characters, and the
// result is size.
DWORD WINAPI FakeModuleFileNameA(HMODULE, LPSTR out, DWORD size) {
    if (!ansiPath)
        return 0;
    std::string path = ansiPath;
    // Copies the shorter of size - 1 characters and the whole path, which leaves room for the
    // terminator. The size must be at least 1, as the subtraction is unsigned.
    DWORD copied = static_cast<DWORD>(path.copy(out, size - 1));
    out[copied] = '\0';
    // A result equal to size means a cut path. With a size of 260, a path of 259 characters
    // returns 259 and is whole, while one of 260 returns 260 and has lost its last character.
    return path.size() < size ? copied : size;
}

// The answer of both Unicode fakes. A null text returns 0 for failure. A text that does not fit
// leaves the buffer untouched and returns the size it needs, terminator included; one that fits
// returns its length without the terminator. For the four characters of C:\X, a size of 5 returns
// 4 and a size of 4 returns 5, so a whole text always gives a result below size.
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

DWORD WINAPI FakeModuleFileNameW(HMODULE, LPWSTR out, DWORD size) {
    return Answer(unicodePath, out, size);
}

const std::wstring kLongPathPrefix = L"\\\\?\\";

// A path past MAX_PATH reaches the system only behind the long-path prefix, and its short form
// comes back behind it too.
DWORD WINAPI FakeShortPathNameW(LPCWSTR path, LPWSTR out, DWORD size) {
    // Four is the length of the prefix. A path shorter than that compares as different and counts
    // as having none.
    const bool prefixed = std::wstring(path).compare(0, 4, kLongPathPrefix) == 0;
    // The question must be about the path the Unicode call gave, not about its ANSI spelling,
    // which may name another file.
    EXPECT_STREQ(prefixed ? path + 4 : path, unicodePath);
    // MAX_PATH, 260, counts the terminator, so a path of 260 characters is already too long
    // without the prefix. A colon as second character marks a path on a drive, which must then
    // come with the prefix. A network path may come without it, but gets the error and so has no
    // short form.
    if (std::wstring(unicodePath).size() >= MAX_PATH) {
        EXPECT_TRUE(prefixed || unicodePath[1] != L':')
            << "a long path on a drive without the prefix";
        if (!prefixed) {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return 0;
        }
    } else {
        EXPECT_FALSE(prefixed) << "a path within MAX_PATH behind the prefix";
    }
    // The launcher has to take the prefix off again, as the expected paths have none. A null
    // shortPath goes on to the plain call below, where it means failure; it could not be joined to
    // a string.
    if (prefixed && shortPath)
        return Answer((kLongPathPrefix + shortPath).c_str(), out, size);
    return Answer(shortPath, out, size);
}

} // namespace

// The tests run in the English code page, 1252, as Wine's prefixes do by default.
TEST(OwnPathTwins, AreWhatTheCodePageMakesOfTheirUnicodePaths) {
    ASSERT_EQ(GetACP(), 1252u);
    // The ANSI halves are written by hand. A wrong one would make the fakes answer with a pair
    // that the system does not give, and the later tests would prove nothing.
    for (const Twin& twin : kTwins) {
        SCOPED_TRACE(twin.ansi);
        EXPECT_EQ(Narrowed(twin.unicode), twin.ansi);
    }
}

// Cases with and without question marks show that the text is judged by reading it back. An emoji
// is two UTF-16 units and becomes two question marks, which do not read back to it, while a
// question mark that is really in the path does. The last case keeps a text that is merely the
// beginning of the path from passing.
TEST(SpellsExactlyTest, OnlyAnExactReadBackCounts) {
    ASSERT_EQ(GetACP(), 1252u);
    struct Case {
        const char* name;
        const char* ansi;
        const wchar_t* wide;
        bool exact;
    };
    const Case cases[] = {
        {"plain letters", kPlain.ansi, kPlain.unicode, true},
        {"accented letters of the code page", kAccented.ansi, kAccented.unicode, true},
        {"question marks for Cyrillic", kCyrillic.ansi, kCyrillic.unicode, false},
        {"best-fit look-alikes for Polish", kPolish.ansi, kPolish.unicode, false},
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

TEST(SpellInAnsiTest, GoesOnOnlyWithAnExactPathWithinTheLimit) {
    ASSERT_EQ(GetACP(), 1252u);
    // 259 characters: the longest path the launcher takes.
    const std::wstring longest = L"C:\\" + std::wstring(247, L'a') + L"\\TOUR.EXE";
    // One character more than the longest path: 3 + 248 + 9 = 260. It is refused for its length
    // though every letter can be spelled. The next one, at 312, does not fit the output buffer
    // either, and must give the same result.
    const std::wstring pastTheLimit = L"C:\\" + std::wstring(248, L'a') + L"\\TOUR.EXE";
    const std::wstring pastTheBuffer = L"C:\\" + std::wstring(300, L'a') + L"\\TOUR.EXE";
    struct Case {
        const char* name;
        const wchar_t* wide;
        AnsiSpelling spelling;
        std::string ansi; // for kSpelledExactly
    };
    const Case cases[] = {
        {"plain letters", kPlain.unicode, kSpelledExactly, kPlain.ansi},
        {"accented letters of the code page", kAccented.unicode, kSpelledExactly, kAccented.ansi},
        {"question marks for Cyrillic", kCyrillic.unicode, kSpelledWrongly, ""},
        {"best-fit look-alikes for Polish", kPolish.unicode, kSpelledWrongly, ""},
        {"259 characters", longest.c_str(), kSpelledExactly, Narrowed(longest.c_str())},
        {"260 characters", pastTheLimit.c_str(), kSpelledTooLong, ""},
        {"longer than the buffer", pastTheBuffer.c_str(), kSpelledTooLong, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char out[kPathSize];
        ASSERT_EQ(SpellInAnsi(c.wide, out), c.spelling);
        // The buffer is checked for an exact spelling alone; after the other results its content
        // is left open.
        if (c.spelling == kSpelledExactly) {
            EXPECT_EQ(std::string(out), c.ansi);
        }
    }
}

// Paths past the ANSI call's limit: 259 characters.
TEST(ReadOwnPathTest, TakesTheShortFormOfAPathTooLongForTheAnsiCall) {
    ASSERT_EQ(GetACP(), 1252u);
    const OwnPathCalls all{FakeModuleFileNameA, FakeModuleFileNameW, FakeShortPathNameW};
    // A null pointer stands for a call that this Windows does not have, which differs from a call
    // that is there and fails.
    const OwnPathCalls ansiOnly{FakeModuleFileNameA, nullptr, nullptr};
    const OwnPathCalls noShortNames{FakeModuleFileNameA, FakeModuleFileNameW, nullptr};
    // Each folder adds 45 characters with its backslash, so the eight make 360, and plain comes to
    // 2 + 360 + 9 = 371.
    std::wstring chapters;
    for (int i = 1; i <= 8; ++i)
        chapters += L"\\Kapitel_" + std::to_wstring(i) + L"_Eine_lange_Ueberschrift_mit_Inhalt";
    const std::wstring plain = L"C:" + chapters + L"\\TOUR.EXE";
    const std::wstring justPast = L"C:\\" + std::wstring(248, L'a') + L"\\TOUR.EXE";
    // Position 120 falls inside the third folder name. The Cyrillic letters therefore begin a new
    // folder whose name ends with the rest of the third, and spellable folders follow it.
    const std::wstring cyrillic = L"C:" + chapters.substr(0, 120) +
                                  L"\\\u041a\u043d\u0438\u0433\u0438" + chapters.substr(120) +
                                  L"\\TOUR.EXE";
    const std::wstring cyrillicName = L"C:" + chapters + L"\\\u041a\u043d\u0438\u0433\u0430.EXE";
    const std::wstring longName = L"C:" + chapters + L"\\Caf\u00e9 Tour Guide.exe";
    const std::wstring network = L"\\\\server\\books" + chapters + L"\\TOUR.EXE";
    const wchar_t* shortForm = L"C:\\KAPITE~1\\KAPITE~2\\KAPITE~3\\TOUR.EXE";
    const std::wstring shortPastTheLimit = L"C:\\" + std::wstring(248, L'K') + L"\\TOUR.EXE";
    // The ANSI text is cut in all these cases, so path can come from the short form alone and
    // stays empty without one. The caption text in shown is the long file name if the code page
    // can spell it. If not, it is the short path, or, where there is no usable short form, the
    // file name with its question marks.
    struct Case {
        const char* name;
        OwnPathCalls calls;
        std::wstring unicode;
        const wchar_t* shortForm;
        OwnPathStatus status;
        std::string path;
        std::string shown;
    };
    const Case cases[] = {
        {"plain letters, 312 characters", all, plain, shortForm, kOwnPathRead, Narrowed(shortForm),
         "TOUR.EXE"},
        {"260 characters", all, justPast, shortForm, kOwnPathRead, Narrowed(shortForm), "TOUR.EXE"},
        {"Cyrillic folder among them", all, cyrillic, L"C:\\KAPITE~1\\____~3OC\\TOUR.EXE",
         kOwnPathRead, "C:\\KAPITE~1\\____~3OC\\TOUR.EXE", "TOUR.EXE"},
        {"long spellable name: the long name in captions", all, longName,
         L"C:\\KAPITE~1\\CAFTOU~1.EXE", kOwnPathRead, "C:\\KAPITE~1\\CAFTOU~1.EXE",
         "Caf\xe9 Tour Guide.exe"},
        {"unspellable book name: the short name in captions", all, cyrillicName,
         L"C:\\KAPITE~1\\____~1.EXE", kOwnPathRead, "C:\\KAPITE~1\\____~1.EXE",
         "C:\\KAPITE~1\\____~1.EXE"},
        {"no Unicode calls (Windows 95): unreadable as before", ansiOnly, plain, shortForm,
         kOwnPathUnreadable, "", ""},
        {"short-name call fails", all, plain, nullptr, kOwnPathTooLong, "", "TOUR.EXE"},
        {"no short-name call", noShortNames, plain, nullptr, kOwnPathTooLong, "", "TOUR.EXE"},
        {"short names turned off: the long form comes back", all, plain, plain.c_str(),
         kOwnPathTooLong, "", "TOUR.EXE"},
        {"short form of 260 characters", all, plain, shortPastTheLimit.c_str(), kOwnPathTooLong, "",
         "TOUR.EXE"},
        {"no short form, spellable long name: the long name in captions", all, longName, nullptr,
         kOwnPathTooLong, "", "Caf\xe9 Tour Guide.exe"},
        {"no short form, unspellable book name: the name as the code page spells it", all,
         cyrillicName, nullptr, kOwnPathTooLong, "", "?????.EXE"},
        {"on a network share: not behind the prefix, so no short form", all, network, nullptr,
         kOwnPathTooLong, "", "TOUR.EXE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ansi = Narrowed(c.unicode.c_str());
        // Keeps a case that is too short from taking the ordinary branch unnoticed.
        ASSERT_GE(ansi.size(), kOwnPathLimit);
        // The pointer leads into a string that lives for this pass only, so each pass sets it
        // anew, and so does the check after the loop.
        ansiPath = ansi.c_str();
        unicodePath = c.unicode.c_str();
        shortPath = c.shortForm;
        OwnPath own;
        ASSERT_EQ(ReadOwnPath(nullptr, c.calls, &own), c.status);
        EXPECT_EQ(std::string(own.path), c.path);
        EXPECT_EQ(std::string(own.shown), c.shown);
    }
    // The Unicode call fails: as before.
    const std::string ansi = Narrowed(plain.c_str());
    ansiPath = ansi.c_str();
    // Without the Unicode path there is nothing to ask a short form for and no file name to show,
    // so the status is unreadable, not too long.
    unicodePath = nullptr;
    OwnPath own;
    EXPECT_EQ(ReadOwnPath(nullptr, all, &own), kOwnPathUnreadable);
}

// An exactly spelled path is used as it is, and shown is then the whole path. If the spelling is
// wrong, the short form is used, provided it is itself spelled exactly and has at most 259
// characters. Where the Unicode calls are absent or fail, the ANSI path is taken unchecked,
// question marks and all. Without a usable short form path stays empty, and an unspellable file
// name makes shown the whole ANSI path, not just the name as for a path that is too long.
TEST(ReadOwnPathTest, DecidesBetweenTheAnsiPathItsShortFormAndNone) {
    ASSERT_EQ(GetACP(), 1252u);
    const OwnPathCalls all{FakeModuleFileNameA, FakeModuleFileNameW, FakeShortPathNameW};
    const OwnPathCalls ansiOnly{FakeModuleFileNameA, nullptr, nullptr};
    const OwnPathCalls noShortNames{FakeModuleFileNameA, FakeModuleFileNameW, nullptr};
    const std::string longestAnsi = "C:\\" + std::string(247, 'a') + "\\TOUR.EXE";
    const std::string cutAnsi = "C:\\" + std::string(248, 'a') + "\\TOUR.EXE";
    const std::wstring longestShort = L"C:\\" + std::wstring(247, L'A') + L"\\TOUR.EXE";
    const std::wstring shortPastTheLimit = L"C:\\" + std::wstring(248, L'A') + L"\\TOUR.EXE";
    // 3 + 256 + 9 = 268 characters: the short-name call itself reports that this does not fit,
    // while the 260 above come back whole and fail at the limit.
    const std::wstring shortPastTheBuffer = L"C:\\" + std::wstring(256, L'A') + L"\\TOUR.EXE";
    struct Case {
        const char* name;
        OwnPathCalls calls;
        const char* ansi;
        const wchar_t* unicode;
        const wchar_t* shortForm;
        OwnPathStatus status;
        std::string path;
        std::string shown;
    };
    const Case cases[] = {
        {"no module file name", all, nullptr, kPlain.unicode, nullptr, kOwnPathUnreadable, "", ""},
        {"ANSI path of 260 characters: cut", ansiOnly, cutAnsi.c_str(), nullptr, nullptr,
         kOwnPathUnreadable, "", ""},
        {"ANSI path of 259 characters", ansiOnly, longestAnsi.c_str(), nullptr, nullptr,
         kOwnPathRead, longestAnsi, longestAnsi},
        {"no Unicode calls (Windows 95): the ANSI path as it is", ansiOnly, kCyrillic.ansi,
         kCyrillic.unicode, nullptr, kOwnPathRead, kCyrillic.ansi, kCyrillic.ansi},
        {"Unicode call only stubbed", all, kCyrillic.ansi, nullptr, L"C:\\X", kOwnPathRead,
         kCyrillic.ansi, kCyrillic.ansi},
        {"plain letters", all, kPlain.ansi, kPlain.unicode, nullptr, kOwnPathRead, kPlain.ansi,
         kPlain.ansi},
        {"accented letters of the code page", all, kAccented.ansi, kAccented.unicode, nullptr,
         kOwnPathRead, kAccented.ansi, kAccented.ansi},
        {"unspellable folder: its short form", all, kCyrillic.ansi, kCyrillic.unicode,
         L"C:\\____~3OC\\TOUR.EXE", kOwnPathRead, "C:\\____~3OC\\TOUR.EXE", "TOUR.EXE"},
        {"best-fit folder: its short form", all, kPolish.ansi, kPolish.unicode,
         L"C:\\KSIAZK~1\\TOUR.EXE", kOwnPathRead, "C:\\KSIAZK~1\\TOUR.EXE", "TOUR.EXE"},
        {"unspellable book name: the short name in captions", all, kCyrillicName.ansi,
         kCyrillicName.unicode, L"C:\\Books\\____~1.EXE", kOwnPathRead, "C:\\Books\\____~1.EXE",
         "C:\\Books\\____~1.EXE"},
        {"spellable long name in an unspellable folder: the long name in captions", all,
         kLongNameInCyrillic.ansi, kLongNameInCyrillic.unicode, L"C:\\____~3OC\\CAFTOU~1.EXE",
         kOwnPathRead, "C:\\____~3OC\\CAFTOU~1.EXE", "Caf\xe9 Tour Guide.exe"},
        {"short form of 259 characters", all, kCyrillic.ansi, kCyrillic.unicode,
         longestShort.c_str(), kOwnPathRead, Narrowed(longestShort.c_str()), "TOUR.EXE"},
        {"short names turned off: the long form comes back", all, kCyrillic.ansi, kCyrillic.unicode,
         kCyrillic.unicode, kOwnPathUnspellable, "", "TOUR.EXE"},
        {"short form with a best-fit letter", all, kPolish.ansi, kPolish.unicode,
         L"C:\\KSI\u0104~1\\TOUR.EXE", kOwnPathUnspellable, "", "TOUR.EXE"},
        {"short-name call fails", all, kCyrillic.ansi, kCyrillic.unicode, nullptr,
         kOwnPathUnspellable, "", "TOUR.EXE"},
        {"no short-name call", noShortNames, kCyrillic.ansi, kCyrillic.unicode, nullptr,
         kOwnPathUnspellable, "", "TOUR.EXE"},
        {"no short-name call, spellable long name: the long name in captions", noShortNames,
         kLongNameInCyrillic.ansi, kLongNameInCyrillic.unicode, nullptr, kOwnPathUnspellable, "",
         "Caf\xe9 Tour Guide.exe"},
        {"unspellable book name without a short form: the ANSI path in captions", noShortNames,
         kCyrillicName.ansi, kCyrillicName.unicode, nullptr, kOwnPathUnspellable, "",
         kCyrillicName.ansi},
        {"short form of 260 characters", all, kCyrillic.ansi, kCyrillic.unicode,
         shortPastTheLimit.c_str(), kOwnPathUnspellable, "", "TOUR.EXE"},
        {"short form longer than the buffer", all, kCyrillic.ansi, kCyrillic.unicode,
         shortPastTheBuffer.c_str(), kOwnPathUnspellable, "", "TOUR.EXE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ansiPath = c.ansi;
        unicodePath = c.unicode;
        shortPath = c.shortForm;
        // A new object for each case keeps texts left by one from passing as the result of the
        // next.
        OwnPath own;
        ASSERT_EQ(ReadOwnPath(nullptr, c.calls, &own), c.status);
        EXPECT_EQ(std::string(own.path), c.path);
        EXPECT_EQ(std::string(own.shown), c.shown);
    }
}
