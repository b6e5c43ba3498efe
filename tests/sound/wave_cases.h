// WAV images that the reader takes or refuses, each with what it should hand
// out: one table for every test that runs something over the reader's cases.
#pragma once

#include "wave_images.h"

struct ReaderCase {
    const char* name;
    Bytes image;
    int opens;
    int seeks;
    Bytes data; // what the reader hands out after seekData
};

// Every case's format, where it has one, is the default PcmFormat.
std::vector<ReaderCase> readerCases();
