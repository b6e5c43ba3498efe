// The memory helpers the compiler may call; only the DLL and bookexplain link them (the unit
// tests use the runtime's). Written as string instructions so that the
// optimiser cannot turn them back into calls to themselves.
#include <stddef.h>

extern "C" void* memcpy(void* destination, const void* source, size_t count) {
    void* to = destination;
    __asm__ volatile("rep movsb" : "+D"(to), "+S"(source), "+c"(count) : : "memory");
    return destination;
}

extern "C" void* memset(void* destination, int value, size_t count) {
    void* to = destination;
    __asm__ volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(value) : "memory");
    return destination;
}
