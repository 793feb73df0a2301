// A character's scripts, chat and facing: the init script called by name (a name cannot
// inject code), the AI coroutine resumed once a frame in the states that allow it, switched
// off, reset and restarted (also from inside its own resume, which must not free the running
// thread), the mission and base chats, the eight facing sectors and the facing controller's
// order, and the facing references that a leaving character takes with it.
#include "characters_testutil.h"

#include "game/characters/charactermanager.h"
#include "game/characters/characterstate.h"
#include "game/characters/stateidle.h"
#include "game/story/mission.h"
#include "script/script.h"
#include "support/logexpect.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <string>

namespace {

using chartest::CharactersTest;
using OvGUI::Vector2d;

// A state of any number, for the states whose classes do not exist yet.
class NumberedState : public CharacterState {
public:
	NumberedState(CharacterElement* owner, int num) : CharacterState(owner), num(num) {}
	void initSelf() override {}
	// As the states of those numbers answer.
	bool canRunAIScript() override { return num == kStateIdle || num == kStateSitting; }
	str getDebugInfo() override { return "Numbered"; }
	int getStateNum() override { return num; }
	Element* getGenericTarget() override { return nullptr; }

	int num;
};

void enterState(CharacterElement* c, CharacterState* s)
{
	c->eraseActiveStateBeforeTransitionToOther();
	s->init();
	c->setActiveState(s);
}

// The script-side way a character's own AI reaches its own thread: "selfAI()" disables,
// resets or restarts sSelfCharacter's AI, as the script functions do.
CharacterElement* sSelfCharacter = nullptr;
std::function<void(CharacterElement*)> sSelfAction;

int SelfAI(lua_State*)
{
	if (sSelfCharacter && sSelfAction)
		sSelfAction(sSelfCharacter);
	return 0;
}

class CharacterScriptsTest : public CharactersTest {
protected:
	void TearDown() override
	{
		sSelfCharacter = nullptr;
		sSelfAction = nullptr;
		CharactersTest::TearDown();
	}
	lua_State* lua() { return ScriptManager::instance()->getState(); }
	std::string global(char const* name)
	{
		lua_State* L = lua();
		lua_getglobal(L, name);
		std::string text = lua_isnil(L, -1)       ? "nil"
		                   : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
		                                          : lua_tostring(L, -1);
		lua_pop(L, 1);
		return text;
	}
	int number(char const* name) { return std::stoi(global(name)); }
};

// ---- init and AI scripts ----

TEST_F(CharacterScriptsTest, InitScriptIsCalledByNameWithTheNameSoNoNameInjectsCode)
{
	scripts(
		"calls = ''\n"
		"function init_plain(n) calls = calls .. '[' .. n .. ']' end\n"
		"_G['init_x\") pwned = true --('] = function(n) calls = calls .. '[' .. n .. ']' end\n");
	struct Case {
		char const* name;
		char const* calls; // after this character's init
		bool missing;
	};
	Case const cases[] = {
		{"plain", "[plain]", false},
		// Would end the call and run code of its own if the call were written as text.
		{"x\") pwned = true --(", "[plain][x\") pwned = true --(]", false},
		{"y(\"y\"); pwned = true; init_plain", "[plain][x\") pwned = true --(]", true},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		CharacterElement character(nullptr);
		character.setName(c.name);
		TExpectLogErrors missing("init_y", c.missing ? 1 : 0);
		character.runInitScript();
		EXPECT_EQ(global("calls"), c.calls);
	}
	EXPECT_EQ(global("pwned"), "nil");
}

// A script may give the table of globals a metatable. The look-up of a character's init
// function runs none of it (an __index that looped would freeze the start, outside every
// call's budget): a missing function is told as missing.
TEST_F(CharacterScriptsTest, TheInitFunctionsLookUpRunsNoMetamethodOfTheGlobals)
{
	static int looked;
	looked = 0;
	scripts("setmetatable(_G, {__index = function() looked() end})");
	lua_register(lua(), "looked", [](lua_State*) {
		++looked;
		return 0;
	});
	CharacterElement character(nullptr);
	character.setName("y");
	TExpectLogErrors missing("runInitScript: no function init_y", 1);
	character.runInitScript();
	EXPECT_EQ(looked, 0);
}

TEST_F(CharacterScriptsTest, TheAICoroutineResumesOncePerFrameOnlyInStatesThatAllowIt)
{
	scripts(
		"starts = 0 steps = 0 who = ''\n"
		"function runAI_a(n) starts = starts + 1 who = n\n"
		"  while true do steps = steps + 1 coroutine.yield() end end\n");
	CharacterElement c(nullptr);
	c.setName("a");
	for (int i = 1; i <= 3; ++i) {
		frame(40);
		c.updateAIScript();
		EXPECT_EQ(number("steps"), i);
	}
	EXPECT_EQ(global("who"), "a");

	struct Case {
		int state;
		bool resumes;
	};
	Case const cases[] = {
		{kStateFighting, false},
		{kStateUndefendedAttack, false},
		{kStateDead, false},
		{kStateWalkThroughDoor, false},
		{kStateSitting, true},
		{kStateIdle, true},
	};
	for (Case const& s : cases) {
		SCOPED_TRACE(s.state);
		enterState(&c, new NumberedState(&c, s.state));
		int before = number("steps");
		for (int i = 0; i < 3; ++i) {
			frame(40);
			c.updateAIScript();
		}
		EXPECT_EQ(number("steps"), before + (s.resumes ? 3 : 0));
	}
	// One thread all along: the states only paused it.
	EXPECT_EQ(number("starts"), 1);
}

TEST_F(CharacterScriptsTest, AIThreadsOnlyWithAScriptAndAFinishedOneIsLeftAlone)
{
	scripts(
		"starts = 0\n"
		"function runAI_quiet(n) starts = starts + 100 end\n"
		"function runAI_once(n) starts = starts + 1 end\n");
	CharacterElement quiet(nullptr);
	quiet.setName("quiet");
	quiet.setHasAIScript(false);
	CharacterElement once(nullptr);
	once.setName("once");
	for (int i = 0; i < 5; ++i) {
		frame(40);
		quiet.updateAIScript();
		once.updateAIScript();
		quiet.restartAI();
	}
	EXPECT_EQ(quiet.getAIThread(), nullptr);
	// The function that returned keeps its thread and is neither resumed nor restarted.
	ASSERT_NE(once.getAIThread(), nullptr);
	EXPECT_FALSE(once.getAIThread()->CoroutineActive());
	EXPECT_EQ(number("starts"), 1);
}

TEST_F(CharacterScriptsTest, DisablingMidwayEndsTheAIAndEnablingStartsItFromTheBeginning)
{
	scripts(
		"starts = 0 steps = 0\n"
		"function runAI_a(n) starts = starts + 1 steps = 0\n"
		"  while true do steps = steps + 1 coroutine.yield() end end\n");
	CharacterElement c(nullptr);
	c.setName("a");
	for (int i = 0; i < 3; ++i)
		c.updateAIScript();
	c.setDisabledAI(true);
	EXPECT_EQ(c.getAIThread(), nullptr);
	for (int i = 0; i < 3; ++i)
		c.updateAIScript();
	EXPECT_EQ(c.getAIThread(), nullptr);
	EXPECT_EQ(number("steps"), 3);
	c.setDisabledAI(true); // repeated: nothing
	c.setDisabledAI(false);
	c.updateAIScript();
	EXPECT_EQ(number("starts"), 2);
	EXPECT_EQ(number("steps"), 1);
	// A reset also starts afresh at the next update.
	c.updateAIScript();
	c.resetAI();
	EXPECT_EQ(c.getAIThread(), nullptr);
	c.updateAIScript();
	EXPECT_EQ(number("starts"), 3);
}

// Under the sanitizers: the running thread is never freed inside its own resume.
TEST_F(CharacterScriptsTest, ItsOwnAIEndingItselfMidResumeGoesAfterTheResume)
{
	scripts(
		"starts = 0 after = 0 tail = false\n"
		"function runAI_late(n) starts = starts + 1 coroutine.yield()\n"
		"  selfAI() after = after + 1 coroutine.yield() tail = true end\n"
		"function runAI_early(n) starts = starts + 1 selfAI() after = after + 1\n"
		"  coroutine.yield() tail = true end\n");
	lua_register(lua(), "selfAI", SelfAI);
	struct Case {
		char const* name;
		char const* ai;
		std::function<void(CharacterElement*)> action;
		int startsAfterNextFrame; // counted from this character's first start
	};
	Case const cases[] = {
		{"disable", "late", [](CharacterElement* c) { c->setDisabledAI(true); }, 1},
		{"reset", "late", [](CharacterElement* c) { c->resetAI(); }, 2},
		{"restart", "late", [](CharacterElement* c) { c->restartAI(); }, 2},
		{"disable in the first resume", "early",
			[](CharacterElement* c) { c->setDisabledAI(true); }, 1},
		{"restart in the first resume", "early", [](CharacterElement* c) { c->restartAI(); }, 2},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.name);
		lua_pushinteger(lua(), 0);
		lua_setglobal(lua(), "starts");
		lua_pushinteger(lua(), 0);
		lua_setglobal(lua(), "after");
		CharacterElement c(nullptr);
		c.setName(k.ai);
		sSelfCharacter = &c;
		sSelfAction = k.action;
		int frames = std::string(k.ai) == "late" ? 2 : 1;
		for (int i = 0; i < frames; ++i) {
			c.updateAIScript();
			EXPECT_FALSE(c.isRunningAI());
		}
		// The script went on to its next yield; then its thread went.
		EXPECT_EQ(number("after"), 1);
		EXPECT_EQ(c.getAIThread(), nullptr);
		sSelfAction = nullptr;
		c.updateAIScript();
		EXPECT_EQ(number("starts"), k.startsAfterNextFrame);
		EXPECT_EQ(global("tail"), "false");
	}
}

