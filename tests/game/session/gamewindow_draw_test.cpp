// The game window's drawing and HUD in a session over the demo data, read back through the
// recording renderer: the order of what a frame draws, the background picture's place and
// black surround, the title picture's opacity, the HUD pieces that follow the player, and
// background names that try to leave the graphics folder.
#include "game/session/session_testutil.h"

#include "files/file.h"
#include "game/characters/characterelement.h"
#include "game/characters/weapon.h"
#include "game/economy/itemtypes.h"
#include "game/economy/vehiclemanager.h"
#include "game/session/weapontoggle.h"
#include "toolkit/widgets/graphicbutton.h"
#include "game/objects/particleengine.h"
#include "game/objects/polydrawer.h"
#include "game/story/mouseovertag.h"
#include "game/characters/camera.h"
#include "game/story/colourfader.h"
#include "support/logexpect.h"
#include "toolkit/pictures/chunkedimage.h"
#include "toolkit/files/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Rec = TRecordingRenderer;

// One draw call of a frame: the file of the texture it used (empty for none) and its first
// vertex.
struct Drawn {
	std::string texture;
	TTransformedLitVert first;
	float minX = 0;
	float minY = 0;
};

class GameWindowDrawTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		sessiontest::DemoSessionTest::SetUp();
		if (HasFatalFailure())
			return;
		// Pictures of the test's own below the graphics folder.
		pictures = prefs / "pictures";
		fs::create_directories(pictures);
	}

	// A chunked picture of the declared size in the test's graphics folder, its one chunk file
	// named chunkFile (a chunk of the demo title picture unless told otherwise).
	void writePicture(std::string const& name, int width, int height,
		std::string const& chunkFile = "demotitle_3")
	{
		std::ofstream(pictures / (name + ".xml"))
			<< "<chunkedimage width=\"" << width << "\" height=\"" << height << "\">\n"
			<< "  <file name=\"" << chunkFile << "\">\n"
			<< "    <chunk srcX1=\"0\" srcY1=\"0\" srcX2=\"288\" srcY2=\"88\" dstX=\"0\" dstY=\"0\"/>\n"
			<< "  </file>\n</chunkedimage>\n";
		TFile::ScanFolderForResources(pictures.c_str(), "graphics/");
	}

	// Every draw call of one drawing of the game window.
	std::vector<Drawn> drawFrame()
	{
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		mRecorder->Clear();
		game->draw();
		std::vector<Drawn> out;
		std::string texture;
		for (Rec::TRecord const& r : mRecorder->GetRecords()) {
			if (r.mKind == Rec::kTexture)
				texture = r.mTexture ? r.mName.c_str() : "";
			if (r.mKind != Rec::kDrawVertices || r.mVertices.empty())
				continue;
			Drawn d;
			d.texture = r.mTexture ? texture : "";
			d.first = r.mVertices.front();
			d.minX = d.minY = 1e9f;
			for (TTransformedLitVert const& v : r.mVertices) {
				d.minX = std::min(d.minX, v.mPos.x);
				d.minY = std::min(d.minY, v.mPos.y);
			}
			out.push_back(d);
		}
		TRenderer::GetInstance()->End2d();
		TRenderer::GetInstance()->EndDraw(true);
		return out;
	}

	static bool uses(Drawn const& d, char const* file)
	{
		return d.texture.find(file) != std::string::npos;
	}
	static bool untextured(Drawn const& d, int r, int g, int b)
	{
		return d.texture.empty() && d.first.mDiffuse.Red() == r &&
			d.first.mDiffuse.Green() == g && d.first.mDiffuse.Blue() == b;
	}
	// Untextured, within 1 of that colour.
	static bool near(Drawn const& d, int r, int g, int b)
	{
		return d.texture.empty() && std::abs(d.first.mDiffuse.Red() - r) <= 1 &&
			std::abs(d.first.mDiffuse.Green() - g) <= 1 &&
			std::abs(d.first.mDiffuse.Blue() - b) <= 1;
	}

	fs::path pictures;
};

