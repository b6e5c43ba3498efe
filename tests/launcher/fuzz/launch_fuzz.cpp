// The input is a machine the launcher starts on: its own path as the ANSI and the Unicode calls
// give it (or a system without the Unicode ones), its three RCDATA resources and string table,
// the registry value, which places of the settings search hold a file, the Windows directory,
// the short names, the settings-file and win.ini values, its start-up information, what each
// process creation answers, and the command tail. BookLaunchMain runs once on it.
//
// Besides crashes, a run fails when the exit code is not 0, 1 or 2, or 0 without a started
// program, or a message with it; when 1 or 2 comes without exactly one message box, or with a
// text that is not the string of an id that goes with that code, or a caption other than the
// launcher's caption rules make of its own path; when an internal error is not the one the last
// failed resource call calls for; when a command line is not a program path the launch plan
// names, a blank, the own path the launch sequence used in double quotes, a blank and the tail
// exactly; when a program is started after another one was, a registry key is left open, or a
// value is read from other places than the launcher's; or when the start-up code's scan of a
// whole command line gives another tail than the line past its program name.
//
// The input's layout (make_seeds.py writes it):
//   options  bits 0-1: 0 Windows 95 (the ANSI path call only), 1 NT, 2 NT without
//            GetShortPathNameW, 3 NT whose GetModuleFileNameW fails; bit 2: GetModuleFileNameA
//            fails; bit 3: a path too long for its buffer is cut without its terminator
//            (Windows XP); bit 4: the tail is the start-up code's scan of a whole command
//            line; bits 5-6: the short form of the own path is given, fails, is the long path
//            again, or is too long; bit 7: a double-byte code page (932's lead bytes)
//   byte     GetShortPathNameA: fails, the path itself, upper-cased, too long, a fixed text
//   text     the own path: ANSI on Windows 95, else wide
//   text     the own path's short form (wide); text  GetShortPathNameA's fixed text
//   3 times  ZZZVLBFlags, ZZZVLBSPAWNPATH, ZZZVLBALTPATH: state byte (present, missing,
//            unloadable, unlockable) and bytes
//   byte n   n % 9 strings: id byte (an index into the launcher's table, else the id itself),
//            kind byte (0 missing, else replaced), text
//   bytes    RegOpenKeyA's answer, RegQueryValueA's (fails, with or without a terminator), text
//   byte     which OpenFile calls find their file; byte, text  the Windows directory (as it
//            is, given, failing)
//   3 times  the runtime directory, the load information, the file association: kind byte
//            (absent, a value, a value cut without its terminator), text
//   dword, word  start-up flags and show state
//   byte n   n % 9 process creations: 0 starts, else an error
//   text     the tail, or the whole command line
// A text is a header byte h, h & 0x7F bytes, and with h & 0x80 a word: as many more of its last
// byte. In a wide text a byte below 0xF0 is that character, 0xF0 to 0xFE one of a few characters
// beyond Latin-1 (and a terminator, a backslash), and 0xFF takes the next word as the character.
#include "buffers.h"
#include "command_tail.h"
#include "launch_sequence.h"
#include "launcher_platform.h"
#include "messages.h"
#include "own_path.h"
#include "resource_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <stdint.h>

namespace {

class Input {
  public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    BYTE byte() { return at_ < size_ ? data_[at_++] : 0; }
    WORD word() { return static_cast<WORD>(byte() | byte() << 8); }
    DWORD dword() { return word() | static_cast<DWORD>(word()) << 16; }
    std::string text() {
        const BYTE header = byte();
        std::string text;
        for (int i = 0; i < (header & 0x7F) && at_ < size_; ++i)
            text += static_cast<char>(byte());
        if (header & 0x80)
            text.append(word(), text.empty() ? 'A' : text.back());
        return text;
    }
    WideText wideText() {
        const BYTE header = byte();
        WideText text;
        for (int i = 0; i < (header & 0x7F) && at_ < size_; ++i)
            text += wideLetter(byte());
        if (header & 0x80)
            text.append(word(), text.empty() ? u'A' : text.back());
        return text.substr(0, text.find(WCHAR(0)));
    }

