#include "base/debug.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>

namespace {

// Guards the sink and keeps lines from two threads apart. Recursive, so a sink that logs
// does not deadlock.
std::recursive_mutex& DbgMutex()
{
	static std::recursive_mutex mutex;
	return mutex;
}

TDbgSink& DbgSink()
{
	static TDbgSink sink;
	return sink;
}

// Error lines written by this thread (see DbgErrorCount).
thread_local uint32_t tErrorCount = 0;

TDbgSink& DbgWatcher()
{
	static TDbgSink watcher;
	return watcher;
}

// The texts written once so far (their level word in front) and the repeats left out;
// under the log's mutex.
struct TDbgOnce {
	std::unordered_set<std::string> mSeen;
	uint32_t mRepeats = 0;
};

TDbgOnce& DbgOnce()
{
	static TDbgOnce once;
	return once;
}

char const* LevelWord(EDbgLevel level)
{
	switch (level) {
	case EDbgLevel::kWarning: return "warning: ";
	case EDbgLevel::kError: return "error: ";
	case EDbgLevel::kInfo: break;
	}
	return "";
}

// Whether a byte of a formatted line would not show as text on a terminal: the control
// characters (a line feed would split the line, an escape starts a terminal command).
bool IsControl(unsigned char c)
{
	return c < 0x20 || c == 0x7F;
}

// The line with each control character written out as the two or four characters that name
// it ("\n", "\x1b"), and the UTF-8 forms of the C1 controls likewise, so that a name taken
// from a file or a script stays one line of plain text. The line feeds the format itself ends
// with are its own and kept.
std::string EscapedLine(char const* text, size_t length, char const* format)
{
	size_t keep = 0;
	for (size_t end = std::strlen(format); keep < end && keep < length &&
	     format[end - 1 - keep] == '\n' && text[length - 1 - keep] == '\n';)
		++keep;
	std::string out;
	out.reserve(length + 16);
	char const* const hex = "0123456789abcdef";
	auto escapeByte = [&](unsigned char c) {
		out += '\\';
		switch (c) {
		case '\n': out += 'n'; return;
		case '\r': out += 'r'; return;
		case '\t': out += 't'; return;
		default: break;
		}
		out += 'x';
		out += hex[c >> 4];
		out += hex[c & 0xF];
	};
	for (size_t i = 0; i < length - keep; ++i) {
		auto const c = static_cast<unsigned char>(text[i]);
		if (IsControl(c)) {
			escapeByte(c);
		} else if (c == 0xC2 && i + 1 < length - keep &&
		           static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
		           static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
			escapeByte(c);
			escapeByte(static_cast<unsigned char>(text[++i]));
		} else {
			out += char(c);
		}
	}
	out.append(text + length - keep, keep);
	return out;
}

bool NeedsEscaping(char const* text, size_t length)
{
	for (size_t i = 0; i < length; ++i) {
		auto const c = static_cast<unsigned char>(text[i]);
		if (IsControl(c) || c == 0xC2)
			return true;
	}
	return false;
}

// once: a line whose level and text were written once before is only counted.
void WriteDbgLine(EDbgLevel level, char const* format, va_list args, bool once = false)
{
	if (!format)
		return;
	// First pass measures, second pass writes; each consumes its own copy of the arguments.
	va_list pass;
	va_copy(pass, args);
	int length = std::vsnprintf(nullptr, 0, format, pass);
	va_end(pass);
	if (length < 0)
		return;
	// The level word goes in the same buffer, so the whole line leaves in one write.
	char const* word = LevelWord(level);
	size_t wordLength = std::strlen(word);
	// Room for the level word, the text, the line end and vsnprintf's terminator.
	char* line = static_cast<char*>(std::malloc(wordLength + size_t(length) + 2));
	if (!line)
		return;
	std::memcpy(line, word, wordLength);
	char* text = line + wordLength;
	va_copy(pass, args);
	int written = std::vsnprintf(text, size_t(length) + 1, format, pass);
	va_end(pass);
	if (written == length && NeedsEscaping(text, size_t(length))) {
		std::string const escaped = EscapedLine(text, size_t(length), format);
		char* longer = escaped.size() <= size_t(INT_MAX)
			? static_cast<char*>(std::realloc(line, wordLength + escaped.size() + 2))
			: nullptr;
		if (!longer) {
			std::free(line);
			return;
		}
		line = longer;
		text = line + wordLength;
		std::memcpy(text, escaped.c_str(), escaped.size() + 1);
		length = int(escaped.size());
		written = length;
	}
	if (written == length) {
		std::lock_guard<std::recursive_mutex> lock(DbgMutex());
		if (once) {
			TDbgOnce& seen = DbgOnce();
			std::string key(line, wordLength + size_t(length));
			if (seen.mSeen.count(key) != 0) {
				++seen.mRepeats;
				std::free(line);
				return;
			}
			if (seen.mSeen.size() < kMaxDbgOnceTexts)
				seen.mSeen.insert(std::move(key));
		}
		if (level == EDbgLevel::kError)
			++tErrorCount;
		if (DbgWatcher())
			DbgWatcher()(level, text);
		if (DbgSink()) {
			DbgSink()(level, text);
		} else {
			// Text and line end in one write, so lines from two threads never mix.
			text[length] = '\n';
			std::fwrite(line, 1, wordLength + size_t(length) + 1, stderr);
			std::fflush(stderr);
		}
	}
	std::free(line);
}

} // namespace

