// The game window's script functions in a running demo session: every function called from a
// script file without arguments and with arguments of the wrong types, the counters, the
// queued level switch, the shop, the save names, the HUD, the weapons, the concentration
// lapses, the developer tools that only the developer switch registers, and the demo story
// calling them.
#include "support/logexpect.h"
#include "game/levels/debugoverlays.h"
#include "game/session/session_testutil.h"
#include "qmlib/script/script_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/combatengine.h"
#include "game/characters/weapon.h"
#include "game/economy/inventory.h"
#include "game/economy/inventorymatrix.h"
#include "game/screens/inventorywindow.h"
#include "game/economy/itemtype.h"
#include "game/economy/itemtypes.h"
#include "game/levels/elementengine.h"
#include "game/story/mouseovertag.h"
#include "game/session/ointmentbutton.h"
#include "game/session/playerhealthbar.h"
#include "game/session/weapontoggle.h"
#include "game/story/scriptbindingtable.h"
#include "toolkit/pictures/chunkedimage.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/files/pathnames.h"

#include "base/debug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Runs snippets of Lua against a game window with a started session and compares what the window,
// the combat engine, the disk or the log shows afterwards. Most tests are tables of rows run
// through one loop: Run executes a row's script, and Eval, a getter or the access struct reads the
// effect. The fixture catches log lines through a debug sink while a test runs. In several tables
// a row starts from the state that the row before it left, so the order of rows there is part of
// the test. The session must be started with init before a script is run.
struct TestFileTag;
} // namespace
// The tag type is declared in an unnamed namespace, so this specialization belongs to this source
// file alone. Another test file can specialize an access template with its own TestFileTag without
// a second definition of the same type.
template <>
struct GameWindowLuaTestAccessFor<TestFileTag> {
	static double titleOpacity(GameWindow const& g) { return g.titleOpacity; }
	static bool toggleHiddenByScript(GameWindow const& g) { return g.weaponToggleHiddenByScript; }
	// Gives the queue itself and not a copy, because the test empties it between its cases.
	static std::list<SetActiveLevelMessage>& levelSwitches(GameWindow& g)
	{
		return g.levelSwitchQueue;
	}
	static bool failed(GameWindow const& g) { return g.gameFailed; }
	static str failureText(GameWindow const& g) { return g.failureText; }
	// Null while no picture is shown. The window keeps ownership, so the pointer must be fetched
	// again after a script has shown or hidden a background.
	static OvGUI::ChunkedImage* background(GameWindow const& g)
	{
		return g.backgroundPicture.get();
	}
};
using GameWindowLuaTestAccess = GameWindowLuaTestAccessFor<TestFileTag>;

namespace {

using Access = GameWindowLuaTestAccess;

class GameWindowLuaTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		DemoSessionTest::SetUp();
		// Set after the base class has started, so log holds no lines from its setup. The sink
		// captures this fixture and must not stay installed once the fixture is gone.
		SetDbgSink([this](EDbgLevel, char const* line) { log.push_back(line); });
	}
	void TearDown() override
	{
		SetDbgSink(nullptr);
		files.Clear();
		DemoSessionTest::TearDown();
	}

	// Nothing here checks that the text ran to its end, so a test has to look at an effect of the
	// script.
	void Run(std::string const& text)
	{
		ScriptManager::instance()->getCharacterScript()->DoLuaString(text.c_str());
	}
	std::string G(char const* name)
	{
		return LuaGlobalText(ScriptManager::instance()->getState(), name);
	}
	// The answer of one expression, as text.
	std::string Eval(std::string const& expression)
	{
		// The answer travels through the Lua global gEval. An expression with several results
		// keeps the first one, and one that raises an error before the assignment leaves the
		// previous answer standing, so the text must be a single expression that succeeds.
		Run("gEval = " + expression);
		return G("gEval");
	}
	// The demo's new hero carries a sabre, a pistol and boots, each an equipped stack of his
	// inventory; these tests start him with his sabre only.
	void sabreOnly()
	{
		// The items are unequipped before their count is set to 0. setPlayerHasShoes comes last
		// because it goes by the boots equipped at that moment and not by its argument, which
		// leaves the hero barefoot.
		Run("for _, item in ipairs({'pistol_flintlock_1', 'boots_1'}) do "
			"unequipItem(item) setInventoryItem(item, 0) end setPlayerHasShoes()");
	}
	bool Logged(std::string const& part) const
	{
		// Searches all lines caught since log was last cleared. A test that asks this per case has
		// to clear log after each case.
		return std::any_of(log.begin(), log.end(),
			[&](std::string const& line) { return line.find(part) != std::string::npos; });
	}
	// The file names directly in the preferences folder.
	std::set<std::string> userFiles() const
	{
		std::set<std::string> out;
		// Folders directly inside are listed by name as well, but nothing below them is.
		for (auto const& entry : fs::directory_iterator(userDir))
			out.insert(entry.path().filename().string());
		return out;
	}
	CharacterElement* player() { return game->getPlayerCharacter(); }

	std::vector<std::string> log;
	TTestMemoryFiles files;
};

