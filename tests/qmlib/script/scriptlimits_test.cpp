// The limits of the script host's Lua states: a script that loops for ever or keeps doubling
// a string is stopped with one log line naming it and the limit, whether the host called it
// or resumed it, and the host goes on working; the settings change both limits.
#include "qmlib/script/script_testutil.h"

#include "base/activity.h"
#include "base/closerequest.h"
#include "script/luatable.h"
#include "script/scriptlimits.h"
#include "support/logexpect.h"
#include "support/poll.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

using ::testing::HasSubstr;

namespace {

class ScriptLimitsTest : public ScriptHostTestBase {
protected:
	std::string G(char const* name) { return Global(L, name); }

	// The lines that report a stop.
	std::vector<std::string> StopLines() const
	{
		std::vector<std::string> lines;
		for (std::string const& line : mDbg)
			if (line.find("stopped") != std::string::npos)
				lines.push_back(line);
		return lines;
	}

	// The host still calls, starts and resumes scripts.
	void ExpectHostUsable()
	{
		mScript->DoLuaString("after, resumed = 1 + 1, nil");
		EXPECT_EQ(G("after"), "2");
		mScript->DoLuaString("return function() coroutine.yield() resumed = true end");
		ASSERT_TRUE(mScript->CoroutineActive());
		EXPECT_EQ(mScript->Resume(0), 0);
		EXPECT_EQ(G("resumed"), "true");
		EXPECT_EQ(lua_gettop(L), 0);
	}

	// Makes the global of that name a host function that counts its calls in sCalls, from 0.
	void CountCallsOf(char const* name)
	{
		sCalls = 0;
		lua_register(L, name, [](lua_State*) {
			++sCalls;
			return 0;
		});
	}
	static inline int sCalls = 0;

	void SetUp() override
	{
		ScriptHostTestBase::SetUp();
		sHost = mScript.get();
		LuaBind::SetGlobalFunction(L, "yieldFromHost", [](lua_State* L) { return lua_yield(L, 0); });
		LuaBind::SetGlobalFunction(L, "callFromHost", [](lua_State* L) {
			lua_State* const state = sHost->GetState();
			int const top = lua_gettop(state);
			sHost->PushFunction(LuaBind::GetString(L, 1));
			sHost->RunFunction(0, 0);
			lua_settop(state, top);
			return 0;
		});
	}
	void TearDown() override
	{
		sHost = nullptr;
		ScriptHostTestBase::TearDown();
	}
	static inline TScript* sHost = nullptr;

