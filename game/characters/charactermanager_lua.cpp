// The character functions of the story scripts. Each reads its arguments by position with
// the host's readers (a missing name reads as "", a number as 0, a flag as false), rounds the
// numbers that stand for whole ones, and raises no script error: a name that matches no
// character makes it do nothing and answer its default.
#include "game/characters/charactermanager.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermultipiece.h"
#include "game/characters/charactergoals.h"
#include "game/characters/charactermultipieces.h"
#include "game/characters/characterstate.h"
#include "game/characters/statefighting.h"
#include "game/characters/statscalculator.h"
#include "game/characters/statemessages.h"
#include "game/economy/horseelement.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/objects/chairelement.h"
#include "game/objects/chairelementmanager.h"
#include "game/objects/doorelement.h"
#include "game/objects/doormanager.h"
#include "game/levels/gamesession.h"
#include "game/levels/storymissions.h"
#include "game/levels/scriptargs.h"

#include "script/luabind.h"
#include "toolkit/files/utils.h"

#include <lua.hpp>

namespace {

constexpr char const* kNoLevel = "no level";
constexpr char const* kNobody = "Nobody";

void pushText(lua_State* L, str const& text)
{
	lua_pushlstring(L, text.c_str(), text.length());
}

int roundedArg(lua_State* L, int index)
{
	return LuaRoundToInt(L, index);
}

} // namespace

// ---- identity and lookups ----

int CharacterManager::luaCharacterExists(lua_State* L)
{
	lua_pushboolean(L, characterExists(LuaBind::GetString(L, 1)));
	return 1;
}

int CharacterManager::luaGetCharacterDisplayName(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	pushText(L, c ? c->getDisplayName() : str(kNobody));
	return 1;
}

// The level the character stands in; none while it is inside a door.
int CharacterManager::luaGetCharacterLevel(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	Level* level = c ? c->getLevel() : nullptr;
	pushText(L, level ? level->getFilename() : str(kNoLevel));
	return 1;
}

int CharacterManager::luaGetCharacterPos(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	OvGUI::Vector2d p = c ? c->getPos() : OvGUI::Vector2d(0, 0);
	lua_pushnumber(L, p.x);
	lua_pushnumber(L, p.y);
	return 2;
}

// ---- placement ----

namespace {

// The session's level of that file name; null without a session or for an unknown name.
Level* levelNamed(GameSession* game, str const& name)
{
	return game ? game->getLevel(name) : nullptr;
}

} // namespace

// A level name that matches no level takes the character out of every level.
int CharacterManager::luaPlaceCharacter(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	if (c)
		placeCharacter(c, levelNamed(gameWindow, LuaBind::GetString(L, 2)), roundedArg(L, 3),
			roundedArg(L, 4));
	return 0;
}

int CharacterManager::luaEnsureInLevel(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	if (c)
		ensureInLevel(c, levelNamed(gameWindow, LuaBind::GetString(L, 2)), roundedArg(L, 3),
			roundedArg(L, 4));
	return 0;
}

int CharacterManager::luaEnsureAroundPoint(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	if (c)
		ensureAroundPoint(c, levelNamed(gameWindow, LuaBind::GetString(L, 2)), roundedArg(L, 3),
			roundedArg(L, 4), roundedArg(L, 5));
	return 0;
}

// ---- state orders and AI ----

// A walk through a door finishes first: an idle request would leave the character inside.
int CharacterManager::luaSetStateMessageIdle(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	if (c && !c->getStateWalkThroughDoor())
		StateMessages::instance()->idle(c);
	return 0;
}

int CharacterManager::luaReviveCharacter(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		StateMessages::instance()->revive(c);
	return 0;
}

int CharacterManager::luaIsCharacterAlive(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	lua_pushboolean(L, c && !c->isDead());
	return 1;
}

int CharacterManager::luaIsCharacterIdle(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	lua_pushboolean(L, c && c->getStateIdle());
	return 1;
}

// Both may be called from the character's own AI script: the character only marks its thread,
// which goes once the resume has returned.
int CharacterManager::luaResetCharacterAI(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->resetAI();
	return 0;
}

int CharacterManager::luaDisableCharacterAI(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->setDisabledAI(LuaBind::GetBool(L, 2));
	return 0;
}

// ---- relations ----

