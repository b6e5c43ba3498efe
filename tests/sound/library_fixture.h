// A fixture for tests that drive the library against the fake DirectSound:
// default settings before and after, dsKill at the end, and every COM object
// released by then.
#pragma once

#include "fake_direct_sound.h"
#include "library_state.h"
#include "mixdeck.h"
#include "stream_slot.h"
#include "wave_images.h"

#include <gtest/gtest.h>

#include <cstring>

inline void restoreDefaultSettings() {
    dsOverride(0, 0, 44100);
    dsOverride(1, 2, 0);
    dsOverride(2, 16, 0);
    dsOverride(3, 2, 0);
    dsOverride(4, 0, 0x8002);
    dsOverride(5, 0, 0x18000);
    dsOverride(6, 99, 0);
    dsOverride(7, 1, 0); // before code 10: storing 0 there would clear it again
    dsOverride(9, 16, 0);
    dsOverride(10, 4, 0);
}

class LibraryTest : public ::testing::Test {
  protected:
    void SetUp() override { restoreDefaultSettings(); }
    void TearDown() override {
        dsKill();
        restoreDefaultSettings();
        EXPECT_TRUE(sound.allReleased());
        EXPECT_EQ(dsDevice, nullptr);
    }

    void initialise() { ASSERT_EQ(dsInit(nullptr), 1); }
    void tick() { streamTimerProc(nullptr, WM_TIMER, streamTimerId, 0); }

    FakeDirectSound sound;
    TempFolder files;
};