// Each function once without arguments and once with a table, a boolean, a function and
// more of them where it reads names, numbers and booleans. Each answer is recorded as its
// results' texts joined by commas, "error: ..." when it raised one.
char const kSweep[] = R"(
local wrong = {{}, true, print, {}, false, {}, true}
local function answer(ok, ...)
  if not ok then
    return "error: " .. tostring((...))
  end
  local texts = {}
  for i = 1, select("#", ...) do
    texts[i] = tostring((select(i, ...)))
  end
  return table.concat(texts, ",")
end
gAnswers = {}
for _, name in ipairs(gNames) do
  local f = _G[name]
  if type(f) ~= "function" then
    gAnswers[name] = "missing"
  else
    gAnswers[name] = answer(pcall(f)) .. " / " .. answer(pcall(f, table.unpack(wrong)))
  end
end
)";

TEST_F(GameWindowLuaTest, EveryFunctionTakesMissingAndMistypedArgumentsWithNeutralAnswers)
{
	game->init(kProfile, "");
	ASSERT_NE(player(), nullptr);
	// The expected answers for the ranged functions, "false" and "0.0", hold for a hero without a
	// firearm, so the pistol has to go before the sweep.
	sabreOnly();
	ASSERT_EQ(player()->getRangedWeapon(), nullptr) << "the hero carries no firearm";
	std::string names = "gNames = {";
	// saveAllLevels is left out because it is not registered without the developer switch, and the
	// sweep would record it as "missing".
	for (char const* name : ScriptBindingTable::kGameWindowNames)
		if (std::string(name) != "saveAllLevels")
			names += std::string("'") + name + "',";
	Run(names + "}");
	files.Add("bindingsweep.lua", kSweep);
	// showChunkedBackground without a name logs that it finds no picture.
	TExpectLogErrors missing("showChunkedBackground", TExpectLogErrors::kAnyNumber);
	// The whole sweep runs in one session, so a function is called in whatever state the functions
	// before it in the table have left.
	ASSERT_TRUE(ScriptManager::instance()->getCharacterScript()->RunScript("bindingsweep.lua"));

	// Functions with results; every other one answers nothing either way.
	std::map<std::string, std::string> const answers = {
		{"getActiveLevel", "france / france"},
		{"getNumElementsInLevel", "-1 / -1"},
		{"addLocalMusicInner", "-1 / -1"},
		{"isBuyScreenShowing", "false / false"},
		{"isSellScreenShowing", "false / false"},
		{"isRangedLoaded", "false / false"},
		{"getRangedLoadedRatio", "0.0 / 0.0"},
		{"isMeleeSelected", "true / true"},
		{"isRangedSelected", "false / false"},
		{"isFrozenOrLocked", "false / false"},
		{"gameIsSplit", "false / false"},
		{"getGameSplitPart", "0 / 0"},
	};
	lua_State* L = ScriptManager::instance()->getState();
	// The table stays on top of the Lua stack during the loop: a field is pushed above it, read
	// and popped again, so index -1 means the table at the start of each turn. The last pop after
	// the loop leaves the stack as it was.
	lua_getglobal(L, "gAnswers");
	ASSERT_TRUE(lua_istable(L, -1));
	for (char const* name : ScriptBindingTable::kGameWindowNames) {
		if (std::string(name) == "saveAllLevels")
			continue;
		lua_getfield(L, -1, name);
		std::string const got = LuaBind::ToText(L, -1).c_str();
		lua_pop(L, 1);
		auto expected = answers.find(name);
		// A call without results gives an empty text, so two of them leave just the separator " /
		// ". A raised error or an unregistered name gives other text and fails here under the
		// function's name.
		EXPECT_EQ(got, expected == answers.end() ? " / " : expected->second) << name;
	}
	lua_pop(L, 1);
	// Nothing was saved under an empty name, and the session goes on.
	for (char const* file : {"pr.xml", "pr.bin", "pe.xml", "pe.bin"})
		EXPECT_FALSE(fs::exists(userDir / file)) << file;
	Frame();
	EXPECT_TRUE(game->isInitialized());
}

