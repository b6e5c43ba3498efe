// The opt-in trace against the fake DirectSound: a line per call with the
// reason for each refusal, the stream service's events, and sinks that fail
// without changing anything the host sees.
#include "call_trace.h"
#include "exports.h"
#include "import_slot.h"
#include "library_fixture.h"
#include "project_version.h"
#include "real_call.h"
#include "refusal.h"

#include <functional>
#include <set>
#include <sstream>

namespace {

// Whether the next writes to the trace fail as on a full disk.
bool diskFull;
// What went to the debugger output.
std::vector<std::string> debugOutput;

// Stands in for WriteFile in the tests. While diskFull is set it reports failure the way Windows
// does, with FALSE, zero bytes written and ERROR_DISK_FULL as last error, and touches no file.
// That branch stores through written, so a caller must pass a count pointer there. Otherwise the
// call goes through to the real function unchanged.
BOOL WINAPI writeFileUnlessFull(HANDLE file, LPCVOID data, DWORD bytes, LPDWORD written,
                                LPOVERLAPPED overlapped) {
    // The static keeps the lookup of the real function to the first call.
    static const auto real = RealCall("kernel32.dll", WriteFile);
    if (diskFull) {
        *written = 0;
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return real(file, data, bytes, written, overlapped);
}

// Copies the text, since the pointer belongs to the caller. Each call becomes one entry, which
// lets DebugSendsLinesToTheDebuggerOutput check that a line arrives in one piece.
void WINAPI keepDebugString(LPCSTR text) {
    debugOutput.push_back(text);
}

} // namespace

IMPORT_SLOT(WriteFile, 20, writeFileUnlessFull)
IMPORT_SLOT(OutputDebugStringA, 4, keepDebugString)

namespace {

// Reads the whole file as raw bytes, so CR LF pairs survive for lines() to check. A file that
// cannot be opened gives the same empty string as an empty file.
std::string readFile(const std::string& path) {
    std::string text;
    // Sharing for writing is needed to open the trace while another handle still has it open for
    // writing; without it this open would fail with a sharing violation.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return text;
    char buffer[4096];
    DWORD read = 0;
    // A successful read of zero bytes is the end of the file. The buffer is not null-terminated,
    // so the append has to use the count.
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read)
        text.append(buffer, read);
    CloseHandle(file);
    return text;
}

// True for a folder as well as for a file, as both have attributes.
bool exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Device calls with the buffers' numbers taken out: two runs on one fake
// number their buffers on.
CallLog unnumbered(CallLog calls) {
    // The 6 is the length of "buffer": in "buffer12.Play" the dot is at 8, so two characters go
    // and "buffer.Play" is left. Calls that do not start with "buffer" or have no dot stay as they
    // are.
    for (std::string& call : calls) {
        const size_t dot = call.find('.');
        if (call.rfind("buffer", 0) == 0 && dot != std::string::npos)
            call.erase(6, dot - 6);
    }
    return calls;
}

// Resolves a name against the current folder at the time of the call; the file need not exist.
// Tests that change folder have to mind when they call this.
std::string fullPath(const std::string& name) {
    char path[MAX_PATH];
    GetFullPathNameA(name.c_str(), sizeof path, path, nullptr);
    return path;
}

// Fixture that starts every test with the trace going to a file of its own and reads that file
// back as lines. The lambdas in refusalCases and unwritableSinks are not members, so what they use
// of the fixture has to be public.
class Trace : public LibraryTest {
  public:
    using LibraryTest::files;
    using LibraryTest::sound;

    // Writes a PCM file with 4000 bytes of data and returns its path. The lost-buffer test relies
    // on that size in its expected lines.
    std::string loadable(const char* name) { return files.write(name, pcmWave(pattern(4000))); }

  protected:
    void SetUp() override {
        LibraryTest::SetUp();
        // diskFull is shared by all tests in this file, so it is cleared before the trace is
        // opened; left set, it would make the first trace writes fail.
        diskFull = false;
        traceFile = files.path("trace.txt");
        traceTo(traceFile);
    }
    void TearDown() override {
        // Tracing ends before its file is deleted and before the base fixture is taken down, so
        // that teardown is not traced.
        traceTo("");
        DeleteFileA(traceFile.c_str());
        LibraryTest::TearDown();
    }

    // As a host would: the variable, then the library loaded.
    void traceTo(const std::string& name) {
        // A null value removes the variable, so an empty name turns tracing off. The new value
        // counts only once attachLibrary has run, hence the fixed order.
        SetEnvironmentVariableA("MIXDECK_TRACE", name.empty() ? nullptr : name.c_str());
        attachLibrary();
    }

