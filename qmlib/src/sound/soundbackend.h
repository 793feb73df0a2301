#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class SoundThread;
class TSoundStream;
class TStreamSpooler;

// The device half of one stream (a source and its buffers), shaped like the renderer's back
// end: the stream keeps its spooler, notify and instance and asks this only to queue, play,
// pause and set the gain.
class TSoundStreamBackEnd {
public:
	virtual ~TSoundStreamBackEnd() = default;

	virtual bool Init(int32_t rate, int32_t channels, int32_t bits, float unused,
		TStreamSpooler* spooler, bool loop) = 0;
	virtual void Play(bool unused) = 0;
	// Refills the played buffers; false when the stream has ended.
	virtual bool Stream() = 0;
	virtual bool IsComplete() const = 0;
	// Milliseconds until the buffer playing now runs out and wants refilling (0 when that
	// is already so, or the source stopped and wants restarting); -1 when nothing is due
	// until the stream is played or resumed (stopped, paused or complete). A back end that
	// cannot tell answers 0, which keeps the sound thread at its shortest sleep.
	virtual int32_t MillisecondsToRefill() const { return 0; }
	virtual void Pause() = 0;
	virtual void Resume() = 0;
	virtual void SetVolume(float gain) = 0;
};

// The sound manager's half that the platform fills in: the device, and the lists and thread
// that the manager keeps beside it (they are released before the device closes). The
// platform registers its factories at start-up; without them a manager has a silent device
// and streams cannot start.
class TSoundBackEnd {
public:
	using TFactory = std::unique_ptr<TSoundBackEnd> (*)();
	using TStreamFactory = std::unique_ptr<TSoundStreamBackEnd> (*)();

	TSoundBackEnd();
	virtual ~TSoundBackEnd();
	TSoundBackEnd(TSoundBackEnd const&) = delete;
	TSoundBackEnd& operator=(TSoundBackEnd const&) = delete;

	static void SetFactories(TFactory factory, TStreamFactory streamFactory);
	// The registered device, else a silent one.
	static std::unique_ptr<TSoundBackEnd> Create();
	// The registered stream half; null without one.
	static std::unique_ptr<TSoundStreamBackEnd> CreateStream();

	// Mixes frames of 16-bit stereo into out through a loopback device; false for any
	// other device.
	virtual bool RenderLoopback(int16_t* /*out*/, uint32_t /*frames*/) { return false; }

	std::vector<std::shared_ptr<TSoundStream>> mStreams;
	float mMasterVolume = 1.0f;
	std::map<int32_t, float> mTypeVolumes;
	std::vector<std::shared_ptr<TSoundStream>> mDelayedStops;
	std::unique_ptr<SoundThread> mThread;

private:
	static TFactory sFactory;
	static TStreamFactory sStreamFactory;
};
