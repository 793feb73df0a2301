#pragma once

#include <map>
#include <memory>

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

struct lua_State;

namespace OvGUI {
class XmlElement;
} // namespace OvGUI

class CharacterElement;
class GameSession;
class HorseElement;
class Level;
class VehicleElement;

// The session's horses by name, read from "horses.xml" in the editable-assets folder; the
// horse dealer's pen; the ownership record of the progress XML; and the timer of the rule
// that keeps the player's own horse within reach.
//
// "horses.xml": a root of any name; every child element makes one horse:
//   name (string), mane (true/false, default false), quality (terrible, poor, average,
//   good, excellent; anything else is no quality), buyable, sellable (default true),
//   bodyr/g/b/a, hairr/g/b/a, trappingsr/g/b/a (floats, default 1).
// A missing file gives no horses; a damaged one is logged once by the XML reader.
//
// The player's own horse is kept within reach: brought in from just off screen once it has
// been far (another level, or 490 / 390 units on an axis) for 20 seconds, at once when a
// script asks, and placed near a character that is put into a level (for a level without
// horses, near the door of the nearest level with them, found through the doors).
//
// Ownership record (the progress XML's element "vehicleownership"):
//   attribute playerhorse      the player's own horse; absent when it owns none
//   child "horse" per horse standing at a dealer, in name order:
//     name, dealernum (int, never -1)
class VehicleManager {
public:
	// The keep-near rule's constants (level units, seconds, degrees).
	static constexpr double kBringTime1 = 20.0;
	static constexpr double kBringTime2 = 23.0;
	static constexpr double kBringTime3 = 26.0;
	static constexpr double kBringSpread1 = 20.0;
	static constexpr double kBringSpread2 = 45.0;
	static constexpr double kBringSpread3 = 120.0;
	static constexpr double kWalkCloseDistance = 100.0;
	static constexpr double kOffScreenMargin = 90.0;
	static constexpr double kHalfScreenWidth = 400.0;
	static constexpr double kHalfScreenHeight = 300.0;
	static constexpr double kFarDistanceX = 490.0;
	static constexpr double kFarDistanceY = 390.0;
	static constexpr double kFarDiagonal = 626.2587324740471;

	explicit VehicleManager(GameSession* game);
	// Deletes the horses that are in no level (the others belong to their levels).
	~VehicleManager();
	VehicleManager(VehicleManager const&) = delete;
	VehicleManager& operator=(VehicleManager const&) = delete;

	void readXML();
	str getPath() const { return path; }
	// Null for an unknown name; never adds an entry.
	VehicleElement* get(str name) const;
	bool elementExists(str name) const;
	// The vehicle the character should use: its own horse; null for none or no character.
	static VehicleElement* getBestVehicle(CharacterElement* character);
	size_t size() const { return vehicles.size(); }
	std::map<str, VehicleElement*> const& getAll() const { return vehicles; }
	// A new, unplaced horse under the name, replacing (and deleting, when unplaced) an
	// earlier one of that name.
	HorseElement* createHorse(str name);

	// The pen's walk area, the dealer number, no tack; into the pen at once when asked to
	// or when not yet in the pen's level, else walking to the pen's centre. A dealer number
	// without a pen takes the horse out of every level.
	void setHorseToDealer(HorseElement* horse, int dealerNum, bool placeInPen);
	void removeHorseDealer(HorseElement* horse);
	// New game: horse7, horse8, horse11, horse9 and horse10 go to dealer 1.
	void startOfGameHorseOwnership();

	// The player character takes the recorded horse; without a player character (a manager
	// outside a session) the name is kept and written back.
	void readHorseOwnershipXML(OvGUI::XmlElement& xml);
	void writeHorseOwnershipXML(OvGUI::XmlElement& xml);
	str getPlayerHorseName() const;
	void setPlayerHorseName(str n) { playerHorseName = n; }

	// When both exist: the character mounts or dismounts the vehicle.
	void addDriver(str vehicleName, str characterName);
	void removeDriver(str vehicleName, str characterName);

