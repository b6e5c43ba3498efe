/*
 * Checks parseScript, which turns script text into commands with operation, numbers, file name and
 * source line, or refuses the text with an error. One test reads a script that mixes the accepted
 * forms; the other feeds one bad script per row and looks for a part of the message.
 */
#include "script.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseScript, ReadsCallsWithTheirArguments) {
    std::vector<Command> commands;
    std::string error;
    ASSERT_TRUE(parseScript("# a book\r\n"
                            "override 4 0 0x80C2\n"
                            "\n"
                            "  init   # comment\n"
                            "expect 1\n"
                            "stream.load 0x10003 \"my music.wav\"\n"
                            "static.load 2 \"\"\n"
                            "static.volume 1 -10000\n"
                            "stream.frequency 0 4294967295\n"
                            "wait-stream 0 600000\n"
                            "kill",
                            commands, error))
        << error;
    ASSERT_EQ(9u, commands.size());
    EXPECT_EQ(Op::Override, commands[0].op);
    EXPECT_EQ(2, commands[0].line);
    EXPECT_EQ(0x80C2u, commands[0].numbers[2]);
    EXPECT_EQ(Op::Init, commands[1].op);
    EXPECT_EQ(Op::Expect, commands[2].op);
    EXPECT_EQ(0x10003u, commands[3].numbers[0]);
    EXPECT_EQ("my music.wav", commands[3].file);
    EXPECT_EQ("", commands[4].file);
    // Numbers are kept as unsigned 32-bit values, so -10000 becomes 4294957296.
    EXPECT_EQ(uint32_t(-10000), commands[5].numbers[1]);
    EXPECT_EQ(0xFFFFFFFFu, commands[6].numbers[1]);
    EXPECT_EQ(600000u, commands[7].numbers[1]);
    EXPECT_EQ(Op::Kill, commands[8].op);
    EXPECT_EQ(11, commands[8].line);
}

TEST(ParseScript, NamesTheLineAndTheReason) {
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    };
    // Numbers may run from -2^31 to 4294967295, so signed levels and full DWORDs both fit; two
    // rows go one step past either end. kill and wait leave no answer, so an expect after them is
    // refused even though init came earlier. In the last row the stray byte is reported rather
    // than the unknown word RIFF.
    const Case cases[] = {
        {"unknown command", "init\nplay 0\n", "script line 2: unknown command \"play\""},
        {"too few arguments", "static.play 0\n",
         "script line 1: static.play takes 2 arguments, not 1"},
        {"too many arguments", "kill now\n", "kill takes 0 arguments, not 1"},
        {"not a number", "static.play x 1\n", "\"x\" is not a 32-bit number"},
        {"beyond 32 bits", "static.play 4294967296 1\n", "\"4294967296\" is not a 32-bit number"},
        {"below -2^31", "static.volume 0 -2147483649\n", "is not a 32-bit number"},
        {"bad hex", "override 0 0 0xG\n", "\"0xG\" is not a 32-bit number"},
        {"wait too long", "wait 600001\n", "longer than 600000 ms"},
        {"open quote", "stream.load 0 \"a.wav\n", "a quoted name has no closing quote"},
        {"expect first", "\nexpect 1\n", "script line 2: expect must follow a call that answers"},
        {"expect after kill", "init\nkill\nexpect 1\n", "script line 3: expect must follow"},
        {"expect after wait", "init\nwait 5\nexpect 1\n", "script line 3: expect must follow"},
        {"binary data", "init\nRIFF\x01\x02", "script line 2: unexpected character 0x01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Command> commands;
        std::string error;
        EXPECT_FALSE(parseScript(c.text, commands, error));
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    }
}

} // namespace
