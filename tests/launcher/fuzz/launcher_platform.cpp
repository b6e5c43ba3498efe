// Definitions of the system calls the launcher's objects make: on this machine nothing else
// defines them, so every call reaches these. Each writes into the caller's buffer directly and
// no further than the size it is given, so that AddressSanitizer sees the launcher's buffers.
#include "launcher_platform.h"

#include "command_line.h"
#include "messages.h"
#include "own_path.h"
#include "resource_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string.h>

// The one machine every call below works on: the fuzz target fills in the answers before the run,
// the calls log what the launcher asked, and the checks read that log afterwards.
LauncherPlatform platform;

namespace {

// Only its address counts: GetModuleHandleA hands it out and GetProcAddress expects it back.
char kernelImage;
HMODULE const kernel = reinterpret_cast<HMODULE>(&kernelImage);
// Registry handles: one distinct address for each key opened in a run.
char keyImages[16];
// Stands outside platform, so ResetPlatform has to clear it separately.
DWORD lastError = 0;

const char kRegistryKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VL60.EXE";
// In the order of platform.resources: FindResourceA uses one index for both.
const char* const kResourceNames[kResourceCount] = {RES_FLAGS, RES_SPAWN_PATH, RES_ALT_PATH};

// A character beyond Latin-1 that converts to a look-alike instead of '?'. The converted path then
// looks whole but names another file, for example 0x0142 turned into 'l'.
struct BestFit {
    WCHAR wide;
    char ansi;
};
const BestFit kBestFits[] = {{0x0104, 'A'}, {0x0105, 'a'}, {0x0141, 'L'}, {0x0142, 'l'},
                             {0x017B, 'Z'}, {0x017C, 'z'}, {0x2019, '\''}};

// Below 0x100 the code is the byte, so 0xE9 stays 0xE9; anything else is a look-alike or '?'. One
// character gives one byte, whatever platform.doubleByte says.
char AnsiChar(WCHAR c) {
    if (c < 0x100)
        return static_cast<char>(c);
    for (const BestFit& fit : kBestFits) {
        if (fit.wide == c)
            return fit.ansi;
    }
    return '?';
}

// A text the launcher hands over: it must end within its buffer, of at most buffer bytes.
std::string TextIn(const char* text, size_t buffer, const char* what) {
    // An expectation does not return by itself, so the null test after it keeps strnlen from a
    // null pointer.
    EXPECT_NE(text, nullptr) << what;
    if (!text)
        return "";
    // Reads no more than buffer bytes even when the terminator is missing. With a buffer of 256, a
    // length of 255 passes and 256 is a failure.
    const size_t length = strnlen(text, buffer);
    EXPECT_LT(length, buffer) << what << " does not end within its buffer";
    return std::string(text, length);
}

// The loop goes on only while both characters match, so a terminator in a means that b ends there
// too; a mere prefix compares as different.
bool SameIgnoringCase(const char* a, const char* b) {
    for (; UpperChar(*a) == UpperChar(*b); ++a, ++b) {
        if (!*a)
            return true;
    }
    return false;
}

// The conversion calls' contract: with no room given, the length the text needs; else each
// character converted, and 0 when the room runs out before the text does.
template <typename From, typename To, typename Convert>
INT Converted(const From* text, size_t count, To* out, INT size, Convert convert) {
    if (size == 0)
        return static_cast<INT>(count);
    for (size_t i = 0; i < count; ++i) {
        // The characters that fit are already written when this fails: 5 characters into room for
        // 4 leave four in out and give 0. The terminator gets in only if count includes it.
        if (i == static_cast<size_t>(size)) {
            lastError = ERROR_INSUFFICIENT_BUFFER;
            return 0;
        }
        out[i] = convert(text[i]);
    }
    return static_cast<INT>(count);
}

// GetModuleFileName's contract: a path that fits comes with its terminator and the result is its
// length; one that does not is cut as the system cuts it, and the result is size.
template <typename Char>
DWORD ModulePath(HMODULE module, bool fails, const std::basic_string<Char>& path, Char* out,
                 DWORD size, DWORD largest) {
    EXPECT_EQ(module, platform.instance);
    EXPECT_LE(size, largest) << "more than its path buffer";
    if (fails || size == 0)
        return 0;
    // Strictly less, to leave room for the terminator: a size of 260 takes at most 259 characters.
    const bool fits = path.size() < size;
    // A path of 300 characters with a size of 260 is cut to 259 and a terminator, or to 260 and
    // none. Both return 260, so the result alone does not tell whether out is terminated.
    const DWORD copied = fits                                     ? static_cast<DWORD>(path.size())
                         : platform.pathCut == Cut::kUnterminated ? size
                                                                  : size - 1;
    std::copy(path.begin(), path.begin() + copied, out);
    if (copied < size)
        out[copied] = 0;
    if (fits)
        return copied;
    lastError = ERROR_INSUFFICIENT_BUFFER;
    return size;
}

// A profile call's answer: the value, or the default, cut to size - 1 characters.
INT ProfileValue(const ProfileAnswer& answer, const std::string& fallback, LPSTR out, UINT size) {
    // Zero must not get here: size is unsigned, and size - 1 below would wrap to a huge length.
    EXPECT_GT(size, 0u);
    EXPECT_LE(size, static_cast<UINT>(kPathSize)) << "more than any of its path buffers";
    const std::string& text = answer.present ? answer.value : fallback;
    const size_t length = std::min<size_t>(text.size(), size - 1);
    memcpy(out, text.data(), length);
    // The terminator is left out only when a present value fills the room. With a size of 260 and
    // a value of 300 characters, 259 are copied, out[259] keeps its old byte and the result is
    // 259. A shorter value is terminated even if marked unterminated.
    if (!(answer.present && answer.unterminated && length == size - 1))
        out[length] = '\0';
    return static_cast<INT>(length);
}

// A handle is the address of its entry in platform.resources, so comparing addresses both finds
// the entry and shows up a handle from elsewhere, null included.
Resource* ResourceOf(const void* handle) {
    for (Resource& resource : platform.resources) {
        if (handle == &resource)
            return &resource;
    }
    ADD_FAILURE() << "a resource handle that FindResourceA did not give";
    return nullptr;
}

bool IsPathResource(const Resource* resource) {
    return resource != &platform.resources[kFlagsResource];
}

} // namespace

