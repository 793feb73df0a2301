#include "sound/memdatasource.h"

#include <algorithm>
#include <cstring>

#include "sound/locksoundmutex.h"

namespace {

// Decoding goes in steps, so that a length claimed by a damaged file is never allocated
// before the bytes are really there.
constexpr uint32_t kStep = 64 * 1024;

} // namespace

TMemDataSource::TMemDataSource(std::shared_ptr<TSoundDataSource> const& source)
{
	if (!source)
		return;
	mChannels = source->GetChannels();
	mRate = source->GetBitRate();
	mSeconds = source->GetSeconds();
	uint64_t frame = mChannels > 0 ? uint64_t(mChannels) * 2 : 2;
	uint64_t want = std::min(source->GetRawLength(), kMaxBytes);
	want -= want % frame;

	uint64_t got = 0;
	// Steps of whole frames, so that every read starts on one; a read that delivers fewer
	// whole frames is followed by another, and only one that delivers nothing ends the copy.
	uint64_t wholeStep = kStep - kStep % frame;
	while (got < want) {
		uint32_t step = uint32_t(std::min<uint64_t>(wholeStep, want - got));
		mBuffer.resize(size_t(got + step));
		uint32_t r = std::min(source->Read(mBuffer.data() + got, uint32_t(got), step), step);
		got += r - r % frame;
		// Part of a frame is only what a damaged source has left.
		if (r == 0 || r % frame != 0)
			break;
	}
	got -= got % frame;
	mBuffer.resize(size_t(got));
	mBuffer.shrink_to_fit();
	mSize = uint32_t(got);
}

uint32_t TMemDataSource::Read(void* buffer, uint32_t position, uint32_t length)
{
	TLockSoundMutex lock;
	if (position >= mSize)
		return 0;
	length = std::min(length, mSize - position);
	std::memcpy(buffer, mBuffer.data() + position, length);
	return length;
}
