/*
 * Manages the layers that make up a character's body and draws them with shadow, reticle and debug
 * outlines. Layers are added and removed by piece definition, with bare skin shown where the worn
 * items leave it uncovered, and drawCharacter sorts them by priority before painting from the
 * bottom up. Dressed previews build a separate, temporary set of layers and leave the character's
 * own untouched. The remaining methods give the depth for draw ordering, the visibility tests and
 * the fixed points above the feet, most of which differ for a rider.
 */
#include "game/characters/characterelement.h"

#include <algorithm>

#include "game/characters/characterpiece.h"
#include "game/characters/characterpieceanimtypes.h"
#include "game/characters/characterpiecedefs.h"
#include "game/characters/characterstate.h"
#include "game/characters/statesitting.h"
#include "game/economy/itemtype.h"
#include "game/economy/vehicleelement.h"
#include "game/levels/debugoverlays.h"
#include "game/objects/chairelement.h"
#include "game/objects/doorelement.h"
#include "game/objects/polydrawer.h"
#include "game/levels/targetreticle.h"
#include "game/levels/gamesession.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/pictures/sprite.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

namespace {

// The body's layers stand this far above the feet on foot (a rider's offset is its horse's).
constexpr double kOnFootLayerOffsetY = -30.0;
// A dead body's black copy lies this far right of and below the body.
constexpr double kDeadShadowOffset = 2.0;
// Strength of the highlight of a character under the mouse.
constexpr float kHighlightAmount = 0.3f;
// An enemy this near (or nearer) shows the health bar.
constexpr double kHealthBarEnemyDistance = 600.0;
// The dead are ordered this far above their feet, behind those standing near them.
constexpr double kDeadDrawPointRaise = 50.0;

// The nude layer set in drawing-list order; the hair is always wanted, in its own colour.
enum class Wanted { Always, Legs, Arms };
struct NudeLayer {
	char const* name;
	Wanted wanted;
};
// Arms and legs are the only conditional entries; getNudeLayerNeeds decides on them from the worn
// items.
constexpr NudeLayer kNudeLayers[] = {
	{"nm_torso", Wanted::Always},
	{"nm_hand_left", Wanted::Always},
	{"nm_hand_right", Wanted::Always},
	{"nm_head", Wanted::Always},
	{"nm_leg_left", Wanted::Legs},
	{"nm_leg_right", Wanted::Legs},
	{"nm_arm_left", Wanted::Arms},
	{"nm_arm_right", Wanted::Arms},
};
constexpr char kHairLayer[] = "hair_long";
constexpr float kHairColour[4] = {0.6f, 0.4f, 0.3f, 1.0f};

// The target reticle under the player's target.
constexpr float kReticleColour[4] = {1.0f, 1.0f, 0.5f, 0.85f};
constexpr int kReticleWidth = 40;
constexpr int kReticleHeight = 20;
constexpr int kReticleIcons = 5;
constexpr double kReticleRotationalVel = 180.0;

CharacterPieceDef* pieceDef(str name)
{
	return CharacterPieceDefs::instance()->get(name);
}

} // namespace

// ---- body layers ----

CharacterPiece* CharacterElement::addCharacterPiece(CharacterPieceDef* def, float r, float g,
	float b, float a)
{
	// The list owns the piece, so the returned pointer is good only until the piece is removed or
	// the list cleared. Nothing here stops the same definition from being added twice;
	// setHasCharacterPiece makes that check. The piece goes to the end whatever its priority, and
	// drawCharacter puts it in order.
	auto* piece = new CharacterPiece(window);
	piece->setCharacterPieceDef(def);
	piece->setColour(r, g, b, a);
	characterPieces.push_back(piece);
	return piece;
}

CharacterPiece* CharacterElement::addCharacterPiece(str name, float r, float g, float b, float a)
{
	return addCharacterPiece(pieceDef(name), r, g, b, a);
}

void CharacterElement::removeCharacterPiece(CharacterPieceDef* def)
{
	// Only the first match goes. If a definition was added twice, the second copy stays.
	auto it = std::find_if(characterPieces.begin(), characterPieces.end(),
		[def](CharacterPiece* p) { return p->getCharacterPieceDef() == def; });
	if (it == characterPieces.end())
		return;
	CharacterPiece* piece = *it;
	characterPieces.erase(it);
	delete piece;
}

void CharacterElement::removeCharacterPiece(str name)
{
	removeCharacterPiece(pieceDef(name));
}

bool CharacterElement::hasCharacterPiece(str name)
{
	CharacterPieceDef* def = pieceDef(name);
	return std::any_of(characterPieces.begin(), characterPieces.end(),
		[def](CharacterPiece* p) { return p->getCharacterPieceDef() == def; });
}

