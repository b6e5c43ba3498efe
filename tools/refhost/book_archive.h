// The book: a script with the sounds it names, either packed into one archive or as plain text.
//
// Packed form (every line ends in a line feed):
//   VLBOOK 1
//   entry NAME LENGTH      followed by exactly LENGTH bytes and a line feed; the first entry is
//   ...                    the script, the others are the files it names
//   end
// Anything else is a plain script whose files lie beside the book.
#pragma once

#include <string>
#include <vector>

struct BookEntry {
    std::string name;
    size_t offset; // within the book's bytes
    size_t size;
};

struct Book {
    std::string script;
    std::vector<BookEntry> files; // packed files other than the script
};

// Longest entry name; names are letters, digits, '.', '_' and '-', not starting with '.'.
constexpr size_t maxEntryName = 64;

// Whether a name may be an entry's: entry names become file names in the book's temporary
// folder, so nothing that could leave it.
bool isEntryName(const std::string& name);

// The word a packed book begins with; a book without it is a script alone.
constexpr char packedBookMark[] = "VLBOOK";
// The packed form's framing, as parseBook reads it: the first line, the line before each
// entry's bytes (one line feed follows them), and the last line.
extern const char packedBookHeader[];
std::string packedEntryLine(const std::string& name, unsigned long long size);
extern const char packedBookEnd[];

// Reads a book's bytes. On failure gives the line of the book and the reason in error.
bool parseBook(const std::string& bytes, Book& book, std::string& error);
