// The watch manager: every watched element updated exactly once a frame however the watches
// change during the pass, whatever kind of element it is; the freeze; and its script
// functions, which find characters by name through the session.
#include "characters_testutil.h"

#include "game/characters/charactermanager.h"
#include "game/characters/watchmanager.h"
#include "game/levels/testelement_testutil.h"
#include "game/session/gamewindow.h"
#include "game/story/scriptmanager.h"
#include "toolkit/files/utils.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The parts of a session the script functions reach, put into a game window without init.
namespace {
struct TestFileTag;
} // namespace
template <>
struct GameWindowTestAccessFor<TestFileTag> {
	static void start(GameWindow& g)
	{
		g.characterManager = std::make_unique<CharacterManager>(&g);
		g.watchManager = std::make_unique<WatchManager>(&g);
	}
	static void stop(GameWindow& g)
	{
		g.watchManager.reset();
		g.characterManager.reset();
	}
};
using GameWindowTestAccess = GameWindowTestAccessFor<TestFileTag>;

namespace {

using chartest::CharactersTest;

// An element of a kind that keeps no watch flag of its own (the element's defaults), whose
// update may do something more.
class WatchedElement : public lvtest::TestElement {
public:
	WatchedElement(int id, lvtest::Journal* journal) : TestElement(id, 0, 0, 10, 10, journal) {}
	void update() override
	{
		TestElement::update();
		if (onUpdate)
			onUpdate();
	}
	std::function<void()> onUpdate;
};

using WatchManagerTest = CharactersTest;

TEST_F(WatchManagerTest, WatchesAddedAndRemovedDuringThePassUpdateEachElementOnceAFrame)
{
	lvtest::Journal journal;
	WatchManager watches(nullptr);
	WatchedElement a(1, &journal), b(2, &journal), c(3, &journal), late(4, &journal);
	for (WatchedElement* e : {&a, &b, &c})
		watches.addWatchUnlimited(e);
	int lateSlot = -1;
	// Each addition and removal starts the pass again.
	b.onUpdate = [&] {
		if (lateSlot < 0)
			lateSlot = watches.addWatchUnlimited(&late);
	};
	c.onUpdate = [&] { watches.addWatchTimed(&b, 5); };
	late.onUpdate = [&] {
		watches.removeWatched(&late, lateSlot);
		lateSlot = 99;
	};

	for (int f = 0; f < 3; ++f) {
		SCOPED_TRACE(f);
		journal.updated.clear();
		frame(20);
		watches.update(false);
		std::vector<int> updated = journal.updated;
		std::sort(updated.begin(), updated.end());
		// The late element joins in the first frame, within it, and leaves by its own update.
		std::vector<int> const want = f == 0 ? std::vector<int>{1, 2, 3, 4} : std::vector<int>{1, 2, 3};
		EXPECT_EQ(updated, want);
	}
	EXPECT_FALSE(watches.isWatched(&late));
}

TEST_F(WatchManagerTest, FreedSlotsAreReusedAndTimedWatchesRunOutByThemselves)
{
	lvtest::Journal journal;
	WatchManager watches(nullptr);
	WatchedElement e(1, &journal);
	int const first = watches.addWatchUnlimited(&e);
	int const second = watches.addWatchUnlimited(&e);
	EXPECT_NE(first, second);
	watches.removeWatched(&e, first);
	EXPECT_TRUE(watches.isWatched(&e)) << "one watch is left";
	EXPECT_EQ(watches.addWatchUnlimited(&e), first) << "the freed slot is taken again";
	watches.removeWatched(&e, first);
	watches.removeWatched(&e, second);
	EXPECT_FALSE(watches.isWatched(&e));

	// A timed watch of 0.1 s runs out by itself; the element is still updated by the manager
	// until a removal call, with any slot, finds it done.
	watches.addWatchTimed(&e, 0.1);
	for (int f = 0; f < 6; ++f) {
		frame(20);
		watches.update(false);
	}
	EXPECT_EQ(watches.getWatchInfo(), str()) << "no watch is left";
	EXPECT_TRUE(watches.isWatched(&e));
	journal.updated.clear();
	frame(20);
	watches.update(false);
	EXPECT_EQ(journal.updated, std::vector<int>{1});
	watches.removeWatched(&e, 7);
	EXPECT_FALSE(watches.isWatched(&e));
}

TEST_F(WatchManagerTest, AFrozenGameUpdatesOnlyTheElementsThatIgnoreTheFreeze)
{
	struct Case {
		bool frozen;
		bool ignoresFreeze;
		bool updated;
	};
	for (Case c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true},
		     Case{false, true, true}}) {
		SCOPED_TRACE(std::to_string(c.frozen) + " " + std::to_string(c.ignoresFreeze));
		lvtest::Journal journal;
		WatchManager watches(nullptr);
		WatchedElement e(1, &journal);
		e.freezeIgnored = c.ignoresFreeze;
		watches.addWatchTimed(&e, 1);
		frame(20);
		watches.update(c.frozen);
		EXPECT_EQ(journal.updated.size(), c.updated ? 1u : 0u);
		// The timed watch counts down either way.
		EXPECT_NE(watches.getWatchInfo().c_str(), std::string("Timed 1"));
	}
}

