#include "game/economy/vehiclemanager.h"

#include "game/session/calltrace.h"

#include <cmath>

#include "game/characters/characterelement.h"
#include "game/economy/horseelement.h"
#include "game/levels/level.h"
#include "toolkit/pathnames.h"
#include "toolkit/timer.h"
#include "toolkit/utils.h"
#include "toolkit/xmldocument.h"
#include "toolkit/xmlelement.h"

namespace {

struct Pen {
	int dealerNum;
	char const* level;
	double x1, y1, x2, y2;
};

// One pen; every other dealer number has none.
Pen const kPens[] = {{1, "france", 301, 3860, 730, 3997}};
Pen const kNoPen = {0, "", 0, 0, 0, 0};

Pen const& penOf(int dealerNum)
{
	for (Pen const& pen : kPens) {
		if (pen.dealerNum == dealerNum)
			return pen;
	}
	return kNoPen;
}

char const* const kStartOfGameDealerHorses[] = {"horse7", "horse8", "horse11", "horse9",
	"horse10"};

void readColour(OvGUI::XmlElement& xml, char const* prefix, float* rgba)
{
	char const* const channels[4] = {"r", "g", "b", "a"};
	for (int i = 0; i < 4; ++i)
		xml.queryFloatAttribute(str(prefix) + str(channels[i]), rgba[i]);
}

} // namespace

VehicleManager::VehicleManager(GameWindow* game)
	: game(game), path(OvGUI::Pathnames::instance()->getEditableAssets() + str("horses.xml"))
{
	// GameWindow::init calls readXML, then the ownership steps, and hands the manager to
	// the script host (ScriptManager::setVehicleManager).
}

VehicleManager::~VehicleManager()
{
	for (auto& [name, vehicle] : vehicles) {
		if (vehicle && !vehicle->getLevel())
			delete vehicle;
	}
}

void VehicleManager::readXML()
{
	OvGUI::XmlDocument::forEachRootChild(path, false, "", [&](OvGUI::XmlElement& child) {
		str name;
		bool mane = false;
		str qualityText;
		bool buyable = true;
		bool sellable = true;
		float body[4] = {1, 1, 1, 1};
		float hair[4] = {1, 1, 1, 1};
		float trappings[4] = {1, 1, 1, 1};
		child.queryStringAttribute("name", name);
		child.queryBoolAttribute("mane", mane);
		child.queryStringAttribute("quality", qualityText);
		child.queryBoolAttribute("buyable", buyable);
		child.queryBoolAttribute("sellable", sellable);
		readColour(child, "body", body);
		readColour(child, "hair", hair);
		readColour(child, "trappings", trappings);

		HorseElement* horse = createHorse(name);
		horse->setQuality(HorseElement::qualityStringToType(qualityText));
		horse->setHasBridle(true);
		horse->setHasSaddle(true);
		horse->setBuyable(buyable);
		horse->setSellable(sellable);
		horse->setHasMane(mane);
		horse->setBodyColour(body[0], body[1], body[2], body[3]);
		horse->setHairColour(hair[0], hair[1], hair[2], hair[3]);
		horse->setTrappingsColour(trappings[0], trappings[1], trappings[2], trappings[3]);
	});
}

VehicleElement* VehicleManager::get(str name) const
{
	auto it = vehicles.find(name);
	return it == vehicles.end() ? nullptr : it->second;
}

bool VehicleManager::elementExists(str name) const
{
	return vehicles.find(name) != vehicles.end();
}

HorseElement* VehicleManager::createHorse(str name)
{
	auto horse = std::make_unique<HorseElement>(game);
	horse->setName(name);
	VehicleElement*& entry = vehicles[name];
	if (entry && !entry->getLevel())
		delete entry;
	entry = horse.get();
	return horse.release();
}

void VehicleManager::placeInLevel(VehicleElement* vehicle, str, int x, int y)
{
	if (!vehicle)
		return;
	// The level of that name comes from GameWindow::getLevel, wired when GameWindow exists.
	vehicle->setLevel(nullptr, OvGUI::Vector2d(x, y));
}

