#include "game/characters/characterelement.h"

#include <algorithm>
#include <cmath>

#include "game/characters/characterchangetrackers.h"
#include "game/characters/charactergoals.h"
#include "game/characters/statscalculator.h"
#include "game/characters/charactermanager.h"
#include "game/characters/combatengine.h"
#include "game/characters/statedead.h"
#include "game/characters/stateidle.h"
#include "game/characters/statemessages.h"
#include "game/characters/statewalkthroughdoor.h"
#include "game/characters/weapon.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/levels/quadtree.h"
#include "game/objects/doorelement.h"
#include "game/session/camera.h"
#include "game/session/gamewindow.h"
#include "game/story/scriptmanager.h"
#include "script/script.h"
#include "toolkit/convexpolygons.h"
#include "toolkit/sprite.h"
#include "toolkit/stringtable.h"
#include "toolkit/utils.h"

#include <lua.hpp>

namespace {

std::unique_ptr<OvGUI::ConvexPolygons> rectPolys(double x1, double y1, double x2, double y2)
{
	auto polys = std::make_unique<OvGUI::ConvexPolygons>();
	auto* p = new OvGUI::ConvexPolygon();
	p->createRect(x1, y1, x2, y2);
	polys->add(p);
	return polys;
}

} // namespace

CharacterElement::CharacterElement(OvGUI::Window* w) : window(w)
{
	activeState = new StateIdle(this);
	activeState->init();
	intersectionPolys = std::make_unique<OvGUI::ConvexPolygons>();
	auto* hexagon = new OvGUI::ConvexPolygon();
	hexagon->createNSided(OvGUI::Vector2d(0, 0), 10, 6);
	intersectionPolys->add(hexagon);
	intersectionMaxY = intersectionPolys->getLocalMaxExtentY();
	highlightMouseOverPolys = rectPolys(-30, -79, 30, 15);
	outerMouseOverPolys = rectPolys(-25, -74, 25, 10);
	innerMouseOverPolys = rectPolys(-5, -50, 5, -20);
	// The goals, the shadow sprite and the flight-check period come with their parts.
}

CharacterElement::~CharacterElement()
{
	delete activeState;
	activeState = nullptr;
	characterChangeTrackers.reset();
	aiThread.reset();
	meleeWeapon.reset();
	rangedWeapon.reset();
	clearEnemyCharacters();
	releaseStateAndFaceReferences();
}

// ---- Element ----

void CharacterElement::setPos(OvGUI::Vector2d p)
{
	if (!validPos(p) || (p.x == pos.x && p.y == pos.y))
		return;
	pos = p;
	if (quadtree)
		putInRightQuad();
}

int CharacterElement::getExtentX1() { return static_cast<int>(pos.x - 62); }
int CharacterElement::getExtentX2() { return static_cast<int>(pos.x + 62); }
int CharacterElement::getExtentY1() { return static_cast<int>(pos.y - 100); }
int CharacterElement::getExtentY2() { return static_cast<int>(pos.y + 57); }

void CharacterElement::removeAllReferencesToSelf()
{
	removeAllReferencesToSelfExceptCharacterManager();
	if (characterManager)
		characterManager->removeCharacter(this);
}

double CharacterElement::getDrawPointY()
{
	if (isDead())
		return pos.y - 50.0;
	return pos.y + intersectionMaxY;
}

bool CharacterElement::isHighlightable()
{
	if (isDead())
		return false;
	return !player;
}

void CharacterElement::update()
{
	StateMessages::instance()->processMessages();
	if (activeState)
		activeState->update();
	StateMessages::instance()->processMessages();
}

// ---- level and door ----

void CharacterElement::leaveQuadtree()
{
	if (!quadtree)
		return;
	Quadtree* cell = quadtree;
	cell->removeElementInThis(this);
	quadtree = nullptr;
	ElementEngine::removeEmptyQuadtree(cell);
}

