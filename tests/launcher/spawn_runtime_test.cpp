#include "spawn_runtime.h"

#include "launch_result.h"
#include "scratch.h"

#include <gtest/gtest.h>

TEST(LaunchResultFromError, MapsCreateProcessErrors) {
    struct Case {
        const char* name;
        DWORD error;
        UINT result;
    };
    const Case cases[] = {
        {"file not found", ERROR_FILE_NOT_FOUND, kLaunchFileNotFound},
        {"path not found", ERROR_PATH_NOT_FOUND, kLaunchPathNotFound},
        {"invalid drive", ERROR_INVALID_DRIVE, kLaunchPathNotFound},
        {"access denied", ERROR_ACCESS_DENIED, kLaunchAccessDenied},
        {"not enough memory", ERROR_NOT_ENOUGH_MEMORY, kLaunchOutOfMemory},
        {"out of memory", ERROR_OUTOFMEMORY, kLaunchOutOfMemory},
        {"bad format", ERROR_BAD_FORMAT, kLaunchBadFormat},
        {"bad exe format", ERROR_BAD_EXE_FORMAT, kLaunchBadFormat},
        {"sharing violation", ERROR_SHARING_VIOLATION, kLaunchNoMemory},
        {"name too long", ERROR_FILENAME_EXCED_RANGE, kLaunchNoMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LaunchResultFromError(c.error), c.result);
    }
}

TEST(SpawnRuntime, StartsOrReportsWhyNot) {
    ScratchFiles files;
    std::string folder = TempFolder(files);
    std::string garbage = folder + "\\GARBAGE.EXE";
    // Creates the file empty and registers it for deletion. It is opened again below to receive
    // its 20 bytes of text.
    files.File(garbage);
    HANDLE h = CreateFileA(garbage.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written;
    WriteFile(h, "not a program at all", 20, &written, nullptr);
    // Must come before the start: the handle shares no access, so while it is open the start would
    // meet a sharing violation instead of a bad format.
    CloseHandle(h);

    struct Case {
        const char* name;
        std::string commandLine;
        UINT result;
    };
    const Case cases[] = {
        {"started", "cmd.exe /c rem", kLaunchStarted},
        {"no such program", "H1_NO_SUCH_RUNTIME \"D:\\BOOK.EXE\" ", kLaunchFileNotFound},
        {"not a program", "\"" + garbage + "\" \"D:\\BOOK.EXE\" ", kLaunchBadFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows are const and SpawnRuntime gets a writable buffer, so each start works on a
        // copy.
        std::string line = c.commandLine;
        EXPECT_EQ(SpawnRuntime(&line[0]), c.result);
    }
}

TEST(CanSpawn, RefusesWhatCouldBeTheLaunchersOwnFile) {
    struct Case {
        const char* name;
        const char* program;
        const char* launcher;
        bool allowed;
    };
    // A start is refused when the program's file name occurs inside the launcher's, ignoring case,
    // unless both have a folder and the folders differ. "VL60" occurs in "MYVL60BK.EXE", so the
    // bare name is refused, but "C:\RT\VL60" is allowed against "D:\MYVL60BK.EXE". Without a
    // folder on one side nothing rules out the same file. Quotes and trailing blanks do not count.
    const Case cases[] = {
        {"unrelated names", "VL60", "D:\\BOOKS\\MYBOOK.EXE", true},
        {"runtime named like the launcher in its folder", "C:\\RT\\VL60", "C:\\RT\\VL60.EXE",
         false},
        {"bare name within the launcher's name", "VL60", "C:\\RT\\VL60.EXE", false},
        {"alternate name not within VL60.EXE", "VL60RUN", "C:\\RT\\VL60.EXE", true},
        {"name inside a longer launcher name", "VL60", "D:\\MYVL60BK.EXE", false},
        {"same name, different folders", "C:\\RT\\VL60", "D:\\MYVL60BK.EXE", true},
        {"case ignored in names", "c:\\rt\\vl60", "C:\\RT\\VL60.EXE", false},
        {"case ignored in folders", "C:\\RT\\VL60", "C:\\rt\\MYVL60.EXE", false},
        {"launcher without folder", "C:\\RT\\VL60", "VL60.EXE", false},
        {"runtime below the launcher's folder", "C:\\RT\\VL60", "C:\\VL60.EXE", true},
        // A file association may name the launcher itself, quoted or with the blank before
        // its caret.
        {"launcher's own path quoted", "\"C:\\RT\\VL60.EXE\" ", "C:\\RT\\VL60.EXE", false},
        {"launcher's own path with a trailing blank", "C:\\RT\\VL60.EXE ", "C:\\RT\\VL60.EXE",
         false},
        {"quoted program elsewhere", "\"C:\\Program Files\\VL60.EXE\" ", "C:\\RT\\VL60.EXE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CanSpawn(c.program, c.launcher), c.allowed);
    }
}
