#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class TClock;
class TSoundBackEnd;
class TSoundStream;

// The framework's sound output, one per process: made and initialised by
// TPlatform::InitSound, deleted by the platform at shut-down, and found by everything else
// through TPlatform::GetSoundManager. It keeps the registered (playing) streams, the master
// volume and the volume factors per sound type, and the application-active flag, and it
// runs the sound thread that keeps every stream's buffers filled and retires the streams
// that have finished.
//
// All of its state is guarded by SoundManagerMutex. Sound type ids are plain ints chosen by
// the callers; -1 is never given a volume and so stands for no type. Volumes are factors
// from 0 to 1 (anything else is clamped, NaN counts as 0).
class TSoundManager {
public:
	// Not initialised, active; opens the device of the registered back end (the platform's
	// default output). Without a device everything runs and nothing is heard.
	TSoundManager();
	// The same over a prepared back end (a loopback device, in tests).
	explicit TSoundManager(std::unique_ptr<TSoundBackEnd> data);
	// Stops the sound thread, then releases every stream and closes OpenAL.
	virtual ~TSoundManager();
	TSoundManager(TSoundManager const&) = delete;
	TSoundManager& operator=(TSoundManager const&) = delete;

	// The first call starts the sound thread and the manager's clock; later calls do
	// nothing. Always true.
	bool Init();
	// Initialises without the sound thread: the caller runs the servicing pass
	// (InternalHandleNotifications) itself, as often as it likes. For tests and tools that
	// need to control time.
	bool InitWithoutThread();

	// The master volume times the type's factor (the master alone for a type without one).
	float GetVolume(int32_t type);
	// Both volumes are plain factors and are stored as given, also outside 0..1 (a type
	// factor of 2 lifts a quiet master); only the gain a stream hands to OpenAL is clamped.
	void SetTypeVolume(int32_t type, float volume);
	void SetVolume(float volume);
	// Reapplies the effective volume to every registered stream.
	void UpdateAllVolumes();
	void SetStreamVolume(std::shared_ptr<TSoundStream> const& stream);

	// Pauses (false) or resumes (true) every registered stream, only when the state
	// changes; a resume also reapplies the volumes.
	void AppActivate(bool active);

	// Appends a handle to the stream, which must already be owned by a shared handle.
	void RegisterStream(TSoundStream* stream);
	// Removes the stream from the registered and the delayed list.
	void StopStream(std::shared_ptr<TSoundStream> const& stream);
	// Moves a registered stream to the delayed list, released by the next
	// HandleNotifications on the main thread.
	void StopStreamDelayed(std::shared_ptr<TSoundStream> const& stream);

	// Main-thread pass after each poll of the system events: releases the streams stopped
	// with delay.
	void HandleNotifications();
	// The sound thread's servicing pass: refills every registered stream, restarts the ones
	// that ran dry, tells the sounds of finished streams and releases those streams. Does
	// nothing before initialisation. The argument is not used.
	void InternalHandleNotifications(bool unused);
	// How long the sound thread may sleep before the next pass: the milliseconds until the
	// first registered stream's playing buffer runs out, within kMinPassWaitMs and
	// kMaxPassWaitMs; -1 when no stream is playing (nothing is due until one starts).
	int32_t MillisecondsToNextPass();
	// The sound thread's sleep between passes: until the next pass is due, until
	// WakeSoundThread, or until *stop is set and the thread woken.
	void WaitForNextPass(std::atomic<bool> const* stop);
	// Makes the sound thread run a pass now (a stream started or resumed, so what is due
	// changed). Safe from any thread, with or without the sound lock held.
	void WakeSoundThread();
	// The number of servicing passes run so far (for tests and diagnostics).
	uint64_t GetPassCount() const { return mPasses.load(); }

	// The sound thread never sleeps less than this while a stream plays (a buffer that is
	// due is only marked played at the mixer's next update), nor more than the upper bound
	// (a safety margin against a device whose clock is not the system's).
	static constexpr int32_t kMinPassWaitMs = 4;
	static constexpr int32_t kMaxPassWaitMs = 50;

	bool IsInitialised() const { return mInitialized; }
	bool IsActive() const { return mActive; }
	TSoundBackEnd* GetData() { return mData.get(); }
	size_t GetStreamCount();
	size_t GetDelayedStopCount();
	// Milliseconds since Init.
	uint32_t GetTime() const;

private:
	struct TWake;

	std::unique_ptr<TSoundBackEnd> mData;
	// Outlives the thread: the thread's stop wakes it.
	std::unique_ptr<TWake> mWake;
	std::atomic<uint64_t> mPasses{0};
	std::unique_ptr<TClock> mClock;
	bool mInitialized = false;
	bool mActive = true;
};