    // Reads the file anew at each call, so a test can compare the trace before and after a step.
    // The first word of each line, up to the first space, is cut off because it differs from run
    // to run; a line without a space is kept whole, since npos + 1 is 0.
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream text(readFile(traceFile));
        for (std::string line; std::getline(text, line);) {
            EXPECT_FALSE(line.empty() || line.back() != '\r') << "a line ends in CR LF: " << line;
            line.pop_back();
            // Drop the milliseconds.
            result.push_back(line.substr(line.find(' ') + 1));
        }
        return result;
    }
    // The newest line, or an empty string when nothing was written. Fetch it before making another
    // library call, as that call may write a line of its own.
    std::string lastLine() const {
        const auto all = lines();
        return all.empty() ? "" : all.back();
    }

    std::string traceFile;
};

// The header names the library, the process, Windows and where the trace
// goes; the settings follow, again at every dsInit.
TEST_F(Trace, StartsWithAHeaderAndTheSettings) {
    initialise();
    const auto all = lines();
    // Two lines come from attaching in SetUp, the header and the settings, and two from
    // initialise, the settings again and the dsInit call. The assertion also guards the indexing
    // below.
    ASSERT_EQ(all.size(), 4u);
    std::ostringstream process;
    process << "mixdeck " PROJECT_VERSION_TEXT ", process " << GetCurrentProcessId()
            << ", Windows ";
    // Only the start is compared, because the Windows version that follows depends on the machine.
    EXPECT_EQ(all[0].rfind(process.str(), 0), 0u) << all[0];
    EXPECT_NE(all[0].find("trace to \"" + traceFile + "\", current folder " + fullPath(".")),
              std::string::npos)
        << all[0];
    const std::string settingsLine =
        "settings primaryRate 44100 primaryChannels 2 primaryBits 16 streamSeconds 2 "
        "staticBufferFlags 0x00008002 streamBufferFlags 0x00018000 timerInterval 99 timerEnabled 1 "
        "staticSlotCount 16 streamSlotCount 4";
    EXPECT_EQ(all[1], settingsLine);
    EXPECT_EQ(all[2], settingsLine) << "dsInit reads the variable again and shows the settings";
    EXPECT_EQ(all[3], "dsInit(window 0x00000000) = 1");
}

// The relative-name mistake: the line shows the name as given and the path it
// resolved to against the current folder.
TEST_F(Trace, LoadShowsTheNameAndTheFullPathItResolvedTo) {
    initialise();
    char before[MAX_PATH];
    GetCurrentDirectoryA(sizeof before, before);
    const std::string file = loadable("theme.wav");
    // From here relative names resolve against the test folder. Each line is fetched right after
    // its load, and the old folder is put back before anything is checked.
    SetCurrentDirectoryA(files.path("").c_str());
    const int missing = dsStreamLoad("music\\theme.wav", 0);
    const std::string missingLine = lastLine();
    const int found = dsStreamLoad("theme.wav", 1);
    const std::string foundLine = lastLine();
    SetCurrentDirectoryA(before);

    EXPECT_EQ(missing, 0);
    // There is no such file under the test folder, so the refusal must name the path the library
    // tried, while the name in quotes stays as the host gave it.
    const std::string resolved = files.path("music\\theme.wav");
    EXPECT_EQ(missingLine, "dsStreamLoad(\"music\\theme.wav\" -> " + resolved +
                               ", slot 0) = 0: file not found or not readable: " + resolved);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(foundLine, "dsStreamLoad(\"theme.wav\" -> " + file + ", slot 1) = 1");
}

// One way to be refused: call prepares the state and returns the answer of the refused call, which
// must be 0 and must be the last thing traced. Setup calls may write lines before it. DWORD holds
// the answers of both the int calls and dsOverride.
struct RefusalCase {
    const char* name;
    std::function<DWORD(Trace&)> call;
    const char* line; // {x} stands for the full path of the case's file, x.wav
};

// The search goes on behind the inserted text, so a replacement that contains the placeholder
// cannot make the loop run forever.
std::string replaced(std::string text, const std::string& placeholder, const std::string& by) {
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + by.size()))
        text.replace(at, placeholder.size(), by);
    return text;
}

// A RIFF/WAVE image with a good format but no sound data, to reach the check for the 'data' chunk.
Bytes fmtOnly() {
    return riffImage({chunk("fmt ", formatData(PcmFormat()))});
}

