#include "game/characters/characterelement.h"

#include <algorithm>
#include <cmath>

#include "game/characters/characterchangetrackers.h"
#include "game/characters/charactergoals.h"
#include "game/characters/charactermanager.h"
#include "game/characters/combatengine.h"
#include "game/characters/pathfinder.h"
#include "game/characters/statedead.h"
#include "game/characters/statefighting.h"
#include "game/characters/stateidle.h"
#include "game/characters/statesitting.h"
#include "game/characters/stateundefendedattack.h"
#include "game/characters/statemessages.h"
#include "game/characters/statewalking.h"
#include "game/characters/statewalkthroughdoor.h"
#include "game/characters/statscalculator.h"
#include "game/characters/watchmanager.h"
#include "game/characters/weapon.h"
#include "game/economy/horseelement.h"
#include "game/economy/inventory.h"
#include "game/economy/itemtypes.h"
#include "game/economy/pickupelement.h"
#include "game/economy/vehicleelement.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/levels/quadtree.h"
#include "game/objects/doorelement.h"
#include "game/characters/camera.h"
#include "game/levels/gamesession.h"
#include "game/characters/chatbubbles.h"
#include "game/levels/elementmarker.h"

#include "base/debug.h"
#include "script/script.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/pictures/sprite.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

#include <lua.hpp>

namespace {

// Seconds of the player's low-health grace.
constexpr double kLowHealthGraceLength = 4.0;
// A movement smaller than this on both axes does not count as one (previousEffectiveVel).
constexpr double kMovingThreshold = 0.001;

std::unique_ptr<OvGUI::ConvexPolygons> rectPolys(double x1, double y1, double x2, double y2)
{
	auto polys = std::make_unique<OvGUI::ConvexPolygons>();
	auto* p = new OvGUI::ConvexPolygon();
	p->createRect(x1, y1, x2, y2);
	polys->add(p);
	return polys;
}

// The characters whose update() is running, innermost last: a character's update can run
// another's (a door or a script does), and a script inside it may ask for either's removal.
std::vector<CharacterElement const*> gUpdating;

struct UpdatingMark {
	explicit UpdatingMark(CharacterElement const* c) { gUpdating.push_back(c); }
	~UpdatingMark() { gUpdating.pop_back(); }
	UpdatingMark(UpdatingMark const&) = delete;
	UpdatingMark& operator=(UpdatingMark const&) = delete;
};

// The states of others that point at c let go of it, last listed first. A state that does not
// unregister would hold the loop forever: its entry is dropped for it.
void releaseStateReferences(CharacterElement* c)
{
	auto const& list = c->getReferencedByStateCharacters();
	while (!list.empty()) {
		size_t before = list.size();
		CharacterElement* other = list.back();
		other->removeAllStateReferencesFor(c);
		if (list.size() >= before)
			c->removeReferencedByStateCharacter(other);
	}
}

// The same for the mission and base facings of others.
void releaseFaceReferences(CharacterElement* c)
{
	auto const& list = c->getReferencedByFaceCharacters();
	while (!list.empty()) {
		size_t before = list.size();
		CharacterElement* other = list.back();
		other->removeAllFaceReferencesFor(c);
		if (list.size() >= before)
			c->removeReferencedByFaceCharacter(other);
	}
}

// The session's player character, null without one.
CharacterElement* sessionPlayer(GameSession* game, CharacterManager* roster)
{
	if (game)
		return game->getPlayerCharacter();
	return roster ? roster->getPlayerCharacter() : nullptr;
}

} // namespace