void WriteDbg(char const* format, ...)
{
	va_list args;
	va_start(args, format);
	WriteDbgLine(EDbgLevel::kInfo, format, args);
	va_end(args);
}

void WriteDbgWarning(char const* format, ...)
{
	va_list args;
	va_start(args, format);
	WriteDbgLine(EDbgLevel::kWarning, format, args);
	va_end(args);
}

void WriteDbgError(char const* format, ...)
{
	va_list args;
	va_start(args, format);
	WriteDbgLine(EDbgLevel::kError, format, args);
	va_end(args);
}

void WriteDbgWarningOnce(char const* format, ...)
{
	va_list args;
	va_start(args, format);
	WriteDbgLine(EDbgLevel::kWarning, format, args, true);
	va_end(args);
}

void WriteDbgErrorOnce(char const* format, ...)
{
	va_list args;
	va_start(args, format);
	WriteDbgLine(EDbgLevel::kError, format, args, true);
	va_end(args);
}

uint32_t DbgRepeatCount()
{
	std::lock_guard<std::recursive_mutex> lock(DbgMutex());
	return DbgOnce().mRepeats;
}

void WriteDbgRepeatSummary()
{
	uint32_t const repeats = DbgRepeatCount();
	if (repeats > 0)
		WriteDbg("Debug log: %u repeats of the faults above were left out", unsigned(repeats));
}

void ResetDbgRepeats()
{
	std::lock_guard<std::recursive_mutex> lock(DbgMutex());
	DbgOnce().mSeen.clear();
	DbgOnce().mRepeats = 0;
}

uint32_t DbgErrorCount()
{
	return tErrorCount;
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

void SetDbgSink(TDbgSink sink)
{
	std::lock_guard<std::recursive_mutex> lock(DbgMutex());
	DbgSink() = std::move(sink);
}

void SetDbgSink(std::function<void(char const*)> sink)
{
	if (!sink) {
		SetDbgSink(TDbgSink());
		return;
	}
	SetDbgSink([text = std::move(sink)](EDbgLevel, char const* line) { text(line); });
}

void SetDbgSink(std::nullptr_t)
{
	SetDbgSink(TDbgSink());
}

void SetDbgWatcher(TDbgSink watcher)
{
	std::lock_guard<std::recursive_mutex> lock(DbgMutex());
	DbgWatcher() = std::move(watcher);
}