namespace {

// The first name once, then every further argument while it is a name (a string or a
// number); each that names a character gets paired with the first.
template <class Pair>
void pairWithFirst(CharacterManager& manager, lua_State* L, Pair pair)
{
	CharacterElement* first = manager.getCharacter(LuaBind::GetString(L, 1));
	int top = lua_gettop(L);
	for (int i = 2; i <= top && lua_isstring(L, i); ++i) {
		CharacterElement* other = manager.getCharacter(LuaBind::GetString(L, i));
		if (first && other)
			pair(first, other);
	}
}

} // namespace

int CharacterManager::luaMakeEnemies(lua_State* L)
{
	pairWithFirst(*this, L, [this](CharacterElement* a, CharacterElement* b) {
		makeEnemies(a, b);
	});
	return 0;
}

int CharacterManager::luaMakeNotEnemies(lua_State* L)
{
	pairWithFirst(*this, L, [this](CharacterElement* a, CharacterElement* b) {
		makeNotEnemies(a, b);
	});
	return 0;
}

// ---- health ----

int CharacterManager::luaTakeDamage(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->takeDamage(nullptr, roundedArg(L, 2), false);
	return 0;
}

int CharacterManager::luaForceTakeDamage(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->takeDamage(nullptr, roundedArg(L, 2), true);
	return 0;
}

int CharacterManager::luaGiveHealth(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->giveHealth(roundedArg(L, 2));
	return 0;
}

int CharacterManager::luaGetRatioHealth(lua_State* L)
{
	lua_pushnumber(L, getRatioHealth(LuaBind::GetString(L, 1)));
	return 1;
}

int CharacterManager::luaSetRatioHealth(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->setHitPointsRatioFull(LuaBind::GetNumber(L, 2));
	return 0;
}

// ---- appearance, chat and facing ----

int CharacterManager::luaSetWoman(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->setWoman(LuaBind::GetBool(L, 2));
	return 0;
}

int CharacterManager::luaFaceCharacter(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	CharacterElement* other = getCharacter(LuaBind::GetString(L, 2));
	if (c && other)
		c->faceCharacter(other);
	return 0;
}

int CharacterManager::luaFaceDirection(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->faceDirection(OvGUI::Vector2d(LuaBind::GetNumber(L, 2), LuaBind::GetNumber(L, 3)));
	return 0;
}

int CharacterManager::luaSetBaseFaceDirection(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->setBaseFaceDirection(
			OvGUI::Vector2d(LuaBind::GetNumber(L, 2), LuaBind::GetNumber(L, 3)));
	return 0;
}

int CharacterManager::luaSetBaseFaceCharacter(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	CharacterElement* other = getCharacter(LuaBind::GetString(L, 2));
	if (c && other)
		c->setBaseFaceCharacter(other);
	return 0;
}

int CharacterManager::luaSetBaseChatString(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->setBaseChatString(LuaBind::GetString(L, 2));
	return 0;
}

// ---- body pieces ----

bool CharacterManager::allowsPieces(lua_State* L, char const* function, CharacterElement* c)
{
	return pieceQuota.allows(L, function, c->getCharacterPieces().size());
}

// addCharacterPiece(name, piece, colour): the colour is either six hexadecimal digits as the
// third argument (when the fourth is not a number), or up to four numbers r, g, b, a, each
// missing one 1.
int CharacterManager::luaAddCharacterPiece(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	if (!c || !allowsPieces(L, "addCharacterPiece", c))
		return 0;
	float rgba[4] = {1, 1, 1, 1};
	if (!lua_isnumber(L, 4) && (lua_type(L, 3) == LUA_TSTRING || lua_type(L, 3) == LUA_TNUMBER)) {
		str hex = LuaBind::ToText(L, 3);
		OvGUI::hexColourToFloat(hex, rgba[0], rgba[1], rgba[2]);
	} else {
		for (int i = 0; i < 4; ++i)
			if (lua_type(L, 3 + i) == LUA_TNUMBER)
				rgba[i] = float(LuaBind::GetNumber(L, 3 + i));
	}
	c->addCharacterPiece(LuaBind::GetString(L, 2), rgba[0], rgba[1], rgba[2], rgba[3]);
	return 0;
}

