#pragma once

// Fixture of the horse tests: the body fixture (recording renderer, body cells and every
// animation type for the rider's pieces "torso", "head" and "arm") with the nine horse pieces
// on cells of their own width, each playing its twenty horse types at a fixed priority, the
// three shadow cells, ground tiles, the effects heard through the sound system's listener, a
// game window assembled without init (camera, character manager, reticle, the active level
// "town" of seven layers), and a stub pathfinder that walks straight to the end.

#include "game/characters/body_testutil.h"

#include "game/characters/charactermanager.h"
#include "game/characters/pathfinder.h"
#include "game/economy/horseelement.h"
#include "game/economy/horseelementbehind.h"
#include "game/economy/itemtypes.h"
#include "game/levels/tileelement.h"
#include "game/levels/tileelementdefs.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/tsoundhelper.h"
#include "game/levels/targetreticle.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "support/logexpect.h"
#include "toolkit/core/eggtimers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The parts of a session a horse reaches.
namespace {
struct TestFileTag;
} // namespace
template <>
struct GameWindowTestAccessFor<TestFileTag> {
	static void start(GameWindow& g, Level* active)
	{
		g.camera = std::make_unique<Camera>(&g);
		g.characterManager = std::make_unique<CharacterManager>(&g);
		g.targetReticle = std::make_unique<TargetReticle>();
		g.activeLevel = active;
	}
	static void aimAt(GameWindow& g, Element* highlighted, Element* target)
	{
		g.highlightedElement = highlighted;
		g.playersTarget = target;
	}
	static void stop(GameWindow& g)
	{
		aimAt(g, nullptr, nullptr);
		g.activeLevel = nullptr;
		g.characterManager.reset();
		g.targetReticle.reset();
		g.camera.reset();
	}
};
using GameWindowTestAccess = GameWindowTestAccessFor<TestFileTag>;

namespace horsetest {

using OvGUI::Vector2d;

// A path straight to the end: the end is the next point until the walker stands on it.
class StubPathfinder : public Pathfinder {
public:
	StubPathfinder(ElementEngine* engine, int quality) : Pathfinder(engine, quality)
	{
		made.push_back(this);
		++count;
	}
	~StubPathfinder() override
	{
		for (auto& p : made)
			if (p == this)
				p = nullptr;
	}
	void findPath(Vector2d from, Vector2d to, OvGUI::ConvexPolygons*) override
	{
		start = from;
		end = to;
	}
	bool getNextPos(Vector2d current, Vector2d& next, OvGUI::ConvexPolygons*) override
	{
		next = current.roughlyEqual(end, 0.01) ? current : end;
		return current.roughlyEqual(end, 0.01);
	}
	bool getCouldntGetToTermNodes() override { return unreachable; }
	void messageTileCollision() override { ++collisions; }

	Vector2d getStart() const { return start; }
	Vector2d getTarget() const { return end; }
	int collisions = 0;

	// Every stub made (null once deleted), and whether searches fail to reach their end.
	static inline std::vector<StubPathfinder*> made;
	static inline int count = 0;
	static inline bool unreachable = false;
};

inline Pathfinder* MakeStub(ElementEngine* engine, int quality)
{
	return new StubPathfinder(engine, quality);
}

// The horse pieces, each on a cell of its own width (30 + 4 k) and at one priority in every
// horse type: the far ones below 550, the near ones around the riders' 1200 to 1400.
struct HorsePiece {
	char const* name;
	int priority;
};
inline constexpr HorsePiece kHorsePieces[] = {
	{"horse_body_back", 300}, {"horse_body_front", 600}, {"horse_leg_back", 400},
	{"horse_leg_front", 1250}, {"horse_tail", 500}, {"horse_mane", 1350},
	{"bridle", 1450}, {"saddle", 700}, {"stirup", 1500},
};
inline int HorsePieceWidth(int k) { return 30 + 4 * k; }

inline char const* const kHorseTypeGroups[] = {"horse_no_rider_stand", "horse_no_rider_trot",
	"horse_rider_stand", "horse_rider_trot"};

inline std::string HorseMapsXml()
{
	std::string xml = bodytest::kBodyMapsXml;
	xml.erase(xml.find("</imagemaps>"));
	xml += "  <imagemap name=\"horse\" width=\"512\" height=\"128\">\n";
	int x = 0;
	for (int k = 0; k < 9; ++k) {
		xml += "    <cell name=\"hp_" + std::string(kHorsePieces[k].name) + "\" x1=\"" +
		       std::to_string(x) + "\" y1=\"0\" x2=\"" + std::to_string(x + HorsePieceWidth(k)) +
		       "\" y2=\"10\"/>\n";
		x += HorsePieceWidth(k);
	}
	xml += R"(    <cell name="horse_shadow_left" x1="0" y1="20" x2="76" y2="42"/>
    <cell name="horse_shadow_left_up" x1="80" y1="20" x2="144" y2="58"/>
    <cell name="horse_shadow_up" x1="150" y1="20" x2="176" y2="64"/>
  </imagemap>
</imagemaps>
)";
	return xml;
}

