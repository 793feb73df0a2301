/*
 * Exercises TScript from set-up to teardown: the libraries a script sees, the host's own print,
 * load and dofile, the one coroutine a script runs, error reporting, the compiled-code cache and
 * threads that share globals. Code enters through DoLuaString, RunScript or RunFunction; a
 * function it returns becomes the coroutine, which Resume or a task list then advances. Tests read
 * results back through Lua globals and compare mDbg, the collected log lines, with what is
 * expected, often nothing. Many also check lua_gettop, since a call that leaves stray values would
 * shift the stack for the next one.
 */
#include "qmlib/script/script_testutil.h"
#include "support/lua_fixture.h"

#include "script/luatable.h"
#include "script/scriptcode.h"
#include "base/activity.h"
#include "base/task.h"

#include <gmock/gmock.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include "support/logexpect.h"
#include "support/poll.h"
#include "support/stalledstream.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

class ScriptTest : public ScriptHostTestBase {
protected:
	std::string G(char const* name) { return Global(L, name); }
};

// ---- state set-up ----

TEST_F(ScriptTest, OpensOnlyTheSafeLibrariesAndTheHostGlobals)
{
	for (char const* absent : {"io", "os", "package", "debug", "require", "utf8"})
		EXPECT_EQ(G(absent), "nil") << absent;
	for (char const* present : {"string", "table", "math", "coroutine", "_ALERT", "DebugOut",
	                            "toparams", "DumpTable", "_Internal_DumpEntry", "_Internal_DumpTable"})
		EXPECT_NE(G(present), "nil") << present;
	lua_getglobal(L, "_SCRIPT");
	// The global holds the address of the TScript itself, not a copy or a wrapper.
	EXPECT_EQ(lua_touserdata(L, -1), mScript.get());
	lua_pop(L, 1);
	EXPECT_TRUE(mScript->IsPaused());
	EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptTest, LoadAcceptsTextOnly)
{
	// string.dump produces precompiled code. Lua does not check such code for consistency before
	// running it, so load has to refuse it with nil and a message, and still accept source text.
	mScript->DoLuaString("f, why = load(string.dump(function() return 1 end)) "
	                     "g = load('return 7')()");
	EXPECT_EQ(G("f"), "nil");
	EXPECT_THAT(G("why"), HasSubstr("binary"));
	EXPECT_EQ(G("g"), "7");
	EXPECT_TRUE(mDbg.empty());
}

TEST_F(ScriptTest, DofileAndLoadfileReadThroughTheFileLayerAsText)
{
	AddFile("lib/helper.lua", "helperRan = true return 4, 5");
	std::string binary;
	{
		// A separate state compiles the chunk, so the script under test plays no part in making
		// it. The writer appends each block it is handed, and its 0 tells lua_dump to go on.
		TTestLuaState other(TTestLuaState::kNoLibraries);
		luaL_loadstring(other.Get(), "return 1");
		lua_dump(other.Get(), [](lua_State*, void const* p, size_t n, void* out) {
			static_cast<std::string*>(out)->append(static_cast<char const*>(p), n);
			return 0;
		}, &binary, 0);
	}
	AddFile("compiled.luac", binary);
	// The same file is reached with and without the assets/ prefix. loadfile reports a failure as
	// nil plus a message, whereas dofile raises it, so only dofile needs the pcall.
	mScript->DoLuaString("a, b = dofile('assets/lib/helper.lua') "
	                     "f = loadfile('lib/helper.lua') "
	                     "c, cwhy = loadfile('compiled.luac') "
	                     "d, dwhy = loadfile('nothing.lua') "
	                     "ok, ewhy = pcall(dofile, 'nothing.lua')");
	EXPECT_EQ(G("helperRan"), "true");
	EXPECT_EQ(G("a") + "," + G("b"), "4,5");
	EXPECT_EQ(G("f").substr(0, 0), "");
	EXPECT_NE(G("f"), "nil");
	EXPECT_EQ(G("c"), "nil");
	EXPECT_THAT(G("cwhy"), HasSubstr("binary"));
	EXPECT_EQ(G("d"), "nil");
	EXPECT_EQ(G("dwhy"), "cannot open nothing.lua");
	EXPECT_EQ(G("ok"), "false");
}

TEST_F(ScriptTest, NumbersBecomeTextAsFourteenSignificantDigits)
{
	struct Case {
		char const* mLua;
		char const* mText;
	};
	// 3.0 loses its fraction and prints like the integer 3. -2^63 is -9223372036854775808, which
	// rounds at the fourteenth digit to -9.2233720368548e+18. A table has no text form here and
	// gives an empty string.
	for (Case c : {Case{"3.0", "3"}, Case{"3", "3"}, Case{"0.1", "0.1"}, Case{"1/3", "0.33333333333333"},
	               Case{"-2^63", "-9.2233720368548e+18"}, Case{"'text'", "text"}, Case{"{}", ""}}) {
		mScript->DoLuaString(str("return ") + c.mLua, -1, 1);
		EXPECT_EQ(std::string(mScript->PopString().c_str()), c.mText) << c.mLua;
	}
	EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptTest, SetGlobalStringLeavesTheStack)
{
	// The value already on the stack reveals a call that pops too much as well as one that leaves
	// something behind.
	lua_pushinteger(L, 9);
	// Both kinds of quote and a closing long bracket would end a Lua literal early, so this text
	// survives only if it is passed as a value and not pasted into source.
	mScript->SetGlobalString("greeting", "it's \"quoted\" ]] text");
	EXPECT_EQ(lua_gettop(L), 1);
	lua_pop(L, 1);
	EXPECT_EQ(G("greeting"), "it's \"quoted\" ]] text");
}

