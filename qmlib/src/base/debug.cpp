#include "base/debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

// Guards the sink and keeps lines from two threads apart. Recursive, so a sink that logs
// does not deadlock.
std::recursive_mutex& DbgMutex()
{
	static std::recursive_mutex mutex;
	return mutex;
}

std::function<void(char const*)>& DbgSink()
{
	static std::function<void(char const*)> sink;
	return sink;
}

} // namespace

void WriteDbg(char const* format, ...)
{
	if (!format)
		return;
	va_list args;
	va_start(args, format);
	// First pass measures, second pass writes; each consumes its own copy of the arguments.
	va_list pass;
	va_copy(pass, args);
	int length = std::vsnprintf(nullptr, 0, format, pass);
	va_end(pass);
	if (length < 0) {
		va_end(args);
		return;
	}
	// Room for the text, the line end and vsnprintf's terminator.
	char* text = static_cast<char*>(std::malloc(size_t(length) + 2));
	if (!text) {
		va_end(args);
		return;
	}
	va_copy(pass, args);
	int written = std::vsnprintf(text, size_t(length) + 1, format, pass);
	va_end(pass);
	va_end(args);
	if (written == length) {
		std::lock_guard<std::recursive_mutex> lock(DbgMutex());
		if (DbgSink()) {
			DbgSink()(text);
		} else {
			// Text and line end in one write, so lines from two threads never mix.
			text[length] = '\n';
			std::fwrite(text, 1, size_t(length) + 1, stderr);
			std::fflush(stderr);
		}
	}
	std::free(text);
}

void ResetDbg(char const*)
{
}

uint32_t qmGetTotalAllocated()
{
	return 0;
}

uint32_t qmGetMaxAllocated()
{
	return 0;
}

void SetDbgSink(std::function<void(char const*)> sink)
{
	std::lock_guard<std::recursive_mutex> lock(DbgMutex());
	DbgSink() = std::move(sink);
}
