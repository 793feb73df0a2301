/*
 * Runs a horse in a level: its coloured pieces, its rider, its wandering and flight from fights,
 * its drawing, sounds and price. Each frame update advances the timers, lets the AI pick an
 * animation and move, and then updates the pieces. Drawing is split by piece priority into a back
 * half and a front half, and the rider is drawn among the pieces of the front half. Rider, owner
 * and the HorseElementBehind are linked with the horse by plain pointers, so these links must be
 * undone when either side goes away.
 */
#include "game/economy/horseelement.h"

#include <algorithm>
#include <cmath>

#include "game/characters/characterelement.h"
#include "game/characters/characterpiece.h"
#include "game/characters/characterpieceanimtypes.h"
#include "game/characters/characterpiecedefs.h"
#include "game/characters/combatengine.h"
#include "game/characters/pathfinder.h"
#include "game/characters/statemessages.h"
#include "game/economy/horseelementbehind.h"
#include "game/economy/itemtype.h"
#include "game/levels/debugoverlays.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/objects/polydrawer.h"
#include "game/objects/soundeffectsystem.h"
#include "game/levels/targetreticle.h"
#include "game/levels/gamesession.h"
#include "toolkit/pictures/animation.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/pictures/sprite.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

namespace {

// The horse's greeting when the player mounts, and the sound of getting off.
constexpr float kNeighVolume = 0.5f;
constexpr float kDismountVolume = 0.25f;

// The body's pieces, coloured like the body from the start.
char const* const kBodyPieces[] = {"horse_body_back", "horse_body_front", "horse_leg_back",
	"horse_leg_front"};
constexpr char kTail[] = "horse_tail";
constexpr char kMane[] = "horse_mane";
constexpr char kBridle[] = "bridle";
constexpr char kSaddle[] = "saddle";
constexpr char kStirrup[] = "stirup";

// Pieces up to this priority make the back half.
constexpr int kBehindMaxPriority = 549;
constexpr float kHighlightStrength = 0.3f;

// The AI's rhythm: a wander is at most this far, a walk lasts at most this long, a fight
// this close is fled from, and the flight ends between these distances from it.
constexpr double kWanderX = 80.0;
constexpr double kWanderY = 60.0;
// An offset this short or shorter is not worth a walk; the horse starts a new wait instead.
constexpr double kMinWander = 20.0;
constexpr double kMaxPathTime = 10.0;
constexpr double kFleeRadius = 100.0;
constexpr double kFleeFar = 250.0;
// Degrees to either side of the line leading straight away from the fight.
constexpr double kFleeSpread = 15.0;
constexpr int kFleeTries = 5;
// Seconds between choices of the trot's facing.
constexpr double kFacingInterval = 0.15;
// Hoof falls within the trot's second.
constexpr double kHoofFall1 = 0.34;
constexpr double kHoofFall2 = 0.84;

// One grade of horse. value is the base of its prices, and speed is in level units per second,
// since doAIPathfinder multiplies it by the frame time.
struct QualityRow {
	char const* key;
	char const* displayKey;
	int value;
	double speed;
	double walkAnimSpeedMult;
};

// Each value is four times the one before, while speed rises in steps of 22.75. walkAnimSpeedMult
// equals speed / 130, as in 169 / 130 = 1.3, so change the two together to keep the legs in step
// with the ground covered.
QualityRow const kQualities[5] = {
	{"terrible", "horsedealer_quality1", 15, 169.0, 1.3},
	{"poor", "horsedealer_quality2", 60, 191.75, 1.475},
	{"average", "horsedealer_quality3", 240, 214.5, 1.65},
	{"good", "horsedealer_quality4", 960, 237.25, 1.825},
	{"excellent", "horsedealer_quality5", 3840, 260.0, 2.0},
};
// Stands for a quality outside 0 to 4. qualityTypeToDisplayString recognises it by its address, so
// qualityRow must return this very object and not a copy.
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

// Toward zero and held within the int range: -2.9 gives -2. The first test is negated so that NaN
// enters it too and is turned into 0 there.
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

std::unique_ptr<OvGUI::Sprite> shadowSprite(OvGUI::Window* window, char const* cellName)
{
	auto sprite = std::make_unique<OvGUI::Sprite>(window);
	// The registry is read at start-up; a horse never creates it. Without the cell the
	// shadow draws nothing.
	if (OvGUI::ImageMaps* maps = OvGUI::ImageMaps::getInstanceIfAny()) {
		if (OvGUI::ImageMapCellPair* cell = maps->getCell(cellName)) {
			sprite->setImageMap(cell->getImageMap());
			sprite->setCell(cell->getCellIndex());
		}
	}
	sprite->setBlitColour(1, 1, 1, 0.25f);
	sprite->setNaturalSize();
	return sprite;
}

double deltaT()
{
	return OvGUI::Timer::instance()->getDeltaT();
}

// Drawn direction within an animation group for each facing, and whether it is mirrored:
// right-hand facings play the left-hand pictures mirrored.
struct FacingAnim {
	int direction;
	bool mirrored;
};
// Indexed by facing, which runs clockwise on the screen from 0 for right through 2 for down and 4
// for left to 6 for up. The draw point, shadow, reticle and rider tables use the same numbers.
FacingAnim const kFacingAnims[8] = {
	{CharacterPieceAnimTypes::kLeft, true},     {CharacterPieceAnimTypes::kLeftDown, true},
	{CharacterPieceAnimTypes::kDown, false},    {CharacterPieceAnimTypes::kLeftDown, false},
	{CharacterPieceAnimTypes::kLeft, false},    {CharacterPieceAnimTypes::kLeftUp, false},
	{CharacterPieceAnimTypes::kUp, false},      {CharacterPieceAnimTypes::kLeftUp, true},
};

} // namespace