// ---- host functions ----

TEST_F(ScriptTest, ToParamsSpreadsTheLastArgumentsList)
{
	// Only the last argument counts: in toparams(5, {7, 8}) the 5 is ignored and two values come
	// back. A last argument that is not a table, or no argument at all, gives no values and raises
	// no error.
	mScript->DoLuaString("a, b, c = toparams({1, 'two', 3}) "
	                     "n0 = select('#', toparams({})) "
	                     "n1 = select('#', toparams(5, {7, 8})) "
	                     "n2 = select('#', toparams({1}, 5)) "
	                     "n3 = select('#', toparams())");
	EXPECT_EQ(G("a") + G("b") + G("c"), "1two3");
	EXPECT_EQ(G("n0"), "0");
	EXPECT_EQ(G("n1"), "2");
	EXPECT_EQ(G("n2"), "0");
	EXPECT_EQ(G("n3"), "0");
}

TEST_F(ScriptTest, DumpTableOpensFiveLevelsAndShowsTheSixthAsDots)
{
	// DumpTable hands its finished text to the global DebugOut, looked up when it is called, so
	// replacing that global captures the dump.
	mScript->DoLuaString("DebugOut = function(text) dumped = text end");
	// The outermost table counts as level one, which makes the table under l5 the fifth; its entry
	// x is still printed, with 3.0 shown as 3.
	mScript->DoLuaString("DumpTable({l2 = {l3 = {l4 = {l5 = {x = 3.0}}}}})");
	EXPECT_EQ(G("dumped"), "Dump Table: \n"
	                       "  l2 -> {\n"
	                       "    l3 -> {\n"
	                       "      l4 -> {\n"
	                       "        l5 -> {\n"
	                       "          x -> 3\n"
	                       "        }\n"
	                       "      }\n"
	                       "    }\n"
	                       "  }\n");
	// One table deeper, l6 holds the sixth: its key is shown, but its contents are replaced by
	// dots.
	mScript->DoLuaString("DumpTable({l2 = {l3 = {l4 = {l5 = {l6 = {x = 1}}}}}})");
	EXPECT_EQ(G("dumped"), "Dump Table: \n"
	                       "  l2 -> {\n"
	                       "    l3 -> {\n"
	                       "      l4 -> {\n"
	                       "        l5 -> {\n"
	                       "          l6 -> {\n"
	                       "            ...\n"
	                       "          }\n"
	                       "        }\n"
	                       "      }\n"
	                       "    }\n"
	                       "  }\n");
	// A table that holds itself ends at the depth limit.
	mScript->DoLuaString("local t = {} t.me = t DumpTable(t)");
	// The twelve spaces before the dots are the indent of a sixth-level table, so the recursion
	// stopped exactly at the limit.
	EXPECT_THAT(G("dumped"), HasSubstr("            ...\n"));
	EXPECT_TRUE(mDbg.empty());
}

TEST_F(ScriptTest, DebugOutIsSilent)
{
	mScript->DoLuaString("DebugOut('nobody hears this') DumpTable({1})");
	EXPECT_TRUE(mDbg.empty());
}

// print writes to the standard output as the base library's does, but a script's text neither
// splits its line nor sends the terminal a command: control characters are written out as the
// log writes them. The tabs between the values and the line end are print's own; values other
// than strings become text as tostring makes them.
TEST_F(ScriptTest, PrintWritesControlCharactersOut)
{
	testing::internal::CaptureStdout();
	// Lua receives \27, the escape character, and must print it as the four characters \x1b. The
	// \0 inside the string shows that print goes by the string's length and does not stop at a
	// zero byte. The bare print() adds the empty line in the expected text.
	mScript->DoLuaString("print('a\\27[31mred', 7, nil, 'two\\nlines\\tand\\0zero') print()"
	                     "print(setmetatable({}, {__tostring = function() return 'me\\r' end}))");
	EXPECT_EQ(testing::internal::GetCapturedStdout(),
		"a\\x1b[31mred\t7\tnil\ttwo\\nlines\\tand\\x00zero\n\nme\\r\n");
	EXPECT_TRUE(mDbg.empty());
}

