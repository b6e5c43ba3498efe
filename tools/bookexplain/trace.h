// bookexplain's report: one line per step, its label in a column of its own.
#pragma once

#include <windows.h>

#include <string>

// The text between brackets, so that blanks at either end show; control characters appear as
// <CR>, <LF>, <TAB> or <0xNN>.
std::string Bracketed(const std::string& text);

// "error N (the system's description)".
std::string ErrorText(DWORD error);

void Line(const std::string& label, const std::string& text);
// A blank line, then the title of the next part.
void Heading(const char* title);

// A line that is printed before the next one unless CancelDeferred comes first: for a step that
// shows only in the absence of the call that would follow it.
void Defer(const std::string& label, const std::string& text);
void CancelDeferred();
void FlushDeferred();
