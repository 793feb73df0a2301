#pragma once

#include <limits>
#include <memory>
#include <vector>

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

class AmbientSoundElement;
class SoundEffect;
class SoundEffectLoop;

// One kind of ambient sound (fireplace, ocean, river, forest). Each frame it is told the
// camera position and the markers of its kind near the camera; only the nearest counts. Its
// volume follows the distance to that marker: the full volume within the near distance,
// falling linearly to nothing at the far distance. The kind eases towards that volume by at
// most 1.0 a second, so it fades in and out as the camera comes and goes, and fades out when
// it is switched off.
class AmbientSoundType {
public:
	AmbientSoundType() = default;
	virtual ~AmbientSoundType() = default;
	AmbientSoundType(AmbientSoundType const&) = delete;
	AmbientSoundType& operator=(AmbientSoundType const&) = delete;

	// No close marker, the closest distance the largest double.
	virtual void resetCloseElements();
	virtual void setCameraPos(OvGUI::Vector2d position) { cameraPos = position; }
	// Keeps the marker's distance when it is the nearest so far.
	virtual void addCloseElement(AmbientSoundElement* marker);
	virtual void setVolumeLevels(double nearDistance, double volume, double farDistance);
	virtual void setEnabled(bool on) { enabled = on; }
	// What the kind plays at its current volume.
	virtual void updateSub() = 0;

	// calcVolume, then updateSub.
	void update();
	// Eases the volume towards the nearest marker's, with the toolkit timer's frame time.
	void calcVolume();
	void calcVolume(double dt);
	double getDistVolume() const { return distVolume; }
	bool isEnabled() const { return enabled; }
	bool hasCloseMarker() const { return hasClose; }
	double getClosestDistance() const { return closestDistance; }

	// A kind plays nothing at this volume or below.
	static constexpr double kMinVolume = 0.02;

protected:
	OvGUI::Vector2d cameraPos{0, 0};
	bool hasClose = false;
	double closestDistance = std::numeric_limits<double>::max();
	double nearDistance = 0;
	double volume = 0;
	double farDistance = 0;
	bool enabled = true;
	double distVolume = 0;
};

// A kind that plays a looping effect at its volume, holding one channel of the loop while it
// is louder than kMinVolume.
class AmbientSoundTypeLoop : public AmbientSoundType {
public:
	AmbientSoundTypeLoop() = default;
	// Stops its channel.
	~AmbientSoundTypeLoop() override;
	// The loop of that name in the sound effect system; an unknown name leaves the kind
	// silent.
	virtual void setLoop(str name);
	void updateSub() override;

	SoundEffectLoop* getLoop() const { return loop; }
	// The loop's channel held, -1 for none.
	int getSlot() const { return slot; }

private:
	SoundEffectLoop* loop = nullptr; // not owned: the sound effect system's
	int slot = -1;
};

// One of the one-shots of a kind: the effect, its cumulative chance and the range of the
// factor its volume is multiplied by.
struct SoundAndVolumePair {
	SoundEffect* effect = nullptr; // not owned: the sound effect system's; null if unknown
	str name;
	double prob = 0;
	double volumeMin = 0;
	double volumeMax = 0;
};

// A kind that plays random one-shots at random intervals while it is louder than
// kMinVolume; the interval clock runs and restarts even when it is too quiet to play.
class AmbientSoundTypeMultiple : public AmbientSoundType {
public:
	AmbientSoundTypeMultiple() = default;
	// Stores the period and draws the time of the next sound from it.
	virtual void setSoundPeriod(double minSeconds, double maxSeconds);
	// weight: the sound's share of the chances once computeProb has run.
	virtual void addSound(str name, double weight, double volumeMin, double volumeMax);
	// Turns the weights into cumulative chances; the last sound holds 1.0.
	virtual void computeProb();
	void updateSub() override;

	std::vector<SoundAndVolumePair> const& getSounds() const { return sounds; }
	double getTimeSinceLast() const { return timeSinceLast; }
	double getNextTime() const { return nextTime; }

private:
	std::vector<SoundAndVolumePair> sounds;
	double periodMin = 0.5;
	double periodMax = 2.0;
	double timeSinceLast = 0;
	double nextTime = 0;
};

// A kind with a loop and one-shots together (the fireplace and its crackles): both parts get
// the same volume levels, switch, camera and markers, so they fade together.
class AmbientSoundTypeLoopMultiple : public AmbientSoundType {
public:
	AmbientSoundTypeLoopMultiple();

	void resetCloseElements() override;
	void setCameraPos(OvGUI::Vector2d position) override;
	void addCloseElement(AmbientSoundElement* marker) override;
	void setVolumeLevels(double nearDistance, double volume, double farDistance) override;
	void setEnabled(bool on) override;
	// Updates the loop part, then the one-shots part.
	void updateSub() override;

	virtual void setLoop(str name);
	virtual void setSoundPeriod(double minSeconds, double maxSeconds);
	virtual void addSound(str name, double weight, double volumeMin, double volumeMax);
	virtual void computeProb();

	AmbientSoundTypeLoop* getLoopPart() const { return loopPart.get(); }
	AmbientSoundTypeMultiple* getMultiplePart() const { return multiplePart.get(); }

private:
	std::unique_ptr<AmbientSoundTypeLoop> loopPart;
	std::unique_ptr<AmbientSoundTypeMultiple> multiplePart;
};
