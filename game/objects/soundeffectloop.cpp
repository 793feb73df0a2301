/*
 * Runs looping effects on a fixed set of channels that sources claim and then adjust.
 * SoundEffectLoop::play is meant to be called again and again with the slot it returned: it
 * updates that channel, claims another or gives up with -1. Each SoundSampleLoop holds the sound,
 * its group's volume and the owner tag by which a source's claim is recognised. Free channels are
 * found by the playing flag, which only play and stop change.
 */
#include "game/objects/soundeffectloop.h"

#include "app/platform.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/tsoundhelper.h"
#include "sound/sound.h"
#include "sound/soundinstance.h"
#include "sound/soundmanager.h"
#include "toolkit/files/utils.h"

#include <algorithm>
#include <cmath>

namespace {

float clampf(float v, float lo, float hi)
{
	// Written as a negated comparison so that NaN, which fails every comparison, ends up as lo
	// instead of passing through.
	if (!(v >= lo))
		return lo;
	return v > hi ? hi : v;
}

} // namespace

SoundSampleLoop::SoundSampleLoop(SoundEffectLoop* loop, str fileName, float baseVolume)
	: group(TSoundHelper::instance()->getSoundEffectGroupID()), loop(loop), baseVolume(baseVolume)
{
	str name = SoundEffectSystem::soundPath(fileName);
	if (name.length() > 0)
		sound = TSound::Get(name, true, group);
}

SoundSampleLoop::~SoundSampleLoop()
{
	if (instance)
		instance->Kill();
}

void SoundSampleLoop::setVolume(float v)
{
	volume = clampf(v, 0.0f, 1.0f);
	double global = SoundEffectSystem::instance()->getGlobalEffectVolume();
	// Clamped again because the base volume comes unchecked from addSample and can push the
	// product above 1.
	float groupVolume = clampf(float(double(volume * baseVolume) * global), 0.0f, 1.0f);
	TPlatform* platform = TPlatform::GetInstance();
	if (TSoundManager* manager = platform ? platform->GetSoundManager() : nullptr)
		manager->SetTypeVolume(group, groupVolume);
}

void SoundSampleLoop::setPan(float p)
{
	pan = clampf(p, -1.0f, 1.0f);
}

void SoundSampleLoop::play(float newVolume, float newPan, Entity* newOwner)
{
	owner = newOwner;
	// The group volume is set before the new loop starts, so it does not begin at the previous
	// claim's level.
	setVolume(newVolume);
	setPan(newPan);
	if (instance)
		instance->Kill();
	instance = sound ? sound->Play(true) : nullptr;
	playing = true;
}

void SoundSampleLoop::stop()
{
	owner = nullptr;
	if (instance)
		instance->Kill();
	playing = false;
	instance.reset();
}

float SoundSampleLoop::getLoudness() const
{
	// A centred sound counts in full and one panned hard to a side counts half: volume 0.8 gives
	// 0.8 at pan 0 and 0.4 at pan 1 or -1.
	return volume * (2.0f - std::fabs(pan)) * 0.5f;
}

void SoundEffectLoop::addSample(str fileName, float baseVolume)
{
	samples.push_back(std::make_unique<SoundSampleLoop>(this, fileName, baseVolume));
}

int SoundEffectLoop::play(float volume, float pan, int slot, Entity* owner)
{
	// The same formula as getLoudness, so the request can be compared with the running channels
	// below.
	float loudness = volume * (2.0f - std::fabs(pan)) * 0.5f;
	int n = int(samples.size());
	if (loudness < kMinLoudness) {
		stop(slot);
		return -1;
	}
	// The slot number alone proves nothing, since a louder source may have taken the channel over.
	// A stopped channel has a null owner, so a source with a real owner falls through and claims a
	// channel anew.
	if (slot >= 0 && slot < n && samples[size_t(slot)]->getOwner() == owner) {
		samples[size_t(slot)]->setVolume(volume);
		samples[size_t(slot)]->setPan(pan);
		return slot;
	}
	for (int i = 0; i < n; ++i) {
		if (!samples[size_t(i)]->isPlaying()) {
			samples[size_t(i)]->play(volume, pan, owner);
			return i;
		}
	}
	if (n == 0)
		return -1;
	int quietest = 0;
	for (int i = 1; i < n; ++i) {
		if (samples[size_t(i)]->getLoudness() < samples[size_t(quietest)]->getLoudness())
			quietest = i;
	}
	// Strictly louder, so that equally loud sources do not take the channel from each other on
	// every call.
	if (loudness > samples[size_t(quietest)]->getLoudness()) {
		samples[size_t(quietest)]->play(volume, pan, owner);
		return quietest;
	}
	return -1;
}

bool SoundEffectLoop::isSamplePlaying(int slot) const
{
	return slot >= 0 && slot < int(samples.size()) && samples[size_t(slot)]->isPlaying();
}

void SoundEffectLoop::stop(int slot)
{
	if (slot >= 0 && slot < int(samples.size()))
		samples[size_t(slot)]->stop();
}

void SoundEffectLoop::stopAllSamples()
{
	for (auto& sample : samples)
		sample->stop();
}
