#include "settings_search.h"

#include "buffers.h"
#include "scratch.h"

#include <gtest/gtest.h>

namespace {

const char kFile[] = "H1UNIT.INI";
const char kSubFolder[] = "h1unit\\runtime";

// The four places of the search, each with or without the settings file.
class FindSettingsFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        temp_ = TempFolder(files_);
        runtime_ = temp_ + "\\RT";
        files_.Folder(runtime_);
        // The program itself is not created; the search uses just the folder part of this value.
        registry_.SetDefault("App Paths\\VL60.EXE", runtime_ + "\\VL60.EXE");
    }

    void PutInWindowsSubFolder() {
        // CreateDirectoryA makes one level at a time, so the outer folder has to come first.
        files_.Folder(WindowsDirectory() + "\\h1unit");
        files_.Folder(WindowsDirectory() + "\\h1unit\\runtime");
        files_.File(WindowsDirectory() + "\\" + kSubFolder + "\\" + kFile);
    }

    // Runs the search with every place enabled.
    std::string Find(const char* fileName = kFile, int outSize = 261) {
        char out[kPathSize] = "untouched";
        std::string registryPath = ScratchRegistry::PathText("App Paths\\VL60.EXE");
        std::string launcherPath = ModuleDirectory() + "\\BOOK.EXE";
        found_ = FindSettingsFile(fileName, registryPath.c_str(), launcherPath.c_str(), kSubFolder,
                                  out, outSize);
        return out;
    }

    ScratchRegistry registry_;
    ScratchFiles files_;
    std::string temp_;
    std::string runtime_;
    bool found_ = false;
};

} // namespace

TEST_F(FindSettingsFileTest, BesideTheRegisteredRuntimeFirst) {
    files_.File(runtime_ + "\\" + kFile);
    // A second copy in a later place proves the order; with one file alone, any order would pass.
    files_.File(ModuleDirectory() + "\\" + kFile);
    EXPECT_EQ(Find(), runtime_ + "\\" + kFile);
    EXPECT_TRUE(found_);
}

TEST_F(FindSettingsFileTest, BesideTheLauncherSecond) {
    files_.File(ModuleDirectory() + "\\" + kFile);
    PutInWindowsSubFolder();
    EXPECT_EQ(Find(), ModuleDirectory() + "\\" + kFile);
}

TEST_F(FindSettingsFileTest, InTheWindowsSubFolderThird) {
    PutInWindowsSubFolder();
    EXPECT_EQ(Find(), WindowsDirectory() + "\\" + kSubFolder + "\\" + kFile);
}

// Success means that a path was produced, not that the file exists: nothing is created here and
// the result is still true.
TEST_F(FindSettingsFileTest, WindowsDirectoryLastEvenWithoutTheFile) {
    EXPECT_EQ(Find(), WindowsDirectory() + "\\" + kFile);
    EXPECT_TRUE(found_);
}

TEST_F(FindSettingsFileTest, RegistryValuesThatNameNoFolderFallThrough) {
    // The file does lie in the runtime folder, so a search that dropped the quotes would find it
    // and fail the test. Stripping the bare name leaves an empty folder, and the file name is then
    // looked up as "\H1UNIT.INI".
    files_.File(runtime_ + "\\" + kFile);
    struct Case {
        const char* name;
        std::string value;
    };
    const Case cases[] = {
        {"quoted value keeps its quote", "\"" + runtime_ + "\\VL60.EXE\""},
        {"bare name looks on the current drive's root", "VL60.EXE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        registry_.SetDefault("App Paths\\VL60.EXE", c.value);
        EXPECT_EQ(Find(), WindowsDirectory() + "\\" + kFile);
    }
}

TEST_F(FindSettingsFileTest, PathThatDoesNotFitEndsTheSearch) {
    // 248 characters of directory plus a 22-character name pass the 260-character limit.
    registry_.SetDefault("App Paths\\VL60.EXE", "C:\\" + std::string(245, 'a') + "\\V.EXE");
    // 248 + 1 for the separator + 22 = 271. The search gives up at once instead of trying the
    // later places, and leaves the output alone.
    EXPECT_EQ(Find("H1UNIT_LONGER_NAME.INI"), "untouched");
    EXPECT_FALSE(found_);
}

TEST_F(FindSettingsFileTest, ResultLongerThanOutputFails) {
    // Five bytes cannot hold the Windows directory and the file name, and no shortened path is
    // written.
    EXPECT_EQ(Find(kFile, 5), "untouched");
    EXPECT_FALSE(found_);
}

TEST_F(FindSettingsFileTest, SkippedPlacesLeaveTheWindowsDirectory) {
    files_.File(runtime_ + "\\" + kFile);
    files_.File(ModuleDirectory() + "\\" + kFile);
    char out[kPathSize];
    ASSERT_TRUE(FindSettingsFile(kFile, nullptr, nullptr, nullptr, out, 261));
    EXPECT_EQ(std::string(out), WindowsDirectory() + "\\" + kFile);
}
