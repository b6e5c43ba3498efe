/*
 * Checks the folder list used to look for a program, and the choice of file for a command line.
 * The second test lays out real files and folders in a scratch folder, then compares the file
 * found and the number of names tried, since an unquoted path with blanks can be read as several
 * names.
 */
#include "program_search.h"

#include "scratch.h"

#include <gtest/gtest.h>

TEST(ProgramSearchPath, StartsWithTheStartersFolderThenTheCurrentOne) {
    char current[MAX_PATH];
    GetCurrentDirectoryA(sizeof current, current);
    std::string path = ProgramSearchPath("C:\\BOOKS").c_str();
    EXPECT_EQ(path.rfind(std::string("C:\\BOOKS;") + current + ";", 0), 0u) << path;
    std::string windows = WindowsDirectory();
    // The closing semicolon keeps system32 from matching. The Windows folder below is matched
    // between two semicolons for the same reason: its path also begins the system folder's.
    size_t system = path.find(windows + "\\system;");
    ASSERT_NE(system, std::string::npos) << path;
    EXPECT_LT(system, path.find(";" + windows + ";")) << path;
}

TEST(FindProgram, FindsTheFileCreateProcessWouldRun) {
    ScratchFiles files;
    const std::string root = TempFolder(files);
    const std::string books = root + "\\books";
    const std::string blank = root + "\\Vellora Runtime";
    files.Folder(books);
    files.Folder(blank);
    files.Folder(root + "\\Orva Runtime");
    // Bears a program's name but is a folder, so it must not be taken for one.
    files.Folder(books + "\\FOLDER.EXE");
    files.File(books + "\\VL60.EXE");
    files.File(books + "\\VL60.COM");
    files.File(blank + "\\VL60.EXE");
    // An unquoted path into the Vellora Runtime folder, cut at its first blank, names this file
    // once .exe is added. The Orva Runtime folder has no such neighbour, so there the second,
    // longer name is reached.
    files.File(root + "\\Vellora.exe");
    files.File(root + "\\Orva Runtime\\VL60.EXE");

    struct Case {
        const char* name;
        std::string commandLine;
        std::string file; // empty: none found
        size_t tried;
    };
    const Case cases[] = {
        {"bare name in the starter's folder, .exe added", "VL60 \"C:\\B.EXE\" ",
         books + "\\VL60.EXE", 1},
        {"extension as given", "VL60.COM \"C:\\B.EXE\" ", books + "\\VL60.COM", 1},
        {"full path", books + "\\VL60 x", books + "\\VL60.EXE", 1},
        {"quoted path with a blank", "\"" + blank + "\\VL60\" x", blank + "\\VL60.EXE", 1},
        {"quoted name that is missing: the words after it are not tried",
         "\"" + books + "\\VL60RUN\" x y", "", 1},
        {"unquoted path with a blank: the shorter name wins when it is a program",
         blank + "\\VL60 x", root + "\\Vellora.exe", 1},
        {"unquoted path with a blank: the longer name when the shorter is none",
         root + "\\Orva Runtime\\VL60 x", root + "\\Orva Runtime\\VL60.EXE", 2},
        // The launcher's command lines end in a blank, which makes a name of its own.
        {"a folder is no program", "FOLDER.EXE \"C:\\B.EXE\" ", "", 3},
        {"missing everywhere", "VL60RUN \"C:\\B.EXE\" ", "", 3},
    };
    // Only this one folder is searched, so programs installed on the machine cannot change the
    // results.
    const Text searchPath = books.c_str();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FoundProgram found = FindProgram(c.commandLine.c_str(), searchPath);
        EXPECT_EQ(found.found, !c.file.empty());
        EXPECT_STREQ(found.file.c_str(), c.file.c_str());
        EXPECT_EQ(found.tried, c.tried);
    }
}
