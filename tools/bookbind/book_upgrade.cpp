#include "book_upgrade.hpp"

#include "bind_error.hpp"
#include "compiled_book_reader.hpp"
#include "file_io.hpp"
#include "launcher_resources.hpp"
#include "resource_section.hpp"
#include "string_table.hpp"
#include "text_encoding.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <sstream>

namespace bookbind {

namespace {

// A launcher text on one line: its line breaks as \r and \n.
std::string oneLine(const std::u16string& text) {
    std::string line;
    for (char c : utf8FromUtf16(text))
        line += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
    return line;
}

CompiledBook readBook(const std::string& file, const Bytes& bytes, Width width) {
    CompiledBookReading reading = readCompiledBook(bytes, width);
    if (!reading.book)
        throw BindError(file + ": " + reading.refusal);
    return std::move(*reading.book);
}

void removeIf(std::vector<Resource>& resources, const std::function<bool(const Resource&)>& drop) {
    resources.erase(std::remove_if(resources.begin(), resources.end(), drop), resources.end());
}

// A line of the account: a label lined up with the others, and its text.
class Account {
  public:
    // Pads the label to 13 columns: "carried:" has 8 characters and gets 5 blanks. A longer label
    // gets one.
    void add(const std::string& label, const std::string& text) {
        text_ << label << std::string(label.size() < 13 ? 13 - label.size() : 1, ' ') << text
              << "\n";
    }
    std::string str() const { return text_.str(); }

