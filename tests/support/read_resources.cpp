// Reads a program's icon and version texts back the way Windows does, for
// the tests of the book binder. Usage: read_resources FILE FOLDER KEY...
// FILE and FOLDER may be named in any script: the command line is read in
// UTF-16 and the files are opened through the wide calls.
//
// Prints, one per line:
//   group NAME COUNT              the first group icon, as Explorer takes it
//   entry W H COLOURS PLANES BITS BYTES ID
//   icon ID BYTES DRAWABLE        DRAWABLE: 1 when CreateIconFromResourceEx
//                                 makes an icon of it; the image is written
//                                 to FOLDER\iconID.bin
//   best32 ID                     the image Windows picks for 32x32
//   fixed FILEMS FILELS PRODUCTMS PRODUCTLS     (hexadecimal)
//   translation LANGUAGE CODEPAGE               (hexadecimal)
//   text KEY HEX                  the ANSI text VerQueryValueA gives, or
//   text KEY none
//   wtext KEY HEX                 the UTF-16 text VerQueryValueW gives (its
//   wtext KEY none                code units as little-endian bytes)
//   rcdata NAME FLAGS NAMEHEX     a path resource as FindResourceA finds it:
//                                 its flag word and program name, or
//   rcdata NAME none              (also for ZZZVLBFlags, with its size only)
//   string ID HEX                 a launcher text as LoadStringA gives it, or
//   string ID none
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct FirstGroup {
    std::string name;
    bool found = false;
};

BOOL CALLBACK onGroup(HMODULE, LPCSTR, LPSTR name, LONG_PTR context) {
    FirstGroup& first = *reinterpret_cast<FirstGroup*>(context);
    first.name = IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name))
                                      : std::string(name);
    first.found = true;
    return FALSE;
}

// The resource's bytes and size, or null.
const BYTE* load(HMODULE module, LPCSTR name, LPCSTR type, DWORD& size) {
    HRSRC found = FindResourceA(module, name, type);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    size = found ? SizeofResource(module, found) : 0;
    return loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
}

bool writeFile(const std::wstring& path, const BYTE* data, DWORD size) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, data, size, &written, nullptr) && written == size;
    CloseHandle(file);
    return ok;
}

bool readIcons(HMODULE module, const std::wstring& folder) {
    FirstGroup first;
    EnumResourceNamesA(module, RT_GROUP_ICON, onGroup, reinterpret_cast<LONG_PTR>(&first));
    if (!first.found) {
        std::printf("group none 0\n");
        return true;
    }
    DWORD size = 0;
    const BYTE* group = load(module, first.name.c_str(), RT_GROUP_ICON, size);
    if (!group || size < 6)
        return false;
    const WORD count = *reinterpret_cast<const WORD*>(group + 4);
    std::printf("group %s %u\n", first.name.c_str(), count);
    for (WORD i = 0; i < count && 6u + 14u * (i + 1u) <= size; ++i) {
        const BYTE* e = group + 6 + 14 * i;
        const WORD planes = *reinterpret_cast<const WORD*>(e + 4);
        const WORD bits = *reinterpret_cast<const WORD*>(e + 6);
        const DWORD bytes = *reinterpret_cast<const DWORD*>(e + 8);
        const WORD id = *reinterpret_cast<const WORD*>(e + 12);
        std::printf("entry %u %u %u %u %u %lu %u\n", e[0], e[1], e[2], planes, bits,
                    static_cast<unsigned long>(bytes), id);
        DWORD imageSize = 0;
        const BYTE* image = load(module, MAKEINTRESOURCEA(id), RT_ICON, imageSize);
        if (!image) {
            std::printf("icon %u missing 0\n", id);
            continue;
        }
        HICON icon = CreateIconFromResourceEx(const_cast<BYTE*>(image), imageSize, TRUE, 0x00030000,
                                              0, 0, LR_DEFAULTCOLOR);
        std::printf("icon %u %lu %d\n", id, static_cast<unsigned long>(imageSize), icon != nullptr);
        if (icon)
            DestroyIcon(icon);
        if (!writeFile(folder + L"\\icon" + std::to_wstring(id) + L".bin", image, imageSize))
            return false;
    }
    std::printf("best32 %d\n", LookupIconIdFromDirectoryEx(const_cast<BYTE*>(group), TRUE, 32, 32,
                                                           LR_DEFAULTCOLOR));
    return true;
}

