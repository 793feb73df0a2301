#include "platform/soundstreamdata.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "base/debug.h"
#include "sound/sounddatasource.h"
#include "sound/soundmanagermutex.h"
#include "sound/streamspooler.h"

namespace {

// Every refill reads into this one block before handing the bytes to OpenAL. Only used with
// SoundManagerMutex held.
alignas(16) uint8_t gFillBuffer[TSoundStreamData::kFillBytes];

// Logs a pending OpenAL error, if there is one; play goes on regardless.
void ReportALError()
{
	ALenum error = alGetError();
	if (error != AL_NO_ERROR)
		WriteDbgError("An OpenAL error was raised : 0x%08x", unsigned(error));
}

} // namespace

TSoundStreamData::TSoundStreamData() = default;

TSoundStreamData::~TSoundStreamData()
{
	Destroy();
}

bool TSoundStreamData::Init(int32_t, int32_t, int32_t, float, TStreamSpooler* spooler, bool loop)
{
	SoundManagerMutex::TLock lock;
	mSpooler = spooler;
	mLoop = loop;
	// An error left over from elsewhere must not be taken for ours.
	alGetError();
	ALuint names[2] = {0, 0};
	alGenBuffers(2, names);
	ALenum error = alGetError();
	if (error != AL_NO_ERROR) {
		WriteDbgError("An OpenAL error was raised : 0x%08x", unsigned(error));
		mBuffers[0] = mBuffers[1] = kNone;
		return false;
	}
	mBuffers[0] = names[0];
	mBuffers[1] = names[1];
	mSource = GetAudioSource();
	return true;
}

uint32_t TSoundStreamData::GetAudioSource()
{
	ALuint source = kNone;
	alGenSources(1, &source);
	ALfloat const zero[3] = {0.0f, 0.0f, 0.0f};
	alSourcefv(source, AL_POSITION, zero);
	alSourcefv(source, AL_VELOCITY, zero);
	alSourcefv(source, AL_DIRECTION, zero);
	alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
	alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
	return source;
}

void TSoundStreamData::Play(bool)
{
	SoundManagerMutex::TLock lock;
	// Without OpenAL objects there is nothing to queue or start.
	if (mSource == kNone)
		return;
	mComplete = false;
	if (mSpooler)
		mSpooler->Reset();
	StreamHelper();
	alSourcePlay(mSource);
	mPlaying = true;
	mPaused = false;
}

bool TSoundStreamData::StreamHelper()
{
	SoundManagerMutex::TLock lock;
	if (mSource != kNone) {
		ALint processed = 0;
		alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed);
		for (ALint i = 0; i < processed; ++i) {
			ALuint buffer = kNone;
			alSourceUnqueueBuffers(mSource, 1, &buffer);
			// OpenAL hands played buffers back in the order they were queued.
			if (mQueued > 0) {
				mQueue[0] = mQueue[1];
				--mQueued;
			}
			if (buffer == mBuffers[0])
				mBufferFree[0] = 1;
			else if (buffer == mBuffers[1])
				mBufferFree[1] = 1;
		}
	}

	for (int slot = 0; slot < 2 && mSpooler && mSource != kNone; ++slot) {
		if (!mBufferFree[slot])
			continue;
		TSoundDataSource* source = mSpooler->GetSource();
		int32_t channels = source ? source->GetChannels() : 1;
		// OpenAL plays mono and stereo; sources mix anything wider down to stereo. Handing
		// other frames over as stereo would play noise at the wrong speed.
		if (channels != 1 && channels != 2)
			break;
		uint32_t got = 0;
		mSpooler->StreamToBuffer(int32_t(kFillBytes), gFillBuffer, &got, mLoop);
		if (got == 0)
			break;
		ALenum format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
		uint32_t frame = uint32_t(channels) * 2;
		ALsizei bytes = ALsizei(got - got % frame);
		alBufferData(mBuffers[slot], format, gFillBuffer, bytes, source ? source->GetBitRate() : 0);
		alSourceQueueBuffers(mSource, 1, &mBuffers[slot]);
		ReportALError();
		if (mQueued < 2)
			mQueue[mQueued++] = TQueued{uint32_t(bytes) / frame, source ? source->GetBitRate() : 0};
		mBufferFree[slot] = 0;
	}

	bool queued = !mBufferFree[0] || !mBufferFree[1];
	mComplete = !queued;
	return queued;
}