// Both waits start at random, so horses created together do not wander or look for fights in the
// same frame.
HorseElement::HorseElement(GameSession* game)
	: VehicleElement(game),
	  idleWait(OvGUI::randomDoubleCentered2(10, 30)),
	  combatPeriod(OvGUI::randomDouble(0.5, 1.5))
{
	for (char const* name : kBodyPieces)
		addHorsePiece(name, bodyColour[0], bodyColour[1], bodyColour[2], bodyColour[3]);
	addHorsePiece(kTail, bodyColour[0], bodyColour[1], bodyColour[2], bodyColour[3]);

	OvGUI::Window* window = GameSession::windowOf(game);
	shadowLeft = shadowSprite(window, "horse_shadow_left");
	shadowLeftUp = shadowSprite(window, "horse_shadow_left_up");
	shadowUp = shadowSprite(window, "horse_shadow_up");

	// The six-sided shape at the position serves for collisions. The three rectangles are for the
	// mouse and reach up over the drawn horse, as y grows downwards.
	intersectionPolys = std::make_unique<OvGUI::ConvexPolygons>();
	auto hexagon = new OvGUI::ConvexPolygon();
	hexagon->createNSided(OvGUI::Vector2d(0, 0), 15, 6);
	intersectionPolys->add(hexagon);
	highlightPolys = rectPolys(-50, -100, 50, 15);
	outerPolys = rectPolys(-45, -95, 45, 10);
	innerPolys = rectPolys(-15, -65, 15, -45);
	// Average until told otherwise; this also gives speed and walkAnimSpeedMult their values.
	setQuality(2);
	behind = new HorseElementBehind(this);
}

HorseElement::~HorseElement()
{
	// A rider or owner that outlives the horse must not reach it afterwards.
	if (CharacterElement* c = driver) {
		// Cleared before the call, so whatever the rider does in response finds the horse already
		// without a driver.
		driver = nullptr;
		c->setDrivingVehicle(nullptr);
	}
	// The owner may have taken another horse meanwhile, and that link must stay.
	if (owner && owner->getOwnedHorse() == this)
		owner->setOwnedHorse(nullptr);
	for (CharacterPiece* p : pieces)
		delete p;
	pieces.clear();
	pieceNames.clear();
	pathfinder.reset();
	// A proxy still filed in a level stays there, asks to be deleted and is swept by its
	// element engine; one in no level goes now.
	if (HorseElementBehind* b = behind) {
		// Both directions of the link are cut before the proxy may be deleted, so it cannot reach
		// back into a horse that is being destroyed.
		behind = nullptr;
		b->unbindHorse();
		if (!b->getLevel())
			delete b;
	}
}

void HorseElement::forgetBehind(HorseElementBehind* b)
{
	if (behind == b)
		behind = nullptr;
}

// Drops the pointers without calling back into the character. Driver and owner are tested
// separately, since one character may be both.
void HorseElement::forgetCharacter(CharacterElement* c)
{
	if (driver == c)
		driver = nullptr;
	if (owner == c)
		owner = nullptr;
}

// ---- position ----

void HorseElement::setPos(OvGUI::Vector2d p)
{
	// While lockMovement is set the horse keeps its place: the setLevel overloads, goToPoint and
	// getAwayFromPoint refuse as well.
	if (lockMovement)
		return;
	VehicleElement::setPos(p);
	// The proxy for the back half has to follow at once, or it would lag behind the horse.
	if (behind)
		behind->setPos(p);
}

// The extents are a fixed box for all facings, a little larger than the highlight rectangle: 58 to
// each side against 50, and 27 down against 15.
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
	// A ridden horse reports no shape of its own, so callers must expect null; isFreePosition
	// takes it as nothing to collide with.
	return hasDriver() ? nullptr : getIntersectionPolysForCharToUse();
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
	if (behind)
		behind->setLevel(l, position);
}