void CharacterElement::setHasCharacterPiece(str name, bool has, float r, float g, float b,
	float a)
{
	if (!has) {
		removeCharacterPiece(name);
		return;
	}
	// A layer already present is left as it is, so a different colour passed here has no effect on
	// it. To recolour it this way, remove it first.
	if (hasCharacterPiece(name))
		return;
	// Only a newly made layer needs this, since the others are already playing along with the
	// body.
	matchCurrentAnimation(addCharacterPiece(name, r, g, b, a));
}

void CharacterElement::clearCharacterPieces()
{
	// The deleted pointers stay in the list until the clear below, so nothing may walk it in
	// between.
	for (CharacterPiece* p : characterPieces)
		delete p;
	characterPieces.clear();
}

void CharacterElement::updateCharacterPieces()
{
	for (CharacterPiece* p : characterPieces)
		p->update();
}

void CharacterElement::outputCharacterPieces()
{
	CharacterPieceDefs* defs = CharacterPieceDefs::instance();
	for (CharacterPiece* p : characterPieces) {
		str name = defs->getName(p->getCharacterPieceDef());
		float r, g, b, a;
		p->getColour(r, g, b, a);
		(void)name;
	}
}

// ---- nude layers ----

void CharacterElement::getNudeLayerNeeds(std::vector<ItemType*>& items, bool& needArms,
	bool& needLegs)
{
	// Everything is presumed bare until an item covers it, so an empty list or one of nulls asks
	// for both arms and legs.
	needArms = true;
	needLegs = true;
	bool pants = false;
	bool boots = false;
	for (ItemType* item : items) {
		if (!item)
			continue;
		int const kind = item->getType();
		if (kind == kItemShirt)
			needArms = false;
		else if (kind == kItemPants)
			pants = true;
		else if (kind == kItemBoots)
			boots = true;
	}
	// Legs vanish only under pants and boots together: with pants alone the leg layers stay, while
	// a shirt is enough by itself to hide the arms.
	if (pants && boots)
		needLegs = false;
}

void CharacterElement::updateCharacterNudeLayer(std::vector<ItemType*>& items)
{
	bool needArms = true;
	bool needLegs = true;
	getNudeLayerNeeds(items, needArms, needLegs);
	float const* skin = skinColour;
	for (NudeLayer const& layer : kNudeLayers) {
		// A layer that is not wanted is removed, not just left out, so putting on a shirt takes
		// away arm layers added earlier, and taking it off brings them back on the next call.
		bool has = layer.wanted == Wanted::Always || (layer.wanted == Wanted::Arms && needArms)
		        || (layer.wanted == Wanted::Legs && needLegs);
		setHasCharacterPiece(layer.name, has, skin[0], skin[1], skin[2], skin[3]);
	}
	setHasCharacterPiece(kHairLayer, true, kHairColour[0], kHairColour[1], kHairColour[2],
		kHairColour[3]);
}

// ---- dressed previews ----

void CharacterElement::getCharacterPiecesIfEquip(OvGUI::Window* w, std::vector<ItemType*>& items,
	std::vector<CharacterPiece*>& out)
{
	bool needArms = true;
	bool needLegs = true;
	getNudeLayerNeeds(items, needArms, needLegs);
	// Collected apart from out, so that the sort below orders only the new pieces and leaves
	// whatever out already held in its place.
	std::vector<CharacterPiece*> made;
	auto add = [&](CharacterPieceDef* def, float r, float g, float b, float a) {
		auto* piece = new CharacterPiece(w);
		piece->setCharacterPieceDef(def);
		piece->setColour(r, g, b, a);
		// The animation must be started before the final sort, because a piece's priority depends
		// on its frame.
		piece->play(CharacterPieceAnimTypes::kStand + CharacterPieceAnimTypes::kLeft, true, 1.0);
		piece->setPos(OvGUI::Vector2d(0, 0));
		made.push_back(piece);
	};
	float const* s = skinColour;
	auto skin = [&](char const* name) { add(pieceDef(name), s[0], s[1], s[2], s[3]); };
	if (needArms) {
		skin("nm_arm_left");
		skin("nm_arm_right");
	}
	skin("nm_torso");
	skin("nm_hand_left");
	skin("nm_hand_right");
	skin("nm_head");
	if (needLegs) {
		skin("nm_leg_left");
		skin("nm_leg_right");
	}
	add(pieceDef(kHairLayer), 1, 1, 1, 1);
	for (ItemType* item : items) {
		if (!item)
			continue;
		for (int i = 0; i < item->getNumEquippableCharPieces(); ++i) {
			EquippableCharPiece* piece = item->getEquipableCharPiece(i);
			if (piece)
				add(pieceDef(piece->name), piece->r, piece->g, piece->b, piece->a);
		}
		// A weapon adds its sheathed piece on top of its equippable ones. If the name gives no
		// definition, nothing is added.
		int const kind = item->getType();
		if (kind == kItemWeaponMelee || kind == kItemWeaponRanged) {
			if (CharacterPieceDef* sheathed = pieceDef(item->getSheathedPieceName()))
				add(sheathed, 1, 1, 1, 1);
		}
	}
	std::sort(made.begin(), made.end(), animPriorityCmp);
	// The pieces pass to the caller, who must delete them, as drawStandDown does.
	out.insert(out.end(), made.begin(), made.end());
}