// Each entry starts from default settings and an unscripted device, since
// EveryRefusalGivesItsReason restores both between cases. That test recognises the first entry by
// its name, so renaming it there means renaming it here too.
const RefusalCase refusalCases[] = {
    {"not initialised", [](Trace&) { return DWORD(dsStaticPlay(0, 1)); },
     "dsStaticPlay(slot 0, loop 1) = 0: not initialised"},
    {"already initialised", [](Trace&) { return DWORD(dsInit(nullptr)); },
     "dsInit(window 0x00000000) = 0: already initialised"},
    {"slot beyond the table",
     [](Trace&) {
         // The library is already initialised with 16 slots, so raising the count to 32 does not
         // make more. Slot 20 is below the count but beyond the slots made, and the line shows
         // both numbers.
         dsOverride(9, 32, 0);
         return DWORD(dsStaticStop(20));
     },
     "dsStaticStop(slot 20) = 0: slot index out of range: static slot 20, count 32, made 16"},
    {"slot beyond the count",
     [](Trace&) {
         // The reverse of the case above: four slots were made, but the lowered count of 2 already
         // shuts out slot 3.
         dsOverride(10, 2, 0);
         // Only the low 16 bits name the slot: 0x10003 is traced as slot 3.
         return DWORD(dsStreamIsPlaying(0x10003));
     },
     "dsStreamIsPlaying(slot 3) = 0: slot index out of range: stream slot 3, count 2, made 4"},
    {"empty slot", [](Trace&) { return DWORD(dsStaticSetVolume(1, -100)); },
     "dsStaticSetVolume(slot 1, volume -100) = 0: empty slot"},
    {"not RIFF",
     [](Trace& t) {
         const std::string file = t.files.write(
             "x.wav", riffImage({chunk("fmt ", formatData(PcmFormat()))}, "WAVE", "RIFX"));
         return DWORD(dsStaticLoad(file.c_str(), 0));
     },
     "dsStaticLoad(\"{x}\" -> {x}, slot 0) = 0: not RIFF/WAVE: 'RIFX', form 'WAVE'"},
    {"not RIFF, with bytes that do not print",
     [](Trace& t) {
         // The tag is split into two literals because a hex escape takes every hex digit that
         // follows: "\x02ab" would be read as one escape. The bytes 01 02 61 62, read as a
         // little-endian number, give the 0x62610201 of the expected line.
         const std::string file =
             t.files.write("x.wav", riffImage({chunk("fmt ", formatData(PcmFormat()))}, "WAVE",
                                              "\x01\x02"
                                              "ab"));
         return DWORD(dsStaticLoad(file.c_str(), 0));
     },
     "dsStaticLoad(\"{x}\" -> {x}, slot 0) = 0: not RIFF/WAVE: 0x62610201, form 'WAVE'"},
    {"not WAVE",
     [](Trace& t) {
         const std::string file = t.files.write("x.wav", riffImage({}, "AVI "));
         return DWORD(dsStaticLoad(file.c_str(), 0));
     },
     "dsStaticLoad(\"{x}\" -> {x}, slot 0) = 0: not RIFF/WAVE: 'RIFF', form 'AVI '"},
    {"no fmt chunk",
     [](Trace& t) {
         const std::string file = t.files.write("x.wav", riffImage({chunk("data", pattern(8))}));
         return DWORD(dsStaticLoad(file.c_str(), 0));
     },
     "dsStaticLoad(\"{x}\" -> {x}, slot 0) = 0: no 'fmt ' chunk"},
    {"fmt chunk too short",
     [](Trace& t) {
         // Cuts the format to 14 bytes, below the 16 of a PCM format. The data chunk is there so
         // that the format is all that is wrong.
         Bytes format = formatData(PcmFormat());
         format.resize(14);
         const std::string file =
             t.files.write("x.wav", riffImage({chunk("fmt ", format), chunk("data", pattern(8))}));
         return DWORD(dsStaticLoad(file.c_str(), 0));
     },
     "dsStaticLoad(\"{x}\" -> {x}, slot 0) = 0: 'fmt ' chunk of 14 bytes"},
    {"not PCM",
     [](Trace& t) {
         PcmFormat format;
         format.tag = 3;
         const std::string file = t.files.write("x.wav", pcmWave(pattern(8), format));
         return DWORD(dsStreamLoad(file.c_str(), 0));
     },
     "dsStreamLoad(\"{x}\" -> {x}, slot 0) = 0: format tag IEEE float 0x00000003, not PCM"},
    {"no data chunk",
     [](Trace& t) {
         const std::string file = t.files.write("x.wav", fmtOnly());
         return DWORD(dsStaticLoad(file.c_str(), 0));
     },
     "dsStaticLoad(\"{x}\" -> {x}, slot 0) = 0: no 'data' chunk"},
    {"no stream buffer",
     [](Trace& t) {
         // The header claims one byte per second, whatever its other fields say, and with
         // streamSeconds 1 the wanted size comes to 1 x 1 = 1 byte. The expected line shows the
         // factors, not just the failure.
         PcmFormat format;
         format.averageBytes = 1;
         dsOverride(3, 1, 0);
         const std::string file = t.files.write("x.wav", pcmWave(pattern(8), format));
         return DWORD(dsStreamLoad(file.c_str(), 0));
     },
     "dsStreamLoad(\"{x}\" -> {x}, slot 0) = 0: no stream buffer from streamSeconds 1 x 1 "
     "bytes/s, block 1"},
    {"device refuses a buffer",
     [](Trace& t) {
         // Scripted after initialise has run, so the refusal meets the load and not the setup of
         // the device.
         t.sound.script.set("CreateSoundBuffer", DSERR_BADFORMAT);
         return DWORD(dsStaticLoad(t.loadable("x.wav").c_str(), 0));
     },
     "dsStaticLoad(\"{x}\" -> {x}, slot 0) = 0: device refusal: CreateSoundBuffer answered "
     "DSERR_BADFORMAT 0x88780064"},
    {"device answers a success other than DS_OK",
     [](Trace& t) {
         // The sound has to be loaded first: lastSecondary is the buffer this load made, and Play
         // is scripted on that buffer, not on the device.
         dsStaticLoad(t.loadable("x.wav").c_str(), 0);
         // As an HRESULT, 1 is not an error, yet the library takes nothing but DS_OK for success.
         // The value has no name to show, so the line carries the number alone.
         t.sound.lastSecondary()->script.set("Play", 1);
         return DWORD(dsStaticPlay(0, 0));
     },
     "dsStaticPlay(slot 0, loop 0) = 0: device refusal: Play answered 0x00000001"},
    {"already playing",
     [](Trace& t) {
         // Playing with loop 1 keeps the slot busy, so the second load is refused for the state of
         // the slot and not for its file.
         dsStreamLoad(t.loadable("x.wav").c_str(), 2);
         dsStreamPlay(2, 1);
         return DWORD(dsStreamLoad("", 2));
     },
     "dsStreamLoad(\"\", slot 2) = 0: already playing"},
    {"not playing",
     [](Trace& t) {
         dsStreamLoad(t.loadable("x.wav").c_str(), 0);
         return DWORD(dsStreamStop(0));
     },
     "dsStreamStop(slot 0) = 0: not playing"},
    {"frequency out of range",
     [](Trace& t) {
         // 99 is one below the lowest value allowed, just as -10001 in the next case is one beyond
         // the pan range, so both test the edge itself.
         dsStreamLoad(t.loadable("x.wav").c_str(), 0);
         return DWORD(dsStreamSetFrequency(0, 99));
     },
     "dsStreamSetFrequency(slot 0, frequency 99) = 0: value out of range: 99, not 100 to 100000"},
    {"pan out of range",
     [](Trace& t) {
         dsStaticLoad(t.loadable("x.wav").c_str(), 0);
         return DWORD(dsStaticSetPanorama(0, -10001));
     },
     "dsStaticSetPanorama(slot 0, pan -10001) = 0: value out of range: -10001, not -10000 to "
     "10000"},
    {"stream seconds of 0", [](Trace&) { return dsOverride(3, 0, 0); },
     "dsOverride(streamSeconds, 0, 0) = 0: value out of range: 0, not 1 to 65535"},
    {"no such setting", [](Trace&) { return dsOverride(11, 1, 2); },
     "dsOverride(11, 1, 2) = 0: no setting has code 11"},
    {"capabilities the device will not give",
     [](Trace& t) {
         t.sound.script.set("GetCaps", DSERR_GENERIC);
         return dsOverride(8, 0, 0);
     },
     "dsOverride(deviceCapsFlags, 0, 0) = 0: device refusal: GetCaps answered DSERR_GENERIC "
     "0x80004005"},
};

