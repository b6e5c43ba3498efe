// A fixture for tests that drive the library against the fake DirectSound:
// default settings before and after, dsKill at the end, and every COM object
// released by then.
#pragma once

#include "fake_direct_sound.h"
#include "library_state.h"
#include "mixdeck.h"
#include "settings.h"
#include "stream_service.h"
#include "stream_slot.h"
#include "wave_images.h"

#include <gtest/gtest.h>

#include <cstring>

inline void restoreDefaultSettings() {
    settings = defaultSettings;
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