// A frame with something to draw at every step the demo session can show: a background
// smaller than the screen, smoke in both particle engines, a script rectangle, the HUD, the
// quick information tag (its parchment back), the title and the colour fader. Consecutive
// calls of one step are one entry.
TEST_F(GameWindowDrawTest, AFrameDrawsItsStepsInOrderAndTheFaderCoversAll)
{
	game->init("", "");
	// The view where a new game starts, among the level's pictures.
	game->getCamera()->setCameraTo(GameWindow::kNewGameX, GameWindow::kNewGameY);
	writePicture("smallpicture", 288, 88);
	game->showChunkedBackground("smallpicture");
	game->setQuickInfoTag("x");
	Frame();
	OvGUI::Random::instance()->seed(7);
	OvGUI::Vector2d const centre(
		(game->getSpriteLeft() + game->getSpriteRight()) / 2.0,
		(game->getSpriteTop() + game->getSpriteBottom()) / 2.0);
	game->getParticleEngine()->createCannonParticles(centre.x, centre.y, false);
	game->getParticleEngineOnTop()->createCannonParticles(centre.x, centre.y, false);
	PolyDrawer::instance()->addRect(centre.x - 5, centre.y - 5, centre.x + 5, centre.y + 5, 0.8f,
		0.2f, 0.4f, 1.0f);
	game->getMouseOverTag()->setDesiredScreenPos(OvGUI::Vector2d(400, 100));
	game->setTitleOpacity(0.5);
	game->getColourFader()->setColour(0.2f, 0.4f, 0.6f, 1.0f);
	game->getColourFader()->setFadeFull();

	// Each step by what only it draws; the level by its tile and object pictures. What
	// is drawn without a picture in other colours (the level's markers, the HUD's counts)
	// is left out.
	struct Step {
		char const* name;
		std::function<bool(Drawn const&)> is;
	};
	std::vector<std::string> order;
	// Black drawn later belongs to the level's characters (their stand-ins' marks).
	std::vector<Step> const steps = {
		{"black surround",
			[&order](Drawn const& d) { return order.empty() && untextured(d, 0, 0, 0); }},
		{"background", [](Drawn const& d) { return uses(d, "demotitle_"); }},
		{"level", [](Drawn const& d) { return uses(d, "graphics/demo_"); }},
		{"particles", [](Drawn const& d) { return uses(d, "particles"); }},
		{"script rectangle", [](Drawn const& d) { return untextured(d, 204, 51, 102); }},
		{"tag", [](Drawn const& d) { return near(d, 198, 191, 167); }},
		{"HUD", [](Drawn const& d) { return uses(d, "graphics/gui"); }},
		{"title", [](Drawn const& d) { return uses(d, "sabrenautstitle_"); }},
		{"fader", [](Drawn const& d) { return untextured(d, 51, 102, 153); }},
	};
	for (Drawn const& d : drawFrame()) {
		for (Step const& s : steps) {
			if (!s.is(d))
				continue;
			if (order.empty() || order.back() != s.name)
				order.push_back(s.name);
			break;
		}
	}
	std::vector<std::string> const expected = {"black surround", "background", "level",
		"particles", "script rectangle", "HUD", "tag", "title", "particles", "fader"};
	EXPECT_EQ(order, expected);
}

TEST_F(GameWindowDrawTest, TheBackgroundIsCentredAndSurroundedWithBlackWhenSmaller)
{
	game->init("", "");
	Frame();
	struct Case {
		int width, height;
		bool fill;
		int x, y;
	};
	for (Case c : {Case{800, 600, false, 0, 0}, Case{1024, 700, false, -112, -50},
		     Case{288, 88, true, 256, 256}, Case{900, 500, true, -50, 50},
		     Case{700, 640, true, 50, -20}}) {
		SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
		std::string const name = "picture" + std::to_string(c.width) + "x" +
			std::to_string(c.height);
		writePicture(name, c.width, c.height);
		game->showChunkedBackground(name.c_str());
		ASSERT_NE(game->getChunkedBackground(), nullptr);
		std::vector<Drawn> const drawn = drawFrame();
		ASSERT_FALSE(drawn.empty());
		size_t at = 0;
		if (c.fill) {
			EXPECT_TRUE(untextured(drawn[0], 0, 0, 0));
			EXPECT_EQ(drawn[0].minX, 0);
			EXPECT_EQ(drawn[0].minY, 0);
			at = 1;
		}
		ASSERT_GT(drawn.size(), at);
		EXPECT_TRUE(uses(drawn[at], "demotitle_3")) << drawn[at].texture;
		EXPECT_EQ(drawn[at].minX, c.x);
		EXPECT_EQ(drawn[at].minY, c.y);
	}
	game->hideChunkedBackground();
	EXPECT_EQ(game->getChunkedBackground(), nullptr);
	for (Drawn const& d : drawFrame())
		EXPECT_FALSE(uses(d, "demotitle_")) << "hidden, no background is drawn";
}

TEST_F(GameWindowDrawTest, TheTitleShowsAboveAHundredthOfOpacity)
{
	game->init("", "");
	Frame();
	EXPECT_EQ(game->getTitleOpacity(), 0) << "a session starts without the title";
	struct Case {
		double set, stored;
		bool drawn;
	};
	for (Case c : {Case{0.01, 0.01, false}, Case{0.011, 0.011, true}, Case{5, 1, true},
		     Case{-2, 0, false}}) {
		SCOPED_TRACE(c.set);
		game->setTitleOpacity(c.set);
		EXPECT_DOUBLE_EQ(game->getTitleOpacity(), c.stored);
		int title = 0;
		for (Drawn const& d : drawFrame()) {
			if (!uses(d, "sabrenautstitle_"))
				continue;
			++title;
			// The title is 800 x 600, raised by 50 on the 800 x 600 screen.
			if (title == 1) {
				EXPECT_EQ(d.minX, 0);
				EXPECT_EQ(d.minY, -50);
				EXPECT_NEAR(d.first.mDiffuse.Alpha(), 255 * c.stored, 1);
			}
		}
		EXPECT_EQ(title > 0, c.drawn);
	}
}

