#pragma once

#include <cstdint>

// The built-in cursor image: a 32 x 32 palette PNG of an arrow whose tip is the top-left
// pixel, registered as the memory file "__systemcursor__.png" unless the assets hold a file
// of that name. Drawn and encoded by tools/mkcursor.
extern unsigned char const kSystemCursorPng[];
extern uint32_t const kSystemCursorPngSize;
