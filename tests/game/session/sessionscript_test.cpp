// The camera's and the colour fader's script functions, called from Lua through the script
// manager with the objects set: what each does, what it answers, and that missing arguments
// read as 0 (or false, or the empty name).
#include "../story/story_testutil.h"

#include "game/characters/charactermanager.h"
#include "game/characters/characterelement.h"
#include "game/characters/statemessages.h"
#include "game/characters/camera.h"
#include "game/story/colourfader.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/core/window.h"

#include <gtest/gtest.h>

namespace {

using OvGUI::Vector2d;

// Runs Lua snippets against a real camera and a real colour fader that each test creates and hands
// to the script manager. A snippet stores its answers in Lua globals, which the test reads back as
// text through G, while the C++ objects are checked directly for the same effect. Time passes only
// when frame() is called, and a pan or fade moves on only when the test then updates its camera or
// fader, so the order is script call, frame(), update, check.
class SessionScriptTest : public StoryScriptTest {
protected:
	void SetUp() override
	{
		StoryScriptTest::SetUp();
		// A constant clock keeps the polygons' frame time from depending on real time; TearDown
		// takes it out again so that it does not reach later tests.
		OvGUI::ConvexPolygon::setFrameClock([]() -> uint32_t { return 0; });
		OvGUI::Timer::instance();
	}
	void TearDown() override
	{
		// The script state goes before the objects its functions are bound to.
		ScriptManager::deleteInstance();
		StateMessages::deleteInstance();
		OvGUI::ConvexPolygon::setFrameClock(nullptr);
		StoryScriptTest::TearDown();
	}

