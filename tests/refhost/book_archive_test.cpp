/*
 * Checks how parseBook turns the bytes of a book into a script and a list of files, or into an
 * error text. A packed book has a header line, entries that give a name and a byte length before
 * their data, and an "end" line; other text is taken whole as a script. The tests build books in
 * memory and compare the parts, or look for the expected piece of the message.
 */
#include "book_archive.h"

#include <gtest/gtest.h>

namespace {

// Builds one entry; the line end after the data is not counted in the length. A script "init"
// named s.vls becomes "entry s.vls 4", then "init", each on its own line.
std::string entry(const std::string& name, const std::string& data) {
    return "entry " + name + " " + std::to_string(data.size()) + "\n" + data + "\n";
}

TEST(ParseBook, ReadsAPackedBook) {
    std::string script = "init\nstatic.load 0 boom.wav\n";
    // The length is given because the text holds a NUL, where a plain literal would stop after
    // "RIFF". The NUL and line ends inside show that data is taken by length, not line by line.
    std::string wave("RIFF\0\n\r\nbinary", 14);
    std::string bytes = "VLBOOK 1\n" + entry("tour.vls", script) + entry("boom.wav", wave) +
                        entry("empty.wav", "") + "end\n";
    Book book;
    std::string error;
    ASSERT_TRUE(parseBook(bytes, book, error)) << error;
    EXPECT_EQ(script, book.script);
    ASSERT_EQ(2u, book.files.size());
    EXPECT_EQ("boom.wav", book.files[0].name);
    // Files are kept as offsets into the book's bytes, so those bytes must be retained for as long
    // as the files are read.
    EXPECT_EQ(wave, bytes.substr(book.files[0].offset, book.files[0].size));
    EXPECT_EQ(0u, book.files[1].size);
}

TEST(ParseBook, AcceptsLinesEndingInCarriageReturnAndLineFeed) {
    Book book;
    std::string error;
    // The length 5 covers "init" and one carriage return; the second one belongs to the line end
    // after the data.
    ASSERT_TRUE(parseBook("VLBOOK 1\r\nentry s.vls 5\r\ninit\r\r\nend\r\n", book, error)) << error;
    EXPECT_EQ("init\r", book.script);
}

TEST(ParseBook, TakesAnythingElseAsAPlainScript) {
    Book book;
    std::string error;
    ASSERT_TRUE(parseBook("init\r\nkill\r\n", book, error));
    // Line ends of a plain script are kept exactly as they came.
    EXPECT_EQ("init\r\nkill\r\n", book.script);
    EXPECT_TRUE(book.files.empty());
}

TEST(ParseBook, ExplainsAMalformedBook) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* error;
    };
    const std::string head = "VLBOOK 1\n" + entry("s.vls", "init");
    const Case cases[] = {
        {"empty", "", "the book is empty"},
        {"wrong version", "VLBOOK 2\nend\n", "book line 1: the book header must read"},
        {"no end", head, "book line 4: the book ends without its \"end\" line"},
        {"unknown line", head + "file a 1\nx\nend\n", "book line 4: expected \"entry NAME"},
        {"length past the end", head + "entry a.wav 99\nabc\nend\n",
         "book line 4: entry \"a.wav\" of 99 bytes runs past the end"},
        {"length too short", head + "entry a.wav 2\nabc\nend\n",
         "book line 4: entry \"a.wav\" is not followed by a line end after 2 bytes"},
        {"length not a number", head + "entry a.wav -1\n\nend\n",
         "book line 4: entry length \"-1\" is not a number"},
        {"length beyond 32 bits", head + "entry a.wav 99999999999\n\nend\n", "is not a number"},
        {"path in a name", head + entry("..\\x.wav", "a") + "end\n",
         "entry name \"..\\x.wav\" is not allowed"},
        {"dot name", head + entry(".", "a") + "end\n", "entry name \".\" is not allowed"},
        {"same name twice", head + entry("a.wav", "1") + entry("A.WAV", "2") + "end\n",
         "book line 6: entry \"A.WAV\" appears twice"},
        {"no entries", "VLBOOK 1\nend\n", "the book holds no script entry"},
        {"bytes after end", head + "end\ntrailing", "bytes follow the \"end\" line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book book;
        std::string error;
        EXPECT_FALSE(parseBook(c.bytes, book, error));
        // Looks for a part of the message, so a row may leave out the line number or the rest of
        // the wording.
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
    }
}

} // namespace
