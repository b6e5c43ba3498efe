#include "refusal.h"

#include <dsound.h>

Refusal refusal;

void refuse(Reason reason, DWORD first, DWORD second, DWORD third) {
    if (refusal.kept)
        return;
    refusal.reason = reason;
    refusal.values[0] = first;
    refusal.values[1] = second;
    refusal.values[2] = third;
}

void refuse(Reason reason) {
    if (!refusal.kept)
        refusal.reason = reason;
}

void refuseDevice(const char* call, HRESULT result) {
    if (refusal.kept)
        return;
    refuse(Reason::deviceRefused, static_cast<DWORD>(result));
    refusal.call = call;
}

// Stricter than succeeded: a success code other than DS_OK also counts as refused.
bool answeredOk(const char* call, HRESULT result) {
    if (result != DS_OK)
        refuseDevice(call, result);
    return result == DS_OK;
}

bool succeeded(const char* call, HRESULT result) {
    if (FAILED(result))
        refuseDevice(call, result);
    return SUCCEEDED(result);
}
