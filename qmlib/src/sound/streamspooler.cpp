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

uint32_t TStreamSpooler::Limit() const
{
	int32_t channels = mSource->GetChannels();
	uint64_t frame = channels > 0 ? uint64_t(channels) * 2 : 2;
	uint64_t limit = std::min<uint64_t>(mSource->GetRawLength(), 0xFFFFFFFFull);
	return uint32_t(limit - limit % frame);
}

bool TStreamSpooler::StreamToBuffer(int32_t size, void* buffer, uint32_t* got, bool loop)
{
	if (size < 0)
		size = 0;
	if (size > 0)
		std::memset(buffer, 0, size_t(size));
	*got = 0;
	if (!mSource || size == 0)
		return true;

	uint8_t* out = static_cast<uint8_t*>(buffer);
	uint32_t left = uint32_t(size);
	uint32_t limit = Limit();
	// A looping source that delivers nothing in a whole pass must not spin for ever.
	bool wrapped = false;
	uint32_t sinceWrap = 0;
	for (;;) {
		uint32_t want = left;
		bool atEnd = false;
		if (mPosition >= limit) {
			want = 0;
			atEnd = true;
		} else if (uint64_t(mPosition) + want > limit) {
			want = limit - mPosition;
			atEnd = true;
		}
		uint32_t r = want > 0 ? std::min(mSource->Read(out + *got, mPosition, want), want) : 0;
		if (r < want) {
			want = r;
			atEnd = true;
		}
		mPosition += want;
		*got += want;
		left -= want;
		sinceWrap += want;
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
}

void TStreamSpooler::SetPosition(float seconds)
{
	if (!mSource)
		return;
	int32_t rate = mSource->GetBitRate();
	int32_t channels = mSource->GetChannels();
	uint64_t frame = channels > 0 ? uint64_t(channels) * 2 : 2;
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
