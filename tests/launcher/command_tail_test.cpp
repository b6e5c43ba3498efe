/*
 * Checks how the launcher reads what it was started with. CommandTail steps over the program name,
 * which ends at its closing quote or, unquoted, at a blank, then over further blanks, and the rest
 * must come back untouched. ShowValue picks the window state from the startup record.
 */
#include "command_tail.h"

#include <gtest/gtest.h>

#include <string>

TEST(CommandTail, SkipsProgramNameAndBlanks) {
    struct Case {
        const char* name;
        const char* commandLine;
        const char* tail;
    };
    const Case cases[] = {
        {"bare name, no arguments", "TOUR.EXE", ""},
        {"bare name, blanks only", "TOUR.EXE   ", ""},
        {"bare name", "TOUR.EXE a b", "a b"},
        {"tabs and blanks after the name", "TOUR.EXE \t  a", "a"},
        {"quoted name with blank", "\"D:\\MY BOOKS\\TOUR.EXE\" -x \"two words\"",
         "-x \"two words\""},
        {"quoted name without closing quote", "\"D:\\MY BOOKS\\TOUR.EXE", ""},
        {"quote straight after the quoted name", "\"TOUR.EXE\"\"arg\"", "\"arg\""},
        {"tail keeps its own spacing", "TOUR.EXE  a   b  ", "a   b  "},
        {"empty command line", "", ""},
        {"control characters count as blanks",
         "TOUR.EXE \x01\x1f"
         "a",
         "a"},
        {"high characters belong to the name", "D:\\B\xe9\xe8K.EXE x", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::string(CommandTail(c.commandLine)), c.tail);
    }
}

// A double-byte character whose trail byte is 0x22 must not end a quoted name early.
TEST(CommandTail, DoubleByteTrailQuoteStaysInQuotedName) {
    // Takes the first lead byte of the active code page; lead stays 0 when the code page is
    // single-byte, and the test is then skipped.
    BYTE lead = 0;
    for (int b = 0x81; b < 0x100 && !lead; ++b) {
        if (IsDBCSLeadByte(static_cast<BYTE>(b)))
            lead = static_cast<BYTE>(b);
    }
    if (!lead)
        GTEST_SKIP() << "the ANSI code page has no lead bytes";
    // The lead byte and the quote after it form one character. A scan byte by byte would end the
    // name there and return X.EXE" tail.
    std::string line = "\"D:\\";
    line += static_cast<char>(lead);
    line += "\"X.EXE\" tail";
    EXPECT_EQ(std::string(CommandTail(line.c_str())), "tail");
}

TEST(ShowValue, UsesStartupShowStateOnlyWhenFlagged) {
    STARTUPINFOA startup = {};
    // With dwFlags still 0 the field is set but not valid, so its value must be ignored.
    startup.wShowWindow = SW_SHOWMINNOACTIVE;
    EXPECT_EQ(ShowValue(startup), SW_SHOWDEFAULT);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    EXPECT_EQ(ShowValue(startup), SW_SHOWMINNOACTIVE);
}
