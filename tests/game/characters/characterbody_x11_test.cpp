// Bodies drawn on a real window with the OpenGL back end, from pictures and definitions made
// here (not the game's art): a character standing and one walking in each of the eight
// facings, each with its round shadow, the target reticle under one of them and a dead body
// with its black copy. The frame is read back and compared with the picture kept in
// tests/data/golden (run with QM_UPDATE_GOLDEN=1 to write it anew, then look at it before
// keeping it).
#include "game/characters/characterelement.h"
#include "game/characters/characterpiece.h"
#include "game/characters/characterpieceanimtypes.h"
#include "game/characters/characterpiecedef.h"
#include "game/characters/statemessages.h"
#include "game/realwindow_testutil.h"
#include "game/levels/targetreticle.h"
#include "game/session/gamewindow.h"
#include "render/texture.h"
#include "files/file.h"
#include "toolkit/pictures/animation.h"
#include "toolkit/pictures/animationdef.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The reticle and the player's target of a game window that is never started.
namespace {
struct TestFileTag;
} // namespace
template <>
struct GameWindowTestAccessFor<TestFileTag> {
	static void aim(GameWindow& g, Element* target)
	{
		g.targetReticle = std::make_unique<TargetReticle>();
		g.playersTarget = target;
	}
	static void stop(GameWindow& g)
	{
		g.targetReticle.reset();
		g.playersTarget = nullptr;
	}
};
using GameWindowTestAccess = GameWindowTestAccessFor<TestFileTag>;

namespace {

using OvGUI::Vector2d;
using Types = CharacterPieceAnimTypes;

// The fixture's atlas: per drawn direction (down, left, left_down, left_up, up) a torso of
// 16 x 24 with a dark mark on the side it faces, a head of 12 x 12, legs together and apart
// (16 x 14), then the shadow, the reticle icon and a body lying down.
constexpr int kAtlas = 128;
char const kMapsXml[] = R"(<imagemaps>
  <imagemap name="bodyfixture" width="128" height="128">
    <cell name="fx_torso_0" x1="0" y1="0" x2="16" y2="24"/>
    <cell name="fx_torso_1" x1="16" y1="0" x2="32" y2="24"/>
    <cell name="fx_torso_2" x1="32" y1="0" x2="48" y2="24"/>
    <cell name="fx_torso_3" x1="48" y1="0" x2="64" y2="24"/>
    <cell name="fx_torso_4" x1="64" y1="0" x2="80" y2="24"/>
    <cell name="fx_head" x1="80" y1="0" x2="92" y2="12"/>
    <cell name="fx_legs_together" x1="0" y1="32" x2="16" y2="46"/>
    <cell name="fx_legs_apart" x1="16" y1="32" x2="32" y2="46"/>
    <cell name="character_shadow" x1="32" y1="32" x2="64" y2="44"/>
    <cell name="target" x1="64" y1="32" x2="70" y2="38"/>
    <cell name="fx_lying" x1="0" y1="64" x2="40" y2="80"/>
  </imagemap>
</imagemaps>
)";

void fill(TColor32* px, uint32_t pitch, int x1, int y1, int x2, int y2, TColor32 c)
{
	for (int y = y1; y < y2; ++y)
		for (int x = x1; x < x2; ++x)
			px[size_t(y) * pitch + size_t(x)] = c;
}