CharacterElement::CharacterElement(OvGUI::Window* w) : window(w)
{
	activeState = new StateIdle(this);
	activeState->init();
	characterGoals = std::make_unique<CharacterGoals>(this);

	// The registry is read at start-up, before any character exists; a character never
	// creates it. Without it (or without the cell) the shadow has no picture and draws
	// nothing.
	shadowSprite = std::make_unique<OvGUI::Sprite>(window);
	if (OvGUI::ImageMaps* maps = OvGUI::ImageMaps::getInstanceIfAny()) {
		if (OvGUI::ImageMapCellPair* cell = maps->getCell("character_shadow")) {
			shadowSprite->setImageMap(cell->getImageMap());
			shadowSprite->setCell(cell->getCellIndex());
		}
	}
	shadowSprite->setNaturalSize();

	intersectionPolys = std::make_unique<OvGUI::ConvexPolygons>();
	auto* hexagon = new OvGUI::ConvexPolygon();
	hexagon->createNSided(OvGUI::Vector2d(0, 0), 10, 6);
	intersectionPolys->add(hexagon);
	intersectionMaxY = intersectionPolys->getLocalMaxExtentY();
	highlightMouseOverPolys = rectPolys(-30, -79, 30, 15);
	outerMouseOverPolys = rectPolys(-25, -74, 25, 10);
	innerMouseOverPolys = rectPolys(-5, -50, 5, -20);

	reactToCombatPeriod = OvGUI::randomDouble(0, 0.5);
}

CharacterElement::~CharacterElement()
{
	delete activeState;
	activeState = nullptr;
	characterGoals.reset();
	setMissionFaceCharacter(nullptr, nullptr);
	setBaseFaceCharacter(nullptr);
	characterChangeTrackers.reset();
	shadowSprite.reset();
	clearCharacterPieces();
	aiThread.reset();
	statsCalculator.reset();
	meleeWeapon.reset();
	rangedWeapon.reset();
	intersectionPolys.reset();
	highlightMouseOverPolys.reset();
	outerMouseOverPolys.reset();
	innerMouseOverPolys.reset();
	clearEnemyCharacters();
	releaseStateReferences(this);
	releaseFaceReferences(this);
	// A character deleted with its level (without the removal clean-up) still tells the
	// markers pointing at it, which would otherwise keep a freed pointer.
	removeAllMarkers();
	// A level deletes its riders and horses in no set order: the one going first lets go of
	// the other (a horse going first clears these pointers likewise).
	if (auto* horse = dynamic_cast<HorseElement*>(drivingVehicle))
		horse->forgetCharacter(this);
	drivingVehicle = nullptr;
	if (ownedHorse)
		ownedHorse->forgetCharacter(this);
	ownedHorse = nullptr;
	// Whoever deletes a character still filed somewhere (a door, a quadtree cell) must not
	// leave that place pointing at it.
	if (inDoor) {
		inDoor->removeDrawCharacter(this);
		inDoor = nullptr;
	}
	leaveQuadtree();
}

// ---- Element ----

void CharacterElement::setPos(OvGUI::Vector2d p)
{
	if (!validPos(p) || (p.x == pos.x && p.y == pos.y))
		return;
	pos = p;
	if (quadtree)
		putInRightQuad();
	if (drivingVehicle)
		drivingVehicle->setPos(pos);
}

int CharacterElement::getExtentX1() { return static_cast<int>(pos.x - 62); }
int CharacterElement::getExtentX2() { return static_cast<int>(pos.x + 62); }
int CharacterElement::getExtentY1() { return static_cast<int>(pos.y - 100); }
int CharacterElement::getExtentY2() { return static_cast<int>(pos.y + 57); }

bool CharacterElement::showMouseOverText()
{
	ChatBubbles* bubbles = gameWindow ? gameWindow->getBubbleManager() : nullptr;
	return !(bubbles && bubbles->characterHasBubble(this));
}

void CharacterElement::removeAllReferencesToSelf()
{
	removeAllReferencesToSelfExceptCharacterManager();
	CharacterManager* roster = characterManager;
	if (!roster && gameWindow)
		roster = gameWindow->getCharacterManager();
	if (roster)
		roster->removeCharacter(this);
}

bool CharacterElement::isHighlightable()
{
	if (isDead() || player)
		return false;
	return !gameWindow || gameWindow->freezeAllowHighlightCharacter(this);
}

bool CharacterElement::isPlayersTarget()
{
	return gameWindow && gameWindow->getPlayersTargetElement() == this;
}

bool CharacterElement::isHighlighted()
{
	return gameWindow && gameWindow->getHighlightedElement() == this;
}

