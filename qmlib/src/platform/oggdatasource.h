#pragma once

#include <cstdint>
#include <memory>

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
	// the file itself with stream, else on a copy of the file in memory). False without a
	// file (silently) or when it is not Ogg Vorbis ("OGG file could not be opened").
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
// tell, with the TFile as data source).
namespace oggfile {

// Reads whole items only; the bytes of a partial item are given back to the file.
size_t qm_read_func(void* ptr, size_t size, size_t nmemb, void* file);
// 0 when the file is now at the asked position; -1 when it is not (a position before the
// start, one the file could not move to, an unknown origin, or no open file).
int qm_seek_func(void* file, int64_t offset, int whence);
// Closes the file and frees the TFile; returns 0.
int qm_close_func(void* file);
long qm_tell_func(void* file);

} // namespace oggfile
