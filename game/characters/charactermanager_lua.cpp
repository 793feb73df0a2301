// The character functions of the story scripts. Each reads its arguments by position with
// the host's readers (a missing name reads as "", a number as 0, a flag as false), rounds the
// numbers that stand for whole ones, and raises no script error: a name that matches no
// character makes it do nothing and answer its default.
#include "game/characters/charactermanager.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermultipiece.h"
#include "game/characters/charactermultipieces.h"
#include "game/characters/statemessages.h"
#include "game/levels/level.h"
#include "game/session/gamewindow.h"
#include "game/story/scriptmanager.h"

#include "script/luabind.h"
#include "toolkit/utils.h"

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
	return ScriptManager::luaRoundToInt(L, index);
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
Level* levelNamed(GameWindow* game, str const& name)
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

// addCharacterPiece(name, piece, colour): the colour is either six hexadecimal digits as the
// third argument (when the fourth is not a number), or up to four numbers r, g, b, a, each
// missing one 1.
int CharacterManager::luaAddCharacterPiece(lua_State* L)
{
	CharacterElement* c = getCharacter(LuaBind::GetString(L, 1));
	if (!c)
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
	if (!c || !bundle)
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
