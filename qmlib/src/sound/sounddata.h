#pragma once

#include <cstdint>
#include <memory>
#include <set>

#include "base/str.h"
#include "sound/streamnotify.h"

class TSound;
class TSoundDataSource;
class TSoundInstance;

// The shared part of a sound: its decoded-sound source, its type id and its current plays.
// It is the notify target of every stream of the sound, and forgets a play when its stream
// ends. The set of plays is read and changed only with SoundManagerMutex held.
class TSoundData : public TStreamNotify {
public:
	TSoundData() = default;
	~TSoundData() override;

	// Forgets the stream's instance. Holds the owning sound meanwhile, so that it cannot be
	// destroyed inside the call.
	void StreamFinished(TSoundStream* stream) override;

	// The plays that have not ended or been killed; the set keeps them alive.
	std::set<std::shared_ptr<TSoundInstance>> mInstances;
	// Sound type id of every stream of this sound (volume lookup).
	int32_t mGroup = 0;
	// Empty when no file was found.
	std::shared_ptr<TSoundDataSource> mSource;
	// The name without its query.
	str mName;
	// Back link to the owning sound, set when the sound plays; it locks to nothing once the
	// sound is being destroyed. Read and written only with SoundManagerMutex held: the sound
	// thread follows it while the main thread may be releasing the sound.
	std::weak_ptr<TSound> mOwner;
};
