// The book bookexplain explains, loaded as data: it reads the book's resources through the
// launcher's own calls, and starts nothing in it.
#pragma once

#include "heap_text.h"

#include <windows.h>

// Loads the book named book on the command line, and sets explained.bookPath and, where the system
// has one, explained.unicodeBookPath; null when it cannot be read as a Windows program.
HMODULE LoadBook(const Text& book);

// Frees the book and whatever its loading left behind.
void UnloadBook(HMODULE book);

// Whether the launcher takes the book's ANSI path as it is: it fits the ANSI call and the code
// page spells it.
bool Spellable();
