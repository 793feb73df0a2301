#pragma once

#include "sound/soundbackend.h"

#include <cstdint>
#include <memory>

// The OpenAL side of the sound manager; the lists it keeps beside the device are the back
// end's. The lists and volumes are read and written only with SoundManagerMutex held.
class TSoundManagerData : public TSoundBackEnd {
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
	~TSoundManagerData() override;

	// Whether a context exists (and so whether anything can be heard).
	bool HasContext() const { return mContext != nullptr; }
	// Mixes the next frames of a loopback device into out (two samples per frame); false
	// (out untouched) for a device that is not a loopback one.
	bool RenderLoopback(int16_t* out, uint32_t frames) override;

	// Makes the platform's sound the one that managers and streams are made with.
	static void Register();

private:
	void MakeCurrent();

	void* mDevice = nullptr;
	void* mContext = nullptr;
	bool mLoopback = false;
};