// The block is exactly as long as the data and gets no terminator, so AddressSanitizer reports a
// read one byte past it. Empty data still gives a pointer that is not null, and LockResource can
// succeed on it.
void Resource::set(const std::string& data) {
    bytes.reset(new char[data.size()]);
    memcpy(bytes.get(), data.data(), data.size());
    size = static_cast<DWORD>(data.size());
}

// As with LoadStringA, limit counts the terminator: a limit of 10 gives at most 9 characters. An
// unknown id gives an empty text. The fuzz target's checks call this too, so they expect the same
// cut the launcher got.
std::string LauncherPlatform::loaded(UINT id, int limit) const {
    const auto found = strings.find(id);
    if (found == strings.end() || limit <= 0)
        return "";
    return found->second.substr(0, static_cast<size_t>(limit - 1));
}

void ResetPlatform() {
    // Has to come before the assignment, which throws the set of open keys away.
    EXPECT_TRUE(platform.openKeys.empty()) << "a registry key left open";
    platform = LauncherPlatform();
    // Puts back the strings an earlier input replaced or erased, so that one input's outcome does
    // not depend on the one before.
    for (size_t i = 0; i < kLauncherStringCount; ++i)
        platform.strings[kLauncherStrings[i].id] = kLauncherStrings[i].text;
    platform.startup.cb = sizeof platform.startup;
    lastError = 0;
}

std::string AnsiOf(const WideText& wide) {
    std::string ansi;
    for (WCHAR c : wide)
        ansi += AnsiChar(c);
    return ansi;
}

// Stricter than what AnsiOf can convert: 0x0142 becomes 'l' there but is not spellable, since the
// result would be another name. An empty text is spellable.
bool Spellable(const WideText& wide) {
    return std::all_of(wide.begin(), wide.end(), [](WCHAR c) { return c < 0x100; });
}

// Besides a to z it takes the Latin-1 letters 0xE0 to 0xFE, whose capitals lie 0x20 lower: 0xE9
// becomes 0xC9. 0xF7 is the division sign, and 0xFF has no capital in Latin-1, so both stay.
char UpperChar(char c) {
    const BYTE b = static_cast<BYTE>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
        return static_cast<char>(b - 0x20);
    return c;
}

