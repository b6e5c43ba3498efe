/*
 * Checks whether a file's bytes are judged startable, and the error and description that come with
 * the verdict. Small images are built in memory from a valid 32-bit default; the table's cases
 * alter that default, or use a bare stub or plain text, and pair it with a file name and a Windows
 * width. A last test judges real paths instead: the running test program and a file in a folder
 * that does not exist.
 */
#include "program_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A program's headers: an MZ stub whose new-header offset points at 0x40, a PE header of one
// section with its raw data at 0x200, then the section's data.
struct Image {
    WORD machine = IMAGE_FILE_MACHINE_I386;
    WORD magic = 0x10B;
    WORD characteristics = IMAGE_FILE_EXECUTABLE_IMAGE | IMAGE_FILE_32BIT_MACHINE;
    DWORD rawSize = 0x200;
    // The section's data starts at 0x200 and is 0x200 long, so it ends exactly at this size; any
    // shorter file cuts it off.
    size_t fileSize = 0x400;
};

// Writes the low byte first, as PE headers store numbers: 0x14C with width 2 becomes 4C 01.
// Nothing checks the range, so the vector must already reach at + width.
void PutWord(std::vector<unsigned char>& bytes, size_t at, DWORD value, int width) {
    for (int i = 0; i < width; ++i)
        bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// Whatever is not set here stays zero. The file size must cover the section table entry, whose
// last field written ends at 0x150 for a 32-bit image and at 0x160 for a 64-bit one.
std::vector<unsigned char> Bytes(const Image& image) {
    std::vector<unsigned char> bytes(image.fileSize);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    PutWord(bytes, 0x3C, 0x40, 4);
    bytes[0x40] = 'P';
    bytes[0x41] = 'E';
    const size_t fileHeader = 0x44;
    // The section table follows the optional header, so this size decides where it lies: 0x58 +
    // 0xE0 = 0x138 for a 32-bit image, 0x58 + 0xF0 = 0x148 for a 64-bit one. It follows the magic
    // alone, so a case that changes only the magic still has a consistent layout.
    const WORD optionalSize = image.magic == 0x20B ? 0xF0 : 0xE0;
    PutWord(bytes, fileHeader, image.machine, 2);
    PutWord(bytes, fileHeader + 2, 1, 2);
    PutWord(bytes, fileHeader + 16, optionalSize, 2);
    PutWord(bytes, fileHeader + 18, image.characteristics, 2);
    const size_t optional = fileHeader + 20;
    PutWord(bytes, optional, image.magic, 2);
    const size_t section = optional + optionalSize;
    // Size, then file offset, of the section's raw data; their sum is what a cut file fails to
    // reach.
    PutWord(bytes, section + 16, image.rawSize, 4);
    PutWord(bytes, section + 20, 0x200, 4);
    return bytes;
}

std::vector<unsigned char> TextBytes(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

// An MZ stub of 0x80 bytes whose new-header offset is newHeader; a header within the stub
// carries signature.
std::vector<unsigned char> Stub(DWORD newHeader, const char* signature = "") {
    std::vector<unsigned char> bytes(0x80);
    bytes[0] = 'M';
    bytes[1] = 'Z';
    PutWord(bytes, 0x3C, newHeader, 4);
    // Signature bytes past the stub's end are dropped, so an offset of 0x1000 leaves only the
    // dangling offset itself.
    for (size_t i = 0; signature[i] && newHeader + i < bytes.size(); ++i)
        bytes[newHeader + i] = signature[i];
    return bytes;
}

// Starts from the valid default, so a case spells out only what differs. A plain function pointer
// is enough because the lambdas passed in capture nothing.
Image With(void (*change)(Image&)) {
    Image image;
    change(image);
    return image;
}

// Machine and magic have to change together; changing the magic alone is the case where processor
// and header kind disagree.
void Amd64(Image& image) {
    image.machine = IMAGE_FILE_MACHINE_AMD64;
    image.magic = 0x20B;
}

// Works on its own copy of the bytes. A length of 0x100 ends inside the optional header, before
// the section table at 0x138.
std::vector<unsigned char> Cut(std::vector<unsigned char> bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}

} // namespace

TEST(JudgeImage, TellsWhatWindowsWouldStart) {
    const DWORD kBadFormat = ERROR_BAD_EXE_FORMAT;
    const DWORD kWrongMachine = ERROR_EXE_MACHINE_TYPE_MISMATCH;
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        unsigned long long fileSize; // 0: the bytes' own length
        const char* fileName;
        bool windows64;
        bool starts;
        DWORD error;
        const char* kindStart;
    };
    // A file size of 0x300 with full bytes stands for a file whose headers are intact but whose
    // section data, due to end at 0x400, is cut. A PE signature at 0x78 leaves 8 bytes of the 0x80
    // byte stub, too few for the signature and the 20 byte file header, so the file counts as a
    // DOS program.
    const Case cases[] = {
        {"32-bit program", Bytes(Image{}), 0, "VL60.EXE", false, true, 0, "a 32-bit Windows"},
        {"32-bit program on 64-bit Windows", Bytes(Image{}), 0, "VL60.EXE", true, true, 0,
         "a 32-bit Windows"},
        {"64-bit program on 64-bit Windows", Bytes(With(Amd64)), 0, "VL60.EXE", true, true, 0,
         "a 64-bit Windows"},
        {"64-bit program on 32-bit Windows", Bytes(With(Amd64)), 0, "VL60.EXE", false, false,
         kWrongMachine, "a 64-bit Windows"},
        {"program for another processor", Bytes(With([](Image& i) { i.machine = 0x1C0; })), 0,
         "VL60.EXE", true, false, kWrongMachine, "a Windows program for another processor"},
        {"processor and header kind disagree", Bytes(With([](Image& i) { i.magic = 0x20B; })), 0,
         "VL60.EXE", true, false, kBadFormat, "a damaged"},
        {"DLL", Bytes(With([](Image& i) { i.characteristics |= IMAGE_FILE_DLL; })), 0, "VL60.EXE",
         false, false, kBadFormat, "a DLL"},
        {"image not marked as a program",
         Bytes(With([](Image& i) { i.characteristics = IMAGE_FILE_32BIT_MACHINE; })), 0, "VL60.EXE",
         false, false, kBadFormat, "a Windows image that is not"},
        {"cut short: section data past the end", Bytes(Image{}), 0x300, "VL60.EXE", false, false,
         kBadFormat, "a damaged"},
        {"cut short: section table past the end", Cut(Bytes(Image{}), 0x100), 0, "VL60.EXE", false,
         false, kBadFormat, "a damaged"},
        {"PE signature with no room for its header", Stub(0x78, "PE"), 0, "VL60.EXE", false, true,
         0, "a DOS program"},
        {"16-bit Windows program", Stub(0x40, "NE"), 0, "VL60.EXE", false, true, 0, "a 16-bit"},
        {"16-bit Windows program on 64-bit Windows", Stub(0x40, "NE"), 0, "VL60.EXE", true, false,
         kBadFormat, "a 16-bit"},
        {"DOS program", Stub(0), 0, "VL60.EXE", false, true, 0, "a DOS program"},
        {"DOS program whose new header lies past its end", Stub(0x1000, "PE"), 0, "VL60.EXE", false,
         true, 0, "a DOS program"},
        {"text named like a program", TextBytes("garbage"), 0, "VL60.EXE", false, false, kBadFormat,
         "not a program"},
        {"empty file", TextBytes(""), 0, "VL60.EXE", false, false, kBadFormat, "not a program"},
        {"DOS .COM program, any bytes", TextBytes("garbage"), 0, "C:\\RT\\VL60.COM", false, true, 0,
         "a DOS program"},
        {"DOS .COM program on 64-bit Windows", TextBytes("garbage"), 0, "VL60.com", true, false,
         kBadFormat, "a DOS program"},
        {"batch file", TextBytes("@echo off"), 0, "C:\\RT\\VL60.BAT", true, true, 0,
         "a batch file"},
        {"command script", TextBytes("@echo off"), 0, "VL60.cmd", true, true, 0, "a batch file"},
        {"extension of a folder, not of the file", TextBytes("garbage"), 0, "C:\\RT.BAT\\VL60",
         false, false, kBadFormat, "not a program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty file also takes this path and still gets its true size, 0.
        unsigned long long fileSize = c.fileSize ? c.fileSize : c.bytes.size();
        ImageVerdict verdict =
            JudgeImage(c.bytes.data(), c.bytes.size(), fileSize, c.fileName, c.windows64);
        EXPECT_EQ(verdict.starts, c.starts) << verdict.kind.c_str();
        EXPECT_EQ(verdict.error, c.error) << verdict.kind.c_str();
        // Searching backwards from position 0 can match only at the start, so this compares the
        // beginning of the description and leaves the rest free to change.
        EXPECT_EQ(std::string(verdict.kind.c_str()).rfind(c.kindStart, 0), 0u)
            << verdict.kind.c_str();
    }
}

TEST(JudgeProgramFile, ReadsTheFileItJudges) {
    char self[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
    // This program is running, so Windows has evidently been willing to start it.
    ImageVerdict program = JudgeProgramFile(self, Windows64());
    EXPECT_TRUE(program.starts) << program.kind.c_str();

    ImageVerdict missing = JudgeProgramFile("C:\\no such folder\\VL60.EXE", Windows64());
    EXPECT_FALSE(missing.starts);
    // The folder itself is absent, hence the path error and not the one for a missing file.
    EXPECT_EQ(missing.error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}
