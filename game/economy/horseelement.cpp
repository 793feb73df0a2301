#include "game/economy/horseelement.h"

#include <algorithm>
#include <cmath>

#include "game/characters/characterelement.h"
#include "game/characters/statemessages.h"
#include "game/economy/itemtype.h"
#include "game/objects/soundeffectsystem.h"
#include "game/session/gamewindow.h"
#include "toolkit/convexpolygon.h"
#include "toolkit/convexpolygons.h"
#include "toolkit/stringtable.h"
#include "toolkit/utils.h"

namespace {

// The horse's greeting when the player mounts.
constexpr float kNeighVolume = 0.5f;

struct QualityRow {
	char const* key;
	char const* displayKey;
	int value;
	double speed;
	double walkAnimSpeedMult;
};

QualityRow const kQualities[5] = {
	{"terrible", "horsedealer_quality1", 15, 169.0, 1.3},
	{"poor", "horsedealer_quality2", 60, 191.75, 1.475},
	{"average", "horsedealer_quality3", 240, 214.5, 1.65},
	{"good", "horsedealer_quality4", 960, 237.25, 1.825},
	{"excellent", "horsedealer_quality5", 3840, 260.0, 2.0},
};
QualityRow const kNoQuality = {"No Quality", "No Quality", 0, 130.0, 1.0};

QualityRow const& qualityRow(int quality)
{
	return quality >= 0 && quality < 5 ? kQualities[quality] : kNoQuality;
}

std::unique_ptr<OvGUI::ConvexPolygons> rectPolys(double x1, double y1, double x2, double y2)
{
	auto polys = std::make_unique<OvGUI::ConvexPolygons>();
	auto polygon = new OvGUI::ConvexPolygon();
	polygon->createRect(x1, y1, x2, y2);
	polys->add(polygon);
	return polys;
}

int truncToInt(double v)
{
	if (!(v > -2147483648.0))
		return v != v ? 0 : INT32_MIN;
	if (v > 2147483647.0)
		return INT32_MAX;
	return static_cast<int>(v);
}

void setColour(float* colour, float r, float g, float b, float a)
{
	colour[0] = r;
	colour[1] = g;
	colour[2] = b;
	colour[3] = a;
}

} // namespace

HorseElement::HorseElement(GameWindow* game)
	: VehicleElement(game),
	  idleWait(OvGUI::randomDoubleCentered2(10, 30)),
	  combatPeriod(OvGUI::randomDouble(0.5, 1.5))
{
	// The five body pieces, the shadow sprites and the rear-half proxy are made here once
	// the character pieces and HorseElementBehind exist.
	intersectionPolys = std::make_unique<OvGUI::ConvexPolygons>();
	auto hexagon = new OvGUI::ConvexPolygon();
	hexagon->createNSided(OvGUI::Vector2d(0, 0), 15, 6);
	intersectionPolys->add(hexagon);
	highlightPolys = rectPolys(-50, -100, 50, 15);
	outerPolys = rectPolys(-45, -95, 45, 10);
	innerPolys = rectPolys(-15, -65, 15, -45);
	setQuality(2);
}

HorseElement::~HorseElement() = default;

void HorseElement::setPos(OvGUI::Vector2d p)
{
	if (lockMovement)
		return;
	VehicleElement::setPos(p);
}

int HorseElement::getExtentX1()
{
	return truncToInt(pos.x - 58);
}

int HorseElement::getExtentX2()
{
	return truncToInt(pos.x + 58);
}

int HorseElement::getExtentY1()
{
	return truncToInt(pos.y - 100);
}

int HorseElement::getExtentY2()
{
	return truncToInt(pos.y + 27);
}

OvGUI::ConvexPolygons* HorseElement::getIntersectionPolys()
{
	return hasDriver() ? nullptr : getIntersectionPolysForCharToUse();
}

str HorseElement::getMouseOverText()
{
	// The player's own horse shows "mouseoverridehorse" instead: wired when
	// CharacterElement::isPlayer exists.
	return OvGUI::StringTable::instance()->getString("mouseoverbuyhorse",
		getQualityDisplayString(), OvGUI::intToCommaString(getBuyPrice()));
}

bool HorseElement::isHighlightable()
{
	CharacterElement* player = game ? game->getPlayerCharacter() : nullptr;
	bool const ownUnridden = player && player->getOwnedHorse() == this && !hasDriver();
	if (!ownUnridden && dealerNum == -1)
		return false;
	return !game || game->freezeAllowHighlightElement(this);
}

void HorseElement::update()
{
	// Walking, wandering, fleeing fights and the animations are wired when the character
	// pieces and the pathfinder's walking exist.
}

void HorseElement::draw(OvGUI::Window*)
{
	// The body pieces with the rider, the shadow and the reticle are drawn once the
	// character pieces exist.
}

