#pragma once

#include "sound/soundbackend.h"

#include <cstdint>

class TStreamSpooler;

// The OpenAL side of one stream: a source fed by a queue of two buffers, refilled 64 KB at
// a time from the stream's spooler. Every operation runs with SoundManagerMutex held.
class TSoundStreamData final : public TSoundStreamBackEnd {
public:
	// The size of one buffer's fill.
	static constexpr uint32_t kFillBytes = 65536;
	// An OpenAL name that names nothing.
	static constexpr uint32_t kNone = 0xFFFFFFFFu;

	TSoundStreamData();
	~TSoundStreamData() override;
	TSoundStreamData(TSoundStreamData const&) = delete;
	TSoundStreamData& operator=(TSoundStreamData const&) = delete;

	// Stores the spooler and loop flag and creates the two buffers and the source; false
	// (an OpenAL error reported) when the buffers cannot be made. Rate, channels, bits and
	// the last argument are not used: every refill asks the spooler's source again.
	bool Init(int32_t rate, int32_t channels, int32_t bits, float unused, TStreamSpooler* spooler,
		bool loop) override;
	// Creates one source that plays unpositioned, at the gain it is given.
	uint32_t GetAudioSource();
	// Rewinds the spooler, queues both buffers and starts the source.
	void Play(bool unused) override;
	// One servicing step while playing: refill, and restart a source that ran dry. Returns
	// the refill's result.
	bool Stream() override;
	// Unqueues the buffers OpenAL has played and refills free slots; true when something is
	// queued.
	bool StreamHelper();
	void Pause() override;
	void Resume() override;
	void SetVolume(float gain) override;
	// Stops and deletes the source and the buffers.
	void Destroy();

	bool IsPlaying() const { return mPlaying; }
	bool IsComplete() const override { return mComplete; }
	// From the source's position in the buffer it is playing; 0 when a played buffer waits
	// to be unqueued or the source is not playing.
	int32_t MillisecondsToRefill() const override;
	bool IsPaused() const { return mPaused; }
	bool HasSource() const { return mSource != kNone; }
	// The source's gain and whether OpenAL is playing it now (for tests and diagnostics).
	float GetGain() const;
	bool IsSourcePlaying() const;
	// Buffers queued on the source now.
	int32_t GetQueuedBuffers() const;

private:
	bool mLoop = false;
	bool mPlaying = false;
	bool mComplete = false;
	bool mPaused = false;
	TStreamSpooler* mSpooler = nullptr;
	int32_t mBufferFree[2] = {1, 1};
	// The buffers on the source's queue, oldest first: their frames and sample rates.
	struct TQueued {
		uint32_t mFrames = 0;
		int32_t mRate = 0;
	};
	TQueued mQueue[2];
	int32_t mQueued = 0;
	uint32_t mBuffers[2] = {kNone, kNone};
	uint32_t mSource = kNone;
};