// One case per cause. Each runs on an initialised library except the first.
TEST_F(Trace, EveryRefusalGivesItsReason) {
    // One fixture serves all cases, so each round has to leave the library, the settings and the
    // fake device as it found them.
    for (const RefusalCase& c : refusalCases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) != "not initialised")
            initialise();
        EXPECT_EQ(c.call(*this), 0u);
        // Checked before dsKill, which writes a line of its own and would become the last one.
        EXPECT_EQ(lastLine(), replaced(c.line, "{x}", files.path("x.wav")));
        // Without these three steps the next case would meet "already initialised", an overridden
        // slot count or stream length, or a device still scripted to refuse.
        dsKill();
        restoreDefaultSettings();
        sound.script = Script();
    }
}

// Each reason the library can note shows as a text of its own, whichever call
// notes it.
TEST_F(Trace, EveryReasonHasItsText) {
    // Insertion fails on a text already seen, which is how two reasons sharing one text are found.
    std::set<std::string> texts;
    for (UINT reason = 1; reason < reasonCount; ++reason) {
        SCOPED_TRACE(reason);
        // Clears what the round before noted. The reason is then set directly and traced through
        // one fixed slot call, so the library need not be brought into each failing state.
        beginCall();
        refuse(static_cast<Reason>(reason), 1, 2, 3);
        // Some texts name the device call that refused, so there has to be a name to print.
        refusal.call = "Call";
        traceSlotCall(SlotKind::staticSlot, SlotCall::stop, 0, 0);
        const std::string line = lastLine();
        const std::string head = "dsStaticStop(slot 0) = 0: ";
        ASSERT_EQ(line.rfind(head, 0), 0u) << line;
        const std::string text = line.substr(head.size());
        EXPECT_FALSE(text.empty());
        EXPECT_TRUE(texts.insert(text).second) << "another reason has the text " << text;
    }
    // The counterpart of the loop: a fresh call with nothing noted must end after its answer.
    beginCall();
    traceSlotCall(SlotKind::staticSlot, SlotCall::stop, 0, 0);
    EXPECT_EQ(lastLine(), "dsStaticStop(slot 0) = 0") << "no reason, no text";
}