// If the counters could fall below zero, two unlocks too many would leave -2 and the next lock
// would reach only -1, still unlocked. The first rows check that a single lock or freeze works at
// once after surplus releases.
TEST_F(GameWindowLuaTest, TheCountersNeverGoBelowZeroAndOneCallLocksAgain)
{
	game->init(kProfile, "");
	struct Step {
		char const* script;
		bool locked;
		bool frozen;
	} const steps[] = {
		{"unlockPlayerInPlace() unlockPlayerInPlace()", false, false},
		{"lockPlayerInPlace()", true, false},
		{"unlockPlayerInPlace()", false, false},
		{"unfreezeGame() unfreezeGame() unfreezeGame()", false, false},
		{"freezeGame()", false, true},
		{"lockPlayerInPlace() lockPlayerInPlace() unlockPlayerInPlace()", true, true},
		{"unfreezeGame()", true, false},
		{"unlockPlayerInPlace()", false, false},
	};
	// State carries over from row to row. After freezeGame() the game stays frozen through the
	// next row, where two locks and one unlock leave a lock count of 1, so both flags are true;
	// the last two rows then release one of them each.
	for (Step const& s : steps) {
		SCOPED_TRACE(s.script);
		Run(s.script);
		EXPECT_EQ(game->playerLockedInPlace(), s.locked);
		EXPECT_EQ(game->isGameFrozen(), s.frozen);
		EXPECT_EQ(Eval("isFrozenOrLocked()"), (s.locked || s.frozen) ? "true" : "false");
	}
}

TEST_F(GameWindowLuaTest, LevelQueriesAndQueuedSwitchesReadTheirArgumentsByPosition)
{
	game->init(kProfile, "");
	Level* france = game->getLevel("france");
	ASSERT_NE(france, nullptr);
	EXPECT_EQ(Eval("getNumElementsInLevel('france')"),
		std::to_string(france->getElementEngine()->getNumElements()));
	// The text alone cannot tell an integer from a float, since Eval shows a ratio of 0.0 as "0".
	// The Lua type is therefore asked for separately.
	EXPECT_EQ(Eval("math.type(getNumElementsInLevel('france'))"), "integer");
	// An unknown level answers -1, which keeps it apart from a level that holds 0 elements.
	EXPECT_EQ(Eval("getNumElementsInLevel('nope')"), "-1");

	// One numeric coordinate is enough for a position, and the other then becomes 0: "'x', nil, 7"
	// gives (0, 7), as the nil keeps its place and does not shift the 7. Values of other types
	// count as absent, so a table and a boolean give no position at all.
	struct Case {
		char const* arguments;
		bool hasPosition;
		double x, y;
	} const cases[] = {
		{"'x'", false, 0, 0},
		{"'x', 100", true, 100, 0},
		{"'x', nil, 7", true, 0, 7},
		{"'x', -5, 7.5", true, -5, 7.5},
		{"'x', {}, true", false, 0, 0},
	};
	auto& queue = Access::levelSwitches(*game);
	for (Case const& c : cases) {
		SCOPED_TRACE(c.arguments);
		// Emptied first so that the front entry is this case's message. No frame runs in the loop,
		// so the request is still waiting when it is checked.
		queue.clear();
		Run(std::string("setActiveLevelMessage(") + c.arguments + ")");
		ASSERT_EQ(queue.size(), 1u);
		EXPECT_EQ(queue.front().levelName, str("x"));
		EXPECT_EQ(queue.front().hasPosition, c.hasPosition);
		EXPECT_EQ(queue.front().x, c.x);
		EXPECT_EQ(queue.front().y, c.y);
	}
	// Removes the last request, so that no later frame can act on the made-up level "x".
	queue.clear();
}

