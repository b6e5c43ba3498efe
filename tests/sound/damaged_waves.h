// WAV images of every shape the reader meets, each also cut at its chunk boundaries, and then
// the same images damaged in the ways files are damaged (bits flipped, sizes that lie, files cut
// short, chunks copied, bytes inserted or lost), from a fixed seed: the same list every time.
#pragma once

#include "wave_images.h"

#include <string>

struct DamagedWave {
    std::string description; // the seed's name and each damage done to it
    Bytes image;
};

// The seeds, their cuts, then damaged copies until there are `count`.
std::vector<DamagedWave> damagedWaves(size_t count);
