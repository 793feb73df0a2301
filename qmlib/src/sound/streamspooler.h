#pragma once

#include <cstdint>
#include <memory>

class TSoundDataSource;

// Reads one play's PCM from a (shared) data source, chunk by chunk, wrapping to the start
// when the play loops. Used only with SoundManagerMutex held.
class TStreamSpooler {
public:
	explicit TStreamSpooler(std::shared_ptr<TSoundDataSource> source);
	virtual ~TStreamSpooler();
	TStreamSpooler(TStreamSpooler const&) = delete;
	TStreamSpooler& operator=(TStreamSpooler const&) = delete;

	// Fills size bytes of buffer from the current position with whole frames; the bytes not
	// delivered are zero, *got counts the delivered ones. A source that delivers less than
	// asked is read on; only a read that delivers nothing counts as its end. A looping read wraps within the call, so its
	// buffer is always full unless the source holds nothing at all. True while the data goes
	// on; false when this call reached the end of a non-looping source (or found a looping
	// source empty).
	virtual bool StreamToBuffer(int32_t size, void* buffer, uint32_t* got, bool loop);
	// Moves the read position to the first whole frame at or before the time (clamped to
	// the sound).
	virtual void SetPosition(float seconds);
	// The source's length in seconds.
	virtual float GetLength();
	// Deletes the spooler.
	virtual void Destroy();
	// Back to the start.
	virtual void Reset();

	TSoundDataSource* GetSource() const { return mSource.get(); }
	uint32_t GetPosition() const { return mPosition; }

private:
	// The bytes of one frame: two per channel.
	uint32_t FrameBytes() const;
	// The bytes a position can address: the raw length, cut to whole frames below 4 GiB.
	uint32_t Limit() const;

	std::shared_ptr<TSoundDataSource> mSource;
	uint32_t mPosition = 0;
};