TEST_F(GameWindowLuaTest, TheShopHoldsOneItemOfEachNamedTypeAndTheSellScreenThePlayersInventory)
{
	auto* inventory = Add(std::make_unique<InventoryWindow>());
	inventory->setVisible(false);
	game->init(kProfile, "");
	// The number of slots follows the raw length of the table, while the items are the entries
	// that name a known type. Six entries with 'nope', 5 and {} among them give 6 slots but three
	// items, and a name listed twice is stocked twice. A missing or non-table argument gives an
	// empty shop.
	struct Case {
		char const* arguments;
		int slots;
		std::vector<char const*> items;
	} const cases[] = {
		{"{}", 0, {}},
		{"", 0, {}},
		{"'ointment'", 0, {}},
		{"{'ointment', 'nope', 5, {}, 'sword_1', 'ointment'}", 6,
			{"ointment", "sword_1", "ointment"}},
		// Read raw: neither the length nor the entries go through the metatable.
		{"setmetatable({'ointment'}, {__len = function() error('len') end, "
		 "__index = function() error('index') end})",
			1, {"ointment"}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.arguments);
		// Opening the shop hides the game window and shows the inventory window. Both are put back
		// first, or a case could pass on what the previous one left.
		game->setVisible(true);
		inventory->setVisible(false);
		Run(std::string("activateBuyScreen(") + c.arguments + ")");
		EXPECT_EQ(Eval("isBuyScreenShowing()") + Eval("isSellScreenShowing()"), "truefalse");
		EXPECT_FALSE(game->isVisible());
		std::shared_ptr<InventoryMatrix> shop = inventory->getMatrix();
		ASSERT_NE(shop, nullptr);
		// The shop must be a matrix of its own, apart from the one that holds the player's
		// belongings.
		EXPECT_NE(shop, game->getMainInventory()->getInventoryMatrix());
		EXPECT_EQ(shop->getSlotsWide(), 8);
		EXPECT_EQ(shop->getSlotsHigh(), 7);
		EXPECT_EQ(shop->getNumSlots(), c.slots);
		std::vector<std::string> held;
		for (int y = 0; y < 7; ++y)
			for (int x = 0; x < 8; ++x)
				if (InventoryItems* items = shop->getInventoryItems(x, y))
					for (int i = 0; i < items->getAmount(); ++i)
						held.push_back(shop->getItemType(x, y)->getName().c_str());
		std::vector<std::string> want(c.items.begin(), c.items.end());
		// Sorted because neither the places in the grid nor the stacking matter here: two
		// ointments count as two names whether they lie in one stack or in two.
		std::sort(held.begin(), held.end());
		std::sort(want.begin(), want.end());
		EXPECT_EQ(held, want);
	}

	game->setVisible(true);
	inventory->setVisible(false);
	Run("activateSellScreen()");
	EXPECT_EQ(Eval("isBuyScreenShowing()") + Eval("isSellScreenShowing()"), "falsetrue");
	// The same matrix object, not a copy: what is sold comes straight out of the player's
	// inventory.
	EXPECT_EQ(inventory->getMatrix(), game->getMainInventory()->getInventoryMatrix());
	EXPECT_EQ(inventory->getGameWindow(), game);
	inventory->setVisible(false);
	EXPECT_EQ(Eval("isSellScreenShowing()"), "false") << "hidden";
}

TEST_F(GameWindowLuaTest, OnlyAPlainNameIsSavedAndOnlyUnderThePreferencesFolder)
{
	game->init(kProfile, "");
	// Sits exactly on the length limit; the row that appends one more letter is refused at 65. The
	// string must outlive the table below, which keeps a pointer into it.
	std::string const longest(64, 'a');
	// The backslashes are doubled so that Lua, not C++, reads the escapes. 'x\0y' thus reaches
	// save with a zero byte inside, and has to be refused as a whole and not shortened to "x". The
	// plain number 12 is taken as the name "12".
	struct Case {
		std::string argument; // Lua text
		char const* savedAs;  // null: refused
	} const cases[] = {
		{"'slot_1'", "slot_1"},
		{"'A-z_09'", "A-z_09"},
		{"'" + longest + "'", longest.c_str()},
		{"12", "12"},
		{"'" + longest + "b'", nullptr},
		{"''", nullptr},
		{"", nullptr},
		{"{}", nullptr},
		{"true", nullptr},
		{"'../up'", nullptr},
		{"'a/b'", nullptr},
		{"'/tmp/x'", nullptr},
		{"'user:x'", nullptr},
		{"'a b'", nullptr},
		{"'a.b'", nullptr},
		{"'caf\\xc3\\xa9'", nullptr},
		{"'x\\0y'", nullptr},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.argument);
		// A save shows up as the difference between two listings, for example slot_1pr.xml,
		// slot_1pr.bin, slot_1pe.xml and slot_1pe.bin. An accepted name may therefore appear in
		// one row only, since overwriting existing files adds no new names.
		std::set<std::string> before = userFiles();
		Run("save(" + c.argument + ")");
		std::set<std::string> added;
		for (std::string const& name : userFiles())
			if (!before.count(name))
				added.insert(name);
		std::set<std::string> expected;
		if (c.savedAs)
			for (char const* end : {"pr.xml", "pr.bin", "pe.xml", "pe.bin"})
				expected.insert(c.savedAs + std::string(end));
		EXPECT_EQ(added, expected);
		EXPECT_EQ(Logged("save refused"), c.savedAs == nullptr);
		// Without this, the refusal of one row would still be found when the next row is checked.
		log.clear();
	}
	// Nothing was written outside the preferences folder.
	EXPECT_FALSE(fs::exists(userDir.parent_path() / "uppr.xml"));
	// This is the path that '/tmp/x' would give if it were used as it stands with the ending of a
	// progress file.
	EXPECT_FALSE(fs::exists("/tmp/xpr.xml"));
}

