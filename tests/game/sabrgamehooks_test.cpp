// The game's hooks in the toolkit's manager: the stand-in screens hear of logo clicks and
// display switches, the tutorial of every frame, the cheat keys of every event; the game's
// tooltip, particles, frame overlay and loading text take their places in the frame; the
// manager's shut-down takes the game's sound-group counter.
#include "story/cheatkeys_testutil.h"

#include "game/levels/debugoverlays.h"
#include "game/objects/particleengine.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/objects/tsoundhelper.h"
#include "game/screens/initialloadinggraphic.h"
#include "game/screens/logoscreens.h"
#include "game/levels/options.h"
#include "game/screens/optionswindow.h"
#include "game/screens/sabrgamehooks.h"
#include "toolkit/widgets/checkbox.h"
#include "game/screens/sabrtooltip.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/core/gamehooks.h"

#include <gtest/gtest.h>

using OvGUI::Manager;
using OvGUI::Window;
using tktest::LogWindow;
using Log = std::vector<std::string>;

namespace {

class GameHooksTest : public gametest::CheatKeysTest {
protected:
	void Draw()
	{
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		mRecorder->Clear();
		M()->draw();
		TRenderer::GetInstance()->End2d();
		TRenderer::GetInstance()->EndDraw(true);
	}
};

TEST_F(GameHooksTest, LogoClickAndDisplaySwitchReachTheirScreens)
{
	auto* logos = Add(std::make_unique<LogoScreens>());
	auto* options = Add(std::make_unique<OptionsWindow>());
	logos->setVisible(false);
	Event(TEvent::kMouseUp, 1, 1);
	EXPECT_FALSE(logos->getMouseReleased()) << "hidden: not told";
	logos->setVisible(true);
	Event(TEvent::kMouseUp, 1, 1);
	EXPECT_TRUE(logos->getMouseReleased());

	// The options dialog's box follows the mode the settings took over from the platform.
	Options::instance()->setWindowed(false);
	options->getFullScreenCheckBox()->setSelected(true);
	Event(TEvent::kDisplaySwitched);
	EXPECT_TRUE(Options::instance()->getWindowed()) << "no platform: not full screen";
	EXPECT_FALSE(options->getFullScreenCheckBox()->getSelected());
	options->setVisible(false);
	options->getFullScreenCheckBox()->setSelected(true);
	Event(TEvent::kDisplaySwitched);
	EXPECT_TRUE(options->getFullScreenCheckBox()->getSelected()) << "not told while hidden";
}

TEST_F(GameHooksTest, FramesReachTheTutorialAndEventsTheCheatKeys)
{
	int start = TutorialManager::instance()->getUpdateCount();
	for (int i = 0; i < 3; ++i)
		Frame();
	EXPECT_EQ(TutorialManager::instance()->getUpdateCount() - start, 3);

	// The access code and W with 2 reach the cheat keys, key downs and characters alike.
	Type("pyrnelk");
	TypeWithW('2');
	EXPECT_TRUE(DebugOverlays::instance()->getShowCollisionInfo());
	M()->exit();
	TypeWithW('2');
	EXPECT_TRUE(DebugOverlays::instance()->getShowCollisionInfo()) << "dropped after exit()";
}

TEST_F(GameHooksTest, TheOptionsGiveTheScreenAndTheModeItStartsIn)
{
	EXPECT_EQ(hooks.screenWidth(), 800);
	EXPECT_EQ(hooks.screenHeight(), 600);
	// No "options.xml": a first start runs full screen at depth 16.
	EXPECT_FALSE(hooks.windowed());
	EXPECT_EQ(hooks.colourDepth(), 16);
	hooks.setWindowed(true);
	EXPECT_TRUE(Options::instance()->getWindowed());
	EXPECT_EQ(hooks.colourDepth(), -1);
}

TEST_F(GameHooksTest, TheManagerShowsTheGamesTooltipAndKeepsItsParticlesForItsLife)
{
	EXPECT_NE(dynamic_cast<SabrTooltip*>(M()->getTooltip()), nullptr);
	ParticleEngine* particles = hooks.getParticleEngine();
	ASSERT_NE(particles, nullptr);
	EXPECT_EQ(particles->getWindow(), M()->getRoot());
	EXPECT_EQ(particles->getCount(), 150);
	Manager::deleteInstance();
	EXPECT_EQ(hooks.getParticleEngine(), nullptr);
}

TEST_F(GameHooksTest, TheManagersShutDownStartsTheSoundGroupsAfresh)
{
	TSoundHelper::instance()->getSoundEffectGroupID();
	TSoundHelper::instance()->getMusicGroupID();
	Manager::deleteInstance();
	EXPECT_EQ(TSoundHelper::instance()->getSoundEffectGroupID(), TSoundHelper::kFirstGroupID);
	TSoundHelper::deleteInstance();
}

TEST_F(GameHooksTest, DrawOrderAndTheFrameOverlay)
{
	Add(std::make_unique<LogWindow>(mLog, "a", 0, 0, 10, 10));
	Add(std::make_unique<LogWindow>(mLog, "b", 0, 0, 10, 10));
	Type("pyrnelk");
	SetOverlay(1);
	Frame();
	mLog.clear();
	Draw();
	EXPECT_EQ(mLog, (Log{"a:draw", "b:draw"}));
	auto draws = mRecorder->GetRecords(TRecordingRenderer::kDrawVertices);
	// The cursor draws nothing (these tests have no cursor pictures), then the four bands of
	// the overlay at 0.75.
	ASSERT_EQ(draws.size(), 4u);
	for (size_t i = 0; i < 4; ++i)
		EXPECT_EQ(draws[i].mVertices[0].mDiffuse.Alpha(), 191);
}

TEST_F(GameHooksTest, FrameOverlayCentresTheOldScreenOnALargerOne)
{
	struct Case {
		int overlay, width, height;
		size_t bands;
		int alpha;
	};
	Case const cases[] = {
		{0, 800, 600, 0, 0},
		{1, 800, 600, 4, 191},
		{2, 800, 600, 4, 255},
		{2, 1024, 768, 4, 255},
	};
	Type("pyrnelk");
	for (Case const& c : cases) {
		SCOPED_TRACE(std::to_string(c.overlay) + " at " + std::to_string(c.width));
		SetOverlay(c.overlay);
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		mRecorder->Clear();
		hooks.drawOverPointer(c.width, c.height);
		TRenderer::GetInstance()->End2d();
		TRenderer::GetInstance()->EndDraw(true);
		auto draws = mRecorder->GetRecords(TRecordingRenderer::kDrawVertices);
		ASSERT_EQ(draws.size(), c.bands);
		if (c.bands == 0)
			continue;
		for (auto const& d : draws)
			EXPECT_EQ(d.mVertices[0].mDiffuse.Alpha(), c.alpha);
		// Left band up to the 800 x 600 rectangle, top band down to it.
		EXPECT_EQ(draws[0].mVertices[4].mPos.x, float((c.width - 800) / 2));
		EXPECT_EQ(draws[2].mVertices[4].mPos.y, float((c.height - 600) / 2));
	}
}

TEST_F(GameHooksTest, LoadingScreenDrawsTheBarAndTheLoadingTextWhenThereIsOne)
{
	Manager::finishedLoading = false;
	Manager::loadedChunks = 17;
	mRecorder->Clear();
	mTime.AdvanceMs(300);
	Idle();
	// Black screen, the text "startgameloading" when the string table has one, the bar's
	// frame and the bar.
	bool const text = InitialLoadingGraphic::instance()->hasGraphic();
	auto draws = mRecorder->GetRecords(TRecordingRenderer::kDrawVertices);
	EXPECT_EQ(draws.size(), text ? 4u : 3u);
}

} // namespace