// A standard output that takes nothing for a while (a pipe whose reader stalls): print never
// waits for it. The lines it cannot take are dropped, the lines it takes arrive whole, and once
// it takes lines again the log says how many were dropped.
TEST_F(ScriptTest, PrintNeverWaitsForAStandardOutputThatTakesNothing)
{
	// Text still buffered from earlier output would otherwise be written into the stream under
	// test and spoil the checks on its first line and its count.
	std::fflush(stdout);
	teststream::TStalledStream output(STDOUT_FILENO);
	ASSERT_TRUE(output.Ready());

	// Far more than the pipe holds.
	int const kLines = 200;
	// Printing happens on a second thread, so that a print that blocks shows up as a failed check
	// instead of hanging the test. A line is 8 + 1 + 50 + 1 = 60 bytes, 12,000 in all. The loop
	// bound inside the Lua text has to match kLines.
	std::future<void> printing = std::async(std::launch::async, [&] {
		mScript->DoLuaString("for i = 1, 200 do print(string.format('line %03d', i), "
		                     "string.rep('x', 50)) end");
	});
	bool returned = false;
	std::string const taken = output.DrainAfter(printing, returned);
	EXPECT_TRUE(returned) << "print waited for a standard output that took nothing";
	size_t const arrived = size_t(std::count(taken.begin(), taken.end(), '\n'));
	// At least one line must have been dropped, or the message about lost lines checked below
	// would have nothing to report.
	ASSERT_LT(arrived, size_t(kLines));
	EXPECT_EQ(taken.substr(0, 9), "line 001\t");
	// A line written only in part would leave the text without a final newline.
	EXPECT_EQ(taken.back(), '\n');
	EXPECT_TRUE(mDbg.empty());

	// The loss is reported when a later print gets through, which is why the log was still empty
	// above. If 60 of the 200 lines had arrived, the message would say 140.
	mScript->DoLuaString("print('after')");
	EXPECT_EQ(output.Drain(), "after\n");
	EXPECT_THAT(mDbg, ElementsAre("Script output: " + std::to_string(size_t(kLines) - arrived) +
		" printed lines were left out: the standard output took no more"));
}

// A standard output whose reader has gone ("game | head" once head has its lines) takes
// nothing ever again: what the scripts print is dropped, and the program goes on to its end
// instead of being ended by SIGPIPE before it has saved.
using ScriptDeathTest = ScriptTest;

TEST_F(ScriptDeathTest, PrintToAStandardOutputWhoseReaderHasGoneDoesNotEndTheProgram)
{
	// The threadsafe style starts the test program afresh for the child instead of continuing from
	// a fork, which matters when other threads may exist.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// The child closes the read end before printing, so an ordinary write would raise SIGPIPE and,
	// with the default action restored, end the process. Exit code 0 is reached only if both
	// prints return; 2 marks a pipe that could not be made.
	EXPECT_EXIT(
		{
			// As a program that did not ignore the signal.
			signal(SIGPIPE, SIG_DFL);
			int ends[2];
			if (pipe(ends) != 0)
				std::_Exit(2);
			close(ends[0]);
			dup2(ends[1], STDOUT_FILENO);
			mScript->DoLuaString("print('nobody reads this') print('nor this')");
			std::_Exit(0);
		},
		::testing::ExitedWithCode(0), "");
}

// ---- the state coroutine ----

TEST_F(ScriptTest, AReturnedFunctionRunsAsTheCoroutineUntilItFinishes)
{
	TTaskList tasks;
	// The task list takes over ownership, so the unique_ptr has to give the script up first. The
	// raw pointer stays valid until DestroyAll.
	TScript* script = mScript.release();
	tasks.AdoptTask(script);
	// The returned function starts inside this call and runs to its first yield, so step is
	// already 1 before any task pass. The yielded 1 and 2 are discarded, as the two empty stacks
	// below show.
	script->DoLuaString("return function(a) step = 1 coroutine.yield(1, 2) step = 2 "
	                    "coroutine.yield() step = 3 end");
	EXPECT_EQ(Global(L, "step"), "1");
	EXPECT_TRUE(script->CoroutineActive());
	EXPECT_EQ(script->GetTimeUntilReady(), 0);
	EXPECT_EQ(lua_gettop(L), 0);
	EXPECT_EQ(lua_gettop(script->GetCoroutine()), 0);

	tasks.DoAll(TTask::kUpdateContext);
	EXPECT_EQ(Global(L, "step"), "2");
	EXPECT_TRUE(script->CoroutineActive());
	// This pass resumes after the second yield, and the function runs to its end, which leaves the
	// script paused.
	tasks.DoAll(TTask::kUpdateContext);
	EXPECT_EQ(Global(L, "step"), "3");
	EXPECT_FALSE(script->CoroutineActive());
	EXPECT_TRUE(script->IsPaused());
	// A pass over a finished coroutine must neither resume it nor log anything.
	tasks.DoAll(TTask::kUpdateContext);
	EXPECT_TRUE(mDbg.empty());

	// The finished coroutine can be replaced by a new one.
	script->DoLuaString("return function() again = true coroutine.yield() end");
	EXPECT_EQ(Global(L, "again"), "true");
	EXPECT_TRUE(script->CoroutineActive());
	EXPECT_FALSE(script->IsPaused());
	// This deletes the script and its state with it, so L must not be used afterwards.
	tasks.DestroyAll();
	L = nullptr;
}

