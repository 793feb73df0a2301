#pragma once

#include <cstdint>
#include <string>

#include "base/str.h"

// What was wrong in one file, told as one line of the debug log however much was wrong. A
// reader notes each fault as it meets it (an entry without a name, a value out of range and
// what it used instead); when the read is done, the report writes one error line naming the
// reader and the file with the first fault in full and the number of the others. A file with
// every entry damaged thus gives one line, not one per entry.
//
//     TDbgFileReport report("Item types", path);
//     ...
//     report.Fault("itemtype %s: price %d is outside 0 to %d; %d used", name, price, max, used);
//
// The line is written by Finish or by the destructor, whichever comes first.
//
// Code that reads a part of a file for its owner (an entry, a layer of a level) need not know
// which file it is: a report made as the current one takes what Note() notes on its thread
// while it lives, the latest made such report first.
class TDbgFileReport {
public:
	enum EScope { kLocal, kCurrent };

	TDbgFileReport(char const* reader, str file, EScope scope = kLocal);
	~TDbgFileReport();
	TDbgFileReport(TDbgFileReport const&) = delete;
	TDbgFileReport& operator=(TDbgFileReport const&) = delete;

	void Fault(char const* format, ...) __attribute__((format(printf, 2, 3)));
	uint32_t Faults() const { return mFaults; }
	str const& File() const { return mFile; }
	// Writes the line now (nothing without faults) and stops being the current report; later
	// faults start a new line.
	void Finish();

	// Notes a fault in the current report of this thread; without one it is written as an
	// error line of its own.
	static void Note(char const* format, ...) __attribute__((format(printf, 1, 2)));

private:
	void Flush();

	std::string mReader;
	str mFile;
	std::string mFirst;
	uint32_t mFaults = 0;
	bool mCurrent = false;
};
