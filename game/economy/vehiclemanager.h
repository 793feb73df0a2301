#pragma once

#include <map>
#include <memory>

#include "base/str.h"
#include "toolkit/vector2d.h"

namespace OvGUI {
class XmlElement;
} // namespace OvGUI

class CharacterElement;
class GameWindow;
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

	explicit VehicleManager(GameWindow* game);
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

	void readHorseOwnershipXML(OvGUI::XmlElement& xml);
	void writeHorseOwnershipXML(OvGUI::XmlElement& xml);
	// The name of the player's own horse as the ownership record gave it, kept until the
	// player character takes it (and written back while there is none).
	str getPlayerHorseName() const { return playerHorseName; }
	void setPlayerHorseName(str n) { playerHorseName = n; }

	void initialHorsePlacement();
	// Puts the horse near the character, in a level where horses may go. The search for the
	// spot comes with the rule that keeps horses near; until then the horse stays where it
	// is. Nothing for a null horse or character.
	void placeHorseCloseToCharacter(HorseElement* horse, CharacterElement* character);
	// Per frame: the time the player's own horse has been far from the player.
	void update();
	double getFarTimer() const { return farTimer; }
	// Whether a horse at horsePos in its level is far from a character at charPos in its
	// level: another level, no level, or 490 / 390 units or more on an axis.
	static bool isFar(OvGUI::Vector2d horsePos, Level* horseLevel, OvGUI::Vector2d charPos,
		Level* charLevel);
	// The spread of the bring stage that a far time reaches; 0 below the first stage.
	static double bringSpreadFor(double farTime);

private:
	// Into the named level at (x, y): GameWindow::getLevel(levelName) is wired when
	// GameWindow exists; until then the horse leaves every level.
	void placeInLevel(VehicleElement* vehicle, str levelName, int x, int y);

	std::map<str, VehicleElement*> vehicles; // unplaced ones owned
	GameWindow* game;                        // not owned
	str path;
	str playerHorseName;
	double farTimer = 10000.0;
};