class WatchScriptsTest : public CharactersTest {
protected:
	void SetUp() override
	{
		CharactersTest::SetUp();
		game = std::make_unique<GameWindow>();
		GameWindowTestAccess::start(*game);
		vastro = new CharacterElement(nullptr);
		vastro->setName("vastro");
		vastro->setHasAIScript(false);
		game->getCharacterManager()->addCharacter(vastro);
		ScriptManager::instance()->setWatchManager(game->getWatchManager());
	}
	void TearDown() override
	{
		GameWindowTestAccess::stop(*game);
		game.reset();
		CharactersTest::TearDown();
	}

	// Runs the Lua chunk; what it returns, as text ("nil" for nothing).
	std::string run(std::string const& chunk)
	{
		lua_State* L = ScriptManager::instance()->getState();
		int const top = lua_gettop(L);
		std::string const wrapped =
			"local result = (function() " + chunk + " end)() return tostring(result)";
		EXPECT_EQ(luaL_dostring(L, wrapped.c_str()), 0) << lua_tostring(L, -1);
		char const* text = lua_tostring(L, -1);
		std::string const result = text ? text : "";
		lua_settop(L, top);
		return result;
	}

	std::unique_ptr<GameWindow> game;
	CharacterElement* vastro = nullptr; // the session's roster owns it
};

TEST_F(WatchScriptsTest, TheScriptFunctionsWatchCharactersByTheirNames)
{
	std::string const timed = std::string("Timed ") + OvGUI::doubleToString(1.5).c_str();
	struct Step {
		char const* chunk;
		std::string result;
		std::string info; // getWatchInfo afterwards
	};
	Step const steps[] = {
		{"return addWatchCharacterUnlimited('nobody')", "-1", ""},
		{"return addWatchCharacterUnlimited('vastro')", "0", "vastro: Unlimited"},
		// The vehicle forms look among the characters too.
		{"return addWatchVehicleUnlimited('vastro')", "1", "vastro: Unlimited, Unlimited"},
		{"addWatchCharacterTimed('vastro', 1.5)", "nil", "vastro: Unlimited, Unlimited, " + timed},
		{"addWatchVehicleTimed('nobody', 3)", "nil", "vastro: Unlimited, Unlimited, " + timed},
		// Slot numbers are rounded: 0.6 is slot 1.
		{"removeWatchCharacter('vastro', 0.6)", "nil", "vastro: Unlimited, " + timed},
		{"removeWatchVehicle('vastro', 0)", "nil", "vastro: " + timed},
		{"removeWatchCharacter('nobody', 2)", "nil", "vastro: " + timed},
		{"return getWatchInfo()", "vastro: " + timed, "vastro: " + timed},
	};
	for (Step const& s : steps) {
		SCOPED_TRACE(s.chunk);
		EXPECT_EQ(run(s.chunk), s.result);
		EXPECT_EQ(std::string(game->getWatchManager()->getWatchInfo().c_str()), s.info);
	}
	// Still watched while the timed watch runs: the element engine leaves it alone.
	EXPECT_TRUE(vastro->isUpdatedElsewhere());
}

} // namespace