DWORD WINAPI GetLastError() {
    return lastError;
}

void WINAPI SetLastError(DWORD error) {
    lastError = error;
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR out, DWORD size) {
    return ModulePath(module, platform.ansiFails, platform.ansiPath, out, size, kPathSize);
}

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR out, DWORD size) {
    return ModulePath(module, platform.unicodeFails, platform.unicodePath, out, size,
                      kLongPathSize);
}

// Past MAX_PATH a path reaches the system only behind the long-path prefix, and its short form
// comes back behind it too.
DWORD WINAPI GetShortPathNameW(LPCWSTR path, LPWSTR out, DWORD size) {
    const WideText prefix = kLongPathPrefix;
    const WideText& own = platform.unicodePath;
    const WideText asked = path;
    const bool prefixed = asked == prefix + own;
    // Tested first in the conditions below, so that own[1] and own[2] are read only in a path long
    // enough to have them.
    const bool lengthy = own.size() >= MAX_PATH;
    EXPECT_TRUE(prefixed || asked == own) << "the short form of another path";
    // The prefix must be there exactly when the path is long and starts with a drive: required for
    // a path of 300 characters on D:\, wrong for one of 100, and wrong for a long one on a network
    // share.
    EXPECT_EQ(prefixed, lengthy && own[1] == ':' && own[2] == '\\')
        << "the long-path prefix where it does not belong, or none where it does";
    EXPECT_LE(size, static_cast<DWORD>(kPathSize));
    // Such a path, long but not on a drive, is refused whatever short form the input gives.
    if (lengthy && !prefixed) {
        lastError = ERROR_FILENAME_EXCED_RANGE;
        return 0;
    }
    // The prefix counts against size too, so a short form that would fit alone can be too long
    // behind it.
    const WideText answer = (prefixed ? prefix : WideText()) + platform.shortPath;
    if (platform.shortFails)
        return 0;
    // The result must exceed size to say that the buffer is too small, even where shortTooLong is
    // set and the answer is short: a size of 260 and an answer of 20 characters give 261. Nothing
    // is written to out.
    if (platform.shortTooLong || answer.size() >= size)
        return static_cast<DWORD>(std::max<size_t>(size, answer.size()) + 1);
    std::copy(answer.begin(), answer.end(), out);
    out[answer.size()] = 0;
    return static_cast<DWORD>(answer.size());
}

HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
    EXPECT_TRUE(name && SameIgnoringCase(name, "KERNEL32.DLL")) << "a module other than kernel32";
    return kernel;
}

// Null stands for a system that lacks the call. Both pointers lead to the definitions above, so
// calls through them meet the same checks. Another call the launcher looks up by name has to be
// added here, or the run fails.
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
    EXPECT_EQ(module, kernel);
    const std::string wanted = TextIn(name, kPathSize, "a call's name");
    if (wanted == "GetModuleFileNameW")
        return platform.hasModuleFileNameW ? reinterpret_cast<FARPROC>(GetModuleFileNameW)
                                           : nullptr;
    if (wanted == "GetShortPathNameW")
        return platform.hasShortPathNameW ? reinterpret_cast<FARPROC>(GetShortPathNameW) : nullptr;
    ADD_FAILURE() << "looked up " << wanted;
    return nullptr;
}

INT WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR ansi, INT length, LPWSTR out,
                               INT size) {
    EXPECT_EQ(codePage, static_cast<UINT>(CP_ACP));
    EXPECT_EQ(flags, 0u);
    // A negative length means a terminated text, and its terminator is converted and counted too:
    // "C:\A" counts 5. Otherwise exactly length bytes are taken, with no terminator added.
    const size_t count =
        length < 0 ? TextIn(ansi, kPathSize, "a path to convert").size() + 1 : length;
    // By way of BYTE, because a signed char 0xE9 would widen to 0xFFE9.
    return Converted(ansi, count, out, size, [](char c) { return WCHAR(BYTE(c)); });
}

