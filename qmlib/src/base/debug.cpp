#include "base/debug.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// The text with each control character written out as the two or four characters that name
// it ("\n", "\x1b"), and the UTF-8 forms of the C1 controls likewise, so that a name taken
// from a file or a script stays one line of plain text. The last `keep` bytes (line feeds
// that are the writer's own) are kept as they are.
std::string Escaped(char const* text, size_t length, size_t keep)
{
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

// The formatted line written out; the line feeds the format itself ends with are its own and
// kept.
std::string EscapedLine(char const* text, size_t length, char const* format)
{
	size_t keep = 0;
	for (size_t end = std::strlen(format); keep < end && keep < length &&
	     format[end - 1 - keep] == '\n' && text[length - 1 - keep] == '\n';)
		++keep;
	return Escaped(text, length, keep);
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

// A standard stream (standard error for the log, standard output for what scripts print) as
// the log writes it: the program never waits for a stream that takes nothing (a pipe nobody
// reads, a terminal stopped by XOFF or whose window hangs). O_NONBLOCK is not set on the
// descriptor: its description is shared with the shell and the processes started beside the
// program, which would find their terminal or pipe non-blocking too. Nor is poll() enough: it
// says only that some room is free, and a terminal holds a writer whose line is longer than
// that room. So a pipe or terminal is written through a description of the program's own,
// opened anew through /proc with O_NONBLOCK; a socket (a service's log collector) with
// MSG_DONTWAIT; a file or any other device as it is (neither holds a writer for long). Where
// no description of its own can be opened (no /proc, or a pipe nobody reads any more), a pipe
// or terminal is written in pieces of PIPE_BUF bytes, each once poll() has found room (which a
// pipe then takes whole).
class TStandardStream {
public:
	explicit TStandardStream(int descriptor) : mDescriptor(descriptor) {}
	~TStandardStream() { Close(); }
	TStandardStream(TStandardStream const&) = delete;
	TStandardStream& operator=(TStandardStream const&) = delete;

	// Writes what the stream takes now of the bytes, without waiting; how many it took.
	size_t Write(char const* bytes, size_t length);

private:
	enum class EWay { kPlain, kOwn, kSocket, kPolled };

	void Choose(struct stat const& now);
	void Close();

	int const mDescriptor;
	// What the descriptor was at the last write: a test may point it elsewhere at any time.
	dev_t mDevice = 0;
	ino_t mNode = 0;
	mode_t mType = 0;
	EWay mWay = EWay::kPlain;
	int mOwn = -1;
};

void TStandardStream::Close()
{
	if (mOwn >= 0)
		close(mOwn);
	mOwn = -1;
}

void TStandardStream::Choose(struct stat const& now)
{
	Close();
	mDevice = now.st_dev;
	mNode = now.st_ino;
	mType = now.st_mode & S_IFMT;
	mWay = EWay::kPlain;
	if (S_ISSOCK(now.st_mode)) {
		mWay = EWay::kSocket;
	} else if (S_ISFIFO(now.st_mode) || (S_ISCHR(now.st_mode) && isatty(mDescriptor))) {
		char path[32];
		std::snprintf(path, sizeof path, "/proc/self/fd/%d", mDescriptor);
		mOwn = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
		mWay = mOwn >= 0 ? EWay::kOwn : EWay::kPolled;
	}
}

size_t TStandardStream::Write(char const* bytes, size_t length)
{
	struct stat now;
	if (fstat(mDescriptor, &now) != 0)
		return 0;
	if (mType == 0 || now.st_dev != mDevice || now.st_ino != mNode ||
	    (now.st_mode & S_IFMT) != mType)
		Choose(now);
	// A pipe whose reader has gone raises SIGPIPE at a write, and its default action ends the
	// program: the signal is held back during the write and taken away if the write raised
	// it, so that a stream nobody reads any more is only dropped.
	sigset_t pipeSignal;
	sigset_t before;
	bool const hold = S_ISFIFO(mType);
	if (hold) {
		sigemptyset(&pipeSignal);
		sigaddset(&pipeSignal, SIGPIPE);
		pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
	}
	bool broken = false;
	size_t done = 0;
	while (done < length) {
		size_t const rest = length - done;
		ssize_t written = -1;
		switch (mWay) {
		case EWay::kPlain:
			written = write(mDescriptor, bytes + done, rest);
			break;
		case EWay::kOwn:
			written = write(mOwn, bytes + done, rest);
			break;
		case EWay::kSocket:
			written = send(mDescriptor, bytes + done, rest, MSG_DONTWAIT | MSG_NOSIGNAL);
			break;
		case EWay::kPolled: {
			pollfd room{mDescriptor, POLLOUT, 0};
			if (poll(&room, 1, 0) == 1 && room.revents == POLLOUT)
				written = write(mDescriptor, bytes + done, std::min<size_t>(rest, PIPE_BUF));
			else
				errno = EAGAIN;
			break;
		}
		}
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0) {
			broken = written < 0 && errno == EPIPE;
			break;
		}
		done += size_t(written);
	}
	if (hold) {
		if (broken) {
			timespec const now = {0, 0};
			sigtimedwait(&pipeSignal, nullptr, &now);
		}
		pthread_sigmask(SIG_SETMASK, &before, nullptr);
	}
	return done;
}

// Lines on a standard stream, under a mutex of the caller's. A line the stream takes nothing
// of is dropped and counted, so that a stream nobody reads never holds the program; once the
// stream takes lines again, one line says how many were dropped: in the stream itself, before
// the next line, for the log's standard error; in the log, once the next line has gone, for
// what scripts print on standard output (whose reader may be a program that reads only what
// the scripts wrote). The end of a line the stream took only in part is kept and goes first
// next time, so that lines stay whole.
class TLineOutput {
public:
	// toldInStream: the count of dropped lines is told in the stream itself.
	TLineOutput(int descriptor, bool toldInStream)
		: mStream(descriptor), mToldInStream(toldInStream)
	{
	}

	void WriteLine(char const* bytes, size_t length)
	{
		if (!SendRest()) {
			++mDropped;
			return;
		}
		if (mDropped > 0 && mToldInStream) {
			char notice[160];
			int const noticeLength = std::snprintf(notice, sizeof notice,
				"warning: Debug log: %llu lines were left out: the standard error stream took "
				"no more\n",
				static_cast<unsigned long long>(mDropped));
			if (noticeLength <= 0 || !Start(notice, size_t(noticeLength))) {
				++mDropped;
				return;
			}
			// The count is on its way; this line may still have to wait for its end.
			mDropped = 0;
			if (!SendRest()) {
				++mDropped;
				return;
			}
		}
		if (!Start(bytes, length)) {
			++mDropped;
			return;
		}
		if (mDropped > 0) {
			uint64_t const dropped = mDropped;
			mDropped = 0;
			WriteDbgWarning("Script output: %llu printed lines were left out: the standard "
			                "output took no more",
				static_cast<unsigned long long>(dropped));
		}
	}

private:
	// Writes what is left of the last line; true when nothing is left.
	bool SendRest()
	{
		if (!mRest.empty())
			mRest.erase(0, mStream.Write(mRest.data(), mRest.size()));
		return mRest.empty();
	}

	// Writes a line; false when the stream took none of it.
	bool Start(char const* bytes, size_t length)
	{
		size_t const taken = mStream.Write(bytes, length);
		if (taken == 0)
			return false;
		mRest.assign(bytes + taken, length - taken);
		return true;
	}

	TStandardStream mStream;
	bool const mToldInStream;
	std::string mRest;
	uint64_t mDropped = 0;
};

// Made once and never destroyed: static objects may log as they are destroyed.
TLineOutput& DbgOutput()
{
	static TLineOutput* output = new TLineOutput(STDERR_FILENO, true);
	return *output;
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
			DbgOutput().WriteLine(line, wordLength + size_t(length) + 1);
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

void WriteDbgErrorNow(char const* format, ...)
{
	if (!format)
		return;
	va_list args;
	va_start(args, format);
	char text[1024];
	int const length = std::vsnprintf(text, sizeof text, format, args);
	va_end(args);
	if (length < 0)
		return;
	size_t const kept = std::min(size_t(length), sizeof text - 1);
	std::string line = LevelWord(EDbgLevel::kError);
	line += NeedsEscaping(text, kept) ? EscapedLine(text, kept, format) : std::string(text, kept);
	line += '\n';
	TStandardStream stream(STDERR_FILENO);
	stream.Write(line.data(), line.size());
}

void WritePrintedLine(char const* bytes, size_t length)
{
	// Its own lock: the log's may be held by a thread that waits for nothing of this.
	static std::mutex* const lock = new std::mutex;
	static TLineOutput* const output = new TLineOutput(STDOUT_FILENO, false);
	std::lock_guard<std::mutex> held(*lock);
	output->WriteLine(bytes, length);
}

std::string DbgEscaped(char const* text, size_t length)
{
	return NeedsEscaping(text, length) ? Escaped(text, length, 0) : std::string(text, length);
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