  private:
    WCHAR wideLetter(BYTE b) {
        // Cyrillic and Chinese letters, Polish ones with look-alikes, a typographic apostrophe,
        // the two halves of an emoji; and a Latin-1 letter, a terminator and a backslash.
        static const WCHAR others[] = {0x041A, 0x043D, 0x0438, 0x0433, 0x4E66,
                                       0x0105, 0x017C, 0x0104, 0x0142, 0x2019,
                                       0xD83C, 0xDFB5, 0x00E9, 0x0000, 0x005C};
        if (b < 0xF0)
            return b;
        return b == 0xFF ? word() : others[b - 0xF0];
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

std::string Terminated(const std::string& text) {
    return text.substr(0, text.find('\0'));
}

const DWORD kProcessErrors[] = {
    ERROR_FILE_NOT_FOUND,    ERROR_PATH_NOT_FOUND,      ERROR_INVALID_DRIVE, ERROR_ACCESS_DENIED,
    ERROR_NOT_ENOUGH_MEMORY, ERROR_OUTOFMEMORY,         ERROR_BAD_FORMAT,    ERROR_BAD_EXE_FORMAT,
    ERROR_SHARING_VIOLATION, ERROR_FILENAME_EXCED_RANGE};

// Reads the machine; the tail goes to tail, and commandLine holds it, or the whole line when the
// tail is the start-up code's scan of it (then *scanned).
void ReadMachine(Input& in, std::string* commandLine, const char** tail, bool* scanned) {
    const BYTE options = in.byte();
    const int system = options & 3;
    platform.ansiFails = options & 4;
    platform.pathCut = options & 8 ? Cut::kUnterminated : Cut::kTerminated;
    *scanned = options & 16;
    const int shortForm = options >> 5 & 3;
    platform.doubleByte = options & 128;
    platform.shortNames = static_cast<ShortNames>(in.byte() % 5);
    if (system == 0) {
        platform.ansiPath = Terminated(in.text());
    } else {
        platform.hasModuleFileNameW = true;
        platform.hasShortPathNameW = system != 2;
        platform.unicodeFails = system == 3;
        platform.unicodePath = in.wideText();
        platform.ansiPath = AnsiOf(platform.unicodePath);
    }
    platform.shortPath = in.wideText();
    platform.shortFails = shortForm == 1;
    if (shortForm == 2)
        platform.shortPath = platform.unicodePath;
    platform.shortTooLong = shortForm == 3;
    platform.fixedShortName = Terminated(in.text());

    for (Resource& resource : platform.resources) {
        resource.state = static_cast<Resource::State>(in.byte() % 4);
        resource.set(in.text());
    }
    for (int n = in.byte() % 9; n > 0; --n) {
        const BYTE pick = in.byte();
        const UINT id = pick < kLauncherStringCount ? kLauncherStrings[pick].id : pick;
        const bool replaced = in.byte() != 0;
        const std::string text = in.text();
        if (replaced)
            platform.strings[id] = text;
        else
            platform.strings.erase(id);
    }

    const BYTE open = in.byte() % 3;
    platform.registry.openResult = open == 0   ? ERROR_SUCCESS
                                   : open == 1 ? ERROR_FILE_NOT_FOUND
                                               : ERROR_ACCESS_DENIED;
    const BYTE query = in.byte() % 3;
    platform.registry.queryResult = query == 0 ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
    platform.registry.terminated = query != 2;
    platform.registry.value = in.text();
    platform.filesFound = in.byte();
    const BYTE windows = in.byte() % 3;
    const std::string folder = Terminated(in.text());
    if (windows == 1)
        platform.windowsDirectory = folder;
    platform.windowsFails = windows == 2;

    for (ProfileAnswer* answer :
         {&platform.settings[0], &platform.settings[1], &platform.association}) {
        const BYTE kind = in.byte() % 3;
        answer->present = kind != 0;
        answer->unterminated = kind == 2;
        answer->value = Terminated(in.text());
    }
    platform.startup.dwFlags = in.dword();
    platform.startup.wShowWindow = in.word();
    for (int n = in.byte() % 9; n > 0; --n) {
        const BYTE pick = in.byte();
        platform.processErrors.push_back(pick == 0 ? 0
                                         : pick == 0xFF
                                             ? in.dword()
                                             : kProcessErrors[pick % std::size(kProcessErrors)]);
    }

    *commandLine = Terminated(in.text());
    *tail = *scanned ? CommandTail(commandLine->c_str()) : commandLine->c_str();
}

// The start-up code's scan, written out again: past a program name in double quotes to just past
// its closing quote (a lead byte takes the byte after it, whatever it is), or past a bare one to
// its first blank or control character; then past the blanks and control characters after it.
std::string TailToExpect(const std::string& line) {
    size_t at = 0;
    if (!line.empty() && line[0] == '"') {
        for (++at; at < line.size() && line[at] != '"'; ++at) {
            if (LeadByte(line[at]) && at + 1 < line.size())
                ++at;
        }
        if (at < line.size())
            ++at;
    } else {
        while (at < line.size() && static_cast<BYTE>(line[at]) > ' ')
            ++at;
    }
    while (at < line.size() && static_cast<BYTE>(line[at]) <= ' ')
        ++at;
    return line.substr(at);
}

// What the launch sequence must make of its own path (own_path.h).
struct ExpectedOwnPath {
    OwnPathStatus status;
    std::string path;  // in the command lines
    std::string shown; // in captions
};

bool SpelledWithinTheLimit(const WideText& wide) {
    return Spellable(wide) && wide.size() < kOwnPathLimit;
}

ExpectedOwnPath OwnPathToExpect() {
    const LauncherPlatform& p = platform;
    // The ANSI call cuts a path of kOwnPathLimit characters or more.
    const bool cut = p.ansiPath.size() >= kOwnPathLimit;
    const bool unicode = p.hasModuleFileNameW && !p.unicodeFails && !p.unicodePath.empty() &&
                         p.unicodePath.size() < kLongPathSize;
    if (p.ansiFails || p.ansiPath.empty() || (cut && !unicode))
        return {kOwnPathUnreadable, "", ""};
    if (!cut && (!unicode || Spellable(p.unicodePath)))
        return {kOwnPathRead, p.ansiPath, p.ansiPath};
    // Captions take the book's own file name: from the ANSI path, or where that was cut, as the
    // code page spells it, '?' and all.
    const WideText name = p.unicodePath.substr(p.unicodePath.rfind(u'\\') + 1);
    ExpectedOwnPath expected{kOwnPathUnspellable, "", p.ansiPath};
    if (cut)
        expected = {kOwnPathTooLong, "", name.size() < kOwnPathLimit ? AnsiOf(name) : ""};
    // A path past MAX_PATH has a short form only on a drive, behind the long-path prefix.
    const WideText& path = p.unicodePath;
    const bool reachable = path.size() < MAX_PATH || (path[1] == ':' && path[2] == '\\');
    if (p.hasShortPathNameW && reachable && !p.shortFails && !p.shortTooLong &&
        !p.shortPath.empty() && p.shortPath.size() < static_cast<size_t>(kPathSize) &&
        SpelledWithinTheLimit(p.shortPath))
        expected = {kOwnPathRead, AnsiOf(p.shortPath), AnsiOf(p.shortPath)};
    // They keep the book's long file name where the code page spells it.
    if (SpelledWithinTheLimit(name))
        expected.shown = AnsiOf(name);
    return expected;
}

// A caption format takes the book's base name for its one "%s"; "%%" is a percent sign.
bool TakesTheName(const std::string& format) {
    int names = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (++i < format.size() && format[i] == 's')
            ++names;
        else if (i >= format.size() || format[i] != '%')
            return false;
    }
    return names <= 1;
}

std::string Formatted(const std::string& format, const std::string& name) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%')
            out += format[++i] == 's' ? name : "%";
        else
            out += format[i];
    }
    return out;
}

