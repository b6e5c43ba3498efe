// The slot exports: each checks the index and hands the call to its slot.
// They share one path, which the trace follows too.
#include "exports.h"

#include "call_trace.h"
#include "library_state.h"
#include "mixdeck.h"
#include "refusal.h"
#include "static_slot.h"
#include "stream_slot.h"

namespace {

// The accepted ranges, both bounds included: frequency unsigned, the others signed.
const LONG lowestFrequency = 100;
const LONG highestFrequency = 100000;
// DirectSound counts volume and pan in hundredths of a decibel, so -10000 is 100 dB down; 0 is the
// buffer's own level, as volume can only attenuate.
const LONG silentVolume = -10000;
const LONG fullVolume = 0;
const LONG leftPan = -10000;
const LONG rightPan = 10000;

// Notes the value and both bounds when it refuses, so that the trace can show them. A volume of 1
// is refused, while 0 and -10000 are accepted.
bool inRange(LONG value, LONG lowest, LONG highest, bool isSigned) {
    const bool inside = isSigned ? value >= lowest && value <= highest
                                 : static_cast<DWORD>(value) >= static_cast<DWORD>(lowest) &&
                                       static_cast<DWORD>(value) <= static_cast<DWORD>(highest);
    if (!inside)
        refuse(Reason::valueOutOfRange, static_cast<DWORD>(value), static_cast<DWORD>(lowest),
               static_cast<DWORD>(highest));
    return inside;
}

// The three setters keep nothing: a value lasts as long as the slot's buffer.
DWORD setOnBuffer(DS_STATIC* slot, SlotOperation operation, LONG value) {
    // Tested before the range, so an empty slot given a bad value is refused as empty.
    IDirectSoundBuffer* buffer = slot->soundBuffer;
    if (!buffer) {
        refuse(Reason::emptySlot);
        return 0;
    }
    // The && keeps a refused value from the device and leaves inRange's reason in place. Frequency
    // 0, DirectSound's request for the original rate, falls below 100 and is refused too.
    if (operation == SlotOperation::setFrequency)
        return inRange(value, lowestFrequency, highestFrequency, false) &&
               answeredOk("SetFrequency", buffer->SetFrequency(static_cast<DWORD>(value)));
    if (operation == SlotOperation::setVolume)
        return inRange(value, silentVolume, fullVolume, true) &&
               answeredOk("SetVolume", buffer->SetVolume(value));
    // Whatever is neither frequency nor volume is taken as pan, so a new operation needs its own
    // case in slotCall or a test above.
    return inRange(value, leftPan, rightPan, true) && answeredOk("SetPan", buffer->SetPan(value));
}

// The one path behind the slot exports: look up the slot, run the operation, trace it. A refused
// index skips the operation and returns 0, with the reason noted by the lookup. The argument is a
// file name, loop flag, frequency or level, and 0 for operations that take none.
DWORD slotCall(SlotKind kind, SlotOperation operation, DWORD index, UINT_PTR argument) {
    beginCall();
    // streamSlotAt indexes its table as DS_STREAM before the pointer is converted; indexing
    // through DS_STATIC would step by the wrong size if the two differ.
    DS_STATIC* slot = kind == SlotKind::staticSlot ? staticSlotAt(index) : streamSlotAt(index);
    DWORD result = 0;
    if (slot) {
        // Load, Play, Stop and GetPosition are the slot's own virtual operations.
        switch (operation) {
        case SlotOperation::load:
            result = static_cast<DWORD>(slot->Load(reinterpret_cast<const char*>(argument)));
            break;
        case SlotOperation::play:
            result = static_cast<DWORD>(slot->Play(static_cast<int>(argument)));
            break;
        case SlotOperation::stop:
            result = static_cast<DWORD>(slot->Stop());
            break;
        case SlotOperation::getPosition:
            result = slot->GetPosition();
            break;
        case SlotOperation::isPlaying:
            // The downcast is unchecked and valid only for a stream slot; dsStreamIsPlaying is the
            // only export that passes isPlaying.
            result = static_cast<DWORD>(static_cast<DS_STREAM*>(slot)->playing);
            break;
        default:
            result = setOnBuffer(slot, operation, static_cast<LONG>(argument));
        }
    }
    // Comes last so that the line can show the result and its reason, and outside the test so that
    // refused indexes are traced too.
    return traced(kind, operation, result, index, argument);
}

} // namespace