  private:
    std::ostringstream text_;
};

// The old path resources and flags in place of the launcher's. A name field
// smaller than the launcher's grows to its size, zero-filled, so that bind's
// --program has the same room; the launcher reads only up to the NUL.
void carryPathResources(std::vector<Resource>& resources, const CompiledBook& old,
                        Account& account) {
    std::vector<Resource> carried = old.pathResources;
    carried.insert(carried.end(), old.flags.begin(), old.flags.end());
    // Another toolchain may have stored the names in another case.
    for (Resource& r : carried) {
        for (const Resource& own : resources)
            if (isType(own, kRcdataType) && sameName(own.name, r.name))
                r.data.resize(std::max(r.data.size(), own.data.size()));
    }
    removeIf(resources, [&](const Resource& own) {
        return isType(own, kRcdataType) &&
               std::any_of(carried.begin(), carried.end(),
                           [&](const Resource& r) { return sameName(r.name, own.name); });
    });
    for (std::size_t i = 0; i < carried.size(); ++i) {
        const Resource& r = carried[i];
        std::ostringstream line;
        line << resourceIdText(r.name) << " (language " << r.language << ")";
        if (i < old.pathResources.size())
            line << ": name \"" << textFromCodePage(*programName(r.data.data(), r.data.size()))
                 << "\", flags 0x" << std::hex << readU32(r.data, 0);
        account.add("carried:", line.str());
        resources.push_back(r);
    }
}

// Notes the carried ids of block `number` that keep the launcher's text:
// those it has a text of and `carried` does not mark.
void noteKept(std::uint16_t number, const StringBlock& ownTexts,
              const std::array<bool, 16>& carried, std::set<std::uint16_t>& kept) {
    for (std::size_t i = 0; i < ownTexts.size(); ++i)
        if (!carried[i] && !ownTexts[i].empty() && isCarriedStringId(stringIdAt(number, i)))
            kept.insert(stringIdAt(number, i));
}

// The ids whose texts stay the launcher's, by language.
using KeptTexts = std::map<std::uint16_t, std::set<std::uint16_t>>;

// The launcher's string block `own` in the old file's `language`, with the
// old file's texts in that language in place of the launcher's.
Resource inOldLanguage(const Resource& own, std::uint16_t language, const CompiledBook& old,
                       Account& account, KeptTexts& kept) {
    const std::uint16_t number = own.name.number;
    const StringBlock ownTexts = readStringBlock(own.data);
    StringBlock texts = ownTexts;
    std::array<bool, 16> carried{};
    for (const CarriedText& t : old.texts) {
        const std::size_t i = stringIndexOf(t.id);
        if (t.language == language && stringBlockOf(t.id) == number && !carried[i]) {
            carried[i] = true;
            texts[i] = t.text;
        }
    }
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (carried[i] && texts[i] != ownTexts[i])
            account.add("carried:", "string " + std::to_string(stringIdAt(number, i)) +
                                        " (language " + std::to_string(language) + "): \"" +
                                        oneLine(texts[i]) + "\"");
    noteKept(number, ownTexts, carried, kept[language]);
    Resource block = own;
    block.language = language;
    block.data = writeStringBlock(texts);
    return block;
}

// The launcher's string table with the old file's texts of the carried ids,
// in the old file's languages, block by block; ids the old file lacks keep
// the launcher's text.
void carryTexts(std::vector<Resource>& resources, const CompiledBook& old, Account& account) {
    std::map<std::uint16_t, std::set<std::uint16_t>> oldLanguages;
    for (const auto& [block, language] : old.stringBlockLanguages)
        oldLanguages[block].insert(language);
    std::map<std::uint16_t, Resource> ownBlocks;
    for (const Resource& r : resources)
        if (isType(r, kStringType) && !r.name.isName && !ownBlocks.count(r.name.number))
            ownBlocks.emplace(r.name.number, r);

    KeptTexts kept;
    std::set<std::uint16_t> replaced;
    std::vector<Resource> blocks;
    for (const auto& [number, own] : ownBlocks) {
        const std::set<std::uint16_t>& languages = oldLanguages[number];
        if (languages.empty())
            noteKept(number, readStringBlock(own.data), {}, kept[own.language]);
        else
            replaced.insert(number);
        for (std::uint16_t language : languages)
            blocks.push_back(inOldLanguage(own, language, old, account, kept));
    }
    removeIf(resources, [&](const Resource& r) {
        return isType(r, kStringType) && !r.name.isName && replaced.count(r.name.number);
    });
    resources.insert(resources.end(), blocks.begin(), blocks.end());
    std::string keptText;
    for (const auto& [language, ids] : kept) {
        if (ids.empty())
            continue;
        std::string list;
        for (std::uint16_t id : ids)
            list += (list.empty() ? "" : ", ") + std::to_string(id);
        keptText +=
            (keptText.empty() ? "" : ", ") + list + " in language " + std::to_string(language);
    }
    if (!keptText.empty())
        account.add("kept:", "this launcher's strings " + keptText + " (the old file lacks them)");
}

void carryIdentity(std::vector<Resource>& resources, const CompiledBook& old, Account& account) {
    if (!old.icons.empty()) {
        removeIf(resources, [](const Resource& r) {
            return isType(r, kIconType) || isType(r, kGroupIconType);
        });
        std::size_t images = 0;
        for (const Resource& r : old.icons) {
            images += isType(r, kIconType);
            if (isType(r, kGroupIconType))
                account.add("carried:", "group icon " + resourceIdText(r.name) + " (language " +
                                            std::to_string(r.language) + ")");
        }
        account.add("carried:", std::to_string(images) + " icon images");
        resources.insert(resources.end(), old.icons.begin(), old.icons.end());
    }
    if (!old.versions.empty()) {
        removeIf(resources, [](const Resource& r) { return isType(r, kVersionType); });
        for (const Resource& r : old.versions) {
            std::string tables;
            for (const VersionText& t : versionTexts(readVersionBlock(r.data)))
                if (tables.find(utf8FromUtf16(t.table)) == std::string::npos)
                    tables += " " + utf8FromUtf16(t.table);
            account.add("carried:", "version " + resourceIdText(r.name) + " (language " +
                                        std::to_string(r.language) + "), text tables" +
                                        (tables.empty() ? " none" : tables));
        }
        resources.insert(resources.end(), old.versions.begin(), old.versions.end());
    }
}

// The launcher's own texts of the carried ids, whatever their language.
std::map<std::uint16_t, std::u16string> ownTexts(const std::vector<Resource>& resources) {
    std::map<std::uint16_t, std::u16string> texts;
    for (const Resource& r : resources) {
        if (!isType(r, kStringType) || r.name.isName || r.name.number == 0)
            continue;
        const StringBlock block = readStringBlock(r.data);
        for (std::size_t i = 0; i < block.size(); ++i)
            if (isCarriedStringId(stringIdAt(r.name.number, i)) && !block[i].empty())
                texts.emplace(stringIdAt(r.name.number, i), block[i]);
    }
    return texts;
}

// The old file's launcher texts that differ from the launcher's own, or all
// of them when there is no launcher to compare with.
void describeTexts(std::ostringstream& text, const CompiledBook& book,
                   const std::string& launcher) {
    std::map<std::uint16_t, std::u16string> own;
    if (!launcher.empty()) {
        const Bytes bytes = readWholeFile(launcher);
        own = ownTexts(readResources(bytes, PeImage(bytes)));
    }
    std::ostringstream lines;
    for (const CarriedText& t : book.texts) {
        const auto found = own.find(t.id);
        if (found == own.end() || found->second != t.text)
            lines << "  string " << t.id << " (language " << t.language << "): \""
                  << oneLine(t.text) << "\"\n";
    }
    if (launcher.empty())
        text << "strings:           (no booklaunch.exe to compare with, so all)\n" << lines.str();
    else if (lines.str().empty())
        text << "strings:           as this launcher's\n";
    else
        text << "strings that differ from this launcher's:\n" << lines.str();
}

} // namespace

std::string describeCarried(const std::string& file, const std::string& launcher) {
    std::ostringstream text;
    const CompiledBookReading reading = readCompiledBook(readWholeFile(file), Width::Any);
    if (!reading.book) {
        text << "upgrade:           refused: " << reading.refusal << "\n";
        return text.str();
    }
    const CompiledBook& book = *reading.book;
    if (book.signatureSize) {
        text << "certificate table: " << book.signatureSize << " bytes at offset "
             << book.signatureOffset << ", after the book\n";
        if (book.trailingSize)
            text << "after the certificate table: " << book.trailingSize << " bytes\n";
    }
    describeTexts(text, book, launcher);
    for (const std::string& line : book.leftBehind)
        text << "not carried:       " << line << "\n";
    return text.str();
}

std::string launcherBeside(const std::string& program) {
    const std::string folder = parentFolder(program);
    const std::string up = pathInFolder(folder, "..");
    for (const std::string& candidate :
         {pathInFolder(folder, "booklaunch.exe"), pathInFolder(up, "booklaunch.exe"),
          pathInFolder(pathInFolder(up, "launcher"), "booklaunch.exe"),
          pathInFolder(pathInFolder(pathInFolder(up, ".."), "launcher"), "booklaunch.exe")}) {
        if (isFile(candidate))
            return candidate;
    }
    throw BindError("no booklaunch.exe beside bookbind; name one with --launcher");
}

std::string upgradeBook(const std::string& old, const std::string& output,
                        const std::string& launcher, const PathChanges& changes,
                        const IdentityChanges& identity) {
    if (sameFile(output, old) || sameFile(output, launcher) ||
        (identity.iconFile && sameFile(output, *identity.iconFile)))
        throw BindError("the output " + output + " would overwrite an input");
    const Bytes oldBytes = readWholeFile(old);
    const CompiledBook book = readBook(old, oldBytes, Width::Only32Bit);
    const Bytes own = readFinishedLauncher(launcher);
    const PeImage image(own);
    std::vector<Resource> resources = readResources(own, image);

    Account account;
    account.add("book:", std::to_string(book.bookSize) + " bytes from offset " +
                             std::to_string(book.bookOffset) + " of " + old);
    carryPathResources(resources, book, account);
    carryTexts(resources, book, account);
    carryIdentity(resources, book, account);
    if (book.signatureSize)
        account.add("removed:", "certificate table (" + std::to_string(book.signatureSize) +
                                    " bytes at offset " + std::to_string(book.signatureOffset) +
                                    "): a signature cannot stay valid on a new launcher");
    if (book.trailingSize)
        account.add("not carried:",
                    std::to_string(book.trailingSize) + " bytes after the certificate table");
    for (const std::string& line : book.leftBehind)
        account.add("not carried:", line);
    if (changes.program || changes.altProgram || changes.launcherDrive || identity.any())
        account.add("options:", "the command line's options were applied over the carried");

    Bytes bytes = launcherWithIdentity(withResourceSection(own, image, resources), identity);
    applyPathChanges(bytes, changes);
    writeCompiledBook(output, std::move(bytes), [&](const BookSink& sink) {
        sink(oldBytes.data() + book.bookOffset, static_cast<std::size_t>(book.bookSize));
    });
    return account.str();
}

void extractBook(const std::string& file, const std::string& book) {
    if (sameFile(file, book))
        throw BindError("the output " + book + " would overwrite an input");
    const Bytes bytes = readWholeFile(file);
    const CompiledBook found = readBook(file, bytes, Width::Any);
    replaceFile(book, [&](std::ostream& out) {
        out.write(reinterpret_cast<const char*>(bytes.data() + found.bookOffset),
                  static_cast<std::streamsize>(found.bookSize));
    });
}

} // namespace bookbind
