#include "path_parts.h"

#include "buffers.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

TEST(AppendPathPart, JoinsWithOneBackslash) {
    struct Case {
        const char* name;
        const char* path;
        const char* component;
        int limit;
        bool fits;
        const char* result;
    };
    const std::string p251(251, 'p');
    const std::string p260 = p251 + "\\ABCDEFGH";
    const Case cases[] = {
        {"component with leading backslash", "C:\\RT\\", "\\ORVA.INI", 261, true,
         "C:\\RT\\ORVA.INI"},
        {"separator added", "C:\\RT", "ORVA.INI", 261, true, "C:\\RT\\ORVA.INI"},
        {"empty path gets a leading backslash", "", "ORVA.INI", 261, true, "\\ORVA.INI"},
        {"drive only", "C:", "ORVA.INI", 261, true, "C:\\ORVA.INI"},
        {"only one leading backslash dropped", "C:\\RT", "\\\\X", 261, true, "C:\\RT\\\\X"},
        {"260 characters fit", p251.c_str(), "ABCDEFGH", 261, true, p260.c_str()},
        {"261 characters do not", p251.c_str(), "ABCDEFGHI", 261, false, p251.c_str()},
        {"sub-folder", "C:\\WINDOWS", "orva\\runtime", 261, true, "C:\\WINDOWS\\orva\\runtime"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[kPathSize];
        lstrcpyA(buffer, c.path);
        buffer[262] = '#';
        EXPECT_EQ(AppendPathPart(buffer, c.component, c.limit), c.fits);
        EXPECT_EQ(std::string(buffer), c.result);
        EXPECT_EQ(buffer[262], '#');
    }
}

TEST(StripLastComponent, CutsBackToDirectory) {
    struct Case {
        const char* name;
        const char* path;
        const char* directory;
    };
    const Case cases[] = {
        {"program in folder", "C:\\RT\\VL60.EXE", "C:\\RT"},
        {"program in root keeps the drive", "C:\\VL60.EXE", "C:"},
        {"drive-relative", "C:VL60", "C:"},
        {"bare name", "VL60", ""},
        {"trailing backslash", "C:\\RT\\", "C:\\RT"},
        {"empty", "", ""},
        {"UNC", "\\\\srv\\share\\VL60.EXE", "\\\\srv\\share"},
        {"quoted value keeps its quote", "\"C:\\RT\\VL60.EXE\"", "\"C:\\RT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[kPathSize];
        lstrcpyA(buffer, c.path);
        StripLastComponent(buffer);
        EXPECT_EQ(std::string(buffer), c.directory);
    }
}

TEST(FileNamePart, PointsAfterLastSeparator) {
    struct Case {
        const char* name;
        const char* path;
        const char* fileName;
    };
    const Case cases[] = {
        {"full path", "C:\\RT\\VL60.EXE", "VL60.EXE"},
        {"drive-relative", "C:VL60.EXE", "VL60.EXE"},
        {"backslash wins over a later colon", "C:\\RT\\A:B", "A:B"},
        {"bare name", "VL60", "VL60"},
        {"trailing backslash", "C:\\RT\\", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[kPathSize];
        lstrcpyA(buffer, c.path);
        char* part = FileNamePart(buffer);
        EXPECT_EQ(std::string(part), c.fileName);
        EXPECT_EQ(part, buffer + (lstrlenA(c.path) - lstrlenA(c.fileName)));
    }
}