void CharacterElement::update()
{
	// A character marked for deletion is out of play until the sweep that deletes it: a
	// script may have asked for its removal from inside its own update or AI resume.
	if (deleteMe)
		return;
	UpdatingMark mark(this);
	double const dt = OvGUI::Timer::instance()->getDeltaT();

	// 1. Clocks.
	stepSoundTime += dt;
	timeInAnimMode += dt;
	if (afterUndefendedAttackDelay) {
		afterUndefendedAttackTime -= dt;
		if (afterUndefendedAttackTime <= 0)
			afterUndefendedAttackDelay = false;
	}

	// 2. The player's enemies know their stats before the first blow.
	if (player) {
		for (size_t i = 0; i < enemyCharacters.size(); ++i) {
			CharacterElement* enemy = enemyCharacters[i];
			if (!enemy->isDead() && !enemy->getStatsEverCalculated())
				enemy->calcStats();
		}
	}

	// 3. Goals.
	if (characterGoals)
		characterGoals->update();

	// 4. Flight from fights.
	if (avoidFight) {
		reactToCombatTime += dt;
		if (reactToCombatTime >= reactToCombatPeriod) {
			reactToCombatTime = 0;
			reactToCombatPeriod = calcPeriodReactToCombat();
			OvGUI::Vector2d fight(0, 0);
			if (level && CombatEngine::instance()->getClosestFight(pos, level, fight))
				getAwayFromPoint(static_cast<int>(fight.x), static_cast<int>(fight.y));
		}
	}

	// 5. Facing and chat.
	updateFacingController();
	updateMissionChatController();

	// 6. Low-health grace: the player's runs out; anyone above the threshold may have it
	// again.
	if (player && lowHealthGraceActive) {
		lowHealthGraceTime += dt;
		if (lowHealthGraceTime >= kLowHealthGraceLength)
			lowHealthGraceActive = false;
	}
	if (hitPoints > lowHealthThreshold) {
		lowHealthGraceActive = false;
		lowHealthGraceUsed = false;
		lowHealthGraceTime = 0;
	}

	// 7. Out of hit points (a revived character whose health was not restored, say).
	if (hitPoints < 1 && !isDead())
		setDead();

	// 8. Weapons.
	if (meleeWeapon)
		meleeWeapon->update();
	if (rangedWeapon)
		rangedWeapon->update();

	// 9. How long the player has stood hurt on its horse.
	if (player) {
		if (hitWhileRidingIdle && drivingVehicle && getStateType() == kStateIdle) {
			hitWhileRidingIdleTime += dt;
		} else {
			hitWhileRidingIdle = false;
			hitWhileRidingIdleTime = 0;
		}
	}

	// 10.
	walkAnimChoiceTime += dt;
	sidestepChoiceTime += dt;

	// 11. The queued requests take effect around the state's own update.
	StateMessages::instance()->processMessages();
	if (activeState)
		activeState->update();
	StateMessages::instance()->processMessages();

	// 12. The AI script.
	updateAIScript();

	// 13.
	if (oneFrameWalkButFacePlayerInstead) {
		int const state = getStateType();
		CharacterElement* thePlayer = sessionPlayer(gameWindow, characterManager);
		if (state != kStateFighting && state != kStateSitting && thePlayer) {
			faceCharacter(thePlayer);
			playStandAnimation();
		}
	}

	// 14. The body follows.
	if (shadowSprite)
		shadowSprite->update();
	updateCharacterPieces();
	if (drivingVehicle)
		drivingVehicle->update();

	// 15.
	oneFrameFacePlayer = false;
	oneFrameWalkButFacePlayerInstead = false;
}

// ---- level and door ----

void CharacterElement::leaveQuadtree()
{
	ElementEngine::leaveQuadtree(this);
}

void CharacterElement::setLevel(Level* newLevel, OvGUI::Vector2d p)
{
	if (inDoor) {
		inDoor->removeDrawCharacter(this);
		inDoor = nullptr;
	}
	if (newLevel == level) {
		setPos(p);
		return;
	}
	removeFromVehicle();
	level = newLevel;
	// A point outside the level square (a damaged save) is refused: it keeps its position.
	if (validPos(p))
		pos = p;
	leaveQuadtree();
	// A level without a character layer refuses it (the engine logs that); the character
	// then stands nowhere, so that its manager still owns it.
	if (level && !level->getElementEngine()->addElement(this, kCharacterLayer))
		level = nullptr;
}

void CharacterElement::setInDoor(DoorElement* door, OvGUI::Vector2d p)
{
	removeFromVehicle();
	if (level) {
		leaveQuadtree();
		level = nullptr;
	}
	if (inDoor && inDoor != door)
		inDoor->removeDrawCharacter(this);
	inDoor = door;
	if (door)
		door->addDrawCharacter(this);
	setPos(p);
}

