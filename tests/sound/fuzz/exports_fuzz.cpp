// Every export in any order. The input holds up to three WAV file images and a program: a
// byte code of export calls with any arguments, timer ticks, play cursor moves, and mishaps
// scripted into the platform (any answer of any DirectSound call, a WinMM call that fails or
// comes up short, an allocation or a timer refused, a trace that cannot be written, a buffer
// lost at any call, a device that goes away and comes back, a file that changes). The
// program runs twice, with the trace off and on; both runs must answer alike and make the
// same device calls. After every step the library's holdings must hang together
// (SoundRun::checkHeld), each export's answer must be one its rules allow (export_rules.h), a
// refused call must have changed nothing, a call during an outage that needs the device must
// answer 0 and change nothing, a static sound written again must hold its file's bytes, and
// dsOverride must keep its settings by the rules; a tick makes a bounded number of WinMM calls,
// and at the end nothing may be left behind, across new devices too.
#include "export_rules.h"
#include "library_holdings.h"
#include "library_state.h"
#include "mixdeck.h"
#include "probe_machine.h"
#include "settings.h"
#include "sound_run.h"
#include "static_slot.h"
#include "stream_slot.h"
#include "wave_rules.h"

#include <gtest/gtest.h>

#include <map>

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// MIXDECK_FUZZ_STEPS set: each step is printed, and the traced run's trace goes to the debugger
// output, which the platform prints too, to retrace a finding.
const bool showSteps = getenv("MIXDECK_FUZZ_STEPS") != nullptr;

const UINT imagesAtMost = 3;
const size_t imageBytesAtMost = 4096;
// Steps of one program: a longer input only repeats what a shorter one can do.
const UINT stepsAtMost = 200;
// A run's buffers and slot tables stay small, so that a run is quick: every step compares all
// the library holds.
const DWORD largestBuffer = 64 * 1024;
const SIZE_T largestTable = 8 * 1024;

// The input's bytes, read in order; past its end every read is 0.
class Input {
  public:
    Input(const uint8_t* data, size_t size) : data(data), size(size) {}
    bool done() const { return at >= size; }
    BYTE byte() { return at < size ? data[at++] : 0; }
    WORD word() { return static_cast<WORD>(byte() | byte() << 8); }
    DWORD dword() { return word() | static_cast<DWORD>(word()) << 16; }
    Bytes bytes(size_t count) {
        count = std::min(count, size - std::min(at, size));
        Bytes taken(data + at, data + at + count);
        at += count;
        return taken;
    }
    size_t position() const { return at; }

