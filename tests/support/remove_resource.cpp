// Removes one resource (language 1033) from an executable, to make damaged
// launchers. Usage: remove_resource FILE TYPE NAME, where TYPE and NAME are
// numbers (10 is RCDATA) or names.
//
// Wine's UpdateResourceA cannot delete a resource that the file already holds
// (it puts it back when the update is written), so the file's resources are
// all rewritten: every one but the removed one is copied back.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const WORD kLanguage = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// A resource type or name: a number or a string, as the resource calls take it.
struct Id {
    WORD number = 0;
    std::string text;

    explicit Id(LPCSTR id) {
        if (IS_INTRESOURCE(id))
            number = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(id));
        else
            text = id;
    }
    LPCSTR get() const { return text.empty() ? MAKEINTRESOURCEA(number) : text.c_str(); }
    bool operator==(const Id& other) const {
        return text.empty() ? other.text.empty() && number == other.number
                            : lstrcmpiA(text.c_str(), other.text.c_str()) == 0;
    }
};

struct Resource {
    Id type;
    Id name;
    WORD language;
    std::vector<char> data;
};

struct Reader {
    HMODULE module;
    std::vector<Resource> resources;
    bool failed = false;
};

// A number names a resource by id, anything else by name.
LPCSTR parseId(const char* text) {
    char* end;
    const unsigned long id = std::strtoul(text, &end, 10);
    if (*text && !*end && id <= 0xFFFF)
        return MAKEINTRESOURCEA(id);
    return text;
}

BOOL CALLBACK onLanguage(HMODULE module, LPCSTR type, LPCSTR name, WORD language,
                         LONG_PTR context) {
    Reader& reader = *reinterpret_cast<Reader*>(context);
    HRSRC found = FindResourceExA(module, type, name, language);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    if (!bytes) {
        reader.failed = true;
        return FALSE;
    }
    reader.resources.push_back({Id(type), Id(name), language,
                                std::vector<char>(bytes, bytes + SizeofResource(module, found))});
    return TRUE;
}

BOOL CALLBACK onName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR context) {
    return EnumResourceLanguagesA(module, type, name, onLanguage, context);
}

BOOL CALLBACK onType(HMODULE module, LPSTR type, LONG_PTR context) {
    return EnumResourceNamesA(module, type, onName, context);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: remove_resource FILE TYPE NAME\n");
        return 2;
    }
    Reader reader{LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE), {}};
    if (!reader.module) {
        std::fprintf(stderr, "remove_resource: cannot open %s (error %lu)\n", argv[1],
                     GetLastError());
        return 1;
    }
    EnumResourceTypesA(reader.module, onType, reinterpret_cast<LONG_PTR>(&reader));
    FreeLibrary(reader.module);
    if (reader.failed) {
        std::fprintf(stderr, "remove_resource: cannot read the resources of %s\n", argv[1]);
        return 1;
    }

    const Id type(parseId(argv[2]));
    const Id name(parseId(argv[3]));
    HANDLE update = BeginUpdateResourceA(argv[1], TRUE);
    if (!update) {
        std::fprintf(stderr, "remove_resource: cannot update %s (error %lu)\n", argv[1],
                     GetLastError());
        return 1;
    }
    bool removed = false;
    for (Resource& r : reader.resources) {
        if (r.type == type && r.name == name && r.language == kLanguage) {
            removed = true;
            continue;
        }
        if (!UpdateResourceA(update, r.type.get(), r.name.get(), r.language, r.data.data(),
                             static_cast<DWORD>(r.data.size()))) {
            std::fprintf(stderr, "remove_resource: cannot copy a resource (error %lu)\n",
                         GetLastError());
            EndUpdateResourceA(update, TRUE);
            return 1;
        }
    }
    if (!removed) {
        std::fprintf(stderr, "remove_resource: %s has no resource %s %s\n", argv[1], argv[2],
                     argv[3]);
        EndUpdateResourceA(update, TRUE);
        return 1;
    }
    if (!EndUpdateResourceA(update, FALSE)) {
        std::fprintf(stderr, "remove_resource: cannot rewrite %s (error %lu)\n", argv[1],
                     GetLastError());
        return 1;
    }
    return 0;
}
