#pragma once

#include <memory>

class TSound;
class TSoundStream;

// One play of a sound, as handed to the caller of TSound::Play: the handle by which the
// play is stopped. Dropping the handle does not stop the play; the sound keeps the instance
// until its stream ends or is killed.
class TSoundInstance : public std::enable_shared_from_this<TSoundInstance> {
public:
	TSoundInstance(TSoundStream* stream, std::weak_ptr<TSound> sound);
	virtual ~TSoundInstance();
	TSoundInstance(TSoundInstance const&) = delete;
	TSoundInstance& operator=(TSoundInstance const&) = delete;

	// Stops the play at once when its sound still lives; otherwise does nothing.
	void Kill();

	// The stream of the play; null once it has ended.
	TSoundStream* GetStream() const { return mStream; }
	void ClearStream() { mStream = nullptr; }
	std::shared_ptr<TSound> GetSound() const { return mSound.lock(); }

private:
	TSoundStream* mStream;
	std::weak_ptr<TSound> mSound;
};
