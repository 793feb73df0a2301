#pragma once

// Fixture of the pick-up tests: the economy fixture with image maps that hold a 40 x 30
// ground cell, the sparkle and a 20 x 16 coin, ground looks and items given as text, the
// effect sounds heard through the sound system's listener, and a game window assembled
// without init: two levels ("cellar", active, and "attic") of seven layers, a camera at
// (0, 0), the pick-up manager, the target reticle and a view of the session for the level
// code. Frames advance the toolkit timer by a fixed step.

#include "economy_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/statemessages.h"
#include "game/economy/grounditemtypes.h"
#include "game/economy/itemelement.h"
#include "game/economy/moneyelement.h"
#include "game/economy/pickupmanager.h"
#include "game/levels/elementengine.h"
#include "game/levels/layer.h"
#include "game/levels/level.h"
#include "game/levels/quadtree.h"
#include "game/levels/sessionview.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/tsoundhelper.h"
#include "game/levels/targetreticle.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "game/story/cheats.h"
#include "game/story/missionmanager.h"
#include "support/logexpect.h"
#include "toolkit/core/eggtimers.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The parts of a session that pick-ups reach, put into a game window without init.
namespace {
struct TestFileTag;
} // namespace
template <>
struct GameWindowTestAccessFor<TestFileTag> {
	static void start(GameWindow& g)
	{
		g.camera = std::make_unique<Camera>(&g);
		g.characterManager = std::make_unique<CharacterManager>(&g);
		g.pickUpManager = std::make_unique<PickUpManager>(&g);
		g.targetReticle = std::make_unique<TargetReticle>();
		for (char const* name : {"cellar", "attic"}) {
			auto level = std::make_unique<Level>(&g, &g);
			for (int i = 0; i < 7; ++i)
				level->getElementEngine()->addLayer();
			g.levels[name] = std::move(level);
		}
		g.activeLevel = g.levels["cellar"].get();
	}
	// The levels go first, while the managers their pick-ups let go of are there.
	static void stop(GameWindow& g)
	{
		g.activeLevel = nullptr;
		g.highlightedElement = nullptr;
		g.playersTarget = nullptr;
		g.levels.clear();
		g.characterManager.reset();
		g.pickUpManager.reset();
		g.targetReticle.reset();
		g.camera.reset();
	}
	static void setActive(GameWindow& g, Level* level) { g.activeLevel = level; }
	// The level goes with everything in it, as at the end of a session.
	static void dropLevel(GameWindow& g, char const* name)
	{
		if (g.activeLevel == g.levels[name].get())
			g.activeLevel = nullptr;
		g.levels.erase(name);
	}
	static void setGameTime(GameWindow& g, double t) { g.gameTime = t; }
	static void aimAt(GameWindow& g, Element* highlighted, Element* target)
	{
		g.highlightedElement = highlighted;
		g.playersTarget = target;
	}
	static std::unique_ptr<Inventory>& inventory(GameWindow& g) { return g.mainInventory; }
};
using GameWindowTestAccess = GameWindowTestAccessFor<TestFileTag>;

namespace econtest {

// Cells: "ground" 40 x 30, "sparkle" 24 x 24, "money" 20 x 16.
inline char const kPickUpMapsXml[] = R"(<imagemaps>
  <imagemap name="tiles" width="256" height="256">
    <cell name="grass" x1="0" y1="0" x2="40" y2="40"/>
  </imagemap>
  <imagemap name="pickups" width="128" height="128">
    <cell name="ground" x1="0" y1="0" x2="40" y2="30"/>
    <cell name="sparkle" x1="40" y1="0" x2="64" y2="24"/>
    <cell name="money" x1="64" y1="0" x2="84" y2="16"/>
  </imagemap>
</imagemaps>
)";