	// Each horse with an owner, in name order, near its owner.
	void initialHorsePlacement();
	// Puts the horse at a free spot near the character in a level where horses may go (the
	// character's functional level, else the nearest one through doors), else at the
	// fallback point of "france". Nothing for a null horse or character.
	void placeHorseCloseToCharacter(HorseElement* horse, CharacterElement* character);
	// Per frame: the far timer of the player's own horse, and the bring once it is due.
	void update();
	double getFarTimer() const { return farTimer; }
	void setFarTimer(double t) { farTimer = t; }
	// The horse just outside the visible screen round the character, within +- spread degrees
	// of the side it is on, walking in toward the character; false (nothing changes) when the
	// spot is blocked or the character's level allows no horses.
	bool bringHorseCloseToCharacter(CharacterElement* character, HorseElement* horse,
		double spread);
	// Walks the horse to target when its way to the character is clear.
	void walkHorseCloserToCharacter(CharacterElement* character, HorseElement* horse,
		OvGUI::Vector2d target);
	// Brings a far horse at once (up to 20 tries), calls a horse in view 150 or more away
	// closer; a ridden horse is left alone.
	void ensureHorseCloseToCharacter(CharacterElement* character, HorseElement* horse);
	// The level and free spot nearest to pos in level where the horse may stand; the outputs
	// are left as the caller preset them when nothing is found.
	void findClosestPointInVehicleLevel(HorseElement* horse, Level* level, OvGUI::Vector2d pos,
		Level*& outLevel, OvGUI::Vector2d& outPos);
	// Where the ray from cpos along the unit vector dir leaves the off-screen rectangle.
	static OvGUI::Vector2d offScreenPoint(OvGUI::Vector2d cpos, OvGUI::Vector2d dir);
	// The fallback spot when no level with horses is reachable.
	static constexpr char const* kFallbackLevel = "france";
	static constexpr int kFallbackX = -29;
	static constexpr int kFallbackY = 379;

	// ---- script functions (ScriptManager::setVehicleManager) ----
	int luaPlaceVehicle(lua_State* L);
	int luaVehicleExists(lua_State* L);
	int luaAddDriver(lua_State* L);
	int luaRemoveDriver(lua_State* L);
	int luaVehicleGoToPoint(lua_State* L);
	int luaVehicleGetAwayFromPoint(lua_State* L);
	int luaSetOwnedHorse(lua_State* L);
	int luaRemoveOwnedHorse(lua_State* L);
	int luaGetHorseQuality(lua_State* L);
	int luaGetHorseDisplayQuality(lua_State* L);
	int luaSetHorseQuality(lua_State* L);
	int luaGetHorseBuyPrice(lua_State* L);
	int luaGetHorseSellPrice(lua_State* L);
	int luaGetHorseQualityBuyPrice(lua_State* L);
	int luaIsHorseBuyable(lua_State* L);
	int luaIsHorseSellable(lua_State* L);
	int luaGetVehiclePos(lua_State* L);
	int luaSetHorseToDealer(lua_State* L);
	int luaRemoveHorseDealer(lua_State* L);
	int luaLockHorseMovement(lua_State* L);
	int luaEnsureHorseCloseToCharacter(lua_State* L);
	int luaPlaceCharactersHorseClose(lua_State* L);
	int luaPutCharacterInPlaceOnHorse(lua_State* L);
	int luaIsHorseMoving(lua_State* L);
	int luaDistanceToVehicle(lua_State* L);
	int luaVehicleFaceDirection(lua_State* L);
	// Whether a horse at horsePos in its level is far from a character at charPos in its
	// level: another level, no level, or 490 / 390 units or more on an axis.
	static bool isFar(OvGUI::Vector2d horsePos, Level* horseLevel, OvGUI::Vector2d charPos,
		Level* charLevel);
	// The spread of the bring stage that a far time reaches; 0 below the first stage.
	static double bringSpreadFor(double farTime);

	// Into the named level at (x, y); a name that names no level takes it out of every level.
	void placeInLevel(VehicleElement* vehicle, str levelName, int x, int y);

private:
	HorseElement* horse(str name) const;
	CharacterElement* character(str name) const;
	CharacterElement* player() const;
	// Whether a static element crosses the segment, or lies under one of the horse's
	// intersection polygons placed at the point.
	static bool lineBlocked(Level* level, OvGUI::Vector2d a, OvGUI::Vector2d b);
	static bool polysBlocked(Level* level, HorseElement* horse, OvGUI::Vector2d at);

	std::map<str, VehicleElement*> vehicles; // unplaced ones owned
	GameSession* game;                        // not owned
	str path;
	str playerHorseName;
	double farTimer = 10000.0;
};