	// Small limits keep the runaway cases short.
	TScopedSetting mBudget{TScriptLimits::kInstructionBudgetKey, "1000000"};
	TScopedSetting mMemory{TScriptLimits::kMemoryLimitKey, "16777216"};
};

struct RunawayCase {
	char const* mName;
	char const* mBody;
	// What the stop line says of the limit.
	char const* mLimit;
};

RunawayCase const kRunaways[] = {
    {"endless loop", "while true do end", "more than 1000000 instructions"},
    {"loop that catches its own stop", "while true do pcall(function() while true do end end) end",
     "more than 1000000 instructions"},
    {"loop in a coroutine of its own", "coroutine.wrap(function() while true do end end)()",
     "more than 1000000 instructions"},
    {"string doubling", "local s = 'x' while true do s = s .. s end", "more than 16777216 bytes"},
    {"one huge string", "local s = string.rep('x', 1 << 30)", "more than 16777216 bytes"},
    // The ceiling, kept out of host functions, holds again in the Lua code around them, and
    // both limits hold in Lua that a host function calls.
    {"a string made after a host function yielded to coroutine.resume",
     "coroutine.resume(coroutine.create(yieldFromHost)) local s = string.rep('x', 1 << 25)",
     "more than 16777216 bytes"},
    {"a string made after a host function yielded to coroutine.wrap",
     "coroutine.wrap(yieldFromHost)() local s = string.rep('x', 1 << 25)",
     "more than 16777216 bytes"},
    {"endless loop a host function calls", "function loop() while true do end end callFromHost('loop')",
     "more than 1000000 instructions"},
    {"string doubling a host function calls",
     "function grow() local s = 'x' while true do s = s .. s end end callFromHost('grow')",
     "more than 16777216 bytes"},
};

TEST_F(ScriptLimitsTest, ARunawayCallIsStoppedWithOneLineAndTheHostGoesOn)
{
	for (RunawayCase const& c : kRunaways) {
		SCOPED_TRACE(c.mName);
		mDbg.clear();
		AddFile("runaway.lua", c.mBody);
		{
			TExpectLogErrors stopped(c.mLimit, 1);
			EXPECT_FALSE(mScript->RunScript("runaway.lua"));
		}
		ASSERT_EQ(StopLines().size(), 1u);
		EXPECT_THAT(StopLines()[0], HasSubstr("Script runaway.lua stopped"));
		EXPECT_EQ(mDbg.size(), 1u) << "the stop line is the only line";
		EXPECT_EQ(lua_gettop(L), 0);
		ExpectHostUsable();
		mFiles.Clear();
	}
}

TEST_F(ScriptLimitsTest, ARunawayResumeIsStoppedWithOneLineAndTheCoroutineIsReplaced)
{
	for (RunawayCase const& c : kRunaways) {
		SCOPED_TRACE(c.mName);
		mDbg.clear();
		AddFile("runaway.lua", std::string("return function() coroutine.yield() ") + c.mBody + " end");
		EXPECT_TRUE(mScript->RunScript("runaway.lua"));
		ASSERT_TRUE(mScript->CoroutineActive());
		lua_State* failed = mScript->GetCoroutine();
		{
			TExpectLogErrors stopped(c.mLimit, 1);
			EXPECT_NE(mScript->Resume(0), 0);
		}
		ASSERT_EQ(StopLines().size(), 1u);
		EXPECT_THAT(StopLines()[0], HasSubstr("Script runaway.lua stopped"));
		EXPECT_EQ(mDbg.size(), 1u);
		EXPECT_FALSE(mScript->CoroutineActive());
		EXPECT_NE(mScript->GetCoroutine(), failed);
		ExpectHostUsable();
		mFiles.Clear();
	}
}

TEST_F(ScriptLimitsTest, TheLimitsAreSettingsReadAtEachRun)
{
	// About 300,000 instructions, and a string of 4 MiB.
	char const kCounting[] = "for i = 1, 300000 do end counted = true";
	char const kBigString[] = "big = #string.rep('x', 4 << 20)";
	{
		TScopedSetting budget(TScriptLimits::kInstructionBudgetKey, "100000");
		TExpectLogErrors stopped("more than 100000 instructions", 1);
		mScript->DoLuaString(kCounting);
		EXPECT_EQ(G("counted"), "nil");
	}
	mScript->DoLuaString(kCounting);
	EXPECT_EQ(G("counted"), "true") << "the fixture's budget of a million lets it through";
	{
		TScopedSetting memory(TScriptLimits::kMemoryLimitKey, "2097152");
		TExpectLogErrors stopped("more than 2097152 bytes", 1);
		mScript->DoLuaString(kBigString);
		EXPECT_EQ(G("big"), "nil");
	}
	mScript->DoLuaString(kBigString);
	EXPECT_EQ(G("big"), "4194304");
}

TEST_F(ScriptLimitsTest, MissingOrUnreadableSettingsGiveTheDefaults)
{
	TScriptLimits* limits = TScriptLimits::Get(L);
	ASSERT_NE(limits, nullptr);
	for (char const* value : {"", "0", "-5", "many", "12abc", "1e9", "99999999999999999999999"}) {
		SCOPED_TRACE(value);
		TScopedSetting budget(TScriptLimits::kInstructionBudgetKey, value);
		TScopedSetting memory(TScriptLimits::kMemoryLimitKey, value);
		mScript->DoLuaString("x = 1");
		EXPECT_EQ(limits->GetInstructionBudget(), 100000000u);
		EXPECT_EQ(limits->GetMemoryLimit(), uint64_t(256) << 20);
	}
	TScopedSetting budget(TScriptLimits::kInstructionBudgetKey, " 5000000\n");
	mScript->DoLuaString("x = 1");
	EXPECT_EQ(limits->GetInstructionBudget(), 5000000u);
}

TEST_F(ScriptLimitsTest, ThreadScriptsShareTheirStatesLimits)
{
	std::unique_ptr<TScript> thread = mScript->NewThread();
	{
		TExpectLogErrors stopped("instructions", 1);
		thread->DoLuaString("while true do end");
	}
	thread->DoLuaString("fromThread = true");
	EXPECT_EQ(G("fromThread"), "true");
	EXPECT_EQ(TScriptLimits::Get(thread->GetState()), TScriptLimits::Get(L));
}

// Lua calls a message handler (xpcall's, a script's own "_ALERT", which the host calls its
// functions under) where the error was raised, and a coroutine's "__close" handlers where it
// died: inside the hook for a stop, where hooks are off. None of them runs beyond the budget:
// not after a stop, not when it passes the budget itself, not when the host calls "_ALERT"
// with a compile error outside a call, not when a stopped coroutine is closed in a later run.
// "ran" counts the calls the hostile handler made, ten million with no budget over it; each
// case is stopped with one line and leaves the host usable.
TEST_F(ScriptLimitsTest, NoHandlerOrCloseOfAScriptRunsBeyondTheBudget)
{
	CountCallsOf("ran");
	// A hostile handler or close, and the most calls it may make within the budget of a
	// million instructions (each call takes more than two).
	constexpr char kHandler[] = "function() for i = 1, 1e7 do ran() end end";
	constexpr int kNone = 0;
	constexpr int kWithinBudget = 1000000 / 2;
	struct Case {
		char const* name;
		// Run first, when not empty, as "setup.lua".
		std::string setup;
		std::string runaway;
		int most;
	} const cases[] = {
		{"xpcall's handler after a stop", "",
			std::string("xpcall(function() while true do end end, ") + kHandler + ")", kNone},
		{"xpcall's handler passing the budget", "",
			std::string("xpcall(function() error('once') end, ") + kHandler + ")", kWithinBudget},
		{"the script's _ALERT after a stop", std::string("_ALERT = ") + kHandler,
			"while true do end", kNone},
		{"the script's _ALERT passing the budget", std::string("_ALERT = ") + kHandler,
			"error('once')", kWithinBudget},
		{"the script's _ALERT told a compile error", std::string("_ALERT = ") + kHandler,
			"this is no Lua", kWithinBudget},
		{"a close in the stopped call",  "",
			std::string("local x <close> = setmetatable({}, {__close = ") + kHandler + "}) "
			"while true do end", kNone},
		{"a close in a wrapped coroutine the stop ended", "",
			std::string("coroutine.wrap(function() local x <close> = setmetatable({}, "
			"{__close = ") + kHandler + "}) while true do end end)()", kNone},
		{"a close in a coroutine the stop ended, closed by the next call",
			std::string("co = coroutine.create(function() local x <close> = setmetatable({}, "
			"{__close = ") + kHandler + "}) while true do end end) coroutine.resume(co)",
			"closed, why = coroutine.close(co)", kNone},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		mDbg.clear();
		sCalls = 0;
		// The setup's own stop, when it has one, is the case's stop.
		TExpectLogErrors stopped("stopped: it ran more than 1000000 instructions", 1);
		if (!c.setup.empty()) {
			AddFile("setup.lua", c.setup);
			mScript->RunScript("setup.lua");
		}
		AddFile("runaway.lua", c.runaway);
		mScript->RunScript("runaway.lua");
		EXPECT_LE(sCalls, c.most);
		EXPECT_EQ(StopLines().size(), 1u);
		EXPECT_EQ(mDbg.size(), 1u) << "the stop line is the only line";
		EXPECT_EQ(lua_gettop(L), 0);
		mScript->DoLuaString("_ALERT = nil");
		ExpectHostUsable();
		mFiles.Clear();
	}
	EXPECT_EQ(G("closed"), "false") << "a stopped coroutine is left unclosed";
}

// A script may give the table of globals a metatable; the host, which looks up the functions
// it calls and sets globals outside every call, never runs its __index or __newindex (where
// nothing would stop one that loops): not for a function it calls, "_ALERT", the compile
// error's "LuaErrorMessage", nor a global it sets.
TEST_F(ScriptLimitsTest, TheHostNeverRunsAMetamethodOfTheGlobals)
{
	CountCallsOf("ran");
	mScript->DoLuaString("_ALERT = nil setmetatable(_G, {__index = function() ran() end, "
		"__newindex = function(t, k, v) ran() rawset(t, k, v) end})");
	{
		TExpectLogErrors missing("Lua error: missing: attempt to call a nil value", 1);
		mScript->PushFunction("missing");
		EXPECT_NE(mScript->RunFunction(0, 0), 0);
		lua_settop(L, 0);
	}
	{
		TExpectLogErrors parsing("when parsing", 1);
		mScript->DoLuaString("this is no Lua");
	}
	mScript->SetGlobalString("set", "by the host");
	EXPECT_EQ(sCalls, 0);
	EXPECT_EQ(G("set"), "by the host");
	EXPECT_EQ(lua_gettop(L), 0);
}

// A request to close waits while the story runs a loop of C calls that each take a while (a
// pattern search over a long string), far within its budget: the loop goes on while the
// request is young, so that a long frame ends as written, but once the request has waited
// the grace the script is stopped at its hook, with one line naming it, and every run after it
// stops at its first call, with no line of its own, so that the program comes back to answer.
// Once the request is answered, scripts run as before.
class ScriptLimitsCloseTest : public ScriptLimitsTest {
protected:
	void SetUp() override
	{
		ScriptLimitsTest::SetUp();
		// Ends a loop that nothing else ends: a host that never stopped it fails the test
		// after the usual patience instead of hanging.
		lua_register(L, "notYet", [](lua_State* L) {
			lua_pushboolean(L, testpoll::Clock::now() < sGiveUp);
			return 1;
		});
		sGiveUp = testpoll::Clock::now() + testpoll::kPatience;
	}
	void TearDown() override
	{
		TCloseRequest::Answered();
		ScriptLimitsTest::TearDown();
	}

