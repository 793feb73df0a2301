// The vehicle manager's script functions. Vehicles, horses and characters are named by their
// names; a name that names nothing makes a function do nothing and answer false, 0, the
// empty string, (0, 0) or 1000000 for a distance. Numbers for whole parameters are rounded to
// the nearest int, saturated.
#include "game/economy/vehiclemanager.h"

#include <lua.hpp>

#include "game/characters/characterelement.h"
#include "game/characters/statemessages.h"
#include "game/economy/horseelement.h"
#include "game/levels/gamesession.h"
#include "script/luabind.h"
#include "toolkit/files/utils.h"

namespace {

// Also the answer when both names are found but the two stand in different levels. It lies far
// above the diagonal of the level square (about 92682 units), so a script's "closer than" test
// simply fails.
constexpr double kNoDistance = 1000000.0;

// Lets a script pass a computed fraction where a whole number is needed: 99.6 arrives as 100.
int vehicleRoundedArg(lua_State* L, int index)
{
	return OvGUI::roundToInt(LuaBind::GetNumber(L, index));
}

// The by-value text stays alive until Lua has made its own copy. The 1 is the count of results, so
// a caller can return this call directly.
int pushText(lua_State* L, str text)
{
	lua_pushstring(L, text.c_str());
	return 1;
}

} // namespace

int VehicleManager::luaPlaceVehicle(lua_State* L)
{
	if (VehicleElement* vehicle = get(LuaBind::GetString(L, 1)))
		placeInLevel(vehicle, LuaBind::GetString(L, 2), vehicleRoundedArg(L, 3), vehicleRoundedArg(L, 4));
	// A Lua C function returns its number of results. With 0 the script gets nothing back and
	// cannot tell whether the name was found; luaVehicleExists answers that.
	return 0;
}

int VehicleManager::luaVehicleExists(lua_State* L)
{
	lua_pushboolean(L, elementExists(LuaBind::GetString(L, 1)));
	return 1;
}

// Looks nothing up itself: both names go on to addDriver in the order the script gave them.
int VehicleManager::luaAddDriver(lua_State* L)
{
	addDriver(LuaBind::GetString(L, 1), LuaBind::GetString(L, 2));
	return 0;
}

int VehicleManager::luaRemoveDriver(lua_State* L)
{
	removeDriver(LuaBind::GetString(L, 1), LuaBind::GetString(L, 2));
	return 0;
}

int VehicleManager::luaVehicleGoToPoint(lua_State* L)
{
	if (VehicleElement* vehicle = get(LuaBind::GetString(L, 1)))
		vehicle->goToPoint(vehicleRoundedArg(L, 2), vehicleRoundedArg(L, 3));
	return 0;
}

int VehicleManager::luaVehicleGetAwayFromPoint(lua_State* L)
{
	if (VehicleElement* vehicle = get(LuaBind::GetString(L, 1)))
		vehicle->getAwayFromPoint(vehicleRoundedArg(L, 2), vehicleRoundedArg(L, 3));
	return 0;
}

// Arguments are the character, then the horse. Both must be found before anything changes, so a
// misspelt name leaves the present ownership alone.
int VehicleManager::luaSetOwnedHorse(lua_State* L)
{
	CharacterElement* c = character(LuaBind::GetString(L, 1));
	HorseElement* h = horse(LuaBind::GetString(L, 2));
	if (!c || !h)
		return 0;
	// The old owner lets go first, or two characters would name the same horse as theirs. When the
	// horse already belongs to c this step is skipped, so ownership is not dropped and set again.
	CharacterElement* previous = h->getOwner();
	if (previous && previous != c)
		previous->setOwnedHorse(nullptr);
	c->setOwnedHorse(h);
	return 0;
}

int VehicleManager::luaRemoveOwnedHorse(lua_State* L)
{
	if (CharacterElement* c = character(LuaBind::GetString(L, 1)))
		c->setOwnedHorse(nullptr);
	return 0;
}

int VehicleManager::luaGetHorseQuality(lua_State* L)
{
	HorseElement* h = horse(LuaBind::GetString(L, 1));
	return pushText(L, h ? h->getQualityString() : str());
}

int VehicleManager::luaGetHorseDisplayQuality(lua_State* L)
{
	HorseElement* h = horse(LuaBind::GetString(L, 1));
	return pushText(L, h ? h->getQualityDisplayString() : str());
}

// Writes only a changed quality, so setting the value the horse already has never reaches
// setQuality.
int VehicleManager::luaSetHorseQuality(lua_State* L)
{
	HorseElement* h = horse(LuaBind::GetString(L, 1));
	int const quality = HorseElement::qualityStringToType(LuaBind::GetString(L, 2));
	if (h && h->getQuality() != quality)
		h->setQuality(quality);
	return 0;
}

int VehicleManager::luaGetHorseBuyPrice(lua_State* L)
{
	HorseElement* h = horse(LuaBind::GetString(L, 1));
	lua_pushinteger(L, h ? h->getBuyPrice() : 0);
	return 1;
}

int VehicleManager::luaGetHorseSellPrice(lua_State* L)
{
	HorseElement* h = horse(LuaBind::GetString(L, 1));
	lua_pushinteger(L, h ? h->getSellPrice() : 0);
	return 1;
}

