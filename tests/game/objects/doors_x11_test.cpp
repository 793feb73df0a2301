// The demo's doors of every kind on a real window with the OpenGL back end and the demo
// atlas, shut and open, each with someone in its doorway: the frame is read back and
// compared with the picture kept in tests/data/golden. Run with QM_UPDATE_GOLDEN=1 to write
// the picture anew (then look at it before keeping it).
#include "game/characters/characterelement.h"
#include "game/levels/tileelementdefs.h"
#include "game/objects/doorelement.h"
#include "game/objects/doortype.h"
#include "game/objects/doortypes.h"
#include "game/realwindow_testutil.h"
#include "render/renderer.h"
#include "toolkit/shapes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Someone in a doorway: a red body with a pale head standing on its position.
class Visitor : public CharacterElement {
public:
	Visitor() : CharacterElement(nullptr) {}
	double getDrawPointY() override { return getPos().y; }
	void draw(OvGUI::Window* window) override
	{
		OvGUI::Vector2d const p = getPos();
		OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
		shapes->drawFillRectSprite(window, p.x - 9, p.y - 44, p.x + 9, p.y, 0.75, 0.2, 0.15, 1);
		shapes->drawFillRectSprite(window, p.x - 6, p.y - 58, p.x + 6, p.y - 44, 0.95, 0.8, 0.65,
			1);
	}
};

struct Placed {
	char const* type;
	double x, y;
	bool open;
	bool visitor;
};

// Back-wall and front-wall doors shut and open with a visitor, a boat's hatch, and the head
// and foot of a stair each way round.
Placed const kDoors[] = {
	{"door_back", 80, 130, false, false},
	{"door_back", 200, 130, true, true},
	{"door_front", 340, 130, false, false},
	{"door_front", 480, 130, true, true},
	{"gangway", 650, 170, true, true},
	{"stairs_up", 110, 420, true, true},
	{"stairs_up_left", 330, 420, true, true},
	{"stairs_down", 500, 330, true, true},
	{"stairs_down_left", 700, 330, true, true},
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

	// False when a template is missing from the demo data.
	bool build()
	{
		for (Placed const& p : kDoors) {
			DoorType* type = DoorTypes::instance()->getDoorTypeFromString(p.type);
			if (!type)
				return false;
			auto door = std::make_unique<DoorElement>(type, nullptr);
			door->setPos(OvGUI::Vector2d(p.x, p.y));
			if (p.open)
				door->openDoor();
			if (p.visitor) {
				auto* visitor = new Visitor;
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