	static inline testpoll::Clock::time_point sGiveUp;
	// A budget the loops never reach.
	TScopedSetting mLargeBudget{TScriptLimits::kInstructionBudgetKey, "1000000000"};
};

constexpr char kSlowCalls[] = "local s = string.rep('a', 131072) "
                              "while notYet() do string.find(s, '[b]') end looped = true";
constexpr char kCloseLine[] =
	"Script loop.lua stopped: it was still running 8 seconds after the program was asked to close";

TEST_F(ScriptLimitsCloseTest, AScriptStillRunningAfterTheGraceIsStoppedAndSoIsEveryRunAfterIt)
{
	struct Case {
		char const* name;
		char const* text;
		bool resumed;
	} const cases[] = {
		{"called", kSlowCalls, false},
		{"resumed", "return function() coroutine.yield() %s end", true},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		mDbg.clear();
		std::string text = c.text;
		if (c.resumed)
			text.replace(text.find("%s"), 2, kSlowCalls);
		AddFile("loop.lua", text);
		// A request that came just now lets a frame of calls finish.
		TCloseRequest::CameAgo(0);
		mScript->DoLuaString("for i = 1, 3000 do string.len('x') end young = true");
		EXPECT_EQ(G("young"), "true");
		EXPECT_TRUE(mDbg.empty());

		// The grace runs out while the loop runs.
		TCloseRequest::CameAgo(TCloseRequest::kScriptGraceMs - 100);
		{
			TExpectLogErrors stopped(kCloseLine, 1);
			if (c.resumed) {
				EXPECT_TRUE(mScript->RunScript("loop.lua"));
				EXPECT_NE(mScript->Resume(0), 0);
			} else {
				EXPECT_FALSE(mScript->RunScript("loop.lua"));
			}
		}
		EXPECT_EQ(G("looped"), "nil");
		EXPECT_EQ(mDbg.size(), 1u) << "the stop line is the only line";

		// Later runs while the request waits: nothing of them runs, and nothing is told; each
		// is a sign for the close watch that the program works on towards its answer (the
		// rest of a start that runs scripts between its loads).
		uint64_t const work = TActivity::WorkCount();
		mScript->DoLuaString("ran = true");
		EXPECT_EQ(G("ran"), "nil");
		EXPECT_GT(TActivity::WorkCount(), work);
		std::unique_ptr<TScript> thread = mScript->NewThread();
		thread->DoLuaString("return function() ranOnThread = true end");
		EXPECT_EQ(G("ranOnThread"), "nil");
		EXPECT_EQ(mDbg.size(), 1u);
		EXPECT_EQ(lua_gettop(L), 0);

		TCloseRequest::Answered();
		ExpectHostUsable();
		EXPECT_EQ(mDbg.size(), 1u);
		mFiles.Clear();
	}
}

// Lua runs finalizers with its hooks off, outside every budget: a script's __gc that loops
// would freeze the game in a collection, or for good when the state closes at the session's
// end. No table of a script gets a finalizer: the metatable keeps its field, the table is
// never finalized, and one line names each script that tried. setmetatable keeps its errors.
TEST_F(ScriptLimitsTest, AScriptsFinalizerNeverRunsNotEvenWhenTheStateCloses)
{
	CountCallsOf("finalized");
	AddFile("story.lua", R"lua(
		local mt = {__gc = function() finalized() end}
		kept = setmetatable({}, mt)
		setmetatable({}, mt)
		collectgarbage() collectgarbage()
		keepsField = rawget(mt, "__gc") ~= nil
		same = getmetatable(kept) == mt
		local locked = setmetatable({}, {__metatable = "locked"})
		notTable, whyNotTable = pcall(setmetatable, 1, mt)
		notLocked, whyNotLocked = pcall(setmetatable, locked, mt)
		keepsFieldAfterError = rawget(mt, "__gc") ~= nil
	)lua");
	EXPECT_TRUE(mScript->RunScript("story.lua"));
	EXPECT_EQ(G("keepsField"), "true");
	EXPECT_EQ(G("same"), "true");
	EXPECT_EQ(G("notTable"), "false");
	EXPECT_THAT(G("whyNotTable"), HasSubstr("table expected"));
	EXPECT_EQ(G("notLocked"), "false");
	EXPECT_THAT(G("whyNotLocked"), HasSubstr("protected metatable"));
	EXPECT_EQ(G("keepsFieldAfterError"), "true");
	EXPECT_EQ(mDbg, std::vector<std::string>{"Script story.lua: a finalizer (__gc) of a table is never run"});
	mScript.reset();
	EXPECT_EQ(sCalls, 0);
}

// A state that holds its ceiling (a script kept what it made) still runs the host code around
// its calls and the host functions its scripts call: a new coroutine in place of a failed one,
// the closure a call to a waiting coroutine is wrapped in, a host function's result, a thread
// a host function asks for, a host function calling back into the host. None of them may end
// the program (a memory error outside every protected call is Lua's panic) or be cut short
// inside its C++ frame (a memory error there skips its destructors: leaks, and guards left
// raised). The script is stopped with one line at its own first growth, and once the memory
// is freed the host runs scripts as before. Each case runs in a process of its own, whose end
// is a leak check in the sanitizer build.
class ScriptLimitsCeilingDeathTest : public ScriptLimitsTest {
protected:
	void SetUp() override
	{
		ScriptLimitsTest::SetUp();
		sThread = mScript->NewThread();
		sThread->DoLuaString("return function() coroutine.yield() end");
		sFiller = mScript->NewThread();
		sReturned = 0;
		mScript->DoLuaString(kFiller);
		LuaBind::SetGlobalFunction(L, "hostText", HostText);
		LuaBind::SetGlobalFunction(L, "callThread", CallThread);
		LuaBind::SetGlobalFunction(L, "newThread", NewThread);
	}
	void TearDown() override
	{
		sThread.reset();
		sFiller.reset();
		sMade.reset();
		ScriptLimitsTest::TearDown();
	}

