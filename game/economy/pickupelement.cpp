/*
 * Runs a pick-up from its creation until nothing points at it any more. Each update checks the
 * expiry time, advances the hop and the sparkle and copies the result to the sparkle sprite, which
 * draw then shows over the look supplied by the subclass. Characters and markers are linked in
 * both directions, so they have to be told before the pick-up's memory goes.
 * removeAllReferencesToSelf does this on the engine's request, and the destructor does it again
 * for a pick-up deleted directly.
 */
#include "game/economy/pickupelement.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "game/characters/characterelement.h"
#include "game/characters/statemessages.h"
#include "game/economy/pickupmanager.h"
#include "game/levels/debugoverlays.h"
#include "game/levels/level.h"
#include "game/objects/soundeffect.h"
#include "game/objects/soundeffectsystem.h"
#include "game/levels/targetreticle.h"
#include "game/levels/gamesession.h"
#include "game/levels/elementmarker.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/pictures/sprite.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

PickUpElement::PickUpElement(GameSession* game)
	: gameWindow(game), sparkleSprite(std::make_unique<OvGUI::Sprite>(GameSession::windowOf(game)))
{
	if (OvGUI::ImageMapCellPair* cell = OvGUI::ImageMaps::instance()->getCell("sparkle")) {
		sparkleSprite->setImageMap(cell->getImageMap());
		sparkleSprite->setCell(cell->getCellIndex());
	}
	// Drawn here directly because a virtual call to generateSparklePeriod in a constructor would
	// not reach a subclass's version.
	sparklePeriod = OvGUI::randomDouble(4.0, 7.0);
	// Created at game time 1000, a pick-up becomes due somewhere between 1180 and 1360.
	autoDeleteTime = (game ? game->getGameTime() : 0.0) + OvGUI::randomDouble(180.0, 360.0);
}

PickUpElement::~PickUpElement()
{
	// In the destructor this virtual call runs this class's version, even if a subclass overrides
	// it.
	removeCharacterReferencesToSelf();
	// A level that goes away deletes its elements without the engine's clean-up: the markers,
	// queued requests and the name would be left pointing at freed memory.
	removeAllMarkers();
	if (StateMessages* queue = StateMessages::getInstanceIfAny())
		queue->removeAllReferencesForPickUp(this);
	// pickUpGone also takes the pick-up out of the manager's set of held ones, which removeElement
	// leaves alone.
	if (PickUpManager* manager = gameWindow ? gameWindow->getPickUpManager() : nullptr)
		manager->pickUpGone(this);
}

void PickUpElement::setPos(OvGUI::Vector2d p)
{
	// An unchanged position returns early and spares the quadtree work.
	if (!validPos(p) || p == pos)
		return;
	pos = p;
	putInRightQuad();
}

double PickUpElement::getBiggerDim()
{
	return std::max(getWidth(), getHeight());
}

double PickUpElement::getDiameter()
{
	// The diagonal of the box: 30 by 40 gives a diameter of 50 and so a radius of 25.
	double const w = getWidth();
	double const h = getHeight();
	return std::sqrt(w * w + h * h);
}

void PickUpElement::removeAllReferencesToSelf()
{
	removeCharacterReferencesToSelf();
	removeAllMarkers();
	StateMessages::instance()->removeAllReferencesForPickUp(this);
	if (PickUpManager* manager = gameWindow ? gameWindow->getPickUpManager() : nullptr)
		manager->removeElement(this);
}

void PickUpElement::removeCharacterReferencesToSelf()
{
	// The call on the character may shrink this list through removeReferencedByCharacter, so the
	// last entry is read afresh each round instead of keeping an iterator.
	while (!referencingCharacters.empty()) {
		CharacterElement* character = referencingCharacters.back();
		character->removeAllReferencesForPickUp(this);
		// A character whose state did not let go is taken off all the same, so the loop ends.
		if (!referencingCharacters.empty() && referencingCharacters.back() == character)
			referencingCharacters.pop_back();
	}
	if (gameWindow)
		gameWindow->removeAllReferencesForPickUp(this);
}