  private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

std::string imageName(UINT image) {
    return "C:\\BOOK\\SOUND" + std::to_string(image) + ".WAV";
}

// File names a Load may be given: none, empty, the images (by full and by relative name), one
// that names nothing, one longer than any path.
std::string loadName(BYTE pick, bool* null) {
    *null = false;
    switch (pick % 10) {
    case 0:
        *null = true;
        return "";
    case 1:
        return "";
    case 2:
    case 3:
    case 4:
        return imageName(pick % 10 - 2);
    case 5:
        return "SOUND" + std::to_string(pick / 10 % imagesAtMost) + ".WAV";
    case 6:
        return "C:\\BOOK\\MISSING.WAV";
    case 7:
        return std::string(300, 'A') + ".WAV";
    default:
        return imageName(pick % imagesAtMost);
    }
}

DWORD slotIndex(Input& in) {
    static const DWORD edges[] = {0xFFFF,     0x10000, 0x10001, 0x10003, 0x8000000F,
                                  0xFFFFFFFF, 0x7FFF,  15,      16,      17};
    const BYTE pick = in.byte();
    DWORD index = pick & 0x1F;
    if (index >= 20)
        index = edges[(index - 20) % (sizeof edges / sizeof *edges)];
    if (pick & 0x80)
        index |= static_cast<DWORD>(in.word()) << 16;
    return index;
}

DWORD settingCode(Input& in) {
    static const DWORD codes[] = {0, 1,  2,  3,  4,      5,       6,       7,         8,
                                  9, 10, 11, 12, 0xFFFF, 0x10003, 0x1000A, 0xFFFFFFFF};
    const BYTE pick = in.byte();
    return pick < 0xF0 ? codes[pick % (sizeof codes / sizeof *codes)] : in.dword();
}

const HRESULT deviceAnswers[] = {DS_OK,
                                 DSERR_BUFFERLOST,
                                 DSERR_GENERIC,
                                 DSERR_INVALIDPARAM,
                                 DSERR_INVALIDCALL,
                                 DSERR_OUTOFMEMORY,
                                 DSERR_PRIOLEVELNEEDED,
                                 DSERR_ALLOCATED,
                                 DSERR_NODRIVER,
                                 DSERR_CONTROLUNAVAIL,
                                 DSERR_BADFORMAT,
                                 E_FAIL,
                                 S_FALSE,
                                 DS_NO_VIRTUALIZATION};

template <typename T, size_t N> const T& pick(const T (&values)[N], BYTE choice) {
    return values[choice % N];
}

bool isAnswer(DWORD result) {
    return result == 0 || result == 1;
}

// The calls the fake's scripts answered for before the library brought lost buffers back: the
// device-answer mishaps pick among these, so that saved inputs keep their meaning.
const size_t olderScriptedCalls = 15;

// One run of the program; what it answered and asked of the device, for the other run.
struct Transcript {
    std::vector<DWORD> answers;
    CallLog deviceCalls;
};

class ProgramRun {
  public:
    ProgramRun(const std::vector<Bytes>& images, BYTE traceSink) : images(images) {
        for (UINT i = 0; i < images.size(); ++i)
            setFile(i, images[i]);
        run.sound.largestBuffer = largestBuffer;
        host.largestBlock = largestTable;
        switch (traceSink) {
        case 0:
            break;
        case 1:
            host.traceVariable = "C:\\BOOK\\TRACE.TXT";
            break;
        case 2:
            host.traceVariable = "debug";
            host.echoDebugOutput = showSteps;
            break;
        default:
            // A file that takes a few lines, then no more.
            host.traceVariable = "C:\\BOOK\\TRACE.TXT";
            host.writesBeforeFailure = traceSink;
        }
    }

    void step(Input& in);
    Transcript finish() {
        dsKill();
        EXPECT_EQ(dsDevice, nullptr);
        EXPECT_FALSE(deviceOutage);
        EXPECT_EQ(staticSlots, nullptr);
        EXPECT_EQ(streamSlots, nullptr);
        EXPECT_EQ(streamTimerId, 0u);
        EXPECT_EQ(run.winmm.openFiles(), 0u) << "a file left open after dsKill";
        EXPECT_EQ(host.heapBlocks + host.globalBlocks, 0u) << "memory left after dsKill";
        return {transcript.answers, run.sound.log};
    }

  private:
    void answered(DWORD result) { transcript.answers.push_back(result); }
    // The file of image `i` holds `image`, by both its names.
    void setFile(UINT i, const Bytes& image) {
        for (const std::string& name : {imageName(i), "SOUND" + std::to_string(i) + ".WAV"})
            run.addFile(name, image);
        files[imageName(i)] = image;
    }
    // A call that needs the device, made during an outage: while the outage lasts, it answers 0
    // and changes nothing of the library's; a new device that came with it leaves the answer to
    // the call's own rules, which only the loose checks judge.
    void judgeOutage(const LibrarySnapshot& before, unsigned created, DWORD result,
                     const char* call) {
        if (deviceOutage && run.sound.created == created) {
            EXPECT_EQ(result, 0u) << call << " answered during an outage";
            EXPECT_TRUE(librarySnapshot(run.sound, false) == before)
                << call << " changed something during an outage";
        }
    }
    // A call that found its buffer lost (meetsLoss): 1 only with the buffer back.
    void judgeLoss(const DS_STATIC* slot, DWORD result, const char* call) {
        if (result == 1 && !deviceOutage) {
            ASSERT_NE(slot->soundBuffer, nullptr) << call << " answered 1 without a buffer";
            EXPECT_FALSE(static_cast<FakeBuffer*>(slot->soundBuffer)->lost)
                << call << " answered 1 on a buffer still lost";
        }
    }
    void checkStaticSounds();
    // A call that had to be refused: it answered 0 and changed nothing.
    void expectRefused(const SoundRun::Snapshot& before, DWORD result, const char* call) {
        EXPECT_EQ(result, 0u) << call << " was not refused";
        EXPECT_TRUE(run.snapshot() == before) << call << " was refused but changed something";
    }
    void staticCall(UINT operation, Input& in);
    void streamCall(UINT operation, Input& in);
    // Frequency, volume or pan on a slot: refused without a buffer or outside the range;
    // else 1 exactly when the device answered DS_OK.
    DWORD setOnBuffer(bool stream, DS_STATIC* slot, UINT operation, DWORD index, DWORD value,
                      const SoundRun::Snapshot& before, bool outage, bool loss);
    void version(Input& in);
    void mishap(Input& in);
    void loss(Input& in);