// A refused name is told as the script gave it, its control characters written out: it
// neither splits the log's line nor sends the terminal a command.
TEST_F(GameWindowLuaTest, ARefusedSaveNameIsToldOnOneLineWithItsControlCharactersWrittenOut)
{
	game->init(kProfile, "");
	log.clear();
	// Lua turns \n into a line feed and the decimal escape \27 into the escape character, 0x1b.
	// The expected line shows both as visible text. Comparing the whole log also proves that
	// nothing else was written.
	Run("save('a\\nb\\27[31m')");
	EXPECT_EQ(log, std::vector<std::string>{
		"GameWindow: save refused the save name \"a\\nb\\x1b[31m\""});
}

TEST_F(GameWindowLuaTest, SaveAllLevelsExistsOnlyWithTheDeveloperSwitchAndWritesBelowThePreferences)
{
	// Registered names that do not stand in the window's own table are filtered out, so the sets
	// below compare this table's functions alone.
	auto registeredWindowNames = [] {
		std::set<std::string> table(std::begin(ScriptBindingTable::kGameWindowNames),
			std::end(ScriptBindingTable::kGameWindowNames));
		std::set<std::string> out;
		for (str const& name : ScriptManager::instance()->getRegisteredNames())
			if (table.count(name.c_str()))
				out.insert(name.c_str());
		return out;
	};
	std::set<std::string> all(std::begin(ScriptBindingTable::kGameWindowNames),
		std::end(ScriptBindingTable::kGameWindowNames));
	// Counts distinct names. A function added to the table or removed from it needs this number
	// changed as well.
	ASSERT_EQ(all.size(), 57u);
	std::set<std::string> withoutTool = all;
	withoutTool.erase("saveAllLevels");

	game->init(kProfile, "");
	EXPECT_EQ(registeredWindowNames(), withoutTool);
	EXPECT_EQ(Eval("type(saveAllLevels)"), "nil");
	game->finish();

	// Set between two sessions, so that the second one starts with the switch on. It has to stay
	// alive while that session is tested.
	TScopedSetting developer(TPlatform::kCheatMode, "1");
	game->init(kProfile, "");
	EXPECT_EQ(registeredWindowNames(), all);
	// Kept to check that saveAllLevels puts the levels folder back after writing elsewhere, and to
	// restore it by hand at the end of the test.
	str const levels = OvGUI::Pathnames::instance()->getLevels();
	Run("saveAllLevels()");
	EXPECT_EQ(OvGUI::Pathnames::instance()->getLevels(), levels) << "the data's folder again";
	for (char const* file : {"france.xml", "france.bin", "tarbesinn.xml", "tarbesinn.bin",
			 "tarbesinn_up.xml", "tarbesinn_up.bin", "england.xml", "england.bin",
			 "harlowehouse.xml", "harlowehouse.bin"}) {
		SCOPED_TRACE(file);
		fs::path written = userDir / "savedlevels" / file;
		ASSERT_TRUE(fs::exists(written));
		EXPECT_GT(fs::file_size(written), 0u);
	}
	EXPECT_TRUE(Logged("saveAllLevels wrote 5 level pairs to user:savedlevels/"));
	// A written pair loads again whole.
	OvGUI::Pathnames::instance()->setLevels("user:savedlevels/");
	Level copy(game, nullptr);
	EXPECT_TRUE(copy.load(true, "tarbesinn"));
	// The path object is shared beyond this test, so the folder has to be restored. The load above
	// is checked with EXPECT and not ASSERT, because a failed ASSERT would return before this
	// line.
	OvGUI::Pathnames::instance()->setLevels(levels);
}

