// The slot exports by kind and operation: what the exports dispatch on, and
// what the trace names a call by.
#pragma once

#include <windows.h>

enum class SlotKind : BYTE {
    staticSlot,
    streamSlot,
};

enum class SlotOperation : BYTE {
    load,
    play,
    stop,
    setFrequency,
    setVolume,
    setPanorama,
    getPosition,
    isPlaying,
};