	// A result made while a C++ object lives in the frame.
	static int HostText(lua_State* L)
	{
		std::string const text(1000, 'x');
		lua_pushlstring(L, text.data(), text.size());
		++sReturned;
		return 1;
	}
	// A call to the thread script's waiting coroutine, from inside a call of the host.
	static int CallThread(lua_State*)
	{
		sThread->PushFunction("grow");
		sThread->RunFunction(0, 0);
		lua_settop(sThread->GetState(), 0);
		++sReturned;
		return 0;
	}
	// Kept, so that no collection frees it.
	static int NewThread(lua_State*)
	{
		sMade = sHost->NewThread();
		++sReturned;
		return 0;
	}

	// fill() grows "held" until the ceiling refuses, and goes on: the state holds its ceiling
	// but for less than a small table, with no garbage that a collection could free, and the
	// stack and call records it has grown stay.
	static constexpr char kFiller[] = "function fillLoop() while true do held = {held} end end "
		"function fill() held = false collectgarbage() pcall(fillLoop) end";
	// On a thread of its own, whose coroutine never waits: a call while the host's waits
	// would be wrapped in a closure, garbage that a collection could free.
	void Fill()
	{
		sFiller->PushFunction("fill");
		sFiller->RunFunction(0, 0);
	}
	void FreeTheFill()
	{
		lua_pushnil(L);
		lua_setglobal(L, "held");
		lua_gc(L, LUA_GCCOLLECT);
	}

