// The session's characters over the demo data, without a display: the init functions run once
// each in byte order of the names, a new game puts the demo's characters at their places
// around the hero in "france" with the camera on the hero, and the character functions of
// the story scripts, called from Lua on the session's state.
#include "qmlib/script/script_testutil.h"
#include "game/session/session_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/characterpiece.h"
#include "game/characters/characterpiecedefs.h"
#include "game/characters/charactermanager.h"
#include "game/characters/statemessages.h"
#include "game/characters/camera.h"
#include "game/story/bubblemanager.h"
#include "game/story/scriptbindingtable.h"
#include "script/luabind.h"
#include "script/script.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

namespace {

using OvGUI::Vector2d;

class CharacterSessionTest : public sessiontest::DemoSessionTest {
protected:
	// A new game, and a second of frames: the first frame after the start updates no
	// character, the camera eases onto the hero.
	void startNewGame()
	{
		game->init(kProfile, "");
		for (int i = 0; i < 60; ++i)
			Frame();
	}
	CharacterManager* roster() { return game->getCharacterManager(); }
	CharacterElement* character(char const* name) { return roster()->getCharacter(name); }
	// Runs Lua text on the session's state (an error fails the test through the log).
	static void Run(std::string const& text)
	{
		ScriptManager::instance()->getCharacterScript()->DoLuaString(text.c_str());
	}
	// A global as text: "nil", "true"/"false", or the string or number.
	static std::string G(char const* name)
	{
		return LuaGlobalText(ScriptManager::instance()->getState(), name);
	}
	// Requests of kind T queued for c.
	template <class T>
	static int queued(CharacterElement* c)
	{
		int n = 0;
		for (auto const& m : StateMessages::instance()->getMessages())
			n += dynamic_cast<T*>(m.get()) && m->containsCharacter(c) ? 1 : 0;
		return n;
	}
	// Replaces a file of the demo data for this test's session.
	void replace(std::string const& name, std::string text)
	{
		std::string& held = replaced.emplace_back(std::move(text));
		TFile::AddMemoryFile(name.c_str(), held.data(), uint32_t(held.size()));
	}

