/*
 * Gathers the faults of one file and writes them as a single error line. Fault keeps the first
 * text and counts the rest, and Flush writes and resets both. Note finds its report through a
 * per-thread stack of raw pointers, so a current report must be finished or destroyed on the
 * thread that made it.
 */
#include "base/dbgfilereport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "base/debug.h"

namespace {

// The reports made as current on this thread and still reading, the latest last.
thread_local std::vector<TDbgFileReport*> tCurrent;

std::string Formatted(char const* format, va_list args)
{
	va_list measure;
	// Measuring uses up a va_list, so it gets a copy and args stays fresh for the writing pass.
	va_copy(measure, args);
	int const length = std::vsnprintf(nullptr, 0, format, measure);
	va_end(measure);
	if (length <= 0)
		return std::string();
	std::vector<char> text(size_t(length) + 1);
	std::vsnprintf(text.data(), text.size(), format, args);
	return std::string(text.data(), size_t(length));
}

} // namespace

TDbgFileReport::TDbgFileReport(char const* reader, str file, EScope scope)
	: mReader(reader ? reader : ""), mFile(std::move(file)), mCurrent(scope == kCurrent)
{
	if (mCurrent)
		tCurrent.push_back(this);
}

TDbgFileReport::~TDbgFileReport()
{
	Finish();
}

void TDbgFileReport::Fault(char const* format, ...)
{
	if (mFaults++ > 0 || !format)
		return;
	va_list args;
	va_start(args, format);
	mFirst = Formatted(format, args);
	va_end(args);
}

void TDbgFileReport::Finish()
{
	if (mCurrent) {
		// Removed by address, not popped, so reports may finish in any order.
		tCurrent.erase(std::remove(tCurrent.begin(), tCurrent.end(), this), tCurrent.end());
		mCurrent = false;
	}
	Flush();
}

void TDbgFileReport::Flush()
{
	if (mFaults == 0)
		return;
	if (mFaults == 1)
		WriteDbgError("%s: %s: %s", mReader.c_str(), mFile.c_str(), mFirst.c_str());
	else
		WriteDbgError("%s: %s: %s (and %u more faults in the file)", mReader.c_str(), mFile.c_str(),
			mFirst.c_str(), unsigned(mFaults - 1));
	// Zeroed so that the destructor after Finish writes no second line.
	mFaults = 0;
	mFirst.clear();
}

void TDbgFileReport::Note(char const* format, ...)
{
	if (!format)
		return;
	va_list args;
	va_start(args, format);
	std::string const text = Formatted(format, args);
	va_end(args);
	if (!tCurrent.empty())
		tCurrent.back()->Fault("%s", text.c_str());
	else
		WriteDbgError("%s", text.c_str());
}