TEST_F(Trace, FileNotFoundNamesTheFullPath) {
    initialise();
    // The name is already a full path, so it resolves to itself and appears three times in the
    // line.
    const std::string missing = files.path("gone.wav");
    EXPECT_EQ(dsStaticLoad(missing.c_str(), 3), 0);
    EXPECT_EQ(lastLine(), "dsStaticLoad(\"" + missing + "\" -> " + missing +
                              ", slot 3) = 0: file not found or not readable: " + missing);
}

TEST_F(Trace, DeviceRefusalAtDsInitIsNamed) {
    // Scripted before dsInit, which is called directly because initialise is meant for setups that
    // succeed.
    sound.script.set("DirectSoundCreate", DSERR_NODRIVER);
    EXPECT_EQ(dsInit(nullptr), 0);
    EXPECT_EQ(lastLine(),
              "dsInit(window 0x00000000) = 0: device refusal: DirectSoundCreate answered "
              "DSERR_NODRIVER 0x88780078");
}

// Old and new values, the cross rules included; answers of 0 that are no
// refusal carry no reason.
TEST_F(Trace, OverrideLinesNameTheSettingWithOldAndNewValues) {
    // The answer is the old value, in decimal: 0x00018000 is 98304, and the 32768 passed in shows
    // up as the new 0x00008000.
    dsOverride(5, 0, 0x8000);
    EXPECT_EQ(lastLine(), "dsOverride(streamBufferFlags, 0, 32768) = 98304: streamBufferFlags "
                          "0x00018000 -> 0x00008000");
    // Switching the timer off also takes the stream slots down to 0. Both changes stand in the
    // line of the call that caused them.
    dsOverride(7, 0, 0);
    EXPECT_EQ(lastLine(),
              "dsOverride(timerEnabled, 0, 0) = 1: timerEnabled 1 -> 0, streamSlotCount 4 -> 0");
    // This 0 is the old value and no refusal, so the line gives the setting and no reason.
    dsOverride(10, 0, 0);
    EXPECT_EQ(lastLine(), "dsOverride(streamSlotCount, 0, 0) = 0: streamSlotCount 0 -> 0");
    initialise();
    // The same answer of 0 twice: for an empty slot it is a refusal with a reason, while after the
    // load it is a true position and must carry none.
    EXPECT_EQ(dsStaticGetPosition(0), 0u);
    EXPECT_EQ(lastLine(), "dsStaticGetPosition(slot 0) = 0: empty slot");
    dsStaticLoad(loadable("p.wav").c_str(), 0);
    EXPECT_EQ(dsStaticGetPosition(0), 0u);
    EXPECT_EQ(lastLine(), "dsStaticGetPosition(slot 0) = 0") << "position 0 is an answer";
    dsKill();
    EXPECT_EQ(lastLine(), "dsKill()");
}

// The service's events, without a line per tick.
TEST_F(Trace, StreamEventsWithoutALinePerTick) {
    // With the 1000 bytes per second set below, one second makes a stream buffer of 1000 bytes,
    // refilled in halves of 500. The cursor positions in this test depend on that.
    dsOverride(3, 1, 0);
    initialise();
    PcmFormat format;
    format.rate = format.averageBytes = 1000;
    ASSERT_EQ(dsStreamLoad(files.write("s.wav", pcmWave(pattern(1200), format)).c_str(), 0), 1);
    ASSERT_EQ(dsStreamLoad(files.write("l.wav", pcmWave(pattern(1200), format)).c_str(), 1), 1);
    // The secondaries stand in the order of the loads, so index 0 belongs to slot 0 and index 1 to
    // slot 1.
    FakeBuffer* once = sound.secondaries()[0];
    FakeBuffer* looped = sound.secondaries()[1];
    dsStreamPlay(0, 0);
    dsStreamPlay(1, 1);
    const size_t before = lines().size();
    // All four positions lie in the first half, so no half has been played out and no refill is
    // due.
    for (DWORD cursor : {100, 200, 300, 400}) {
        once->playCursor = looped->playCursor = cursor;
        tick();
    }
    EXPECT_EQ(lines().size(), before) << "quiet ticks write nothing";

    // The cursor has left the first half. Of the 1200 bytes in the file 1000 filled the buffer, so
    // this refill finds 200 and meets the end. The looping stream goes on with 300 bytes from the
    // start of its file.
    once->playCursor = looped->playCursor = 600; // the first half is refilled: data ends
    tick();
    once->playCursor = looped->playCursor = 50; // wrapped: the end lies ahead
    tick();
    // Only the stream in slot 0 moves; the other cursor stays at 50, so this tick adds no event
    // for slot 1.
    once->playCursor = 550; // the second half's end, where the stream stops
    tick();
    // A tick that comes after the cursor went through a refill point; its
    // refill meets the end of the data again.
    looped->playCursor = 950;
    // From 50 to 950 is 900 bytes in one tick, more than a half of 500, hence the late line. The
    // looping stream had read up to byte 800 of its file, so 400 bytes remain for this refill of
    // 500 and the end comes again.
    tick();
    // Closes the file behind the library's back. The move from 950 round to 100 is only 150 bytes,
    // so the next tick is not late: the failed read counts as the end of the data, and the rewind
    // that looping needs then fails and stops the stream.
    streamSlots[1].closeWave(); // and a file that cannot be rewound
    looped->playCursor = 100;
    tick();

    const auto all = lines();
    const std::vector<std::string> events(all.begin() + static_cast<long>(before), all.end());
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0], "stream 0: end of its data, playing out");
    EXPECT_EQ(events[1], "stream 1: end of its data, looping");
    EXPECT_EQ(events[2], "stream 0: stopped at the end of its data");
    // The start and the byte counts are compared; what stands between them is left open.
    EXPECT_EQ(events[3].rfind("stream 1: late tick, ", 0), 0u) << events[3];
    EXPECT_NE(events[3].find("moved 900 bytes, over a half of 500"), std::string::npos)
        << events[3];
    EXPECT_EQ(events[4], "stream 1: end of its data, looping");
    EXPECT_EQ(events[5], "stream 1: end of its data, looping") << "a failed read ends the data";
    EXPECT_EQ(events[6], "stream 1: cannot rewind its file: stopped");
}