	std::list<std::string> replaced; // the memory files' texts
};

TEST_F(CharacterSessionTest, EveryInitFunctionRunsOnceInByteOrderOfTheNames)
{
	// In document order; byte order puts capitals and "_" before small letters, and a space
	// before letters.
	std::vector<std::string> const names = {"corvellin", "b", "Zed", "anne", "_x", "anna", "a b"};
	std::string xml = "<characters>";
	for (std::string const& n : names)
		xml += "<character name=\"" + n + "\"" + (n == "corvellin" ? " player=\"true\"" : "") + "/>";
	replace("characters.xml", xml + "</characters>");
	// The demo's trackers name the demo's characters; these have none.
	replace("characterchangetrackers.xml", "<characterchangetrackers></characterchangetrackers>");
	// Every character records its name; names that are no Lua names are reached by lookup.
	replace("scripts/characters.lua",
		"gInitOrder = {}\n"
		"for _, n in ipairs({'corvellin', 'b', 'Zed', 'anne', '_x', 'anna', 'a b'}) do\n"
		"  _G['init_' .. n] = function(name) gInitOrder[#gInitOrder + 1] = name end\n"
		"  _G['runAI_' .. n] = function(name) end\n"
		"end\n");
	ASSERT_EQ(ScriptManager::getInstanceIfAny(), nullptr) << "the session's state reads them";

	game->init(kProfile, "");
	Run("order = table.concat(gInitOrder, ',')");
	EXPECT_EQ(G("order"), "Zed,_x,a b,anna,anne,b,corvellin");
	Frame();
	Run("order = table.concat(gInitOrder, ',')");
	EXPECT_EQ(G("order"), "Zed,_x,a b,anna,anne,b,corvellin") << "a frame runs none again";
}

// The demo's characters as a new game shows them.
struct DemoCharacter {
	char const* name;
	char const* shown;
	bool woman;
	double x, y;
	bool sits; // on a seat, else standing at its spot
	char const* level = "france";
};
constexpr DemoCharacter kDemoCharacters[] = {
	{"vastro", "Vastro", false, -9500, 17300, false},
	{"selvio", "Selvio", false, -9360, 17400, false},
	// In the inn, on the seat at (-200, -100).
	{"gurdane", "Gurdane", false, -200, -72, true, "tarbesinn"},
	{"margaux", "Margaux", true, -9560, 17150, false},
	{"laundress", "Woman", true, -9700, 17480, false},
	{"shopkeeper", "Shopkeeper", false, -9300, 17220, false},
	{"brigand1", "Brigand", false, -9950, 17220, false},
	{"brigand2", "Brigand", false, -9970, 17360, false},
	{"pistoleer", "Pistoleer", false, -9960, 17140, false},
};

TEST_F(CharacterSessionTest, ANewGameShowsTheDemoCharactersAroundTheHeroWithTheCameraOnHim)
{
	startNewGame();
	CharacterElement* hero = game->getPlayerCharacter();
	ASSERT_NE(hero, nullptr);
	Level* france = game->getLevel("france");
	ASSERT_EQ(game->getActiveLevel(), france);
	// The first mission puts the camera on the hero.
	EXPECT_EQ(game->getCamera()->getFollowCharacter(), hero);
	EXPECT_LT((game->getCamera()->getPos() - hero->getCameraFollowPos()).getR(), 1.0);
	// With the hero, the horse dealer by his pen far from the start and the five people of
	// the English harbour.
	EXPECT_EQ(roster()->getCharacters().size(), std::size(kDemoCharacters) + 7);

	for (DemoCharacter const& d : kDemoCharacters) {
		SCOPED_TRACE(d.name);
		CharacterElement* c = character(d.name);
		ASSERT_NE(c, nullptr);
		EXPECT_EQ(c->getLevel(), game->getLevel(d.level));
		EXPECT_EQ(c->getPos(), Vector2d(d.x, d.y));
		EXPECT_STREQ(c->getDisplayName().c_str(), d.shown);
		EXPECT_EQ(c->isWoman(), d.woman);
		EXPECT_EQ(c->getStateIdle() != nullptr, !d.sits);
		EXPECT_EQ(c->getStateSitting() != nullptr, d.sits);
		// The whole stand-in with its name above is in view (the bench is a few steps west,
		// past the first view's left edge).
		if (!d.sits) {
			EXPECT_GE(d.x - 40, game->getSpriteLeft());
			EXPECT_LE(d.x + 40, game->getSpriteRight());
			EXPECT_GE(d.y - 100, game->getSpriteTop());
			EXPECT_LE(d.y + 10, game->getSpriteBottom());
		}
		// Each AI waits in its coroutine for the next frame.
		ASSERT_NE(c->getAIThread(), nullptr);
		EXPECT_TRUE(c->getAIThread()->CoroutineActive());
	}
}

// ---- the script functions ----

TEST_F(CharacterSessionTest, LookupsAnswerTheCharacterOrTheirDefaults)
{
	startNewGame();
	struct Case {
		char const* lua; // sets r, or r and s
		char const* expected; // r, or "r,s"
	} const cases[] = {
		{"r = characterExists('vastro')", "true"},
		{"r = characterExists('Vastro')", "false"},
		{"r = characterExists()", "false"},
		{"r = getCharacterDisplayName('vastro')", "Vastro"},
		{"r = getCharacterDisplayName('laundress')", "Woman"},
		{"r = getCharacterDisplayName('nobody')", "Nobody"},
		{"r = getCharacterLevel('margaux')", "france"},
		{"r = getCharacterLevel('nobody')", "no level"},
		{"r, s = getCharacterPos('vastro')", "-9500,17300"},
		{"r, s = getCharacterPos()", "0,0"},
		{"r = isCharacterAlive('selvio')", "true"},
		{"r = isCharacterAlive('nobody')", "false"},
		{"r = isCharacterIdle('selvio')", "true"},
		{"r = isCharacterIdle('nobody')", "false"},
		{"r = getRatioHealth('selvio')", "1"},
		{"r = getRatioHealth('nobody')", "0"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.lua);
		Run(std::string("r = nil s = nil ") + c.lua);
		EXPECT_EQ(G("s") == "nil" ? G("r") : G("r") + "," + G("s"), c.expected);
	}
}

TEST_F(CharacterSessionTest, PlacingFindsTheLevelByNameAndRoundsThePoint)
{
	startNewGame();
	struct Case {
		char const* lua;
		char const* name;
		char const* level; // "" for none
		double x, y;
	} const cases[] = {
		{"placeCharacter('selvio', 'tarbesinn', 100.5, 200.49)", "selvio", "tarbesinn", 101, 200},
		{"placeCharacter('selvio', 'atlantis', -3.5, 7)", "selvio", "", -3, 7},
		{"placeCharacter('nobody', 'france', 1, 2)", "selvio", "", -3, 7},
		// Already in the level: stays where it is.
		{"ensureCharacterInLevel('vastro', 'france', 0, 0)", "vastro", "france", -9500, 17300},
		{"ensureCharacterInLevel('vastro', 'tarbesinn', 10.5, 20)", "vastro", "tarbesinn", 11, 20},
		// 30 from the point: inside a radius of 30.4 (rounded to 30), outside one of 29.
		{"ensureCharacterAroundPoint('margaux', 'france', -9530, 17150, 30.4)", "margaux", "france",
			-9560, 17150},
		{"ensureCharacterAroundPoint('margaux', 'france', -9530, 17150, 29)", "margaux", "france",
			-9530, 17150},
		{"ensureCharacterAroundPoint('margaux', 'tarbesinn', 5, 6, 100000)", "margaux", "tarbesinn",
			5, 6},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.lua);
		Run(c.lua);
		CharacterElement* ch = character(c.name);
		Level* level = ch->getLevel();
		EXPECT_STREQ(level ? level->getFilename().c_str() : "", c.level);
		EXPECT_EQ(ch->getPos(), Vector2d(c.x, c.y));
	}
}

