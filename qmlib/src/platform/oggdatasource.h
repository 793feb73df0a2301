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
class TOggDataSource : public TSoundDataSource {
public:
	// The largest file read whole into memory.
	static constexpr int64_t kMaxImageBytes = 256ll * 1024 * 1024;

	TOggDataSource();
	~TOggDataSource() override;

	// Registers the Ogg builder with the data-source factory under "ogg".
	static void Register();

	// Opens the logical name, or the name with ".ogg" appended, and the decoder on it (on
	// the file itself with stream, else on a copy of the file in memory). False without a
	// file (silently) or when it is not Ogg Vorbis ("OGG file could not be opened").
	virtual bool InitFromFile(str name, bool stream);

	uint32_t Read(void* buffer, uint32_t position, uint32_t length) override;
	uint64_t GetRawLength() override { return mRawLength; }
	int32_t GetBitRate() override { return mRate; }
	int32_t GetChannels() override { return mChannels; }
	double GetSeconds() override { return mSeconds; }

private:
	int32_t mRate = 0;
	int32_t mChannels = 0;
	double mSeconds = 0.0;
	uint64_t mRawLength = 0;
	// Owns, once opened, the file or the memory image it reads.
	std::unique_ptr<OggVorbis_File> mVorbisFile;
	bool mOpen = false;
	// The byte position the decoder is at; kUnknown after a failed seek.
	static constexpr uint32_t kUnknown = 0xFFFFFFFFu;
	uint32_t mPosition = 0;
};