// Each loss, restore, failed restore, new device and slot brought back has its line, with the
// slot and the reason; the call that met the loss follows with its own.
TEST_F(Trace, LostBuffersAndDevicesHaveTheirLines) {
    dsOverride(3, 1, 0);
    initialise();
    const std::string file = loadable("x.wav");
    ASSERT_EQ(dsStaticLoad(file.c_str(), 0), 1);
    // The file is unchanged, so Play restores the buffer, writes the sound again from the file and
    // still answers 1.
    sound.lastSecondary()->lose();
    EXPECT_EQ(dsStaticPlay(0, 0), 1);
    // The file now holds 100 bytes where the load saw 4000, so the restored buffer cannot be
    // filled with the same sound. The slot is emptied and the play refused, which is why the sound
    // is loaded again below.
    files.write("x.wav", pcmWave(pattern(100)));
    sound.lastSecondary()->lose();
    EXPECT_EQ(dsStaticPlay(0, 0), 0);
    files.write("x.wav", pcmWave(pattern(4000)));
    ASSERT_EQ(dsStaticLoad(file.c_str(), 0), 1);

    PcmFormat format;
    format.rate = format.averageBytes = 1000;
    ASSERT_EQ(dsStreamLoad(files.write("s.wav", pcmWave(pattern(3000), format)).c_str(), 0), 1);
    ASSERT_EQ(dsStreamPlay(0, 1), 1);
    const size_t before = lines().size();
    // With 1 here the first try at a new device fails and the second succeeds, as the expected
    // lines show.
    sound.goAway(1);
    // The playing stream is what notices the loss: its service finds the buffer gone, lets the
    // device go and makes the first try within this tick.
    tick();
    EXPECT_EQ(dsStaticPlay(0, 0), 0) << "the first try of a new device fails";
    // Moves the last try 500 ms into the past, the interval between tries, so the next tick may
    // try again without the test having to wait.
    deviceTriedAt = GetTickCount() - 500;
    tick();

    const auto all = lines();
    const std::vector<std::string> outage(all.begin() + static_cast<long>(before), all.end());
    const std::vector<std::string> expected = {
        "stream 0: buffer lost (GetStatus: DSERR_BUFFERLOST 0x88780096), Restore answered "
        "DSERR_BUFFERLOST 0x88780096: the device is gone",
        "device gone: buffers let go, sounds kept; a new one every 500 ms",
        "no new device at try 1: device refusal: DirectSoundCreate answered DSERR_NODRIVER "
        "0x88780078",
        "dsStaticPlay(slot 0, loop 0) = 0: no device: it went away and no new one came yet",
        "a new device at try 2",
        "static 0: back on the new device",
        "stream 0: back on the new device",
    };
    EXPECT_EQ(outage, expected);

    // The restores happened before the outage was marked off, so their lines are looked up in the
    // whole trace. Each loss line is followed by the line of the play that met it, which makes
    // four in a row.
    const auto first = std::find_if(all.begin(), all.end(), [](const std::string& line) {
        return line.rfind("static 0: buffer lost", 0) == 0;
    });
    ASSERT_LE(first + 4, all.end());
    const std::vector<std::string> restores(first, first + 4);
    const std::vector<std::string> restored = {
        "static 0: buffer lost (Play: DSERR_BUFFERLOST 0x88780096), restored and written again",
        "dsStaticPlay(slot 0, loop 0) = 1",
        "static 0: buffer lost (Play: DSERR_BUFFERLOST 0x88780096), restored, not written again, "
        "slot emptied: file changed since its load: 100 bytes of data, was 4000; the same format",
        "dsStaticPlay(slot 0, loop 0) = 0: file changed since its load: 100 bytes of data, was "
        "4000; the same format",
    };
    EXPECT_EQ(restores, restored);
}

