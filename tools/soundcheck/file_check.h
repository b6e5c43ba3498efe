// The answers of a check of one WAV file.
#pragma once

#include "heap_list.h"
#include "heap_text.h"

#include <windows.h>

#include <mmsystem.h>

enum class Answer { yes, no, unknown };

struct SlotVerdict {
    Answer answer = Answer::no;
    Text reason; // empty for yes
};

struct ChunkHeader {
    DWORD offset;
    FOURCC id;
    DWORD size; // as declared in the file
};

struct FileCheck {
    Text name;
    bool positioned = false;  // the reader took the file's header and format and found its data
    bool formatRead = false;  // the reader read the format's 16 bytes, taken or not
    WAVEFORMATEX format = {}; // those bytes; cbSize 0
    DWORD dataBytes = 0;      // once positioned: the sample bytes the reader hands out
    DWORD dataDeclared = 0;   // once positioned: as the data chunk's header declares them
    List<ChunkHeader> chunks; // the chunks the reader's searches passed, in file order
    SlotVerdict staticSlot;
    SlotVerdict streamSlot;
};
