/*
 * Judges a program file from its first bytes, its length and its name, and answers with a verdict:
 * whether it starts, the error if not, and its kind in words. JudgeProgramFile reads up to 64 KB
 * and hands them to JudgeImage, which sorts by signature: no MZ goes by extension, PE goes through
 * header, section and processor checks, and the rest counts as 16-bit Windows or DOS. No state is
 * kept between calls, and each check of a length comes before the reads that depend on it.
 */
#include "program_image.h"

#include "own_path.h"
#include "system_call.h"

namespace {

// Enough for any image's headers and section table.
constexpr size_t kHeadLimit = 65536;

constexpr size_t kNewHeaderOffset = 0x3C;
constexpr size_t kFileHeaderSize = 20;
constexpr size_t kSectionHeaderSize = 40;
constexpr WORD kPe32Magic = 0x10B;
constexpr WORD kPe32PlusMagic = 0x20B;

// Headers store numbers low byte first; reading byte by byte also works at odd addresses. The
// bytes 0B 01 give 0x10B.
WORD Word(const unsigned char* p) {
    return static_cast<WORD>(p[0] | p[1] << 8);
}

DWORD Dword(const unsigned char* p) {
    // The upper half is widened before the shift, which would otherwise run into the sign bit of
    // an int.
    return Word(p) | static_cast<DWORD>(Word(p + 2)) << 16;
}

// The name's last dot and what follows it, when no folder follows it.
bool HasExtension(const char* fileName, const char* extension) {
    const char* dot = nullptr;
    for (const char* p = fileName; *p; ++p) {
        if (*p == '.')
            dot = p;
        else if (*p == '\\')
            dot = nullptr;
    }
    return dot && lstrcmpiA(dot, extension) == 0;
}

// The length is passed because the PE signature contains zero bytes. The caller must have checked
// that this many bytes are there.
bool HasSignature(const unsigned char* at, const char* signature, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        if (at[i] != static_cast<unsigned char>(signature[i]))
            return false;
    }
    return true;
}

ImageVerdict Starts(const Text& kind) {
    return {true, ERROR_SUCCESS, kind};
}

ImageVerdict Fails(DWORD error, const Text& kind) {
    return {false, error, kind};
}

// DOS and 16-bit Windows programs run on the DOS and 16-bit support of 32-bit Windows; 64-bit
// Windows has none.
ImageVerdict Legacy(const Text& kind, bool windows64) {
    if (windows64)
        return Fails(ERROR_BAD_EXE_FORMAT, kind + ", which 64-bit Windows does not run");
    return Starts(kind);
}

// Without the MZ signature only the name tells what the file is meant to be.
ImageVerdict JudgeHeaderless(const char* fileName, bool windows64) {
    if (HasExtension(fileName, ".bat") || HasExtension(fileName, ".cmd"))
        return Starts("a batch file, run by the command interpreter");
    if (HasExtension(fileName, ".com") || HasExtension(fileName, ".pif"))
        return Legacy("a DOS program", windows64);
    return Fails(ERROR_BAD_EXE_FORMAT, "not a program: it has no program header");
}

bool SectionsInFile(const unsigned char* table, WORD sections, unsigned long long fileSize) {
    for (WORD i = 0; i < sections; ++i) {
        const unsigned char* section = table + i * kSectionHeaderSize;
        unsigned long long rawSize = Dword(section + 16);
        unsigned long long rawOffset = Dword(section + 20);
        // A section without raw data takes no room in the file, so its offset is not checked. The
        // sum is made in 64 bits: 0xFFFFFE00 + 0x400 would wrap to 0x200 in 32 and pass.
        if (rawSize != 0 && rawOffset + rawSize > fileSize)
            return false;
    }
    return true;
}

ImageVerdict JudgeMachine(WORD machine, WORD magic, bool windows64) {
    if (machine == IMAGE_FILE_MACHINE_I386 && magic == kPe32Magic)
        return Starts("a 32-bit Windows program");
    if (machine == IMAGE_FILE_MACHINE_AMD64 && magic == kPe32PlusMagic) {
        if (windows64)
            return Starts("a 64-bit Windows program");
        return Fails(ERROR_EXE_MACHINE_TYPE_MISMATCH,
                     "a 64-bit Windows program, which 32-bit Windows does not run");
    }
    // Reached when a known processor comes with the wrong magic, such as AMD64 with 0x10B.
    if (machine == IMAGE_FILE_MACHINE_I386 || machine == IMAGE_FILE_MACHINE_AMD64)
        return Fails(ERROR_BAD_EXE_FORMAT, "a damaged Windows program: its header does not "
                                           "match its processor");
    return Fails(ERROR_EXE_MACHINE_TYPE_MISMATCH,
                 "a Windows program for another processor (machine 0x" + Hex(machine, 4) + ")");
}

