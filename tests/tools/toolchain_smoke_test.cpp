/*
 * Shows that a built test starts and can call Windows.
 */
#include <gtest/gtest.h>
#include <windows.h>

TEST(Toolchain, RunsUnderWine) {
    char dir[MAX_PATH];
    EXPECT_GT(GetWindowsDirectoryA(dir, sizeof dir), 0u);
}
