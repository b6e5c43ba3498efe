// One run of the library in a fuzz target: a fresh fake device, WinMM over the run's file
// images and the memory platform, with the library as a newly loaded one; and the checks that
// hold after any call and at the end of every run. A check that fails is reported through
// GoogleTest's expectations, which end the run (tests/fuzz/expectations_end_the_run.cpp).
#pragma once

#include "fake_direct_sound.h"
#include "host_system.h"
#include "memory_winmm.h"

#include <string>
#include <vector>

class SoundRun {
  public:
    SoundRun();
    // dsKill, then everything the library made must be given back.
    ~SoundRun();
    SoundRun(const SoundRun&) = delete;
    SoundRun& operator=(const SoundRun&) = delete;

    // A file the library can open by that name.
    void addFile(const std::string& name, const std::vector<BYTE>& image);

    // Every buffer alive is held by the library exactly once and none stays locked; a static
    // slot keeps no file, a stream slot its file and format together, a playing stream has a
    // buffer; and no stream has handed out a byte outside its file's data chunk.
    void checkHeld();
    // One timer tick, as the host's message loop dispatches it, for the timer the library
    // started (or another, stale one); it may make only a bounded number of WinMM calls.
    void tick(UINT_PTR timerId);
    void tick() { tick(host.timerId); }

    // librarySnapshot, with how much WinMM was asked: a refused call changes none of it.
    using Snapshot = std::vector<ULONG_PTR>;
    Snapshot snapshot() const;

    FakeDirectSound sound;
    MemoryWinmm winmm;
};