// addCharacterMultiPiece(name, bundle [, r, g, b, a]): with any colour number given, the
// bundle's own layers take that colour (missing values 1); else the bundle's own colours.
int CharacterManager::luaAddCharacterMultiPiece(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	CharacterMultiPiece* bundle = CharacterMultiPieces::instance()->get(LuaBind::GetString(L, 2));
	if (!c || !bundle || !allowsPieces(L, "addCharacterMultiPiece", c))
		return 0;
	float rgba[4] = {1, 1, 1, 1};
	bool coloured = false;
	for (int i = 0; i < 4; ++i) {
		if (lua_type(L, 3 + i) == LUA_TNUMBER) {
			rgba[i] = float(LuaBind::GetNumber(L, 3 + i));
			coloured = true;
		}
	}
	if (coloured)
		bundle->addToCharacter(c, rgba[0], rgba[1], rgba[2], rgba[3]);
	else
		bundle->addToCharacter(c);
	return 0;
}

int CharacterManager::luaRemoveCharacterPiece(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->removeCharacterPiece(LuaBind::GetString(L, 2));
	return 0;
}

int CharacterManager::luaClearCharacterPieces(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->clearCharacterPieces();
	return 0;
}

// setSkinColour(name, r, g, b, a): missing numbers read as 0.
int CharacterManager::luaSetSkinColour(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->setSkinColour(float(LuaBind::GetNumber(L, 2)), float(LuaBind::GetNumber(L, 3)),
			float(LuaBind::GetNumber(L, 4)), float(LuaBind::GetNumber(L, 5)));
	return 0;
}

// ---- weapons ----

int CharacterManager::luaSetMeleeWeapon(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->setMeleeWeapon(LuaBind::GetString(L, 2));
	return 0;
}

int CharacterManager::luaSetRangedWeapon(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->setRangedWeapon(LuaBind::GetString(L, 2));
	return 0;
}

int CharacterManager::luaRemoveMeleeWeapon(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->removeMeleeWeapon();
	return 0;
}

int CharacterManager::luaRemoveRangedWeapon(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->removeRangedWeapon();
	return 0;
}

int CharacterManager::luaSetUsingMeleeWeapon(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->setUsingMeleeWeapon(LuaBind::GetBool(L, 2));
	return 0;
}

int CharacterManager::luaDrawMeleeWeapon(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->drawMeleeWeapon(LuaBind::GetBool(L, 2));
	return 0;
}

int CharacterManager::luaSetRangedAttackDist(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->setRangedAttackDist(LuaBind::GetNumber(L, 2));
	return 0;
}

int CharacterManager::luaSetLockRangedStill(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->setLockRangedStill(LuaBind::GetBool(L, 2));
	return 0;
}

int CharacterManager::luaGetDefaultRangedAttackDist(lua_State* L)
{
	lua_pushnumber(L, CharacterElement::getDefaultRangedAttackDist());
	return 1;
}

// ---- identity: names and temporary characters ----

int CharacterManager::luaSetCharacterOverrideName(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->setOverrideDisplayName(LuaBind::GetBool(L, 2), LuaBind::GetString(L, 3));
	return 0;
}

// Its level, or while it is inside a door the door's level.
int CharacterManager::luaGetCharacterFunctionalLevel(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	Level* level = c ? c->getFunctionalLevel() : nullptr;
	pushText(L, level ? level->getFilename() : str(kNoLevel));
	return 1;
}

// createTempCharacter(display text, level, x, y): a character of no scripts and no trackers,
// shown with the text as it stands (no string-table look-up), in no level when the level name
// matches none. Answers its name.
int CharacterManager::luaCreateTempCharacter(lua_State* L)
{
	if (!tempQuota.allows(L, "createTempCharacter", getTempCharacterCount())) {
		pushText(L, str());
		return 1;
	}
	str name = getTempCharacterName();
	auto* c = new CharacterElement(GameSession::windowOf(gameWindow));
	c->setGameWindow(gameWindow);
	c->setName(name);
	c->setDisplayName(LuaBind::GetString(L, 1));
	c->setHasAIScript(false);
	c->setHasChatScript(false);
	c->setPlayer(false);
	addCharacter(c);
	temps.insert(c);
	placeCharacter(c, levelNamed(gameWindow, LuaBind::GetString(L, 2)), roundedArg(L, 3),
		roundedArg(L, 4));
	pushText(L, name);
	return 1;
}

