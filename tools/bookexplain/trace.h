// bookexplain's report: one line per step, its label in a column of its own.
#pragma once

#include "heap_text.h"

#include <windows.h>

// The text between brackets, so that blanks at either end show; control characters appear as
// <CR>, <LF>, <TAB> or <0xNN>.
Text Bracketed(const Text& text);

// "error N (the system's description)", with subject for an insert of the description such as
// the %1 of "%1 is not a valid Win32 application.".
Text ErrorText(DWORD error, const Text& subject = "the file");

void Line(const Text& label, const Text& text);
// A blank line, then the title of the next part.
void Heading(const char* title);

// A line that is printed before the next one unless CancelDeferred comes first: for a step that
// shows only in the absence of the call that would follow it.
void Defer(const Text& label, const Text& text);
void CancelDeferred();
void FlushDeferred();
