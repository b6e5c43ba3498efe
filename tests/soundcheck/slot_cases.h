// WAV images that the reader takes but whose sizes or format a slot or the
// sound device may refuse: the ground where static and stream slots differ.
#pragma once

#include "wave_images.h"

struct SlotCase {
    const char* name;
    Bytes image;
};

std::vector<SlotCase> slotCases();