Level* CharacterElement::getFunctionalLevel() const
{
	if (level)
		return level;
	return inDoor ? inDoor->getLevel() : nullptr;
}

OvGUI::Vector2d CharacterElement::getCameraFollowPos()
{
	double up = drivingVehicle ? 25 : 5;
	return OvGUI::Vector2d(pos.x, pos.y - up);
}

void CharacterElement::setEffectiveVel(OvGUI::Vector2d v)
{
	effectiveVel = v;
	if (std::fabs(v.x) > kMovingThreshold || std::fabs(v.y) > kMovingThreshold)
		previousEffectiveVel = v;
}

// ---- names ----

void CharacterElement::setDisplayName(str n)
{
	displayName = n;
	hasDisplayName = true;
}

void CharacterElement::setOverrideDisplayName(bool on, str n)
{
	overrideDisplayNameOn = on;
	overrideDisplayName = n;
}

str CharacterElement::getDisplayName()
{
	if (overrideDisplayNameOn)
		return overrideDisplayName;
	if (hasDisplayName)
		return displayName;
	OvGUI::StringTable* table = OvGUI::StringTable::instance();
	return woman ? table->getString("woman") : table->getString("man");
}

void CharacterElement::setWalkSpeed(double s)
{
	walkSpeed = s;
	walkAnimSpeed = (s - 60) / 96 + 1;
}

void CharacterElement::setSkinColour(float r, float g, float b, float a)
{
	skinColour[0] = r;
	skinColour[1] = g;
	skinColour[2] = b;
	skinColour[3] = a;
}

void CharacterElement::getSkinColour(float& r, float& g, float& b, float& a) const
{
	r = skinColour[0];
	g = skinColour[1];
	b = skinColour[2];
	a = skinColour[3];
}

// ---- weapons ----

Weapon* CharacterElement::getActiveWeapon()
{
	return usingMeleeWeapon ? meleeWeapon.get() : rangedWeapon.get();
}

void CharacterElement::applyActiveWeaponRule()
{
	if (usingMeleeWeapon && !meleeWeapon && rangedWeapon)
		setUsingMeleeWeapon(false);
	else if (!usingMeleeWeapon && !rangedWeapon && meleeWeapon)
		setUsingMeleeWeapon(true);
}

void CharacterElement::takeWeapon(std::unique_ptr<Weapon>& slot, Weapon* w)
{
	removeWeapon(slot);
	slot.reset(w);
	applyActiveWeaponRule();
}

void CharacterElement::takeMeleeWeapon(Weapon* w) { takeWeapon(meleeWeapon, w); }
void CharacterElement::takeRangedWeapon(Weapon* w) { takeWeapon(rangedWeapon, w); }

void CharacterElement::removeWeapon(std::unique_ptr<Weapon>& slot)
{
	if (!slot)
		return;
	slot->finish();
	slot.reset();
}

void CharacterElement::setWeapon(std::unique_ptr<Weapon>& slot, str itemTypeName)
{
	removeWeapon(slot);
	ItemType* type = ItemTypes::instance()->getItemTypeFromString(itemTypeName);
	if (!type) {
		WriteDbgWarningOnce("Character %s: no item type \"%s\" in %s, no weapon set", name.c_str(),
			itemTypeName.c_str(), ItemTypes::instance()->getPath().c_str());
		return;
	}
	slot = std::make_unique<Weapon>(this, type);
	slot->init();
}

void CharacterElement::setMeleeWeapon(str itemTypeName)
{
	setWeapon(meleeWeapon, itemTypeName);
	applyActiveWeaponRule();
}

void CharacterElement::setRangedWeapon(str itemTypeName)
{
	setWeapon(rangedWeapon, itemTypeName);
	applyActiveWeaponRule();
}

void CharacterElement::removeMeleeWeapon()
{
	removeWeapon(meleeWeapon);
	if (usingMeleeWeapon && rangedWeapon)
		setUsingMeleeWeapon(false);
}

void CharacterElement::removeRangedWeapon()
{
	removeWeapon(rangedWeapon);
	if (!usingMeleeWeapon && meleeWeapon)
		setUsingMeleeWeapon(true);
}

