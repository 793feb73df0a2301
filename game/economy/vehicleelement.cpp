#include "game/economy/vehicleelement.h"

#include <algorithm>
#include <cmath>

#include "game/characters/characterelement.h"
#include "game/levels/elementengine.h"
#include "game/levels/intersectedelements.h"
#include "game/levels/level.h"
#include "game/levels/quadtree.h"
#include "game/levels/gamesession.h"
#include "game/levels/elementmarker.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/core/window.h"

namespace {

// The facing code of a direction, as characters count them: 0 right, 1 down-right, 2 down
// ... 7 up-right, in screen terms (y grows downwards).
int directionFromVector(OvGUI::Vector2d v)
{
	double angle = std::atan2(-v.y, v.x) * 57.29577951307855;
	if (angle < 0)
		angle += 360.0;
	return CharacterElement::facingOfAngle(angle);
}

} // namespace

VehicleElement::VehicleElement(GameSession* game)
	: game(game), diameter(std::sqrt(30.0 * 30.0 + 80.0 * 80.0))
{
}

VehicleElement::~VehicleElement()
{
	// Taken out of the list before each marker is told, so its own clean-up finds nothing.
	while (!missionMarkers.empty()) {
		ElementMarker* marker = missionMarkers.back();
		missionMarkers.pop_back();
		marker->elementGone(this);
	}
	removeCharacterReferencesToSelf();
}

void VehicleElement::addMissionMarker(ElementMarker* marker)
{
	if (marker && std::find(missionMarkers.begin(), missionMarkers.end(), marker) ==
		missionMarkers.end())
		missionMarkers.push_back(marker);
}

void VehicleElement::removeMissionMarker(ElementMarker* marker)
{
	missionMarkers.remove(marker);
}

void VehicleElement::setPos(OvGUI::Vector2d p)
{
	if (p.x == pos.x && p.y == pos.y)
		return;
	pos = p;
	putInRightQuad();
}

double VehicleElement::getBiggerDim()
{
	return std::max(getHeight(), getWidth());
}

void VehicleElement::intersectAndAddToList(Element* other, std::list<IntersectedElements*>& out)
{
	if (!other)
		return;
	switch (other->getElementType()) {
	case kElementTile:
	case kElementClickObject:
	case kElementChair:
	case kElementVehicle: {
		OvGUI::Vector2d push(0, 0);
		if (checkIntersection(other, push))
			out.push_back(new IntersectedElements(this, other, push));
		break;
	}
	case kElementCharacter:
		// The character decides (never for its own vehicle) and reacts.
		static_cast<CharacterElement*>(other)->intersectAndAddToList(this, out);
		break;
	default:
		break;
	}
}

void VehicleElement::doReaction(Element* other, OvGUI::Vector2d push)
{
	if (!other)
		return;
	switch (other->getElementType()) {
	case kElementTile:
	case kElementClickObject:
	case kElementChair:
		setPos(getPos() + push);
		messageTileCollision();
		break;
	case kElementVehicle: {
		OvGUI::Vector2d half = push;
		half *= 0.5;
		other->setPos(other->getPos() - half);
		setPos(getPos() + half);
		break;
	}
	default:
		break;
	}
}

bool VehicleElement::isHighlightable()
{
	return game && game->freezeAllowHighlightElement(this);
}

bool VehicleElement::isPlayersTarget()
{
	return game && game->getPlayersTargetElement() == this;
}

bool VehicleElement::isHighlighted()
{
	return game && game->getHighlightedElement() == this;
}

void VehicleElement::removeCharacterReferencesToSelf()
{
	// Each character's walk lets go through removeReferencedByCharacter, which shrinks the
	// list; a character that does not remove itself is dropped here so that the loop ends.
	while (!referencingCharacters.empty()) {
		CharacterElement* c = referencingCharacters.back();
		c->removeAllReferencesForVehicle(this);
		if (!referencingCharacters.empty() && referencingCharacters.back() == c)
			referencingCharacters.pop_back();
	}
	if (game)
		game->removeAllReferencesForVehicle(this);
}

void VehicleElement::setLevel(Level* l, OvGUI::Vector2d position)
{
	if (l == level) {
		setPos(position);
		return;
	}
	setLevel(l);
	pos = position;
	ElementEngine::leaveQuadtree(this);
	// A level without the vehicles' layer (a damaged level file) refuses it (the engine logs
	// that); the vehicle then stands in no level, so that its manager still owns it.
	if (l && !(l->getElementEngine() && l->getElementEngine()->addElement(this, kLayer)))
		setLevel(nullptr);
}

void VehicleElement::faceDirection(OvGUI::Vector2d v)
{
	setFacingDirection(directionFromVector(v));
}

void VehicleElement::addReferencedByCharacter(CharacterElement* c)
{
	referencingCharacters.push_back(c);
}

void VehicleElement::removeReferencedByCharacter(CharacterElement* c)
{
	auto it = std::find(referencingCharacters.begin(), referencingCharacters.end(), c);
	if (it != referencingCharacters.end())
		referencingCharacters.erase(it);
}

void VehicleElement::drawDisplayName(OvGUI::Window* window)
{
	OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(0);
	if (!window || !font)
		return;
	int x = window->spriteToScreenX(pos.x);
	int y = window->spriteToScreenY(getPos().y - 20);
	font->setColour(1, 1, 1, 0.8);
	font->drawStringCentered(getDisplayName(), x, x, y);
}