// Any character of the roster, temporary or not: it leaves its level or door and lets go of
// everything that names it (the roster too) now; it is freed at the start of the next frame,
// as the calling script may be its own AI or run within the level's update.
int CharacterManager::luaDeleteTempCharacter(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	if (!c)
		return 0;
	if (Level* level = c->getLevel())
		level->getElementEngine()->removeElement(c, CharacterElement::kCharacterLayer);
	if (DoorElement* door = c->getInDoor())
		door->removeDrawCharacter(c);
	c->removeAllReferencesToSelf();
	removedCharacters.emplace_back(c);
	return 0;
}

// ---- placement and movement ----

int CharacterManager::luaPlaceCharacterInDoor(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	DoorManager* doors = gameWindow ? gameWindow->getDoorManager() : nullptr;
	DoorElement* door = doors ? doors->get(LuaBind::GetString(L, 2)) : nullptr;
	if (c && door)
		placeCharacterInDoor(c, door, LuaBind::GetBool(L, 3));
	return 0;
}

namespace {

ChairElement* chairNamed(GameSession* game, str const& name)
{
	ChairElementManager* chairs = game ? game->getChairElementManager() : nullptr;
	return chairs ? chairs->get(name) : nullptr;
}

} // namespace

// Puts the character on the chair's spot first when the chair stands in a level, then asks
// it to sit.
int CharacterManager::luaSitCharacter(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	ChairElement* chair = chairNamed(gameWindow, LuaBind::GetString(L, 2));
	if (!c || !chair)
		return 0;
	if (Level* level = chair->getLevel()) {
		OvGUI::Vector2d p = chair->getPos();
		placeCharacter(c, level, OvGUI::roundToInt(p.x), OvGUI::roundToInt(p.y));
	}
	StateMessages::instance()->sit(c, chair);
	return 0;
}

int CharacterManager::luaSitWalkCharacter(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	ChairElement* chair = chairNamed(gameWindow, LuaBind::GetString(L, 2));
	if (c && chair)
		StateMessages::instance()->sitWalk(c, chair);
	return 0;
}

int CharacterManager::luaPathfindToPos(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->pathfindToPos(LuaBind::GetNumber(L, 2), LuaBind::GetNumber(L, 3));
	return 0;
}

int CharacterManager::luaIsPathfinding(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	CharacterState* state = c ? c->getActiveState() : nullptr;
	lua_pushboolean(L, state && state->getStateNum() == kStateWalking);
	return 1;
}

int CharacterManager::luaSetBreadcrumbToPos(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->setBreadcrumbToPos(OvGUI::Vector2d(LuaBind::GetNumber(L, 2), LuaBind::GetNumber(L, 3)));
	return 0;
}

// setContainZone(name, on, x, y, radius): switched off, the zone keeps 0 for all three.
int CharacterManager::luaSetContainZone(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	if (!c)
		return 0;
	if (LuaBind::GetBool(L, 2))
		c->setContainZone(true, LuaBind::GetNumber(L, 3), LuaBind::GetNumber(L, 4),
			LuaBind::GetNumber(L, 5));
	else
		c->setContainZone(false, 0, 0, 0);
	return 0;
}

int CharacterManager::luaGetWalkSpeed(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	lua_pushnumber(L, c ? c->getWalkSpeed() : 1.0);
	return 1;
}

int CharacterManager::luaSetWalkSpeed(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->setWalkSpeed(LuaBind::GetNumber(L, 2));
	return 0;
}

int CharacterManager::luaGetDefaultWalkSpeed(lua_State* L)
{
	lua_pushnumber(L, CharacterElement::getDefaultWalkSpeed());
	return 1;
}

int CharacterManager::luaCharacterIsDriving(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	lua_pushboolean(L, c && c->getDrivingVehicle());
	return 1;
}

int CharacterManager::luaHasOwnedHorse(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	lua_pushboolean(L, c && c->getOwnedHorse());
	return 1;
}

int CharacterManager::luaGetCharacterOwnedHorseName(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	HorseElement* horse = c ? c->getOwnedHorse() : nullptr;
	pushText(L, horse ? horse->getName() : str());
	return 1;
}

// ---- distances and proximity ----

namespace {

constexpr double kFarApart = 1000000;
constexpr double kOtherLevelDistance = 100000;

} // namespace

// Measured only within the character's functional level.
int CharacterManager::luaDistanceToPoint(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	Level* level = levelNamed(gameWindow, LuaBind::GetString(L, 2));
	OvGUI::Vector2d p(LuaBind::GetNumber(L, 3), LuaBind::GetNumber(L, 4));
	double d = kFarApart;
	if (c && level && c->getFunctionalLevel() == level)
		d = (c->getPos() - p).getR();
	lua_pushnumber(L, d);
	return 1;
}