ImageVerdict JudgePortable(const unsigned char* head, size_t headSize, size_t peOffset,
                           unsigned long long fileSize, bool windows64) {
    // The four signature bytes are skipped. The caller has made sure that the whole file header
    // lies within head.
    const unsigned char* fileHeader = head + peOffset + 4;
    WORD machine = Word(fileHeader);
    WORD sections = Word(fileHeader + 2);
    WORD optionalSize = Word(fileHeader + 16);
    WORD characteristics = Word(fileHeader + 18);
    size_t optional = peOffset + 4 + kFileHeaderSize;
    size_t table = optional + optionalSize;
    // The optional header must at least hold its magic, and the section table must lie within the
    // bytes read, since SectionsInFile does no such check. With the PE header at 128, an optional
    // size of 224 and 3 sections, the table starts at 376 and ends at 496.
    if (optionalSize < 2 || table + sections * kSectionHeaderSize > headSize)
        return Fails(ERROR_BAD_EXE_FORMAT, "a damaged Windows program: its headers are cut short");
    if (!SectionsInFile(head + table, sections, fileSize))
        return Fails(ERROR_BAD_EXE_FORMAT,
                     "a damaged Windows program: its sections run past the end of the file");
    // Tested before the executable mark, which DLLs normally carry too.
    if (characteristics & IMAGE_FILE_DLL)
        return Fails(ERROR_BAD_EXE_FORMAT, "a DLL, not a program");
    if (!(characteristics & IMAGE_FILE_EXECUTABLE_IMAGE))
        return Fails(ERROR_BAD_EXE_FORMAT, "a Windows image that is not marked as a program");
    return JudgeMachine(machine, Word(head + optional), windows64);
}

} // namespace

ImageVerdict JudgeImage(const unsigned char* head, size_t headSize, unsigned long long fileSize,
                        const char* fileName, bool windows64) {
    // An empty or one-byte file is also judged by its name.
    if (headSize < 2 || head[0] != 'M' || head[1] != 'Z')
        return JudgeHeaderless(fileName, windows64);
    // Zero stands for no newer header, also when the file ends before the field; an MZ file then
    // counts as a DOS program.
    size_t newHeader = headSize >= kNewHeaderOffset + 4 ? Dword(head + kNewHeaderOffset) : 0;
    bool inHead = newHeader != 0 && newHeader < headSize;
    // inHead comes first so that the subtraction cannot go below zero. A PE header needs 24 bytes
    // here, the signature and the file header.
    if (inHead && headSize - newHeader >= 4 + kFileHeaderSize &&
        HasSignature(head + newHeader, "PE\0\0", 4))
        return JudgePortable(head, headSize, newHeader, fileSize, windows64);
    if (inHead && headSize - newHeader >= 2 && HasSignature(head + newHeader, "NE", 2))
        return Legacy("a 16-bit Windows program", windows64);
    return Legacy("a DOS program", windows64);
}

ImageVerdict JudgeProgramFile(const char* path, bool windows64) {
    // Opened as CreateProcessA opens it: others may read it meanwhile, not write it.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return Fails(error, "a file that cannot be opened");
    }
    DWORD high = 0;
    DWORD low = GetFileSize(file, &high);
    unsigned long long fileSize = static_cast<unsigned long long>(high) << 32 | low;
    // A 1 MB file has only its first 65536 bytes read, while the section check still uses the full
    // length.
    DWORD headSize = fileSize < kHeadLimit ? static_cast<DWORD>(fileSize) : kHeadLimit;
    Text head;
    DWORD read = 0;
    // An empty file skips the read and leaves the count at 0.
    BOOL ok = headSize == 0 || ReadFile(file, head.Buffer(headSize), headSize, &read, nullptr);
    // Taken before CloseHandle, which may change the last error.
    DWORD error = GetLastError();
    CloseHandle(file);
    if (!ok)
        return Fails(error, "a file that cannot be read");
    // The count actually read is passed, not the count asked for, so the checks cover only bytes
    // that came from the file.
    return JudgeImage(reinterpret_cast<const unsigned char*>(head.c_str()), read, fileSize, path,
                      windows64);
}

bool Windows64() {
#if defined(_WIN64)
    // A 64-bit build can run only on 64-bit Windows.
    return true;
#else
    const auto isWow64 = SYSTEM_CALL(IsWow64Process);
    BOOL wow64 = FALSE;
    // A 32-bit process is under WOW64 only on 64-bit Windows. If the call is absent or fails, the
    // answer is false.
    return isWow64 && isWow64(GetCurrentProcess(), &wow64) && wow64;
#endif
}