TEST_F(ScriptTest, ResumeHandsValuesToTheYield)
{
	mScript->DoLuaString("return function() got1, got2 = coroutine.yield() end");
	// These become the results of the coroutine.yield the function is waiting in: got1 is 'first'
	// and got2 is 2. Resume takes them off the stack.
	lua_pushstring(L, "first");
	lua_pushinteger(L, 2);
	EXPECT_EQ(mScript->Resume(2), 0);
	EXPECT_EQ(G("got1") + G("got2"), "first2");
	EXPECT_FALSE(mScript->CoroutineActive());
	EXPECT_EQ(lua_gettop(L), 0);
}

// A thread that has not started takes the function below the arguments as its coroutine; once
// that has ended, the next function starts the same way.
TEST_F(ScriptTest, ResumeStartsTheFunctionBelowTheArgumentsOnAnIdleThread)
{
	std::unique_ptr<TScript> thread = mScript->NewThread();
	lua_State* T = thread->GetState();
	thread->DoLuaString("function walk(a, b) first = a .. b coroutine.yield() second = true end");
	for (int round = 0; round < 2; ++round) {
		SCOPED_TRACE(round);
		// The order on the stack matters: first the function, then its arguments, so that
		// Resume(2) finds walk just below the two values. Lua joins 'x' and the round number to
		// x0, then x1.
		lua_getglobal(T, "walk");
		lua_pushstring(T, "x");
		lua_pushinteger(T, round);
		EXPECT_EQ(thread->Resume(2), 0);
		EXPECT_EQ(G("first"), "x" + std::to_string(round));
		EXPECT_TRUE(thread->CoroutineActive());
		EXPECT_EQ(thread->Resume(0), 0);
		EXPECT_EQ(G("second"), "true");
		EXPECT_FALSE(thread->CoroutineActive());
		EXPECT_EQ(lua_gettop(T), 0);
		// Clearing second keeps the next round from passing on the value this round left behind.
		thread->DoLuaString("second = nil");
	}
	// Not a function: the start fails as a resume does, and the thread can start again.
	TExpectLogErrors failed("lua_resume ERROR: attempt to call a nil value", 1);
	lua_getglobal(T, "nowhere");
	EXPECT_NE(thread->Resume(0), 0);
	EXPECT_FALSE(thread->CoroutineActive());
	EXPECT_EQ(lua_gettop(T), 0);
	lua_getglobal(T, "walk");
	lua_pushstring(T, "y");
	lua_pushstring(T, "z");
	EXPECT_EQ(thread->Resume(2), 0);
	EXPECT_EQ(G("first"), "yz");
}

TEST_F(ScriptTest, ACoroutineThatNeverYieldsIsNotResumed)
{
	mScript->DoLuaString("return function() ran = true end");
	EXPECT_EQ(G("ran"), "true");
	EXPECT_FALSE(mScript->CoroutineActive());
	// The function already ended inside DoLuaString, so Animate has nothing to resume; trying
	// anyway would log an error.
	mScript->Animate();
	EXPECT_TRUE(mScript->IsPaused());
	EXPECT_TRUE(mDbg.empty());
}

TEST_F(ScriptTest, FunctionsCalledWhileSuspendedRunAtOnceWithSixArguments)
{
	mScript->DoLuaString("return function() coroutine.yield() end");
	ASSERT_TRUE(mScript->CoroutineActive());
	mScript->DoLuaString("function f(...) got = {...} count = select('#', ...) return 'done' end");

	lua_getglobal(L, "f");
	for (int i = 1; i <= 3; ++i)
		lua_pushinteger(L, i);
	// The call goes past the suspended coroutine instead of through it, so its result is on the
	// stack as soon as RunFunction returns.
	EXPECT_EQ(mScript->RunFunction(3, 1), 0);
	EXPECT_EQ(mScript->PopString(), str("done"));
	mScript->DoLuaString("seen = table.concat(got, ',', 1, 3)");
	EXPECT_EQ(G("seen"), "1,2,3");

	lua_getglobal(L, "f");
	for (int i = 1; i <= 7; ++i)
		lua_pushinteger(L, i);
	// At most six arguments are passed on. Of the seven pushed here the last is dropped without an
	// error, so count is 6 and got[7] is nil.
	EXPECT_EQ(mScript->RunFunction(7, 1), 0);
	EXPECT_EQ(mScript->PopString(), str("done"));
	EXPECT_EQ(G("count"), "6");
	mScript->DoLuaString("seventh = got[7] sixth = got[6]");
	EXPECT_EQ(G("seventh"), "nil");
	EXPECT_EQ(G("sixth"), "6");

	// Still suspended; text run meanwhile leaves the stack balanced.
	EXPECT_TRUE(mScript->CoroutineActive());
	EXPECT_EQ(lua_gettop(L), 0);
	EXPECT_TRUE(mDbg.empty());
}