int CharacterManager::luaDistanceBetweenCharacters(lua_State* L)
{
	CharacterElement* a = getCharacter(LuaBind::GetString(L, 1));
	CharacterElement* b = getCharacter(LuaBind::GetString(L, 2));
	double d = kFarApart;
	if (a && b && a->getFunctionalLevel() == b->getFunctionalLevel())
		d = (a->getPos() - b->getPos()).getR();
	lua_pushnumber(L, d);
	return 1;
}

// Compares the level the character stands in (none inside a door) with the named one (none
// for an unknown name); across levels the distance counts as 100000.
int CharacterManager::luaCharacterWithinOfPoint(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	if (!c) {
		lua_pushboolean(L, false);
		return 1;
	}
	Level* level = levelNamed(gameWindow, LuaBind::GetString(L, 2));
	OvGUI::Vector2d p(LuaBind::GetNumber(L, 3), LuaBind::GetNumber(L, 4));
	double d = c->getLevel() == level ? (c->getPos() - p).getR() : kOtherLevelDistance;
	lua_pushboolean(L, d <= LuaBind::GetNumber(L, 5));
	return 1;
}

int CharacterManager::luaCharactersAreWithin(lua_State* L)
{
	CharacterElement* a = getCharacter(LuaBind::GetString(L, 1));
	CharacterElement* b = getCharacter(LuaBind::GetString(L, 2));
	lua_pushboolean(
		L, a && b && (a->getPos() - b->getPos()).getR() <= LuaBind::GetNumber(L, 3));
	return 1;
}

int CharacterManager::luaIsCharacterOnScreen(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	lua_pushboolean(L, c && c->isOnScreen());
	return 1;
}

int CharacterManager::luaIsCharacterAllOnScreen(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	lua_pushboolean(L, c && c->isAllOnScreen());
	return 1;
}

// ---- state orders ----

int CharacterManager::luaSetStateMessageFightWalk(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	CharacterElement* opponent = getCharacter(LuaBind::GetString(L, 2));
	if (c && opponent && !c->getStateWalkThroughDoor())
		StateMessages::instance()->fightWalk(c, opponent);
	return 0;
}

// The first of the two registrations of "isCharacterFighting"; the second one replaces it.
int CharacterManager::luaIsCharacterFighting(lua_State* L)
{
	return luaIsFighting(L);
}

// Fighting or attacking a target that cannot fence back.
int CharacterManager::luaIsFighting(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	lua_pushboolean(L, c && c->isFighting());
	return 1;
}

// ---- goals ----

int CharacterManager::luaClearGoals(lua_State* L)
{
	if (CharacterElement* c = getCharacter(LuaBind::GetString(L, 1)))
		c->getCharacterGoals()->clearGoals();
	return 0;
}

int CharacterManager::luaCharacterHasGoal(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	lua_pushboolean(L, c && c->getCharacterGoals()->hasGoals());
	return 1;
}

// ---- relations and combat ----

int CharacterManager::luaTargetCharacter(lua_State* L)
{
	CharacterElement* a = getCharacter(LuaBind::GetString(L, 1));
	CharacterElement* b = getCharacter(LuaBind::GetString(L, 2));
	if (a && b)
		makeEnemies(a, b);
	return 0;
}

int CharacterManager::luaTargetEachOther(lua_State* L)
{
	return luaTargetCharacter(L);
}

int CharacterManager::luaEnterCombat(lua_State*)
{
	return 0;
}

// Empty unless the character is in the fighting state with a target.
int CharacterManager::luaGetCharacterFightTarget(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	CharacterState* state = c ? c->getActiveState() : nullptr;
	CharacterElement* target = nullptr;
	if (state && state->getStateNum() == kStateFighting)
		target = c->getStateFighting()->getTarget();
	pushText(L, target ? target->getName() : str());
	return 1;
}

int CharacterManager::luaGetFightClickedOnCharacter(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	lua_pushinteger(L, c ? c->getFightClickedOn() : 0);
	return 1;
}

