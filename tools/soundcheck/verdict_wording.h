// Why a slot refused a file, in a script writer's words. The library records which step refused
// it and why; the wording for each reason adds what the slot's reader found out during that
// Load: offsets, chunk headers, sizes, and what the check knows of the format's oddities.
#pragma once

#include "check_device.h"
#include "file_check.h"
#include "refusal.h"
#include "wave_reader.h"

// What the check keeps of a slot's Load that answered 0.
struct RefusedLoad {
    const char* kind;  // "static" or "stream"
    Refusal refusal;   // the library's record, read as the Load returned
    ChunkWalk search;  // the reader's latest search for a chunk
    MMCKINFO riff;     // the RIFF chunk as the reader read it
    DWORD bufferBytes; // of the buffer the slot asked the device for, if it asked
    // The device handed the slot a buffer, which a failed Load leaves in it.
    bool bufferKept;
};

// No, with the wording of the library's reason; unknown where the device was
// only missing, not asked.
SlotVerdict verdictOn(const RefusedLoad& load, const FileCheck& file, const CheckDevice& device);
