#pragma once

#include <memory>
#include <vector>

#include "base/str.h"
#include "toolkit/core/eggtimer.h"

class TSound;
class TSoundInstance;

// One sample of a one-shot effect: a sound file held in memory, with a sound group of its own
// so that its play gets its own volume. The sample counts as playing from its play until the
// toolkit's egg timers have advanced it by the sound's length (game time), or until it is
// stopped or played again.
class SoundSample : public OvGUI::EggTimer {
public:
	// fileName is below the sounds folder, without ".ogg".
	SoundSample(str fileName, float baseVolume);
	~SoundSample() override;
	SoundSample(SoundSample const&) = delete;
	SoundSample& operator=(SoundSample const&) = delete;

	// Stops a running play, then plays from the start at volume × base volume × the global
	// effect volume (clamped to 0..1) and starts the timer.
	void play(float volume, float pan);
	void stop();

	bool isPlaying() const { return playing; }
	// Of the last play request.
	float getCurrentVolume() const { return currentVolume; }
	float getPan() const { return pan; }
	float getBaseVolume() const { return baseVolume; }
	int getGroup() const { return group; }

protected:
	// The sound has run its length: no longer playing; the play is left to end by itself.
	void onComplete() override;

private:
	std::shared_ptr<TSound> sound;
	int group = -1;
	std::shared_ptr<TSoundInstance> instance;
	bool playing = false;
	float currentVolume = 1.0f;
	float pan = 0.0f;
	float baseVolume = 1.0f;
};

// A named one-shot effect: several interchangeable samples, so that the effect can overlap
// itself. Fire and forget: play keeps nothing for the caller.
class SoundEffect {
public:
	explicit SoundEffect(str name) : name(name) {}

	void addSample(str fileName, float baseVolume);
	// Drops a request under 0.0025. Otherwise, starting at a random sample, the first one that
	// is not playing plays it; when all are playing, the one with the lowest current volume
	// (the first among equals) is restarted, only for a strictly louder request.
	void play(float volume, float pan);

	str getName() const { return name; }
	int getSampleCount() const { return int(samples.size()); }
	SoundSample* getSample(int index) { return samples[size_t(index)].get(); }

	static constexpr float kMinVolume = 0.0025f;

private:
	str name;
	std::vector<std::unique_ptr<SoundSample>> samples;
};
