#include "messages.h"

#include "launch_result.h"

#include <gtest/gtest.h>

#include <string>

TEST(LaunchErrorStringId, OneMessagePerFailureNumber) {
    struct Case {
        UINT result;
        UINT stringId;
    };
    const Case cases[] = {
        {0, 101},  {2, 102},  {3, 103},
        {5, 104},  {6, 105},  {8, 106},
        {10, 107}, {11, 108}, {12, 109},
        {13, 110}, {14, 111}, {15, 112},
        {16, 113}, {19, 114}, {20, 115},
        {21, 116}, {4, 117},  {7, 117},
        {9, 117},  {31, 117}, {kLaunchCommandTooLong, 118},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        EXPECT_EQ(LaunchErrorStringId(c.result), c.stringId);
    }
}

TEST(ComposeCaption, BaseNameInFormatWhileItFits) {
    const char* format = "%s Startup System";
    const std::string name110(110, 'N');
    const std::string name111(111, 'N');
    const std::string name200(200, 'N');
    struct Case {
        const char* name;
        const char* format;
        std::string launcherPath;
        std::string caption;
    };
    const Case cases[] = {
        {"book", format, "D:\\BOOKS\\TOUR.EXE", "TOUR Startup System"},
        {"every extension goes", format, "D:\\MY.BOOK.EXE", "MY Startup System"},
        {"empty launcher path", format, "", " Startup System"},
        {"path ending in backslash", format, "D:\\BOOKS\\", " Startup System"},
        {"colon is not a separator here", format, "D:TOUR.EXE", "D:TOUR Startup System"},
        {"110-character name fits", format, "D:\\" + name110 + ".EXE", name110 + " Startup System"},
        {"111-character name left out", format, "D:\\" + name111 + ".EXE", "Startup System"},
        {"overlong file name left out", format, "D:\\" + name200 + ".EXE", "Startup System"},
        {"no format: base name alone", nullptr, "D:\\BOOKS\\TOUR.EXE", "TOUR"},
        {"no format, overlong name cut", nullptr, "D:\\" + name200, name200.substr(0, 127)},
        {"placeholder at the end", "Book %s", "D:\\" + name200, "Book "},
        {"no placeholder", "Startup System", "D:\\" + name200, "Startup System"},
        {"a doubled percent sign is one", "%s 100%% Startup", "D:\\TOUR.EXE", "TOUR 100% Startup"},
        // String 1 of an upgraded book comes from the older file: a format that would take
        // anything but the one name is no format.
        {"a second placeholder: no format", "%s%s", "D:\\TOUR.EXE", "TOUR"},
        {"a number: no format", "Book %d", "D:\\TOUR.EXE", "TOUR"},
        {"a width past the caption: no format", "%200s", "D:\\TOUR.EXE", "TOUR"},
        {"a stray percent sign: no format", "C:\\RT\\VL6%.EXE", "D:\\TOUR.EXE", "TOUR"},
        {"a percent sign at the end: no format", "100%", "D:\\TOUR.EXE", "TOUR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char out[kCaptionSize + 8];
        memset(out, '#', sizeof out);
        ComposeCaption(c.format, c.launcherPath.c_str(), out, kCaptionSize - 1);
        EXPECT_EQ(std::string(out), c.caption);
        EXPECT_EQ(out[kCaptionSize], '#') << "written past the caption buffer";
    }
}

// The test program carries the launcher's resources, string 1 among them.
TEST(BuildCaption, UsesStringOne) {
    char out[kCaptionSize];
    BuildCaption(GetModuleHandleA(nullptr), "D:\\BOOKS\\TOUR.EXE", out, kCaptionSize - 1);
    EXPECT_STREQ(out, "TOUR Startup System");
}