// ---- chat ----

TEST_F(CharacterScriptsTest, MissionChatWinsUntilItsMissionEndsAndBaseStringAndFunctionExclude)
{
	Mission mission("m", false, false, "", 0, 0);
	mission.setSavedFlags(true, false);
	CharacterElement c(nullptr);
	struct Step {
		char const* what;
		std::function<void()> act;
		char const* string;
		char const* function;
		bool hasString, hasFunction;
	};
	Step const steps[] = {
		{"nothing", [] {}, "", "", false, false},
		{"base string", [&] { c.setBaseChatString("Bonjour"); }, "Bonjour", "", true, false},
		{"mission string", [&] { c.setMissionChatString(&mission, "Hurry"); }, "Hurry", "",
			true, false},
		{"mission function", [&] { c.setMissionChatFunction(&mission, "chat_m"); }, "Bonjour",
			"chat_m", true, true},
		{"active mission kept", [&] { c.updateMissionChatController(); }, "Bonjour", "chat_m",
			true, true},
		{"mission ended", [&] {
			 mission.setSavedFlags(false, true);
			 c.updateMissionChatController();
		 }, "Bonjour", "", true, false},
		{"base function replaces base string", [&] { c.setBaseChatFunction("chat_x"); }, "",
			"chat_x", false, true},
		{"base string replaces base function", [&] { c.setBaseChatString("Salut"); }, "Salut",
			"", true, false},
		{"mission string again", [&] { c.setMissionChatString(&mission, "Later"); }, "Later",
			"", true, false},
		{"mission none", [&] { c.setMissionChatNone(&mission); }, "Salut", "", true, false},
		{"base none", [&] { c.setBaseChatNone(); }, "", "", false, false},
	};
	for (Step const& s : steps) {
		SCOPED_TRACE(s.what);
		s.act();
		EXPECT_STREQ(c.getChatString().c_str(), s.string);
		EXPECT_STREQ(c.getChatFunction().c_str(), s.function);
		EXPECT_EQ(c.getHasChatString(), s.hasString);
		EXPECT_EQ(c.getHasChatFunction(), s.hasFunction);
	}
}

