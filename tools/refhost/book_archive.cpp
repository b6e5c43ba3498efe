#include "book_archive.h"

#include "text_util.h"

namespace {

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

bool parseLength(const std::string& text, size_t& value) {
    // Ten digits make at most 9999999999, which v holds with ease, so the sum cannot overflow
    // before the 32-bit limit is tested below.
    if (text.empty() || text.size() > 10)
        return false;
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + unsigned(c - '0');
    }
    if (v > 0xFFFFFFFFull)
        return false;
    value = size_t(v);
    return true;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> result;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start)
            result.push_back(line.substr(start, i - start));
    }
    return result;
}

class ArchiveReader {
  public:
    explicit ArchiveReader(const std::string& bytes) : bytes(bytes) {}

    bool read(Book& book, std::string& error) {
        std::vector<BookEntry> entries;
        std::string line;
        if (!nextLine(line) || words(line) != std::vector<std::string>{packedBookMark, "1"})
            return fail(error, "the book header must read \"VLBOOK 1\"");
        for (;;) {
            size_t lineNumber = lineNo + 1;
            if (!nextLine(line))
                return fail(error, "the book ends without its \"end\" line", lineNumber);
            std::vector<std::string> w = words(line);
            if (w.size() == 1 && w[0] == "end")
                break;
            if (w.size() != 3 || w[0] != "entry")
                return fail(error, "expected \"entry NAME LENGTH\" or \"end\"", lineNumber);
            BookEntry entry{w[1], 0, 0};
            if (!isEntryName(entry.name))
                return fail(error, "entry name \"" + entry.name + "\" is not allowed", lineNumber);
            for (const BookEntry& e : entries) {
                if (equalsIgnoringCase(e.name, entry.name))
                    return fail(error, "entry \"" + entry.name + "\" appears twice", lineNumber);
            }
            if (!parseLength(w[2], entry.size))
                return fail(error, "entry length \"" + w[2] + "\" is not a number", lineNumber);
            if (entry.size > bytes.size() - position || bytes.size() - position - entry.size < 1)
                return fail(error,
                            "entry \"" + entry.name + "\" of " + w[2] +
                                " bytes runs past the end of the book",
                            lineNumber);
            entry.offset = position;
            countLines(position, entry.size);
            position += entry.size;
            if (bytes.compare(position, 2, "\r\n") == 0)
                ++position;
            if (bytes[position] != '\n')
                return fail(error,
                            "entry \"" + entry.name + "\" is not followed by a line end after " +
                                w[2] + " bytes",
                            lineNumber);
            ++position;
            ++lineNo;
            entries.push_back(entry);
        }
        if (position != bytes.size())
            return fail(error, "bytes follow the \"end\" line", lineNo);
        if (entries.empty())
            return fail(error, "the book holds no script entry", lineNo);
        book.script = bytes.substr(entries[0].offset, entries[0].size);
        book.files.assign(entries.begin() + 1, entries.end());
        return true;
    }

  private:
    const std::string& bytes;
    size_t position = 0;
    // Lines consumed so far, which is also the number of the line last read.
    size_t lineNo = 0;

    bool nextLine(std::string& line) {
        // A last line without a line feed is not found, so even "end" needs one.
        size_t end = bytes.find('\n', position);
        if (end == std::string::npos)
            return false;
        line = bytes.substr(position, end - position);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        position = end + 1;
        ++lineNo;
        return true;
    }

    void countLines(size_t from, size_t length) {
        for (size_t i = from; i < from + length; ++i) {
            if (bytes[i] == '\n')
                ++lineNo;
        }
    }

    bool fail(std::string& error, const std::string& reason, size_t line = 1) {
        error = "book line " + std::to_string(line) + ": " + reason;
        return false;
    }
};

} // namespace

const char packedBookHeader[] = "VLBOOK 1\n";
const char packedBookEnd[] = "end\n";

std::string packedEntryLine(const std::string& name, unsigned long long size) {
    return "entry " + name + " " + std::to_string(size) + "\n";
}

bool isEntryName(const std::string& name) {
    if (name.empty() || name.size() > maxEntryName || name[0] == '.')
        return false;
    for (char c : name) {
        if (!isNameCharacter(c))
            return false;
    }
    return true;
}

bool parseBook(const std::string& bytes, Book& book, std::string& error) {
    book = Book();
    if (bytes.empty()) {
        error = "the book is empty";
        return false;
    }
    if (bytes.compare(0, sizeof packedBookMark - 1, packedBookMark) != 0) {
        book.script = bytes;
        return true;
    }
    return ArchiveReader(bytes).read(book, error);
}
