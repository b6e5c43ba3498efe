// The command-tail scan in a double-byte code page, where a lead byte takes the byte after it
// with it. The program runs with Wine's code page set to 932 (Japanese) by its locale.
#include "command_tail.h"

#include "code_page_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "表" in code page 932: its trail byte is a backslash.
const char kHyou[] = "\x95\x5c";

} // namespace

TEST(DoubleByteCodePage, IsTheOneThisProgramRunsIn) {
    ASSERT_EQ(GetACP(), 932u) << "run with LC_ALL=ja_JP.UTF-8";
    EXPECT_TRUE(IsDBCSLeadByte(0x81));
    EXPECT_TRUE(IsDBCSLeadByte(0x95));
    EXPECT_FALSE(IsDBCSLeadByte('"'));
    EXPECT_FALSE(IsDBCSLeadByte(0xA6)); // a single-byte katakana
}

TEST(DoubleByteCodePage, ALeadByteTakesItsTrailWithIt) {
    ASSERT_EQ(GetACP(), 932u);
    struct Case {
        const char* name;
        std::string commandLine;
        std::string tail;
    };
    const Case cases[] = {
        // Never made by a conversion, since no trail byte of 932 is a quote; the scan still
        // must not take it for the closing one.
        {"lead byte before a quote in a quoted name", "\"D:\\\x81\"X.EXE\" tail", "tail"},
        {"real name with a backslash trail byte",
         std::string("\"C:\\") + kHyou + "\\TOUR.EXE\" a \"b c\"", "a \"b c\""},
        {"real name ending in a backslash trail byte", std::string("\"C:\\") + kHyou + "\" a", "a"},
        {"bare real name", std::string("C:\\") + kHyou + "\\TOUR.EXE a", "a"},
        {"lead byte last in an unclosed quote", "\"D:\\\x81", ""},
        {"lead byte, then the end, then nothing", "\"\x81\"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::string(CommandTail(c.commandLine.c_str())), c.tail);
    }
}

// The first token keeps the quote a lead byte took.
TEST(DoubleByteCodePage, UnquotedTokenKeepsATakenQuote) {
    ASSERT_EQ(GetACP(), 932u);
    Token<char> token = UnquotedToken("\"D:\\\x81\"X.EXE\" a");
    EXPECT_EQ(std::string(token.start, token.end), "D:\\\x81\"X.EXE");
    const std::string real = std::string("\"C:\\") + kHyou + "\\TOUR.EXE\" a";
    token = UnquotedToken(real.c_str());
    EXPECT_EQ(std::string(token.start, token.end), std::string("C:\\") + kHyou + "\\TOUR.EXE");
    // The Unicode scan of the same line, where bookexplain finds its book, agrees.
    const std::wstring wide = Widened(real);
    Token<wchar_t> wideToken = UnquotedToken(wide.c_str());
    EXPECT_EQ(std::wstring(wideToken.start, wideToken.end),
              Widened(std::string("C:\\") + kHyou + "\\TOUR.EXE"));
}
