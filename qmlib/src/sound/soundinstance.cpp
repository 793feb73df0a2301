/*
 * Stops a play by handing its own shared handle to the sound, which it links only weakly so
 * neither keeps the other alive.
 */
#include "sound/soundinstance.h"

#include "sound/sound.h"

TSoundInstance::TSoundInstance(TSoundStream* stream, std::weak_ptr<TSound> sound)
	: mStream(stream), mSound(std::move(sound))
{
}

TSoundInstance::~TSoundInstance() = default;

void TSoundInstance::Kill()
{
	std::shared_ptr<TSound> sound = mSound.lock();
	if (!sound)
		return;
	std::shared_ptr<TSoundInstance> self = weak_from_this().lock();
	if (self)
		sound->KillInstance(self);
}
