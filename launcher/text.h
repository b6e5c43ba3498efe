// Small string helpers the platform's l-string calls lack.
#pragma once

#include <stddef.h>

// The first c in text, or null.
char* FindChar(char* text, char c);
const char* FindChar(const char* text, char c);

// Whether needle occurs anywhere within haystack.
bool ContainsText(const char* haystack, const char* needle);

size_t TextLength(const char* text);

void CopyBytes(char* to, const char* from, size_t count);