// ---- every line of the failure table ----

struct FailureCase {
	char const* mName;
	// A plain function pointer is enough because the lambdas below capture nothing; they work
	// through the script and state they are given.
	void (*mRun)(TScript& script, lua_State* L);
	// The complete log in order, compared as a whole: an extra line fails the case, and an empty
	// list demands silence.
	std::vector<std::string> mLines;
};

// GoogleTest finds this overload through the argument's namespace and prints the case by name
// instead of as raw bytes.
void PrintTo(FailureCase const& c, std::ostream* out)
{
	*out << c.mName;
}

class ScriptFailureTest : public ScriptTest, public ::testing::WithParamInterface<FailureCase> {
};

TEST_P(ScriptFailureTest, LogsExactlyItsLines)
{
	// These two serve the RunScript cases in the table; missing.lua is left out on purpose.
	AddFile("bad.lua", "x = = 1");
	AddFile("fails.lua", "error('while running')");
	// Every line of the table is an error line.
	TExpectLogErrors expected("", int(GetParam().mLines.size()));
	GetParam().mRun(*mScript, L);
	EXPECT_EQ(mDbg, GetParam().mLines);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptFailureTest,
    ::testing::Values(
        FailureCase{"RuntimeErrorInACall",
                    [](TScript& s, lua_State* L) {
	                    s.DoLuaString("function boom() error('boom') end");
	                    lua_getglobal(L, "boom");
	                    EXPECT_EQ(s.RunFunction(0, 1), LUA_ERRRUN);
	                    lua_pop(L, 1);
                    },
                    {"Lua error: [string \"function boom() error('boom') end\"]:1: boom"}},
        FailureCase{"RuntimeErrorWithTwoResults",
                    [](TScript& s, lua_State* L) {
	                    s.DoLuaString("function boom() error('two') end");
	                    lua_getglobal(L, "boom");
	                    // With two results requested, a failure adds a second line to the log. In
	                    // it the first 2 is the number of results asked for and the second is
	                    // LUA_ERRRUN.
	                    EXPECT_EQ(s.RunFunction(0, 2), LUA_ERRRUN);
	                    lua_settop(L, 0);
                    },
                    {"Lua error: [string \"function boom() error('two') end\"]:1: two",
                     "TScript::RunFunction failure. Too many return results? (2, FAILURE CODE 2)"}},
        FailureCase{"ErrorInsideAResumedCoroutine",
                    [](TScript& s, lua_State*) {
	                    s.DoLuaString("y = coroutine.yield");
	                    // The function starts and stops at y(), so the error is raised only in the
	                    // Resume below and is logged as "lua_resume ERROR". A function that fails
	                    // on its very first run is logged with a lower-case "error" instead.
	                    s.DoLuaString("return function() y() error'x' end");
	                    EXPECT_NE(s.Resume(0), 0);
	                    EXPECT_FALSE(s.CoroutineActive());
	                    s.Animate();
	                    EXPECT_TRUE(s.IsPaused());
                    },
                    {"lua_resume ERROR: [string \"return function() y() error'x' end\"]:1: x"}},
        FailureCase{"ErrorWhenTheReturnedFunctionStarts",
                    [](TScript& s, lua_State* L) {
	                    lua_getglobal(L, "load");
	                    lua_pushstring(L, "return function() error('early') end");
	                    lua_call(L, 1, 1);
	                    // RunFunction returns 0 because the loaded chunk itself succeeded. It was
	                    // the function it returned that failed when started as the coroutine, and
	                    // that shows only in the log and in CoroutineActive.
	                    EXPECT_EQ(s.RunFunction(0, 1), 0);
	                    lua_pop(L, 1);
	                    EXPECT_FALSE(s.CoroutineActive());
                    },
                    {"lua_resume error: [string \"return function() error('early') end\"]:1: early"}},
        FailureCase{"ScriptFileMissingOrNameEmpty",
                    [](TScript& s, lua_State*) {
	                    // An empty name and a missing file are both reported through the return
	                    // value alone; the list of log lines is empty.
	                    EXPECT_FALSE(s.RunScript(""));
	                    EXPECT_FALSE(s.RunScript("missing.lua"));
                    },
                    {}},
        FailureCase{"ScriptFileDoesNotCompile",
                    [](TScript& s, lua_State*) {
	                    EXPECT_FALSE(s.RunScript("bad.lua"));
	                    // Code that failed to compile must not be left behind in the asset
	                    // manager, where a later lookup would find it.
	                    EXPECT_FALSE(TAssetManager::GetInstance()->GetAsset("bad.lua"));
                    },
                    {"Lua error: bad.lua:1: unexpected symbol near '='"}},
        FailureCase{"ScriptFileFailsWhileRunning",
                    [](TScript& s, lua_State*) { EXPECT_FALSE(s.RunScript("fails.lua")); },
                    {"Lua error: fails.lua:1: while running", "Failed to run script fails.lua: 2"}},
        FailureCase{"TextDoesNotCompile",
                    [](TScript& s, lua_State* L) {
	                    // The one requested result is delivered even though nothing ran, as nil,
	                    // so a caller can pop it without first asking whether the text compiled.
	                    s.DoLuaString("x = = 1", -1, 1);
	                    EXPECT_EQ(lua_gettop(L), 1);
	                    EXPECT_TRUE(lua_isnil(L, -1));
	                    lua_pop(L, 1);
                    },
                    // The line ends of the text are written out: the message stays one line.
                    {"DoLuaString Lua Error: [string \"x = = 1\"]:1: unexpected symbol near '='\\n"
                     "\\twhen parsing x = = 1"}},
        FailureCase{"TextFailsWhileRunning",
                    [](TScript& s, lua_State*) { s.DoLuaString("error('rt')"); },
                    {"Lua error: [string \"error('rt')\"]:1: rt"}},
        FailureCase{"ErrorValueThatIsNotText",
                    [](TScript& s, lua_State*) { s.DoLuaString("error({})"); },
                    {"Lua error: (error object is a table value)"}},
        // A function pushed by name is named in the line of its failure; failing again the
        // same way (every frame) it is not written again.
        FailureCase{"StartingAMissingFunctionNamesIt",
                    [](TScript& s, lua_State* L) {
	                    // Three failures produce a single line. The argument differs from frame to
	                    // frame but is not part of the message, so the repeats still count as the
	                    // same.
	                    for (int frame = 0; frame < 3; ++frame) {
		                    s.PushFunction("execute_nowhere");
		                    lua_pushinteger(L, frame);
		                    EXPECT_NE(s.Resume(1), 0);
	                    }
	                    EXPECT_EQ(lua_gettop(L), 0);
                    },
                    {"lua_resume ERROR: execute_nowhere: attempt to call a nil value"}},
        FailureCase{"CallingAMissingFunctionNamesIt",
                    [](TScript& s, lua_State* L) {
	                    // isdone_a fails again after isdone_b and is still not logged a second
	                    // time, so remembering only the latest message would not be enough.
	                    for (char const* name : {"isdone_a", "isdone_b", "isdone_a"}) {
		                    s.PushFunction(name);
		                    EXPECT_NE(s.RunFunction(0, 1), 0);
		                    // A failed call that asked for one result still leaves one value;
		                    // without this pop the stack would grow with each name.
		                    lua_pop(L, 1);
	                    }
	                    EXPECT_EQ(lua_gettop(L), 0);
                    },
                    {"Lua error: isdone_a: attempt to call a nil value",
                     "Lua error: isdone_b: attempt to call a nil value"}},
        FailureCase{"ResumeWithoutSuspendedCoroutine",
                    [](TScript& s, lua_State*) { EXPECT_NE(s.Resume(0), 0); },
                    {"lua_resume ERROR: cannot resume non-suspended coroutine"}}),
    [](auto const& info) { return std::string(info.param.mName); });

