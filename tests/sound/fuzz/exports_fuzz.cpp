// Every export in any order. The input holds up to three WAV file images and a program: a
// byte code of export calls with any arguments, timer ticks, play cursor moves, and mishaps
// scripted into the platform (any answer of any DirectSound call, a WinMM call that fails or
// comes up short, an allocation or a timer refused, a trace that cannot be written). The
// program runs twice, with the trace off and on; both runs must answer alike and make the
// same device calls. After every step the library's holdings must hang together
// (SoundRun::checkHeld), each export's answer must be one its rules allow (export_rules.h), a
// refused call must have changed nothing, and dsOverride must keep its settings by the rules; a
// tick makes a bounded number of WinMM calls, and at the end nothing may be left behind.
#include "export_rules.h"
#include "library_state.h"
#include "mixdeck.h"
#include "probe_machine.h"
#include "settings.h"
#include "sound_run.h"
#include "static_slot.h"
#include "stream_slot.h"

#include <gtest/gtest.h>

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

// One run of the program; what it answered and asked of the device, for the other run.
struct Transcript {
    std::vector<DWORD> answers;
    CallLog deviceCalls;
};

class ProgramRun {
  public:
    ProgramRun(const std::vector<Bytes>& images, BYTE traceSink) {
        for (UINT i = 0; i < images.size(); ++i) {
            run.addFile(imageName(i), images[i]);
            run.addFile("SOUND" + std::to_string(i) + ".WAV", images[i]);
        }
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
        EXPECT_EQ(staticSlots, nullptr);
        EXPECT_EQ(streamSlots, nullptr);
        EXPECT_EQ(streamTimerId, 0u);
        EXPECT_EQ(run.winmm.openFiles(), 0u) << "a file left open after dsKill";
        EXPECT_EQ(host.heapBlocks + host.globalBlocks, 0u) << "memory left after dsKill";
        return {transcript.answers, run.sound.log};
    }

  private:
    void answered(DWORD result) { transcript.answers.push_back(result); }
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
                      const SoundRun::Snapshot& before);
    void version(Input& in);
    void mishap(Input& in);

    SoundRun run;
    SettingsModel model;
    Transcript transcript;
};

DWORD ProgramRun::setOnBuffer(bool stream, DS_STATIC* slot, UINT operation, DWORD index,
                              DWORD value, const SoundRun::Snapshot& before) {
    const LONG signedValue = static_cast<LONG>(value);
    const SlotExport call = static_cast<SlotExport>(operation);
    int result;
    if (call == SlotExport::setFrequency)
        result = stream ? dsStreamSetFrequency(index, value) : dsStaticSetFrequency(index, value);
    else if (call == SlotExport::setVolume)
        result =
            stream ? dsStreamSetVolume(index, signedValue) : dsStaticSetVolume(index, signedValue);
    else
        result = stream ? dsStreamSetPanorama(index, signedValue)
                        : dsStaticSetPanorama(index, signedValue);
    if (staticRefuses(call, slot, value))
        expectRefused(before, static_cast<DWORD>(result), "a setter");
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
    const SlotExport call = static_cast<SlotExport>(operation);
    const bool refused = staticRefuses(call, slot);
    DWORD result = 0;
    bool byDevice = false;
    switch (call) {
    case SlotExport::load: {
        bool null;
        const std::string name = loadName(in.byte(), &null);
        result = static_cast<DWORD>(dsStaticLoad(null ? nullptr : name.c_str(), index));
        if (slot && name.empty())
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
        if (!refused)
            EXPECT_LT(result, static_cast<FakeBuffer*>(slot->soundBuffer)->bytes.size() + 1)
                << "a position beyond the buffer";
        break;
    default:
        result = setOnBuffer(false, slot, operation, index, in.dword(), before);
        answered(result);
        return;
    }
    if (refused)
        expectRefused(before, result, "a static export");
    else if (byDevice)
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
    const bool refused = streamRefuses(call, slot);
    switch (call) {
    case SlotExport::load: {
        bool null;
        const std::string name = loadName(in.byte(), &null);
        result = static_cast<DWORD>(dsStreamLoad(null ? nullptr : name.c_str(), index));
        if (!refused && name.empty())
            EXPECT_EQ(result, 1u) << "dsStreamLoad of no file";
        break;
    }
    case SlotExport::play:
        result = static_cast<DWORD>(dsStreamPlay(index, static_cast<int>(in.dword())));
        if (!refused)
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
        answered(setOnBuffer(true, slot, operation, index, in.dword(), before));
        return;
    }
    if (refused)
        expectRefused(before, result, "a stream export");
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
    switch (kind % 6) {
    case 0:
    case 1: {
        // The answer a DirectSound method gives from now on: on the device, on buffers made
        // from now on, or on one buffer that exists.
        const char* method = scriptedCalls[in.byte() % scriptedCallCount];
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
        return;
    }
    switch (code) {
    case 0: {
        const bool initialised = dsDevice != nullptr;
        const SoundRun::Snapshot before = run.snapshot();
        // A device, its cooperative level, the primary buffer and its format: each as the
        // device answers; then a timer and the tables as the settings and the memory allow.
        const Script& device = run.sound.script;
        const bool setUp =
            SUCCEEDED(device("DirectSoundCreate")) && SUCCEEDED(device("SetCooperativeLevel")) &&
            SUCCEEDED(device("CreatePrimary")) && SUCCEEDED(run.sound.newBuffers("SetFormat"));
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
        DWORD caps = 0;
        if (dsDevice && LOWORD(code) == 8 && SUCCEEDED(run.sound.script("GetCaps")))
            caps = run.sound.capsFlags;
        const DWORD expected = model.override(code, value16, value32, caps);
        const DWORD result = dsOverride(code, value16, value32);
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