std::shared_ptr<TTexture> makeAtlas()
{
	auto tex = TTexture::Create(kAtlas, kAtlas, true);
	TColor32* px = nullptr;
	uint32_t pitch = 0;
	if (!tex->Lock(&px, &pitch))
		return nullptr;
	fill(px, pitch, 0, 0, kAtlas, kAtlas, TColor32(0, 0, 0, 0));
	TColor32 const white(255, 255, 255, 255);
	TColor32 const mark(40, 40, 40, 255);
	// The mark of each drawn direction: down, left, left-down, left-up, up.
	struct Mark {
		int x1, y1, x2, y2;
	};
	Mark const marks[5] = {{5, 18, 11, 24}, {0, 8, 5, 16}, {0, 18, 6, 24}, {0, 0, 6, 6}, {5, 0, 11, 6}};
	for (int d = 0; d < 5; ++d) {
		fill(px, pitch, 16 * d, 0, 16 * d + 16, 24, white);
		fill(px, pitch, 16 * d + marks[d].x1, marks[d].y1, 16 * d + marks[d].x2, marks[d].y2, mark);
	}
	fill(px, pitch, 80, 0, 92, 12, white);
	fill(px, pitch, 3, 32, 13, 46, white);
	fill(px, pitch, 16, 32, 21, 46, white);
	fill(px, pitch, 27, 32, 32, 46, white);
	// An elliptic shadow.
	for (int y = 0; y < 12; ++y)
		for (int x = 0; x < 32; ++x) {
			double dx = (x + 0.5 - 16) / 16, dy = (y + 0.5 - 6) / 6;
			if (dx * dx + dy * dy <= 1)
				px[size_t(32 + y) * pitch + size_t(32 + x)] = TColor32(0, 0, 0, 255);
		}
	fill(px, pitch, 64, 32, 70, 38, white);
	fill(px, pitch, 0, 64, 40, 80, white);
	fill(px, pitch, 30, 66, 38, 78, mark);
	tex->Unlock();
	return tex;
}

// A page over the whole screen whose sprite space is its pixels, drawing its characters.
class BodyPage : public OvGUI::Window {
public:
	BodyPage()
	{
		setName("bodies");
		setUseVirtCoordPos(true, true);
		setUseVirtCoordDim(true, true);
		setVirtSize(1, 1);
		setSpriteLeft(0);
		setSpriteTop(0);
	}
	void draw() override
	{
		if (!isVisible())
			return;
		OvGUI::Window::draw();
		for (CharacterElement* c : characters)
			c->drawCharacter(this);
	}
	std::vector<CharacterElement*> characters;
};

class CharacterBodyX11Test : public gametest::DemoPageTest<BodyPage> {
protected:
	CharacterBodyX11Test() : DemoPageTest("bodies") {}

	void TearDown() override
	{
		if (page)
			page->characters.clear();
		characters.clear();
		if (game) {
			GameWindowTestAccess::stop(*game);
			game.reset();
		}
		StateMessages::deleteInstance();
		defs.clear();
		anims.clear();
		TFile::AddMemoryFile("bodyfixture.xml", nullptr, 0);
		DemoPageTest::TearDown();
	}

	// The definitions of the three pieces: legs (priority 10), torso (20) and head (30), each
	// type of standing, walking and dying.
	void makeDefinitions()
	{
		OvGUI::ImageMaps* maps = OvGUI::ImageMaps::instance();
		auto cell = [&](std::string const& name) { return maps->getCell(str(name.c_str())); };
		auto def = [&](int priority, bool loop, std::vector<std::string> const& cells, int oy = 0) {
			auto a = std::make_unique<OvGUI::AnimationDef>();
			a->setLooping(loop);
			a->setPriority(priority);
			a->setTime(1.0);
			for (std::string const& c : cells)
				a->addFrame(cell(c), 1.0, false, false, 0, oy, 0.0f, 1.0f, false, -1);
			a->normalizeTimes();
			anims.push_back(std::move(a));
			return anims.back().get();
		};
		for (int i = 0; i < 3; ++i)
			defs.push_back(std::make_unique<CharacterPieceDef>());
		CharacterPieceDef* legs = defs[0].get();
		CharacterPieceDef* torso = defs[1].get();
		CharacterPieceDef* head = defs[2].get();
		for (int d = 0; d < 5; ++d) {
			std::string const t = "fx_torso_" + std::to_string(d);
			// Legs below the torso, the head above it, overlapping a little.
			legs->setAnimationDef(Types::kStand + d, def(10, true, {"fx_legs_together"}, 16));
			legs->setAnimationDef(Types::kWalk + d,
				def(10, true, {"fx_legs_apart", "fx_legs_together"}, 16));
			torso->setAnimationDef(Types::kStand + d, def(20, true, {t}));
			torso->setAnimationDef(Types::kWalk + d, def(20, true, {t}));
			head->setAnimationDef(Types::kStand + d, def(30, true, {"fx_head"}, -16));
			head->setAnimationDef(Types::kWalk + d, def(30, true, {"fx_head"}, -16));
		}
		torso->setAnimationDef(Types::kDieLeftDown, def(20, false, {"fx_lying"}));
	}