TEST_F(ScriptTest, CompileErrorsReachLuaErrorMessage)
{
	// The unparsable text is run twice, once with a working handler and once with a failing one,
	// hence two lines here and one for each of the other guards.
	TExpectLogErrors parsing("when parsing return (", 2);
	TExpectLogErrors runtime("error('x')", 1);
	TExpectLogErrors inHandler("in handler", 1);
	mScript->DoLuaString("function LuaErrorMessage(text) reported = text end");
	mScript->DoLuaString("return (");
	// The handler's text starts with "Lua Error:" and holds a real line break and tab, whereas the
	// log line begins with "DoLuaString" and has both written out.
	EXPECT_THAT(G("reported"), StartsWith("Lua Error: [string \"return (\"]:1:"));
	EXPECT_THAT(G("reported"), HasSubstr("\n\twhen parsing"));
	ASSERT_EQ(mDbg.size(), 1u);
	// Runtime errors are reported by _ALERT only.
	mScript->DoLuaString("reported = nil error('x')");
	EXPECT_EQ(G("reported"), "nil");
	// A failing LuaErrorMessage is reported, never raised.
	mScript->DoLuaString("function LuaErrorMessage() error('in handler') end");
	mScript->DoLuaString("return (");
	// The handler's own failure is logged after the compile error that led to it, so it is the
	// last line.
	EXPECT_THAT(mDbg.back(), HasSubstr("in handler"));
	EXPECT_EQ(lua_gettop(L), 0);
}

// ---- files and the compiled-code cache ----

TEST_F(ScriptTest, RunScriptStartsAReturnedFunctionAndKeepsTheStack)
{
	AddFile("start.lua", "return function() started = true coroutine.yield() end");
	// The integer stands for something a caller keeps on the stack; RunScript must neither consume
	// it nor leave the started function above it.
	lua_pushinteger(L, 1);
	EXPECT_TRUE(mScript->RunScript("start.lua"));
	EXPECT_EQ(lua_gettop(L), 1);
	EXPECT_EQ(G("started"), "true");
	EXPECT_TRUE(mScript->CoroutineActive());
}