TEST_F(CharacterSessionTest, OrdersEnemiesAndTheAIFromScripts)
{
	startNewGame();
	CharacterElement* vastro = character("vastro");
	CharacterElement* selvio = character("selvio");
	CharacterElement* gurdane = character("gurdane");
	CharacterElement* margaux = character("margaux");
	ASSERT_TRUE(vastro && selvio && gurdane && margaux);

	// Requests wait in the queue for the next character update.
	ASSERT_TRUE(StateMessages::instance()->getMessages().empty());
	Run("setStateMessageIdle('vastro') reviveCharacter('selvio') setStateMessageIdle('nobody')"
		" reviveCharacter()");
	EXPECT_EQ(queued<StateMessageIdle>(vastro), 1);
	EXPECT_EQ(queued<StateMessageRevive>(selvio), 1);
	EXPECT_EQ(StateMessages::instance()->getMessages().size(), 2u);
	Frame();
	EXPECT_TRUE(StateMessages::instance()->getMessages().empty());

	// The list of further names ends at the first argument that is no name.
	Run("makeEnemies('vastro', 'selvio', 'nobody', 'gurdane', nil, 'margaux')");
	EXPECT_EQ(vastro->getEnemyCharacters(), (std::vector<CharacterElement*>{selvio, gurdane}));
	EXPECT_EQ(selvio->getEnemyCharacters(), std::vector<CharacterElement*>{vastro});
	EXPECT_TRUE(margaux->getEnemyCharacters().empty());
	Run("makeEnemies('margaux') makeEnemies('nobody', 'vastro') makeNotEnemies('vastro', 'gurdane')");
	EXPECT_EQ(vastro->getEnemyCharacters(), std::vector<CharacterElement*>{selvio});
	EXPECT_TRUE(gurdane->getEnemyCharacters().empty());
	EXPECT_TRUE(margaux->getEnemyCharacters().empty());

	Run("setWoman('gurdane', true)");
	EXPECT_TRUE(gurdane->isWoman());
	Run("setWoman('gurdane')");
	EXPECT_FALSE(gurdane->isWoman());

	ASSERT_NE(selvio->getAIThread(), nullptr);
	Run("disableCharacterAI('selvio', true) resetCharacterAI('gurdane')");
	EXPECT_TRUE(selvio->getDisabledAI());
	EXPECT_EQ(selvio->getAIThread(), nullptr);
	EXPECT_EQ(gurdane->getAIThread(), nullptr);
	EXPECT_FALSE(gurdane->getDisabledAI());
	Run("disableCharacterAI('selvio')");
	EXPECT_FALSE(selvio->getDisabledAI());
}