// ---- facing ----

TEST_F(CharacterScriptsTest, FacingSectorsOfVectorsAndAngles)
{
	struct Vec {
		double x, y;
		int facing;
	};
	Vec const vectors[] = {
		{1, 0, 0}, {0, 1, 2}, {0, -1, 6}, {-1, -1, 5}, {-1, 0, 4}, {1, 1, 1}, {-1, 1, 3},
		{1, -1, 7}, {0, 0, 0},
	};
	for (Vec const& v : vectors)
		EXPECT_EQ(CharacterElement::getDirectionFromVector(Vector2d(v.x, v.y)), v.facing)
			<< v.x << "," << v.y;
	struct Angle {
		double degrees;
		int facing;
	};
	Angle const angles[] = {
		{22.5, 0}, {22.6, 7}, {67.5, 7}, {67.6, 6}, {112.5, 6}, {157.5, 5}, {202.5, 4},
		{247.5, 3}, {292.5, 2}, {337.5, 1}, {337.6, 0}, {-90, 2}, {720, 0}, {-315, 7},
	};
	for (Angle const& a : angles)
		EXPECT_EQ(CharacterElement::getFacingForAngle(a.degrees), a.facing) << a.degrees;

	CharacterElement c(nullptr);
	c.setPos(Vector2d(100, 100));
	EXPECT_EQ(c.getDirectionTo(Vector2d(100.09, 99.95)), 0) << "within 0.1";
	EXPECT_EQ(c.getDirectionTo(Vector2d(100, 99.8)), 6);
	EXPECT_EQ(c.getDirectionTo(Vector2d(0, 100)), 4);
	c.faceDirection(Vector2d(-1, 1));
	EXPECT_EQ(c.getFacingDirection(), 3);
}