bool CharacterElement::switchToOptimalWeapon(CharacterElement* opponent)
{
	bool const before = usingMeleeWeapon;
	if (lockRangedStill) {
		setUsingMeleeWeapon(false);
		return usingMeleeWeapon != before;
	}
	if (player || !opponent || !meleeWeapon || !rangedWeapon)
		return false;
	double const d = getDistanceToCharacter(opponent);
	if (usingMeleeWeapon) {
		if (rangedWeapon->isLoaded() && d > kSwitchWeaponDistance)
			setUsingMeleeWeapon(false);
	} else if (!rangedWeapon->isLoaded() || d < kSwitchWeaponDistance) {
		setUsingMeleeWeapon(true);
	}
	return usingMeleeWeapon != before;
}

void CharacterElement::drawMeleeWeapon(bool draw)
{
	if (meleeWeapon && usingMeleeWeapon)
		meleeWeapon->drawWeapon(draw);
}

// ---- states ----

int CharacterElement::getStateType() { return activeState ? activeState->getStateNum() : -1; }

StateIdle* CharacterElement::getStateIdle()
{
	return getStateType() == kStateIdle ? dynamic_cast<StateIdle*>(activeState) : nullptr;
}

StateSitting* CharacterElement::getStateSitting()
{
	return getStateType() == kStateSitting ? dynamic_cast<StateSitting*>(activeState) : nullptr;
}

StateWalking* CharacterElement::getStateWalking()
{
	// Checked by type as well: a state of another class may answer number 3.
	return getStateType() == kStateWalking ? dynamic_cast<StateWalking*>(activeState) : nullptr;
}

StateFighting* CharacterElement::getStateFighting()
{
	return getStateType() == kStateFighting ? dynamic_cast<StateFighting*>(activeState) : nullptr;
}

StateUndefendedAttack* CharacterElement::getStateUndefendedAttack()
{
	return getStateType() == kStateUndefendedAttack
	           ? dynamic_cast<StateUndefendedAttack*>(activeState)
	           : nullptr;
}

StateDead* CharacterElement::getStateDead()
{
	return getStateType() == kStateDead ? dynamic_cast<StateDead*>(activeState) : nullptr;
}

StateWalkThroughDoor* CharacterElement::getStateWalkThroughDoor()
{
	return getStateType() == kStateWalkThroughDoor
	           ? dynamic_cast<StateWalkThroughDoor*>(activeState)
	           : nullptr;
}

bool CharacterElement::isDead() { return getStateType() == kStateDead; }

void CharacterElement::eraseActiveStateBeforeTransitionToOther()
{
	if (!activeState)
		return;
	activeState->finishTransitionToOther();
	delete activeState;
	activeState = nullptr;
}

Element* CharacterElement::getGenericTarget()
{
	return activeState ? activeState->getGenericTarget() : nullptr;
}

void CharacterElement::getFadeColour(float& r, float& g, float& b, float& a)
{
	r = g = b = a = 0;
	if (StateWalkThroughDoor* s = getStateWalkThroughDoor())
		s->getFadeColour(r, g, b, a);
}

void CharacterElement::keepPiecesVisible(Element* e)
{
	if (e->getElementType() == kElementCharacter)
		static_cast<CharacterElement*>(e)->ensureVisibleCharacterPieces();
	else if (auto* horse = dynamic_cast<HorseElement*>(e))
		horse->ensureVisibleCharacterPieces();
}

// ---- back references ----

void CharacterElement::addReferencedByStateCharacter(CharacterElement* c)
{
	referencedByStateCharacters.push_back(c);
}

void CharacterElement::removeReferencedByStateCharacter(CharacterElement* c)
{
	auto it = std::find(referencedByStateCharacters.begin(), referencedByStateCharacters.end(), c);
	if (it != referencedByStateCharacters.end())
		referencedByStateCharacters.erase(it);
}

void CharacterElement::removeAllStateReferencesFor(CharacterElement* c)
{
	if (activeState)
		activeState->removeAllReferencesFor(c);
}

void CharacterElement::releaseStateAndFaceReferences()
{
	releaseStateReferences(this);
	releaseFaceReferences(this);
}