// The y for depth order depends on the facing: 5 below the position for a side view, 10 for front
// and back, 12 or 13 for the diagonals. A facing outside 0 to 7 uses the bare position.
double HorseElement::getDrawPointY()
{
	switch (facingDirection) {
	case 0:
	case 4:
		return pos.y + 5;
	case 1:
	case 3:
		return pos.y + 13;
	case 2:
	case 6:
		return pos.y + 10;
	case 5:
	case 7:
		return pos.y + 12;
	default:
		return pos.y;
	}
}

// ---- mouse-over and highlighting ----

str HorseElement::getMouseOverText()
{
	OvGUI::StringTable* strings = OvGUI::StringTable::instance();
	// Any horse but the player's own gets the buying text, with its grade and its price.
	if (owner && owner->isPlayer())
		return strings->getString("mouseoverridehorse");
	return strings->getString("mouseoverbuyhorse", getQualityDisplayString(),
		OvGUI::intToCommaString(getBuyPrice()));
}

bool HorseElement::isHighlightable()
{
	if (!game)
		return false;
	CharacterElement* player = game->getPlayerCharacter();
	// Two kinds of horse qualify: the player's own while nobody rides it, and one with a dealerNum
	// other than -1. The game's freeze then has the last word.
	bool const ownUnridden = player && player->getOwnedHorse() == this && !hasDriver();
	if (!ownUnridden && dealerNum == -1)
		return false;
	return game->freezeAllowHighlightElement(this);
}

bool HorseElement::ignoreFreeze()
{
	return driver && driver->ignoreFreeze();
}

// ---- riding ----

bool HorseElement::addDriver(CharacterElement* c)
{
	// Refused for null, for a horse that already has a rider, even the same one, and for a
	// character in another level.
	if (!c || driver || c->getLevel() != getLevel())
		return false;
	// The character leaves an earlier vehicle first, so that it does not end up driving two.
	c->removeFromVehicle();
	driver = c;
	// A rider in a skirt has no stirrup showing.
	if (c->isWoman())
		setHorsePieceColour(kStirrup, saddleColour[0], saddleColour[1], saddleColour[2], 0);
	// driver is already set here, so code run by this call or by idle sees the horse as ridden.
	c->setDrivingVehicle(this);
	StateMessages::instance()->idle(c);
	if (c->isPlayer())
		SoundEffectSystem::instance()->playSoundEffect("neigh", kNeighVolume, 0);
	return true;
}

bool HorseElement::removeDriver(CharacterElement* c)
{
	if (!c || c != driver)
		return false;
	if (c->isPlayer())
		SoundEffectSystem::instance()->playSoundEffect("dismount", kDismountVolume, 0);
	// saddleColour kept its alpha when addDriver hid the stirrup, so applying it whole brings the
	// stirrup back.
	if (c->isWoman())
		setHorsePieceColour(kStirrup, saddleColour[0], saddleColour[1], saddleColour[2],
			saddleColour[3]);
	c->setDrivingVehicle(nullptr);
	driver = nullptr;
	return true;
}

void HorseElement::messageTileCollision()
{
	if (pathfinder)
		pathfinder->messageTileCollision();
}

// ---- quality, prices, colours ----

