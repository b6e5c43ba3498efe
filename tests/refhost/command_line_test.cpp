/*
 * Checks the functions that turn a raw command line into settings. skipProgramName drops the
 * program's own name, splitArguments cuts text into words, and parseOptions sorts words into the
 * book, the script, the log, the flags and the book's own arguments; defaultLogPath derives a log
 * name from a book path. Each is called on its own with literal input, so no test depends on
 * another function's result. The table tests name the current row with SCOPED_TRACE, because the
 * loop would otherwise hide which case failed.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace {

// An unquoted program path may hold blanks, so cutting at the first blank is only the fallback for
// an unknown name. The program's own path is tried with and without its extension, whatever the
// letter case: "C:\VL60 Books\VL60 b" leaves "b". When the line starts with another path, the
// first VL60 followed by a blank ends the name, so "C:\VL60 Books\x\VL60 b" leaves "Books\x\VL60
// b".
TEST(SkipProgramName, FindsWhereTheProgramNameEnds) {
    struct Case {
        const char* name;
        const char* commandLine;
        const char* rest;
    };
    const Case cases[] = {
        {"launcher's unquoted path with blanks",
         "C:\\Program Files\\Orvanta\\Vellora\\VL60 \"Z:\\b\\TOUR.EXE\" a",
         "\"Z:\\b\\TOUR.EXE\" a"},
        {"with extension", "C:\\Program Files\\Orvanta\\VL60.EXE x", "x"},
        {"name case differs", "c:\\vl60 books\\vl60.exe x", "x"},
        {"bare name, trailing blank", "VL60 \"D:\\TOUR.EXE\" ", "\"D:\\TOUR.EXE\" "},
        {"quoted", "\"C:\\Program Files\\x\\VL60.EXE\"  --script a", "--script a"},
        {"folder named like the program", "C:\\VL60 Books\\VL60 b", "b"},
        {"other copy of the program first", "C:\\VL60 Books\\x\\VL60 b", "Books\\x\\VL60 b"},
        {"unknown name: first blank", "other.exe  x y", "x y"},
        {"no arguments", "C:\\RT\\VL60", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second argument is the program's own path and stays the same for every row. Blanks
        // before the rest are dropped, but a trailing blank is kept.
        EXPECT_STREQ(c.rest, skipProgramName(c.commandLine, "C:\\VL60 Books\\VL60.EXE"));
    }
}

TEST(SplitArguments, FollowsThePlatformRules) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"blanks separate", "  a\tb  c ", {"a", "b", "c"}},
        {"quotes group",
         "\"Z:\\x y\\TOUR.EXE\" \"first page\"",
         {"Z:\\x y\\TOUR.EXE", "first page"}},
        {"empty quoted argument", "a \"\" b", {"a", "", "b"}},
        {"backslashes stay literal", "C:\\dir\\ x", {"C:\\dir\\", "x"}},
        {"escaped quote", "a\\\"b", {"a\"b"}},
        {"backslash pair before quote", "\"a\\\\\" b", {"a\\", "b"}},
        {"quote inside a word", "ab\"c d\"e", {"abc de"}},
        {"nothing", "   ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.arguments, splitArguments(c.text));
    }
}

// The first plain word is the book. After it, --log and its value are still taken out for the
// host, while an unknown option such as --other goes to the book instead of being refused.
TEST(ParseOptions, ReadsBookScriptLogAndBookArguments) {
    Options o;
    std::string error;
    ASSERT_TRUE(
        parseOptions({"Z:\\TOUR.EXE", "first page", "--log", "x.log", "--other"}, o, error));
    EXPECT_EQ("Z:\\TOUR.EXE", o.book);
    EXPECT_EQ("x.log", o.log);
    EXPECT_EQ((std::vector<std::string>{"first page", "--other"}), o.bookArguments);

    // The same Options object is filled a second time, so parseOptions must clear what an earlier
    // call left: the book set above has to be gone.
    ASSERT_TRUE(parseOptions({"--log", "l", "--script", "s.vls"}, o, error));
    EXPECT_EQ("s.vls", o.script);
    EXPECT_TRUE(o.book.empty());
    EXPECT_FALSE(o.version);
}

TEST(ParseOptions, VersionOnlyAlone) {
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions({"--version"}, o, error));
    EXPECT_TRUE(o.version);
    EXPECT_TRUE(o.book.empty());

    // After the book it is the book's own argument.
    ASSERT_TRUE(parseOptions({"TOUR.EXE", "--version"}, o, error));
    EXPECT_FALSE(o.version);
    EXPECT_EQ((std::vector<std::string>{"--version"}), o.bookArguments);

    // In front of a book, --version is refused as an unknown option.
    EXPECT_FALSE(parseOptions({"--version", "TOUR.EXE"}, o, error));
    EXPECT_NE(std::string::npos, error.find("unknown option --version")) << error;
}

// --quiet is removed wherever it stands and does not reach the book's arguments. The help
// spellings count only as the sole argument.
TEST(ParseOptions, QuietAnywhereHelpOnlyAlone) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        bool usable, quiet, help;
        std::vector<std::string> bookArguments;
    };
    const Case cases[] = {
        {"before the book", {"--quiet", "TOUR.EXE", "a"}, true, true, false, {"a"}},
        {"among the book's arguments, from the launcher",
         {"TOUR.EXE", "first page", "--quiet", "--chapter=2"},
         true,
         true,
         false,
         {"first page", "--chapter=2"}},
        {"with --script", {"--script", "s.vls", "--quiet"}, true, true, false, {}},
        {"refused line still quiet", {"--loud", "--quiet"}, false, true, false, {}},
        {"not quiet", {"TOUR.EXE"}, true, false, false, {}},
        {"--help alone", {"--help"}, true, false, true, {}},
        {"-h alone", {"-h"}, true, false, true, {}},
        {"/? alone", {"/?"}, true, false, true, {}},
        {"--help after the book is the book's",
         {"TOUR.EXE", "--help"},
         true,
         false,
         false,
         {"--help"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        std::string error;
        EXPECT_EQ(c.usable, parseOptions(c.arguments, o, error)) << error;
        // Checked for refused lines too: quiet must be set even when parseOptions returns false,
        // as with "--loud --quiet".
        EXPECT_EQ(c.quiet, o.quiet);
        EXPECT_EQ(c.help, o.help);
        // After a refusal the book's arguments are left unchecked, so callers should not rely on
        // them.
        if (c.usable) {
            EXPECT_EQ(c.bookArguments, o.bookArguments);
        }
    }
}

// The error column is a part of the message, not the whole of it, so the wording around it may
// change. An option that needs a value is refused when the line ends right after it, even behind
// the book.
TEST(ParseOptions, RefusesUnusableCommandLines) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* error;
    };
    const Case cases[] = {
        {"nothing", {}, "no book"},
        {"both", {"--script", "s", "b.exe"}, "not both"},
        {"unknown option", {"--loud", "b.exe"}, "unknown option --loud"},
        {"log without file", {"b.exe", "--log"}, "--log needs a file name"},
        {"script twice", {"--script", "a", "--script", "b"}, "--script given twice"},
        {"help with more", {"--help", "b.exe"}, "unknown option --help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Options o;
        std::string error;
        EXPECT_FALSE(parseOptions(c.arguments, o, error));
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    }
}

TEST(DefaultLogPath, ReplacesTheExtensionOfTheFileName) {
    EXPECT_EQ("Z:\\b\\TOUR.log", defaultLogPath("Z:\\b\\TOUR.EXE"));
    // The dot in the folder a.b is no extension. Only the file name is searched, so .log is
    // appended here rather than cutting the path at the folder.
    EXPECT_EQ("C:\\a.b\\book.log", defaultLogPath("C:\\a.b\\book"));
}

} // namespace
