// The tutorial manager with the script host: a tutorial function on its thread opens a box,
// waits for the player and closes it; the script functions without a box; a tutorial started
// from inside the running one; a box opened over another; a target element that goes away.
#include "story_testutil.h"

#include "game/levels/testelement_testutil.h"
#include "game/story/tutorialdialogue.h"
#include "support/logexpect.h"
#include "toolkit/pictures/imagemaps.h"

#include <gtest/gtest.h>

namespace {

class TutorialManagerTest : public StoryScriptTest {
protected:
	void TearDown() override
	{
		OvGUI::ImageMaps::deleteInstance();
		StoryScriptTest::TearDown();
	}
	TutorialManager* T() { return TutorialManager::instance(); }
	bool B(char const* lua)
	{
		Run(std::string("result = ") + lua);
		return G("result") == "true";
	}
};

TEST_F(TutorialManagerTest, ATutorialOpensItsBoxWaitsForThePlayerAndClosesIt)
{
	AddStartupFile("tutorials.lua", R"lua(
		function tutorial_walk(name, number)
			seen = name .. " " .. number
			addDialogue()
			setTutText("Click anywhere to walk.")
			setTutMinSize(100, 40)
			setAllowWalkToAnyPoint()
			tutManualPlacement(0, 0)
			while not didTutorialAllowedAction() do
				coroutine.yield()
			end
			removeDialogue()
		end
	)lua");
	SM();
	T()->setDialogueScript("walk", 2);
	EXPECT_EQ(G("seen"), "walk 2");
	ASSERT_TRUE(T()->hasActiveTutorialDialogue());
	EXPECT_EQ(T()->getDialogue()->getWidth(), 120);
	EXPECT_FALSE(T()->allowElementClick(nullptr, true)) << "the box asks for a walk";
	T()->update();
	EXPECT_TRUE(T()->hasActiveTutorialDialogue()) << "still waiting";
	T()->walkToPoint(10, 20);
	T()->update();
	EXPECT_FALSE(T()->hasActiveTutorialDialogue());
	EXPECT_FALSE(T()->hasTutorialThread()) << "the finished thread is let go";
	EXPECT_TRUE(T()->allowElementClick(nullptr, true));
}

TEST_F(TutorialManagerTest, WithoutABoxEveryFunctionIsSafeAndEveryQuestionAllowed)
{
	SM();
	for (char const* call : {"removeDialogue()", "setTutText('x')", "setTutMinSize(1, 2)",
			 "tutAutoPlacement()", "tutManualPlacement(1, 2)", "setAllowButton('map')",
			 "setAllowElementClick('aubrette')", "setAllowClickObjectClick(1)",
			 "setAllowPickUpClick('x')", "setAllowCharacterClick('x')", "setAllowDoorClick('x')",
			 "setAllowBubbleClick(1)", "setAllowInvItemClick(1, 1)", "setAllowWalkToAnyPoint()",
			 "setCustomCircle(1, 2, 3, 4)", "setCustomSpriteCircle(1, 2, 3, 4)",
			 "setCircleOpenCorner('topright')", "setCircleColour('bright')",
			 "setTutHasOkButton(true)", "setTutHasYesNoButton(true)", "setTutInvisibleCircle()"})
		Run(call);
	EXPECT_FALSE(B("tutGetYesClicked()"));
	EXPECT_FALSE(B("tutGetNoClicked()"));
	EXPECT_FALSE(B("didTutorialAllowedAction()"));
	EXPECT_FALSE(B("hasActiveTutorialDialogue()"));
	EXPECT_TRUE(T()->allowButtonUse(nullptr, true));
	EXPECT_TRUE(T()->allowInvItemClick(0, 0, true));
	EXPECT_TRUE(T()->allowLevelUpWindow(true));
	T()->invItemClicked(0, 0);
	T()->update();

	// A box that asks for an element the script names wrongly asks for nothing.
	Run("addDialogue(); setAllowCharacterClick('nobody')");
	EXPECT_TRUE(B("hasActiveTutorialDialogue()"));
	EXPECT_FALSE(T()->getDialogue()->restrictsPlayer());
	// A tutorial function that does not exist ends at once.
	TExpectLogErrors expected("lua_resume");
	T()->setDialogueScript("missing", 0);
	EXPECT_FALSE(T()->hasTutorialThread());
}

// The running tutorial starts another: the old one's resume finishes first (it goes on to its
// next yield), then the new one starts with its arguments; the old one never runs again.
TEST_F(TutorialManagerTest, ATutorialStartedFromInsideTheRunningOneStartsAfterItsResume)
{
	AddStartupFile("tutorials.lua", R"lua(
		log = ""
		function tutorial_first(name, number)
			coroutine.yield()
			setDialogueScript("second", 7)
			log = log .. "first went on;"
			coroutine.yield()
			log = log .. "first resumed again;"
		end
		function tutorial_second(name, number)
			log = log .. "second " .. name .. " " .. number .. ";"
			coroutine.yield()
		end
	)lua");
	SM();
	T()->setDialogueScript("first", 0);
	T()->update();
	EXPECT_EQ(G("log"), "first went on;second second 7;");
	ASSERT_TRUE(T()->hasTutorialThread());
	T()->update();
	EXPECT_EQ(G("log"), "first went on;second second 7;");
	EXPECT_FALSE(T()->hasTutorialThread()) << "the second ended at its last resume";
	ASSERT_EQ(T()->getDialogueScripts().size(), 2u);
	EXPECT_EQ(T()->getDialogueScripts().back(), std::make_pair(str("second"), 7));
}

TEST_F(TutorialManagerTest, AClearFromInsideTheTutorialEndsItAfterItsResume)
{
	AddStartupFile("tutorials.lua", R"lua(
		function tutorial_quit(name, number)
			addDialogue()
			coroutine.yield()
			clearTutorialsForTest()
			after = "yes"
			coroutine.yield()
			after = "resumed"
		end
	)lua");
	SM()->registerFunction("clearTutorialsForTest", [](lua_State*) {
		TutorialManager::instance()->clear();
		return 0;
	});
	T()->setDialogueScript("quit", 0);
	T()->update();
	EXPECT_EQ(G("after"), "yes");
	EXPECT_FALSE(T()->hasActiveTutorialDialogue());
	EXPECT_FALSE(T()->hasTutorialThread());
	T()->update();
	EXPECT_EQ(G("after"), "yes");
}

TEST_F(TutorialManagerTest, TheTargetElementIsForgottenWhenItGoes)
{
	SM();
	T()->addDialogue();
	auto target = std::make_unique<lvtest::TestElement>(1, 0, 0, 10, 10);
	lvtest::TestElement other(2, 0, 0, 10, 10);
	T()->getDialogue()->setAllowElementClick(target.get());
	T()->getDialogue()->setHasOkButton(true);
	target.reset();
	EXPECT_EQ(T()->getDialogue()->getAllowElement(), nullptr);
	// A new element at the same address is not the target.
	auto again = std::make_unique<lvtest::TestElement>(3, 0, 0, 10, 10);
	T()->elementClicked(again.get());
	EXPECT_FALSE(T()->getDialogue()->didTutorialAllowedAction());
	T()->getDialogue()->setAllowElementClick(&other);
	again.reset();
	EXPECT_EQ(T()->getDialogue()->getAllowElement(), &other) << "only the target is forgotten";
}

} // namespace