inline char const kGroundTypes[] = R"(<grounditemtypes>
  <grounditemtype name="plain" groundcellname="ground"/>
  <grounditemtype name="tilted" groundcellname="ground" groundangle="30" grounddrawpointy="4"
                  r="0.5" reticlewidth="44" reticleheight="22" reticlenumicons="7"
                  reticleoffsetx="1" reticleoffsety="-2" sparkleoffsetx="5" sparkleoffsety="-6"/>
  <grounditemtype name="shifted" groundcellname="ground" visualoffsetx="100"/>
  <grounditemtype name="narrow" groundcellname="ground" visualwidth="9" visualheight="7"/>
  <grounditemtype name="lost" groundcellname="nosuchcell"/>
  <grounditemtype name="vast" groundcellname="ground" visualwidth="2147483647"
                  visualheight="-2147483648" visualoffsetx="2147483647"
                  visualoffsety="-2147483648"/>
</grounditemtypes>
)";

// One item of each landing sound, all lying on the plain look but the ring; the letter is a
// mission item, the seal is not dropable.
inline char const kPickUpItemTypes[] = R"(<itemtypes>
  <itemtype name="ointment" ground="plain" maxstackable="10" value="20"/>
  <itemtype name="ruby_ring" ground="tilted" value="150"/>
  <itemtype name="gold_ring" ground="plain"/>
  <itemtype name="puppy" ground="plain"/>
  <itemtype name="ruby_puppy" ground="plain"/>
  <itemtype name="spoon" ground="plain"/>
  <itemtype name="sabre" type="weaponmelee" ground="plain"/>
  <itemtype name="pistol" type="weaponranged" ground="plain"/>
  <itemtype name="shirt" type="shirt" ground="plain"/>
  <itemtype name="tabbard" type="tabbard" ground="plain"/>
  <itemtype name="pants" type="pants" ground="plain"/>
  <itemtype name="hat" type="hat" ground="plain"/>
  <itemtype name="gloves" type="gloves" ground="plain"/>
  <itemtype name="sash" type="sashbelt" ground="plain"/>
  <itemtype name="belt" type="belt" ground="plain"/>
  <itemtype name="boots" type="boots" ground="plain"/>
  <itemtype name="collar" type="collar" ground="plain"/>
  <itemtype name="puppy_hat" type="hat" ground="plain"/>
  <itemtype name="letter" ground="plain" dropable="false" mission="true"/>
  <itemtype name="seal" ground="plain" dropable="false"/>
  <itemtype name="ghost" ground="lost"/>
  <itemtype name="bare"/>
</itemtypes>
)";

inline char const kPickUpEffects[] = R"(<soundeffects>
  <sound name="dropitem"><sample filename="a"/></sound>
  <sound name="dropointment"><sample filename="a"/></sound>
  <sound name="dropgem"><sample filename="a"/></sound>
  <sound name="dropsword"><sample filename="a"/></sound>
  <sound name="dropclothes"><sample filename="a"/></sound>
  <sound name="dropmoney"><sample filename="a"/></sound>
  <sound name="dog"><sample filename="a"/></sound>
  <sound name="pickupitem"><sample filename="a"/></sound>
  <sound name="pickupmoney"><sample filename="a"/></sound>
</soundeffects>
)";

// The session's view for the level code: the camera of the game window, nobody in a door.
class TestSessionView : public SessionView {
public:
	explicit TestSessionView(GameWindow* g) : game(g) {}
	OvGUI::Vector2d getCameraPos(GameSession*) override { return game->getCamera()->getPos(); }
	bool isPlayerComingOutOfDoor(GameSession*) override { return false; }
	Element* getLapseEnemy() override { return nullptr; }

private:
	GameWindow* game;
};

class PickUpTest : public EconomyTest {
protected:
	struct Play {
		std::string effect;
		float volume;
		float pan;
	};

