// The demo's doors of every kind on a real window with the OpenGL back end and the demo
// atlas, shut and open, each with someone in its doorway: the frame is read back and
// compared with the picture kept in tests/data/golden. Run with QM_UPDATE_GOLDEN=1 to write
// the picture anew (then look at it before keeping it).
#include "game/characters/characterelement.h"
#include "game/characters/charactermultipiece.h"
#include "game/characters/charactermultipieces.h"
#include "game/characters/characterpieceanimtypes.h"
#include "game/levels/tileelementdefs.h"
#include "game/objects/doorelement.h"
#include "game/objects/doortype.h"
#include "game/objects/doortypes.h"
#include "game/realwindow_testutil.h"
#include "render/renderer.h"
#include "toolkit/core/shapes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Someone in a doorway: the demo's dressed body, facing the way it walks through.
CharacterElement* makeVisitor(OvGUI::Window* page, char const* pose, bool flipped)
{
	auto* visitor = new CharacterElement(page);
	visitor->setHasAIScript(false);
	visitor->setSkinColour(0.96f, 0.8f, 0.68f, 1.0f);
	std::vector<ItemType*> nothing;
	visitor->updateCharacterNudeLayer(nothing);
	if (CharacterMultiPiece* outfit = CharacterMultiPieces::instance()->get("outfit_corvellin"))
		outfit->addToCharacter(visitor);
	visitor->playCharAnimType(CharacterPieceAnimTypes::instance()->getAnimTypeFromString(pose),
		flipped, 1.0);
	visitor->updateCharacterPieces();
	return visitor;
}

struct Placed {
	char const* type;
	double x, y;
	bool open;
	// The visitor's pose and whether it is mirrored; none when the doorway is empty.
	char const* pose;
	bool flipped;
};

// Back-wall and front-wall doors shut and open with a visitor, a boat's hatch, and the head
// and foot of a stair each way round.
Placed const kDoors[] = {
	{"door_back", 80, 130, false, nullptr, false},
	{"door_back", 200, 130, true, "walk_up", false},
	{"door_front", 340, 130, false, nullptr, false},
	{"door_front", 480, 130, true, "walk_down", false},
	{"gangway", 650, 170, true, "walk_left_up", false},
	{"stairs_up", 110, 420, true, "walk_left_up", true},
	{"stairs_up_left", 330, 420, true, "walk_left_up", false},
	{"stairs_down", 500, 330, true, "walk_left_down", true},
	{"stairs_down_left", 700, 330, true, "walk_left_down", false},
};

// A page over the whole screen whose sprite space is its pixels, drawing the doors.
class DoorsPage : public OvGUI::Window {
public:
	DoorsPage()
	{
		setName("doors");
		setUseVirtCoordPos(true, true);
		setUseVirtCoordDim(true, true);
		setVirtSize(1, 1);
		setSpriteLeft(0);
		setSpriteTop(0);
	}
	~DoorsPage() override
	{
		doors.clear();
		DoorTypes::deleteInstance();
		TileElementDefs::deleteInstance();
	}

	// False when a template or the hero's outfit is missing from the demo data.
	bool build()
	{
		if (!CharacterMultiPieces::instance()->get("outfit_corvellin"))
			return false;
		for (Placed const& p : kDoors) {
			DoorType* type = DoorTypes::instance()->getDoorTypeFromString(p.type);
			if (!type)
				return false;
			auto door = std::make_unique<DoorElement>(type, nullptr);
			door->setPos(OvGUI::Vector2d(p.x, p.y));
			if (p.open)
				door->openDoor();
			if (p.pose) {
				CharacterElement* visitor = makeVisitor(this, p.pose, p.flipped);
				// Halfway between where it steps in and where it ends inside.
				visitor->setPos((door->getAccessPointOut(nullptr) + door->getAccessPointIn(nullptr))
					* 0.5);
				door->addDrawCharacter(visitor);
			}
			doors.push_back(std::move(door));
		}
		return true;
	}

	void draw() override
	{
		if (!isVisible())
			return;
		OvGUI::Window::draw();
		OvGUI::Shapes::instance()->drawFillRect(0, 0, 800, 600, 0.55, 0.5, 0.42, 1);
		for (auto const& door : doors) {
			size_t const depth = TRenderer::GetInstance()->GetClipDepth();
			door->draw(this);
			clipBalanced = clipBalanced && TRenderer::GetInstance()->GetClipDepth() == depth;
		}
	}

	bool clipBalanced = true;

private:
	std::vector<std::unique_ptr<DoorElement>> doors;
};

class DoorsX11Test : public gametest::DemoPageTest<DoorsPage> {
protected:
	DoorsX11Test() : DemoPageTest("doors") {}
};

TEST_F(DoorsX11Test, EveryKindShutAndOpenWithSomeoneInsideMatchesItsPicture)
{
	ASSERT_TRUE(page->build());
	frame();
	std::vector<TColor32> pixels;
	ASSERT_NO_FATAL_FAILURE(
		gametest::DrawManagerFrame(kWidth, kHeight, TColor(0.22f, 0.30f, 0.38f, 1.0f), &pixels));
	EXPECT_TRUE(page->clipBalanced);
	goldentest::ExpectMatchesGolden("doors.png", kWidth, kHeight, pixels, 2, 40);
}

} // namespace