// A polling host: a call repeated with the same arguments and answer is written once, and how
// often it came again follows when a different line comes, at dsKill, or when the trace ends.
TEST_F(Trace, ARepeatedCallIsWrittenOnceWithItsCount) {
    initialise();
    ASSERT_EQ(dsStreamLoad(loadable("r.wav").c_str(), 0), 1);
    ASSERT_EQ(dsStreamPlay(0, 1), 1);
    const size_t before = lines().size();
    // Five equal polls give one line at once and four held back as a count.
    for (int poll = 0; poll < 5; ++poll)
        dsStreamIsPlaying(0);
    EXPECT_EQ(lines().size(), before + 1) << "the count waits for the next line";
    // A different slot number makes a different line, so the count of 4 is written first.
    dsStreamIsPlaying(1);
    dsStreamIsPlaying(1);
    // An event ends a run too: the same poll after it is written in full again and not added to
    // the count.
    traceSlotEvent(SlotKind::streamSlot, 1, "an event");
    dsStreamIsPlaying(1);
    dsStreamStop(0);
    // The stream has stopped, so the answer is now 0. The same arguments with another answer make
    // a new line.
    dsStreamIsPlaying(0);
    dsStreamIsPlaying(0);
    dsKill();
    dsKill();
    // The last run in the test: no other line follows it, so its count can reach the file only
    // through the end of the trace below.
    dsOverride(9, 16, 0);
    dsOverride(9, 16, 0);
    traceTo("");

    const auto all = lines();
    const std::vector<std::string> polled(all.begin() + static_cast<long>(before), all.end());
    const std::vector<std::string> expected = {
        "dsStreamIsPlaying(slot 0) = 1",
        "repeats of the last call: 4",
        "dsStreamIsPlaying(slot 1) = 0",
        "repeats of the last call: 1",
        "stream 1: an event",
        "dsStreamIsPlaying(slot 1) = 0",
        "dsStreamStop(slot 0) = 1",
        "dsStreamIsPlaying(slot 0) = 0",
        "repeats of the last call: 1",
        "dsKill()",
        "repeats of the last call: 1",
        "dsOverride(staticSlotCount, 16, 0) = 16: staticSlotCount 16 -> 16",
        "repeats of the last call: 1",
    };
    EXPECT_EQ(polled, expected);
}

// dsGetVersion has its line too, with the version it answered.
TEST_F(Trace, TheVersionProbeHasItsLine) {
    const DWORD version = dsGetVersion();
    EXPECT_EQ(lastLine(), "dsGetVersion() = " + std::to_string(version));
}

// The same calls with the trace off and on: the same results and the same
// device calls; off, no file is made.
TEST_F(Trace, OffTouchesNothingAndOnChangesNoResult) {
    // One fixed series of calls, with refusals and successes mixed. It ends with dsKill and
    // default settings, because the changed slot count would otherwise make the second run differ
    // from the first.
    const auto play = [this](const std::string& file) {
        std::vector<DWORD> results;
        results.push_back(dsStaticPlay(0, 0));
        results.push_back(DWORD(dsInit(nullptr)));
        results.push_back(DWORD(dsStaticLoad(file.c_str(), 0)));
        results.push_back(DWORD(dsStaticPlay(0, 1)));
        results.push_back(DWORD(dsStaticSetFrequency(0, 100001)));
        results.push_back(DWORD(dsStreamLoad("missing.wav", 0)));
        results.push_back(DWORD(dsStreamLoad(file.c_str(), 1)));
        results.push_back(DWORD(dsStreamPlay(1, 1)));
        results.push_back(dsOverride(9, 8, 0));
        results.push_back(dsStreamGetPosition(1));
        dsKill();
        restoreDefaultSettings();
        return results;
    };
    const std::string file = loadable("same.wav");
    traceTo("");
    // SetUp has already written a header to this file. It has to go, or the check that tracing off
    // makes no file would find the old one.
    DeleteFileA(traceFile.c_str());
    const size_t start = sound.log.size();
    const auto off = play(file);
    const CallLog offCalls = unnumbered(sound.since(start));
    EXPECT_FALSE(exists(traceFile));

    traceTo(traceFile);
    // Counts the lines written by attaching, so that the comparison below starts at the first call
    // of play.
    const size_t traced = lines().size();
    const size_t onStart = sound.log.size();
    const auto on = play(file);
    EXPECT_EQ(on, off);
    EXPECT_EQ(unnumbered(sound.since(onStart)), offCalls);

    const std::string missing = fullPath("missing.wav");
    const std::vector<std::string> expected = {
        "dsStaticPlay(slot 0, loop 0) = 0: not initialised",
        "settings primaryRate 44100 primaryChannels 2 primaryBits 16 streamSeconds 2 "
        "staticBufferFlags 0x00008002 streamBufferFlags 0x00018000 timerInterval 99 "
        "timerEnabled 1 staticSlotCount 16 streamSlotCount 4",
        "dsInit(window 0x00000000) = 1",
        "dsStaticLoad(\"" + file + "\" -> " + file + ", slot 0) = 1",
        "dsStaticPlay(slot 0, loop 1) = 1",
        "dsStaticSetFrequency(slot 0, frequency 100001) = 0: value out of range: 100001, not 100 "
        "to 100000",
        "dsStreamLoad(\"missing.wav\" -> " + missing +
            ", slot 0) = 0: file not found or not readable: " + missing,
        "dsStreamLoad(\"" + file + "\" -> " + file + ", slot 1) = 1",
        "dsStreamPlay(slot 1, loop 1) = 1",
        "dsOverride(staticSlotCount, 8, 0) = 16: staticSlotCount 16 -> 8",
        "dsStreamGetPosition(slot 1) = 0",
        "dsKill()",
    };
    const auto all = lines();
    // Guards the iterator range below. Lines after the expected ones are allowed and not compared.
    ASSERT_GE(all.size(), traced + expected.size());
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(traced),
                                       all.begin() + static_cast<long>(traced + expected.size())),
              expected);
}

