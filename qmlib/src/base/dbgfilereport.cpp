#include "base/dbgfilereport.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "base/debug.h"

TDbgFileReport::TDbgFileReport(char const* reader, str file)
	: mReader(reader ? reader : ""), mFile(std::move(file))
{
}

TDbgFileReport::~TDbgFileReport()
{
	Flush();
}

void TDbgFileReport::Fault(char const* format, ...)
{
	if (mFaults++ > 0 || !format)
		return;
	va_list args;
	va_start(args, format);
	va_list measure;
	va_copy(measure, args);
	int const length = std::vsnprintf(nullptr, 0, format, measure);
	va_end(measure);
	if (length > 0) {
		std::vector<char> text(size_t(length) + 1);
		std::vsnprintf(text.data(), text.size(), format, args);
		mFirst.assign(text.data(), size_t(length));
	}
	va_end(args);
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
	mFaults = 0;
	mFirst.clear();
}
