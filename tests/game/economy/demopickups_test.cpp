// The demo's drops in a running session: a script drops an item and a purse beside the hero
// in "france"; both hop, land with the sounds of their kinds and are taken into the hero's
// inventory with theirs, leaving the level and their names. Knocking the demo barrel west of
// the start throws out its loot.
#include "game/session/session_testutil.h"
#include "qmlib/script/script_testutil.h"

#include "game/characters/characterelement.h"
#include "game/economy/inventory.h"
#include "game/economy/pickupelement.h"
#include "game/economy/pickupmanager.h"
#include "game/levels/elementengine.h"
#include "game/levels/layer.h"
#include "game/levels/level.h"
#include "game/levels/quadtree.h"
#include "toolkit/files/random.h"
#include "game/objects/soundeffectsystem.h"
#include "script/script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class DemoPickUpTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		DemoSessionTest::SetUp();
		// The listener is static and captures this fixture, so TearDown has to clear it before the
		// fixture is destroyed.
		SoundEffectSystem::setPlayListener(
			[this](str const& effect, int, float, float) { heard.push_back(effect.c_str()); });
	}
	void TearDown() override
	{
		SoundEffectSystem::setPlayListener({});
		DemoSessionTest::TearDown();
	}
	// Globals set by the code stay in the script state, which is how the tests read results back
	// with LuaGlobalText.
	void Run(std::string const& code)
	{
		ScriptManager::instance()->getCharacterScript()->DoLuaString(code.c_str());
	}
	bool Heard(char const* effect) const
	{
		return std::find(heard.begin(), heard.end(), effect) != heard.end();
	}

	std::vector<std::string> heard;
};

TEST_F(DemoPickUpTest, AScriptedDropLandsBesideTheHeroAndIsTakenIntoTheInventory)
{
	game->init(kProfile, "");
	CharacterElement* hero = game->getPlayerCharacter();
	ASSERT_NE(hero, nullptr);
	Inventory* inventory = game->getMainInventory();
	// The purse is checked as a gain over this amount, so the test does not depend on what the
	// hero starts with.
	int const money = inventory->getMoney();
	int const x = int(hero->getPos().x);
	int const y = int(hero->getPos().y);
	// The script takes whole numbers, hence the position cut to int. The two drops lie 40 to
	// either side of the hero.
	Run("createItem('prize', 'rapier_1', '" + std::string(game->getActiveLevelName().c_str())
		+ "', " + std::to_string(x + 40) + ", " + std::to_string(y) + ", true)"
		+ " createMoney('purse', 25, 'france', " + std::to_string(x - 40) + ", "
		+ std::to_string(y + 10) + ", true)");
	PickUpManager* pickUps = game->getPickUpManager();
	PickUpElement* prize = pickUps->get("prize");
	PickUpElement* purse = pickUps->get("purse");
	ASSERT_TRUE(prize && purse);
	EXPECT_TRUE(prize->isFalling() && purse->isFalling());
	// Sixty frames of 16 make 960 in all, enough for both drops to finish falling.
	for (int i = 0; i < 60; ++i)
		Frame(16);
	EXPECT_FALSE(prize->isFalling() || purse->isFalling());
	EXPECT_TRUE(Heard("dropsword")) << "a sabre's landing";
	EXPECT_TRUE(Heard("dropmoney"));

	// Forgets the landing sounds, so the comparison below demands exactly the two pick-up sounds
	// in the order of the calls.
	heard.clear();
	hero->groundToInventory(prize);
	hero->groundToInventory(purse);
	EXPECT_EQ(heard, (std::vector<std::string>{"pickupitem", "pickupmoney"}));
	EXPECT_EQ(inventory->numOfItemType("rapier_1"), 1);
	EXPECT_EQ(inventory->getMoney(), money + 25);
	// Asked by name through the script, since the element pointers are not to be used once the
	// items are taken.
	Run("gone = not pickUpElementExists('prize') and not pickUpElementExists('purse')");
	EXPECT_EQ(LuaGlobalText(ScriptManager::instance()->getState(), "gone"), "true");
	Frame(16);
}

TEST_F(DemoPickUpTest, KnockingTheDemoBarrelThrowsOutItsLoot)
{
	game->init(kProfile, "");
	Level* france = game->getLevel("france");
	ASSERT_NE(france, nullptr);
	// Searches the whole signed 16-bit range of layer 6 and counts by dynamic type, because the
	// layer may hold other elements too.
	auto lying = [&] {
		std::vector<Element*> all;
		france->getElementEngine()->getLayer(6)->getQuadtree(kIntersectNone)->getUnsortedElements(
			-32768, -32768, 32767, 32767, all);
		return std::count_if(all.begin(), all.end(),
			[](Element* e) { return dynamic_cast<PickUpElement*>(e) != nullptr; });
	};
	long const before = lying();
	// The barrel's rules may give nothing; a seed whose draw gives something is taken.
	uint32_t seed = 1;
	// Each seed is tried by asking for the loot list and reading its length as text. If none gives
	// loot, the loop ends at 100 and the assertion after it fails.
	for (; seed < 100; ++seed) {
		OvGUI::Random::instance()->seed(seed);
		Run("stuff = #getBarrelListOfStuff()");
		if (LuaGlobalText(ScriptManager::instance()->getState(), "stuff") != "0")
			break;
	}
	ASSERT_LT(seed, 100u);
	// The trial used up random numbers, so the source is seeded again to let the knock start from
	// the same point.
	OvGUI::Random::instance()->seed(seed);
	// The id is local to this chunk, whereas lidOff is global so that the test can read it
	// afterwards.
	Run("local id = getClickObjectID('start_barrel') knockBarrel(id, 0, 'start_barrel')"
		" lidOff = getClickObjectTileState(id) == 2");
	EXPECT_EQ(LuaGlobalText(ScriptManager::instance()->getState(), "lidOff"), "true");
	for (int i = 0; i < 60; ++i)
		Frame(16);
	EXPECT_GT(lying(), before);
	// Which sound is heard depends on the kind of loot drawn, so any one of the three will do.
	EXPECT_TRUE(Heard("dropitem") || Heard("dropmoney") || Heard("dropsword"));
}

} // namespace
