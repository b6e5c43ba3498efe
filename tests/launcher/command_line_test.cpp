/*
 * Compares whole launch command lines with literal text: the program path, in quotes where it
 * needs them, a blank, the launcher's path in quotes, another blank, and the tail unchanged. The
 * first test varies quoting and spacing in a small buffer. The second varies the tail's length
 * around kCommandLineSize, where a line is either written whole or refused.
 */
#include "command_line.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

TEST(BuildCommandLine, ProgramQuotedLauncherAndTailAsReceived) {
    struct Case {
        const char* name;
        const char* program;
        const char* tail;
        const char* commandLine;
    };
    // A blank at the end of the program path neither calls for quotes nor gets dropped, so with
    // the separator two blanks stand before the launcher's path. An empty tail still leaves its
    // separator at the end.
    const Case cases[] = {
        {"no arguments keeps a trailing blank", "VL60", "", "VL60 \"D:\\BOOKS\\MYBOOK.EXE\" "},
        {"tail passed through, quotes included", "C:\\RT\\VL60", "-a \"two words\"",
         "C:\\RT\\VL60 \"D:\\BOOKS\\MYBOOK.EXE\" -a \"two words\""},
        {"blank inside the program path is quoted", "C:\\Program Files\\RT\\VL60", "x",
         "\"C:\\Program Files\\RT\\VL60\" \"D:\\BOOKS\\MYBOOK.EXE\" x"},
        {"tab inside the program path is quoted", "C:\\A\tB\\VL60", "",
         "\"C:\\A\tB\\VL60\" \"D:\\BOOKS\\MYBOOK.EXE\" "},
        {"association's trailing blank stays, unquoted", "C:\\RT\\VL60.EXE ", "",
         "C:\\RT\\VL60.EXE  \"D:\\BOOKS\\MYBOOK.EXE\" "},
        {"trailing blank stays outside the quotes", "C:\\Program Files\\VL60.EXE ", "",
         "\"C:\\Program Files\\VL60.EXE\"  \"D:\\BOOKS\\MYBOOK.EXE\" "},
        {"already quoted path left alone", "\"C:\\Program Files\\VL60.EXE\" ", "",
         "\"C:\\Program Files\\VL60.EXE\"  \"D:\\BOOKS\\MYBOOK.EXE\" "},
        {"empty program path", "", "", " \"D:\\BOOKS\\MYBOOK.EXE\" "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char out[784];
        ASSERT_TRUE(BuildCommandLine(c.program, "D:\\BOOKS\\MYBOOK.EXE", c.tail, out, sizeof out));
        EXPECT_STREQ(out, c.commandLine);
    }
}

// The platform takes 32767 characters with the terminator; a longer line is refused, not cut.
TEST(BuildCommandLine, LongTailUpToThePlatformLimit) {
    static char out[kCommandLineSize];
    const std::string head = "C:\\Program Files\\VL60 \"D:\\MYBOOK.EXE\" ";
    const std::string quotedHead = "\"C:\\Program Files\\VL60\" \"D:\\MYBOOK.EXE\" ";
    // quotedHead is 40 characters and the terminator takes one more, so room is kCommandLineSize -
    // 41. The two quotes around the program path count towards the limit.
    const size_t room = kCommandLineSize - 1 - quotedHead.size();
    struct Case {
        const char* name;
        size_t tailLength;
        bool fits;
    };
    const Case cases[] = {
        {"beyond the old 784-byte buffer", 2000, true},
        {"exactly at the limit", room, true},
        {"one character over", room + 1, false},
        {"far over", 40000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string tail(c.tailLength, 'a');
        tail.back() = 'z';
        // out is static and still holds the line of the case before, so it is marked afresh. A
        // refused call must leave this mark intact.
        lstrcpyA(out, "untouched");
        ASSERT_EQ(BuildCommandLine("C:\\Program Files\\VL60", "D:\\MYBOOK.EXE", tail.c_str(), out,
                                   sizeof out),
                  c.fits);
        EXPECT_EQ(std::string(out), c.fits ? quotedHead + tail : "untouched");
    }
}