std::string CaptionToExpect(const std::string& shown) {
    const size_t limit = kCaptionSize - 1;
    std::string base = shown.substr(shown.rfind('\\') + 1).substr(0, limit);
    base = base.substr(0, base.find('.'));
    const std::string loaded = platform.loaded(IDS_CAPTION_FORMAT, kCaptionSize);
    const std::string format = Terminated(loaded);
    if (loaded.empty() || !TakesTheName(format))
        return base;
    if (format.size() + base.size() <= limit)
        return Formatted(format, base);
    // No room for the name: the placeholder goes, with the blank after it.
    std::string shortened = format;
    const size_t percent = shortened.find('%');
    if (percent != std::string::npos) {
        const size_t blank = shortened.find(' ', percent);
        shortened.erase(percent,
                        blank == std::string::npos ? std::string::npos : blank + 1 - percent);
    }
    return shortened.substr(0, limit);
}

// The program paths the launch plan can name: each path resource's name after the runtime
// directory, alone and after the launcher's drive; the file association's program; the load
// information's.
std::vector<std::string> ProgramPaths(const std::string& ownPath) {
    std::vector<std::string> heads = {"", ownPath.substr(0, 2)};
    const ProfileAnswer& setting = platform.settings[0];
    if (setting.present && !setting.value.empty()) {
        // Read with room for a backslash: at most kPathSize - 2 characters, cut at a comma.
        std::string folder = setting.value.substr(0, kPathSize - 2);
        const bool cut = setting.unterminated && folder.size() == kPathSize - 2;
        folder = folder.substr(0, folder.find(','));
        heads.push_back(!folder.empty() && folder.back() == '\\' ? folder : folder + "\\");
        // A cut without its terminator leaves the byte after it as it was: a terminator, or
        // the backslash an earlier run put there.
        if (cut)
            heads.push_back(folder + "\\");
    }
    std::vector<std::string> paths;
    for (int i = kSpawnResource; i <= kAltResource; ++i) {
        const Resource& resource = platform.resources[i];
        if (resource.size < 4)
            continue;
        const std::string name =
            Terminated(std::string(resource.bytes.get() + 4, resource.bytes.get() + resource.size));
        for (const std::string& head : heads)
            paths.push_back(head + name);
    }
    if (platform.association.present) {
        const std::string value = platform.association.value.substr(0, kTextLimit - 1);
        paths.push_back(value.substr(0, value.find('^')));
    }
    if (platform.settings[1].present)
        paths.push_back(platform.settings[1].value.substr(0, kTextLimit - 1));
    return paths;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A program path with a blank before its last character that is no blank goes in quotes, the
// blanks after it outside them; one that begins with a quote stays as it is.
std::string AsFirstToken(const std::string& program) {
    size_t end = program.size();
    while (end > 0 && IsBlank(program[end - 1]))
        --end;
    if (program.empty() || program[0] == '"' ||
        std::none_of(program.begin(), program.begin() + end, IsBlank))
        return program;
    return "\"" + program.substr(0, end) + "\"" + program.substr(end);
}

void CheckCommandLine(const std::string& line, const ExpectedOwnPath& own, const char* tail) {
    const std::string after = " \"" + own.path + "\" " + tail;
    ASSERT_GT(line.size(), after.size()) << "no program path before the own path: " << line;
    ASSERT_EQ(line.compare(line.size() - after.size(), after.size(), after), 0)
        << "the command line does not end in the own path and the tail: " << line;
    const std::string program = line.substr(0, line.size() - after.size());
    const std::vector<std::string> paths = ProgramPaths(own.path);
    EXPECT_TRUE(std::any_of(paths.begin(), paths.end(),
                            [&](const std::string& p) { return AsFirstToken(p) == program; }))
        << "a program path the launch plan does not name: " << program;
}

void CheckSettingsReads() {
    const std::vector<ProfileRead>& reads = platform.settingsReads;
    const ProfileRead expected[] = {
        {Terminated(platform.loaded(IDS_RUNTIME_SECTION, kTextLimit)),
         Terminated(platform.loaded(IDS_RUNTIME_KEY, kTextLimit)), ""},
        {Terminated(platform.loaded(IDS_LOAD_INFO_SECTION, kTextLimit)), "VL60", ""}};
    for (size_t i = 0; i < reads.size() && i < 2; ++i) {
        EXPECT_EQ(reads[i].section, expected[i].section) << "settings read " << i;
        EXPECT_EQ(reads[i].key, expected[i].key) << "settings read " << i;
        const std::string& file = reads[i].file;
        EXPECT_TRUE(file == "ORVA.INI" ||
                    (file.size() >= 9 && file.compare(file.size() - 9, 9, "\\ORVA.INI") == 0))
            << "a settings file named " << file;
        EXPECT_EQ(file, reads[0].file) << "the two settings read from different files";
    }
    for (const ProfileRead& read : platform.associationReads) {
        EXPECT_EQ(read.section, Terminated(platform.loaded(IDS_ASSOCIATION_SECTION, kTextLimit)));
        EXPECT_EQ(read.key, Terminated(platform.loaded(IDS_ASSOCIATION_KEY, kTextLimit)));
    }
}

// The message's text is the string of one of the ids that may go with the exit code.
bool MessageOf(const std::string& text, UINT first, UINT last) {
    for (UINT id = first; id <= last; ++id) {
        if (Terminated(platform.loaded(id, 255)) == text)
            return true;
    }
    return false;
}

void CheckOutcome(int exitCode, const ExpectedOwnPath& own, const char* tail) {
    const std::vector<Process>& processes = platform.processes;
    const std::vector<Message>& messages = platform.messages;
    for (const Process& process : processes)
        CheckCommandLine(process.commandLine, own, tail);
    for (size_t i = 0; i + 1 < processes.size(); ++i)
        EXPECT_FALSE(processes[i].started) << "started another program after one started";
    const bool started = !processes.empty() && processes.back().started;
    EXPECT_TRUE(platform.openKeys.empty()) << "a registry key left open";
    CheckSettingsReads();

    ASSERT_TRUE(exitCode >= 0 && exitCode <= 2) << "exit code " << exitCode;
    EXPECT_EQ(exitCode == 0, started && messages.empty())
        << "exit code " << exitCode << " after " << processes.size() << " process creations";
    const bool internal = own.status == kOwnPathUnreadable || platform.resourceFailure != 0;
    EXPECT_EQ(exitCode == 1, internal) << "exit code " << exitCode;
    if (exitCode == 0)
        return;
    ASSERT_EQ(messages.size(), 1u) << "exit code " << exitCode;
    const Message& message = messages[0];
    EXPECT_EQ(message.caption, CaptionToExpect(own.shown));
    if (own.status == kOwnPathUnreadable) {
        EXPECT_TRUE(MessageOf(message.text, IDS_NO_MODULE_NAME, IDS_NO_MODULE_NAME))
            << message.text;
    } else if (platform.resourceFailure) {
        EXPECT_TRUE(MessageOf(message.text, platform.resourceFailure, platform.resourceFailure))
            << message.text;
    } else if (own.status == kOwnPathUnspellable) {
        EXPECT_TRUE(processes.empty()) << "started with a path that names no file";
        EXPECT_TRUE(MessageOf(message.text, IDS_UNSPELLABLE_FOLDER, IDS_UNSPELLABLE_FOLDER))
            << message.text;
    } else if (own.status == kOwnPathTooLong) {
        EXPECT_TRUE(processes.empty()) << "started with a path that was cut";
        EXPECT_TRUE(MessageOf(message.text, IDS_FOLDER_PATH_TOO_LONG, IDS_FOLDER_PATH_TOO_LONG))
            << message.text;
    } else {
        EXPECT_TRUE(MessageOf(message.text, IDS_LAUNCH_NO_MEMORY, IDS_UNSPELLABLE_FOLDER))
            << message.text;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetPlatform();
    Input in(data, size);
    std::string commandLine;
    const char* tail;
    bool scanned;
    ReadMachine(in, &commandLine, &tail, &scanned);
    if (scanned)
        EXPECT_EQ(std::string(tail), TailToExpect(commandLine)) << "the tail of " << commandLine;
    const ExpectedOwnPath own = OwnPathToExpect();
    const int exitCode =
        BookLaunchMain(platform.instance, nullptr, tail, ShowValue(platform.startup));
    CheckOutcome(exitCode, own, tail);
    return 0;
}
