/*
 * Runs tables of command lines through CommandTail and UnquotedToken, each once as narrow and once
 * as widened text, so that both character types must agree on where the program name ends.
 * CommandTail's result is compared as a string, UnquotedToken's as the range between its start and
 * end. ShowValue is checked apart from them, on a start-up record filled by hand.
 */
#include "command_tail.h"

#include "code_page_text.h"

#include <gtest/gtest.h>

#include <string>

// The scan is the same for the Unicode command line, where bookexplain finds its book.
TEST(CommandTail, SkipsProgramNameAndBlanks) {
    struct Case {
        const char* name;
        const char* commandLine;
        const char* tail;
    };
    // In the row with control characters the literal is split because "\x1fa" would be read as one
    // escape. In the last row \xe9 is negative where char is signed: a signed comparison with the
    // blank would end the name after "B".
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
        EXPECT_EQ(std::wstring(CommandTail(Widened(c.commandLine).c_str())), Widened(c.tail));
    }
}

TEST(UnquotedToken, IsTheFirstTokenWithoutItsQuotes) {
    struct Case {
        const char* name;
        const char* text;
        const char* token;
    };
    // Blanks at the end are dropped only when the closing quote is missing; inside closed quotes
    // they belong to the token.
    const Case cases[] = {
        {"bare token", "D:\\TOUR.EXE a b", "D:\\TOUR.EXE"},
        {"quoted token with blanks", "\"D:\\MY BOOKS\\TOUR.EXE\" a", "D:\\MY BOOKS\\TOUR.EXE"},
        {"blanks inside the quotes stay", "\" D:\\TOUR.EXE \" a", " D:\\TOUR.EXE "},
        {"missing closing quote: the blanks at the end go", "\"D:\\MY BOOKS\\TOUR.EXE \t ",
         "D:\\MY BOOKS\\TOUR.EXE"},
        {"text straight after the closing quote", "\"TOUR\"X.EXE a", "TOUR"},
        {"empty quotes", "\"\" a", ""},
        {"a lone quote", "\"", ""},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Token<char> token = UnquotedToken(c.text);
        EXPECT_EQ(std::string(token.start, token.end), c.token);
        // Held in a variable because wideToken's bounds are still read after the call's statement.
        const std::wstring wide = Widened(c.text);
        Token<wchar_t> wideToken = UnquotedToken(wide.c_str());
        EXPECT_EQ(std::wstring(wideToken.start, wideToken.end), Widened(c.token));
    }
}

TEST(ShowValue, UsesStartupShowStateOnlyWhenFlagged) {
    // All flags start at zero, so the show state set next must be ignored until
    // STARTF_USESHOWWINDOW is there.
    STARTUPINFOA startup = {};
    startup.wShowWindow = SW_SHOWMINNOACTIVE;
    EXPECT_EQ(ShowValue(startup), SW_SHOWDEFAULT);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    EXPECT_EQ(ShowValue(startup), SW_SHOWMINNOACTIVE);
}
