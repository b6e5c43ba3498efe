/*
 * Checks the texts that report a failed launch: which string a failure number selects, and how a
 * caption is made from a format and the launcher's base name. ComposeCaption gets its formats
 * directly, usable and unusable ones, with names on both sides of the length limit. BuildCaption
 * gets a module handle in place of a format.
 */
#include "messages.h"

#include "launch_result.h"
#include "resource_ids.h"

#include <gtest/gtest.h>

#include <string>

// Numbers without a message lead to the undefined one, so a caller has a string to load for them
// as well.
TEST(LaunchErrorStringId, OneMessagePerFailureNumber) {
    struct Case {
        UINT result;
        UINT stringId;
    };
    // 4, 7, 9 and 31 are failure numbers without a message of their own.
    const Case cases[] = {
        {kLaunchNoMemory, IDS_LAUNCH_NO_MEMORY},
        {kLaunchFileNotFound, IDS_LAUNCH_FILE_NOT_FOUND},
        {kLaunchPathNotFound, IDS_LAUNCH_PATH_NOT_FOUND},
        {kLaunchAccessDenied, IDS_LAUNCH_ACCESS_DENIED},
        {kLaunchWinExec6, IDS_LAUNCH_WINEXEC_6},
        {kLaunchOutOfMemory, IDS_LAUNCH_OUT_OF_MEMORY},
        {kLaunchWindowsVersion, IDS_LAUNCH_WINDOWS_VERSION},
        {kLaunchBadFormat, IDS_LAUNCH_CORRUPT},
        {kLaunchOperatingSystem, IDS_LAUNCH_OPERATING_SYSTEM},
        {kLaunchWinExec13, IDS_LAUNCH_WINEXEC_13},
        {kLaunchWinExec14, IDS_LAUNCH_WINEXEC_14},
        {kLaunchWinExec15, IDS_LAUNCH_WINEXEC_15},
        {kLaunchWinExec16, IDS_LAUNCH_WINEXEC_16},
        {kLaunchWinExec19, IDS_LAUNCH_WINEXEC_19},
        {kLaunchWinExec20, IDS_LAUNCH_WINEXEC_20},
        {kLaunchWinExec21, IDS_LAUNCH_WINEXEC_21},
        {4, IDS_LAUNCH_UNDEFINED},
        {7, IDS_LAUNCH_UNDEFINED},
        {9, IDS_LAUNCH_UNDEFINED},
        {31, IDS_LAUNCH_UNDEFINED},
        {kLaunchCommandTooLong, IDS_LAUNCH_COMMAND_TOO_LONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        EXPECT_EQ(LaunchErrorStringId(c.result), c.stringId);
    }
}

// The suffix has 15 characters, so a name of 110 gives a caption of 125, the longest accepted with
// the name in it. At 111 it would be 126, and the name is left out whole, together with the blank
// after it. An empty base name is not left out: the blank stays. The base name runs from the last
// backslash to its first dot, and where it stands alone it is cut at 127 characters.
TEST(ComposeCaption, BaseNameInFormatWhileItFits) {
    const char* format = "%s Startup System";
    const std::string name110(110, 'N');
    const std::string name111(111, 'N');
    const std::string name200(200, 'N');
    struct Case {
        const char* name;
        // Null means that there is no format. A format that cannot be used must give the same
        // result, the base name alone.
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
        // The eight spare bytes take a short overrun without touching other variables, and the
        // mark at index kCaptionSize shows that it happened.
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
    // A null name gives the handle of the running program. Neither the path nor the handle holds
    // the words Startup System, so a match shows that the string was found in the module and used
    // as the format.
    BuildCaption(GetModuleHandleA(nullptr), "D:\\BOOKS\\TOUR.EXE", out, kCaptionSize - 1);
    EXPECT_STREQ(out, "TOUR Startup System");
}
