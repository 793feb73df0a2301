#pragma once

#include <memory>
#include <vector>

#include "base/str.h"

class Entity;
class SoundEffectLoop;
class TSound;
class TSoundInstance;

// One channel of a looping effect; a source claims it and keeps it from frame to frame.
class SoundSampleLoop {
public:
	SoundSampleLoop(SoundEffectLoop* loop, str fileName, float baseVolume);
	~SoundSampleLoop();
	SoundSampleLoop(SoundSampleLoop const&) = delete;
	SoundSampleLoop& operator=(SoundSampleLoop const&) = delete;

	// Volume clamped to 0..1; the group's volume follows at once, so a running loop changes
	// smoothly.
	void setVolume(float v);
	void setPan(float p);
	void play(float volume, float pan, Entity* owner);
	void stop();

	bool isPlaying() const { return playing; }
	float getVolume() const { return volume; }
	float getPan() const { return pan; }
	Entity* getOwner() const { return owner; }
	int getGroup() const { return group; }
	// volume × (2 - |pan|) × 0.5
	float getLoudness() const;

private:
	std::shared_ptr<TSound> sound;
	int group = -1;
	std::shared_ptr<TSoundInstance> instance;
	bool playing = false;
	[[maybe_unused]] SoundEffectLoop* loop; // not owned: the owner
	float volume = 1.0f;
	float pan = 0.0f;
	float baseVolume = 1.0f;
	Entity* owner = nullptr; // a tag only, never followed
};

// A named looping effect with a fixed number of channels. Its users keep the slot that play
// returned and pass it again every frame (see play).
class SoundEffectLoop {
public:
	explicit SoundEffectLoop(str name) : name(name) {}

	void addSample(str fileName, float baseVolume);
	// The slot now held, or -1. Too quiet (loudness under 0.02): stops the held slot. The held
	// slot with the same owner only changes volume and pan; else the first free channel plays,
	// else the quietest channel is taken over by a strictly louder request.
	int play(float volume, float pan, int slot, Entity* owner);
	bool isSamplePlaying(int slot) const;
	void stop(int slot);
	void stopAllSamples();

	str getName() const { return name; }
	int getSampleCount() const { return int(samples.size()); }
	SoundSampleLoop* getSample(int index) { return samples[size_t(index)].get(); }

	static constexpr float kMinLoudness = 0.02f;

private:
	str name;
	std::vector<std::unique_ptr<SoundSampleLoop>> samples;
};
