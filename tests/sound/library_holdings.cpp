/*
 * Checks the library's hold on its sound buffers and flattens its state for comparison. The check
 * gathers the buffer pointers found in the globals and slots, then requires each fake buffer's
 * reference count to equal the number of times it was gathered. The snapshot writes settings,
 * globals, slots and, on request, the fake device into one list of integers, so two lists can be
 * compared with a plain ==. Both read the library's globals directly and change none of them.
 */
#include "library_holdings.h"

#include "library_state.h"
#include "settings.h"
#include "static_slot.h"
#include "stream_slot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>

void expectHoldingsWhole(const FakeDirectSound& sound) {
    std::vector<const IDirectSoundBuffer*> held;
    if (primaryBuffer)
        held.push_back(primaryBuffer);
    for (UINT i = 0; i < staticSlotsLength; ++i) {
        EXPECT_EQ(staticSlots[i].waveFile, nullptr) << "static slot " << i << " kept its file";
        EXPECT_EQ(staticSlots[i].waveFormat, nullptr) << "static slot " << i;
        if (staticSlots[i].soundBuffer)
            held.push_back(staticSlots[i].soundBuffer);
    }
    if (deviceOutage) {
        EXPECT_EQ(dsDevice, nullptr) << "a device during an outage";
        EXPECT_EQ(primaryBuffer, nullptr) << "a primary buffer during an outage";
    }
    for (UINT i = 0; i < staticSlotsLength; ++i) {
        if (deviceOutage) {
            EXPECT_EQ(staticSlots[i].soundBuffer, nullptr) << "static slot " << i;
        }
    }
    for (UINT i = 0; i < streamSlotsLength; ++i) {
        const DS_STREAM& slot = streamSlots[i];
        // During an outage a stream may stay marked as playing without a buffer, so the flag
        // demands one only while there is a device.
        if (slot.playing && !deviceOutage) {
            EXPECT_NE(slot.soundBuffer, nullptr) << "stream " << i << " plays without a buffer";
        }
        if (deviceOutage) {
            EXPECT_EQ(slot.soundBuffer, nullptr) << "stream " << i;
        }
        // Both or neither: a file without its format, or the reverse, means that a load or unload
        // stopped halfway.
        EXPECT_EQ(slot.waveFile != nullptr, slot.waveFormat != nullptr) << "stream " << i;
        if (slot.soundBuffer)
            held.push_back(slot.soundBuffer);
    }
    for (const auto& buffer : sound.buffers) {
        // A buffer in one slot must have 1 reference, and one that nothing holds must have 0. Two
        // references with one holder is a leak; one reference with two holders would end in a
        // double release.
        const LONG holders = static_cast<LONG>(std::count(held.begin(), held.end(), buffer.get()));
        EXPECT_EQ(buffer->references, holders) << buffer->name;
        EXPECT_EQ(buffer->outstandingLocks, 0) << buffer->name << " left locked";
    }
}

LibrarySnapshot librarySnapshot(const FakeDirectSound& sound, bool withDevice) {
    LibrarySnapshot s;
    s.reserve(20 + 8 * staticSlotsLength + 14 * streamSlotsLength + 3 * sound.buffers.size());
    // Pointers are recorded as addresses, so a replaced device or slot table counts as a change
    // even if its contents are the same.
    for (const ULONG_PTR value : std::initializer_list<ULONG_PTR>{
             ULONG_PTR(settings.primaryRate), ULONG_PTR(settings.primaryChannels),
             ULONG_PTR(settings.primaryBits), ULONG_PTR(settings.streamSeconds),
             ULONG_PTR(settings.staticBufferFlags), ULONG_PTR(settings.streamBufferFlags),
             ULONG_PTR(settings.timerInterval), ULONG_PTR(settings.timerEnabled),
             ULONG_PTR(settings.staticSlotCount), ULONG_PTR(settings.streamSlotCount),
             reinterpret_cast<ULONG_PTR>(dsDevice), reinterpret_cast<ULONG_PTR>(primaryBuffer),
             reinterpret_cast<ULONG_PTR>(staticSlots), reinterpret_cast<ULONG_PTR>(streamSlots),
             ULONG_PTR(staticSlotsLength), ULONG_PTR(streamSlotsLength), ULONG_PTR(streamTimerId),
             ULONG_PTR(deviceOutage)})
        s.push_back(value);
    // Stream slots pass through here too, for the fields they share with static ones.
    const auto addSlot = [&s](const DS_STATIC& slot) {
        s.push_back(reinterpret_cast<ULONG_PTR>(slot.soundBuffer));
        s.push_back(reinterpret_cast<ULONG_PTR>(slot.waveFile));
        s.push_back(reinterpret_cast<ULONG_PTR>(slot.waveFormat));
        s.push_back(slot.dataChunk.cksize);
        s.push_back(slot.soundFormat.wFormatTag);
        s.push_back(slot.loopPlaying);
        s.push_back(slot.controlsSet);
        // The value of an unset control is written as 0, so leftovers in it make no difference.
        // With controlsSet 5, controls 0 and 2 are recorded and control 1 gives 0. Three entries
        // are added either way, which keeps later positions aligned.
        for (UINT control = 0; control < 3; ++control)
            s.push_back(slot.controlsSet & 1 << control
                            ? static_cast<ULONG_PTR>(slot.controls[control])
                            : 0);
    };
    for (UINT i = 0; i < staticSlotsLength; ++i)
        addSlot(staticSlots[i]);
    for (UINT i = 0; i < streamSlotsLength; ++i) {
        const DS_STREAM& slot = streamSlots[i];
        addSlot(slot);
        s.push_back(static_cast<ULONG_PTR>(slot.playing));
        s.push_back(static_cast<ULONG_PTR>(slot.looping));
        s.push_back(slot.lastCursor);
        s.push_back(slot.wrapBytes);
        s.push_back(static_cast<ULONG_PTR>(slot.endReached));
        s.push_back(slot.endOffset);
    }
    if (!withDevice)
        return s;
    s.push_back(sound.log.size());
    s.push_back(sound.buffers.size());
    for (const auto& buffer : sound.buffers) {
        s.push_back(static_cast<ULONG_PTR>(buffer->references));
        s.push_back(buffer->playCursor);
        s.push_back(buffer->playing);
    }
    return s;
}
