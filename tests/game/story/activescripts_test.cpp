// Active scripts: starting named functions at once or at the fixed point of the frame,
// resuming them once a frame, and the slot table of their threads.
#include "story_testutil.h"

#include "game/story/activescripts.h"
#include "game/story/scriptthread.h"
#include "support/logexpect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class ActiveScriptsTest : public StoryScriptTest {
protected:
	void SetUp() override
	{
		StoryScriptTest::SetUp();
		scripts = std::make_unique<ActiveScripts>();
		SM()->setActiveScripts(scripts.get());
		// note(x) appends to the global "log"; wait(n) yields n frames.
		Run("log = '' function note(x) log = log .. x .. ' ' end "
		    "function wait(n) for i = 1, n do coroutine.yield() end end");
	}
	void TearDown() override
	{
		scripts.reset();
		StoryScriptTest::TearDown();
	}

	// Which slots hold a thread: "x" in use, "." free.
	std::string Slots() const
	{
		std::string out;
		for (size_t i = 0; i < scripts->getSlotCount(); ++i)
			out += scripts->getThread(i) ? 'x' : '.';
		return out;
	}

	std::unique_ptr<ActiveScripts> scripts;
};

TEST_F(ActiveScriptsTest, FinishedThreadsFreeTheirSlotsAndNewOnesTakeTheLowestFree)
{
	Run("function twoFrames(x) note('a') wait(2) note('a-end') end "
	    "function oneFrame() note('b') wait(1) note('b-end') end "
	    "function atOnce() note('c') end");
	scripts->activateScript("twoFrames");
	scripts->activateScript("atOnce");
	scripts->activateScript("oneFrame");
	// A function that does not yield has run completely when the start returns; its slot
	// is still taken until the next update.
	EXPECT_EQ(G("log"), "a c b ");
	EXPECT_EQ(Slots(), "xxx");

	scripts->update();
	EXPECT_EQ(G("log"), "a c b b-end ");
	EXPECT_EQ(Slots(), "x..");
	scripts->activateScript("oneFrame");
	scripts->activateScript("oneFrame");
	scripts->activateScript("oneFrame");
	EXPECT_EQ(Slots(), "xxxx") << "the two free slots first, then one at the end";

	scripts->update();
	scripts->update();
	EXPECT_EQ(Slots(), "....") << "the table never shrinks";
	scripts->activateScript("twoFrames");
	EXPECT_EQ(Slots(), "x...");
	EXPECT_EQ(scripts->getNewID(), 1u);
}

TEST_F(ActiveScriptsTest, QueuedStartsRunAtTheFixedPointInRequestOrder)
{
	Run("function counted(x) n = (n or 0) + 1 note('run' .. n) coroutine.yield() note('again' .. n) end "
	    "function chains() note('chain') activateScriptMessage('counted') end");
	Run("activateScriptMessage('counted') activateScriptMessage('counted')");
	EXPECT_EQ(G("log"), "") << "nothing starts before the fixed point";
	EXPECT_EQ(scripts->getPendingCount(), 2u);
	scripts->processActivateScriptMessage();
	EXPECT_EQ(G("log"), "run1 run2 ");
	EXPECT_EQ(scripts->getThreadCount(), 2u);

	// A name queued by a script that the pass starts is started in the same pass.
	Run("log = '' activateScriptMessage('chains')");
	scripts->processActivateScriptMessage();
	EXPECT_EQ(G("log"), "chain run3 ");
	EXPECT_EQ(scripts->getPendingCount(), 0u);
}

TEST_F(ActiveScriptsTest, AStartFromARunningScriptRunsAtOnceAndLaterSlotsAreReachedInThePass)
{
	Run("function child() note('child') coroutine.yield() note('child-again') end "
	    "function parent() coroutine.yield() note('parent') activateScript('child') note('back') "
	    "coroutine.yield() end "
	    "function late() note('late') coroutine.yield() note('late-again') end");
	scripts->activateScript("parent");
	EXPECT_EQ(G("log"), "");
	scripts->update();
	// The child ran to its first yield inside the parent's call and, lying after the
	// parent, was resumed once more in the same pass.
	EXPECT_EQ(G("log"), "parent child back child-again ");
	EXPECT_EQ(Slots(), "x.");

	// A start into a free slot before the running one waits for the next frame.
	Run("log = '' function first() coroutine.yield() note('first') end "
	    "function second() coroutine.yield() activateScript('late') note('second') "
	    "coroutine.yield() end");
	scripts->activateScript("first");
	scripts->activateScript("second");
	EXPECT_EQ(Slots(), "xxx");
	scripts->update();
	EXPECT_EQ(G("log"), "first late second ");
	// The parent and 'first' ended; 'late' took the parent's slot, before the running one.
	EXPECT_EQ(Slots(), "x.x");
	Run("log = ''");
	scripts->update();
	EXPECT_EQ(G("log"), "late-again ");
}

TEST_F(ActiveScriptsTest, StartsWithArgumentsAndFailedStartsAreDroppedByTheNextUpdate)
{
	Run("function buy(dealer, horse) got = math.type(dealer) .. ' ' .. dealer .. ' ' .. horse end "
	    "function click(id, param, name) got2 = id .. param .. name end");
	scripts->activateScriptIntString("buy", 3, "Bayard");
	scripts->activateScriptIntStringString("click", -1, "p", "well");
	EXPECT_EQ(G("got"), "integer 3 Bayard");
	EXPECT_EQ(G("got2"), "-1pwell");
	{
		TExpectLogErrors failed("lua_resume ERROR", 2);
		scripts->activateScript("noSuchFunction");
		Run("function broken() coroutine.yield() error('broke') end");
		scripts->activateScript("broken");
		scripts->update();
	}
	EXPECT_EQ(scripts->getThreadCount(), 0u);
}

TEST_F(ActiveScriptsTest, DeletingDropsSuspendedThreadsWithoutResumingThem)
{
	Run("function forever() while true do note('tick') coroutine.yield() end end");
	scripts->activateScript("forever");
	Run("activateScriptMessage('forever')");
	EXPECT_EQ(G("log"), "tick ");
	scripts.reset();
	EXPECT_EQ(G("log"), "tick ");
}

} // namespace