void CharacterElement::drawStandDown(OvGUI::Window* w, std::vector<ItemType*>& items, int x, int y)
{
	std::vector<CharacterPiece*> layers;
	getCharacterPiecesIfEquip(w, items, layers);
	drawCharacterPieces(layers, x, y);
	for (CharacterPiece* p : layers)
		delete p;
}

void CharacterElement::drawCharacterPieces(std::vector<CharacterPiece*>& layers, int x, int y)
{
	// Painted in list order, later pieces over earlier ones, so the caller must hand them over
	// already sorted.
	for (CharacterPiece* p : layers) {
		p->setPos(OvGUI::Vector2d(x, y));
		p->draw(false, 1.0f);
	}
}

// ---- drawing ----

void CharacterElement::draw(OvGUI::Window* w)
{
	// A rider is drawn through its vehicle. drawCharacter still allows for riding, with its own
	// layer offset and no round shadow or reticle.
	if (drivingVehicle) {
		drivingVehicle->draw(w);
		return;
	}
	drawCharacter(w);
}

void CharacterElement::drawCharacter(OvGUI::Window* w)
{
	// 1. The layers' priorities change with their frames: sort only when the order broke.
	int previous = -1;
	// Equal priorities count as in order. With 1, 3, 2 the last falls below 3 and triggers one
	// sort of the whole list, after which the check stops.
	for (CharacterPiece* p : characterPieces) {
		int const priority = p->getPriority();
		if (priority < previous) {
			std::sort(characterPieces.begin(), characterPieces.end(), animPriorityCmp);
			break;
		}
		previous = priority;
	}

	// 2.
	double const offset = drivingVehicle ? drivingVehicle->getCharPieceOffsetY()
	                                     : kOnFootLayerOffsetY;
	// Without an active state the body is fully opaque. The same factor fades the shadows, so they
	// vanish together with the body.
	float const o = activeState ? float(activeState->getCharOpacity()) : 1.0f;
	int const state = getStateType();

	// 3. Ground shadow: a dead body casts a black copy of itself, the living a round one.
	if (state == kStateDead) {
		// All the shadow copies are painted before the first body layer; done layer by layer, one
		// layer's shadow would fall on the layers beneath it.
		for (CharacterPiece* p : characterPieces) {
			p->setPos(pos + OvGUI::Vector2d(kDeadShadowOffset, offset + kDeadShadowOffset));
			p->drawShadow(o);
		}
	} else if (!drivingVehicle && (!activeState || activeState->allowOwnerShadow())
	           && shadowSprite) {
		shadowSprite->setPos(pos);
		// The two factors multiply: a shadowAlpha of 0.6 on a body at half opacity gives 0.3.
		shadowSprite->setBlitColour(1, 1, 1, shadowAlpha * o);
		shadowSprite->draw();
	}

	// 4. The reticle lies under the body.
	if (!drivingVehicle && gameWindow && isPlayersTarget()) {
		if (TargetReticle* reticle = gameWindow->getTargetReticle()) {
			reticle->setColour(kReticleColour[0], kReticleColour[1], kReticleColour[2],
				kReticleColour[3]);
			reticle->setDimensions(kReticleWidth, kReticleHeight, 0);
			reticle->setNumIcons(kReticleIcons);
			reticle->setRotationalVel(kReticleRotationalVel);
			reticle->setPos(state == kStateSitting ? pos + OvGUI::Vector2d(-4, -5) : pos);
			reticle->draw(w);
		}
	}

	// 5. The body.
	bool const h = isHighlighted();
	for (CharacterPiece* p : characterPieces) {
		// Set again for each layer because the shadow pass leaves a dead body's pieces shifted by
		// 2 to the right and down.
		p->setPos(pos + OvGUI::Vector2d(0, offset));
		if (o == 1.0f)
			p->draw(h, kHighlightAmount);
		else
			p->drawWithOpacity(h, kHighlightAmount, o);
	}

	// 6. Debug outlines.
	if (DebugOverlays::instance()->getShowCollisionInfo()) {
		PolyDrawer::instance()->addPolys(intersectionPolys.get(), getPos());
		if (highlightMouseOverPolys)
			highlightMouseOverPolys->draw(this, w, false, 0, 1, 0, 0.5);
		if (outerMouseOverPolys)
			outerMouseOverPolys->draw(this, w, false, 0, 1, 0, 0.5);
		if (innerMouseOverPolys)
			innerMouseOverPolys->draw(this, w, false, 1, 1, 0, 0.5);
	}

	// 7.
	if (activeState)
		activeState->draw(w);
}