// The frame update shows the dismount button only while the player drives, and the weapon
// toggle only while the player carries a ranged weapon and no script hides it.
TEST_F(GameWindowDrawTest, TheDismountButtonAndTheWeaponToggleFollowThePlayer)
{
	game->init("", "");
	CharacterElement* player = game->getPlayerCharacter();
	ASSERT_NE(player, nullptr);
	VehicleElement* horse = game->getVehicleManager()->get("horse7");
	ItemType* pistol = ItemTypes::instance()->getItemTypeFromString("pistol_flintlock_1");
	ASSERT_NE(horse, nullptr);
	ASSERT_NE(pistol, nullptr);
	struct Case {
		char const* name;
		bool driving, ranged, hiddenByScript;
		bool dismount, toggle;
	};
	for (Case c : {Case{"on foot", false, false, false, false, false},
		     Case{"driving", true, false, false, true, false},
		     Case{"with a pistol", false, true, false, false, true},
		     Case{"with a pistol hidden by a script", false, true, true, false, false},
		     Case{"driving with a pistol", true, true, false, true, true},
		     Case{"on foot again", false, false, false, false, false}}) {
		SCOPED_TRACE(c.name);
		player->setDrivingVehicle(c.driving ? horse : nullptr);
		if (c.ranged && !player->getRangedWeapon())
			player->takeRangedWeapon(new Weapon(player, pistol, Weapon::kRangedKind));
		else if (!c.ranged)
			player->removeRangedWeapon();
		game->setWeaponToggleOverrideNotVisible(c.hiddenByScript);
		Frame();
		EXPECT_EQ(game->getDismountButton()->isVisible(), c.dismount);
		EXPECT_EQ(game->getWeaponToggle()->isVisible(), c.toggle);
	}
}

// The weapon toggle in the screen's bottom-right corner draws its buttons and the bar under
// them inside its own rectangle, which keeps clear of the screen's edges: the edge cuts
// nothing of it.
TEST_F(GameWindowDrawTest, TheWeaponToggleDrawsInsideItsCorner)
{
	game->init("", "");
	Frame();
	WeaponToggle* toggle = game->getWeaponToggle();
	ASSERT_TRUE(toggle->isVisible()) << "a new game's hero carries a pistol";
	int const left = toggle->getAbsPixPosX();
	int const top = toggle->getAbsPixPosY();
	int const right = left + toggle->getPixWidth();
	int const bottom = top + toggle->getPixHeight();
	ASSERT_LT(right, Options::instance()->getWidth());
	ASSERT_LT(bottom, Options::instance()->getHeight());
	TRenderer::GetInstance()->BeginDraw(false);
	TRenderer::GetInstance()->Begin2d();
	mRecorder->Clear();
	toggle->draw();
	int draws = 0;
	for (Rec::TRecord const& r : mRecorder->GetRecords()) {
		if (r.mKind != Rec::kDrawVertices)
			continue;
		++draws;
		for (TTransformedLitVert const& v : r.mVertices) {
			EXPECT_GE(v.mPos.x, left);
			EXPECT_LE(v.mPos.x, right);
			EXPECT_GE(v.mPos.y, top);
			EXPECT_LE(v.mPos.y, bottom);
		}
	}
	TRenderer::GetInstance()->End2d();
	TRenderer::GetInstance()->EndDraw(true);
	EXPECT_GE(draws, 3) << "the bar and the two buttons";
}

// Background names are looked up below the graphics folder through the file layer, and so
// are the chunk files a picture names: a name that climbs out of the folder or starts from
// the root finds nothing, although the file it points at exists.
TEST_F(GameWindowDrawTest, ABackgroundCannotComeFromOutsideTheGraphicsFolder)
{
	game->init("", "");
	Frame();
	std::string const graphics =
		(fs::path(QM_SOURCE_DIR) / "data" / "assets" / "graphics").string();
	ASSERT_TRUE(fs::exists(graphics + "/sabrenautstitle.xml"));
	for (std::string name : {std::string("../graphics/sabrenautstitle"),
		     std::string("subfolder/../sabrenautstitle"), graphics + "/sabrenautstitle",
		     std::string("nosuchpicture")}) {
		SCOPED_TRACE(name);
		game->showChunkedBackground("sabrenautstitle");
		ASSERT_NE(game->getChunkedBackground(), nullptr) << "a plain name shows";
		{
			TExpectLogErrors expected("showChunkedBackground", 1);
			game->showChunkedBackground(name.c_str());
		}
		EXPECT_EQ(game->getChunkedBackground(), nullptr) << "the old picture goes all the same";
	}

	// A picture of the folder whose chunk files lie outside it draws nothing of them.
	for (std::string chunk : {std::string("../graphics/demotitle_3"),
		     graphics + "/demotitle_3"}) {
		SCOPED_TRACE(chunk);
		writePicture("escaping", 800, 600, chunk);
		{
			TExpectLogErrors expected("ImageMap: no picture for graphics/", 1);
			game->showChunkedBackground("escaping");
		}
		for (Drawn const& d : drawFrame())
			EXPECT_FALSE(uses(d, "demotitle_3")) << d.texture;
	}
}

} // namespace