TEST_F(ScriptTest, CompiledCodeIsReusedOnlyWhileSomeoneHoldsIt)
{
	// AddFile returns a reference to the stored text, so changing a character later changes what
	// the next read of the file sees.
	std::string& text = AddFile("counter.lua", "value = 1");
	std::shared_ptr<TScriptCode> held = TScriptCode::Get("counter.lua", TScript::mLuaPath, nullptr);
	ASSERT_TRUE(held);
	// Index 8 of "value = 1" is the digit, so the file now assigns 2 while the held code still
	// assigns 1.
	text[8] = '2';
	EXPECT_TRUE(mScript->RunScript("counter.lua"));
	EXPECT_EQ(G("value"), "1") << "the held code ran";
	EXPECT_EQ(TScriptCode::Get("counter.lua", "", nullptr), held);

	// With the last owner gone the cache has nothing to hand out, so the next run reads the
	// changed text.
	held.reset();
	EXPECT_TRUE(mScript->RunScript("counter.lua"));
	EXPECT_EQ(G("value"), "2") << "compiled again once nobody held the code";
	// RunScript lets go of the code when it returns, so this change too is picked up at once, with
	// no reset.
	text[8] = '3';
	EXPECT_TRUE(mScript->RunScript("counter.lua"));
	EXPECT_EQ(G("value"), "3");
}

TEST_F(ScriptTest, CompileErrorsAreReturned)
{
	AddFile("broken.lua", "local = 1");
	str error;
	EXPECT_FALSE(TScriptCode::Get("broken.lua", "", &error));
	EXPECT_THAT(error.c_str(), HasSubstr("broken.lua:1:"));
	// An empty name yields no code either, the same result as a file that does not compile.
	EXPECT_FALSE(TScriptCode::Get("", "", &error));
}

// ---- threads ----

TEST_F(ScriptTest, ThreadScriptsShareGlobalsAndKeepTheirOwnCoroutines)
{
	std::unique_ptr<TScript> one = mScript->NewThread();
	std::unique_ptr<TScript> two = mScript->NewThread();
	one->DoLuaString("shared = 5");
	EXPECT_EQ(G("shared"), "5");
	two->DoLuaString("return function() coroutine.yield() fromTwo = shared end");
	EXPECT_TRUE(two->CoroutineActive());
	EXPECT_FALSE(one->CoroutineActive());
	EXPECT_FALSE(mScript->CoroutineActive());
	// The function runs on thread two but reads the value thread one assigned, because both work
	// on the same globals.
	EXPECT_EQ(two->Resume(0), 0);
	EXPECT_EQ(G("fromTwo"), "5");
	// The thread shares the host's replacements; reopening libraries would undo them.
	one->DoLuaString("threadIo = io");
	EXPECT_EQ(G("threadIo"), "nil");
	lua_getglobal(one->GetState(), "_SCRIPT");
	// The thread finds the original host here and not its own TScript, since the global is shared.
	EXPECT_EQ(lua_touserdata(one->GetState(), -1), mScript.get());
	lua_pop(one->GetState(), 1);
}

TEST_F(ScriptTest, DestroyingAThreadDeletesTheHostsDeferredHandlesOnce)
{
	std::unique_ptr<TScript> thread = mScript->NewThread();
	lua_newtable(L);
	EXPECT_TRUE(TLuaTable::DeferDelete(std::make_unique<TLuaTable>(L)));
	EXPECT_EQ(mScript->GetDeferredCount(), 1u);
	// Destroying the thread already clears the host's list. The run and resume that follow must
	// then find nothing left to delete a second time.
	thread.reset();
	EXPECT_EQ(mScript->GetDeferredCount(), 0u);
	mScript->DoLuaString("return function() coroutine.yield() end");
	EXPECT_EQ(mScript->Resume(0), 0);
	EXPECT_EQ(mScript->GetDeferredCount(), 0u);
}

TEST_F(ScriptTest, DeferredHandlesLiveUntilTheOutermostCallEnds)
{
	// A host function that defers a handle and then calls back into the script: the nested
	// call must not delete the handle the outer one still uses.
	static TScript* sScript;
	// A lambda converts to a Lua C function only if it captures nothing, so the script has to be
	// reached through a static.
	sScript = mScript.get();
	lua_register(L, "NestedUse", [](lua_State* state) -> int {
		lua_newtable(state);
		lua_pushinteger(state, 42);
		lua_rawseti(state, -2, 1);
		auto owned = std::make_unique<TLuaTable>(state);
		// The raw pointer is taken before the move. After it the host owns the handle, and the
		// pointer is good only until the host clears its list.
		TLuaTable* table = owned.get();
		TLuaTable::DeferDelete(std::move(owned));
		sScript->DoLuaString("nested = true");
		// The handle is used after the nested DoLuaString has ended. Had that inner call cleared
		// the list, this would read a deleted object.
		lua_pushnumber(state, table->GetNumber(1, 0));
		return 1;
	});
	mScript->DoLuaString("result = NestedUse()");
	EXPECT_EQ(G("nested"), "true");
	EXPECT_EQ(G("result"), "42");
	// The handle is still counted after the call that made it; the next DoLuaString from outside
	// is what clears it.
	EXPECT_EQ(mScript->GetDeferredCount(), 1u);
	mScript->DoLuaString("x = 1");
	EXPECT_EQ(mScript->GetDeferredCount(), 0u);
}