void CharacterElement::setLevel(Level* newLevel, OvGUI::Vector2d p)
{
	// The door stops drawing it once doors draw the characters inside them.
	inDoor = nullptr;
	if (newLevel == level) {
		setPos(p);
		return;
	}
	// A ridden vehicle drops it here once vehicles exist.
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
	if (level) {
		leaveQuadtree();
		level = nullptr;
	}
	// Doors draw the characters inside them (and stop) once the door passage is built.
	inDoor = door;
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

void CharacterElement::setWeapon(std::unique_ptr<Weapon>& slot, Weapon* w)
{
	slot.reset(w);
	if (usingMeleeWeapon && !meleeWeapon && rangedWeapon)
		setUsingMeleeWeapon(false);
	else if (!usingMeleeWeapon && !rangedWeapon && meleeWeapon)
		setUsingMeleeWeapon(true);
}

void CharacterElement::takeMeleeWeapon(Weapon* w) { setWeapon(meleeWeapon, w); }
void CharacterElement::takeRangedWeapon(Weapon* w) { setWeapon(rangedWeapon, w); }

void CharacterElement::removeMeleeWeapon()
{
	meleeWeapon.reset();
	if (usingMeleeWeapon && rangedWeapon)
		setUsingMeleeWeapon(false);
}

void CharacterElement::removeRangedWeapon()
{
	rangedWeapon.reset();
	if (!usingMeleeWeapon && meleeWeapon)
		setUsingMeleeWeapon(true);
}

// ---- states ----

int CharacterElement::getStateType() { return activeState ? activeState->getStateNum() : -1; }

StateIdle* CharacterElement::getStateIdle()
{
	return getStateType() == kStateIdle ? static_cast<StateIdle*>(activeState) : nullptr;
}

StateDead* CharacterElement::getStateDead()
{
	return getStateType() == kStateDead ? static_cast<StateDead*>(activeState) : nullptr;
}

StateWalkThroughDoor* CharacterElement::getStateWalkThroughDoor()
{
	return getStateType() == kStateWalkThroughDoor
	           ? static_cast<StateWalkThroughDoor*>(activeState)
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
	while (!referencedByStateCharacters.empty()) {
		size_t before = referencedByStateCharacters.size();
		referencedByStateCharacters.back()->removeAllStateReferencesFor(this);
		// A state that failed to unregister must not hold the loop forever.
		if (referencedByStateCharacters.size() >= before)
			referencedByStateCharacters.pop_back();
	}
}

void CharacterElement::addMissionMarker(MissionMarker* m) { missionMarkers.push_back(m); }

void CharacterElement::removeMissionMarker(MissionMarker* m)
{
	auto it = std::find(missionMarkers.begin(), missionMarkers.end(), m);
	if (it != missionMarkers.end())
		missionMarkers.erase(it);
}

void CharacterElement::removeAllReferencesToSelfExceptCharacterManager()
{
	releaseStateAndFaceReferences();
	clearEnemyCharacters();
	// The ridden vehicle, the owned horse and the mission markers let go here once they
	// exist.
	if (StateMessages* queue = StateMessages::getInstanceIfAny())
		queue->removeAllReferencesForCharacter(this);
	if (CombatEngine* combat = CombatEngine::getInstanceIfAny())
		combat->removeAllReferencesForCharacter(this);
	if (characterChangeTrackers)
		characterChangeTrackers->removeAllReferencesForCharacter();
	if (gameWindow)
		if (Camera* camera = gameWindow->getCamera())
			camera->removeAllReferencesForCharacter(this);
	// With a game window: the session, the bubbles and the watch manager let go here once
	// the game window hands them out.
}

void CharacterElement::changeLevelRemoveReferencesToSelf()
{
	releaseStateAndFaceReferences();
	if (CombatEngine* combat = CombatEngine::getInstanceIfAny())
		combat->removeAllReferencesForCharacter(this);
	// The bubble manager drops this character's bubbles here once bubbles exist.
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
	if (acceptsOrders())
		pathfindToPos(x, y);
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

void CharacterElement::groundToInventory(PickUpElement*)
{
	// The pick-up's sound, the player's main inventory and the pick-up's removal from the
	// ground are called here once pick-ups and inventories exist.
}

void CharacterElement::setIgnoreFreeze(bool b) { ignoreFreezeCount += b ? 1 : -1; }

// ---- change trackers ----

void CharacterElement::readCharacterChangeTrackersXml(OvGUI::XmlElement& e)
{
	characterChangeTrackers = std::make_unique<CharacterChangeTrackers>(this);
	characterChangeTrackers->readXML(e);
}

void CharacterElement::runCharacterChangeTrackers()
{
	if (characterChangeTrackers)
		characterChangeTrackers->runChange();
}

// ---- pending ----

bool CharacterElement::showMouseOverText() { return true; }
bool CharacterElement::isPlayersTarget() { return false; }
bool CharacterElement::isHighlighted() { return false; }
void CharacterElement::setDrivingVehicle(VehicleElement* v) { drivingVehicle = v; }
void CharacterElement::removeFromVehicle() {}
void CharacterElement::setOwnedHorse(HorseElement* h) { ownedHorse = h; }
void CharacterElement::setEffectiveVel(OvGUI::Vector2d v) { effectiveVel = v; }
OvGUI::Vector2d CharacterElement::getBreadcrumbToPos() { return pos; }
void CharacterElement::setBreadcrumbToPos(OvGUI::Vector2d p) { breadcrumbToPos = p; }
void CharacterElement::removeAllMarkers() { missionMarkers.clear(); }
void CharacterElement::removeAllReferencesForPickUp(PickUpElement*) {}
void CharacterElement::removeAllReferencesForVehicle(VehicleElement*) {}
bool CharacterElement::hasGoal() { return false; }