INT WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, INT length, LPSTR out,
                               INT size, LPCSTR defaultChar, LPBOOL usedDefault) {
    EXPECT_EQ(codePage, static_cast<UINT>(CP_ACP));
    EXPECT_EQ(flags, 0u);
    // No flag is asked for, so the result does not tell the launcher that a character became '?'
    // or a look-alike.
    EXPECT_EQ(defaultChar, nullptr);
    EXPECT_EQ(usedDefault, nullptr);
    size_t count = length;
    if (length < 0) {
        count = 0;
        // The bound comes before the read, so a wide text without its terminator is not followed
        // past kLongPathSize.
        while (count < kLongPathSize && wide[count])
            ++count;
        EXPECT_LT(count, kLongPathSize) << "a wide path past its buffer";
        ++count;
    }
    return Converted(wide, count, out, size, AnsiChar);
}

// The lead bytes of code page 932, and only when the input turns them on; 0xA0 to 0xDF are single
// bytes there. The fuzz target's own scan of the command line uses this too.
bool LeadByte(char c) {
    const BYTE b = static_cast<BYTE>(c);
    return platform.doubleByte && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC));
}

BOOL WINAPI IsDBCSLeadByte(BYTE b) {
    return LeadByte(static_cast<char>(b));
}

LPSTR WINAPI CharUpperA(LPSTR text) {
    // The real call takes a single character in place of the pointer when the value is no more
    // than 0xFFFF; the loop below would read from that address.
    EXPECT_GT(reinterpret_cast<UINT_PTR>(text), 0xFFFFu) << "a character, not a text";
    // Called for its check alone: the text must end within its buffer before the loop runs to the
    // terminator.
    TextIn(text, kPathSize, "a text to upper-case");
    for (char* p = text; *p; ++p)
        *p = UpperChar(*p);
    return text;
}

INT WINAPI lstrlenA(LPCSTR text) {
    return text ? static_cast<INT>(strlen(text)) : 0;
}

LPSTR WINAPI lstrcpyA(LPSTR to, LPCSTR from) {
    return strcpy(to, from);
}

// Copies at most count - 1 characters and always terminates when count is above 0: a count of 1
// gives an empty text, and 0 writes nothing.
LPSTR WINAPI lstrcpynA(LPSTR to, LPCSTR from, INT count) {
    char* p = to;
    for (; count > 1 && *from; --count)
        *p++ = *from++;
    if (count > 0)
        *p = '\0';
    return to;
}

INT WINAPI lstrcmpiA(LPCSTR a, LPCSTR b) {
    for (; UpperChar(*a) == UpperChar(*b); ++a, ++b) {
        if (!*a)
            return 0;
    }
    // Compared as unsigned bytes, so that accented letters sort after Z rather than before A where
    // char is signed.
    return static_cast<BYTE>(UpperChar(*a)) < static_cast<BYTE>(UpperChar(*b)) ? -1 : 1;
}

// The launcher's one use passes one text after the format: the caption's base name. A format
// that takes anything else reads what was never passed.
INT WINAPIV wsprintfA(LPSTR out, LPCSTR format, ...) {
    // WINAPIV functions receive their arguments by the Microsoft convention, which the compiler's
    // ordinary va_list need not match.
    __builtin_ms_va_list arguments;
    __builtin_ms_va_start(arguments, format);
    const std::string text = TextIn(format, kCaptionSize, "wsprintfA's format");
    bool taken = false;
    // The call is given no size, so nothing here stops at the end of out: the launcher must have
    // made sure that format and name fit.
    char* p = out;
    for (const char* f = text.c_str(); *f; ++f) {
        if (*f != '%') {
            *p++ = *f;
            continue;
        }
        if (*++f == '%') {
            *p++ = '%';
            continue;
        }
        const bool left = *f == '-';
        if (left)
            ++f;
        while (*f == '0' || *f == '#')
            ++f;
        size_t width = 0;
        for (; *f >= '0' && *f <= '9'; ++f)
            width = width * 10 + (*f - '0');
        // The largest size_t stands for no precision, so the minimum below takes the whole name.
        // "%.3s" sets 3, and a point without digits sets 0.
        size_t precision = static_cast<size_t>(-1);
        if (*f == '.') {
            precision = 0;
            for (++f; *f >= '0' && *f <= '9'; ++f)
                precision = precision * 10 + (*f - '0');
        }
        const bool wide = *f == 'l' || *f == 'w';
        if (wide || *f == 'h')
            ++f;
        // Needed before strchr, which also finds the terminator of its set: a '%' at the end would
        // otherwise count as a type letter. Leaving the loop also keeps ++f from stepping past the
        // format's end.
        if (!*f)
            break;
        // An unknown letter takes no argument and is copied without its '%': "100%y" comes out as
        // "100y".
        if (!strchr("cCdiuxXsS", *f)) {
            *p++ = *f;
            continue;
        }
        // Tested before the argument is fetched: a second "%s", a number or a wide text would read
        // something that was not passed.
        if (taken || *f != 's' || wide) {
            ADD_FAILURE() << "the format \"" << text << "\" takes more than the one text passed";
            break;
        }
        taken = true;
        const char* name = __builtin_va_arg(arguments, const char*);
        // With "TOUR", "%8s" has length 4 and padding 4 and puts four blanks before the name,
        // "%-8s" puts them after it, and "%.2s" gives "TO". A name longer than the width is not
        // cut.
        const size_t length = std::min(strlen(name), precision);
        const size_t padding = width > length ? width - length : 0;
        if (!left)
            p = static_cast<char*>(memset(p, ' ', padding)) + padding;
        p = static_cast<char*>(memcpy(p, name, length)) + length;
        if (left)
            p = static_cast<char*>(memset(p, ' ', padding)) + padding;
    }
    __builtin_ms_va_end(arguments);
    *p = '\0';
    return static_cast<INT>(p - out);
}

