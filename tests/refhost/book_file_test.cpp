/*
 * Checks how readBook finds a book: inside a program image whose resource records the offset, or
 * as a whole plain file. The fixture copies the running test program's own image, finds the eight
 * location bytes in it and writes altered copies to one temporary file for readBook to open, so
 * the test program itself must carry the ZZZVLBBOOKLOC resource. Successful reads are judged by
 * the bytes and the where text, refused ones by a part of the error text.
 */
#include "book_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>

namespace {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The resource is binary data inside the loaded image, so its length comes from SizeofResource and
// not from a terminating zero. Type 10 is RT_RCDATA.
std::string ownResource() {
    HRSRC found = FindResourceA(nullptr, "ZZZVLBBOOKLOC", MAKEINTRESOURCEA(10));
    const char* data = static_cast<const char*>(LockResource(LoadResource(nullptr, found)));
    return std::string(data, SizeofResource(nullptr, found));
}

void putWord(std::string& bytes, size_t at, uint32_t value) {
    // Lowest byte first, as Windows keeps a DWORD: 0x00012345 becomes 45 23 01 00.
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

class BookFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        path = std::string(temp) + "refhost_book_file_test.exe";
        char self[MAX_PATH];
        GetModuleFileNameA(nullptr, self, sizeof self);
        launcher = fileBytes(self);
        std::string location = ownResource();
        ASSERT_EQ(8u, location.size());
        at = launcher.find(location);
        ASSERT_NE(std::string::npos, at);
        // A second match would leave open which copy is the resource, and the patch could land in
        // the wrong place.
        ASSERT_EQ(std::string::npos, launcher.find(location, at + 1));
    }
    void TearDown() override { DeleteFileA(path.c_str()); }

    // This program's image with the book location set, followed by the book.
    void writeCompiledBook(uint32_t location, const std::string& book) {
        std::string image = launcher;
        // Replaces the first four of the eight location bytes; the other four stay as built.
        putWord(image, at, location);
        writeBytes(path, image + book);
    }

    std::string path, launcher;
    size_t at = 0;
};

TEST_F(BookFileTest, ReadsTheBookAtTheRecordedOffset) {
    writeCompiledBook(uint32_t(launcher.size()), "VLBOOK 1\n...");
    std::string bytes, where, error;
    ASSERT_TRUE(readBook(path, bytes, where, error)) << error;
    EXPECT_EQ("VLBOOK 1\n...", bytes);
    EXPECT_EQ("compiled book, book at offset " + std::to_string(launcher.size()) + ", 12 bytes",
              where);
}

TEST_F(BookFileTest, ReadsAFileThatIsNoProgramAsAWholeBook) {
    writeBytes(path, "init\nkill\n");
    std::string bytes, where, error;
    ASSERT_TRUE(readBook(path, bytes, where, error)) << error;
    EXPECT_EQ("init\nkill\n", bytes);
    EXPECT_EQ("book file, 10 bytes", where);
}

TEST_F(BookFileTest, ExplainsWhyThereIsNoBook) {
    struct Case {
        const char* name;
        int64_t locationFromEnd; // the recorded offset relative to the launcher's length
        bool renameResource;
        const char* error;
    };
    const Case cases[] = {
        {"nothing appended", 0, false, "carries no book: nothing follows the launcher"},
        {"offset beyond the end", 100, false, "lies beyond its end"},
        {"no location resource", 0, true, "carries no book: it has no ZZZVLBBOOKLOC resource"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With no book appended the file ends at launcher.size(), so a relative offset of 0 points
        // exactly at the end and 100 points past it.
        writeCompiledBook(uint32_t(launcher.size() + c.locationFromEnd), "");
        if (c.renameResource) {
            std::string image = fileBytes(path);
            // The name as the resource directory keeps it, in UTF-16, made here: a literal of
            // it would lie in the program too, and may come first.
            std::string wideName;
            for (char letter : std::string("ZZZVLBBOOKLOC")) {
                wideName += letter;
                wideName += '\0';
            }
            size_t name = image.find(wideName);
            ASSERT_NE(std::string::npos, name);
            // The 13 letters take two bytes apiece, so 24 is the low byte of the last one and the
            // name becomes ZZZVLBBOOKLOX. Its length is unchanged, so nothing else in the image
            // moves.
            image[name + 24] = 'X';
            writeBytes(path, image);
        }
        std::string bytes, where, error;
        EXPECT_FALSE(readBook(path, bytes, where, error));
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    }
}

TEST_F(BookFileTest, NamesAMissingBook) {
    std::string bytes, where, error;
    EXPECT_FALSE(readBook(path + ".missing", bytes, where, error));
    // 2 is ERROR_FILE_NOT_FOUND: the folder exists, the file does not.
    EXPECT_NE(std::string::npos, error.find("cannot open the book " + path + ".missing (error 2)"))
        << error;
}

} // namespace