inline std::string HorseAnimationsText()
{
	std::string text = bodytest::BodyAnimationsText();
	for (HorsePiece const& p : kHorsePieces)
		for (char const* group : kHorseTypeGroups)
			for (char const* d : CharacterPieceAnimTypes::kDirections)
				text += std::string("anim hp_") + p.name + "_" + group + "_" + d +
				        " time=1 loop priority=" + std::to_string(p.priority) + "\nframe hp_" +
				        p.name + "\nframe hp_" + p.name + "\n";
	return text;
}

inline std::string HorsePieceDefsXml()
{
	std::string xml;
	for (HorsePiece const& p : kHorsePieces) {
		xml += std::string("<piecedef name=\"") + p.name + "\">";
		for (char const* group : kHorseTypeGroups)
			for (char const* d : CharacterPieceAnimTypes::kDirections) {
				std::string const type = std::string(group) + "_" + d;
				xml += "<charanim name=\"" + type + "\" anim=\"hp_" + p.name + "_" + type + "\"/>";
			}
		xml += "</piecedef>";
	}
	return xml;
}

struct Play {
	std::string effect;
	float volume;
	float pan;
};

class HorseTest : public bodytest::BodyTest {
protected:
	void SetUp() override
	{
		bodytest::BodyTest::SetUp();
		OvGUI::Random::instance()->seed(20261215);
		file("graphics/imagemaps.xml", HorseMapsXml());
		OvGUI::ImageMaps::deleteInstance();
		OvGUI::ImageMaps::instance()->get("body")->setPictureTexture(
			TTexture::Create(256, 256, true));
		OvGUI::ImageMaps::instance()->get("horse")->setPictureTexture(
			TTexture::Create(512, 128, true));
		std::string bytes, error;
		ASSERT_TRUE(AnimationTextToBinary(HorseAnimationsText(), &bytes, &error)) << error;
		file("animationdefs.bin", bytes);
		OvGUI::AnimationDefs::deleteInstance();
		ASSERT_NE(OvGUI::AnimationDefs::instance()->get("hp_saddle_horse_rider_trot_up"), nullptr);
		pieceDefs(HorsePieceDefsXml());
		strings({{"mouseoverridehorse", "Ride"},
			{"mouseoverbuyhorse", "Buy a %1% horse for %2%"},
			{"horsedealer_quality5", "splendid"}, {"digitgroupseparator", ","}});
		file("sounds/soundeffects.xml", Effects());
		{
			TExpectLogErrors missing("No valid sound file found", TExpectLogErrors::kAnyNumber);
			SoundEffectSystem::instance();
		}
		SoundEffectSystem::setPlayListener([this](str const& effect, int, float volume, float pan) {
			plays.push_back({effect.c_str(), volume, pan});
		});
		Pathfinder::setFactory(&MakeStub);
		StubPathfinder::made.clear();
		StubPathfinder::count = 0;
		StubPathfinder::unreachable = false;
		town = level();
		game = std::make_unique<GameWindow>();
		GameWindowTestAccess::start(*game, town.get());
		game->setSpriteLeft(0);
		game->setSpriteTop(0);
		game->getCamera()->setCameraTo(0, 0);
	}
	void TearDown() override
	{
		// As the character manager does before a character goes.
		for (auto& c : characters) {
			c->removeFromVehicle();
			c->setOwnedHorse(nullptr);
		}
		characters.clear();
		// The test owns its horses: out of the level (with their proxies) before they go.
		for (auto& h : horses) {
			h->setLockMovement(false);
			h->setLevel(nullptr, h->getPos());
		}
		horses.clear();
		GameWindowTestAccess::stop(*game);
		game.reset();
		town.reset();
		Pathfinder::setFactory(nullptr);
		SoundEffectSystem::setPlayListener({});
		SoundEffectSystem::deleteInstance();
		TSoundHelper::deleteInstance();
		OvGUI::EggTimers::deleteInstance();
		ItemTypes::deleteInstance();
		TileElementDefs::deleteInstance();
		bodytest::BodyTest::TearDown();
	}