	void SetUp() override
	{
		EconomyTest::SetUp();
		OvGUI::ImageMaps::deleteInstance();
		TFile::AddMemoryFile("graphics/imagemaps.xml", kPickUpMapsXml,
		                     uint32_t(sizeof kPickUpMapsXml - 1));
		OvGUI::ImageMaps::instance()->get("pickups")->setPictureTexture(
			TTexture::Create(128, 128, true));
		TFile::AddMemoryFile("grounditemtypes.xml", kGroundTypes,
		                     uint32_t(sizeof kGroundTypes - 1));
		TFile::AddMemoryFile("sounds/soundeffects.xml", kPickUpEffects,
		                     uint32_t(sizeof kPickUpEffects - 1));
		setItemTypes(kPickUpItemTypes);
		{
			TExpectLogErrors silent("No valid sound file found", TExpectLogErrors::kAnyNumber);
			SoundEffectSystem::instance();
		}
		SoundEffectSystem::setPlayListener([this](str const& effect, int, float volume, float pan) {
			plays.push_back({effect.c_str(), volume, pan});
		});
		game = std::make_unique<GameWindow>();
		GameWindowTestAccess::start(*game);
		view = std::make_unique<TestSessionView>(game.get());
		SessionView::set(view.get());
		game->getCamera()->setCameraTo(0, 0);
		recording->rec->Clear();
	}
	void TearDown() override
	{
		GameWindowTestAccess::stop(*game);
		SessionView::set(nullptr);
		game.reset();
		view.reset();
		SoundEffectSystem::setPlayListener({});
		SoundEffectSystem::deleteInstance();
		TSoundHelper::deleteInstance();
		OvGUI::EggTimers::deleteInstance();
		StateMessages::deleteInstance();
		Cheats::deleteInstance();
		MoneyElement::releaseSharedPolygons();
		ItemTypes::deleteInstance();
		GroundItemTypes::deleteInstance();
		TFile::AddMemoryFile("grounditemtypes.xml", nullptr, 0);
		TFile::AddMemoryFile("sounds/soundeffects.xml", nullptr, 0);
		TFile::AddMemoryFile("strings.xml", nullptr, 0);
		EconomyTest::TearDown();
	}

	// A string table of the given label and text pairs.
	void strings(std::vector<std::pair<std::string, std::string>> const& entries)
	{
		stringsXml = "<Workbook><Worksheet><Table>";
		for (auto const& [label, text] : entries)
			stringsXml += "<Row><Cell><Data>" + label + "</Data></Cell><Cell><Data>" + text
			            + "</Data></Cell></Row>";
		stringsXml += "</Table></Worksheet></Workbook>";
		TFile::AddMemoryFile("strings.xml", stringsXml.data(), uint32_t(stringsXml.size()));
		OvGUI::StringTable::deleteInstance();
	}

	Level* cellar() { return game->getLevel("cellar"); }
	Level* attic() { return game->getLevel("attic"); }
	PickUpManager* pickUps() { return game->getPickUpManager(); }

	// The pick-ups lying in layer 6 of the level.
	static std::vector<PickUpElement*> lying(Level* level)
	{
		std::vector<Element*> all;
		level->getElementEngine()->getLayer(6)->getQuadtree(kIntersectNone)->getUnsortedElements(
			-32768, -32768, 32767, 32767, all);
		std::vector<PickUpElement*> out;
		for (Element* e : all)
			if (auto* p = dynamic_cast<PickUpElement*>(e))
				out.push_back(p);
		return out;
	}

	// One frame of the given length for the pick-up; the effect samples played before it
	// have run out afterwards.
	void step(PickUpElement* p, double seconds)
	{
		advance(seconds);
		p->update();
		quiet();
	}
	// Every effect sample that is playing runs out (the samples have no sound: no length).
	static void quiet() { OvGUI::EggTimers::instance()->update(1.0); }

	std::unique_ptr<GameWindow> game;
	std::unique_ptr<TestSessionView> view;
	std::vector<Play> plays;
	std::string stringsXml;
};

} // namespace econtest