void PickUpElement::removeAllMarkers()
{
	// Taken out of the list before the marker is told, so the marker's own clean-up finds
	// nothing left to remove.
	while (!missionMarkers.empty()) {
		ElementMarker* marker = missionMarkers.back();
		missionMarkers.pop_back();
		marker->elementGone(this);
	}
}

bool PickUpElement::isHighlightable()
{
	// Without a session nothing restricts highlighting, whereas the two tests below answer false.
	return !gameWindow || gameWindow->freezeAllowHighlightElement(this);
}

bool PickUpElement::isPlayersTarget()
{
	return gameWindow && gameWindow->getPlayersTargetElement() == this;
}

bool PickUpElement::isHighlighted()
{
	return gameWindow && gameWindow->getHighlightedElement() == this;
}

double PickUpElement::generateSparklePeriod()
{
	return OvGUI::randomDouble(4.0, 7.0);
}

OvGUI::Vector2d PickUpElement::getMarkerArrowPos()
{
	return pos + OvGUI::Vector2d(0, -12);
}

void PickUpElement::startFall()
{
	// The hop changes only fallHeight, so pos is the landing place from the start. A speed of 200
	// from height 30 peaks near 40 after 0.1 s and lands after about 0.3 s.
	falling = true;
	fallVelocity = OvGUI::randomDouble(150.0, 250.0);
	fallHeight = OvGUI::randomDouble(25.0, 35.0);
}

void PickUpElement::addReferencedByCharacter(CharacterElement* character)
{
	referencingCharacters.push_back(character);
}

void PickUpElement::removeReferencedByCharacter(CharacterElement* character)
{
	auto it = std::find(referencingCharacters.begin(), referencingCharacters.end(), character);
	if (it != referencingCharacters.end())
		referencingCharacters.erase(it);
}

void PickUpElement::addMissionMarker(ElementMarker* marker)
{
	missionMarkers.push_back(marker);
}

void PickUpElement::removeMissionMarker(ElementMarker* marker)
{
	auto it = std::find(missionMarkers.begin(), missionMarkers.end(), marker);
	if (it != missionMarkers.end())
		missionMarkers.erase(it);
}

int PickUpElement::truncatedPlus(double position, int local)
{
	// The sum is made in 64 bits, so it cannot overflow before it is saturated: 2147483645.5 plus
	// 26 becomes 2147483671 and is returned as 2147483647.
	return saturated(double(int64_t(position) + local));
}

int PickUpElement::saturated(double v)
{
	// Only NaN differs from itself. It would pass through the clamp, and converting it to int is
	// undefined.
	if (!(v == v))
		return 0;
	return int(std::clamp(v, double(INT_MIN), double(INT_MAX)));
}

void PickUpElement::update()
{
	// A due pick-up that is still in view stays and is tested again on each update. The flag only
	// marks it; the rest of this update still runs.
	if (canAutoDelete() && gameWindow && gameWindow->getGameTime() >= autoDeleteTime
		&& Element::offscreenDeletable(gameWindow, this))
		setDeleteMe();
	if (falling)
		updateFall();
	updateSparkle();
	// Copied after updateSparkle so that draw shows this frame's values. fallHeight is left out,
	// so the sparkle stays at ground level during a hop.
	sparkleSprite->setPos(pos + OvGUI::Vector2d(getSparkleOffsetX(), getSparkleOffsetY()));
	sparkleSprite->setWidth(sparkleWidth);
	sparkleSprite->setBlitColour(1.0f, 1.0f, 1.0f, 0.9f);
	sparkleSprite->setAngle(sparkleAngle);
}

void PickUpElement::updateFall()
{
	double const dt = OvGUI::Timer::instance()->getDeltaT();
	// The speed changes before the height: at 0.02 s a frame, 200 drops to 160 and the height
	// gains 3.2.
	fallVelocity = std::clamp(fallVelocity - kFallPull * dt, -kMaxFallSpeed, kMaxFallSpeed);
	fallHeight += dt * fallVelocity;
	if (fallHeight > 0.0)
		return;
	// A step can end below the ground, so the height is set to exactly 0. Clearing falling makes
	// the landing sound play once per hop.
	fallHeight = 0.0;
	falling = false;
	playLandingSound();
}