TEST_F(CharacterScriptsTest, FacingControllerOrder)
{
	auto town = level();
	auto field = level();
	CharacterManager manager(nullptr);
	CharacterElement c(nullptr), player(nullptr), friendly(nullptr), stranger(nullptr);
	player.setPlayer(true);
	manager.setPlayerCharacter(&player);
	for (CharacterElement* x : {&c, &player, &friendly, &stranger})
		x->setCharacterManager(&manager);
	c.setLevel(town.get(), Vector2d(0, 0));
	player.setLevel(town.get(), Vector2d(100, 0));      // to the right: 0
	friendly.setLevel(town.get(), Vector2d(0, 100));    // below: 2
	stranger.setLevel(field.get(), Vector2d(-100, 0));  // another level: never faced
	Mission mission("m", false, false, "", 0, 0);
	mission.setSavedFlags(true, false);

	struct Step {
		char const* what;
		std::function<void()> act;
		int facing; // after the controller's frame
	};
	Step const steps[] = {
		{"nothing set keeps the facing", [] {}, 2},
		{"base direction", [&] { c.setBaseFaceDirection(Vector2d(-1, -1)); }, 5},
		{"base character", [&] { c.setBaseFaceCharacter(&player); }, 0},
		{"a character in another level is not faced", [&] {
			 c.setFacingDirection(4);
			 c.setBaseFaceCharacter(&stranger);
		 }, 4},
		{"base direction again", [&] { c.setBaseFaceDirection(Vector2d(1, 1)); }, 1},
		{"mission direction wins over base", [&] {
			 c.setMissionFaceDirection(&mission, Vector2d(0, -1));
		 }, 6},
		{"mission character wins over base", [&] { c.setMissionFaceCharacter(&mission, &friendly); },
			2},
		{"the player walking up to talk keeps the facing", [&] {
			 c.setFacingDirection(7);
			 player.playerSetTalkTarget(&c);
			 StateMessages::instance()->processMessages();
		 }, 7},
		{"a talk walk to someone else does not", [&] {
			 player.playerSetTalkTarget(&friendly);
			 StateMessages::instance()->processMessages();
		 }, 2},
		{"not idle: nothing", [&] {
			 c.setFacingDirection(3);
			 enterState(&c, new NumberedState(&c, kStateFighting));
		 }, 3},
		{"the mission ends: base again", [&] {
			 enterState(&c, new StateIdle(&c));
			 mission.setSavedFlags(false, true);
		 }, 1},
		// Last: the flag lasts until the frame update clears it.
		{"one frame facing the player wins", [&] {
			 c.setOneFrameFacePlayer();
			 EXPECT_EQ(c.getFacingDirection(), 0) << "at once";
			 c.setFacingDirection(5);
		 }, 0},
	};
	for (Step const& s : steps) {
		SCOPED_TRACE(s.what);
		s.act();
		c.updateFacingController();
		EXPECT_EQ(c.getFacingDirection(), s.facing);
	}
	// The ended mission let go of its character.
	EXPECT_EQ(c.getMissionFaceCharacter(), nullptr);
	EXPECT_EQ(c.getMissionFaceDirection(), -1);
	EXPECT_TRUE(friendly.getReferencedByFaceCharacters().empty());

	StateMessages::instance()->removeAllReferencesForCharacter(&player);
	for (CharacterElement* x : {&c, &player, &friendly, &stranger})
		x->setLevel(nullptr, Vector2d(0, 0));
}

