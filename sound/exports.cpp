// Every entry of mixdeck.dll. Each export is written the same way: the call begins with a clean
// record of why it may refuse, the work is done by what it acts on (the lifecycle, the settings,
// the probe, a slot), and the trace gets the call's line with its result.
#include "exports.h"

#include "buffer_loss.h"
#include "call_trace.h"
#include "device_lifecycle.h"
#include "device_recovery.h"
#include "library_state.h"
#include "mixdeck.h"
#include "refusal.h"
#include "settings.h"
#include "static_slot.h"
#include "stream_slot.h"
#include "version_probe.h"

#include <type_traits>

// A host binds each export with the pointer type mixdeck.h gives it, and gets this function.
#define MIXDECK_EXPORT_TYPE(name, member, type)                                                    \
    static_assert(std::is_same<decltype(&name), type>::value, #name " has the type " #type);
MIXDECK_EXPORTS(MIXDECK_EXPORT_TYPE)
#undef MIXDECK_EXPORT_TYPE

void attachLibrary() {
    settings = defaultSettings;
    startTrace();
}

void detachLibrary(bool processExit) {
    endTrace();
    releaseOnUnload(processExit);
}

// MIXDECK_TRACE is read again here: a host may set it between a dsKill and the next dsInit.
extern "C" int WINAPI dsInit(HWND window) {
    beginCall();
    startTrace();
    return static_cast<int>(traceInit(static_cast<DWORD>(initialise(window)), window));
}

// The line comes first: a host that crashes in dsKill leaves it in the trace.
extern "C" void WINAPI dsKill(void) {
    traceKill();
    releaseLibrary();
}

namespace {

// A call that needs the device: during an outage it tries a new one first (device_recovery.h),
// and without one it answers 0.
bool withDevice() {
    if (deviceBack()) {
        beginCall();
        beginLossRecord();
        return true;
    }
    refuse(Reason::noDevice);
    return false;
}

} // namespace

extern "C" DWORD WINAPI dsOverride(DWORD code, DWORD value16, DWORD value32) {
    beginCall();
    const Settings before = settings;
    const WORD setting = LOWORD(code);
    DWORD previous = 0;
    if (setting != static_cast<WORD>(SettingCode::deviceCapsFlags))
        previous = overrideSetting(setting, value16, value32);
    else if (!deviceOutage || withDevice())
        previous = deviceCapsFlags();
    return traceOverride(code, value16, value32, previous, before);
}

extern "C" DWORD WINAPI dsGetVersion(void) {
    beginCall();
    return traceVersion(ProbeInstalledDirectX());
}

// The slot exports: each begins, finds its slot by the index rule (which notes why it refuses)
// and hands the call to it with its own types; one helper per kind of call does that and the
// trace for both kinds of slot.
namespace {

// Out of line: every slot export begins with it, and the library is small.
__attribute__((noinline)) DS_STATIC* beginSlotCall(SlotKind kind, DWORD index) {
    beginCall();
    beginLossRecord();
    return slotAt(kind, index);
}

// The slot, for a call that needs the device; null when the call is refused.
__attribute__((noinline)) DS_STATIC* beginDeviceCall(SlotKind kind, DWORD index) {
    DS_STATIC* const slot = beginSlotCall(kind, index);
    return slot && (!deviceOutage || withDevice()) ? slot : nullptr;
}

// The call's line, after what became of a buffer it found lost; the kept file of a static slot
// names the file a reason may speak of.
__attribute__((noinline)) DWORD endSlotCall(SlotKind kind, SlotCall call, DWORD result, DWORD index,
                                            DWORD value = 0) {
    afterLoss(kind, LOWORD(index));
    const char* file = nullptr;
    if (kind == SlotKind::staticSlot && LOWORD(index) < staticSlotsLength)
        file = staticSlots[LOWORD(index)].soundFile;
    return traceSlotCall(kind, call, result, index, value, file);
}

int load(SlotKind kind, DWORD index, const char* fileName) {
    DS_STATIC* const slot = beginDeviceCall(kind, index);
    const int result = slot ? slot->Load(dsDevice, fileName) : 0;
    afterLoss(kind, LOWORD(index));
    return static_cast<int>(traceLoad(kind, static_cast<DWORD>(result), index, fileName));
}

int play(SlotKind kind, DWORD index, int loop) {
    DS_STATIC* const slot = beginDeviceCall(kind, index);
    const int result = slot ? slot->Play(loop) : 0;
    return static_cast<int>(endSlotCall(kind, SlotCall::play, static_cast<DWORD>(result), index,
                                        static_cast<DWORD>(loop)));
}

int stop(SlotKind kind, DWORD index) {
    DS_STATIC* const slot = beginDeviceCall(kind, index);
    const int result = slot ? slot->Stop() : 0;
    return static_cast<int>(endSlotCall(kind, SlotCall::stop, static_cast<DWORD>(result), index));
}

// A stream's position is what its slot recorded: it holds through an outage.
DWORD position(SlotKind kind, DWORD index) {
    DS_STATIC* const slot =
        kind == SlotKind::streamSlot ? beginSlotCall(kind, index) : beginDeviceCall(kind, index);
    return endSlotCall(kind, SlotCall::getPosition, slot ? slot->GetPosition() : 0, index);
}

int setFrequency(SlotKind kind, DWORD index, DWORD frequency) {
    DS_STATIC* const slot = beginDeviceCall(kind, index);
    const int result = slot ? slot->setFrequency(frequency) : 0;
    return static_cast<int>(
        endSlotCall(kind, SlotCall::setFrequency, static_cast<DWORD>(result), index, frequency));
}

int setVolume(SlotKind kind, DWORD index, LONG volume) {
    DS_STATIC* const slot = beginDeviceCall(kind, index);
    const int result = slot ? slot->setVolume(volume) : 0;
    return static_cast<int>(endSlotCall(kind, SlotCall::setVolume, static_cast<DWORD>(result),
                                        index, static_cast<DWORD>(volume)));
}

int setPanorama(SlotKind kind, DWORD index, LONG pan) {
    DS_STATIC* const slot = beginDeviceCall(kind, index);
    const int result = slot ? slot->setPanorama(pan) : 0;
    return static_cast<int>(endSlotCall(kind, SlotCall::setPanorama, static_cast<DWORD>(result),
                                        index, static_cast<DWORD>(pan)));
}

} // namespace

extern "C" int WINAPI dsStaticLoad(const char* fileName, DWORD slot) {
    return load(SlotKind::staticSlot, slot, fileName);
}

extern "C" int WINAPI dsStaticPlay(DWORD slot, int loop) {
    return play(SlotKind::staticSlot, slot, loop);
}

extern "C" int WINAPI dsStaticStop(DWORD slot) {
    return stop(SlotKind::staticSlot, slot);
}

extern "C" int WINAPI dsStaticSetFrequency(DWORD slot, DWORD frequency) {
    return setFrequency(SlotKind::staticSlot, slot, frequency);
}

extern "C" int WINAPI dsStaticSetVolume(DWORD slot, LONG volume) {
    return setVolume(SlotKind::staticSlot, slot, volume);
}

extern "C" int WINAPI dsStaticSetPanorama(DWORD slot, LONG pan) {
    return setPanorama(SlotKind::staticSlot, slot, pan);
}

extern "C" DWORD WINAPI dsStaticGetPosition(DWORD slot) {
    return position(SlotKind::staticSlot, slot);
}

extern "C" int WINAPI dsStreamLoad(const char* fileName, DWORD slot) {
    return load(SlotKind::streamSlot, slot, fileName);
}

extern "C" int WINAPI dsStreamPlay(DWORD slot, int loop) {
    return play(SlotKind::streamSlot, slot, loop);
}

extern "C" int WINAPI dsStreamStop(DWORD slot) {
    return stop(SlotKind::streamSlot, slot);
}

extern "C" int WINAPI dsStreamSetFrequency(DWORD slot, DWORD frequency) {
    return setFrequency(SlotKind::streamSlot, slot, frequency);
}

extern "C" int WINAPI dsStreamSetVolume(DWORD slot, LONG volume) {
    return setVolume(SlotKind::streamSlot, slot, volume);
}

extern "C" int WINAPI dsStreamSetPanorama(DWORD slot, LONG pan) {
    return setPanorama(SlotKind::streamSlot, slot, pan);
}

// The playing flag as the slot keeps it; DirectSound is not asked.
extern "C" int WINAPI dsStreamIsPlaying(DWORD slot) {
    const DS_STREAM* const stream =
        static_cast<const DS_STREAM*>(beginSlotCall(SlotKind::streamSlot, slot));
    return static_cast<int>(traceSlotCall(SlotKind::streamSlot, SlotCall::isPlaying,
                                          stream ? static_cast<DWORD>(stream->playing) : 0, slot));
}

extern "C" DWORD WINAPI dsStreamGetPosition(DWORD slot) {
    return position(SlotKind::streamSlot, slot);
}