extern "C" int WINAPI dsStaticLoad(const char* fileName, DWORD slot) {
    return static_cast<int>(slotCall(SlotKind::staticSlot, SlotOperation::load, slot,
                                     reinterpret_cast<UINT_PTR>(fileName)));
}

extern "C" int WINAPI dsStaticPlay(DWORD slot, int loop) {
    return static_cast<int>(
        slotCall(SlotKind::staticSlot, SlotOperation::play, slot, static_cast<UINT_PTR>(loop)));
}

extern "C" int WINAPI dsStaticStop(DWORD slot) {
    return static_cast<int>(slotCall(SlotKind::staticSlot, SlotOperation::stop, slot, 0));
}

extern "C" int WINAPI dsStaticSetFrequency(DWORD slot, DWORD frequency) {
    return static_cast<int>(
        slotCall(SlotKind::staticSlot, SlotOperation::setFrequency, slot, frequency));
}

// A negative level survives the trip: -600 is widened to UINT_PTR with its sign, and slotCall cuts
// it back to LONG as -600.
extern "C" int WINAPI dsStaticSetVolume(DWORD slot, LONG volume) {
    return static_cast<int>(slotCall(SlotKind::staticSlot, SlotOperation::setVolume, slot,
                                     static_cast<UINT_PTR>(volume)));
}

extern "C" int WINAPI dsStaticSetPanorama(DWORD slot, LONG pan) {
    return static_cast<int>(slotCall(SlotKind::staticSlot, SlotOperation::setPanorama, slot,
                                     static_cast<UINT_PTR>(pan)));
}

// 0 can mean the start or a refusal; the caller cannot tell which, but the trace can.
extern "C" DWORD WINAPI dsStaticGetPosition(DWORD slot) {
    return slotCall(SlotKind::staticSlot, SlotOperation::getPosition, slot, 0);
}

extern "C" int WINAPI dsStreamLoad(const char* fileName, DWORD slot) {
    return static_cast<int>(slotCall(SlotKind::streamSlot, SlotOperation::load, slot,
                                     reinterpret_cast<UINT_PTR>(fileName)));
}

extern "C" int WINAPI dsStreamPlay(DWORD slot, int loop) {
    return static_cast<int>(
        slotCall(SlotKind::streamSlot, SlotOperation::play, slot, static_cast<UINT_PTR>(loop)));
}

extern "C" int WINAPI dsStreamStop(DWORD slot) {
    return static_cast<int>(slotCall(SlotKind::streamSlot, SlotOperation::stop, slot, 0));
}

extern "C" int WINAPI dsStreamSetFrequency(DWORD slot, DWORD frequency) {
    return static_cast<int>(
        slotCall(SlotKind::streamSlot, SlotOperation::setFrequency, slot, frequency));
}

extern "C" int WINAPI dsStreamSetVolume(DWORD slot, LONG volume) {
    return static_cast<int>(slotCall(SlotKind::streamSlot, SlotOperation::setVolume, slot,
                                     static_cast<UINT_PTR>(volume)));
}

extern "C" int WINAPI dsStreamSetPanorama(DWORD slot, LONG pan) {
    return static_cast<int>(slotCall(SlotKind::streamSlot, SlotOperation::setPanorama, slot,
                                     static_cast<UINT_PTR>(pan)));
}

// Reports the slot's playing field without asking the device; a refused index gives 0 as well.
extern "C" int WINAPI dsStreamIsPlaying(DWORD slot) {
    return static_cast<int>(slotCall(SlotKind::streamSlot, SlotOperation::isPlaying, slot, 0));
}

extern "C" DWORD WINAPI dsStreamGetPosition(DWORD slot) {
    return slotCall(SlotKind::streamSlot, SlotOperation::getPosition, slot, 0);
}
