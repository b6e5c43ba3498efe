/*
 * Checks the string class and the number formatters against worked values. Each test builds its
 * own strings, so the tests can run in any order.
 */
#include "heap_text.h"

#include <gtest/gtest.h>

#include <string>

// A namespace-scope const is private to its file by default; extern gives this one a name other
// files can link to.
extern const char kProgramName[] = "program_check_test";

TEST(Text, GrowsAndCopiesApart) {
    Text text = "ab";
    Text copy = text;
    for (int i = 0; i < 1000; ++i)
        text += 'x';
    text.Append(3, '-');
    EXPECT_EQ(text.size(), 1005u);
    EXPECT_EQ(std::string(text.c_str()), "ab" + std::string(1000, 'x') + "---");
    EXPECT_STREQ(copy.c_str(), "ab");
    // The length 3 keeps the NUL inside the literal: size() counts 1 + 2 + 1 + 3 = 7, while
    // c_str() reads as "[ab]c" up to that NUL.
    EXPECT_STREQ(("[" + copy + "]" + Text("c\0d", 3)).c_str(), "[ab]c");
    EXPECT_EQ(("[" + copy + "]" + Text("c\0d", 3)).size(), 7u);
    EXPECT_EQ(Text("C:\\a\\b").FindLast('\\'), 4u);
    EXPECT_EQ(Text("name").FindLast('\\'), Text::npos);
    EXPECT_TRUE(Text("--help") == "--help");
    EXPECT_FALSE(Text("--help") == "--hel");
    EXPECT_STREQ(Text().c_str(), "");
}

TEST(Text, FillsFromASystemCall) {
    Text text;
    char* buffer = text.Buffer(5);
    for (int i = 0; i < 5; ++i)
        buffer[i] = static_cast<char>('0' + i);
    // Keeps three of the five characters written, and the text must end there.
    text.Resize(3);
    EXPECT_STREQ(text.c_str(), "012");
}

TEST(Text, WritesNumbers) {
    EXPECT_STREQ(Decimal(0).c_str(), "0");
    EXPECT_STREQ(Decimal(4294967295UL).c_str(), "4294967295");
    EXPECT_STREQ(Decimal(4294967296ULL).c_str(), "4294967296");
    EXPECT_STREQ(Decimal(281470681808895ULL).c_str(), "281470681808895");
    EXPECT_STREQ(Decimal(18446744073709551615ULL).c_str(), "18446744073709551615");
    EXPECT_STREQ(Hex(0x1F, 2).c_str(), "1F");
    EXPECT_STREQ(Hex(0x5, 2).c_str(), "05");
    EXPECT_STREQ(Hex(0x14C, 4).c_str(), "014C");
    EXPECT_STREQ(Hex(0x80000002, 8).c_str(), "80000002");
    EXPECT_STREQ(Hex(0xFFFFFFFF80000002ULL, 16).c_str(), "FFFFFFFF80000002");
    // A width past 16 gives 16 digits, all a 64-bit value has.
    EXPECT_STREQ(Hex(0xAB, 40).c_str(), "00000000000000AB");
}
