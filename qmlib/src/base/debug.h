#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The debug log: one printf-style message per line on the standard error stream. Every
// message is written, unless the stream takes nothing (below); data always goes in through
// "%s". Control characters in a message (from a name a file or a script gave) are written
// out as "\n", "\t", "\x1b" and the like, so that a message stays one line and sends the
// terminal no commands; only line feeds that end the format itself are written as they are.
//
// Each line has a level. Information lines are written exactly as formatted; warnings and
// errors carry their level word in front ("warning: ", "error: "), so a reader of the log,
// or a filter, can tell a damaged file or a failed call from a progress note. An error is
// something that went wrong and was worked around (a file that did not load, damaged data,
// a script or driver failure); a warning is something unusual the program handles as
// intended (a missing optional feature, a refused request).
enum class EDbgLevel { kInfo, kWarning, kError };

// Formats the message (never cut short), writes it followed by a line end and flushes.
// Nothing is written when the formatting fails. WriteDbg writes an information line.
void WriteDbg(char const* format, ...) __attribute__((format(printf, 1, 2)));
void WriteDbgWarning(char const* format, ...) __attribute__((format(printf, 1, 2)));
void WriteDbgError(char const* format, ...) __attribute__((format(printf, 1, 2)));

// The log never holds the program: a line that standard error takes nothing of at once (a
// pipe nobody reads, a stopped terminal) is dropped, and once the stream takes lines again a
// warning says how many were dropped before the next line goes. A line the stream took only
// in part is finished first, so that lines stay whole.

// For a thread that must not wait (the close watch, just before it ends the program): writes
// one error line straight to standard error, without the log's lock (which a thread stopped
// inside the log may hold) and without waiting for the stream; a line the stream cannot take
// is lost. Lines longer than 1 KiB are cut there. No sink or watcher sees it.
void WriteDbgErrorNow(char const* format, ...) __attribute__((format(printf, 1, 2)));

// The text with its control characters written out as the log writes them ("\n", "\x1b"),
// for another stream that shows text from files or scripts.
std::string DbgEscaped(char const* text, size_t length);

// What a script prints: whole lines (their line ends included) on standard output, written as
// the log writes standard error. The program never waits for a stream that takes nothing and
// is never ended by one whose reader has gone: a line the stream cannot take is dropped, and
// once it takes lines again a warning in the log says how many were.
void WritePrintedLine(char const* bytes, size_t length);

// For a fault that can happen over and over (a script function that fails each frame, a
// picture that every frame asks for): the first line is written; a line of the same level
// and text after it is only counted, so the log names the fault once instead of flooding.
// Up to kMaxDbgOnceTexts different texts are remembered; past them lines are written as
// usual.
constexpr uint32_t kMaxDbgOnceTexts = 4096;
void WriteDbgWarningOnce(char const* format, ...) __attribute__((format(printf, 1, 2)));
void WriteDbgErrorOnce(char const* format, ...) __attribute__((format(printf, 1, 2)));
// The repeats left out so far.
uint32_t DbgRepeatCount();
// Writes one information line with the number of repeats left out (nothing when there
// were none), so a reader of the log knows the faults above went on; at shut-down.
void WriteDbgRepeatSummary();
// Forgets the texts seen and the repeats counted (each test starts afresh).
void ResetDbgRepeats();

// Error lines the calling thread has written so far. A reader that hands a file to another
// reader compares the count before and after, so a damaged file that the other reader has
// reported already is not reported a second time.
uint32_t DbgErrorCount();

// Takes the user folder at start-up. The log has no file, so this does nothing.
void ResetDbg(char const* folder);

// Bytes allocated now and at most. No allocator keeps count, so both are 0.
uint32_t qmGetTotalAllocated();
uint32_t qmGetMaxAllocated();

// Test seam: while a sink is set, each line goes to it instead of standard error, so tests
// can assert on logged lines. The sink receives the level and the message as formatted,
// without the level word and the line end; a sink that takes only the text is accepted too.
// An empty sink (nullptr) restores standard error. The sink may be called from any thread
// that logs, but never from two at once.
using TDbgSink = std::function<void(EDbgLevel, char const*)>;
void SetDbgSink(TDbgSink sink);
void SetDbgSink(std::function<void(char const*)> sink);
void SetDbgSink(std::nullptr_t);

// Test seam: a watcher sees every line (level and message, as the sink does) before it
// goes to the sink or to standard error, whatever sink is set. The test programs use it to
// fail a test on an error it did not expect. An empty watcher removes it.
void SetDbgWatcher(TDbgSink watcher);