	// The host's own guards are down: a runaway is told, and deferred handles go at the next
	// call.
	void ExpectRunsEndAsBefore()
	{
		EXPECT_EQ(TActivity::Current(), "");
		lua_newtable(L);
		TLuaTable::DeferDelete(std::make_unique<TLuaTable>(L));
		{
			TExpectLogErrors stopped("more than 1000000 instructions", 1);
			mScript->DoLuaString("while true do end");
		}
		EXPECT_EQ(mScript->GetDeferredCount(), 0u);
	}

	// Its message is longer than the room a fill leaves.
	static constexpr char kMissing[] = "no/such/folder/anywhere/in/the/game/data/missing.lua";

	static inline std::unique_ptr<TScript> sThread;
	static inline std::unique_ptr<TScript> sFiller;
	static inline std::unique_ptr<TScript> sMade;
	static inline int sReturned = 0;
	// The fill takes a few instructions per table.
	TScopedSetting mSmallMemory{TScriptLimits::kMemoryLimitKey, "2097152"};
};

TEST_F(ScriptLimitsCeilingDeathTest, HostCodeAtTheCeilingNeitherEndsTheProgramNorIsCutShort)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	struct Case {
		char const* name;
		// Run before the state is filled.
		char const* setup;
		// Fills the state and runs what the case is about.
		std::function<void()> run;
	};
	Case const cases[] = {
		{"a failed resume's new coroutine", "return function() coroutine.yield() grown = {} end",
			[this] {
				Fill();
				EXPECT_NE(mScript->Resume(0), 0);
			}},
		{"a function started as the coroutine",
			"function body() grown = {} end function starter() return body end",
			[this] {
				Fill();
				mScript->PushFunction("starter");
				mScript->RunFunction(0, 1);
				lua_settop(L, 0);
			}},
		{"a call to the waiting coroutine",
			"function grow() grown = {} end return function() coroutine.yield() end",
			[this] {
				Fill();
				mScript->PushFunction("grow");
				mScript->RunFunction(0, 0);
				lua_settop(L, 0);
			}},
		{"a host function's results, kept", "kept = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}",
			[this] {
				mScript->DoLuaString("fill() for i = 1, 10 do kept[i] = hostText() end grown = {}");
				EXPECT_EQ(sReturned, 10);
			}},
		{"loadfile's message", "told = false",
			[this] {
				mScript->DoLuaString(
					"fill() local f, why = loadfile('" + str(kMissing) + "') told = why grown = {}");
				EXPECT_EQ(G("told"), "cannot open " + std::string(kMissing));
			}},
		{"a thread asked for by a host function", "",
			[this] {
				mScript->DoLuaString("fill() newThread() grown = {}");
				EXPECT_EQ(sReturned, 1);
			}},
		{"a host function calling the host back", "function grow() grown = {} end",
			[this] {
				mScript->DoLuaString("fill() callThread() grown = {}");
				EXPECT_EQ(sReturned, 1);
			}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EXIT(
			{
				mScript->DoLuaString(c.setup);
				{
					TExpectLogErrors stopped("stopped: it needed more than 2097152 bytes", 1);
					c.run();
				}
				EXPECT_EQ(mDbg.size(), 1u) << "the stop line is the only line";
				EXPECT_EQ(G("grown"), "nil");
				EXPECT_EQ(lua_gettop(L), 0);
				FreeTheFill();
				if (mScript->CoroutineActive())
					EXPECT_EQ(mScript->Resume(0), 0) << "the waiting coroutine goes on";
				ExpectHostUsable();
				ExpectRunsEndAsBefore();
				// The parent shows what the case logged when it failed.
				if (::testing::Test::HasFailure())
					for (std::string const& line : mDbg)
						std::fprintf(stderr, "%s\n", line.c_str());
				TearDown();
				std::exit(::testing::Test::HasFailure() ? 1 : 0);
			},
			::testing::ExitedWithCode(0), "");
	}
}

} // namespace