void printHex(const char* text, UINT length) {
    for (UINT i = 0; i < length && text[i]; ++i)
        std::printf("%02x", static_cast<unsigned char>(text[i]));
}

// What the launcher reads of its own resources: the path resources and
// flags it finds by name, and the texts of the ids it loads.
void readLauncherResources(HMODULE module) {
    const struct {
        const char* name;
        bool path;
    } rcdata[] = {{"ZZZVLBSPAWNPATH", true}, {"ZZZVLBALTPATH", true}, {"ZZZVLBFlags", false}};
    for (const auto& [name, path] : rcdata) {
        DWORD size = 0;
        const BYTE* data = load(module, name, RT_RCDATA, size);
        std::printf("rcdata %s ", name);
        if (!data)
            std::printf("none");
        else if (size < 4 || !path)
            std::printf("%lu", static_cast<unsigned long>(size));
        else {
            std::printf("%08lx ", *reinterpret_cast<const DWORD*>(data));
            for (DWORD i = 4; i < size && data[i]; ++i)
                std::printf("%02x", data[i]);
        }
        std::printf("\n");
    }
    const UINT ranges[][2] = {{1, 7}, {101, 117}, {200, 203}};
    for (const auto& range : ranges)
        for (UINT id = range[0]; id <= range[1]; ++id) {
            char text[512];
            const int length = LoadStringA(module, id, text, sizeof text);
            std::printf("string %u ", id);
            if (length > 0)
                printHex(text, static_cast<UINT>(length));
            else
                std::printf("none");
            std::printf("\n");
        }
}

// A key of the command line as the A and the W queries take it.
std::string ansi(const wchar_t* text) {
    char out[256] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, out, sizeof out - 1, nullptr, nullptr);
    return out;
}

bool readVersion(const wchar_t* file, int keyCount, wchar_t** keys) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &handle);
    if (size == 0) {
        std::printf("fixed none\n");
        return true;
    }
    std::string block(size, '\0');
    if (!GetFileVersionInfoW(file, 0, size, &block[0]))
        return false;
    void* value = nullptr;
    UINT length = 0;
    if (VerQueryValueA(&block[0], "\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const VS_FIXEDFILEINFO& fixed = *static_cast<VS_FIXEDFILEINFO*>(value);
        std::printf("fixed %08lx %08lx %08lx %08lx\n", fixed.dwFileVersionMS, fixed.dwFileVersionLS,
                    fixed.dwProductVersionMS, fixed.dwProductVersionLS);
    }
    if (!VerQueryValueA(&block[0], "\\VarFileInfo\\Translation", &value, &length) || length < 4)
        return false;
    const WORD language = static_cast<WORD*>(value)[0];
    const WORD codePage = static_cast<WORD*>(value)[1];
    std::printf("translation %04x %04x\n", language, codePage);
    for (int i = 0; i < keyCount; ++i) {
        const std::string key = ansi(keys[i]);
        char path[256];
        std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", language, codePage,
                      key.c_str());
        std::printf("text %s ", key.c_str());
        if (VerQueryValueA(&block[0], path, &value, &length))
            printHex(static_cast<const char*>(value), length);
        else
            std::printf("none");
        std::printf("\nwtext %s ", key.c_str());
        wchar_t widePath[256];
        std::swprintf(widePath, sizeof widePath / sizeof *widePath,
                      L"\\StringFileInfo\\%04x%04x\\%ls", language, codePage, keys[i]);
        if (VerQueryValueW(&block[0], widePath, &value, &length)) {
            const wchar_t* text = static_cast<const wchar_t*>(value);
            for (UINT c = 0; c < length && text[c]; ++c)
                std::printf("%02x%02x", text[c] & 0xFF, text[c] >> 8);
        } else {
            std::printf("none");
        }
        std::printf("\n");
    }
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: read_resources FILE FOLDER KEY...\n");
        return 2;
    }
    HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) {
        std::fprintf(stderr, "read_resources: cannot open %ls (error %lu)\n", argv[1],
                     GetLastError());
        return 1;
    }
    const bool icons = readIcons(module, argv[2]);
    if (icons)
        readLauncherResources(module);
    FreeLibrary(module);
    if (!icons || !readVersion(argv[1], argc - 3, argv + 3)) {
        std::fprintf(stderr, "read_resources: cannot read the resources of %ls\n", argv[1]);
        return 1;
    }
    return 0;
}