// A click on any of the demo's characters but the hero starts a chat: each has its line, its
// chat function, or both, so no chat calls a function that is not there (a script error in the
// log fails the test). The brigands, spoken to before they have fallen on the hero, take it
// as his challenge.
TEST_F(CharacterSessionTest, EveryDemoCharacterCanBeSpokenTo)
{
	startNewGame();
	lua_State* L = ScriptManager::instance()->getState();
	for (auto const& [name, c] : roster()->getCharacters()) {
		if (c->isPlayer())
			continue;
		SCOPED_TRACE(name.c_str());
		lua_getglobal(L, ("chat_" + std::string(name.c_str())).c_str());
		bool const function = lua_isfunction(L, -1);
		lua_pop(L, 1);
		EXPECT_TRUE(function || c->getHasChatString() || c->getHasChatFunction());
	}

	CharacterElement* hero = game->getPlayerCharacter();
	CharacterElement* brigand = character("brigand1");
	ASSERT_TRUE(hero && brigand);
	ASSERT_TRUE(brigand->getEnemyCharacters().empty());
	game->getBubbleManager()->startChat(brigand, hero);
	Frame();
	EXPECT_FALSE(game->getBubbleManager()->isChatScriptActive());
	EXPECT_EQ(brigand->getEnemyCharacters(), std::vector<CharacterElement*>{hero});
}

// A character paired with itself would walk towards its own fight slot for ever: every way
// of pairing it is ignored, and the other pairs of the same call still count.
TEST_F(CharacterSessionTest, ACharacterPairedWithItselfIsNoEnemyAndWalksToNoFight)
{
	startNewGame();
	CharacterElement* vastro = character("vastro");
	CharacterElement* selvio = character("selvio");
	ASSERT_TRUE(vastro && selvio);
	ASSERT_TRUE(StateMessages::instance()->getMessages().empty());
	struct Case {
		char const* lua;
		std::vector<CharacterElement*> vastrosEnemies;
	};
	Case const cases[] = {
		{"makeEnemies('vastro', 'vastro')", {}},
		{"setStateMessageFightWalk('vastro', 'vastro')", {}},
		{"makeEnemies('vastro', 'vastro', 'selvio')", {selvio}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.lua);
		Run(c.lua);
		EXPECT_EQ(vastro->getEnemyCharacters(), c.vastrosEnemies);
		EXPECT_FALSE(vastro->isEnemy(vastro));
		EXPECT_TRUE(StateMessages::instance()->getMessages().empty());
	}
	// Straight from the code as well.
	game->getCharacterManager()->makeEnemies(selvio, selvio);
	StateMessages::instance()->fightWalk(selvio, selvio);
	EXPECT_EQ(selvio->getEnemyCharacters(), std::vector<CharacterElement*>{vastro});
	EXPECT_TRUE(StateMessages::instance()->getMessages().empty());
	// A real opponent is walked to.
	Run("setStateMessageFightWalk('vastro', 'selvio')");
	EXPECT_EQ(queued<StateMessageWalk>(vastro), 1);
}

