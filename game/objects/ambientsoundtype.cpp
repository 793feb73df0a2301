/*
 * Turns the distance to the nearest marker into a fading volume and plays sound at that volume, as
 * a loop, as random one-shots or as both. The base class collects the distance: resetCloseElements
 * and setCameraPos have to run before the addCloseElement calls, and those before update. The
 * update eases distVolume and then calls updateSub, where the subclass decides what to play. The
 * combined kind holds one part of each sort and forwards its calls, so the fading that is heard
 * happens inside the parts.
 */
#include "game/objects/ambientsoundtype.h"

#include <algorithm>
#include <limits>

#include "game/objects/ambientsoundelement.h"
#include "game/objects/soundeffect.h"
#include "game/objects/soundeffectloop.h"
#include "game/objects/soundeffectsystem.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

// ---- the base ----

void AmbientSoundType::resetCloseElements()
{
	hasClose = false;
	closestDistance = std::numeric_limits<double>::max();
}

void AmbientSoundType::addCloseElement(AmbientSoundElement* marker)
{
	if (!marker)
		return;
	double const d = OvGUI::distanceBetweenPoints(cameraPos, marker->getPos());
	// Only the distance is kept, not the marker, so no pointer to a marker outlives the call. The
	// marker's type is not checked here; the caller has to pass markers of this kind.
	if (d < closestDistance) {
		hasClose = true;
		closestDistance = d;
	}
}

void AmbientSoundType::setVolumeLevels(double nearDist, double vol, double farDist)
{
	nearDistance = nearDist;
	volume = vol;
	farDistance = farDist;
}

void AmbientSoundType::update()
{
	calcVolume();
	updateSub();
}

void AmbientSoundType::calcVolume()
{
	calcVolume(OvGUI::Timer::instance()->getDeltaT());
}

// With levels 250, 0.3 and 1000, a marker at 625 is halfway between near and far, so the target is
// 0.3 - 0.5 * 0.3 = 0.15. Starting from silence with dt = 0.02, the volume climbs by 0.02 for
// seven calls to 0.14 and lands exactly on 0.15 at the eighth. Equal near and far distances never
// reach the division, since one of the two comparisons has already decided.
void AmbientSoundType::calcVolume(double dt)
{
	double target = 0;
	if (hasClose && enabled) {
		double const d = closestDistance;
		if (d < nearDistance)
			target = volume;
		else if (d < farDistance)
			target = volume - ((d - nearDistance) / (farDistance - nearDistance)) * volume;
		target = std::clamp(target, 0.0, 1.0);
	}
	// The last branch snaps to the target once it is within one step, which keeps the volume from
	// swinging around it.
	if (target - distVolume > dt)
		distVolume += dt;
	else if (target - distVolume < -dt)
		distVolume -= dt;
	else
		distVolume = target;
}

// ---- a loop ----

AmbientSoundTypeLoop::~AmbientSoundTypeLoop()
{
	if (loop && slot != -1)
		loop->stop(slot);
}

void AmbientSoundTypeLoop::setLoop(str name)
{
	loop = SoundEffectSystem::instance()->getSoundEffectLoop(name);
}

void AmbientSoundTypeLoop::updateSub()
{
	if (distVolume > kMinVolume) {
		if (!loop)
			return;
		// The channel may have been taken by a louder source or stopped by the pause.
		if (slot != -1 && !loop->isSamplePlaying(slot))
			slot = -1;
		// Runs every frame while audible, so the held channel follows the changing volume; the
		// returned slot is the one to pass next time.
		slot = loop->play(float(distVolume), 0.0f, slot, nullptr);
	} else if (slot != -1) {
		if (loop)
			loop->stop(slot);
		slot = -1;
	}
}

// ---- random one-shots ----

void AmbientSoundTypeMultiple::setSoundPeriod(double minSeconds, double maxSeconds)
{
	periodMin = minSeconds;
	periodMax = maxSeconds;
	timeSinceLast = 0;
	nextTime = OvGUI::randomDouble(periodMin, periodMax);
}

