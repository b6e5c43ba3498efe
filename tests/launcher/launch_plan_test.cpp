/*
 * Checks the steps that turn stored text into a program to start: the bytes of a path resource
 * become flags and a name, a settings value becomes a runtime directory, the two together become
 * the path for one launch attempt, and an association value becomes a program. Tables of cases
 * drive the checks, with the case name in the trace. The directory and association helpers edit
 * the caller's buffer in place, while a parsed name is a pointer with a length and must be read
 * with both.
 */
#include "launch_plan.h"

#include "buffers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lays out a resource: the flag word in four bytes, lowest first, then a name field filled up with
// zeros. 0x80000003 becomes 03 00 00 80. A name as long as its field, such as VL60RUN in 7 bytes,
// gets no terminator, and a longer one is cut.
std::vector<BYTE> PathResourceBytes(DWORD flags, const std::string& name, size_t fieldSize) {
    std::vector<BYTE> bytes(4 + fieldSize, 0);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<BYTE>(flags >> (8 * i));
    for (size_t i = 0; i < name.size() && i < fieldSize; ++i)
        bytes[4 + i] = static_cast<BYTE>(name[i]);
    return bytes;
}

} // namespace

TEST(ParsePathResource, ReadsFlagsAndNameWithinSize) {
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        bool ok;
        DWORD flags;
        std::string programName;
    };
    const Case cases[] = {
        {"shipped spawn path", PathResourceBytes(0, "VL60", 153), true, 0, "VL60"},
        {"launcher-drive bit among others", PathResourceBytes(0x80000003, "\\RT\\VL60", 20), true,
         0x80000003, "\\RT\\VL60"},
        {"name without terminator stops at the end", PathResourceBytes(0, "VL60RUN", 7), true, 0,
         "VL60RUN"},
        {"flag word only", PathResourceBytes(1, "", 0), true, 1, ""},
        {"shorter than the flag word", {1, 0, 0}, false, 0, ""},
        {"empty", {}, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bytes beyond the resource must not be read into the name.
        std::vector<BYTE> memory = c.bytes;
        // If the size were ignored, VL60RUN would read as VL60RUNXY, and the three-byte resource
        // would borrow the X to complete its flag word.
        memory.insert(memory.end(), {'X', 'Y', 0});
        PathResource resource = {};
        ASSERT_EQ(ParsePathResource(memory.data(), static_cast<DWORD>(c.bytes.size()), &resource),
                  c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(resource.flags, c.flags);
        EXPECT_EQ(std::string(resource.name, resource.nameLength), c.programName);
    }
}

TEST(RuntimeDirectoryFromValue, CutsAtCommaAndEndsInBackslash) {
    struct Case {
        const char* name;
        const char* value;
        const char* directory;
    };
    const Case cases[] = {
        {"no backslash", "C:\\RT", "C:\\RT\\"},
        {"backslash kept", "C:\\RT\\", "C:\\RT\\"},
        {"comma cut", "C:\\RT,x", "C:\\RT\\"},
        {"comma after backslash", "C:\\RT\\,x,y", "C:\\RT\\"},
        {"leading comma", ",C:\\RT", "\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[kPathSize];
        lstrcpyA(buffer, c.value);
        RuntimeDirectoryFromValue(buffer);
        EXPECT_STREQ(buffer, c.directory);
    }
}

// The launch sequence reads the value with kPathSize - 1 as its size: kPathSize - 2 characters.
TEST(RuntimeDirectoryFromValue, LongestValueKeepsRoomForBackslash) {
    char buffer[kPathSize];
    std::string value(kPathSize - 2, 'd');
    lstrcpyA(buffer, value.c_str());
    // The value's terminator sits at kPathSize - 2, where the backslash goes, so the new
    // terminator must land on this last byte. If it does not, the mark turns up in the compared
    // text.
    buffer[kPathSize - 1] = '#';
    RuntimeDirectoryFromValue(buffer);
    EXPECT_EQ(std::string(buffer), value + "\\");
}

// Attempts count from 0 here, though the case names count from 1: 0 and 1 put the runtime
// directory in front, 2 and 3 use the name alone. Bit 0 of the flags puts the launcher's drive
// there instead, in either kind of attempt. The value 6 sets bits 1 and 2 and changes nothing.
TEST(BuildProgramPath, FollowsTheAttemptPlan) {
    struct Case {
        const char* name;
        int attempt;
        const char* runtimeDirectory;
        DWORD flags;
        const char* programName;
        const char* expected; // null: does not fit
    };
    // 3 + 255 + 1 = 259. With VL60 that makes 263, which fills the buffer together with the
    // terminator; VL60R makes 264 and must be refused. The table keeps pointers into both strings,
    // so they have to outlive it.
    const std::string longDirectory = "C:\\" + std::string(255, 'd') + "\\"; // 259 characters
    const std::string longest = longDirectory + "VL60";
    const Case cases[] = {
        {"attempt 1 with directory", 0, "C:\\RT\\", 0, "VL60", "C:\\RT\\VL60"},
        {"attempt 2 with directory", 1, "C:\\RT\\", 0, "VL60RUN", "C:\\RT\\VL60RUN"},
        {"attempt 3 name alone", 2, "C:\\RT\\", 0, "VL60", "VL60"},
        {"attempt 4 name alone", 3, "C:\\RT\\", 0, "VL60RUN", "VL60RUN"},
        {"no runtime directory", 0, "", 0, "VL60", "VL60"},
        {"launcher drive", 0, "C:\\RT\\", 1, "\\RT\\VL60", "D:\\RT\\VL60"},
        {"launcher drive in attempt 3", 2, "C:\\RT\\", 1, "\\RT\\VL60", "D:\\RT\\VL60"},
        {"other flag bits ignored", 0, "C:\\RT\\", 6, "VL60", "C:\\RT\\VL60"},
        {"263 characters fit", 0, longDirectory.c_str(), 0, "VL60", longest.c_str()},
        {"264 characters do not", 0, longDirectory.c_str(), 0, "VL60R", nullptr},
        {"long directory unused in attempt 3", 2, longDirectory.c_str(), 0, "VL60", "VL60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathResource resource = {c.flags, c.programName,
                                 static_cast<DWORD>(lstrlenA(c.programName))};
        char out[kPathSize];
        memset(out, '#', sizeof out);
        bool fits = BuildProgramPath(c.attempt, c.runtimeDirectory, resource, "D:\\BOOKS\\TOUR.EXE",
                                     out, sizeof out);
        ASSERT_EQ(fits, c.expected != nullptr);
        if (c.expected) {
            EXPECT_STREQ(out, c.expected);
        }
    }
}

// A blank before the caret is kept, so the program text can end in a space, and a caret at the
// start leaves an empty string.
TEST(ProgramFromAssociation, CutsAtFirstCaret) {
    struct Case {
        const char* name;
        const char* value;
        const char* program;
    };
    const Case cases[] = {
        {"blank before caret stays", "C:\\RT\\VL60.EXE ^.vlb", "C:\\RT\\VL60.EXE "},
        {"no caret", "C:\\RT\\VL60.EXE", "C:\\RT\\VL60.EXE"},
        {"first caret", "A^B^C", "A"},
        {"caret first", "^.vlb", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[kPathSize];
        lstrcpyA(buffer, c.value);
        ProgramFromAssociation(buffer);
        EXPECT_STREQ(buffer, c.program);
    }
}
