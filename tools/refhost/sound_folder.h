// Where the script's file names lead: packed files are unpacked into a fresh folder under the
// user's temporary folder (removed again when the book ends); other names are looked up beside
// the book.
#pragma once

#include "book_archive.h"

#include <string>
#include <vector>

class SoundFolder {
  public:
    explicit SoundFolder(const std::string& bookFolder) : bookFolder(bookFolder) {}
    ~SoundFolder();
    SoundFolder(const SoundFolder&) = delete;
    SoundFolder& operator=(const SoundFolder&) = delete;

    bool unpack(const std::string& bookBytes, const std::vector<BookEntry>& files,
                std::string& error);

    // The path handed to the library: an empty name stays empty (it empties a slot), absolute
    // paths stay as written.
    std::string resolve(const std::string& name) const;

    const std::string& folder() const { return unpackFolder; }

  private:
    std::string bookFolder;
    std::string unpackFolder;
    std::vector<std::string> unpackedNames;
};