	CharacterElement* character(Vector2d at)
	{
		auto c = std::make_unique<CharacterElement>(page);
		c->setHasAIScript(false);
		c->setGameWindow(game.get());
		c->setPos(at);
		CharacterPiece* legs = c->addCharacterPiece(defs[0].get(), 0.25f, 0.3f, 0.6f, 1);
		(void)legs;
		c->addCharacterPiece(defs[2].get(), 0.95f, 0.8f, 0.65f, 1);
		c->addCharacterPiece(defs[1].get(), 0.8f, 0.2f, 0.2f, 1);
		characters.push_back(std::move(c));
		page->characters.push_back(characters.back().get());
		return characters.back().get();
	}

	std::vector<std::unique_ptr<OvGUI::AnimationDef>> anims;
	std::vector<std::unique_ptr<CharacterPieceDef>> defs;
	std::vector<std::unique_ptr<CharacterElement>> characters;
	std::unique_ptr<GameWindow> game;
};

TEST_F(CharacterBodyX11Test, StandingWalkingAndDeadBodiesMatchTheirPicture)
{
	TFile::AddMemoryFile("bodyfixture.xml", kMapsXml, uint32_t(std::strlen(kMapsXml)));
	OvGUI::ImageMaps* maps = OvGUI::ImageMaps::instance();
	ASSERT_TRUE(maps->readXML("bodyfixture.xml"));
	std::shared_ptr<TTexture> atlas = makeAtlas();
	ASSERT_TRUE(atlas);
	maps->get("bodyfixture")->setPictureTexture(atlas);
	makeDefinitions();
	game = std::make_unique<GameWindow>();
	frame();

	// Top row standing, second row walking, facing 0 to 7 from the left.
	std::vector<CharacterElement*> walkers;
	CharacterElement* target = nullptr;
	for (int f = 0; f < 8; ++f) {
		CharacterElement* s = character(Vector2d(60 + 95 * f, 180));
		s->setFacingDirection(f);
		s->playStandAnimation();
		if (f == 2)
			target = s;
		CharacterElement* w = character(Vector2d(60 + 95 * f, 360));
		Vector2d dir(0, 0);
		dir.setPolar(1, -45.0 * f);
		w->playWalkAnimation(dir);
		EXPECT_EQ(w->getFacingDirection(), f);
		walkers.push_back(w);
	}
	CharacterElement* dead = character(Vector2d(400, 520));
	dead->setFacingDirection(3);
	dead->setDead();
	StateMessages::instance()->processMessages();
	ASSERT_TRUE(dead->isDead());
	GameWindowTestAccess::aim(*game, target);

	// 0.3 s into the walk: the legs apart.
	for (int i = 0; i < 20; ++i) {
		frame();
		for (CharacterElement* c : page->characters)
			c->updateCharacterPieces();
	}
	EXPECT_EQ(walkers[0]->getCharacterPieces()[0]->getAnimation()->getFrameNum(), 0);

	std::vector<TColor32> pixels;
	ASSERT_NO_FATAL_FAILURE(
		gametest::DrawManagerFrame(kWidth, kHeight, TColor(0.45f, 0.6f, 0.4f, 1.0f), &pixels));
	goldentest::ExpectMatchesGolden("characterbodies.png", kWidth, kHeight, pixels, 2, 40);
}

} // namespace