void PickUpElement::playLandingSound()
{
	if (!level || !gameWindow || gameWindow->getActiveLevel() != level)
		return;
	Level* cameraLevel = nullptr;
	OvGUI::Vector2d camera(0, 0);
	gameWindow->getCameraLevelPos(cameraLevel, camera);
	// The pick-up must lie in the active level and in the camera's level, as the distance to the
	// camera means nothing across levels.
	if (cameraLevel != level)
		return;
	float volume = 1.0f;
	float pan = 0.0f;
	OvGUI::getVolumeAndPan(pos, camera, volume, pan);
	str name("dropitem");
	float factor = 1.0f;
	// The kind's factor scales the volume found from the distance: money heard at 0.8 plays at
	// 0.2.
	getDropSound(name, factor);
	if (SoundEffect* effect = SoundEffectSystem::instance()->getSoundEffect(name))
		effect->play(volume * factor, pan);
}

void PickUpElement::updateSparkle()
{
	// Two phases alternate: waiting, when only the timer runs, and visible, when the scale goes
	// from 0 to 1 and back. Frames of 0.05 s change the scale by 0.25, and a scale of 0.5 gives a
	// width of 11.5. The angle is not reset between sparkles.
	if (sparkleVisible) {
		double const dt = OvGUI::Timer::instance()->getDeltaT();
		sparkleAngle += kSparkleTurnSpeed * dt;
		if (sparkleGrowing) {
			sparkleScale += dt / kSparkleHalfTime;
			if (sparkleScale >= 1.0) {
				sparkleScale = 1.0;
				sparkleGrowing = false;
			}
		} else {
			sparkleScale -= dt / kSparkleHalfTime;
			if (sparkleScale <= 0.0) {
				sparkleScale = 0.0;
				sparkleVisible = false;
				// A new period is drawn for each pause, and the timer only counts while the
				// sparkle is hidden.
				sparklePeriod = generateSparklePeriod();
			}
		}
		sparkleWidth = kSparkleWidth * sparkleScale;
		return;
	}
	sparkleTimer += OvGUI::Timer::instance()->getDeltaT();
	if (sparkleTimer >= sparklePeriod) {
		sparkleVisible = true;
		sparkleGrowing = true;
		sparkleTimer = 0.0;
		sparkleScale = 0.0;
	}
}

void PickUpElement::draw(OvGUI::Window* window)
{
	// A flagged pick-up stays in its level until the engine removes it, so it is hidden here
	// meanwhile.
	if (deleteMe)
		return;
	if (isPlayersTarget() && gameWindow) {
		if (TargetReticle* reticle = gameWindow->getTargetReticle()) {
			// The reticle belongs to the session, not to this pick-up, so its whole appearance is
			// set before drawing.
			reticle->setColour(1.0f, 1.0f, 0.5f, 0.85f);
			reticle->setDimensions(getReticleWidth(), getReticleHeight(), getReticleAngle());
			reticle->setNumIcons(getReticleNumIcons());
			reticle->setRotationalVel(180.0);
			reticle->setPos(pos + OvGUI::Vector2d(getReticleOffsetX(), getReticleOffsetY()));
			reticle->draw(window);
		}
	}
	drawSubClass(window);
	if (sparkleVisible)
		sparkleSprite->draw();
	if (!DebugOverlays::instance()->getShowCollisionInfo())
		return;
	struct Overlay {
		OvGUI::ConvexPolygons* polys;
		double r, g, b;
	};
	// Asking for an area may create it, as money does on first request. Kinds without an area
	// return null and are skipped below.
	Overlay const overlays[] = {
		{getIntersectionPolys(), 1, 0, 0},
		{getHighlightMouseOverPolys(), 0, 1, 0},
		{getOuterMouseOverPolys(), 0, 1, 0},
		{getInnerMouseOverPolys(), 1, 1, 0},
	};
	for (Overlay const& o : overlays) {
		if (o.polys)
			o.polys->draw(this, window, false, o.r, o.g, o.b, 0.5);
	}
}
