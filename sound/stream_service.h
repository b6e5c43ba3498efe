// The stream service: a windowless timer whose ticks keep every playing stream's looping buffer
// filled ahead of its play cursor (DS_STREAM::refill, one tick's step for one slot).
#pragma once

#include <windows.h>

// The service timer's procedure; dsInit hands it to SetTimer.
void CALLBACK streamTimerProc(HWND window, UINT message, UINT_PTR timerId, DWORD time);
