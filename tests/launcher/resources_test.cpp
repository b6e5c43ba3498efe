// The launcher's resources, compiled into this test program from booklaunch.rc.

#include "loaded_strings.h"
#include "resource_ids.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Naming the language keeps the lookups from following the language settings of the machine that
// runs the tests.
const WORD kEnglishUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// Copies a resource out of the running program. A missing one gives an empty vector, so a check of
// the size also proves that the resource exists.
std::vector<BYTE> Resource(const char* type, const char* name) {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceExA(module, type, name, kEnglishUs);
    if (!found)
        return {};
    // The locked bytes belong to the loaded module and need no release, and the copy lets callers
    // slice them freely.
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    return std::vector<BYTE>(data, data + SizeofResource(module, found));
}

// Reads four bytes, lowest first: A8 08 00 00 gives 2216. Nothing checks the range, so callers
// must first make sure that at + 3 lies inside the vector. The top byte is widened before the
// shift because a byte of 0x80 or more would not fit a signed int when moved up by 24.
DWORD Word32(const std::vector<BYTE>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | DWORD(bytes[at + 3]) << 24;
}

WORD Word16(const std::vector<BYTE>& bytes, size_t at) {
    return static_cast<WORD>(bytes[at] | bytes[at + 1] << 8);
}

} // namespace

TEST(Resources, BookLocationAndFlags) {
    std::vector<BYTE> location = Resource(RT_RCDATA, RES_BOOK_LOCATION);
    // Must stop the test on a wrong size, since the next line reads bytes 4 to 7.
    ASSERT_EQ(location.size(), 8u);
    EXPECT_EQ(Word32(location, 4), 0x22222222u);
    EXPECT_FALSE(Resource(RT_RCDATA, RES_FLAGS).empty());
    EXPECT_FALSE(Resource(RT_RCDATA, "zzzvlbflags").empty()) << "names are found in any case";
}