TEST_F(GameWindowLuaTest, TheHudFunctionsShowAndHideTheirPiecesAndClampTheTitleOpacity)
{
	game->init(kProfile, "");
	// The table is built before any script has run, so a row holds a function that reads the state
	// later, not a value. The widget's pointer is taken once, when the row is built, so the widget
	// has to live until the loop ends.
	auto shown = [](auto* piece) {
		return [piece] { return std::string(piece->isVisible() ? "shown" : "hidden"); };
	};
	auto flag = [](std::function<bool()> get) {
		return [get] { return std::string(get() ? "on" : "off"); };
	};
	// to_string writes six decimals, which is why the rows expect "0.250000" and the like.
	auto opacity = [&] { return std::to_string(Access::titleOpacity(*game)); };
	auto background = [&] {
		OvGUI::ChunkedImage* picture = Access::background(*game);
		return picture ? std::to_string(picture->getWidth()) : std::string("none");
	};
	auto tag = [&] {
		MouseOverTag* t = game->getMouseOverTag();
		return std::string(t->getText().c_str()) + (t->isVisible() ? " shown" : " hidden");
	};
	auto flash = flag([&] { return game->getHealthBar()->getHealthScreenFlashOn(); });
	auto toggleHidden = flag([&] { return Access::toggleHiddenByScript(*game); });
	// Calling a visibility function without an argument acts as false, and the number 1 acts as
	// true. Opacity is held between 0 and 1, and a value that is not a number becomes 0. Those
	// rows set 0.5 first, so that a call which did nothing would show as 0.500000; the rows with
	// an unknown picture likewise show a real one first.
	struct Case {
		char const* script;
		std::function<std::string()> observed;
		char const* expected;
	} const cases[] = {
		{"setPauseButtonVisible(false)", shown(game->getExitButton()), "hidden"},
		{"setPauseButtonVisible(true)", shown(game->getExitButton()), "shown"},
		{"setHealthBarVisible()", shown(game->getHealthBar()), "hidden"},
		{"setOintmentButtonVisible(false)", shown(game->getUseOintmentButton()), "hidden"},
		{"setOintmentButtonVisible(1)", shown(game->getUseOintmentButton()), "shown"},
		{"setMapButtonVisible(false)", shown(game->getMapButton()), "hidden"},
		{"setInventoryButtonVisible(false)", shown(game->getInventoryButton()), "hidden"},
		{"setInventoryButtonVisible(true) setMapButtonVisible(true)", shown(game->getMapButton()),
			"shown"},
		{"setHealthScreenFlashOn(false)", flash, "off"},
		{"setWeaponToggleOverrideNotVisible(true)", toggleHidden, "on"},
		{"setWeaponToggleOverrideNotVisible()", toggleHidden, "off"},
		{"setTitleOpacity(0.25)", opacity, "0.250000"},
		{"setTitleOpacity(5)", opacity, "1.000000"},
		{"setTitleOpacity(-2)", opacity, "0.000000"},
		{"setTitleOpacity(0.5) setTitleOpacity(0/0)", opacity, "0.000000"},
		{"setTitleOpacity(0.5) setTitleOpacity('x')", opacity, "0.000000"},
		{"setQuickInfoTag('Tarbes')", tag, "Tarbes shown"},
		{"showChunkedBackground('sabrenautstitle')", background, "800"},
		{"hideChunkedBackground()", background, "none"},
		// A name that gives no picture leaves none, also one that would leave the folder.
		{"showChunkedBackground('sabrenautstitle') showChunkedBackground('nope')", background,
			"none"},
		{"showChunkedBackground('sabrenautstitle') showChunkedBackground('../graphics/"
		 "sabrenautstitle')",
			background, "none"},
		{"showChunkedBackground('sabrenautstitle') showChunkedBackground()", background, "none"},
	};
	// A name that gives no picture is logged.
	TExpectLogErrors missing("showChunkedBackground", TExpectLogErrors::kAnyNumber);
	for (Case const& c : cases) {
		SCOPED_TRACE(c.script);
		Run(c.script);
		EXPECT_EQ(c.observed(), c.expected);
	}
	// A ranged weapon shows the toggle unless a script keeps it hidden.
	player()->takeRangedWeapon(new Weapon(player(), nullptr, Weapon::kRangedKind));
	for (bool hidden : {true, false}) {
		Run(std::string("setWeaponToggleOverrideNotVisible(") + (hidden ? "true" : "false") + ")");
		// The toggle's visibility is checked after a frame has run, since the script call itself
		// sets just the override flag.
		Frame();
		EXPECT_EQ(game->getWeaponToggle()->isVisible(), !hidden);
	}
}