INT WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR out, INT limit) {
    EXPECT_EQ(instance, platform.instance);
    EXPECT_GT(limit, 0);
    EXPECT_LE(limit, kPathSize) << "string " << id << ": more than any of its text buffers";
    const std::string text = platform.loaded(id, limit);
    // Text is at most limit - 1 characters, so the terminator copied with it still fits.
    memcpy(out, text.c_str(), text.size() + 1);
    return static_cast<INT>(text.size());
}

INT WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(style, static_cast<UINT>(MB_OK | MB_ICONERROR));
    // Only logged, nothing is shown. The fuzz target then wants exactly one entry for a failed
    // launch and none for a successful one.
    platform.messages.push_back(
        {TextIn(text, 256, "the message"), TextIn(caption, kCaptionSize, "the caption")});
    return IDOK;
}

HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    EXPECT_EQ(module, platform.instance);
    EXPECT_EQ(type, RT_RCDATA);
    // A numeric id would be a small number instead of an address, and TextIn would read from it.
    EXPECT_FALSE(IS_INTRESOURCE(name));
    const std::string wanted = TextIn(name, kPathSize, "a resource name");
    for (int i = 0; i < kResourceCount; ++i) {
        if (!SameIgnoringCase(wanted.c_str(), kResourceNames[i]))
            continue;
        // The entry's address serves as the handle through LoadResource and LockResource. Each of
        // these calls that fails notes in resourceFailure the message it calls for, and the fuzz
        // target holds the launcher's message to the last one noted.
        Resource& resource = platform.resources[i];
        if (resource.state != Resource::kMissing)
            return reinterpret_cast<HRSRC>(&resource);
        // As the launcher's messages have it: a missing flags resource counts as corrupt.
        platform.resourceFailure =
            i == kFlagsResource ? IDS_CORRUPT_RESOURCE : IDS_MISSING_RESOURCE;
        return nullptr;
    }
    ADD_FAILURE() << "looked for the resource " << wanted;
    return nullptr;
}

HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC found) {
    EXPECT_EQ(module, platform.instance);
    Resource* resource = ResourceOf(found);
    if (!resource || resource->state == Resource::kUnloadable) {
        platform.resourceFailure = IDS_CORRUPT_RESOURCE;
        return nullptr;
    }
    return reinterpret_cast<HGLOBAL>(resource);
}

LPVOID WINAPI LockResource(HGLOBAL loaded) {
    Resource* resource = ResourceOf(loaded);
    if (!resource || resource->state == Resource::kUnlockable) {
        platform.resourceFailure = IDS_CANNOT_LOCK;
        return nullptr;
    }
    // The launcher gets the block itself, not a copy, so a read past SizeofResource's answer is
    // seen at once.
    return resource->bytes.get();
}

