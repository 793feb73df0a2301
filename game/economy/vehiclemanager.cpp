/*
 * Builds horses from XML into a map by name, then moves them between levels, dealer pens and the
 * character who owns them. The ownership steps look horses up in that map, so readXML has to run
 * before startOfGameHorseOwnership or readHorseOwnershipXML can have an effect. Whether a horse
 * has a level decides who deletes it, so createHorse and the destructor both test getLevel()
 * first. The keep-near code has two entrances, update for the timed rule and
 * ensureHorseCloseToCharacter for a call at once; both go through bringHorseCloseToCharacter and
 * share farTimer, which a successful bring or walk sets back to 0.
 */
#include "game/economy/vehiclemanager.h"

#include "base/dbgfilereport.h"
#include "game/levels/calltrace.h"

#include <cmath>
#include <deque>
#include <vector>

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/statemessages.h"
#include "game/economy/horseelement.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/objects/doorelement.h"
#include "game/levels/gamesession.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

namespace {

// A rectangle in one level. The first corner holds the smaller coordinates, because
// setHorseToDealer draws random points from x1 to x2 and from y1 to y2. The level text is compared
// with Level::getFilename, so it must match that spelling.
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

// Joins the prefix and a channel letter into the attribute name, so "body" reads bodyr, bodyg,
// bodyb and bodya. The caller fills rgba with its defaults beforehand.
void readColour(OvGUI::XmlElement& xml, char const* prefix, float* rgba)
{
	char const* const channels[4] = {"r", "g", "b", "a"};
	for (int i = 0; i < 4; ++i)
		xml.queryFloatAttribute(str(prefix) + str(channels[i]), rgba[i], 0.0f, 1.0f);
}

} // namespace

VehicleManager::VehicleManager(GameSession* game)
	: game(game), path(OvGUI::Pathnames::instance()->getEditableAssets() + str("horses.xml"))
{
	// GameWindow::init calls readXML, then the ownership steps, and hands the manager to
	// the script host (ScriptManager::setVehicleManager).
}

VehicleManager::~VehicleManager()
{
	// The level of each entry is read here, so horses that stand in levels must still be alive
	// when the manager goes. Deleting a vehicle also calls back into the session to drop its
	// references, so the session must still be usable too.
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
		// The query returns true when it fails, so this branch is the one without a name. The
		// return leaves only the lambda: this element is skipped and the next one is still read.
		if (child.queryStringAttribute("name", name)) {
			TDbgFileReport::Note("a %s without a name; skipped", child.getName().c_str());
			return;
		}
		child.queryBoolAttribute("mane", mane);
		child.queryStringAttribute("quality", qualityText);
		child.queryBoolAttribute("buyable", buyable);
		child.queryBoolAttribute("sellable", sellable);
		readColour(child, "body", body);
		readColour(child, "hair", hair);
		readColour(child, "trappings", trappings);

		// The horse is made only once its attributes are read. When two elements share a name, the
		// later one wins: createHorse deletes the earlier horse, which is still unplaced at this
		// point.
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
	}, "Horses");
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
	// The index operator adds a null entry for a new name, and the reference lets the same slot be
	// tested and then overwritten. An earlier horse that stands in a level is not deleted, since
	// its level owns it; it just can't be found by name any more.
	VehicleElement*& entry = vehicles[name];
	if (entry && !entry->getLevel())
		delete entry;
	entry = horse.get();
	return horse.release();
}

void VehicleManager::placeInLevel(VehicleElement* vehicle, str levelName, int x, int y)
{
	if (!vehicle)
		return;
	Level* level = game ? game->getLevel(levelName) : nullptr;
	vehicle->setLevel(level, OvGUI::Vector2d(x, y));
}

HorseElement* VehicleManager::horse(str name) const
{
	return dynamic_cast<HorseElement*>(get(name));
}

CharacterElement* VehicleManager::character(str name) const
{
	CharacterManager* characters = game ? game->getCharacterManager() : nullptr;
	return characters ? characters->getCharacter(name) : nullptr;
}

