#include "sound/streamspooler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sound/sounddatasource.h"

TStreamSpooler::TStreamSpooler(std::shared_ptr<TSoundDataSource> source)
	: mSource(std::move(source))
{
}

TStreamSpooler::~TStreamSpooler() = default;

uint32_t TStreamSpooler::FrameBytes() const
{
	int32_t channels = mSource->GetChannels();
	return channels > 0 ? uint32_t(std::min(channels, 0xFFFF)) * 2 : 2;
}

uint32_t TStreamSpooler::Limit() const
{
	uint64_t frame = FrameBytes();
	uint64_t limit = std::min<uint64_t>(mSource->GetRawLength(), 0xFFFFFFFFull);
	return uint32_t(limit - limit % frame);
}

bool TStreamSpooler::StreamToBuffer(int32_t size, void* buffer, uint32_t* got, bool loop)
{
	if (size < 0)
		size = 0;
	*got = 0;
	if (size > 0 && !mSource)
		std::memset(buffer, 0, size_t(size));
	if (!mSource || size == 0)
		return true;

	uint8_t* out = static_cast<uint8_t*>(buffer);
	// What the reads leave unwritten (past the last whole frame or the data's end) is
	// silence; the rest is written by the reads, so only that tail is cleared.
	struct TZeroTail {
		uint8_t* out;
		uint32_t const* got;
		uint32_t size;
		~TZeroTail() { std::memset(out + *got, 0, size - *got); }
	} const tail{out, got, uint32_t(size)};
	uint32_t frame = FrameBytes();
	// Whole frames only, so that every read starts on a frame: the bytes after the last
	// whole frame that fits stay zero.
	uint32_t left = uint32_t(size) - uint32_t(size) % frame;
	uint32_t limit = Limit();
	// A looping source that delivers nothing in a whole pass must not spin for ever.
	bool wrapped = false;
	uint32_t sinceWrap = 0;
	while (left > 0) {
		uint32_t want = left;
		bool cut = false;
		if (mPosition >= limit) {
			want = 0;
			cut = true;
		} else if (uint64_t(mPosition) + want > limit) {
			want = limit - mPosition;
			cut = true;
		}
		uint32_t r = want > 0 ? std::min(mSource->Read(out + *got, mPosition, want), want) : 0;
		// Part of a frame counts as nothing and is not kept.
		std::memset(out + *got + (r - r % frame), 0, r % frame);
		r -= r % frame;
		// A source may deliver less than asked and more at the next read (a decoder hands
		// out what it has decoded); only a read that delivers nothing ends the data early.
		bool atEnd = r == 0 || (cut && r == want);
		mPosition += r;
		*got += r;
		left -= r;
		sinceWrap += r;
		if (atEnd && loop) {
			if (wrapped && sinceWrap == 0)
				return false;
			mPosition = 0;
			atEnd = false;
			wrapped = true;
			sinceWrap = 0;
		}
		if (left == 0)
			return !atEnd;
		if (atEnd)
			return false;
	}
	return true;
}

void TStreamSpooler::SetPosition(float seconds)
{
	if (!mSource)
		return;
	int32_t rate = mSource->GetBitRate();
	uint64_t frame = FrameBytes();
	double frames = (std::isnan(seconds) || seconds <= 0.0f || rate <= 0) ? 0.0
		: std::floor(double(seconds) * rate);
	double bytes = frames * double(frame);
	uint32_t limit = Limit();
	mPosition = bytes >= double(limit) ? limit : uint32_t(bytes);
}

float TStreamSpooler::GetLength()
{
	return mSource ? float(mSource->GetSeconds()) : 0.0f;
}

void TStreamSpooler::Destroy()
{
	delete this;
}

void TStreamSpooler::Reset()
{
	SetPosition(0.0f);
}