DWORD WINAPI SizeofResource(HMODULE module, HRSRC found) {
    EXPECT_EQ(module, platform.instance);
    Resource* resource = ResourceOf(found);
    if (!resource)
        return 0;
    // A path resource needs its flag word.
    if (IsPathResource(resource) && resource->size < 4)
        platform.resourceFailure = IDS_CORRUPT_RESOURCE;
    // The true size comes back even when it is too small: for a path resource of 3 bytes the call
    // succeeds, and the launcher has to reject the resource itself.
    return resource->size;
}

INT WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR out,
                                    UINT size, LPCSTR file) {
    // The number of earlier reads picks the answer: the first read gets the runtime directory, the
    // second the load information. Launcher code that swaps the two reads would get each other's
    // values.
    const size_t call = platform.settingsReads.size();
    platform.settingsReads.push_back({TextIn(section, kPathSize, "a settings section"),
                                      TextIn(key, kPathSize, "a settings key"),
                                      TextIn(file, kPathSize, "the settings file")});
    EXPECT_LT(call, 2u) << "the settings file read a third time";
    const ProfileAnswer none;
    return ProfileValue(call < 2 ? platform.settings[call] : none,
                        TextIn(fallback, kPathSize, "a default"), out, size);
}

INT WINAPI GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR fallback, LPSTR out, UINT size) {
    platform.associationReads.push_back({TextIn(section, kPathSize, "a win.ini section"),
                                         TextIn(key, kPathSize, "a win.ini key"), ""});
    // The entry has just been added, so the first read makes the size 1.
    EXPECT_EQ(platform.associationReads.size(), 1u) << "win.ini read twice";
    return ProfileValue(platform.association, TextIn(fallback, kPathSize, "a default"), out, size);
}

LONG WINAPI RegOpenKeyA(HKEY root, LPCSTR subKey, PHKEY key) {
    EXPECT_EQ(root, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(TextIn(subKey, kPathSize, "a registry key"), kRegistryKey);
    // A failed open leaves *key alone and adds nothing to openKeys, so there is nothing to close.
    if (platform.registry.openResult != ERROR_SUCCESS)
        return platform.registry.openResult;
    // Sixteen addresses are there to give out; the remainder below keeps the index within them
    // even past this check.
    EXPECT_LT(platform.keysOpened, sizeof keyImages) << "keys opened again and again";
    *key = reinterpret_cast<HKEY>(&keyImages[platform.keysOpened++ % sizeof keyImages]);
    platform.openKeys.insert(*key);
    return ERROR_SUCCESS;
}

LONG WINAPI RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR out, PLONG size) {
    EXPECT_TRUE(platform.openKeys.count(key)) << "a key that is not open";
    EXPECT_EQ(subKey, nullptr) << "the default value of a sub-key";
    EXPECT_NE(size, nullptr);
    const RegistryAnswer& answer = platform.registry;
    if (answer.queryResult != ERROR_SUCCESS)
        return answer.queryResult;
    EXPECT_GT(*size, 0);
    EXPECT_LE(*size, kPathSize) << "more than its path buffer";
    // The size reported covers the terminator only if one is stored: a value of 5 characters
    // counts 6 with it and 5 without.
    const std::string stored = answer.value + (answer.terminated ? std::string(1, '\0') : "");
    // Saved first, because *size is both the room given and the length returned, and the next line
    // overwrites it.
    const LONG room = *size;
    *size = static_cast<LONG>(stored.size());
    if (stored.size() > static_cast<size_t>(room)) {
        // What the buffer holds then is undefined: here as much of the value as fits.
        memcpy(out, stored.data(), room);
        return ERROR_MORE_DATA;
    }
    // A value as long as the room still succeeds: 260 bytes stored without a terminator fill a
    // buffer of 260 and leave none in it.
    memcpy(out, stored.data(), stored.size());
    return ERROR_SUCCESS;
}

LONG WINAPI RegCloseKey(HKEY key) {
    // Taking the key out of the set makes a second close fail here, and what remains in the set
    // after the run is a leak.
    EXPECT_EQ(platform.openKeys.erase(key), 1u) << "closed a key that is not open";
    return ERROR_SUCCESS;
}