void CharacterElement::addMissionMarker(ElementMarker* m) { missionMarkers.push_back(m); }

void CharacterElement::removeMissionMarker(ElementMarker* m)
{
	auto it = std::find(missionMarkers.begin(), missionMarkers.end(), m);
	if (it != missionMarkers.end())
		missionMarkers.erase(it);
}

void CharacterElement::removeAllMarkers()
{
	// Taken out of the list before the marker is told, so the marker's own clean-up finds
	// nothing left to remove.
	while (!missionMarkers.empty()) {
		ElementMarker* marker = missionMarkers.back();
		missionMarkers.pop_back();
		marker->elementGone(this);
	}
}

void CharacterElement::removeAllReferencesForPickUp(PickUpElement* p)
{
	if (activeState)
		activeState->removeAllReferencesForPickUp(p);
}

void CharacterElement::removeAllReferencesForVehicle(VehicleElement* v)
{
	if (activeState)
		activeState->removeAllReferencesForVehicle(v);
}

void CharacterElement::removeAllReferencesToSelfExceptCharacterManager()
{
	releaseStateAndFaceReferences();
	clearEnemyCharacters();
	removeFromVehicle();
	if (ownedHorse)
		setOwnedHorse(nullptr);
	removeAllMarkers();
	if (StateMessages* queue = StateMessages::getInstanceIfAny())
		queue->removeAllReferencesForCharacter(this);
	if (CombatEngine* combat = CombatEngine::getInstanceIfAny())
		combat->removeAllReferencesForCharacter(this);
	if (characterChangeTrackers)
		characterChangeTrackers->removeAllReferencesForCharacter();
	if (!gameWindow)
		return;
	gameWindow->removeAllReferencesForCharacter(this);
	if (Camera* camera = gameWindow->getCamera())
		camera->removeAllReferencesForCharacter(this);
	if (ChatBubbles* bubbles = gameWindow->getBubbleManager())
		bubbles->removeAllReferencesForCharacter(this);
	if (WatchManager* watches = gameWindow->getWatchManager())
		watches->removeAllReferencesForElement(this);
}

void CharacterElement::changeLevelRemoveReferencesToSelf()
{
	releaseStateReferences(this);
	if (CombatEngine* combat = CombatEngine::getInstanceIfAny())
		combat->removeAllReferencesForCharacter(this);
	if (gameWindow)
		if (ChatBubbles* bubbles = gameWindow->getBubbleManager())
			bubbles->removeBubblesForCharacter(this);
}

// ---- orders ----

bool CharacterElement::acceptsOrders() { return !isDead() && level; }

void CharacterElement::keepOrder(int kind, double x, double y, void const* target)
{
	lastOrder.kind = kind;
	lastOrder.x = x;
	lastOrder.y = y;
	lastOrder.target = target;
}

void CharacterElement::playerPathfindToPos(int x, int y)
{
	if (!acceptsOrders())
		return;
	// A click on the black beyond the ground's edge, or on something standing there, walks
	// him to the nearest point he can reach, not as far as the first wall in the click's
	// direction lets him.
	OvGUI::Vector2d const goal = Pathfinder::nearestReachablePoint(level->getElementEngine(),
		pos, OvGUI::Vector2d(x, y), getIntersectionPolys());
	pathfindToPos(goal.x, goal.y);
}

void CharacterElement::pathfindToPos(double x, double y)
{
	if (!acceptsOrders())
		return;
	StateMessages::instance()->walkToPoint(this, x, y);
	keepOrder(kWalkToPoint, x, y, nullptr);
}

void CharacterElement::playerSetClickObjectTarget(ClickObjectElement* o)
{
	if (acceptsOrders())
		setClickObjectTarget(o);
}

void CharacterElement::setClickObjectTarget(ClickObjectElement* o)
{
	if (!acceptsOrders())
		return;
	StateMessages::instance()->clickObjectWalk(this, o);
	keepOrder(kClickObjectWalk, 0, 0, o);
}

void CharacterElement::playerSetDoorTarget(DoorElement* d)
{
	if (acceptsOrders())
		setDoorTarget(d);
}

void CharacterElement::setDoorTarget(DoorElement* d)
{
	if (!acceptsOrders())
		return;
	StateMessages::instance()->openDoorWalk(this, d);
	keepOrder(kOpenDoorWalk, 0, 0, d);
}