TEST_F(GameWindowLuaTest, RangedWeaponsAreLoadedByCharacterNameOrForThePlayer)
{
	game->init(kProfile, "");
	sabreOnly();
	Frame();
	// The demo hero's sabre put away: here he has a firearm only.
	player()->removeMeleeWeapon();
	// The rows build on each other. A weapon counts as loaded at a ratio of 1, so 0.5 answers
	// false. An unknown name changes nothing, a name without a ratio sets 0, and loadRanged with
	// no usable name loads the player's weapon, which is the one the name 'corvellin' reads.
	struct Case {
		char const* script;
		char const* answers; // isRangedLoaded(), getRangedLoadedRatio('corvellin')
	} const cases[] = {
		{"", "false 0"}, // no ranged weapon yet
		{"loadRanged()", "false 0"},
		{"GIVE", "false 0.25"},
		{"loadRanged('nobody')", "false 0.25"},
		{"loadRanged()", "true 1"},
		{"setRangedLoadedRatio('corvellin', 0.5)", "false 0.5"},
		{"setRangedLoadedRatio('nobody', 1)", "false 0.5"},
		{"setRangedLoadedRatio()", "false 0.5"},
		{"loadRanged('corvellin')", "true 1"},
		{"setRangedLoadedRatio('corvellin')", "false 0"},
		{"loadRanged({})", "true 1"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.script);
		// GIVE is a marker and not Lua: this row hands the hero a pistol that is a quarter loaded,
		// so the rows before it show the answers without a firearm.
		if (std::string(c.script) == "GIVE") {
			auto* pistol = new Weapon(player(), nullptr, Weapon::kRangedKind);
			pistol->setLoadedRatio(0.25);
			player()->takeRangedWeapon(pistol);
		} else {
			Run(c.script);
		}
		EXPECT_EQ(Eval("isRangedLoaded()") + " " + Eval("getRangedLoadedRatio('corvellin')"),
			c.answers);
	}
	EXPECT_EQ(Eval("isRangedLoaded('corvellin')") + Eval("isRangedLoaded('nobody')") +
			Eval("getRangedLoadedRatio('nobody')") + Eval("getRangedLoadedRatio()"),
		"truefalse00");
	// Without a sword the firearm became the active weapon.
	EXPECT_EQ(Eval("isMeleeSelected()") + Eval("isRangedSelected()"), "falsetrue");
	// The selection follows this setting, even though the melee weapon was taken away above.
	player()->setUsingMeleeWeapon(true);
	EXPECT_EQ(Eval("isMeleeSelected()") + Eval("isRangedSelected()"), "truefalse");
}

TEST_F(GameWindowLuaTest, TheLapseFunctionsSetTheCombatEngine)
{
	game->init(kProfile, "");
	CombatEngine* combat = CombatEngine::instance();
	// The defaults are read from the engine before any script changes them, so the reset rows
	// compare with what was really there and no number has to be repeated here.
	double const defaultClick = combat->getPlayerAllowClickTime();
	double const defaultDamage = combat->getLapseDamageMultiplier();
	struct Case {
		char const* script;
		double untilLapse, clickTime, damage;
		char const* enemy;
	} const cases[] = {
		{"setTimeUntilConcentrationLapse(3.5)", 3.5, defaultClick, defaultDamage, ""},
		{"forceIndefiniteTimeLapse()", 0, 1000000000.0, defaultDamage, ""},
		{"resetIndefiniteTimeLapse()", 0, defaultClick, defaultDamage, ""},
		{"setPlayerAllowClickTime(2)", 0, 2, defaultDamage, ""},
		{"setDefaultPlayerAllowClickTime()", 0, defaultClick, defaultDamage, ""},
		{"setLapseDamageMultiplier(4)", 0, defaultClick, 4, ""},
		{"setDefaultLapseDamageMultiplier()", 0, defaultClick, defaultDamage, ""},
		{"setOverrideLapseEnemy('guard')", 0, defaultClick, defaultDamage, "guard"},
		{"setOverrideLapseEnemy()", 0, defaultClick, defaultDamage, ""},
		{"setTimeUntilConcentrationLapse()", 0, defaultClick, defaultDamage, ""},
	};
	// No frame runs between a script and its checks, so the countdown cannot move and exact
	// comparison works. Rows that change the click time, the damage or the enemy are followed by
	// one that resets it, which keeps the later rows on the defaults.
	for (Case const& c : cases) {
		SCOPED_TRACE(c.script);
		Run(c.script);
		EXPECT_EQ(combat->getTimeUntilConcentrationLapse(), c.untilLapse);
		EXPECT_EQ(combat->getPlayerAllowClickTime(), c.clickTime);
		EXPECT_EQ(combat->getLapseDamageMultiplier(), c.damage);
		EXPECT_EQ(combat->getOverrideLapseEnemy(), str(c.enemy));
	}
	// The override takes effect when the next countdown is drawn: a player out of combat
	// draws one every frame.
	Run("setOverrideTimeUntilConcentrationLapse(true, 6)");
	combat->update();
	EXPECT_EQ(combat->getTimeUntilConcentrationLapse(), 6);
}

