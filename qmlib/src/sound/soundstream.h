#pragma once

#include <cstdint>
#include <memory>

class TPlatform;
class TSoundInstance;
class TSoundManager;
class TSoundStreamBackEnd;
class TStreamNotify;
class TStreamSpooler;

// One play of a sound: an OpenAL source fed from two refilled buffers with the PCM of its
// spooler. TSound::Play makes it inside a shared handle; once initialised it is registered
// with the sound manager, whose list owns it, and the sound thread services it. Every
// operation takes SoundManagerMutex.
class TSoundStream : public std::enable_shared_from_this<TSoundStream> {
public:
	// Takes the spooler; the notify target is kept weakly.
	TSoundStream(TPlatform* platform, TStreamSpooler* spooler, bool loop, int32_t type,
		std::shared_ptr<TStreamNotify> const& notify);
	// Tells the notify target (when still linked), detaches the instance and deletes the
	// OpenAL objects.
	virtual ~TSoundStream();
	TSoundStream(TSoundStream const&) = delete;
	TSoundStream& operator=(TSoundStream const&) = delete;

	// Creates the OpenAL objects and registers the stream with the manager; false when the
	// manager is missing or not initialised, or OpenAL failed. The arguments are not used.
	bool Init(int32_t rate, int32_t channels, int32_t bits, float unused);
	// Sets the gain and plays from the start of the source; starts paused while the
	// application is inactive. The argument has no effect.
	void Play(bool unused);
	// One servicing step: refill, and restart after an underrun. The argument is not used.
	bool Stream(bool unused);
	// Whether the stream has played to its end.
	bool StreamComplete();
	// When the stream next needs servicing, as TSoundStreamBackEnd::MillisecondsToRefill
	// (-1 without OpenAL objects).
	int32_t MillisecondsToRefill();
	// Pauses or resumes for the application's activity.
	void SystemPause(bool pause);
	// Sets the gain, clamped to 0..1 (NaN gives 0).
	void SetVolume(float volume);
	// Pauses the source and unregisters the stream: at once (destroying it before the call
	// returns, when the list held the last handle) or, delayed, at the main thread's next
	// HandleNotifications.
	void Kill(bool delayed);

	int32_t GetType() const { return mType; }
	bool IsLooping() const { return mLoop; }
	bool IsSystemPaused() const { return mSystemPaused; }
	std::weak_ptr<TStreamNotify> GetNotify() const { return mNotify; }
	void ClearNotify() { mNotify.reset(); }
	void SetInstance(std::weak_ptr<TSoundInstance> instance) { mInstance = std::move(instance); }
	std::weak_ptr<TSoundInstance> GetInstance() const { return mInstance; }
	TSoundStreamBackEnd* GetData() { return mData.get(); }

private:
	TSoundManager* GetManager() const;

	TPlatform* mPlatform;
	// Destroyed through its Destroy().
	TStreamSpooler* mSpooler;
	std::weak_ptr<TStreamNotify> mNotify;
	std::unique_ptr<TSoundStreamBackEnd> mData;
	std::weak_ptr<TSoundInstance> mInstance;
	int32_t mType;
	bool mLoop;
	bool mSystemPaused = false;
};
