/*
 * Packs a book's script and the files it loads into a single output. planBook settles what goes
 * in, what stays out and how large the result is, reading files only through the function it is
 * given. packBook supplies that function for a real folder and writes the plan out. All refusals
 * made here come before the output is touched, and the contents are by then in memory. The script
 * is always the first entry.
 */
#include "book_pack.hpp"

#include "bind_error.hpp"
#include "book_archive.h"
#include "book_file.h"
#include "file_io.hpp"
#include "script.h"
#include "text_encoding.hpp"
#include "text_util.h"

#include <algorithm>

namespace bookbind {

namespace {

const char kScriptExtension[] = ".vls";
const char kNameRule[] = "a book's files are named with letters, digits, '.', '_' and '-' only, "
                         "at most 64 of them, not starting with '.'";

bool isScriptName(const std::string& name) {
    // sizeof counts the terminating zero, so the length is 4. A file named just ".vls" is not
    // taken for a script, while "a.vls" is.
    const std::size_t length = sizeof kScriptExtension - 1;
    return name.size() > length &&
           equalsIgnoringCase(name.substr(name.size() - length), kScriptExtension);
}

std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Returns the one script in the folder's own spelling. None or several is refused, since nothing
// else would say which one is meant.
std::string findScript(const std::string& folder, const std::vector<std::string>& names) {
    std::vector<std::string> scripts;
    std::copy_if(names.begin(), names.end(), std::back_inserter(scripts), isScriptName);
    if (scripts.empty())
        throw BindError(folder + " holds no script: a book's folder holds its script, a text "
                                 "file whose name ends in .vls, beside the sounds it loads");
    if (scripts.size() > 1)
        throw BindError(folder + " holds " + std::to_string(scripts.size()) + " scripts (" +
                        listed(scripts) + "): a book has one; move the others out of the folder");
    return scripts.front();
}

// The folder's file that the script's `name` leads to, as the runtime finds packed files:
// ignoring case. The script is text in the ANSI code page, the folder's names UTF-8.
std::string fileNamed(const std::string& folder, const std::string& scriptPath, const Command& load,
                      const std::vector<std::string>& names) {
    // The conversion has to come before the comparison, or names with letters outside ASCII would
    // not match.
    const std::string file = textFromCodePage(load.file);
    std::vector<std::string> found;
    std::copy_if(names.begin(), names.end(), std::back_inserter(found),
                 [&](const std::string& n) { return equalsIgnoringCase(n, file); });
    const std::string where =
        scriptPath + ": line " + std::to_string(load.line) + " loads \"" + file + "\"";
    // A name with a folder part, such as "sounds/bell.wav", cannot match a plain file name of the
    // folder, so the message then adds the reason.
    if (found.empty())
        throw BindError(
            where + ", which " + folder + " does not hold" +
            (fileNamePart(file) == file ? "" : ": a book packs only the files of its own folder"));
    // On a file system that respects case, "Bell.wav" and "bell.wav" can lie side by side, and a
    // search ignoring case could not tell them apart.
    if (found.size() > 1)
        throw BindError(where + ", and " + folder + " holds " + listed(found) +
                        ", which differ only in case: keep one");
    // The check is made on the folder's spelling, because that is the name stored in the book,
    // whatever the script's line looks like.
    if (!isEntryName(found.front()))
        throw BindError(where + ": " + kNameRule + "; rename the file and the script's line");
    return found.front();
}

// Ignores case like the lookup above, so a file loaded by several lines is read and stored once.
bool packed(const BookPlan& plan, const std::string& name) {
    return std::any_of(plan.files.begin(), plan.files.end(),
                       [&](const PackedFile& f) { return equalsIgnoringCase(f.name, name); });
}

// Must count exactly what writePackedBook writes: the header, for each file its entry line, its
// bytes and one newline, and the end. A file of 1000 bytes with an entry line of 20 adds 1021.
std::uint64_t packedSize(const BookPlan& plan) {
    std::uint64_t size = std::string(packedBookHeader).size() + std::string(packedBookEnd).size();
    for (const PackedFile& f : plan.files)
        size += packedEntryLine(f.name, f.bytes.size()).size() + f.bytes.size() + 1;
    return size;
}

} // namespace

BookPlan planBook(const std::string& folder, const std::vector<std::string>& names,
                  const std::function<Bytes(const std::string& name)>& read) {
    const std::string script = findScript(folder, names);
    const std::string scriptPath = pathInFolder(folder, script);
    if (!isEntryName(script))
        throw BindError(scriptPath + ": " + kNameRule + "; rename the script");
    BookPlan plan;
    plan.files.push_back({script, read(script)});
    // This reference points into plan.files and is good only until the next push_back, which may
    // move the elements. The parsing below is its last use.
    const Bytes& text = plan.files.front().bytes;
    std::vector<Command> commands;
    std::string error;
    if (!parseScript(std::string(text.begin(), text.end()), commands, error))
        throw BindError(scriptPath + ": " + textFromCodePage(error));
    for (const Command& c : commands) {
        if (c.file.empty())
            continue;
        // Such a file stays outside the book and is not looked for here. It is only listed with
        // its line, for the caller to report.
        if (isAbsolutePath(c.file)) {
            plan.notPacked.push_back("line " + std::to_string(c.line) + " loads " +
                                     textFromCodePage(c.file));
            continue;
        }
        // A relative name is either found or refused by an exception, so no line's file is passed
        // over in silence.
        const std::string name = fileNamed(folder, scriptPath, c, names);
        if (!packed(plan, name))
            plan.files.push_back({name, read(name)});
    }
    // What remains are the folder's files that no line of the script loads.
    for (const std::string& name : names)
        if (!packed(plan, name))
            plan.leftOut.push_back(name);
    plan.size = packedSize(plan);
    // A book of exactly the limit is still accepted. The shift by 20 turns bytes into MB for the
    // message, 67108864 into 64 for example.
    if (plan.size > maxBookBytes)
        throw BindError("the book of " + folder + " would take " + std::to_string(plan.size) +
                        " bytes; VL60.EXE reads books of at most " +
                        std::to_string(maxBookBytes >> 20) + " MB");
    return plan;
}

// The entry line gives the size of the contents alone, without the newline that follows them. The
// stream has to be binary: if newlines were translated, contents would no longer match their
// stated sizes.
void writePackedBook(const BookPlan& plan, std::ostream& out) {
    out << packedBookHeader;
    for (const PackedFile& f : plan.files) {
        out << packedEntryLine(f.name, f.bytes.size());
        out.write(reinterpret_cast<const char*>(f.bytes.data()),
                  static_cast<std::streamsize>(f.bytes.size()));
        out << '\n';
    }
    out << packedBookEnd;
}

BookPlan packBook(const std::string& folder, const std::string& output) {
    const std::vector<std::string> names = filesInFolder(folder);
    BookPlan plan = planBook(folder, names, [&](const std::string& name) {
        return readWholeFile(pathInFolder(folder, name));
    });
    // Only files that go into the book are compared. An earlier output lying in the same folder is
    // not one of them unless the script loads it, so it may be replaced.
    for (const PackedFile& f : plan.files)
        if (sameFile(output, pathInFolder(folder, f.name)))
            throw BindError("the output " + output + " would overwrite an input");
    replaceFile(output, [&](std::ostream& out) { writePackedBook(plan, out); });
    return plan;
}

} // namespace bookbind
