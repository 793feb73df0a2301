#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "files/asset.h"
#include "base/str.h"

class TSoundData;
class TSoundInstance;

// A named sound asset: got by name, it keeps the decoded-sound source for that name and
// starts any number of simultaneous plays of it, each one stream handed to the caller as a
// TSoundInstance. Sounds are cached weakly in the asset manager under "name;flag;type", so
// the same file got with another in-memory flag or type id is a separate sound with a source
// of its own. Releasing the last handle to a sound stops all of its plays.
//
// Used from the main thread; the plays are guarded by SoundManagerMutex, as the sound
// thread forgets the plays that end.
class TSound : public TAsset {
	QM_CLASS(TSound, TAsset)

public:
	TSound();
	~TSound() override;

	// The cached or a new sound for the name; an empty handle for an empty name. An option
	// "group=" after a "?" in the name sets the type id in place of group, and the query is
	// cut from the name. inMemory holds the sound in memory (effects, button sounds); without
	// it the sound is decoded from its file as it plays (music). A name without a playable
	// file gives a silent sound ("TSound::Get: No valid sound file found: %s").
	static std::shared_ptr<TSound> Get(str name, bool inMemory, int32_t group);
	// The live sound cached under the key, or an empty handle.
	static std::shared_ptr<TSound> InternalGet(str key);
	// A new sound, registered with the asset manager (when there is one) under the key.
	static std::shared_ptr<TSound> InternalNew(str key);

	// Starts a play from the start of the sound and returns its instance; an empty handle
	// when the sound has no source or there is no sound manager ("No Sound Manager").
	std::shared_ptr<TSoundInstance> Play(bool loop);
	// Forgets the play and stops its stream at once; false only for an empty handle.
	bool KillInstance(std::shared_ptr<TSoundInstance> const& instance);
	// Stops every current play; true when there was at least one.
	bool Kill();
	// The source's length in seconds; 0 without a source.
	float GetSoundLength();
	// The name without its query.
	str GetName();
	std::shared_ptr<TSound> GetRef();

	std::shared_ptr<TSoundData> const& GetData() const { return mData; }
	// The plays that have not ended or been killed.
	size_t GetInstanceCount();

private:
	std::shared_ptr<TSoundData> mData;
};
