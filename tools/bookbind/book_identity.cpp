/*
 * Changes and describes the icon and version resources in a list of resources held in memory. A
 * version resource is parsed into a tree of nodes, altered there and written back whole, while
 * icons are exchanged as a set, the images together with the group that lists them. New icon
 * resources are appended at the end of the list, with no sorting here. Requests that cannot be met
 * are refused with a BindError.
 */
#include "book_identity.hpp"

#include "bind_error.hpp"
#include "icon_group.hpp"
#include "text_encoding.hpp"
#include "text_util.h"

#include <algorithm>
#include <sstream>

namespace bookbind {

namespace {

// Each char is widened by itself, which is right for ASCII only. The keys passed in are all ASCII
// literals.
std::u16string ascii16(const char* text) {
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// Callers skip texts that were not given, so an empty one here was asked for and is refused. The
// key serves only to name the text in the message.
std::u16string versionTextValue(const std::string& key, const std::string& text) {
    if (text.empty())
        throw BindError("the " + key + " text is empty");
    const std::optional<std::u16string> utf16 = utf16FromUtf8(text);
    if (!utf16)
        throw BindError("the " + key + " text is not valid UTF-8");
    return *utf16;
}

void changeVersionBlock(VersionNode& root, const VersionChanges& changes) {
    // The number is kept in two forms, binary in the fixed block and as text in two strings, and
    // they are set together so that they cannot disagree.
    if (changes.number) {
        setFixedVersion(root, *changes.number);
        const std::string text = versionNumberText(*changes.number);
        for (const char* key : {"FileVersion", "ProductVersion"})
            setVersionText(root, ascii16(key), versionTextValue(key, text));
    }
    std::optional<std::string> internalName;
    if (changes.fileName) {
        // "story.exe" gives "story". If nothing is left without the extension, the whole name is
        // used, because an empty text would be refused.
        internalName = withoutExtension(*changes.fileName);
        if (internalName->empty())
            internalName = changes.fileName;
    }
    // The table points at the optionals, so internalName has to be settled before the loop reads
    // it. A text that was not given leaves the launcher's own in place.
    const std::pair<const char*, const std::optional<std::string>*> texts[] = {
        {"ProductName", &changes.product},         {"CompanyName", &changes.company},
        {"FileDescription", &changes.description}, {"LegalCopyright", &changes.copyright},
        {"InternalName", &internalName},           {"OriginalFilename", &changes.fileName}};
    for (const auto& [key, text] : texts)
        if (*text)
            setVersionText(root, ascii16(key), versionTextValue(key, **text));
}

std::string quoted(const std::u16string& text) {
    return "\"" + utf8FromUtf16(text) + "\"";
}

// With a bit count of 0 the entry's colour count is used, if it has one. Otherwise 4 bits give "16
// colours", 8 give "256 colours" and 24 give "24-bit colour".
std::string colours(const IconGroupEntry& e) {
    if (e.bitCount == 0)
        return e.colourCount ? std::to_string(e.colourCount) + " colours" : "colours not given";
    if (e.bitCount <= 8)
        return std::to_string(1u << e.bitCount) + " colours";
    return std::to_string(e.bitCount) + "-bit colour";
}

// A label and the blanks that line its value up with the others.
std::string labelled(const std::string& label, std::size_t width) {
    // At width 19, "version:" is followed by 11 blanks. A label that fills the width or exceeds it
    // still gets one blank, so that the value never touches it.
    return label + std::string(label.size() < width ? width - label.size() : 1, ' ');
}

void describeIconGroup(std::ostringstream& text, const Resource& group,
                       const std::vector<Resource>& resources) {
    const std::vector<IconGroupEntry> entries = readIconGroup(group.data);
    text << labelled("icon " + resourceIdText(group.name) + ":", 19) << entries.size()
         << " images\n";
    for (const IconGroupEntry& e : entries) {
        // A group holds only the numbers of its images, so the image is looked up in the whole
        // list. One that is not there is described as missing instead of ending the description.
        const auto image = std::find_if(resources.begin(), resources.end(), [&](const Resource& r) {
            return isType(r, kIconType) && !r.name.isName && r.name.number == e.id;
        });
        // Icon entries keep each side in a single byte, where 0 stands for 256.
        text << labelled("  icon " + std::to_string(e.id) + ":", 19) << (e.width ? e.width : 256)
             << "x" << (e.height ? e.height : 256) << ", " << colours(e) << ", "
             << (image == resources.end() ? std::string("missing")
                                          : std::to_string(image->data.size()) + " bytes")
             << "\n";
    }
}

void describeVersion(std::ostringstream& text, const Resource& version) {
    text << labelled("version:", 19);
    // A version block that cannot be read is not fatal here: the message takes the place of the
    // values, on the line whose label is already written, and the description goes on.
    try {
        const VersionNode root = readVersionBlock(version.data);
        const std::optional<VersionNumber> file = fixedVersion(root, false);
        const std::optional<VersionNumber> product = fixedVersion(root, true);
        if (file && product)
            text << "file " << versionNumberText(*file) << ", product "
                 << versionNumberText(*product) << "\n";
        else
            text << "no version numbers\n";
        std::u16string table;
        // The heading is written when the table differs from that of the text before, so texts of
        // one table share a heading only if they come one after another.
        for (const VersionText& t : versionTexts(root)) {
            if (t.table != table)
                text << "texts " << utf8FromUtf16(t.table) << ":\n";
            table = t.table;
            text << labelled("  " + utf8FromUtf16(t.key), 19) << quoted(t.text) << "\n";
        }
    } catch (const BindError& e) {
        text << e.what() << "\n";
    }
}

} // namespace

void replaceIcon(std::vector<Resource>& resources, const std::vector<IconImage>& images) {
    auto group = resources.end();
    // Looks for the group that comes first by resourceBefore, which need not be the first one in
    // the list.
    for (auto r = resources.begin(); r != resources.end(); ++r)
        if (isType(*r, kGroupIconType) && (group == resources.end() || resourceBefore(*r, *group)))
            group = r;
    if (group == resources.end())
        throw BindError("the launcher has no icon to replace");
    // Name and language are copied now because the erase below invalidates the iterator.
    const ResourceId name = group->name;
    const std::uint16_t language = group->language;
    resources.erase(std::remove_if(resources.begin(), resources.end(),
                                   [](const Resource& r) {
                                       return isType(r, kIconType) || isType(r, kGroupIconType);
                                   }),
                    resources.end());
    std::vector<IconGroupEntry> entries;
    for (const IconImage& image : images) {
        // The same number goes into the group's entry and onto the image resource, since it is
        // their only link: the third image is 3 in both. Whatever id the image's entry had before
        // is overwritten.
        const auto id = static_cast<std::uint16_t>(entries.size() + 1);
        entries.push_back(image.entry);
        entries.back().id = id;
        resources.push_back({{false, kIconType, {}}, {false, id, {}}, language, 0, image.data});
    }
    // The group is written last, when its entries are complete.
    resources.push_back({{false, kGroupIconType, {}}, name, language, 0, writeIconGroup(entries)});
}

void changeVersion(std::vector<Resource>& resources, const VersionChanges& changes) {
    // With nothing to change, the version data keeps its exact bytes instead of being parsed and
    // written again.
    if (!changes.any())
        return;
    bool found = false;
    // There may be several version resources, for instance one for each language, and all of them
    // get the same changes.
    for (Resource& r : resources)
        if (isType(r, kVersionType)) {
            VersionNode root = readVersionBlock(r.data);
            changeVersionBlock(root, changes);
            r.data = writeVersionBlock(root);
            found = true;
        }
    if (!found)
        throw BindError("the launcher has no version resource to change");
}

std::string describeIdentity(const std::vector<Resource>& resources) {
    std::ostringstream text;
    bool icon = false, version = false;
    for (const Resource& r : resources) {
        if (isType(r, kGroupIconType)) {
            describeIconGroup(text, r, resources);
            icon = true;
        } else if (isType(r, kVersionType)) {
            describeVersion(text, r);
            version = true;
        }
    }
    // The blanks in these two literals match the width of 19 used for the labels above.
    if (!icon)
        text << "icon:              none\n";
    if (!version)
        text << "version:           none\n";
    return text.str();
}

} // namespace bookbind
