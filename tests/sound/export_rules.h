// The rules of the exports as a host meets them, written apart from the library's code: which
// slot an index reaches, which calls must be refused (answer 0 and change nothing), what the
// others answer by the fake device's scripted answers, and dsOverride's settings. The tests that
// call every export in any order, the seeded export fuzz under Wine and the exports fuzz target,
// judge each call by them.
#pragma once

#include "fake_direct_sound.h"
#include "static_slot.h"
#include "stream_slot.h"

// The slot an index reaches by the index rule: the library initialised (during an outage too),
// the low 16 bits below the count setting and the table's length. Null when every export of that
// slot must refuse.
DS_STATIC* staticSlotReached(DWORD index);
DS_STREAM* streamSlotReached(DWORD index);

// The slot exports, named by what they do.
enum class SlotExport { load, play, stop, setFrequency, setVolume, setPanorama, getPosition };

// Whether the export must refuse on that slot (null when unreached) with that value (a
// setter's; frequencies unsigned, volume and pan signed). A Load with no name answers 1; the
// stream's IsPlaying and GetPosition answer by streamIsPlaying and streamPosition instead.
bool staticRefuses(SlotExport call, const DS_STATIC* slot, DWORD value = 0);
bool streamRefuses(SlotExport call, const DS_STREAM* slot, DWORD value = 0);
DWORD streamIsPlaying(const DS_STREAM* slot);
DWORD streamPosition(const DS_STREAM* slot);

// What a call that was not refused answers by its buffer's scripted answers: 1 when each of the
// device calls it makes answers exactly DS_OK. For Play, the static Stop and the setters, on a
// buffer that the call will not find lost (meetsLoss).
DWORD answerByDevice(SlotExport call, const DS_STATIC& slot);
// Whether the call will find the slot's buffer lost or its device gone: it plays a buffer that is
// lost, or one of the calls it makes answers so next. The library then restores
// the buffer and calls again, and the answer depends on what befell it on the way.
bool meetsLoss(SlotExport call, const DS_STATIC& slot);
// Whether the export needs the device: during an outage it answers 0 unless a new device comes
// with it. A stream's IsPlaying and GetPosition answer what the slot recorded.
bool needsDevice(bool stream, SlotExport call);

// dsOverride's rules: each code's setting, its width and the value it takes; the two cross
// rules; code 3's refusal of 0; code 8 answered by the device.
class SettingsModel {
  public:
    // The defaults.
    SettingsModel();
    // Whether the call must be refused: an unknown code, or no stream seconds.
    static bool refuses(DWORD code, DWORD value16);
    // What dsOverride answers, with the settings it leaves; `deviceCaps` answers code 8.
    DWORD override(DWORD code, DWORD value16, DWORD value32, DWORD deviceCaps);
    // The library keeps the settings the model does.
    void expectKept() const;

  private:
    DWORD values[11];
};