CharacterElement* VehicleManager::player() const
{
	return game ? game->getPlayerCharacter() : nullptr;
}

void VehicleManager::addDriver(str vehicleName, str characterName)
{
	VehicleElement* vehicle = get(vehicleName);
	CharacterElement* c = character(characterName);
	if (vehicle && c)
		vehicle->addDriver(c);
}

void VehicleManager::removeDriver(str vehicleName, str characterName)
{
	VehicleElement* vehicle = get(vehicleName);
	CharacterElement* c = character(characterName);
	if (vehicle && c)
		vehicle->removeDriver(c);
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
	// This compares levels only: a horse in the pen's level but far outside the rectangle counts
	// as being there, and walks to the pen unless placeInPen is set.
	bool atPen = horse->getLevel() && horse->getLevel()->getFilename() == str(pen.level);
	if (placeInPen || !atPen) {
		int y = OvGUI::roundToInt(OvGUI::randomDouble(pen.y1, pen.y2));
		int x = OvGUI::roundToInt(OvGUI::randomDouble(pen.x1, pen.x2));
		placeInLevel(horse, pen.level, x, y);
	} else {
		// For dealer 1 the centre is (515.5, 3928.5) before rounding.
		horse->goToPoint(OvGUI::roundToInt((pen.x1 + pen.x2) / 2),
			OvGUI::roundToInt((pen.y1 + pen.y2) / 2));
	}
}

void VehicleManager::removeHorseDealer(HorseElement* horse)
{
	if (!horse)
		return;
	horse->setWalkAreaLimit(false, 0, 0, 0, 0);
	// -1 marks a horse without a dealer, and writeHorseOwnershipXML leaves such horses out. The
	// horse stays where it stands; only its limits, number and tack change.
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
	str named;
	xml.queryStringAttribute("playerhorse", named);
	// Without a recorded name the player's present horse is left as it is. A recorded name that no
	// horse bears gives the player a null horse.
	if (named.length() > 0) {
		if (CharacterElement* p = player())
			p->setOwnedHorse(horse(named));
		else
			playerHorseName = named;
	}
	xml.resetIterateChildren();
	for (OvGUI::XmlElement child = xml.iterateChildren(); child.isValid();
	     child = xml.iterateChildren()) {
		str name;
		int dealerNum = -1;
		child.queryStringAttribute("name", name);
		child.queryIntAttribute("dealernum", dealerNum);
		// dealernum starts at -1, so a child that lacks the number is skipped in the same way as
		// one that states -1.
		if (name.length() == 0 || dealerNum == -1)
			continue;
		if (auto* horse = dynamic_cast<HorseElement*>(get(name)))
			setHorseToDealer(horse, dealerNum, true);
	}
}