	// Steps the fake clock by 10 ms before updating the timer, so that the update sees the new
	// time. It leaves the camera and the fader alone; tests update those themselves.
	void frame()
	{
		mTime.AdvanceMs(10);
		OvGUI::Timer::instance()->update();
	}
};

TEST_F(SessionScriptTest, CameraFunctionsSteerTheSessionsCamera)
{
	OvGUI::Window window;
	Camera camera(&window);
	CharacterManager characters(nullptr);
	auto* hero = new CharacterElement(nullptr);
	hero->setName("hero");
	hero->setPos(Vector2d(30, 45));
	characters.addCharacter(hero);
	camera.setCharacterManager(&characters);
	SM()->setCamera(&camera);

	Run("setCameraTo(5, 6) x, y = getCameraPos() panning = cameraIsPanning()");
	EXPECT_EQ(G("x") + "," + G("y") + " " + G("panning"), "5,6 false");

	Run("panCameraTo(105, 6, 1000, true) panning = cameraIsPanning()");
	EXPECT_EQ(G("panning"), "true");
	// The position is at the destination straight after this call, with no frame passed; the
	// panning flag is read only after an update.
	Run("moveCameraToDest()");
	EXPECT_EQ(camera.getPos(), Vector2d(105, 6));
	camera.update();
	Run("panning = cameraIsPanning()");
	EXPECT_EQ(G("panning"), "false");

	Run("setCameraFollowCharacter('hero', true) following = isCameraFollowingCharacter()");
	EXPECT_EQ(G("following"), "true");
	EXPECT_EQ(camera.getFollowCharacter(), hero);
	EXPECT_EQ(camera.getPos(), Vector2d(105, 6)) << "kept its position";
	// Following aims at a point 5 less in y than the hero's own position, so 45 gives 40 here,
	// while the jump below lands on 45 itself.
	Run("moveCameraToDest() x, y = getCameraPos()");
	EXPECT_EQ(G("x") + "," + G("y"), "30,40");
	Run("setCameraFollowCharacter('hero')");
	EXPECT_EQ(camera.getPos(), Vector2d(30, 45)) << "without keepPosition it jumps";

	// Stopping leaves a pan going; a pan stops following.
	Run("stopCameraFollowCharacter() following = isCameraFollowingCharacter()");
	EXPECT_EQ(G("following"), "false");
	Run("setCameraFollowCharacter('hero', true) panCameraTo(0, 0, 10)"
		" following = isCameraFollowingCharacter() stopCameraFollowCharacter()"
		" panning = cameraIsPanning()");
	EXPECT_EQ(G("following") + G("panning"), "falsetrue");

	// An unknown name follows nobody, and so does a call without one.
	Run("setCameraFollowCharacter('hero', true) setCameraFollowCharacter('nobody')"
		" unknown = isCameraFollowingCharacter()"
		" setCameraFollowCharacter('hero', true) setCameraFollowCharacter()"
		" bare = isCameraFollowingCharacter()");
	EXPECT_EQ(G("unknown") + G("bare"), "falsefalse");
	// No camera update has run since the pan was started, so only the follow calls can have ended
	// it.
	EXPECT_FALSE(camera.isPanning()) << "following ended the pan";

	// Missing numbers read as 0.
	Run("setCameraTo() x, y = getCameraPos()");
	EXPECT_EQ(G("x") + "," + G("y"), "0,0");
	// The missing y reads as 0, so the camera starts at (0.5, 0), away from the pan's default
	// target (0, 0). Even a pan without a time counts as panning until the next update.
	Run("setCameraTo(0.5) ok = panCameraTo() panning = cameraIsPanning()");
	EXPECT_EQ(G("ok") + " " + G("panning"), "nil true") << "the pan's answer is not returned";
	frame();
	camera.update();
	EXPECT_EQ(camera.getPos(), Vector2d(0, 0));
	EXPECT_FALSE(camera.isPanning());
}

TEST_F(SessionScriptTest, FaderFunctionsSteerTheSessionsFader)
{
	ColourFader fader;
	SM()->setColourFader(&fader);
	Run("fading = isFading() ratio = getFadeRatio()");
	EXPECT_EQ(G("fading") + " " + G("ratio"), "false 0");

	Run("setFadeColour(0.25, 0.5, 0.75, 1) fadeToColour(1) fading = isFading()");
	EXPECT_EQ(G("fading"), "true");
	EXPECT_EQ(fader.getState(), ColourFader::kFadingIn);
	// 25 frames of 10 ms are 0.25 s of a one-second fade, hence a ratio of 0.25, compared with a
	// tolerance for rounding.
	for (int i = 0; i < 25; ++i) {
		frame();
		fader.update();
	}
	Run("ratio = getFadeRatio()");
	EXPECT_NEAR(std::stod(G("ratio")), 0.25, 1e-9);
	// A ratio above 1 is held at 1 and completes the running fade. Below, -1 is held at 0 but the
	// state stays kFull, so the state cannot be worked out from the ratio alone.
	Run("setFadeRatio(2) ratio = getFadeRatio() fading = isFading()");
	EXPECT_EQ(G("ratio") + " " + G("fading"), "1 false");
	EXPECT_EQ(fader.getState(), ColourFader::kFull);
	Run("setFadeRatio(-1) ratio = getFadeRatio()");
	EXPECT_EQ(G("ratio"), "0");
	EXPECT_EQ(fader.getState(), ColourFader::kFull);
	Run("setFadeNone() a = getFadeRatio() setFadeFull() b = getFadeRatio()");
	EXPECT_EQ(G("a") + G("b"), "01");
	Run("fadeFromColour(4) fading = isFading()");
	EXPECT_EQ(G("fading"), "true");
	EXPECT_EQ(fader.getState(), ColourFader::kFadingOut);

	// Missing arguments read as 0: a fade without a time ends in the next update.
	Run("setFadeNone() fadeToColour() setFadeRatio() ratio = getFadeRatio()");
	EXPECT_EQ(G("ratio"), "0");
	EXPECT_EQ(fader.getState(), ColourFader::kFadingIn);
	frame();
	fader.update();
	EXPECT_EQ(fader.getState(), ColourFader::kFull);
	// No frame() is needed before this update for the fade without a time to end.
	Run("fadeFromColour()");
	fader.update();
	EXPECT_EQ(fader.getState(), ColourFader::kNone);
}

} // namespace