namespace {

// The flag setters: name, flag.
template <class Set>
int setFlag(CharacterManager& manager, lua_State* L, Set set)
{
	if (CharacterElement* c = manager.getCharacter(LuaBind::GetString(L, 1)))
		set(c, LuaBind::GetBool(L, 2));
	return 0;
}

// The actions of one name.
template <class Act>
int onCharacter(CharacterManager& manager, lua_State* L, Act act)
{
	if (CharacterElement* c = manager.getCharacter(LuaBind::GetString(L, 1)))
		act(c);
	return 0;
}

// The whole-number queries of one name, 0 for an unknown one.
template <class Get>
int pushWhole(CharacterManager& manager, lua_State* L, Get get)
{
	CharacterElement* c = manager.getCharacter(LuaBind::GetString(L, 1));
	lua_pushinteger(L, c ? get(c) : 0);
	return 1;
}

} // namespace

int CharacterManager::luaSetAvoidFight(lua_State* L)
{
	return setFlag(*this, L, [](CharacterElement* c, bool b) { c->setAvoidFight(b); });
}

int CharacterManager::luaSetIgnoreAll(lua_State* L)
{
	return setFlag(*this, L, [](CharacterElement* c, bool b) { c->setIgnoreAll(b); });
}

int CharacterManager::luaSetIgnoreFreeze(lua_State* L)
{
	return setFlag(*this, L, [](CharacterElement* c, bool b) { c->setIgnoreFreeze(b); });
}

// ---- health ----

int CharacterManager::luaSetCharacterSlowDamage(lua_State* L)
{
	return setFlag(*this, L, [](CharacterElement* c, bool b) { c->setSlowDamage(b); });
}

int CharacterManager::luaSetAllowPermanentDeath(lua_State* L)
{
	return setFlag(*this, L, [](CharacterElement* c, bool b) { c->setAllowPermanentDeath(b); });
}

int CharacterManager::luaSetHasLootDrop(lua_State* L)
{
	return setFlag(*this, L, [](CharacterElement* c, bool b) { c->setHasLootDrop(b); });
}

// ---- stats ----

int CharacterManager::luaGetMeleeAttack(lua_State* L)
{
	return pushWhole(*this, L, [](CharacterElement* c) { return c->getMeleeAttack(); });
}

int CharacterManager::luaGetRangedAttack(lua_State* L)
{
	return pushWhole(*this, L, [](CharacterElement* c) { return c->getRangedAttack(); });
}

int CharacterManager::luaGetDefence(lua_State* L)
{
	return pushWhole(*this, L, [](CharacterElement* c) { return c->getDefence(); });
}

int CharacterManager::luaGetHonour(lua_State* L)
{
	return pushWhole(*this, L, [](CharacterElement* c) { return c->getHonour(); });
}

int CharacterManager::luaRecalcCharacterStats(lua_State* L)
{
	return onCharacter(*this, L, [](CharacterElement* c) { c->calcStats(); });
}

int CharacterManager::luaSetStatsAlwaysRecalc(lua_State* L)
{
	return setFlag(*this, L, [](CharacterElement* c, bool b) { c->setStatsAlwaysRecalc(b); });
}

int CharacterManager::luaSetStatsNeverRecalc(lua_State* L)
{
	return setFlag(*this, L, [](CharacterElement* c, bool b) { c->setStatsNeverRecalc(b); });
}

int CharacterManager::luaSetHasPersistentStats(lua_State* L)
{
	return setFlag(*this, L, [](CharacterElement* c, bool b) { c->setHasPersistentStats(b); });
}

// setStatsCalculatorStatic(name, melee, defence, honour, ranged).
int CharacterManager::luaSetStatsCalculatorStatic(lua_State* L)
{
	return onCharacter(*this, L, [L](CharacterElement* c) {
		c->setStatsCalculator(new StatsCalculatorStatic(c, roundedArg(L, 2), roundedArg(L, 3),
			roundedArg(L, 4), roundedArg(L, 5)));
	});
}

// setStatsCalculatorDynamic(name, min add, max add, min total, max total, melee share).
int CharacterManager::luaSetStatsCalculatorDynamic(lua_State* L)
{
	return onCharacter(*this, L, [L](CharacterElement* c) {
		c->setStatsCalculator(new StatsCalculatorDynamic(c, roundedArg(L, 2), roundedArg(L, 3),
			roundedArg(L, 4), roundedArg(L, 5), LuaBind::GetNumber(L, 6)));
	});
}

int CharacterManager::luaSetStatsCalculatorCustom(lua_State* L)
{
	return onCharacter(*this, L, [L](CharacterElement* c) {
		c->setStatsCalculator(new StatsCalculatorCustom(c, LuaBind::GetString(L, 2)));
	});
}

