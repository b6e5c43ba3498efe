/*
 * Works out how a slot export or dsOverride ought to answer, so that a test can compare this with
 * what the library did. An index is first turned into a slot, then the refusal rules are asked
 * about that slot, and a call that is neither refused nor about to meet a loss is answered from
 * the fake buffer's script. The script is read through its const operator, which uses up no
 * scripted answer, so a prediction has to be made before the export runs. Slots are read from the
 * library's own tables, while SettingsModel keeps its own copy of the settings.
 */
#include "export_rules.h"

#include "library_state.h"
#include "settings.h"

#include <gtest/gtest.h>

#include <string.h>
#include <vector>

namespace {

// Both bounds are needed because the count setting and the table's length may differ: with a count
// of 8 and a length of 4, slot 5 passes the first test but has no entry.
bool reached(WORD slot, WORD count, UINT length) {
    return (dsDevice || deviceOutage) && slot < count && slot < length;
}

// The DirectSound methods a slot export calls on its buffer, for Play, the static Stop and the
// setters; a position's are the static query and a stream Stop's prime.
std::vector<const char*> methodsOf(SlotExport call) {
    switch (call) {
    case SlotExport::play:
        return {"Play"};
    case SlotExport::stop:
        return {"Stop", "SetCurrentPosition"};
    case SlotExport::setFrequency:
        return {"SetFrequency"};
    case SlotExport::setVolume:
        return {"SetVolume"};
    case SlotExport::setPanorama:
        return {"SetPan"};
    default:
        return {"GetCurrentPosition", "Lock"};
    }
}

// The same bits are judged by the setter's own signedness: 0xFFFFD8F0 is -10000, a volume or pan
// at its lower limit, but as a frequency it is far above 100000.
bool setterTakes(SlotExport call, DWORD value) {
    const LONG signedValue = static_cast<LONG>(value);
    switch (call) {
    case SlotExport::setFrequency:
        return value >= 100 && value <= 100000;
    case SlotExport::setVolume:
        return signedValue >= -10000 && signedValue <= 0;
    default:
        return signedValue >= -10000 && signedValue <= 10000;
    }
}

bool isSetter(SlotExport call) {
    return call == SlotExport::setFrequency || call == SlotExport::setVolume ||
           call == SlotExport::setPanorama;
}

// The settings by code, as a record of them holds them; the device's flags are none.
void byCode(const Settings& from, DWORD (&values)[11]) {
    // An entry's place here is its setting code, so the order must not change. The 0 at place 8
    // keeps later codes in step.
    const DWORD kept[] = {from.primaryRate,     from.primaryChannels,   from.primaryBits,
                          from.streamSeconds,   from.staticBufferFlags, from.streamBufferFlags,
                          from.timerInterval,   from.timerEnabled,      0,
                          from.staticSlotCount, from.streamSlotCount};
    for (UINT code = 0; code <= 10; ++code)
        values[code] = kept[code];
}

} // namespace

DS_STATIC* staticSlotReached(DWORD index) {
    // The high word is dropped before the bounds are tested, so 0x10003 reaches slot 3.
    const WORD slot = LOWORD(index);
    return reached(slot, settings.staticSlotCount, staticSlotsLength) ? &staticSlots[slot]
                                                                      : nullptr;
}

DS_STREAM* streamSlotReached(DWORD index) {
    const WORD slot = LOWORD(index);
    return reached(slot, settings.streamSlotCount, streamSlotsLength) ? &streamSlots[slot]
                                                                      : nullptr;
}

bool staticRefuses(SlotExport call, const DS_STATIC* slot, DWORD value) {
    if (!slot)
        return true;
    // Load is answered before the buffer test, since an empty slot may be loaded.
    if (call == SlotExport::load)
        return false;
    return !slot->soundBuffer || (isSetter(call) && !setterTakes(call, value));
}

bool streamRefuses(SlotExport call, const DS_STREAM* slot, DWORD value) {
    if (!slot)
        return true;
    switch (call) {
    case SlotExport::load:
        return slot->playing;
    case SlotExport::play:
        return !slot->soundBuffer || slot->playing;
    case SlotExport::stop:
        return !slot->playing;
    default:
        // The remaining calls follow the static rules: a buffer must exist, and a setter's value
        // must be in range.
        return staticRefuses(call, slot, value);
    }
}

DWORD streamIsPlaying(const DS_STREAM* slot) {
    return slot ? static_cast<DWORD>(slot->playing) : 0;
}

DWORD streamPosition(const DS_STREAM* slot) {
    // With lastCursor 300 and wrapBytes 8000 the answer is 8300.
    return slot && slot->playing ? slot->lastCursor + slot->wrapBytes : 0;
}

// The slot must hold a buffer, so staticRefuses or streamRefuses is asked first.
bool meetsLoss(SlotExport call, const DS_STATIC& slot) {
    // A lost buffer answers so to Play and Lock; the device answers through its buffers.
    const auto* buffer = static_cast<const FakeBuffer*>(slot.soundBuffer);
    for (const char* method : methodsOf(call)) {
        const HRESULT next = buffer->script(method);
        if (next == DSERR_BUFFERLOST || next == DSERR_NODRIVER ||
            (buffer->lost && (!strcmp(method, "Play") || !strcmp(method, "Lock"))))
            return true;
    }
    return false;
}

bool needsDevice(bool stream, SlotExport call) {
    return !stream || call != SlotExport::getPosition;
}

DWORD answerByDevice(SlotExport call, const DS_STATIC& slot) {
    const Script& script = static_cast<const FakeBuffer*>(slot.soundBuffer)->script;
    switch (call) {
    case SlotExport::play:
        return script("Play") == DS_OK;
    case SlotExport::stop:
        // Both calls must answer DS_OK exactly; another success code such as S_FALSE counts as 0.
        return script("Stop") == DS_OK && script("SetCurrentPosition") == DS_OK;
    case SlotExport::setFrequency:
        return script("SetFrequency") == DS_OK;
    case SlotExport::setVolume:
        return script("SetVolume") == DS_OK;
    default:
        return script("SetPan") == DS_OK;
    }
}

SettingsModel::SettingsModel() {
    byCode(defaultSettings, values);
}

bool SettingsModel::refuses(DWORD code, DWORD value16) {
    return LOWORD(code) > 10 || (LOWORD(code) == 3 && LOWORD(value16) == 0);
}

DWORD SettingsModel::override(DWORD code, DWORD value16, DWORD value32, DWORD deviceCaps) {
    const WORD setting = LOWORD(code);
    if (refuses(code, value16))
        return 0;
    // Nothing is stored for code 8, so its entry stays 0 as byCode has it.
    if (setting == 8)
        return deviceCaps;
    const bool whole = setting == 0 || setting == 4 || setting == 5;
    const DWORD value = whole ? value32 : LOWORD(value16);
    const DWORD previous = values[setting];
    values[setting] = value;
    // The cross rules work on 0 alone: setting either code back to nonzero does not bring the
    // other back. The answer is the old value of the code that was named.
    if (setting == 7 && value == 0)
        values[10] = 0;
    if (setting == 10 && value == 0)
        values[7] = 0;
    return previous;
}

void SettingsModel::expectKept() const {
    DWORD kept[11];
    byCode(settings, kept);
    for (UINT code = 0; code <= 10; ++code) {
        EXPECT_EQ(kept[code], values[code]) << "setting " << code;
    }
}