	static std::string Effects()
	{
		std::string xml = "<soundeffects>";
		for (char const* name : {"neigh", "dismount", "horsestep_soft", "horsestep_hard",
		         "footstep_soft"}) {
			xml += std::string("<sound name=\"") + name + "\">";
			for (int i = 0; i < 8; ++i)
				xml += "<sample filename=\"" + std::string(name) + std::to_string(i) + "\"/>";
			xml += "</sound>";
		}
		return xml + "</soundeffects>";
	}

	// A horse of the session, in the town at p when asked.
	HorseElement* horse(Vector2d p = Vector2d(100, 100), bool placed = true)
	{
		horses.push_back(std::make_unique<HorseElement>(game.get()));
		HorseElement* h = horses.back().get();
		if (placed)
			h->setLevel(town.get(), p);
		else
			h->setPos(p);
		return h;
	}
	// A character of the town at p with the three rider pieces, no AI.
	CharacterElement* body(Vector2d p = Vector2d(100, 100), bool player = false)
	{
		auto c = std::make_unique<CharacterElement>(&window);
		c->setHasAIScript(false);
		c->setGameWindow(game.get());
		c->setPlayer(player);
		c->setLevel(town.get(), p);
		for (auto const& k : bodytest::kPieceKinds)
			c->addCharacterPiece(k.name, 1, 1, 1, 1);
		if (player)
			game->getCharacterManager()->setPlayerCharacter(c.get());
		characters.push_back(std::move(c));
		return characters.back().get();
	}
	// A frame of ms milliseconds for the horse.
	void live(HorseElement* h, double seconds)
	{
		for (int i = 0; i < int(seconds / 0.02 + 0.5); ++i) {
			frame(20);
			h->update();
		}
	}
	// Soft ground tiles (40 wide) from x0 to x1 along y.
	void softGround(double x0, double x1, double y)
	{
		file("tiledefs.xml", R"(<tiledefs>
			<tiledef name="soft" cellname="ground" tilesoundtype="soft"/>
			<tiledef name="hard" cellname="ground" tilesoundtype="hard"/></tiledefs>)");
		for (double x = x0; x <= x1; x += 40) {
			auto* t = new TileElement(TileElementDefs::instance()->get("soft"));
			t->setPos(Vector2d(x, y));
			town->getElementEngine()->addElement(t, 2);
		}
	}
	// The name of what a recorded quad shows, by its size.
	static std::string shown(spritetest::Quad const& q)
	{
		int const w = int(std::lround(q.width)), h = int(std::lround(q.height));
		if (h == 10)
			for (int k = 0; k < 9; ++k)
				if (w == HorsePieceWidth(k))
					return kHorsePieces[k].name;
		struct Size {
			int w, h;
			char const* name;
		};
		for (Size s : {Size{20, 30, "torso"}, Size{16, 16, "head"}, Size{8, 20, "arm"},
		         Size{40, 16, "character_shadow"}, Size{76, 22, "shadow_left"},
		         Size{64, 38, "shadow_left_up"}, Size{26, 44, "shadow_up"},
		         Size{8, 8, "target"}})
			if (w == s.w && h == s.h)
				return s.name;
		return std::to_string(w) + "x" + std::to_string(h);
	}
	std::vector<std::string> drawn() const
	{
		std::vector<std::string> out;
		for (spritetest::Quad const& q : quads())
			out.push_back(shown(q));
		return out;
	}

	std::unique_ptr<Level> town;
	std::unique_ptr<GameWindow> game;
	std::vector<std::unique_ptr<CharacterElement>> characters;
	std::vector<std::unique_ptr<HorseElement>> horses;
	std::vector<Play> plays;
};

} // namespace horsetest
