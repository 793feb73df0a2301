#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class SoundThread;
class TSoundStream;

// The OpenAL side of the sound manager, and the lists it keeps. The lists and volumes are
// read and written only with SoundManagerMutex held.
class TSoundManagerData {
public:
	// Opens the default output device and makes a context on it current. When no device or
	// no context can be had, everything still runs and plays nothing.
	TSoundManagerData();
	// Opens OpenAL's loopback device instead: nothing reaches a sound card, and the mix is
	// rendered on request by RenderLoopback (stereo, 16-bit, at the given rate). False from
	// HasContext when the loopback extension is missing.
	struct TLoopback {
		int32_t mRate = 44100;
	};
	explicit TSoundManagerData(TLoopback loopback);
	// Releases the streams still listed (delayed ones first; each is destroyed here, telling
	// its sound and deleting its OpenAL objects), then destroys the context and closes the
	// device.
	~TSoundManagerData();
	TSoundManagerData(TSoundManagerData const&) = delete;
	TSoundManagerData& operator=(TSoundManagerData const&) = delete;

	// Whether a context exists (and so whether anything can be heard).
	bool HasContext() const { return mContext != nullptr; }
	// Mixes the next frames of a loopback device into out (two samples per frame); false
	// (out untouched) for a device that is not a loopback one.
	bool RenderLoopback(int16_t* out, uint32_t frames);

	// The registered streams in registration order: the only lasting owners of playing
	// streams.
	std::vector<std::shared_ptr<TSoundStream>> mStreams;
	float mMasterVolume = 1.0f;
	// Volume factor per sound type id; a type without an entry has the factor 1.
	std::map<int32_t, float> mTypeVolumes;
	// Streams stopped with delay, released by the main thread's next HandleNotifications.
	std::vector<std::shared_ptr<TSoundStream>> mDelayedStops;
	std::unique_ptr<SoundThread> mThread;

private:
	void MakeCurrent();

	void* mDevice = nullptr;
	void* mContext = nullptr;
	bool mLoopback = false;
};
