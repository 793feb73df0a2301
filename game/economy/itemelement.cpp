/*
 * Lets an item type lie in a level as a pick-up. Size, outlines, texts, reticle and sparkle are
 * passed straight on from the type, while the element adds what belongs to the single item: its
 * position, its fall and a small jitter in the draw order. Sounds are chosen here from the type's
 * kind and, for plain items, from words in its name. Picking up hands the type and the place it
 * lay to the inventory.
 */
#include "game/economy/itemelement.h"

#include "game/economy/inventory.h"
#include "game/economy/itemtype.h"
#include "game/objects/soundeffect.h"
#include "game/objects/soundeffectsystem.h"
#include "toolkit/files/utils.h"

namespace {

// Matches the word anywhere in the name, so "ring" is also found in "earring". New item names pick
// their sounds this way too.
bool nameHas(str const& name, char const* word)
{
	return name.find(str(word)) != str::kNotFound;
}

// A sound that is not found is passed over in silence.
void playEffect(char const* name, float volume)
{
	if (SoundEffect* effect = SoundEffectSystem::instance()->getSoundEffect(name))
		effect->play(volume, 0.0f);
}

} // namespace

ItemElement::ItemElement(ItemType* type, GameSession* game)
	: PickUpElement(game), itemType(type), drawJitter(OvGUI::randomDouble(-0.1, 0.1))
{
}

ItemElement::~ItemElement() = default;

// This and the getters below use the type unchecked, so it must not be null and must outlive the
// element.
str ItemElement::getDebugName() { return itemType->getName(); }
double ItemElement::getAngle() { return itemType->getGroundAngle(); }
double ItemElement::getWidth() { return itemType->getGroundWidth(); }
double ItemElement::getHeight() { return itemType->getGroundHeight(); }
// The type's extents are relative to the item: a local -10 at x 100.5 gives 90.5 before it becomes
// an int.
int ItemElement::getExtentX1() { return saturated(itemType->getLocalExtentX1() + pos.x); }
int ItemElement::getExtentX2() { return saturated(itemType->getLocalExtentX2() + pos.x); }
int ItemElement::getExtentY1() { return saturated(itemType->getLocalExtentY1() + pos.y); }
int ItemElement::getExtentY2() { return saturated(itemType->getLocalExtentY2() + pos.y); }

OvGUI::ConvexPolygons* ItemElement::getInnerMouseOverPolys()
{
	return itemType->getGroundInnerMouseOverPolys();
}

OvGUI::ConvexPolygons* ItemElement::getOuterMouseOverPolys()
{
	return itemType->getGroundOuterMouseOverPolys();
}

OvGUI::ConvexPolygons* ItemElement::getHighlightMouseOverPolys()
{
	return itemType->getGroundHighlightMouseOverPolys();
}

str ItemElement::getMouseOverText() { return itemType->getDisplayName(); }

double ItemElement::getDrawPointY()
{
	// Two jitters differ by at most 0.2, so they settle only near ties and leave items further
	// apart in their true order.
	return pos.y + itemType->getGroundDrawPointY() + drawJitter;
}

str ItemElement::getDisplayName() { return itemType->getDisplayName(); }

bool ItemElement::canAutoDelete()
{
	return itemType->isDropable() && !itemType->isMission();
}

int ItemElement::getReticleWidth() { return itemType->getReticleWidth(); }
int ItemElement::getReticleHeight() { return itemType->getReticleHeight(); }
double ItemElement::getReticleAngle() { return itemType->getReticleAngle(); }
int ItemElement::getReticleNumIcons() { return itemType->getReticleNumIcons(); }
int ItemElement::getReticleOffsetX() { return itemType->getReticleOffsetX(); }
int ItemElement::getReticleOffsetY() { return itemType->getReticleOffsetY(); }
int ItemElement::getSparkleOffsetX() { return itemType->getSparkleOffsetX(); }
int ItemElement::getSparkleOffsetY() { return itemType->getSparkleOffsetY(); }

void ItemElement::getDropSound(str& name, float& volumeFactor)
{
	// The preset serves every branch that sets no name of its own, such as plain items, which
	// change only the volume.
	name = "dropitem";
	volumeFactor = 1.0f;
	str const item = itemType->getName();
	switch (itemType->getType()) {
	case kItemNormal:
		// The first match wins: ointment by its exact name, then the gem words, then puppies.
		if (item == str("ointment")) {
			name = "dropointment";
			volumeFactor = 0.49f;
		} else if (nameHas(item, "diamond") || nameHas(item, "ruby") || nameHas(item, "emerald")
			|| nameHas(item, "sapphire") || nameHas(item, "ring")) {
			name = "dropgem";
			volumeFactor = 0.16f;
		} else if (nameHas(item, "puppy")) {
			name = "dog";
			volumeFactor = 1.0f;
		} else {
			volumeFactor = 0.25f;
		}
		break;
	case kItemWeaponMelee:
		name = "dropsword";
		volumeFactor = 0.8f;
		break;
	case kItemShirt:
	case kItemTabbard:
	case kItemPants:
		name = "dropclothes";
		volumeFactor = 0.8f;
		break;
	case kItemHat:
	case kItemGloves:
	case kItemSashBelt:
	case kItemBelt:
		name = "dropclothes";
		volumeFactor = 0.64f;
		break;
	case kItemCollar:
		name = "dropclothes";
		volumeFactor = 0.49f;
		break;
	default: // firearms and boots: the preset
		break;
	}
}

void ItemElement::addToInventory(Inventory* inventory)
{
	if (!inventory)
		return;
	inventory->addItem(itemType, level, OvGUI::roundToInt(pos.x), OvGUI::roundToInt(pos.y));
}

void ItemElement::playPickUpSound()
{
	// The kind is tested as well, so a weapon or garment with the word in its name keeps the
	// ordinary sound.
	if (itemType->getType() == kItemNormal && nameHas(itemType->getName(), "puppy"))
		playEffect("dog", 1.0f);
	else
		playEffect("pickupitem", 0.25f);
}

void ItemElement::drawSubClass(OvGUI::Window* window)
{
	// Only the picture is lifted by the fall height. Extents and draw order stay with the resting
	// place.
	itemType->drawOnGround(window, pos - OvGUI::Vector2d(0, fallHeight), isHighlighted());
}
