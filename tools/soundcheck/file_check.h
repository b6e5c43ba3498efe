// The answers of a check of one WAV file.
#pragma once

#include "heap_text.h"
#include "reader_view.h"

enum class Answer { yes, no, unknown };

struct SlotVerdict {
    Answer answer = Answer::no;
    Text reason; // empty for yes
};

struct FileCheck {
    Text name;
    ReaderView view;          // what the reader saw when it opened the file and found its data
    bool positioned = false;  // the reader took the file's header and format and found its data
    bool formatRead = false;  // the format's 16 bytes were read, taken or not
    WAVEFORMATEX format = {}; // those bytes; cbSize 0
    DWORD dataBytes = 0;      // once positioned: the sample bytes the reader hands out
    SlotVerdict staticSlot;
    SlotVerdict streamSlot;
};
