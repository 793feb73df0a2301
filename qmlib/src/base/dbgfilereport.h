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
//     TDbgFileReport report("ItemTypes", path);
//     ...
//     report.Fault("itemtype %s: price %d is outside 0 to %d; %d used", name, price, max, used);
//
// The line is written by Flush or by the destructor, whichever comes first.
class TDbgFileReport {
public:
	TDbgFileReport(char const* reader, str file);
	~TDbgFileReport();
	TDbgFileReport(TDbgFileReport const&) = delete;
	TDbgFileReport& operator=(TDbgFileReport const&) = delete;

	void Fault(char const* format, ...) __attribute__((format(printf, 2, 3)));
	uint32_t Faults() const { return mFaults; }
	str const& File() const { return mFile; }
	// Writes the line now (nothing without faults); later faults start a new line.
	void Flush();

private:
	std::string mReader;
	str mFile;
	std::string mFirst;
	uint32_t mFaults = 0;
};