// ---- appearance and effects ----

int CharacterManager::luaOutputCharacterPieces(lua_State*)
{
	return 0;
}

int CharacterManager::luaGetHasShoes(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	lua_pushboolean(L, c && c->getHasShoes());
	return 1;
}

int CharacterManager::luaHeartParticles(lua_State* L)
{
	return onCharacter(*this, L, [](CharacterElement* c) { c->heartParticles(); });
}

int CharacterManager::luaSweatParticles(lua_State* L)
{
	return onCharacter(*this, L, [](CharacterElement* c) { c->sweatParticles(); });
}

// playWalkAnimation(name, dx, dy, rate).
int CharacterManager::luaPlayWalkAnimation(lua_State* L)
{
	return onCharacter(*this, L, [L](CharacterElement* c) {
		c->playWalkAnimation(OvGUI::Vector2d(LuaBind::GetNumber(L, 2), LuaBind::GetNumber(L, 3)),
			LuaBind::GetNumber(L, 4));
	});
}

// ---- chat and facing ----

int CharacterManager::luaSetBaseChatFunction(lua_State* L)
{
	return onCharacter(
		*this, L, [L](CharacterElement* c) { c->setBaseChatFunction(LuaBind::GetString(L, 2)); });
}

int CharacterManager::luaSetBaseChatNone(lua_State* L)
{
	return onCharacter(*this, L, [](CharacterElement* c) { c->setBaseChatNone(); });
}

int CharacterManager::luaSetBaseFaceNone(lua_State* L)
{
	return onCharacter(*this, L, [](CharacterElement* c) { c->setBaseFaceNone(); });
}

namespace {

// The mission functions: mission, name, ... ; nothing unless both exist.
template <class Act>
int onMissionCharacter(CharacterManager& manager, lua_State* L, Act act)
{
	GameSession* game = manager.getGameWindow();
	StoryMissions* missions = game ? game->getMissionManager() : nullptr;
	StoryMission* mission = missions ? missions->getMission(LuaBind::GetString(L, 1)) : nullptr;
	CharacterElement* c = manager.getCharacter(LuaBind::GetString(L, 2));
	if (mission && c)
		act(mission, c);
	return 0;
}

} // namespace

int CharacterManager::luaSetMissionChatString(lua_State* L)
{
	return onMissionCharacter(*this, L, [L](StoryMission* m, CharacterElement* c) {
		c->setMissionChatString(m, LuaBind::GetString(L, 3));
	});
}

int CharacterManager::luaSetMissionChatFunction(lua_State* L)
{
	return onMissionCharacter(*this, L, [L](StoryMission* m, CharacterElement* c) {
		c->setMissionChatFunction(m, LuaBind::GetString(L, 3));
	});
}

int CharacterManager::luaSetMissionChatNone(lua_State* L)
{
	return onMissionCharacter(
		*this, L, [](StoryMission* m, CharacterElement* c) { c->setMissionChatNone(m); });
}

int CharacterManager::luaSetMissionFaceDirection(lua_State* L)
{
	return onMissionCharacter(*this, L, [L](StoryMission* m, CharacterElement* c) {
		c->setMissionFaceDirection(
			m, OvGUI::Vector2d(LuaBind::GetNumber(L, 3), LuaBind::GetNumber(L, 4)));
	});
}

int CharacterManager::luaSetMissionFaceCharacter(lua_State* L)
{
	CharacterElement* other = getCharacter(LuaBind::GetString(L, 3));
	if (!other)
		return 0;
	return onMissionCharacter(*this, L, [other](StoryMission* m, CharacterElement* c) {
		c->setMissionFaceCharacter(m, other);
	});
}

int CharacterManager::luaSetMissionFaceNone(lua_State* L)
{
	return onMissionCharacter(
		*this, L, [](StoryMission* m, CharacterElement* c) { c->setMissionFaceNone(m); });
}

namespace {

constexpr char const* kFacingWords[] = {
	"right", "right_down", "down", "left_down", "left", "left_up", "up", "right_up"};

} // namespace

int CharacterManager::luaGetFacingDirection(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	int d = c ? c->getFacingDirection() : -1;
	lua_pushstring(L, d >= 0 && d < 8 ? kFacingWords[d] : "none");
	return 1;
}