HFILE WINAPI OpenFile(LPCSTR path, OFSTRUCT* info, UINT style) {
    EXPECT_EQ(style, static_cast<UINT>(OF_EXIST));
    EXPECT_NE(info, nullptr);
    const std::string name = TextIn(path, kPathSize, "a file to test");
    // Each call takes the next bit of filesFound, lowest first: a value of 2 means that only the
    // second place searched holds the file. The name does not influence the answer.
    const UINT call = platform.openFileCalls++;
    EXPECT_LT(call, 3u) << "more places tried than the search has";
    memset(info, 0, sizeof *info);
    info->cBytes = sizeof *info;
    // The field holds OFS_MAXPATHNAME characters, so a longer name arrives cut in it.
    lstrcpynA(info->szPathName, name.c_str(), OFS_MAXPATHNAME);
    if (call < 8 && (platform.filesFound >> call & 1))
        return 1;
    info->nErrCode = ERROR_FILE_NOT_FOUND;
    return HFILE_ERROR;
}

UINT WINAPI GetWindowsDirectoryA(LPSTR out, UINT size) {
    EXPECT_LE(size, static_cast<UINT>(kPathSize));
    if (platform.windowsFails)
        return 0;
    const std::string& folder = platform.windowsDirectory;
    // Too small a buffer gets the size needed, terminator included, and stays unwritten: a folder
    // of 260 characters with a size of 260 gives 261.
    if (folder.size() >= size)
        return static_cast<UINT>(folder.size() + 1);
    memcpy(out, folder.c_str(), folder.size() + 1);
    return static_cast<UINT>(folder.size());
}

DWORD WINAPI GetShortPathNameA(LPCSTR path, LPSTR out, DWORD size) {
    std::string answer = TextIn(path, kPathSize, "a path to shorten");
    EXPECT_LE(size, static_cast<DWORD>(kPathSize));
    switch (platform.shortNames) {
    case ShortNames::kFail:
        return 0;
    case ShortNames::kSame:
        break;
    case ShortNames::kUpperCase:
        for (char& c : answer)
            c = UpperChar(c);
        break;
    case ShortNames::kTooLong:
        // Says that the buffer is too small without writing to it, however short the path is.
        return size + 1;
    case ShortNames::kFixed:
        answer = platform.fixedShortName;
        break;
    }
    // A fixed or unchanged name can be too long as well; the result is then the room it needs, not
    // its length.
    if (answer.size() >= size)
        return static_cast<DWORD>(answer.size() + 1);
    memcpy(out, answer.c_str(), answer.size() + 1);
    return static_cast<DWORD>(answer.size());
}

VOID WINAPI GetStartupInfoA(LPSTARTUPINFOA startup) {
    *startup = platform.startup;
}

BOOL WINAPI CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES process,
                           LPSECURITY_ATTRIBUTES thread, BOOL inherit, DWORD flags,
                           LPVOID environment, LPCSTR folder, LPSTARTUPINFOA startup,
                           LPPROCESS_INFORMATION information) {
    // Without an application name the system takes the program from the start of the command line,
    // which is why a program path with blanks needs its quotes.
    EXPECT_EQ(application, nullptr);
    EXPECT_EQ(process, nullptr);
    EXPECT_EQ(thread, nullptr);
    EXPECT_FALSE(inherit);
    EXPECT_EQ(flags, static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(environment, nullptr);
    EXPECT_EQ(folder, nullptr);
    // Compared byte for byte with what GetStartupInfoA hands out, so the launcher must pass that
    // record on unchanged.
    EXPECT_TRUE(startup && memcmp(startup, &platform.startup, sizeof *startup) == 0)
        << "start-up information other than the launcher's own";
    EXPECT_NE(information, nullptr);
    const size_t call = platform.processes.size();
    // Each attempt takes the next answer, 0 meaning that the program starts. Once the list is used
    // up every further attempt finds no file, so a launcher that goes on trying does not succeed
    // by chance.
    const DWORD error =
        call < platform.processErrors.size() ? platform.processErrors[call] : ERROR_FILE_NOT_FOUND;
    // Logged before the error is returned, so that the command lines of failed attempts are
    // checked too.
    platform.processes.push_back(
        {TextIn(commandLine, kCommandLineSize, "the command line"), error == 0});
    if (error) {
        lastError = error;
        return FALSE;
    }
    information->hProcess = reinterpret_cast<HANDLE>(0x100);
    information->hThread = reinterpret_cast<HANDLE>(0x104);
    information->dwProcessId = 0x200;
    information->dwThreadId = 0x204;
    return TRUE;
}