// The session registers the character functions it has under the table's names, in the
// table's order, each a function of the session's state.
TEST_F(CharacterSessionTest, TheCharacterFunctionsAreRegisteredInTheOrderOfTheBindingTable)
{
	game->init(kProfile, "");
	auto const& table = ScriptBindingTable::kCharacterManagerNames;
	lua_State* L = ScriptManager::instance()->getState();
	auto next = std::begin(table);
	int count = 0;
	for (str const& name : ScriptManager::instance()->getRegisteredNames()) {
		if (std::find(std::begin(table), std::end(table), name) == std::end(table))
			continue;
		SCOPED_TRACE(name.c_str());
		next = std::find(next, std::end(table), name);
		ASSERT_NE(next, std::end(table)) << "out of the table's order";
		++count;
		lua_getglobal(L, name.c_str());
		EXPECT_TRUE(lua_isfunction(L, -1));
		lua_pop(L, 1);
	}
	EXPECT_EQ(count, 111);
}

// What the character keeps of the operations the script functions hand on to it.
std::string Snapshot(CharacterElement* c)
{
	CharacterElement* faced = c->getBaseFaceCharacter();
	return std::to_string(c->getHitPoints()) + "/" + std::to_string(c->getMaxHitPoints()) +
		" facing " + std::to_string(c->getFacingDirection()) + " base " +
		std::to_string(c->getBaseFaceDirection()) + " " +
		(faced ? faced->getName().c_str() : "-") + " chat '" + c->getChatString().c_str() + "'";
}

// Each function that hands its arguments on to the character does to it what the direct call
// with the read and rounded arguments does to its twin.
// The body-piece functions: the demo characters wear their outfits from their init
// functions, a piece's colour is six hex digits or up to four numbers, a bundle takes a colour
// given to it, and removing, clearing and the skin colour act on the named character only.
TEST_F(CharacterSessionTest, BodyPieceFunctionsDressTheNamedCharacter)
{
	startNewGame();
	CharacterElement* hero = character("corvellin");
	ASSERT_NE(hero, nullptr);
	auto names = [](CharacterElement* c) {
		std::vector<std::string> out;
		for (CharacterPiece* p : c->getCharacterPieces())
			out.push_back(CharacterPieceDefs::instance()->getName(p->getCharacterPieceDef()).c_str());
		return out;
	};
	auto has = [&](CharacterElement* c, char const* name) {
		auto all = names(c);
		return std::count(all.begin(), all.end(), name);
	};
	EXPECT_GT(hero->getCharacterPieces().size(), 5u) << "dressed by init_corvellin";
	EXPECT_EQ(has(hero, "doublet_plain_torso"), 1);
	EXPECT_TRUE(hero->isAnimationVisible()) << "standing";
	int playing = 0;
	for (CharacterPiece* p : hero->getCharacterPieces())
		playing += p->getAnimation() ? 1 : 0;
	EXPECT_GT(playing, 5);

	auto colourOf = [&](CharacterElement* c, char const* name) {
		std::vector<float> rgba(4, -1);
		for (CharacterPiece* p : c->getCharacterPieces())
			if (CharacterPieceDefs::instance()->getName(p->getCharacterPieceDef()) == str(name))
				p->getColour(rgba[0], rgba[1], rgba[2], rgba[3]);
		return rgba;
	};
	struct Case {
		char const* call;
		std::vector<float> rgba;
	} const cases[] = {
		{"addCharacterPiece('selvio', 'hat_plain', 'ff0000')", {1, 0, 0, 1}},
		{"addCharacterPiece('selvio', 'hat_plain', 0.5, 0.25, 0)", {0.5f, 0.25f, 0, 1}},
		{"addCharacterPiece('selvio', 'hat_plain', 0.5, 0.25, 0, 0.75)", {0.5f, 0.25f, 0, 0.75f}},
		{"addCharacterPiece('selvio', 'hat_plain')", {1, 1, 1, 1}},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.call);
		Run("clearCharacterPieces('selvio')");
		EXPECT_TRUE(character("selvio")->getCharacterPieces().empty());
		Run(k.call);
		EXPECT_EQ(colourOf(character("selvio"), "hat_plain"), k.rgba);
	}

	Run("clearCharacterPieces('selvio') addCharacterMultiPiece('selvio', 'body_nude', 0.5)");
	EXPECT_EQ(colourOf(character("selvio"), "nm_torso"), (std::vector<float>{0.5f, 1, 1, 1}));
	size_t const before = character("selvio")->getCharacterPieces().size();
	Run("removeCharacterPiece('selvio', 'nm_torso') addCharacterMultiPiece('selvio', 'nobundle')"
	    "addCharacterMultiPiece('nobody', 'body_nude') setSkinColour('selvio', 0.9, 0.8)");
	EXPECT_EQ(character("selvio")->getCharacterPieces().size(), before - 1);
	EXPECT_EQ(has(character("selvio"), "nm_torso"), 0);
	float r, g, b, a;
	character("selvio")->getSkinColour(r, g, b, a);
	EXPECT_EQ((std::vector<float>{r, g, b, a}), (std::vector<float>{0.9f, 0.8f, 0, 0}));
	EXPECT_EQ(has(hero, "doublet_plain_torso"), 1) << "the others keep their pieces";
}

