// The sizes of the launcher's fixed buffers. Paths and texts, ANSI or Unicode, live in buffers of
// kPathSize characters, and every call that fills one is given kTextLimit: a text then holds at
// most 260 characters and its terminator, with room to spare.
#pragma once

constexpr int kPathSize = 264;
constexpr int kTextLimit = 261;