void HorseElement::setWalkAreaLimit(bool on, double x1, double y1, double x2, double y2)
{
	// The corners are kept as given, in either order; goToPoint sorts them when it uses them.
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

// Accepts any number. Outside 0 to 4 the horse gets speed 130 and a value of 0, while quality
// keeps the number it was given.
void HorseElement::setQuality(int q)
{
	quality = q;
	QualityRow const& row = qualityRow(q);
	speed = row.speed;
	walkAnimSpeedMult = row.walkAnimSpeedMult;
}

int HorseElement::priceHonour()
{
	CharacterElement* player = game ? game->getPlayerCharacter() : nullptr;
	// Without a player an honour of 1 gives the price functions something to work with.
	return player ? player->getHonour() : 1;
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
	for (char const* name : kBodyPieces)
		setHorsePieceColour(name, r, g, b, a);
}

void HorseElement::setBridleColour(float r, float g, float b, float a)
{
	setColour(bridleColour, r, g, b, a);
	setHorsePieceColour(kBridle, r, g, b, a);
}

// The colour is stored as well as applied, because setHasSaddle creates its pieces from it. A
// horse without a saddle just remembers it.
void HorseElement::setSaddleColour(float r, float g, float b, float a)
{
	setColour(saddleColour, r, g, b, a);
	setHorsePieceColour(kSaddle, r, g, b, a);
	setHorsePieceColour(kStirrup, r, g, b, a);
}

void HorseElement::setHairColour(float r, float g, float b, float a)
{
	setColour(hairColour, r, g, b, a);
	setHorsePieceColour(kTail, r, g, b, a);
	setHorsePieceColour(kMane, r, g, b, a);
}

void HorseElement::setTrappingsColour(float r, float g, float b, float a)
{
	setSaddleColour(r, g, b, a);
	setBridleColour(r, g, b, a);
}

void HorseElement::setHasSaddle(bool on)
{
	// Pieces are touched only on a change, so a repeated call cannot add a second saddle.
	if (on && !hasSaddle) {
		addHorsePiece(kSaddle, saddleColour[0], saddleColour[1], saddleColour[2],
			saddleColour[3]);
		addHorsePiece(kStirrup, saddleColour[0], saddleColour[1], saddleColour[2],
			saddleColour[3]);
	} else if (!on && hasSaddle) {
		removeHorsePiece(str(kSaddle));
		removeHorsePiece(str(kStirrup));
	}
	hasSaddle = on;
}

void HorseElement::setHasBridle(bool on)
{
	if (on && !hasBridle)
		addHorsePiece(kBridle, bridleColour[0], bridleColour[1], bridleColour[2],
			bridleColour[3]);
	else if (!on && hasBridle)
		removeHorsePiece(str(kBridle));
	hasBridle = on;
}

void HorseElement::setHasMane(bool on)
{
	if (on && !hasMane)
		addHorsePiece(kMane, hairColour[0], hairColour[1], hairColour[2], hairColour[3]);
	else if (!on && hasMane)
		removeHorsePiece(str(kMane));
	hasMane = on;
}

// ---- pieces ----

CharacterPiece* HorseElement::addHorsePiece(CharacterPieceDef* def, float r, float g, float b,
	float a)
{
	auto* piece = new CharacterPiece(GameSession::windowOf(game));
	piece->setCharacterPieceDef(def);
	piece->setColour(r, g, b, a);
	pieces.push_back(piece);
	// Asks for the definitions only if they exist already, so that adding a piece by definition
	// does not create them.
	if (def && CharacterPieceDefs::getInstanceIfAny())
		pieceNames[piece] = CharacterPieceDefs::getInstanceIfAny()->getName(def);
	return piece;
}

CharacterPiece* HorseElement::addHorsePiece(str name, float r, float g, float b, float a)
{
	CharacterPiece* piece = addHorsePiece(CharacterPieceDefs::instance()->get(name), r, g, b, a);
	// Recorded even when the lookup gave no definition, so the piece can still be recoloured or
	// removed by name.
	pieceNames[piece] = name;
	return piece;
}

void HorseElement::removeHorsePiece(CharacterPieceDef* def)
{
	// Only the first piece with this definition goes; a second one would need another call.
	auto it = std::find_if(pieces.begin(), pieces.end(),
		[def](CharacterPiece* p) { return p->getCharacterPieceDef() == def; });
	if (it == pieces.end())
		return;
	CharacterPiece* piece = *it;
	pieces.erase(it);
	// The map is keyed by address. An entry left behind could give its name to a later piece
	// allocated at the same place.
	pieceNames.erase(piece);
	delete piece;
}

// Walks the pieces in their current order, so of two with the same name the one earlier in the
// drawing order is found.
CharacterPiece* HorseElement::findPiece(str name) const
{
	for (CharacterPiece* p : pieces) {
		auto found = pieceNames.find(p);
		if (found != pieceNames.end() && found->second == name)
			return p;
	}
	return nullptr;
}

void HorseElement::removeHorsePiece(str name)
{
	CharacterPiece* piece = findPiece(name);
	if (!piece)
		return;
	pieces.erase(std::find(pieces.begin(), pieces.end(), piece));
	pieceNames.erase(piece);
	delete piece;
}

void HorseElement::setHorsePieceColour(str name, float r, float g, float b, float a)
{
	if (CharacterPiece* piece = findPiece(name))
		piece->setColour(r, g, b, a);
}

str HorseElement::getPieceName(CharacterPiece const* piece) const
{
	auto found = pieceNames.find(piece);
	return found == pieceNames.end() ? str() : found->second;
}

bool HorseElement::isAnimationVisible()
{
	return std::any_of(pieces.begin(), pieces.end(),
		[](CharacterPiece* p) { return p->isAnimationVisible(); });
}

void HorseElement::playCharAnimType(int type, bool mirror, double speedMult)
{
	for (CharacterPiece* p : pieces)
		p->play(type, mirror, speedMult);
}

// Horse and rider get the same type, mirroring and speed, which keeps their pictures in step.
void HorseElement::playDriverAndHorseAnimType(int type, bool mirror, double speedMult)
{
	playCharAnimType(type, mirror, speedMult);
	if (driver)
		driver->playCharAnimType(type, mirror, speedMult);
}

void HorseElement::ensureVisibleCharacterPieces()
{
	// One visible piece is enough to leave the running animation alone.
	if (!isAnimationVisible())
		playStandAnimation(standAnimSpeed);
}

// ---- drawing ----

int HorseElement::getRiderPriority(int facing)
{
	// Gives the rider a place among the priorities of the pieces. It is lowest when the horse
	// faces down, where more of the horse may cover the rider.
	switch (facing) {
	case 0:
	case 4:
	case 5:
	case 7:
		return 1400;
	case 1:
	case 3:
	case 6:
		return 1300;
	case 2:
		return 1200;
	default:
		return 0;
	}
}

// Side views get a wide flat ring and front and back views a narrow tall one. Facings 1 and 5 lie
// on one diagonal and 3 and 7 on the other, hence one tilt for each pair.
HorseElement::ReticleShape HorseElement::getReticleShape(int facing)
{
	switch (facing) {
	case 1:
	case 5:
		return {80, 30, -26.5, OvGUI::Vector2d(0, 0), 110};
	case 3:
	case 7:
		return {80, 30, 26.5, OvGUI::Vector2d(0, 0), 110};
	case 6:
		return {30, 70, 0, OvGUI::Vector2d(0, -2), 130};
	case 2:
		return {30, 70, 0, OvGUI::Vector2d(0, -10), 130};
	default:
		return {100, 20, 0, OvGUI::Vector2d(0, 0), 110};
	}
}

// Looks for a piece out of order first and sorts only then. Both drawing methods rely on ascending
// priorities, and the stable sort keeps pieces of equal priority from changing places.
void HorseElement::sortCharPieces()
{
	int previous = -1;
	for (CharacterPiece* p : pieces) {
		int const priority = p->getPriority();
		if (priority < previous) {
			std::stable_sort(pieces.begin(), pieces.end(), animPriorityCmp);
			return;
		}
		previous = priority;
	}
}

void HorseElement::drawBehindPieces(OvGUI::Window*)
{
	bool const h = isHighlighted();
	for (CharacterPiece* p : pieces) {
		// The list is ascending, so the first piece of the front half ends the loop.
		if (p->getPriority() > kBehindMaxPriority)
			break;
		p->setPos(pos + OvGUI::Vector2d(0, getCharPieceOffsetY()));
		p->draw(h, kHighlightStrength);
	}
}

void HorseElement::drawInfrontPieces(OvGUI::Window* window)
{
	int const riderPriority = getRiderPriority(facingDirection);
	bool const h = isHighlighted();
	bool driverDrawn = false;
	int previous = -1;
	for (CharacterPiece* p : pieces) {
		int const priority = p->getPriority();
		// The rider goes in before the first piece whose priority is not below theirs. With pieces
		// at 600, 1250 and 1350 and facing 1 (rider 1300), the order is 600, 1250, rider, 1350.
		// Back pieces pass through the loop undrawn but still update previous.
		if (driver && !driverDrawn && previous <= riderPriority && riderPriority <= priority) {
			driver->drawCharacter(window);
			driverDrawn = true;
		}
		if (priority > kBehindMaxPriority) {
			p->setPos(pos + OvGUI::Vector2d(0, getCharPieceOffsetY()));
			p->draw(h, kHighlightStrength);
		}
		previous = priority;
	}
	// No piece had a priority as high as the rider's, or there are no pieces, so the rider is
	// drawn on top.
	if (driver && !driverDrawn)
		driver->drawCharacter(window);
}

void HorseElement::drawShadowSprite(OvGUI::Window*)
{
	struct Shadow {
		OvGUI::Sprite* sprite;
		OvGUI::Vector2d offset;
		bool flipX, flipY;
	};
	// Three pictures serve eight facings. Left flipped across gives right, left-up flipped upside
	// down gives left-down, and left-up flipped both ways gives right-down.
	Shadow s{nullptr, OvGUI::Vector2d(0, 0), false, false};
	switch (facingDirection) {
	case 4: s = {shadowLeft.get(), OvGUI::Vector2d(2, 0), false, false}; break;
	case 0: s = {shadowLeft.get(), OvGUI::Vector2d(-2, 0), true, false}; break;
	case 5: s = {shadowLeftUp.get(), OvGUI::Vector2d(0, 0), false, false}; break;
	case 7: s = {shadowLeftUp.get(), OvGUI::Vector2d(0, 0), true, false}; break;
	case 3: s = {shadowLeftUp.get(), OvGUI::Vector2d(0, 0), false, true}; break;
	case 1: s = {shadowLeftUp.get(), OvGUI::Vector2d(0, 0), true, true}; break;
	case 6: s = {shadowUp.get(), OvGUI::Vector2d(0, -4), false, false}; break;
	case 2: s = {shadowUp.get(), OvGUI::Vector2d(0, -6), false, true}; break;
	default: return;
	}
	s.sprite->setPos(pos + s.offset);
	s.sprite->setFlip(s.flipX, s.flipY);
	s.sprite->draw();
}

void HorseElement::drawReticle(OvGUI::Window* window)
{
	if (!game)
		return;
	// The ring appears under the horse when either the horse or its rider is the target.
	if (!isPlayersTarget() && !(driver && driver->isPlayersTarget()))
		return;
	TargetReticle* reticle = game->getTargetReticle();
	if (!reticle)
		return;
	ReticleShape const shape = getReticleShape(facingDirection);
	// The reticle belongs to the game, not to this horse, so its whole look is set before each
	// drawing.
	reticle->setColour(1, 1, 0.5f, 0.85f);
	reticle->setDimensions(shape.width, shape.height, shape.tilt);
	reticle->setNumIcons(7);
	reticle->setRotationalVel(shape.rotationalVel);
	reticle->setPos(pos + shape.offset);
	reticle->draw(window);
}

// Draws the front half and the rider only; the back half comes from drawBehindPieces, which has to
// be called separately.
void HorseElement::draw(OvGUI::Window* window)
{
	drawInfrontPieces(window);
	if (DebugOverlays::instance()->getShowCollisionInfo()) {
		PolyDrawer::instance()->addPolys(getIntersectionPolys(), getPos());
		highlightPolys->draw(this, window, false, 0, 1, 0, 0.5);
		outerPolys->draw(this, window, false, 0, 1, 0, 0.5);
		innerPolys->draw(this, window, false, 1, 1, 0, 0.5);
	}
	if (isHighlighted())
		drawHighlightedInfo(window);
}

// ---- animation and hoof steps ----

bool HorseElement::facingAnim(bool trot, int facing, int& type, bool& mirror)
{
	// type and mirror stay untouched on failure, and playFacingAnim then leaves the running
	// animation as it is.
	if (facing < 0 || facing > 7)
		return false;
	using Types = CharacterPieceAnimTypes;
	int group;
	if (driver)
		group = trot ? Types::kHorseRiderTrot : Types::kHorseRiderStand;
	else
		group = trot ? Types::kHorseNoRiderTrot : Types::kHorseNoRiderStand;
	// A group's base number plus the direction gives the type. A ridden horse trotting with facing
	// 0 plays kHorseRiderTrot + kLeft, mirrored.
	type = group + kFacingAnims[facing].direction;
	mirror = kFacingAnims[facing].mirrored;
	return true;
}

void HorseElement::playFacingAnim(bool trot, int facing, double speed)
{
	int type = 0;
	bool mirror = false;
	if (!facingAnim(trot, facing, type, mirror))
		return;
	if (driver)
		playDriverAndHorseAnimType(type, mirror, speed);
	else
		playCharAnimType(type, mirror, speed);
}

void HorseElement::playStandAnimation(double speed)
{
	playFacingAnim(false, facingDirection, speed);
	// The trot came to a halt.
	if (trotting)
		playStepSound(0.2);
	trotting = false;
}

void HorseElement::playTrotAnimation(OvGUI::Vector2d dir, double speed)
{
	int const before = facingDirection;
	// Facing and animation change only after the interval, so a winding path does not make the
	// horse flicker between directions.
	if (facingTimer > kFacingInterval) {
		// Screen y grows downwards, so it is negated to count angles anticlockwise from the right.
		// Moving straight down, (0, 1), gives -90, which becomes 270.
		double angle = std::atan2(-dir.y, dir.x) * 57.29577951307855;
		if (angle < 0)
			angle += 360.0;
		facingDirection = CharacterElement::facingOfAngle(angle);
		playFacingAnim(true, facingDirection, speed);
		facingTimer = 0;
	}
	// The first piece that has an animation serves as the clock for the hoof falls, and the break
	// ends the loop there.
	for (CharacterPiece* p : pieces) {
		OvGUI::Animation* anim = p->getAnimation();
		if (!anim)
			continue;
		double const t = anim->getTimePosition();
		// A fall sounds when the time passes its mark between two frames: going from 0.30 to 0.36
		// crosses 0.34. When the loop wraps from 0.95 to 0.05 neither test fires, and both marks
		// can be crossed again.
		if ((t >= kHoofFall1 && lastTrotTimePos < kHoofFall1)
		    || (t >= kHoofFall2 && lastTrotTimePos < kHoofFall2))
			playStepSound(0.2);
		lastTrotTimePos = t;
		break;
	}
	// A turn during the trot adds a step of its own, but needs a longer gap since the last sound
	// than a hoof fall does.
	if (trotting && facingDirection != before)
		playStepSound(0.4);
	trotting = true;
}

void HorseElement::playStepSound(double minInterval)
{
	// The gap shrinks for faster horses: 0.2 seconds becomes 0.1 at a multiplier of 2.
	if (stepTimer < minInterval / walkAnimSpeedMult || !game)
		return;
	CharacterElement* player = game->getPlayerCharacter();
	// Steps are heard only when the player is in the horse's level.
	if (!player || player->getFunctionalLevel() != level)
		return;
	float volume = 0, pan = 0;
	OvGUI::getVolumeAndPan(player->getPos(), getPos(), volume, pan);
	// Ground type 1, soft, is assumed when there is no element engine to ask.
	int ground = 1;
	if (level && level->getElementEngine())
		ground = level->getElementEngine()->getTileSoundTypeUnder(getPos());
	char const* effect;
	float factor;
	switch (ground) {
	case 0: return;
	case 1: effect = "horsestep_soft"; factor = 0.36f; break;
	case 2: effect = "horsestep_hard"; factor = 0.64f; break;
	case 3: effect = "horsestep_hard"; factor = 0.25f; break;
	case 4: effect = "horsestep_hard"; factor = 0.5f; break;
	default: effect = "footstep_soft"; factor = 1.0f; break;
	}
	SoundEffectSystem::instance()->playSoundEffect(effect, factor * volume, 0);
	// Reached only when a step was really played, so silent ground or a distant player does not
	// restart the gap.
	stepTimer = 0;
}

// ---- the frame and the AI ----

void HorseElement::update()
{
	double const dt = deltaT();
	// The timers advance before the AI runs, because the animation methods it calls compare them
	// with their intervals.
	facingTimer += dt;
	stepTimer += dt;
	updateAI();
	for (CharacterPiece* p : pieces)
		p->update();
	shadowLeft->update();
	shadowLeftUp->update();
	shadowUp->update();
}

// Drops the path and starts a new random wait. For a ridden horse this runs each frame, so the
// full wait begins only once the rider is off.
void HorseElement::resetAIVars()
{
	pathfinder.reset();
	moving = false;
	moveTimer = 0;
	idleTimer = 0;
	idleWait = OvGUI::randomDoubleCentered2(10, 30);
}

void HorseElement::updateAI()
{
	if (driver) {
		resetAIVars();
		return;
	}
	if (!referencingCharacters.empty()) {
		// Someone is on the way to mount: wait for them.
		resetAIVars();
		playStandAnimation(standAnimSpeed);
		return;
	}
	// Comes before the test of moving, so a flight can begin from standing as well as from a walk.
	// If it starts one, the code below already sees moving as true.
	reactToCombat();
	double const dt = deltaT();
	if (!moving) {
		playStandAnimation(standAnimSpeed);
		idleTimer += dt;
		// Each full wait ends in one try at a wander; a short offset or an occupied target leads
		// to a new wait.
		if (idleTimer < idleWait)
			return;
		double const x = OvGUI::randomDouble(-kWanderX, kWanderX);
		double const y = OvGUI::randomDouble(-kWanderY, kWanderY);
		OvGUI::Vector2d const offset(x, y);
		if (offset.getR() <= kMinWander) {
			resetAIVars();
			return;
		}
		OvGUI::Vector2d const target = pos + offset;
		targetX = truncToInt(target.x);
		targetY = truncToInt(target.y);
		if (isFreePosition(target))
			goToPoint(targetX, targetY);
		else
			resetAIVars();
		return;
	}
	moveTimer += dt;
	// The limit keeps a blocked horse from pushing on for good. goToPoint does not reset
	// moveTimer, so a flight that replaces a walk has what is left of the ten seconds.
	if (moveTimer >= kMaxPathTime || !pathfinder) {
		resetAIVars();
		return;
	}
	doAIPathfinder();
}

void HorseElement::reactToCombat()
{
	combatTimer += deltaT();
	// Fights are looked for every 0.5 to 1.5 seconds instead of each frame, and the new random
	// period keeps horses out of step with each other.
	if (combatTimer < combatPeriod)
		return;
	combatTimer = 0;
	combatPeriod = OvGUI::randomDouble(0.5, 1.5);
	OvGUI::Vector2d fight(0, 0);
	if (CombatEngine::instance()->getClosestFight(pos, level, fight))
		getAwayFromPoint(truncToInt(fight.x), truncToInt(fight.y));
}

void HorseElement::doAIPathfinder()
{
	if (!pathfinder) {
		resetAIVars();
		return;
	}
	OvGUI::Vector2d next = pos;
	// A true result ends the walk; otherwise next holds the waypoint to head for.
	if (pathfinder->getNextPos(getPos(), next, getIntersectionPolys())) {
		resetAIVars();
		return;
	}
	OvGUI::Vector2d dir = next - getPos();
	dir.normalize();
	// A waypoint where the horse already stands gives no direction: it waits for the next.
	if (dir.x == 0 && dir.y == 0)
		return;
	playTrotAnimation(dir, walkAnimSpeedMult);
	double const step = speed * deltaT();
	OvGUI::Vector2d to = getPos() + dir * step;
	// Each axis stops at the waypoint, so a long frame cannot overshoot it. From x = 98 with
	// next.x = 100, a step of 5 to the right ends at 100, not 103.
	if (dir.x < 0)
		to.x = std::max(to.x, next.x);
	else if (dir.x > 0)
		to.x = std::min(to.x, next.x);
	if (dir.y < 0)
		to.y = std::max(to.y, next.y);
	else if (dir.y > 0)
		to.y = std::min(to.y, next.y);
	setPos(to);
}

void HorseElement::goToPoint(int x, int y)
{
	if (lockMovement || driver)
		return;
	// The target is pulled to the nearest edge of the area: with x corners 300 and 100, a target
	// of 350 becomes 300.
	if (walkAreaLimited) {
		// Either corner may come first.
		x = int(std::clamp(double(x), double(truncToInt(std::min(walkAreaX1, walkAreaX2))),
			double(truncToInt(std::max(walkAreaX1, walkAreaX2)))));
		y = int(std::clamp(double(y), double(truncToInt(std::min(walkAreaY1, walkAreaY2))),
			double(truncToInt(std::max(walkAreaY1, walkAreaY2)))));
	}
	targetX = x;
	targetY = y;
	// The old path goes even when no new one can be made. A horse that was moving then has no
	// pathfinder, and updateAI resets it.
	pathfinder.reset();
	if (!level || !level->getElementEngine())
		return;
	pathfinder.reset(Pathfinder::create(level->getElementEngine(), 0));
	pathfinder->findPath(getPos(), OvGUI::Vector2d(x, y), intersectionPolys.get());
	moving = true;
	idleTimer = 0;
}

void HorseElement::getAwayFromPoint(int x, int y)
{
	if (lockMovement || driver)
		return;
	OvGUI::Vector2d const d = getPos() - OvGUI::Vector2d(x, y);
	double const r = d.getR();
	// The negated test also stops here when the distance is NaN.
	if (!(r < kFleeRadius))
		return;
	// These lengths are measured from the horse. At 40 from the fight it runs 60 to 210, which
	// puts it 100 to 250 from the fight if it goes straight away.
	double const lo = std::clamp(kFleeRadius - r, 0.0, 1000000.0);
	double const hi = std::clamp(kFleeFar - r, lo + 1, 1000000.0);
	// d points from the fight to the horse, so going on in its direction leads away.
	double const away = d.getTheta();
	// If all tries fail the horse carries on with what it was doing until the next check for
	// fights.
	for (int i = 0; i < kFleeTries; ++i) {
		double angle = away + OvGUI::randomDouble(-kFleeSpread, kFleeSpread);
		OvGUI::set0To360(angle);
		OvGUI::Vector2d v(0, 0);
		v.setPolar(OvGUI::randomDouble(lo, hi), angle);
		OvGUI::Vector2d const candidate = getPos() + v;
		// The full path search in walkableEndNode is the costly test, so it runs only when the
		// spot is free but the straight line to it is blocked.
		if (isFreePosition(candidate)
		    && (straightToPoint(candidate) || walkableEndNode(candidate))) {
			goToPoint(truncToInt(candidate.x), truncToInt(candidate.y));
			return;
		}
	}
}

bool HorseElement::isFreePosition(OvGUI::Vector2d p)
{
	// Without a level no position counts as free, so the horse does not set off.
	if (!level || !level->getElementEngine())
		return false;
	OvGUI::ConvexPolygons* polys = getIntersectionPolys();
	if (!polys || polys->size() == 0)
		return true;
	return !level->getElementEngine()->intersectsWithAnything(p, this);
}

bool HorseElement::straightToPoint(OvGUI::Vector2d p)
{
	if (!level || !level->getElementEngine())
		return false;
	return !level->getElementEngine()->intersectsLineWithStatic(pos.x, pos.y, p.x, p.y, true);
}

bool HorseElement::walkableEndNode(OvGUI::Vector2d p)
{
	if (!level || !level->getElementEngine())
		return false;
	// A throwaway pathfinder leaves the path in progress alone; goToPoint searches again if the
	// spot is chosen.
	std::unique_ptr<Pathfinder> search(Pathfinder::create(level->getElementEngine(), 0));
	search->findPath(getPos(), p, getIntersectionPolys());
	return !search->getCouldntGetToTermNodes();
}

// ---- the quality table ----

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

// Compares the whole key exactly. Other text, "No Quality" included, gives -1, which qualityRow
// maps back to that row.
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

// honour comes first here but second in valueToBuyPrice. Quality 2 passes on a value of 240, a
// quality outside the table a value of 0.
int HorseElement::horseQualityToBuyPrice(int honour, int quality)
{
	return ItemType::valueToBuyPrice(qualityValue(quality), honour);
}