TEST_F(CharacterSessionTest, ForwardingFunctionsDoWhatTheDirectCallDoes)
{
	startNewGame();
	CharacterElement* hero = game->getPlayerCharacter();
	Level* france = game->getLevel("france");
	CharacterElement* twins[2];
	for (int i = 0; i < 2; ++i) {
		twins[i] = new CharacterElement(game);
		twins[i]->setGameWindow(game);
		twins[i]->setName(i == 0 ? "twinscript" : "twindirect");
		twins[i]->setHasAIScript(false);
		twins[i]->setHasChatScript(false);
		roster()->addCharacter(twins[i]);
		roster()->placeCharacter(twins[i], france, -9300, 17250);
	}
	Frame();
	using Direct = void (*)(CharacterElement*, CharacterElement*);
	struct Case {
		char const* lua; // on the character named by the global who
		Direct direct;
	} const cases[] = {
		{"takeDamage(who, 7.5)", [](CharacterElement* c, CharacterElement*) {
			 c->takeDamage(nullptr, 8, false);
		 }},
		{"forceTakeDamage(who, 3.49)", [](CharacterElement* c, CharacterElement*) {
			 c->takeDamage(nullptr, 3, true);
		 }},
		{"giveHealth(who, 4.5)", [](CharacterElement* c, CharacterElement*) { c->giveHealth(5); }},
		{"setRatioHealth(who, 0.255)", [](CharacterElement* c, CharacterElement*) {
			 c->setHitPointsRatioFull(0.255);
		 }},
		{"faceDirection(who, -1, 1)", [](CharacterElement* c, CharacterElement*) {
			 c->faceDirection(Vector2d(-1, 1));
		 }},
		{"faceCharacter(who, 'corvellin')", [](CharacterElement* c, CharacterElement* h) {
			 c->faceCharacter(h);
		 }},
		{"setBaseFaceDirection(who, 0, -2)", [](CharacterElement* c, CharacterElement*) {
			 c->setBaseFaceDirection(Vector2d(0, -2));
		 }},
		{"setBaseFaceCharacter(who, 'corvellin')", [](CharacterElement* c, CharacterElement* h) {
			 c->setBaseFaceCharacter(h);
		 }},
		{"setBaseChatString(who, 'Mind the step.')", [](CharacterElement* c, CharacterElement*) {
			 c->setBaseChatString("Mind the step.");
		 }},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.lua);
		Run(std::string("who = 'twinscript' ") + c.lua);
		c.direct(twins[1], hero);
		EXPECT_EQ(Snapshot(twins[0]), Snapshot(twins[1]));
	}
	// A name that matches no character changes nobody.
	std::string before = Snapshot(twins[0]);
	for (Case const& c : cases)
		Run(std::string("who = 'nobody' ") + c.lua);
	EXPECT_EQ(Snapshot(twins[0]), before);
}

} // namespace
