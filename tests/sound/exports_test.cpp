// mixdeck.dll as a host sees it: every export found by its undecorated name,
// and nothing else in the export table.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Kept in sorted order, because the test sorts the names it finds and compares the two lists
// element by element. A new export must go in at its sorted place.
const std::vector<std::string> exportNames = {
    "dsGetVersion",
    "dsInit",
    "dsKill",
    "dsOverride",
    "dsStaticGetPosition",
    "dsStaticLoad",
    "dsStaticPlay",
    "dsStaticSetFrequency",
    "dsStaticSetPanorama",
    "dsStaticSetVolume",
    "dsStaticStop",
    "dsStreamGetPosition",
    "dsStreamIsPlaying",
    "dsStreamLoad",
    "dsStreamPlay",
    "dsStreamSetFrequency",
    "dsStreamSetPanorama",
    "dsStreamSetVolume",
    "dsStreamStop",
};

// Walks the PE headers of the loaded module. Their offsets are relative to the load address, so
// adding base is enough; in a file on disk they would first have to be mapped through the
// sections.
std::vector<std::string> exportTable(HMODULE module) {
    auto base = reinterpret_cast<const BYTE*>(module);
    auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
    auto names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    std::vector<std::string> found;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        found.push_back(reinterpret_cast<const char*>(base + names[i]));
    // NumberOfFunctions counts address slots by ordinal, so a slot without a name makes it larger
    // than NumberOfNames.
    EXPECT_EQ(exports->NumberOfFunctions, exports->NumberOfNames) << "no exports by ordinal only";
    return found;
}

TEST(Exports, EveryNameAndNothingElse) {
    const char* path = getenv("MIXDECK_DLL");
    ASSERT_NE(path, nullptr);
    HMODULE library = LoadLibraryA(path);
    ASSERT_NE(library, nullptr) << path;
    for (const std::string& name : exportNames)
        EXPECT_NE(GetProcAddress(library, name.c_str()), nullptr) << name;
    // The lookups above name a missing export; this comparison also finds a surplus one. The names
    // are copied into strings, so the list does not depend on the module staying loaded.
    std::vector<std::string> table = exportTable(library);
    std::sort(table.begin(), table.end());
    EXPECT_EQ(table, exportNames);
    EXPECT_TRUE(FreeLibrary(library));
}

} // namespace