bool HorseElement::addDriver(CharacterElement* c)
{
	if (!c || driver || c->getLevel() != getLevel())
		return false;
	c->removeFromVehicle();
	driver = c;
	c->setDrivingVehicle(this);
	StateMessages::instance()->idle(c);
	if (c->isPlayer()) {
		// The stirrup's colour on the rider comes with the riding itself.
		SoundEffectSystem::instance()->playSoundEffect("neigh", kNeighVolume, 0);
	}
	return true;
}

bool HorseElement::removeDriver(CharacterElement* c)
{
	if (!c || c != driver)
		return false;
	// For the player the sound effect "dismount" (volume 0.25) and for a woman the stirrup's
	// colour back come with the riding itself.
	driver = nullptr;
	c->setDrivingVehicle(nullptr);
	return true;
}

void HorseElement::messageTileCollision()
{
	// Walking round the obstacle is wired with the horse's walking.
}

void HorseElement::setLevel(Level* l)
{
	if (!lockMovement)
		VehicleElement::setLevel(l);
}

void HorseElement::setLevel(Level* l, OvGUI::Vector2d position)
{
	if (lockMovement)
		return;
	VehicleElement::setLevel(l, position);
	// The rear-half proxy follows here once HorseElementBehind exists.
}

void HorseElement::goToPoint(int x, int y)
{
	if (lockMovement)
		return;
	if (walkAreaLimited) {
		x = int(std::clamp(double(x), std::min(walkAreaX1, walkAreaX2),
			std::max(walkAreaX1, walkAreaX2)));
		y = int(std::clamp(double(y), std::min(walkAreaY1, walkAreaY2),
			std::max(walkAreaY1, walkAreaY2)));
	}
	targetX = x;
	targetY = y;
	// The path to the target is walked once the horse's walking exists.
}

void HorseElement::getAwayFromPoint(int, int)
{
	// Walking away is wired with the horse's walking; a locked horse never moves.
}

void HorseElement::setWalkAreaLimit(bool on, double x1, double y1, double x2, double y2)
{
	walkAreaLimited = on;
	walkAreaX1 = x1;
	walkAreaY1 = y1;
	walkAreaX2 = x2;
	walkAreaY2 = y2;
}

void HorseElement::getWalkArea(double& x1, double& y1, double& x2, double& y2) const
{
	x1 = walkAreaX1;
	y1 = walkAreaY1;
	x2 = walkAreaX2;
	y2 = walkAreaY2;
}

void HorseElement::setQuality(int q)
{
	quality = q;
	QualityRow const& row = qualityRow(q);
	speed = row.speed;
	walkAnimSpeedMult = row.walkAnimSpeedMult;
}

int HorseElement::priceHonour()
{
	// The player character's honour (CharacterElement::getHonour) is wired when GameWindow
	// hands out the player character; without one the price is at honour 1.
	return 1;
}

int HorseElement::getBuyPrice()
{
	return horseQualityToBuyPrice(priceHonour(), quality);
}

int HorseElement::getSellPrice()
{
	return ItemType::valueToSellPrice(getValue(), priceHonour());
}

void HorseElement::setBodyColour(float r, float g, float b, float a)
{
	setColour(bodyColour, r, g, b, a);
}

void HorseElement::setBridleColour(float r, float g, float b, float a)
{
	setColour(bridleColour, r, g, b, a);
}

void HorseElement::setSaddleColour(float r, float g, float b, float a)
{
	setColour(saddleColour, r, g, b, a);
}

void HorseElement::setHairColour(float r, float g, float b, float a)
{
	setColour(hairColour, r, g, b, a);
}

void HorseElement::setTrappingsColour(float r, float g, float b, float a)
{
	setSaddleColour(r, g, b, a);
	setBridleColour(r, g, b, a);
}

bool HorseElement::isAnimationVisible()
{
	// True while any body piece shows an animation, once the pieces exist.
	return false;
}

void HorseElement::ensureVisibleCharacterPieces()
{
	if (isAnimationVisible())
		return;
	// Starts the standing animation of the body pieces once they exist.
}

str HorseElement::qualityTypeToString(int quality)
{
	return qualityRow(quality).key;
}

str HorseElement::qualityTypeToDisplayString(int quality)
{
	QualityRow const& row = qualityRow(quality);
	if (&row == &kNoQuality)
		return row.displayKey;
	return OvGUI::StringTable::instance()->getString(row.displayKey);
}

int HorseElement::qualityStringToType(str text)
{
	for (int q = 0; q < 5; ++q) {
		if (text == str(kQualities[q].key))
			return q;
	}
	return -1;
}

int HorseElement::qualityValue(int quality)
{
	return qualityRow(quality).value;
}

int HorseElement::horseQualityToBuyPrice(int honour, int quality)
{
	return ItemType::valueToBuyPrice(qualityValue(quality), honour);
}
