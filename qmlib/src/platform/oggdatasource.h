#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "files/file.h"
#include "sound/sounddatasource.h"
#include "base/str.h"

struct OggVorbis_File;

// An Ogg Vorbis sound decoded as it is read, either from its open file (streamed music) or
// from a compressed image of the whole file in memory (longer effects). The decoder state is
// shared by every play of the sound: reads seek it to their own position when they need to,
// under the data-source lock.
//
// OpenAL plays only mono and stereo, so a file with more channels (up to the eight of 7.1)
// is mixed down to stereo as it is decoded: the source reports two channels and stereo
// lengths and positions. A file with more than eight channels has no defined speaker layout
// and is refused.
class TOggDataSource : public TSoundDataSource {
public:
	// The largest file read whole into memory.
	static constexpr int64_t kMaxImageBytes = 256ll * 1024 * 1024;
	// The largest file played as a stream (hours of music); a larger one is not opened, with
	// one line naming it.
	static constexpr int64_t kMaxStreamBytes = 1024ll * 1024 * 1024;
	// The most channels a file may have: those with a defined speaker layout.
	static constexpr int32_t kMaxChannels = 8;

	TOggDataSource();
	~TOggDataSource() override;

	// Registers the Ogg builder with the data-source factory under "ogg".
	static void Register();

	// Opens the logical name, or the name with ".ogg" appended, and the decoder on it (on
	// the file itself with stream, else on a copy of its stream in memory). False without a
	// file (silently) or when it is not Ogg Vorbis ("OGG file could not be opened"). Bytes
	// after the stream (a file padded with zeros) are left out, and a stretch without a page
	// inside it ends what plays, each named in one line: the decoder would search through
	// them for as long as the file is large.
	virtual bool InitFromFile(str name, bool stream);

	// Delivers whole frames only: a length that is not a multiple of the frame is cut to
	// one. Fewer bytes than asked only at the end of the stream (or after the decoder failed
	// for good).
	uint32_t Read(void* buffer, uint32_t position, uint32_t length) override;
	uint64_t GetRawLength() override { return mRawLength; }
	int32_t GetBitRate() override { return mRate; }
	int32_t GetChannels() override { return mChannels; }
	double GetSeconds() override { return mSeconds; }

private:
	int32_t mRate = 0;
	// The channels delivered (1 or 2) and the channels decoded (more when mixed down).
	int32_t mChannels = 0;
	int32_t mFileChannels = 0;
	double mSeconds = 0.0;
	uint64_t mRawLength = 0;
	// Owns, once opened, the file or the memory image it reads.
	std::unique_ptr<OggVorbis_File> mVorbisFile;
	bool mOpen = false;
	// The byte position the decoder is at; kUnknown after a failed seek.
	static constexpr uint32_t kUnknown = 0xFFFFFFFFu;
	uint32_t mPosition = 0;
};

// The decoder's callbacks over an open framework file (vorbisfile's read, seek, close and
// tell, with a TSource as data source).
namespace oggfile {

// Twice the largest Ogg page (a header of 27 bytes, 255 lacing values and 255 segments of
// 255 bytes: 65307 bytes). Wherever a stretch this long lies within an Ogg stream, a page
// begins in its first half and the whole of that page lies within it; bytes past such a
// stretch in which no page begins are no part of the stream (zeros a copy padded the file
// with, a hole where the file was overwritten).
constexpr int64_t kPageStretch = 131072;

// Follows a run of reads, each going on where the one before it stopped, and tells how far
// the decoder may read: until kPageStretch bytes have gone by, from the run's start or from
// where the last page began, without a page beginning. The decoder looks for a page as far as
// it is given bytes: without this, zeros inside a file made it read through all of them, for
// as long as the file is large.
class TPageWatch {
public:
	// Of the n bytes just read at position at, how many may be handed on: those before that
	// point, in whole units of unit bytes. A read elsewhere than where the last one stopped
	// begins a new run. The run goes on after the bytes handed on.
	size_t Admit(int64_t at, uint8_t const* bytes, size_t n, size_t unit);
	// Whether a read was cut short so.
	bool Stopped() const { return mStopped; }

private:
	// Where the run goes on, and how far it may go.
	int64_t mAt = -1;
	int64_t mReach = 0;
	// The last bytes handed on, for a page mark that begins in one read and ends in the next.
	uint8_t mCarry[3] = {};
	size_t mCarried = 0;
	bool mStopped = false;
};

// An open file as the decoder sees it: the stream it holds, up to end (bytes after the
// stream are left out), read in runs that stop at a stretch without a page.
struct TSource {
	TSource(TFileHandle file, int64_t end, str name)
		: mFile(std::move(file)), mEnd(end), mName(std::move(name))
	{
	}

	TFileHandle mFile;
	int64_t mEnd;
	// The file's name, for the line that says where it is damaged.
	str mName;
	TPageWatch mWatch;
};

// Reads whole items only, from before the end and the next stretch without a page; the bytes
// of a partial item are given back to the file.
size_t qm_read_func(void* ptr, size_t size, size_t nmemb, void* source);
// 0 when the file is now at the asked position; -1 when it is not (a position before the
// start or past the end of the stream, one the file could not move to, an unknown origin,
// or no open file). SEEK_END counts from the end of the stream.
int qm_seek_func(void* source, int64_t offset, int whence);
// Closes the file and frees the source; returns 0.
int qm_close_func(void* source);
long qm_tell_func(void* source);

} // namespace oggfile
