/*
 * Plays one-shot effects by handing each request to one of several samples, each with its own
 * sound group and timer. SoundEffect::play picks the sample and reports the play to
 * SoundEffectSystem, while SoundSample::play sets the group volume, starts the sound and runs the
 * timer. The playing flag that the choice rests on is cleared by the timer's onComplete or by
 * stop, not by asking the sound itself.
 */
#include "game/objects/soundeffect.h"

#include "app/platform.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/tsoundhelper.h"
#include "sound/sound.h"
#include "sound/soundinstance.h"
#include "sound/soundmanager.h"
#include "toolkit/files/utils.h"

namespace {

// Does nothing while there is no platform or no sound manager.
void setGroupVolume(int group, float volume)
{
	TPlatform* platform = TPlatform::GetInstance();
	if (TSoundManager* manager = platform ? platform->GetSoundManager() : nullptr)
		manager->SetTypeVolume(group, volume);
}

} // namespace

SoundSample::SoundSample(str fileName, float baseVolume)
	: group(TSoundHelper::instance()->getSoundEffectGroupID()), baseVolume(baseVolume)
{
	// A refused name has no sound: length 0, so a play of it ends at the next timer update.
	str name = SoundEffectSystem::soundPath(fileName);
	if (name.length() > 0)
		sound = TSound::Get(name, true, group);
	setTimerLength(sound ? double(sound->GetSoundLength()) : 0.0);
}

SoundSample::~SoundSample()
{
	stop();
}

void SoundSample::play(float volume, float newPan)
{
	if (playing)
		stop();
	pan = newPan;
	currentVolume = volume;
	double global = SoundEffectSystem::instance()->getGlobalEffectVolume();
	// Set before the sound starts, so that it does not begin at the volume of the group's previous
	// play.
	setGroupVolume(group, OvGUI::normalizeVolume(float(global * double(volume * baseVolume))));
	if (sound)
		instance = sound->Play(false);
	playing = true;
	resetTimer();
	startTimer();
}

void SoundSample::stop()
{
	if (instance)
		instance->Kill();
	playing = false;
	stopTimer();
	instance.reset();
}

void SoundSample::onComplete()
{
	playing = false;
	instance.reset();
}

void SoundEffect::addSample(str fileName, float baseVolume)
{
	samples.push_back(std::make_unique<SoundSample>(fileName, baseVolume));
}

void SoundEffect::play(float volume, float pan)
{
	if (volume < kMinVolume)
		return;
	int n = int(samples.size());
	if (n == 0)
		return;
	// The search wraps round: with three samples and start 2 it tries 2, 0, 1.
	int start = OvGUI::randomInt(0, n);
	for (int i = 0; i < n; ++i) {
		int index = (start + i) % n;
		if (!samples[size_t(index)]->isPlaying()) {
			samples[size_t(index)]->play(volume, pan);
			SoundEffectSystem::notifyPlay(name, index, volume, pan);
			return;
		}
	}
	int quietest = 0;
	for (int i = 1; i < n; ++i) {
		if (samples[size_t(i)]->getCurrentVolume() < samples[size_t(quietest)]->getCurrentVolume())
			quietest = i;
	}
	// Both sides are requested volumes without the base volume: a sample asked for 0.5 with base
	// volume 0.2 still counts as 0.5 here.
	if (volume > samples[size_t(quietest)]->getCurrentVolume()) {
		samples[size_t(quietest)]->play(volume, pan);
		SoundEffectSystem::notifyPlay(name, quietest, volume, pan);
	}
}