// The value is made by a function because the path depends on the fixture's folder, which is known
// only while the test runs.
struct SinkCase {
    const char* name;
    std::function<std::string(Trace&)> sink; // the variable's value
};

// Sinks that cannot be written: no trace, and nothing else changes.
const SinkCase unwritableSinks[] = {
    {"a folder that does not exist", [](Trace& t) { return t.files.path("none\\trace.txt"); }},
    {"a folder, not a file", [](Trace& t) { return t.files.path(""); }},
    {"a name of thousands of characters",
     [](Trace& t) { return t.files.path(std::string(5000, 'n')); }},
};

TEST_F(Trace, UnwritableSinksChangeNothing) {
    for (const SinkCase& c : unwritableSinks) {
        SCOPED_TRACE(c.name);
        // Replaces the working trace from SetUp. The sink must be found unusable on attaching,
        // before the host makes a call.
        traceTo(c.sink(*this));
        EXPECT_FALSE(traceOn);
        initialise();
        EXPECT_EQ(dsStaticLoad(loadable("u.wav").c_str(), 0), 1);
        EXPECT_EQ(dsStaticPlay(0, 0), 1);
        dsKill();
    }
}

// A disk that fills up, or a file taken away while the book runs: the lines
// written stay, tracing stops quietly and the calls go on as before.
TEST_F(Trace, SinkThatFailsMidwayStopsQuietly) {
    initialise();
    const std::string file = loadable("f.wav");
    EXPECT_EQ(dsStaticLoad(file.c_str(), 0), 1);
    // Taken while the disk still works; it is what the file must hold at the end, line for line.
    const auto written = lines();
    // The next line to be written, that of dsStaticPlay, fails. The play must still answer 1, and
    // the trace must switch itself off.
    diskFull = true;
    EXPECT_EQ(dsStaticPlay(0, 0), 1);
    EXPECT_FALSE(traceOn);
    diskFull = false;
    // The disk takes writes again, but tracing does not resume, so this call adds no line.
    EXPECT_EQ(dsStaticStop(0), 1);
    EXPECT_EQ(lines(), written);
}

// "debug", in any case, sends each line whole to the debugger output, and
// makes no file of that name.
TEST_F(Trace, DebugSendsLinesToTheDebuggerOutput) {
    // debugOutput is shared by the tests in this file, so entries from before are dropped to make
    // the count of five below hold.
    debugOutput.clear();
    traceTo("DEBUG");
    EXPECT_TRUE(traceOn);
    initialise();
    EXPECT_EQ(dsStaticPlay(0, 0), 0);
    traceTo("");
    EXPECT_FALSE(exists(files.path("DEBUG")));

    std::vector<std::string> seen;
    for (const std::string& text : debugOutput) {
        // Guards the subtraction below, which would wrap round for a text shorter than 2.
        ASSERT_GE(text.size(), 2u);
        // The 3 taken off below is the space and the CR LF: in "12 abc\r\n" the size is 8 and the
        // space is at 2, so 8 - 2 - 3 = 3 characters remain, "abc".
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << text;
        // Without the milliseconds and the line end.
        seen.push_back(text.substr(text.find(' ') + 1, text.size() - text.find(' ') - 3));
    }
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].rfind("mixdeck " PROJECT_VERSION_TEXT ", process ", 0), 0u) << seen[0];
    EXPECT_NE(seen[0].find("trace to \"DEBUG\""), std::string::npos) << seen[0];
    EXPECT_EQ(seen[1].rfind("settings primaryRate 44100 ", 0), 0u) << seen[1];
    EXPECT_EQ(seen[2], seen[1]) << "dsInit shows the settings again";
    EXPECT_EQ(seen[3], "dsInit(window 0x00000000) = 1");
    EXPECT_EQ(seen[4], "dsStaticPlay(slot 0, loop 0) = 0: empty slot");
}

} // namespace