bool TSoundStreamData::Stream()
{
	if (!mPlaying || mPaused)
		return true;
	bool result = StreamHelper();
	if (mPlaying && !mPaused && !mComplete) {
		ALint state = AL_STOPPED;
		alGetSourcei(mSource, AL_SOURCE_STATE, &state);
		if (state != AL_PLAYING)
			alSourcePlay(mSource);
	}
	return result;
}

int32_t TSoundStreamData::MillisecondsToRefill() const
{
	SoundManagerMutex::TLock lock;
	if (!mPlaying || mPaused || mComplete || mSource == kNone)
		return -1;
	ALint state = AL_STOPPED, processed = 0, offset = 0;
	alGetSourcei(mSource, AL_SOURCE_STATE, &state);
	alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed);
	if (state != AL_PLAYING || processed > 0 || mQueued == 0)
		return 0;
	// Nothing played yet: the source is inside the first buffer of its queue, and its offset
	// counts from that buffer's start.
	alGetSourcei(mSource, AL_SAMPLE_OFFSET, &offset);
	TQueued const& first = mQueue[0];
	int64_t left = int64_t(first.mFrames) - offset;
	if (left <= 0 || first.mRate <= 0)
		return 0;
	// Rounded up, so that the pass comes after the buffer's end rather than just before it.
	int64_t ms = (left * 1000 + first.mRate - 1) / first.mRate;
	return int32_t(std::min<int64_t>(ms, 1 << 30));
}

void TSoundStreamData::Pause()
{
	SoundManagerMutex::TLock lock;
	if (mPaused)
		return;
	if (mSource != kNone) {
		alSourcePause(mSource);
		ReportALError();
	}
	mPaused = true;
}

void TSoundStreamData::Resume()
{
	SoundManagerMutex::TLock lock;
	if (!mPaused)
		return;
	if (mSource != kNone) {
		alSourcePlay(mSource);
		ReportALError();
	}
	mPaused = false;
}

void TSoundStreamData::SetVolume(float gain)
{
	SoundManagerMutex::TLock lock;
	if (mSource == kNone)
		return;
	// Volumes are plain factors that may lie outside 0..1; OpenAL's gain may not.
	alSourcef(mSource, AL_GAIN, std::isnan(gain) ? 0.0f : std::clamp(gain, 0.0f, 1.0f));
	ReportALError();
}

void TSoundStreamData::Destroy()
{
	SoundManagerMutex::TLock lock;
	mBufferFree[0] = mBufferFree[1] = 1;
	mQueued = 0;
	if (mSource != kNone) {
		alSourceStop(mSource);
		ReportALError();
		ALuint source = mSource;
		alDeleteSources(1, &source);
		ReportALError();
	}
	if (mBuffers[0] != kNone || mBuffers[1] != kNone) {
		ALuint buffers[2] = {mBuffers[0], mBuffers[1]};
		alDeleteBuffers(2, buffers);
		ReportALError();
	}
	mSource = kNone;
	mBuffers[0] = mBuffers[1] = kNone;
	mPlaying = false;
	mPaused = false;
}

float TSoundStreamData::GetGain() const
{
	SoundManagerMutex::TLock lock;
	ALfloat gain = 0.0f;
	if (mSource != kNone)
		alGetSourcef(mSource, AL_GAIN, &gain);
	return gain;
}

bool TSoundStreamData::IsSourcePlaying() const
{
	SoundManagerMutex::TLock lock;
	ALint state = AL_STOPPED;
	if (mSource != kNone)
		alGetSourcei(mSource, AL_SOURCE_STATE, &state);
	return state == AL_PLAYING;
}

int32_t TSoundStreamData::GetQueuedBuffers() const
{
	SoundManagerMutex::TLock lock;
	ALint queued = 0;
	if (mSource != kNone)
		alGetSourcei(mSource, AL_BUFFERS_QUEUED, &queued);
	return queued;
}