void VehicleManager::writeHorseOwnershipXML(OvGUI::XmlElement& xml)
{
	str const owned = getPlayerHorseName();
	if (owned.length() > 0)
		xml.setAttribute("playerhorse", owned);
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

// Once there is a player character, its own horse is the only source and the kept name is ignored,
// even when the player owns none.
str VehicleManager::getPlayerHorseName() const
{
	CharacterElement* p = player();
	if (!p)
		return playerHorseName;
	HorseElement* owned = p->getOwnedHorse();
	return owned ? owned->getName() : str();
}

void VehicleManager::initialHorsePlacement()
{
	// Placing moves nothing in the map, so the walk over it stays valid.
	for (auto const& [name, vehicle] : vehicles) {
		auto* h = dynamic_cast<HorseElement*>(vehicle);
		if (h && h->getOwner())
			placeHorseCloseToCharacter(h, h->getOwner());
	}
}

void VehicleManager::placeHorseCloseToCharacter(HorseElement* horse, CharacterElement* character)
{
	if (!horse || !character)
		return;
	if (Level* level = character->getFunctionalLevel()) {
		// Must start as null: the search leaves it untouched when it finds nothing, and that is
		// how the fallback below is chosen.
		Level* outLevel = nullptr;
		OvGUI::Vector2d outPos(0, 0);
		findClosestPointInVehicleLevel(horse, level, character->getPos(), outLevel, outPos);
		if (outLevel) {
			placeInLevel(horse, outLevel->getFilename(), OvGUI::roundToInt(outPos.x),
				OvGUI::roundToInt(outPos.y));
			return;
		}
	}
	placeInLevel(horse, kFallbackLevel, kFallbackX, kFallbackY);
}

void VehicleManager::update()
{
	CallTrace::note("VehicleManager::update");
	CharacterElement* p = player();
	HorseElement* owned = p ? p->getOwnedHorse() : nullptr;
	if (!owned)
		return;
	// The timer grows only while the horse stays far without a break; one near frame sets it to 0.
	// It starts at 10000, so a horse that is far on the first update is due at once, with the
	// widest spread.
	if (isFar(owned->getPos(), owned->getLevel(), p->getPos(), p->getLevel()))
		farTimer += OvGUI::Timer::instance()->getDeltaT();
	else
		farTimer = 0;
	// A failed bring leaves the timer running, so the next frame tries again with a new random
	// direction, and the spread widens as the time passes the later stages.
	double const spread = bringSpreadFor(farTimer);
	if (spread > 0)
		bringHorseCloseToCharacter(p, owned, spread);
}

bool VehicleManager::lineBlocked(Level* level, OvGUI::Vector2d a, OvGUI::Vector2d b)
{
	ElementEngine* engine = level ? level->getElementEngine() : nullptr;
	return engine && engine->intersectsLineWithStatic(a.x, a.y, b.x, b.y, true);
}

bool VehicleManager::polysBlocked(Level* level, HorseElement* horse, OvGUI::Vector2d at)
{
	ElementEngine* engine = level ? level->getElementEngine() : nullptr;
	OvGUI::ConvexPolygons* polys = horse ? horse->getIntersectionPolys() : nullptr;
	if (!engine || !polys)
		return false;
	// The polygons are tested one by one at the given point, and one hit is enough. A horse
	// without polygons, or a level without an engine, counts as not blocked.
	for (auto const& poly : polys->getPolygons()) {
		if (engine->intersection(at, poly.get()))
			return true;
	}
	return false;
}

OvGUI::Vector2d VehicleManager::offScreenPoint(OvGUI::Vector2d cpos, OvGUI::Vector2d dir)
{
	double const left = cpos.x - kHalfScreenWidth - kOffScreenMargin;
	double const right = cpos.x + kHalfScreenWidth + kOffScreenMargin;
	double const top = cpos.y - kHalfScreenHeight - kOffScreenMargin;
	double const bottom = cpos.y + kHalfScreenHeight + kOffScreenMargin;
	// This start value is as far out as the rectangle's corner, and it stands only if neither a
	// side nor an edge accepts the ray, as rounding near a corner might cause.
	OvGUI::Vector2d p = cpos + dir * kFarDiagonal;
	// dir.x may be 0 here, but the slope is then never used: side is called only for a clearly
	// horizontal part, and edge returns before it reads m. For cpos (0, 0) and dir (0.8, 0.6), m
	// is 0.75; the right side at 490 gives y 367.5, within 390, so it is taken, while the bottom
	// edge at 390 would need x 520 and is refused.
	double const m = dir.y / dir.x;
	// The vertical sides first, then the horizontal ones (which win where both hold).
	auto side = [&](double sideX) {
		if (std::fabs(dir.y) < 0.01) {
			p = OvGUI::Vector2d(sideX, cpos.y);
			return;
		}
		double const y = cpos.y + m * (sideX - cpos.x);
		if (top <= y && y <= bottom)
			p = OvGUI::Vector2d(sideX, y);
	};
	auto edge = [&](double edgeY) {
		if (std::fabs(dir.x) < 0.01) {
			p = OvGUI::Vector2d(cpos.x, edgeY);
			return;
		}
		double const x = cpos.x + (edgeY - cpos.y) / m;
		if (left <= x && x <= right)
			p = OvGUI::Vector2d(x, edgeY);
	};
	if (dir.x > 0.01)
		side(right);
	else if (dir.x < -0.01)
		side(left);
	if (dir.y > 0.01)
		edge(bottom);
	else if (dir.y < -0.01)
		edge(top);
	return p;
}

bool VehicleManager::bringHorseCloseToCharacter(CharacterElement* character, HorseElement* horse,
	double spread)
{
	if (!character || !horse)
		return false;
	Level* level = character->getLevel();
	if (!level || !level->allowVehicles())
		return false;
	OvGUI::Vector2d const cpos = character->getPos();
	// Only the positions count here: a horse in another level still gets its side from its
	// coordinates there.
	OvGUI::Vector2d dir = horse->getPos() - cpos;
	dir.normalize();
	// A horse standing exactly on the character's point has no side: it comes from any.
	if (dir.getRSquared() == 0)
		dir.setPolar(1.0, OvGUI::randomDouble(0, 360));
	dir.setTheta(OvGUI::randomAngle(dir.getTheta(), spread));
	OvGUI::Vector2d const spot = offScreenPoint(cpos, dir);
	OvGUI::Vector2d const target = cpos + dir * kWalkCloseDistance;
	// Every test is made, so that a blocked spot costs the same whichever test finds it.
	bool blocked = lineBlocked(level, spot, cpos);
	// With the line above, these two make a narrow fan from the spot to the character's point and
	// to one unit diagonally on either side of it, so that a gap no wider than a line does not
	// pass.
	blocked = lineBlocked(level, spot, cpos + OvGUI::Vector2d(1, 1)) || blocked;
	blocked = lineBlocked(level, spot, cpos - OvGUI::Vector2d(1, 1)) || blocked;
	blocked = polysBlocked(level, horse, spot) || blocked;
	if (blocked)
		return false;
	horse->setLevel(level, spot);
	horse->goToPoint(OvGUI::roundToInt(target.x), OvGUI::roundToInt(target.y));
	// The spot lies about 490 units across or 390 up or down, which isFar can still count as far.
	// Without this reset, update would bring the horse in again on the next frame instead of
	// letting it walk.
	farTimer = 0;
	return true;
}

void VehicleManager::walkHorseCloserToCharacter(CharacterElement* character, HorseElement* horse,
	OvGUI::Vector2d target)
{
	if (!character || !horse)
		return;
	Level* level = character->getLevel();
	if (!level || !level->allowVehicles())
		return;
	// Both points are tested in the character's level, so the horse must already stand in it;
	// ensureHorseCloseToCharacter makes sure of that through isFar. The line runs to the
	// character, not to target, so target should lie on that line.
	if (lineBlocked(level, horse->getPos(), character->getPos()) ||
	    polysBlocked(level, horse, horse->getPos()))
		return;
	horse->goToPoint(OvGUI::roundToInt(target.x), OvGUI::roundToInt(target.y));
	farTimer = 0;
}

void VehicleManager::ensureHorseCloseToCharacter(CharacterElement* character, HorseElement* horse)
{
	if (!character || !horse || horse->getDriver())
		return;
	OvGUI::Vector2d const cpos = character->getPos();
	if (isFar(horse->getPos(), horse->getLevel(), cpos, character->getLevel())) {
		// Ten tries within 45 degrees of the horse's side, then ten within 120. Each try draws a
		// new direction; if all fail, the horse stays where it is.
		for (double spread : {kBringSpread2, kBringSpread3}) {
			for (int i = 0; i < 10; ++i) {
				if (bringHorseCloseToCharacter(character, horse, spread))
					return;
			}
		}
		return;
	}
	OvGUI::Vector2d away = horse->getPos() - cpos;
	// The limit is wider than the 100 units the horse is called to, so a horse that has just
	// arrived isn't called again. A horse 300 units to the right, for example, walks to 100 units
	// to the right.
	if (away.getR() < 150.0)
		return;
	away.normalize();
	walkHorseCloserToCharacter(character, horse, cpos + away * kWalkCloseDistance);
}

void VehicleManager::findClosestPointInVehicleLevel(HorseElement* horse, Level* level,
	OvGUI::Vector2d pos, Level*& outLevel, OvGUI::Vector2d& outPos)
{
	if (!level)
		return;
	OvGUI::Vector2d base(0, 0);
	if (level->allowVehicles()) {
		outLevel = level;
		base = pos;
	} else {
		// Breadth first through the doors' functional destinations; the marks are cleared
		// again on every level the search touched.
		std::deque<Level*> queue{level};
		// Holds the levels already taken from the queue. Together with the queue it must cover
		// every marked level, because a mark left behind would hide that level from the next
		// search.
		std::vector<Level*> visited;
		level->setSearchVisited(true);
		level->setSearchParentDoor(nullptr);
		bool found = false;
		while (!queue.empty() && !found) {
			Level* l = queue.front();
			queue.pop_front();
			visited.push_back(l);
			for (DoorElement* door : l->getDoors()) {
				Level* dest = door ? door->getFunctionalDestinationLevel() : nullptr;
				if (!dest || dest->getSearchVisited())
					continue;
				dest->setSearchVisited(true);
				dest->setSearchParentDoor(door);
				if (dest->allowVehicles()) {
					// The level found is marked but never queued, so it is added here to have its
					// mark cleared.
					visited.push_back(dest);
					outLevel = dest;
					base = door->getFunctionalDestinationPos();
					found = true;
					break;
				}
				queue.push_back(dest);
			}
		}
		for (Level* l : queue) {
			l->setSearchVisited(false);
			l->setSearchParentDoor(nullptr);
		}
		for (Level* l : visited) {
			l->setSearchVisited(false);
			l->setSearchParentDoor(nullptr);
		}
	}
	// A null outLevel means that nothing was found, which holds only if the caller passed it in as
	// null.
	if (!outLevel)
		return;
	// Two rings round base; the first angle is the radius times a random k (as degrees).
	bool anyClear = false;
	OvGUI::Vector2d lastClear(0, 0);
	for (double radius : {100.0, 200.0}) {
		// A factor of 4 on the first ring gives 400 degrees, which set0To360 turns into 40. Twelve
		// steps of 30 degrees then go once round the circle.
		double const first = radius * OvGUI::randomInt(0, 12);
		for (int i = 0; i < 12; ++i) {
			double angle = first + 30.0 * i;
			OvGUI::set0To360(angle);
			OvGUI::Vector2d candidate(radius, 0);
			candidate.setTheta(angle);
			candidate += base;
			if (lineBlocked(outLevel, base, candidate))
				continue;
			anyClear = true;
			lastClear = candidate;
			if (!polysBlocked(outLevel, horse, candidate)) {
				outPos = candidate;
				return;
			}
		}
		// A clear line from base counts for more than room for the horse: if no point on this ring
		// had both, the last one with a clear line is used. The 200 ring is therefore tried only
		// when all twelve lines of the 100 ring were blocked.
		if (anyClear) {
			outPos = lastClear;
			return;
		}
	}
	// Every line on both rings was blocked, so the horse goes to the centre point itself.
	outPos = base;
}

bool VehicleManager::isFar(OvGUI::Vector2d horsePos, Level* horseLevel, OvGUI::Vector2d charPos,
	Level* charLevel)
{
	// The null test comes first because two null levels would otherwise compare as the same level.
	if (!charLevel || horseLevel != charLevel)
		return true;
	return std::fabs(horsePos.x - charPos.x) >= kFarDistanceX ||
	       std::fabs(horsePos.y - charPos.y) >= kFarDistanceY;
}

double VehicleManager::bringSpreadFor(double farTime)
{
	// The longest time is tested first, since a long wait passes the shorter limits as well: 24
	// seconds gives 45 degrees, and 30 gives 120.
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