    // Each static slot's buffer as it was written last, at Load, after a Restore or on a new
    // device: then it must hold its file's data.
    struct Written {
        const FakeBuffer* buffer = nullptr;
        int restores = 0;
    };

    SoundRun run;
    SettingsModel model;
    Transcript transcript;
    std::vector<Bytes> images;
    std::map<std::string, Bytes> files; // by full name
    std::vector<Written> written;
};

void ProgramRun::checkStaticSounds() {
    written.resize(staticSlotsLength);
    for (UINT i = 0; i < staticSlotsLength; ++i) {
        DS_STATIC& slot = staticSlots[i];
        const auto* buffer = static_cast<const FakeBuffer*>(slot.soundBuffer);
        Written& w = written[i];
        if (!buffer || !slot.keptFormat()) {
            w = Written();
            continue;
        }
        // A static buffer is written at Load, after a Restore and on a new device only.
        if (buffer == w.buffer && buffer->restores == w.restores)
            continue;
        w.buffer = buffer;
        w.restores = buffer->restores;
        const auto file = files.find(slot.soundFile);
        if (file == files.end() || buffer->lost)
            continue;
        const WaveReading reading = expectedReading(file->second);
        EXPECT_TRUE(reading.seeks && buffer->bytes == reading.data(file->second))
            << "static slot " << i << " holds other bytes than its file's data";
    }
}

DWORD ProgramRun::setOnBuffer(bool stream, DS_STATIC* slot, UINT operation, DWORD index,
                              DWORD value, const SoundRun::Snapshot& before, bool outage,
                              bool loss) {
    const LONG signedValue = static_cast<LONG>(value);
    const SlotExport call = static_cast<SlotExport>(operation);
    const bool refused = !outage && staticRefuses(call, slot, value);
    loss = loss && !refused;
    int result;
    if (call == SlotExport::setFrequency)
        result = stream ? dsStreamSetFrequency(index, value) : dsStaticSetFrequency(index, value);
    else if (call == SlotExport::setVolume)
        result =
            stream ? dsStreamSetVolume(index, signedValue) : dsStaticSetVolume(index, signedValue);
    else
        result = stream ? dsStreamSetPanorama(index, signedValue)
                        : dsStaticSetPanorama(index, signedValue);
    if (outage)
        return static_cast<DWORD>(result);
    if (refused)
        expectRefused(before, static_cast<DWORD>(result), "a setter");
    else if (loss)
        judgeLoss(slot, static_cast<DWORD>(result), "a setter");
    else
        EXPECT_EQ(static_cast<DWORD>(result), answerByDevice(call, *slot))
            << "setter " << operation;
    return static_cast<DWORD>(result);
}

// Operations 0 to 6 are the static exports in the order of SlotExport.
void ProgramRun::staticCall(UINT operation, Input& in) {
    const DWORD index = slotIndex(in);
    DS_STATIC* const slot = staticSlotReached(index);
    const SoundRun::Snapshot before = run.snapshot();
    const LibrarySnapshot library =
        deviceOutage ? librarySnapshot(run.sound, false) : LibrarySnapshot();
    const unsigned created = run.sound.created;
    const SlotExport call = static_cast<SlotExport>(operation);
    const bool outage = slot && deviceOutage;
    const bool refused = !outage && staticRefuses(call, slot);
    // A setter's refusal depends on its value, which setOnBuffer reads.
    const bool mayMeetLoss =
        slot && !outage && slot->soundBuffer && call != SlotExport::load && meetsLoss(call, *slot);
    const bool loss = mayMeetLoss && !refused;
    DWORD result = 0;
    bool byDevice = false;
    switch (call) {
    case SlotExport::load: {
        bool null;
        const std::string name = loadName(in.byte(), &null);
        result = static_cast<DWORD>(dsStaticLoad(null ? nullptr : name.c_str(), index));
        if (slot && !outage && name.empty())
            EXPECT_EQ(result, 1u) << "dsStaticLoad of no file";
        break;
    }
    case SlotExport::play:
        result = static_cast<DWORD>(dsStaticPlay(index, static_cast<int>(in.dword())));
        byDevice = true;
        break;
    case SlotExport::stop:
        result = static_cast<DWORD>(dsStaticStop(index));
        byDevice = true;
        break;
    case SlotExport::getPosition:
        result = dsStaticGetPosition(index);
        if (!refused && slot->soundBuffer)
            EXPECT_LT(result, static_cast<FakeBuffer*>(slot->soundBuffer)->bytes.size() + 1)
                << "a position beyond the buffer";
        break;
    default:
        result =
            setOnBuffer(false, slot, operation, index, in.dword(), before, outage, mayMeetLoss);
        if (outage)
            judgeOutage(library, created, result, "a static setter");
        answered(result);
        return;
    }
    if (outage)
        judgeOutage(library, created, result, "a static export");
    else if (refused)
        expectRefused(before, result, "a static export");
    else if (loss && call != SlotExport::getPosition)
        judgeLoss(slot, result, "a static export");
    else if (byDevice && !loss)
        EXPECT_EQ(result, answerByDevice(call, *slot)) << "static operation " << operation;
    EXPECT_TRUE(isAnswer(result) || call == SlotExport::getPosition)
        << "static operation " << operation;
    answered(result);
}

// Operations 0 to 5 are the stream exports in the order of SlotExport, 6 dsStreamIsPlaying and
// 7 dsStreamGetPosition.
void ProgramRun::streamCall(UINT operation, Input& in) {
    const DWORD index = slotIndex(in);
    DS_STREAM* const slot = streamSlotReached(index);
    const SoundRun::Snapshot before = run.snapshot();
    const LibrarySnapshot library =
        deviceOutage ? librarySnapshot(run.sound, false) : LibrarySnapshot();
    const unsigned created = run.sound.created;
    const SlotExport call =
        operation == 7 ? SlotExport::getPosition : static_cast<SlotExport>(operation);
    DWORD result = 0;
    if (operation == 6) {
        result = static_cast<DWORD>(dsStreamIsPlaying(index));
        EXPECT_EQ(result, streamIsPlaying(slot)) << "dsStreamIsPlaying";
        EXPECT_TRUE(run.snapshot() == before) << "dsStreamIsPlaying changed something";
        answered(result);
        return;
    }
    const bool outage = slot && deviceOutage && needsDevice(true, call);
    const bool refused = !outage && streamRefuses(call, slot);
    const bool mayMeetLoss = slot && !outage && slot->soundBuffer && call != SlotExport::load &&
                             call != SlotExport::getPosition && meetsLoss(call, *slot);
    const bool loss = mayMeetLoss && !refused;
    switch (call) {
    case SlotExport::load: {
        bool null;
        const std::string name = loadName(in.byte(), &null);
        result = static_cast<DWORD>(dsStreamLoad(null ? nullptr : name.c_str(), index));
        if (!refused && !outage && name.empty())
            EXPECT_EQ(result, 1u) << "dsStreamLoad of no file";
        break;
    }
    case SlotExport::play:
        result = static_cast<DWORD>(dsStreamPlay(index, static_cast<int>(in.dword())));
        if (!refused && !outage && !loss)
            EXPECT_EQ(result, answerByDevice(call, *slot)) << "dsStreamPlay";
        break;
    case SlotExport::stop:
        result = static_cast<DWORD>(dsStreamStop(index));
        break;
    case SlotExport::getPosition:
        result = dsStreamGetPosition(index);
        EXPECT_EQ(result, streamPosition(slot)) << "dsStreamGetPosition";
        EXPECT_TRUE(run.snapshot() == before) << "dsStreamGetPosition changed something";
        answered(result);
        return;
    default:
        result = setOnBuffer(true, slot, operation, index, in.dword(), before, outage, mayMeetLoss);
        if (outage)
            judgeOutage(library, created, result, "a stream setter");
        answered(result);
        return;
    }
    if (outage)
        judgeOutage(library, created, result, "a stream export");
    else if (refused)
        expectRefused(before, result, "a stream export");
    else if (loss)
        judgeLoss(slot, result, "a stream export");
    EXPECT_TRUE(isAnswer(result)) << "stream operation " << operation;
    answered(result);
}

void ProgramRun::version(Input& in) {
    ProbeMachine machine;
    const BYTE shape = in.byte();
    const BYTE parts = in.byte();
    machine.versionSucceeds = (shape & 0x07) != 0;
    machine.platformId = shape & 0x08 ? VER_PLATFORM_WIN32_NT : VER_PLATFORM_WIN32_WINDOWS;
    machine.majorVersion = 3 + (shape >> 4) % 4;
    machine.ddrawPresent = parts & 0x01;
    machine.hasDirectDrawCreate = parts & 0x02;
    machine.directDrawCreateSucceeds = parts & 0x04;
    machine.dinputPresent = parts & 0x08;
    machine.hasDirectInputCreate = parts & 0x10;
    machine.directDraw.hasDirectDraw2 = parts & 0x20;
    machine.directDraw.cooperativeLevelSucceeds = (parts & 0xC0) != 0x40;
    machine.directDraw.createSurfaceSucceeds = (parts & 0xC0) != 0x80;
    machine.directDraw.primarySurface.hasSurface3 = (shape & 0x07) > 2;
    machine.directDraw.primarySurface.hasSurface4 = (shape & 0x07) > 4;
    const SoundRun::Snapshot before = run.snapshot();
    probeMachine = &machine;
    const DWORD result = dsGetVersion();
    probeMachine = nullptr;
    EXPECT_TRUE(result == 0 || result == 0x100 || result == 0x200 || result == 0x300 ||
                result == 0x500 || result == 0x600)
        << "dsGetVersion answered " << result;
    EXPECT_TRUE(run.snapshot() == before) << "dsGetVersion changed the library";
    expectEverythingGivenBack(machine);
    answered(result);
}

void ProgramRun::mishap(Input& in) {
    const BYTE kind = in.byte();
    if (kind >= 0xF0)
        return loss(in);
    switch (kind % 6) {
    case 0:
    case 1: {
        // The answer a DirectSound method gives from now on: on the device, on buffers made
        // from now on, or on one buffer that exists.
        const char* method = scriptedCalls[in.byte() % olderScriptedCalls];
        const HRESULT answer = pick(deviceAnswers, in.byte());
        const BYTE target = in.byte();
        if (target % 3 == 0 || run.sound.buffers.empty())
            run.sound.script.set(method, answer);
        else if (target % 3 == 1)
            run.sound.newBuffers.set(method, answer);
        else
            run.sound.buffers[target / 3 % run.sound.buffers.size()]->script.set(method, answer);
        break;
    }
    case 2: {
        const MmioCall call = static_cast<MmioCall>(in.byte() % mmioCallCount);
        const UINT skip = in.byte() % 16;
        const BYTE how = in.byte();
        run.winmm.script(call, skip, how & 1 ? MmioMishap::comesShort : MmioMishap::fails,
                         how >> 1);
        break;
    }
    case 3:
        host.allocationsBeforeFailure = in.byte() % 8;
        break;
    case 4:
        host.timerRefused = !host.timerRefused;
        break;
    default:
        // The host's thread was busy: the clock jumps.
        host.now += in.word();
    }
}

// What real Windows does to sound while a book plays: a buffer lost (now, or at the next call of
// a method), the device gone, for a number of tries or until it comes back, a Restore or status
// question that answers otherwise, and a file changed on disk.
void ProgramRun::loss(Input& in) {
    FakeDirectSound& sound = run.sound;
    const BYTE what = in.byte();
    const BYTE which = in.byte();
    const std::vector<FakeBuffer*> secondaries = sound.secondaries();
    switch (what % 6) {
    case 0:
        if (!secondaries.empty())
            secondaries[which % secondaries.size()]->lose();
        break;
    case 1:
        sound.goAway(which % 4 == 3 ? -1 : which % 4);
        sound.restoreWhenGone = which & 0x80 ? DSERR_NODRIVER : DSERR_BUFFERLOST;
        break;
    case 2:
        sound.comeBack();
        break;
    case 3: {
        // The next call of a method answers that the buffer or the driver is gone.
        const char* method = scriptedCalls[in.byte() % scriptedCallCount];
        const HRESULT answer = which & 0x80 ? DSERR_NODRIVER : DSERR_BUFFERLOST;
        if (which % 3 == 0 || secondaries.empty())
            sound.script.once(method, answer);
        else if (which % 3 == 1)
            sound.newBuffers.once(method, answer);
        else
            secondaries[which / 3 % secondaries.size()]->script.once(method, answer);
        break;
    }
    case 4: {
        const char* method = which & 1 ? "Restore" : "GetStatus";
        const HRESULT answer = pick(deviceAnswers, in.byte());
        if (which & 2 || secondaries.empty())
            sound.newBuffers.set(method, answer);
        else
            secondaries[which / 4 % secondaries.size()]->script.set(method, answer);
        break;
    }
    default:
        // A file changes: another of the images, or its own cut short or grown.
        if (!images.empty()) {
            const UINT file = which % images.size();
            const BYTE how = in.byte();
            Bytes image = images[how % images.size()];
            if (how & 0x40)
                image.resize(image.size() / 2);
            else if (how & 0x80)
                image.insert(image.end(), how & 0x3F, static_cast<BYTE>(how));
            setFile(file, image);
        }
    }
}

void ProgramRun::step(Input& in) {
    const BYTE op = in.byte();
    if (showSteps)
        fprintf(stderr, "step: op %u at byte %zu, %zu answers so far\n", op % 24, in.position(),
                transcript.answers.size());
    // Codes 4 to 10 are the seven static exports, 11 to 18 the eight stream exports.
    const UINT code = op % 24;
    if (code >= 4 && code <= 18) {
        if (code <= 10)
            staticCall(code - 4, in);
        else
            streamCall(code - 11, in);
        run.checkHeld();
        checkStaticSounds();
        return;
    }
    switch (code) {
    case 0: {
        const bool initialised = dsDevice != nullptr || deviceOutage;
        const SoundRun::Snapshot before = run.snapshot();
        // A device, its cooperative level, the primary buffer and its format: each as the
        // device answers; then a timer and the tables as the settings and the memory allow.
        const Script& device = run.sound.script;
        const bool created = SUCCEEDED(device("DirectSoundCreate")) &&
                             !(run.sound.gone && run.sound.failuresLeft != 0);
        const bool setUp = created && SUCCEEDED(device("SetCooperativeLevel")) &&
                           SUCCEEDED(device("CreatePrimary")) &&
                           SUCCEEDED(run.sound.newBuffers("SetFormat"));
        const DWORD result =
            static_cast<DWORD>(dsInit(reinterpret_cast<HWND>(static_cast<ULONG_PTR>(in.byte()))));
        if (initialised) {
            expectRefused(before, result, "a second dsInit");
        } else {
            EXPECT_EQ(result, setUp ? 1u : 0u) << "dsInit";
            EXPECT_EQ(streamTimerId, host.timerId) << "the timer dsInit keeps";
            if (result) {
                EXPECT_EQ(streamTimerId != 0,
                          settings.timerEnabled && settings.streamSlotCount && !host.timerRefused)
                    << "the service timer";
                EXPECT_TRUE(staticSlotsLength == settings.staticSlotCount ||
                            (!staticSlots && !staticSlotsLength))
                    << "the static table";
                EXPECT_TRUE(streamSlotsLength == settings.streamSlotCount ||
                            (!streamSlots && !streamSlotsLength))
                    << "the stream table";
            }
        }
        answered(result);
        break;
    }
    case 1:
        dsKill();
        EXPECT_EQ(dsDevice, nullptr);
        EXPECT_FALSE(deviceOutage);
        EXPECT_EQ(host.timerId, 0u) << "the timer outlived dsKill";
        EXPECT_EQ(run.winmm.openFiles(), 0u) << "a file left open after dsKill";
        EXPECT_EQ(host.heapBlocks + host.globalBlocks, 0u) << "memory left after dsKill";
        for (const auto& buffer : run.sound.buffers) {
            EXPECT_EQ(buffer->references, 0) << buffer->name << " outlived dsKill";
        }
        EXPECT_EQ(run.sound.references, 0) << "the device outlived dsKill";
        break;
    case 2: {
        const DWORD code = settingCode(in);
        const DWORD value16 = in.dword();
        const DWORD value32 = in.dword();
        const HRESULT capsAnswer = run.sound.script("GetCaps");
        // During an outage the query tries a new device first, and answers from it if one came.
        const DWORD result = dsOverride(code, value16, value32);
        DWORD caps = 0;
        if (dsDevice && LOWORD(code) == 8 && SUCCEEDED(capsAnswer))
            caps = run.sound.capsFlags;
        const DWORD expected = model.override(code, value16, value32, caps);
        EXPECT_EQ(result, expected)
            << "dsOverride(" << code << ", " << value16 << ", " << value32 << ")";
        model.expectKept();
        answered(result);
        break;
    }
    case 3:
        version(in);
        break;
    case 19:
    case 20: {
        // Mostly the library's own timer, while one runs; now and then a message of one that
        // is gone or never was. No timer has the identifier 0.
        const BYTE which = in.byte();
        if (which >= 0xE0)
            run.tick(host.nextTimerId - 1 - which % 4 + 4 * (which & 1));
        else if (host.timerId)
            run.tick(host.timerId);
        break;
    }
    case 21:
    case 22: {
        // The device plays on: a playing buffer's cursor moves, within its length. A stopped
        // buffer's cursor stands still.
        std::vector<FakeBuffer*> playing;
        for (FakeBuffer* buffer : run.sound.secondaries()) {
            if (buffer->playing)
                playing.push_back(buffer);
        }
        const BYTE which = in.byte();
        const DWORD by = in.word() | (which & 0x80 ? static_cast<DWORD>(in.byte()) << 16 : 0);
        if (!playing.empty()) {
            FakeBuffer* buffer = playing[which % playing.size()];
            if (!buffer->bytes.empty())
                buffer->playCursor =
                    static_cast<DWORD>((buffer->playCursor + static_cast<unsigned long long>(by)) %
                                       buffer->bytes.size());
        }
        break;
    }
    default:
        mishap(in);
    }
    run.checkHeld();
    checkStaticSounds();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const BYTE options = in.byte();
    std::vector<Bytes> images;
    for (UINT i = 0; i < options % (imagesAtMost + 1); ++i)
        images.push_back(in.bytes(std::min<size_t>(in.word(), imageBytesAtMost)));
    const size_t programStart = in.position();

    Transcript runs[2];
    for (int traced = 0; traced < 2; ++traced) {
        Input program(data + programStart, size - programStart);
        ProgramRun run(images, showSteps ? 2
                               : traced  ? static_cast<BYTE>(1 + (options >> 2) % 8)
                                         : 0);
        for (UINT steps = 0; steps < stepsAtMost && !program.done(); ++steps)
            run.step(program);
        runs[traced] = run.finish();
    }
    EXPECT_TRUE(runs[0].answers == runs[1].answers) << "the trace changed an answer";
    EXPECT_TRUE(runs[0].deviceCalls == runs[1].deviceCalls) << "the trace changed a device call";
    return 0;
}
