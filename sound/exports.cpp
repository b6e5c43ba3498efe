// The slot exports: each checks the index and hands the call to its slot.
#include "library_state.h"
#include "mixdeck.h"
#include "static_slot.h"
#include "stream_slot.h"

namespace {

const DWORD lowestFrequency = 100;
const DWORD highestFrequency = 100000;
const LONG silentVolume = -10000;
const LONG fullVolume = 0;
const LONG leftPan = -10000;
const LONG rightPan = 10000;

// The three setters keep nothing: a value lasts as long as the slot's buffer.
int setFrequency(DS_STATIC* slot, DWORD frequency) {
    if (!slot || !slot->soundBuffer || frequency < lowestFrequency || frequency > highestFrequency)
        return 0;
    return slot->soundBuffer->SetFrequency(frequency) == DS_OK;
}

int setVolume(DS_STATIC* slot, LONG volume) {
    if (!slot || !slot->soundBuffer || volume < silentVolume || volume > fullVolume)
        return 0;
    return slot->soundBuffer->SetVolume(volume) == DS_OK;
}

int setPan(DS_STATIC* slot, LONG pan) {
    if (!slot || !slot->soundBuffer || pan < leftPan || pan > rightPan)
        return 0;
    return slot->soundBuffer->SetPan(pan) == DS_OK;
}

} // namespace

extern "C" int WINAPI dsStaticLoad(const char* fileName, DWORD slot) {
    DS_STATIC* s = staticSlotAt(slot);
    return s ? s->Load(fileName) : 0;
}

extern "C" int WINAPI dsStaticPlay(DWORD slot, int loop) {
    DS_STATIC* s = staticSlotAt(slot);
    return s ? s->Play(loop) : 0;
}

extern "C" int WINAPI dsStaticStop(DWORD slot) {
    DS_STATIC* s = staticSlotAt(slot);
    return s ? s->Stop() : 0;
}

extern "C" int WINAPI dsStaticSetFrequency(DWORD slot, DWORD frequency) {
    return setFrequency(staticSlotAt(slot), frequency);
}

extern "C" int WINAPI dsStaticSetVolume(DWORD slot, LONG volume) {
    return setVolume(staticSlotAt(slot), volume);
}

extern "C" int WINAPI dsStaticSetPanorama(DWORD slot, LONG pan) {
    return setPan(staticSlotAt(slot), pan);
}

extern "C" DWORD WINAPI dsStaticGetPosition(DWORD slot) {
    DS_STATIC* s = staticSlotAt(slot);
    return s ? s->GetPosition() : 0;
}

extern "C" int WINAPI dsStreamLoad(const char* fileName, DWORD slot) {
    DS_STREAM* s = streamSlotAt(slot);
    return s ? s->Load(fileName) : 0;
}

extern "C" int WINAPI dsStreamPlay(DWORD slot, int loop) {
    DS_STREAM* s = streamSlotAt(slot);
    return s ? s->Play(loop) : 0;
}

extern "C" int WINAPI dsStreamStop(DWORD slot) {
    DS_STREAM* s = streamSlotAt(slot);
    return s ? s->Stop() : 0;
}

extern "C" int WINAPI dsStreamSetFrequency(DWORD slot, DWORD frequency) {
    return setFrequency(streamSlotAt(slot), frequency);
}

extern "C" int WINAPI dsStreamSetVolume(DWORD slot, LONG volume) {
    return setVolume(streamSlotAt(slot), volume);
}

extern "C" int WINAPI dsStreamSetPanorama(DWORD slot, LONG pan) {
    return setPan(streamSlotAt(slot), pan);
}

extern "C" int WINAPI dsStreamIsPlaying(DWORD slot) {
    DS_STREAM* s = streamSlotAt(slot);
    return s ? s->playing : 0;
}

extern "C" DWORD WINAPI dsStreamGetPosition(DWORD slot) {
    DS_STREAM* s = streamSlotAt(slot);
    return s ? s->GetPosition() : 0;
}
