// What a compiled book shows of itself on Windows: the icon of its file and
// the version texts of its properties. The launcher brings its own; a book
// may bring others.
#pragma once

#include "icon_file.hpp"
#include "resource_directory.hpp"
#include "version_block.hpp"

#include <optional>
#include <string>
#include <vector>

namespace bookbind {

// Version texts are UTF-8.
struct VersionChanges {
    std::optional<std::string> product;     // ProductName
    std::optional<std::string> company;     // CompanyName
    std::optional<std::string> description; // FileDescription
    std::optional<std::string> copyright;   // LegalCopyright
    // The compiled book's own file name: InternalName without its extension,
    // OriginalFilename with it, in place of the runtime's that the launcher
    // names.
    std::optional<std::string> fileName;
    // The fixed file and product version numbers, and the FileVersion and
    // ProductVersion texts.
    std::optional<VersionNumber> number;

    bool any() const {
        return product || company || description || copyright || fileName || number;
    }
};

struct IdentityChanges {
    std::optional<std::string> iconFile;
    VersionChanges version;

    bool any() const { return iconFile || version.any(); }
};

// Puts the icon file's images in place of the launcher's icon: every image
// and group goes, and a group of the first one's name and language lists the
// new images, numbered from 1.
void replaceIcon(std::vector<Resource>& resources, const std::vector<IconImage>& images);

// Sets the texts and numbers `changes` names in every version resource.
void changeVersion(std::vector<Resource>& resources, const VersionChanges& changes);

// Each icon group's images and each version resource's numbers and texts.
std::string describeIdentity(const std::vector<Resource>& resources);

} // namespace bookbind