void VehicleManager::setHorseToDealer(HorseElement* horse, int dealerNum, bool placeInPen)
{
	if (!horse)
		return;
	Pen const& pen = penOf(dealerNum);
	horse->setWalkAreaLimit(true, pen.x1, pen.y1, pen.x2, pen.y2);
	horse->setDealerNum(dealerNum);
	horse->setHasBridle(false);
	horse->setHasSaddle(false);
	bool atPen = horse->getLevel() && horse->getLevel()->getFilename() == str(pen.level);
	if (placeInPen || !atPen) {
		int y = OvGUI::roundToInt(OvGUI::randomDouble(pen.y1, pen.y2));
		int x = OvGUI::roundToInt(OvGUI::randomDouble(pen.x1, pen.x2));
		placeInLevel(horse, pen.level, x, y);
	} else {
		horse->goToPoint(OvGUI::roundToInt((pen.x1 + pen.x2) / 2),
			OvGUI::roundToInt((pen.y1 + pen.y2) / 2));
	}
}

void VehicleManager::removeHorseDealer(HorseElement* horse)
{
	if (!horse)
		return;
	horse->setWalkAreaLimit(false, 0, 0, 0, 0);
	horse->setDealerNum(-1);
	horse->setHasBridle(true);
	horse->setHasSaddle(true);
}

void VehicleManager::startOfGameHorseOwnership()
{
	for (char const* name : kStartOfGameDealerHorses) {
		if (auto* horse = dynamic_cast<HorseElement*>(get(name)))
			setHorseToDealer(horse, 1, true);
	}
}

void VehicleManager::readHorseOwnershipXML(OvGUI::XmlElement& xml)
{
	if (!xml.isValid())
		return;
	str player;
	xml.queryStringAttribute("playerhorse", player);
	if (player.length() > 0) {
		// The player character's setOwnedHorse(get(player)) is wired when GameWindow hands
		// out the player character; the name is kept until then.
		playerHorseName = player;
	}
	xml.resetIterateChildren();
	for (OvGUI::XmlElement child = xml.iterateChildren(); child.isValid();
	     child = xml.iterateChildren()) {
		str name;
		int dealerNum = -1;
		child.queryStringAttribute("name", name);
		child.queryIntAttribute("dealernum", dealerNum);
		if (name.length() == 0 || dealerNum == -1)
			continue;
		if (auto* horse = dynamic_cast<HorseElement*>(get(name)))
			setHorseToDealer(horse, dealerNum, true);
	}
}

void VehicleManager::writeHorseOwnershipXML(OvGUI::XmlElement& xml)
{
	// The player character's owned horse (getOwnedHorse()->getName()) once it exists.
	if (playerHorseName.length() > 0)
		xml.setAttribute("playerhorse", playerHorseName);
	for (auto const& [name, vehicle] : vehicles) {
		auto* horse = dynamic_cast<HorseElement*>(vehicle);
		if (!horse || horse->getDealerNum() == -1)
			continue;
		OvGUI::XmlElement child("horse");
		child.setAttribute("name", horse->getName());
		child.setAttribute("dealernum", horse->getDealerNum());
		xml.insertEndChild(child);
	}
}

void VehicleManager::initialHorsePlacement()
{
	// Each horse with an owner is placed close to it (placeHorseCloseToCharacter): wired
	// when CharacterElement exists. Horses without an owner stay where they are.
}

void VehicleManager::placeHorseCloseToCharacter(HorseElement* horse, CharacterElement* character)
{
	if (!horse || !character)
		return;
	// The spot: the nearest free point of the character's functional level, or of the
	// nearest level through its doors that allows vehicles, else "france" (-29, 379); placed
	// by level name (placeInLevel), which the levels of the game window bring.
}

void VehicleManager::update()
{
	CallTrace::note("VehicleManager::update");
	// The player character and its owned horse come from GameWindow: wired when it exists.
	// Per frame the rule is: farTimer grows by the frame time while isFar(horse, player),
	// else 0; from bringSpreadFor(farTimer) > 0 on, the horse is brought in from just off
	// screen with that spread (bringHorseCloseToCharacter), which sets farTimer to 0.
}

bool VehicleManager::isFar(OvGUI::Vector2d horsePos, Level* horseLevel, OvGUI::Vector2d charPos,
	Level* charLevel)
{
	if (!charLevel || horseLevel != charLevel)
		return true;
	return std::fabs(horsePos.x - charPos.x) >= kFarDistanceX ||
	       std::fabs(horsePos.y - charPos.y) >= kFarDistanceY;
}

double VehicleManager::bringSpreadFor(double farTime)
{
	if (farTime >= kBringTime3)
		return kBringSpread3;
	if (farTime >= kBringTime2)
		return kBringSpread2;
	if (farTime >= kBringTime1)
		return kBringSpread1;
	return 0.0;
}

VehicleElement* VehicleManager::getBestVehicle(CharacterElement* character)
{
	if (!character)
		return nullptr;
	return character->getOwnedHorse();
}
