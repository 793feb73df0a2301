#pragma once

#include <cstdint>
#include <functional>

// The debug log: one printf-style message per line on the standard error stream. There is
// no level and no switch; every message is written. Data always goes in through "%s".

// Formats the message (never cut short), writes it followed by a line end and flushes.
// Nothing is written when the formatting fails.
void WriteDbg(char const* format, ...) __attribute__((format(printf, 1, 2)));

// Takes the user folder at start-up. The log has no file, so this does nothing.
void ResetDbg(char const* folder);

// Bytes allocated now and at most. No allocator keeps count, so both are 0.
uint32_t qmGetTotalAllocated();
uint32_t qmGetMaxAllocated();

// Test seam: while a sink is set, each line goes to it (without the line end) instead of
// standard error, so tests can assert on logged lines or make a logged error fatal.
// An empty function restores standard error. The sink may be called from any thread that
// logs, but never from two at once.
void SetDbgSink(std::function<void(char const*)> sink);