void AmbientSoundTypeMultiple::addSound(str name, double weight, double volumeMin,
	double volumeMax)
{
	SoundAndVolumePair pair;
	pair.effect = SoundEffectSystem::instance()->getSoundEffect(name);
	pair.name = name;
	// Holds the raw weight until computeProb replaces it with a cumulative chance.
	pair.prob = weight;
	pair.volumeMin = volumeMin;
	pair.volumeMax = volumeMax;
	sounds.push_back(pair);
}

// Run it once, after the last addSound: a second run would take the cumulative values for weights.
// Weights 0.5, 0.5 and 1.0 become 0.25, 0.5 and 1.0.
void AmbientSoundTypeMultiple::computeProb()
{
	double total = 0;
	for (SoundAndVolumePair const& sound : sounds)
		total += sound.prob;
	// Without a positive total there is nothing to divide by, and the entries stay as they are.
	if (!(total > 0))
		return;
	double cumulative = 0;
	for (SoundAndVolumePair& sound : sounds) {
		cumulative += sound.prob / total;
		sound.prob = cumulative;
	}
	// Rounding must not leave the last sound short of certain.
	if (!sounds.empty())
		sounds.back().prob = 1.0;
}

void AmbientSoundTypeMultiple::updateSub()
{
	timeSinceLast += OvGUI::Timer::instance()->getDeltaT();
	if (!(timeSinceLast > nextTime))
		return;
	if (distVolume > kMinVolume && !sounds.empty()) {
		double const r = OvGUI::randomDouble0to1();
		// The first sound whose cumulative chance reaches r is taken, so its share is the gap to
		// the entry before it: with 0.25, 0.5 and 1.0, r = 0.4 picks the second. The front entry
		// is the fallback when no chance reaches r.
		SoundAndVolumePair const* chosen = &sounds.front();
		for (SoundAndVolumePair const& sound : sounds) {
			if (sound.prob >= r) {
				chosen = &sound;
				break;
			}
		}
		if (chosen->effect)
			chosen->effect->play(
				float(distVolume * OvGUI::randomDouble(chosen->volumeMin, chosen->volumeMax)),
				0.0f);
	}
	// At most one sound starts per update, and time beyond the interval is dropped rather than
	// carried over.
	timeSinceLast = 0;
	nextTime = OvGUI::randomDouble(periodMin, periodMax);
}

// ---- a loop and one-shots together ----

AmbientSoundTypeLoopMultiple::AmbientSoundTypeLoopMultiple()
	: loopPart(std::make_unique<AmbientSoundTypeLoop>()),
	  multiplePart(std::make_unique<AmbientSoundTypeMultiple>())
{
}

void AmbientSoundTypeLoopMultiple::resetCloseElements()
{
	loopPart->resetCloseElements();
	multiplePart->resetCloseElements();
}

void AmbientSoundTypeLoopMultiple::setCameraPos(OvGUI::Vector2d position)
{
	loopPart->setCameraPos(position);
	multiplePart->setCameraPos(position);
}

void AmbientSoundTypeLoopMultiple::addCloseElement(AmbientSoundElement* marker)
{
	loopPart->addCloseElement(marker);
	multiplePart->addCloseElement(marker);
}

void AmbientSoundTypeLoopMultiple::setVolumeLevels(double nearDist, double vol, double farDist)
{
	loopPart->setVolumeLevels(nearDist, vol, farDist);
	multiplePart->setVolumeLevels(nearDist, vol, farDist);
}

void AmbientSoundTypeLoopMultiple::setEnabled(bool on)
{
	loopPart->setEnabled(on);
	multiplePart->setEnabled(on);
}

// Calls update on the parts, not updateSub, because each part has to ease its own volume before it
// plays.
void AmbientSoundTypeLoopMultiple::updateSub()
{
	loopPart->update();
	multiplePart->update();
}

void AmbientSoundTypeLoopMultiple::setLoop(str name)
{
	loopPart->setLoop(name);
}

void AmbientSoundTypeLoopMultiple::setSoundPeriod(double minSeconds, double maxSeconds)
{
	multiplePart->setSoundPeriod(minSeconds, maxSeconds);
}

void AmbientSoundTypeLoopMultiple::addSound(str name, double weight, double volumeMin,
	double volumeMax)
{
	multiplePart->addSound(name, weight, volumeMin, volumeMax);
}

void AmbientSoundTypeLoopMultiple::computeProb()
{
	multiplePart->computeProb();
}