TEST_F(ScriptTest, AHandleDeferredInTheCoroutineOutlivesTheYieldAndGoesAtTheNextResume)
{
	// "Hold" hands a handle on its argument to the deferred deletion; the handle is the
	// table's only anchor once the script drops its own reference.
	lua_register(L, "Hold", [](lua_State* state) -> int {
		// The handle's constructor takes the top value, so a copy is pushed and the argument
		// itself stays in place.
		lua_pushvalue(state, 1);
		TLuaTable::DeferDelete(std::make_unique<TLuaTable>(state));
		return 0;
	});
	// t is set to nil before the yield because a local of a suspended coroutine would keep the
	// table alive, and the check would then say nothing about the handle.
	mScript->DoLuaString("weak = setmetatable({}, {__mode = 'v'}) "
	                     "return function() local t = {} weak[1] = t Hold(t) t = nil "
	                     "coroutine.yield() end");
	ASSERT_TRUE(mScript->CoroutineActive());
	EXPECT_EQ(mScript->GetDeferredCount(), 1u) << "kept across the yield";
	// Collects first and then looks at weak[1], which is nil if nothing but the weak table still
	// referred to the value. Both pushed values are popped again.
	auto anchored = [this] {
		lua_gc(L, LUA_GCCOLLECT);
		lua_getglobal(L, "weak");
		lua_rawgeti(L, -1, 1);
		bool alive = !lua_isnil(L, -1);
		lua_pop(L, 2);
		return alive;
	};
	EXPECT_TRUE(anchored());

	EXPECT_EQ(mScript->Resume(0), 0);
	EXPECT_FALSE(mScript->CoroutineActive());
	EXPECT_EQ(mScript->GetDeferredCount(), 0u);
	EXPECT_FALSE(anchored()) << "the deleted handle released its table";
}

TEST_F(ScriptTest, AThreadScriptOutlivesItsHost)
{
	std::unique_ptr<TScript> thread = mScript->NewThread();
	thread->DoLuaString("kept = 'yes'");
	mScript.reset();
	// The thread can still read the global it set earlier and start a coroutine, so the Lua state
	// has to live on after the host object is gone.
	thread->DoLuaString("kept = kept .. '!' return function() coroutine.yield() end");
	EXPECT_TRUE(thread->CoroutineActive());
	EXPECT_EQ(Global(thread->GetState(), "kept"), "yes!");
	lua_newtable(thread->GetState());
	EXPECT_FALSE(TLuaTable::DeferDelete(std::make_unique<TLuaTable>(thread->GetState())))
	    << "no host to hand it to";
	EXPECT_EQ(thread->Resume(0), 0);
	thread.reset();
}

// While the host runs a script, the program is busy with that script and function (what the
// close watch says when the program does not answer a close); afterwards with what it was busy
// with before.
TEST_F(ScriptTest, TheRunningScriptAndFunctionAreWhatTheProgramIsBusyWith)
{
	static std::vector<std::string> seen;
	// A static keeps its contents if the test is repeated in the same process, so entries from an
	// earlier run are removed.
	seen.clear();
	lua_register(L, "busy", [](lua_State*) {
		seen.push_back(TActivity::Current());
		return 0;
	});
	AddFile("story.lua", "busy()\n"
	                     "function named() busy() end\n"
	                     "function waiter() coroutine.yield() busy() end\n"
	                     "function outer() local f = function() busy() end f() end\n");
	TActivity test("the test");
	ASSERT_TRUE(mScript->RunScript("story.lua"));
	// outer calls busy from inside a local function, yet the activity names outer: it is the
	// function the host started that counts, not the innermost one.
	for (char const* name : {"named", "outer"}) {
		mScript->PushFunction(name);
		EXPECT_EQ(mScript->RunFunction(0, 0), 0);
	}
	std::unique_ptr<TScript> thread = mScript->NewThread();
	// waiter calls busy only after its yield, so the name noted when it was pushed must still be
	// known at the second Resume.
	thread->PushFunction("waiter");
	EXPECT_EQ(thread->Resume(0), 0);
	EXPECT_EQ(thread->Resume(0), 0);
	// Text run directly has no file, so its chunk name, which begins with [string, appears where
	// the file name would be.
	mScript->DoLuaString("local f = function() busy() end f()");
	EXPECT_THAT(seen, ElementsAre("script story.lua, its main chunk", "script story.lua, function named",
		"script story.lua, function outer", "script story.lua, function waiter",
		StartsWith("script [string \"local f")));
	// With the calls over, the activity set before them is current again, so none of them left its
	// own entry behind.
	EXPECT_EQ(TActivity::Current(), "the test");
}

} // namespace