// Takes a quality text, not a horse name. The price also depends on the player's honour, and 1
// stands in for it while there is no player.
int VehicleManager::luaGetHorseQualityBuyPrice(lua_State* L)
{
	CharacterElement* p = player();
	int const honour = p ? p->getHonour() : 1;
	lua_pushinteger(L, HorseElement::horseQualityToBuyPrice(honour,
		HorseElement::qualityStringToType(LuaBind::GetString(L, 1))));
	return 1;
}

int VehicleManager::luaIsHorseBuyable(lua_State* L)
{
	HorseElement* h = horse(LuaBind::GetString(L, 1));
	lua_pushboolean(L, h && h->getBuyable());
	return 1;
}

int VehicleManager::luaIsHorseSellable(lua_State* L)
{
	HorseElement* h = horse(LuaBind::GetString(L, 1));
	lua_pushboolean(L, h && h->getSellable());
	return 1;
}

// Gives the script two results, x then y. Since (0, 0) can also be a real position, a script that
// must tell the cases apart asks luaVehicleExists first.
int VehicleManager::luaGetVehiclePos(lua_State* L)
{
	VehicleElement* vehicle = get(LuaBind::GetString(L, 1));
	OvGUI::Vector2d const p = vehicle ? vehicle->getPos() : OvGUI::Vector2d(0, 0);
	lua_pushnumber(L, p.x);
	lua_pushnumber(L, p.y);
	return 2;
}

// The looked-up horse is passed on unchecked, so setHorseToDealer has to accept null; the same
// holds for removeHorseDealer below.
int VehicleManager::luaSetHorseToDealer(lua_State* L)
{
	setHorseToDealer(horse(LuaBind::GetString(L, 1)), vehicleRoundedArg(L, 2), LuaBind::GetBool(L, 3));
	return 0;
}

int VehicleManager::luaRemoveHorseDealer(lua_State* L)
{
	removeHorseDealer(horse(LuaBind::GetString(L, 1)));
	return 0;
}

int VehicleManager::luaLockHorseMovement(lua_State* L)
{
	if (HorseElement* h = horse(LuaBind::GetString(L, 1)))
		h->setLockMovement(LuaBind::GetBool(L, 2));
	return 0;
}

// Works on the horse named by the script, whoever owns it, while luaPlaceCharactersHorseClose
// takes the character's own horse.
int VehicleManager::luaEnsureHorseCloseToCharacter(lua_State* L)
{
	CharacterElement* c = character(LuaBind::GetString(L, 1));
	HorseElement* h = horse(LuaBind::GetString(L, 2));
	if (c && h)
		ensureHorseCloseToCharacter(c, h);
	return 0;
}

int VehicleManager::luaPlaceCharactersHorseClose(lua_State* L)
{
	CharacterElement* c = character(LuaBind::GetString(L, 1));
	HorseElement* h = c ? c->getOwnedHorse() : nullptr;
	if (!h)
		return 0;
	// Positions compare only within one level, and a horse in no level never counts as near. At
	// 699 units the horse stays where it is; at exactly 700 it is moved.
	bool const near = h->getLevel() && h->getLevel() == c->getLevel() &&
	                  (h->getPos() - c->getPos()).getR() < 700.0;
	if (!near)
		placeHorseCloseToCharacter(h, c);
	return 0;
}

// Does nothing for a character already driving. The second argument is optional and replaces the
// owned horse with any named vehicle.
int VehicleManager::luaPutCharacterInPlaceOnHorse(lua_State* L)
{
	CharacterElement* c = character(LuaBind::GetString(L, 1));
	if (!c || c->getDrivingVehicle())
		return 0;
	VehicleElement* vehicle = c->getOwnedHorse();
	// The type is tested first so that a missing or nil argument keeps the owned horse. A number
	// is accepted because Lua converts numbers to strings. A given name that is not found makes
	// vehicle null and ends the call; it does not fall back on the owned horse.
	int const type = lua_type(L, 2);
	if (type == LUA_TSTRING || type == LUA_TNUMBER)
		vehicle = get(LuaBind::GetString(L, 2));
	Level* level = c->getLevel();
	if (!vehicle || !level)
		return 0;
	// The vehicle comes to the character, not the other way round, and is in the character's level
	// before the driver is added.
	vehicle->setLevel(level, c->getPos());
	vehicle->addDriver(c);
	StateMessages::instance()->idle(c);
	return 0;
}

int VehicleManager::luaIsHorseMoving(lua_State* L)
{
	HorseElement* h = horse(LuaBind::GetString(L, 1));
	lua_pushboolean(L, h && h->isMoving());
	return 1;
}

int VehicleManager::luaDistanceToVehicle(lua_State* L)
{
	CharacterElement* c = character(LuaBind::GetString(L, 1));
	VehicleElement* vehicle = get(LuaBind::GetString(L, 2));
	double distance = kNoDistance;
	if (c && vehicle && c->getLevel() && c->getLevel() == vehicle->getLevel())
		distance = (c->getPos() - vehicle->getPos()).getR();
	lua_pushnumber(L, distance);
	return 1;
}

// The direction keeps its fractions: rounded like the point arguments, (0.6, 0.8) would become (1,
// 1) and turn the vehicle another way.
int VehicleManager::luaVehicleFaceDirection(lua_State* L)
{
	if (VehicleElement* vehicle = get(LuaBind::GetString(L, 1)))
		vehicle->faceDirection(
			OvGUI::Vector2d(LuaBind::GetNumber(L, 2), LuaBind::GetNumber(L, 3)));
	return 0;
}