TEST(Resources, PathResources) {
    struct Case {
        const char* name;
        size_t size;
        std::string program;
    };
    const Case cases[] = {{RES_SPAWN_PATH, 157, "VL60"}, {RES_ALT_PATH, 160, "VL60RUN"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> bytes = Resource(RT_RCDATA, c.name);
        ASSERT_EQ(bytes.size(), c.size);
        EXPECT_EQ(Word32(bytes, 0), 0u);
        // The first four bytes are checked above; the rest is one fixed-size field that starts
        // with the program name.
        std::vector<BYTE> field(bytes.begin() + 4, bytes.end());
        std::vector<BYTE> expected(c.program.begin(), c.program.end());
        // Padding the expected field with zeros makes the comparison cover the whole tail. "VL60"
        // in 153 bytes and "VL60RUN" in 156 are both followed by 149 zeros.
        expected.resize(c.size - 4, 0);
        EXPECT_EQ(field, expected);
    }
}

TEST(Resources, StringTable) {
    struct Case {
        UINT id;
        const char* text;
    };
    const Case cases[] = {
        {1, "%s Startup System"},
        {2, "extensions"},
        {3, "vlb"},
        {4, "registered apps"},
        {5, "VL60"},
        {7, "Vellora Load Information"},
        {101, "Not enough memory for Vellora runtime system."},
        {102, "This executable requires the Orvanta Vellora runtime system.  Please make sure "
              "these files are installed and in the PATH."},
        {103, "This executable requires the Orvanta Vellora authoring or runtime system.\r\n"
              "Please make sure these files are installed and in the PATH."},
        {104, "Task, network or share error during start of Vellora Runtime."},
        {105, "WinExec 6"},
        {106, "Not enough memory to launch Vellora runtime system."},
        {107, "Incorrect Windows version for Vellora runtime system."},
        {108, "Vellora runtime system is corrupt."},
        {109, "Incorrect operating system for Vellora runtime system."},
        {110, "WinExec 13"},
        {111, "WinExec 14"},
        {112, "WinExec 15"},
        {113, "WinExec 16"},
        {114, "WinExec 19"},
        {115, "WinExec 20"},
        {116, "WinExec 21"},
        {117, "Undefined WinExec Error."},
        {118, "The arguments are too long to pass to the Vellora runtime system."},
        {119, "The name of the folder that holds this book cannot be passed to the Vellora "
              "runtime system.\r\nPlease move the book to a folder whose name uses only plain "
              "letters, such as C:\\Books."},
        {200, "Unable to read module file name."},
        {201, "Missing an internal resource."},
        {202, "Unable to lock resource."},
        {203, "Resource is corrupt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        char text[512] = "";
        LoadStringA(GetModuleHandleA(nullptr), c.id, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    char text[64] = "";
    EXPECT_EQ(LoadStringA(GetModuleHandleA(nullptr), 6, text, sizeof text), 0);
}

// The tools that carry a book's texts go by this list: the launcher has a text for each id.
TEST(Resources, EveryStringTheLauncherLoads) {
    for (unsigned short id : kLoadedStringIds) {
        SCOPED_TRACE(id);
        char text[512] = "";
        EXPECT_GT(LoadStringA(GetModuleHandleA(nullptr), id, text, sizeof text), 0);
    }
}

// A 6-byte header counting 2, then five 14-byte entries: the two valid ones first.
TEST(Resources, GroupIcon) {
    std::vector<BYTE> group = Resource(MAKEINTRESOURCEA(14), "MYICON");
    // 6 + 5 * 14 = 76. The exact size also keeps the reads in the loop below within the vector.
    ASSERT_EQ(group.size(), 76u);
    EXPECT_EQ(Word16(group, 0), 0);
    EXPECT_EQ(Word16(group, 2), 1);
    EXPECT_EQ(Word16(group, 4), 2);
    struct Entry {
        BYTE size;
        BYTE colours;
        WORD bits;
        WORD id;
    };
    // The order is that of the stored entries. The 8-bit images have 0 colours because 256 does
    // not fit the one-byte field.
    const Entry entries[] = {
        {32, 0, 8, 4}, {32, 16, 4, 3}, {16, 16, 4, 1}, {32, 2, 1, 2}, {48, 0, 8, 5}};
    // Runs past the count of 2 in the header to pin the other three entries and their images as
    // well.
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Entries follow the header without gaps: the third starts at 6 + 28 = 34, and the last
        // runs from 62 to 76.
        size_t at = 6 + 14 * i;
        EXPECT_EQ(group[at], entries[i].size);
        EXPECT_EQ(group[at + 1], entries[i].size);
        EXPECT_EQ(group[at + 2], entries[i].colours);
        EXPECT_EQ(Word16(group, at + 4), 1);
        EXPECT_EQ(Word16(group, at + 6), entries[i].bits);
        std::vector<BYTE> image = Resource(MAKEINTRESOURCEA(3), MAKEINTRESOURCEA(entries[i].id));
        EXPECT_EQ(Word32(group, at + 8), image.size());
        EXPECT_EQ(Word16(group, at + 12), entries[i].id);
        // 40 bytes is the size of the bitmap header, which holds the width at 4 and the height at
        // 8.
        ASSERT_GE(image.size(), 40u);
        EXPECT_EQ(Word32(image, 4), entries[i].size) << "bitmap width";
        EXPECT_EQ(Word32(image, 8), 2u * entries[i].size) << "bitmap height, image and mask";
    }
    // For 32 by 32 pixels in 8 bits: 40 header + 1024 palette + 1024 pixels + 128 mask = 2216. In
    // 4 bits, the second entry: 40 + 64 + 512 + 128 = 744.
    EXPECT_EQ(Word32(group, 6 + 8), 2216u);
    EXPECT_EQ(Word32(group, 6 + 14 + 8), 744u);
}

TEST(Resources, VersionBlock) {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    DWORD handle;
    // The size is 0 when the program has no version resource, which leaves the vector empty and
    // stops the test at the next line.
    std::vector<BYTE> block(GetFileVersionInfoSizeA(path, &handle));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, static_cast<DWORD>(block.size()), block.data()));

    // VerQueryValueA hands back pointers into the block, so the block must stay alive and
    // unchanged while this one and those below are used.
    VS_FIXEDFILEINFO* fixed;
    UINT length;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // The high word is 6 and the low word 5, and with 664 in the lower half the binary version is
    // 6.5.0.664. The text version further down reads 6.50.664 and is stored separately.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00060005u);
    EXPECT_EQ(fixed->dwFileVersionLS, 664u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00060005u);
    EXPECT_EQ(fixed->dwProductVersionLS, 664u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    WORD* translation;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // Four bytes are a single pair of language and code page. The same pair, written in hex, names
    // the string block 040904E4 queried below.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04E4);

    struct Case {
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"CompanyName", "Orvanta"},       {"FileVersion", "6.50.664"},    {"InternalName", "VL60"},
        {"OriginalFilename", "VL60.EXE"}, {"ProductVersion", "6.50.664"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        char* value;
        std::string query = std::string("\\StringFileInfo\\040904E4\\") + c.key;
        ASSERT_TRUE(
            VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length));
        EXPECT_STREQ(value, c.value);
    }
}