// The order of the tests matters: a chair outranks death, and death outranks a vehicle. For feet
// at 400, a dead body without a chair gives 350, while a sitter on a chair at 300 gives 301
// wherever its feet are.
double CharacterElement::getDrawPointY()
{
	// A sitter is drawn just in front of its chair, whatever height its feet are held at.
	if (StateSitting* sitting = getStateSitting(); sitting && sitting->getChair())
		return sitting->getChair()->getDrawPointY() + 1.0;
	if (isDead())
		return pos.y - kDeadDrawPointRaise;
	if (drivingVehicle)
		return drivingVehicle->getDrawPointY();
	return pos.y + intersectionMaxY;
}

bool CharacterElement::inActiveLevel()
{
	// The functional level is used because level itself is null while the character is inside a
	// door.
	Level* here = getFunctionalLevel();
	return gameWindow && here && here == gameWindow->getActiveLevel();
}

bool CharacterElement::isOnScreen()
{
	if (!inActiveLevel())
		return false;
	// inActiveLevel has already established that gameWindow is not null.
	OvGUI::Window* w = GameSession::windowOf(gameWindow);
	// An overlap test with the edges included: a character whose right extent just touches the
	// left edge still counts as on screen.
	return getExtentX2() >= w->getSpriteLeft() && getExtentX1() <= w->getSpriteRight()
	    && getExtentY2() >= w->getSpriteTop() && getExtentY1() <= w->getSpriteBottom();
}

bool CharacterElement::isAllOnScreen()
{
	if (!inActiveLevel())
		return false;
	OvGUI::Window* w = GameSession::windowOf(gameWindow);
	// Strict on all four sides, so a character that touches an edge is not wholly on screen,
	// though isOnScreen accepts it.
	return getExtentX1() > w->getSpriteLeft() && getExtentX2() < w->getSpriteRight()
	    && getExtentY1() > w->getSpriteTop() && getExtentY2() < w->getSpriteBottom();
}

bool CharacterElement::healthBarNeedsToBeShown()
{
	if (hitPoints != maxHitPoints)
		return true;
	// At full health a listed enemy can still bring up the bar. The limit itself counts: 600 shows
	// it, 601 does not.
	for (CharacterElement* enemy : enemyCharacters) {
		if (OvGUI::distanceBetweenPoints(getPos(), enemy->getPos()) <= kHealthBarEnemyDistance)
			return true;
	}
	return false;
}

// ---- fixed points ----

OvGUI::Vector2d CharacterElement::getMouthPosOffset()
{
	// Y grows downwards, so negative offsets rise from the feet. A rider's mouth is 31 higher than
	// that of someone on foot.
	return drivingVehicle ? OvGUI::Vector2d(0, -85) : OvGUI::Vector2d(0, -54);
}

OvGUI::Vector2d CharacterElement::getMouthPos()
{
	return pos + getMouthPosOffset();
}

OvGUI::Vector2d CharacterElement::getMarkerArrowPos()
{
	return getPos() + (drivingVehicle ? OvGUI::Vector2d(0, -93) : OvGUI::Vector2d(0, -64));
}

void CharacterElement::getNoBubbleRect(double& x1, double& y1, double& x2, double& y2)
{
	// The box encloses the mouth point in both cases. On foot at (200, 300) it spans 190 to 210
	// across and 237 to 280 down, with the mouth at (200, 246). A rider's box is wider and sits
	// higher.
	OvGUI::Vector2d p = getPos();
	if (drivingVehicle) {
		x1 = p.x - 15;
		y1 = p.y - 96;
		x2 = p.x + 15;
		y2 = p.y - 60;
	} else {
		x1 = p.x - 10;
		y1 = p.y - 63;
		x2 = p.x + 10;
		y2 = p.y - 20;
	}
}