TEST_F(GameWindowLuaTest, SessionSwitchesAndTheTwoPartEditionFunctions)
{
	// Stands in for the main menu under the name "mainmenu"; the end of the test checks that
	// goToMainMenu has made it always active.
	auto* menu = Add(std::make_unique<OvGUI::Window>());
	menu->setName("mainmenu");
	game->init(kProfile, "");
	sabreOnly();
	Run("setGameTime(12.5)");
	EXPECT_EQ(game->getGameTime(), 12.5);
	// Infinity and a value that is not a number are both passed over, so the 12.5 set before
	// remains.
	Run("setGameTime(1/0) setGameTime(0/0)");
	EXPECT_EQ(game->getGameTime(), 12.5) << "a time the statistics file cannot hold is ignored";
	Run("setForceShowFootprintGuide(true) setOverrideNoHealthOintmentTutorial(true) "
		"setShowWaveMaker(true)");
	EXPECT_TRUE(game->getForceShowFootprintGuide());
	EXPECT_TRUE(game->getOverrideNoHealthOintmentTutorial());
	EXPECT_TRUE(DebugOverlays::instance()->getShowWaveMaker());
	Run("setShowWaveMaker()");
	EXPECT_FALSE(DebugOverlays::instance()->getShowWaveMaker());
	// Equipped boots decide, not the argument.
	player()->setHasShoes(true);
	Run("setPlayerHasShoes(true)");
	EXPECT_FALSE(player()->getHasShoes());
	std::shared_ptr<InventoryMatrix> owned = game->getMainInventory()->getInventoryMatrix();
	ItemType* boots = ItemTypes::instance()->getItemTypeFromString("boots_1");
	ASSERT_TRUE(owned->addItem(boots));
	int bootsX = -1, bootsY = -1;
	owned->getIndexOfItemType(boots, bootsX, bootsY);
	// The boots have to be equipped and not merely owned, as the shoes are worked out from
	// equipped items. The cell is looked up first because addItem chooses the place.
	owned->getInventoryItems(bootsX, bootsY)->setEquipped(true);
	Run("setPlayerHasShoes()");
	EXPECT_TRUE(player()->getHasShoes());
	EXPECT_EQ(Eval("gameIsSplit()") + Eval("math.type(getGameSplitPart())") +
			Eval("getGameSplitPart()"),
		"falseinteger0");

	// The completion record names the active profile once, however often it is set.
	Run("setCompletedPart1() setCompletedPart1()");
	std::ifstream completedFile(userDir / "completed.xml");
	std::stringstream completed;
	completed << completedFile.rdbuf();
	std::string const text = completed.str();
	EXPECT_NE(text.find(kProfile), std::string::npos) << text;
	// The first and the last occurrence are at the same place only if the name stands in the text
	// once.
	EXPECT_EQ(text.find(kProfile), text.rfind(kProfile)) << text;

	// The main menu through a fade; not while paused.
	game->setPaused(true);
	// While the game is paused the call must not start a fade. The same call after the pause does,
	// which shows that the pause alone held it back.
	Run("goToMainMenu()");
	EXPECT_EQ(game->getTransition(), nullptr);
	game->setPaused(false);
	Run("goToMainMenu()");
	ASSERT_NE(game->getTransition(), nullptr);
	EXPECT_TRUE(menu->isAlwaysActive());

	Run("failGame('The magistrate is gone.')");
	EXPECT_TRUE(Access::failed(*game));
	EXPECT_EQ(Access::failureText(*game), str("The magistrate is gone."));
}

TEST_F(GameWindowLuaTest, TheDemoStoryFadesTheTitleOutAndNamesThePlace)
{
	game->init(kProfile, "");
	Frame();
	EXPECT_GT(Access::titleOpacity(*game), 0.9);
	EXPECT_EQ(std::string(game->getMouseOverTag()->getText().c_str()), "Tarbes, at last.");
	EXPECT_TRUE(game->getMouseOverTag()->isVisible());
	double last = Access::titleOpacity(*game);
	// 200 frames of 20 ms make 4 s, enough to pass both the end of the tag at 2.5 s and that of
	// the title at 3 s.
	for (int i = 0; i < 200; ++i) {
		Frame(20);
		// Equal values are allowed, since the opacity stays at 0 for the frames after the fade has
		// ended; it must never rise again.
		EXPECT_LE(Access::titleOpacity(*game), last);
		last = Access::titleOpacity(*game);
	}
	EXPECT_EQ(last, 0.0) << "gone after 3 s";
	EXPECT_FALSE(game->getMouseOverTag()->isVisible()) << "gone after 2.5 s";
}

} // namespace