TEST_F(CharacterScriptsTest, ALeavingCharacterTakesEveryFacingOnItWithIt)
{
	auto town = level();
	auto faced = std::make_unique<CharacterElement>(nullptr);
	CharacterElement both(nullptr), base(nullptr), elsewhere(nullptr);
	faced->setLevel(town.get(), Vector2d(0, -100));
	both.setLevel(town.get(), Vector2d(0, 0));
	base.setLevel(town.get(), Vector2d(100, -100));
	Mission mission("m", false, false, "", 0, 0);
	mission.setSavedFlags(true, false);
	both.setMissionFaceCharacter(&mission, faced.get());
	both.setBaseFaceCharacter(faced.get());
	base.setBaseFaceCharacter(faced.get());
	elsewhere.setBaseFaceCharacter(&base);
	// Setting the same character again adds no second entry.
	base.setBaseFaceCharacter(faced.get());
	EXPECT_EQ(faced->getReferencedByFaceCharacters().size(), 3u);

	// What the removal of a character does with its facers, last listed first.
	while (!faced->getReferencedByFaceCharacters().empty()) {
		size_t before = faced->getReferencedByFaceCharacters().size();
		faced->getReferencedByFaceCharacters().back()->removeAllFaceReferencesFor(faced.get());
		ASSERT_LT(faced->getReferencedByFaceCharacters().size(), before);
	}
	faced->setLevel(nullptr, Vector2d(0, 0));
	faced.reset();
	EXPECT_EQ(both.getMissionFaceCharacter(), nullptr);
	EXPECT_EQ(both.getBaseFaceCharacter(), nullptr);
	EXPECT_EQ(base.getBaseFaceCharacter(), nullptr);
	// Facing someone else is untouched.
	EXPECT_EQ(elsewhere.getBaseFaceCharacter(), &base);
	for (CharacterElement* x : {&both, &base}) {
		x->setFacingDirection(1);
		x->updateFacingController();
		EXPECT_EQ(x->getFacingDirection(), 1);
	}
	elsewhere.setBaseFaceNone();
	EXPECT_TRUE(base.getReferencedByFaceCharacters().empty());
	both.setLevel(nullptr, Vector2d(0, 0));
	base.setLevel(nullptr, Vector2d(0, 0));
}

} // namespace