void CharacterElement::playerSetFightTarget(CharacterElement* c)
{
	if (!acceptsOrders())
		return;
	if (StateFighting* fighting = getStateFighting()) {
		if (c && fighting->isInCombatSlot(c)) {
			fighting->setTarget(c);
			CombatEngine::instance()->playerClickCombatant(c);
			return;
		}
	}
	// An undefended attack already under way against c goes on.
	if (c && getStateType() == kStateUndefendedAttack && getGenericTarget() == c &&
		getDistanceToCharacter(c) <= getUndefendedAttackDistance())
		return;
	StateMessages::instance()->fightWalk(this, c);
	keepOrder(kFightWalk, 0, 0, c);
}

void CharacterElement::playerSetMountVehicleTarget(VehicleElement* v)
{
	if (acceptsOrders())
		setMountVehicleTarget(v);
}

void CharacterElement::setMountVehicleTarget(VehicleElement* v)
{
	if (!acceptsOrders())
		return;
	StateMessages::instance()->mountVehicleWalk(this, v);
	keepOrder(kMountVehicleWalk, 0, 0, v);
}

void CharacterElement::playerSetPickUp(PickUpElement* p)
{
	if (acceptsOrders())
		setPickUp(p);
}

void CharacterElement::setPickUp(PickUpElement* p)
{
	if (!acceptsOrders())
		return;
	StateMessages::instance()->pickUpWalk(this, p);
	keepOrder(kPickUpWalk, 0, 0, p);
}

void CharacterElement::playerSetTalkTarget(CharacterElement* c)
{
	if (!acceptsOrders())
		return;
	StateMessages::instance()->talkWalk(this, c);
	keepOrder(kTalkWalk, 0, 0, c);
}

void CharacterElement::groundToInventory(PickUpElement* p)
{
	if (!p)
		return;
	if (player) {
		p->playPickUpSound();
		if (Inventory* inventory = gameWindow ? gameWindow->getMainInventory() : nullptr)
			inventory->add(p);
	}
	// Off the ground at once, whether the inventory kept it or put a new one down.
	p->setDeleteMe();
	p->removeAllReferencesToSelf();
}

void CharacterElement::setIgnoreFreeze(bool b) { ignoreFreezeCount += b ? 1 : -1; }

// ---- change trackers ----

void CharacterElement::readCharacterChangeTrackersXml(OvGUI::XmlElement& e)
{
	// The old trackers' missions let go of this character before they go.
	if (characterChangeTrackers)
		characterChangeTrackers->removeAllReferencesForCharacter();
	characterChangeTrackers = std::make_unique<CharacterChangeTrackers>(this);
	characterChangeTrackers->readXML(e);
}

void CharacterElement::runCharacterChangeTrackers()
{
	if (characterChangeTrackers)
		characterChangeTrackers->runChange();
}

// ---- vehicles and horses ----

double CharacterElement::getWalkSpeed()
{
	return drivingVehicle ? drivingVehicle->getSpeed() : walkSpeed;
}

void CharacterElement::setDrivingVehicle(VehicleElement* v)
{
	drivingVehicle = v;
	if (!v)
		return;
	setPos(v->getPos());
	facingDirection = v->getFacingDirection();
}

void CharacterElement::removeFromVehicle()
{
	if (drivingVehicle)
		drivingVehicle->removeDriver(this);
}

void CharacterElement::setOwnedHorse(HorseElement* h)
{
	if (ownedHorse)
		ownedHorse->setOwner(nullptr);
	ownedHorse = h;
	if (h)
		h->setOwner(this);
}

// ---- breadcrumb and goals ----

OvGUI::Vector2d CharacterElement::getBreadcrumbToPos()
{
	return hasBreadcrumbToPos ? breadcrumbToPos : getPos();
}

void CharacterElement::setBreadcrumbToPos(OvGUI::Vector2d p)
{
	breadcrumbToPos = p;
	hasBreadcrumbToPos = true;
}

bool CharacterElement::hasGoal() { return characterGoals && characterGoals->hasGoals(); }

// ---- removal while running ----

bool CharacterElement::isInOwnUpdate() const
{
	return std::find(gUpdating.begin(), gUpdating.end(), this) != gUpdating.end();
}
