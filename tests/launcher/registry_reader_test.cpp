#include "registry_reader.h"

#include "buffers.h"
#include "scratch.h"

#include <gtest/gtest.h>

TEST(RootKeyFromName, NamesThePredefinedKeys) {
    struct Case {
        const char* name;
        const char* text;
        HKEY key;
    };
    // The root part is 17 + 30 = 47 characters long, so it starts with a valid name but must still
    // give null.
    const std::string longRoot = "HKEY_CURRENT_USER" + std::string(30, 'X') + "\\Software";
    const Case cases[] = {
        {"local machine", "HKEY_LOCAL_MACHINE\\Software\\X", HKEY_LOCAL_MACHINE},
        {"classes root", "HKEY_CLASSES_ROOT\\.vlb", HKEY_CLASSES_ROOT},
        {"current user", "HKEY_CURRENT_USER\\Software", HKEY_CURRENT_USER},
        {"users", "HKEY_USERS\\.DEFAULT", HKEY_USERS},
        {"performance data", "HKEY_PERFORMANCE_DATA\\X", HKEY_PERFORMANCE_DATA},
        {"current config", "HKEY_CURRENT_CONFIG\\X", HKEY_CURRENT_CONFIG},
        {"dyn data", "HKEY_DYN_DATA\\X", HKEY_DYN_DATA},
        {"lower case", "hkey_local_machine\\Software", HKEY_LOCAL_MACHINE},
        {"root alone", "HKEY_USERS", HKEY_USERS},
        {"abbreviation", "HKLM\\Software", nullptr},
        {"longer name", "HKEY_USERSX\\Software", nullptr},
        {"prefix of a name", "HKEY_USER\\Software", nullptr},
        {"root beyond 31 characters", longRoot.c_str(), nullptr},
        {"empty", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RootKeyFromName(c.text), c.key);
    }
}

TEST(ReadRegistryDefault, ReadsDefaultValueWithinSize) {
    ScratchRegistry registry;
    registry.SetDefault("App Paths\\VL60.EXE", "C:\\RT\\VL60.EXE");
    registry.SetDefault("Exact", "1234567");
    registry.SetDefault("Unterminated", "ABCD", true);
    struct Case {
        const char* name;
        std::string path;
        LONG size;
        bool ok;
        const char* value;
    };
    const Case cases[] = {
        {"value", ScratchRegistry::PathText("App Paths\\VL60.EXE"), 261, true, "C:\\RT\\VL60.EXE"},
        {"lower-case root",
         "hkey_current_user\\" + std::string(ScratchRegistry::kRoot) + "\\App Paths\\VL60.EXE", 261,
         true, "C:\\RT\\VL60.EXE"},
        {"missing key", ScratchRegistry::PathText("App Paths\\NONE.EXE"), 261, false, ""},
        {"unknown root", "HKCU\\Software\\LauncherUnitTest\\Exact", 261, false, ""},
        {"value just fits", ScratchRegistry::PathText("Exact"), 8, true, "1234567"},
        {"value too long", ScratchRegistry::PathText("Exact"), 7, false, ""},
        {"unterminated value gets its terminator", ScratchRegistry::PathText("Unterminated"), 8,
         true, "ABCD"},
        {"unterminated value without room for one", ScratchRegistry::PathText("Unterminated"), 4,
         false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char out[kPathSize];
        memset(out, '#', sizeof out);
        ASSERT_EQ(ReadRegistryDefault(c.path.c_str(), out, c.size), c.ok);
        if (c.ok) {
            EXPECT_STREQ(out, c.value);
        }
        EXPECT_EQ(out[c.size], '#') << "written past the size";
    }
}
