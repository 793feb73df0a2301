// The colour fader on the fake clock: how far a fade has come after a given frame time, when
// it ends, and what it draws through the recording renderer.
#include "../../toolkit/core/manager_testutil.h"

#include "game/levels/options.h"
#include "game/story/colourfader.h"
#include "toolkit/core/shapes.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using Rec = TRecordingRenderer;

class ColourFaderTest : public tktest::ToolkitTest {
protected:
	void SetUp() override
	{
		tktest::ToolkitTest::SetUp();
		OvGUI::Timer::instance();
	}
	void TearDown() override
	{
		OvGUI::Shapes::deleteInstance();
		Options::deleteInstance();
		tktest::ToolkitTest::TearDown();
	}

	// Frames of 10 ms, each followed by the fader's update, for the given seconds.
	void run(ColourFader& fader, double seconds)
	{
		for (int i = 0; i < int(seconds * 100 + 0.5); ++i) {
			mTime.AdvanceMs(10);
			OvGUI::Timer::instance()->update();
			fader.update();
		}
	}

	// The alpha of the one full-screen fill the fader draws, or nothing when it draws none.
	std::optional<int> drawnAlpha(ColourFader& fader)
	{
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		mRecorder->Clear();
		fader.draw();
		auto fills = mRecorder->GetRecords(Rec::kDrawVertices);
		TRenderer::GetInstance()->End2d();
		TRenderer::GetInstance()->EndDraw(true);
		if (fills.empty())
			return std::nullopt;
		EXPECT_EQ(fills.size(), 1u);
		EXPECT_EQ(fills[0].mVertices.size(), 6u);
		for (TTransformedLitVert const& v : fills[0].mVertices) {
			EXPECT_TRUE(v.mPos.x == 0 || v.mPos.x == 800) << v.mPos.x;
			EXPECT_TRUE(v.mPos.y == 0 || v.mPos.y == 600) << v.mPos.y;
			EXPECT_EQ(v.mDiffuse.Red(), 25);
			EXPECT_EQ(v.mDiffuse.Green(), 51);
			EXPECT_EQ(v.mDiffuse.Blue(), 76);
		}
		return fills[0].mVertices[0].mDiffuse.Alpha();
	}
};

TEST_F(ColourFaderTest, AFadeCoversTheScreenAsFarAsItHasComeAndEndsFullOrNone)
{
	ColourFader fader;
	EXPECT_FALSE(fader.isFading());
	EXPECT_EQ(drawnAlpha(fader), std::nullopt) << "a fresh fader draws nothing";
	fader.setColour(0.1f, 0.2f, 0.3f, 1.0f);
	EXPECT_EQ(drawnAlpha(fader), std::nullopt) << "state none draws nothing whatever the colour";

	// Each step: what to do, then the state, ratio, fading and alpha drawn (255ths).
	struct Step {
		char const* what;
		std::function<void()> act;
		int state;
		double ratio;
		bool fading;
		std::optional<int> alpha;
	} const steps[] = {
		{"fade in over 1 s", [&] { fader.fadeToColour(1); }, ColourFader::kFadingIn, 0, true, std::nullopt},
		{"half way", [&] { run(fader, 0.5); }, ColourFader::kFadingIn, 0.5, true, 127},
		{"all the way", [&] { run(fader, 0.5); }, ColourFader::kFull, 1, false, 255},
		{"full stays", [&] { run(fader, 3); }, ColourFader::kFull, 1, false, 255},
		{"fade out over 2 s", [&] { fader.fadeFromColour(2); }, ColourFader::kFadingOut, 0, true, 255},
		{"a quarter", [&] { run(fader, 0.5); }, ColourFader::kFadingOut, 0.25, true, 191},
		{"out", [&] { run(fader, 1.5); }, ColourFader::kNone, 1, false, std::nullopt},
		// Fading out of a fader that is not full starts at full strength.
		{"fade out from none", [&] { fader.fadeFromColour(1); }, ColourFader::kFadingOut, 0, true, 255},
		{"full at once", [&] { fader.setFadeFull(); }, ColourFader::kFull, 1, false, 255},
		{"none at once", [&] { fader.setFadeNone(); }, ColourFader::kNone, 0, false, std::nullopt},
		// A fade of no length ends in its first update.
		{"fade in over 0 s", [&] { fader.fadeToColour(0); }, ColourFader::kFadingIn, 0, true, std::nullopt},
		{"its first update", [&] { run(fader, 0.01); }, ColourFader::kFull, 1, false, 255},
		// A negative length runs backwards and is held at 0: it never ends by itself.
		{"fade in over -1 s", [&] { fader.fadeToColour(-1); }, ColourFader::kFadingIn, 0, true, std::nullopt},
		{"held at 0", [&] { run(fader, 2); }, ColourFader::kFadingIn, 0, true, std::nullopt},
		// A ratio of 1 or more ends a fade; one below 0 becomes 0 and keeps the state.
		{"ratio 2", [&] { fader.setFadeRatio(2); }, ColourFader::kFull, 1, false, 255},
		{"ratio -1", [&] { fader.setFadeRatio(-1); }, ColourFader::kFull, 0, false, 255},
		{"fade out, ratio 1", [&] { fader.fadeFromColour(5); fader.setFadeRatio(1); }, ColourFader::kNone, 1, false, std::nullopt},
		{"ratio 0.5 when none", [&] { fader.setFadeRatio(0.5); }, ColourFader::kNone, 0.5, false, std::nullopt},
	};
	for (Step const& s : steps) {
		SCOPED_TRACE(s.what);
		s.act();
		EXPECT_EQ(fader.getState(), s.state);
		EXPECT_NEAR(fader.getRatio(), s.ratio, 1e-9);
		EXPECT_EQ(fader.isFading(), s.fading);
		EXPECT_EQ(drawnAlpha(fader), s.alpha);
	}
}

TEST_F(ColourFaderTest, TheCoverIsDrawnFromHalfAPercentAndScaledByTheColoursAlpha)
{
	struct Case {
		float colourAlpha;
		double ratio;
		std::optional<int> alpha;
	} const cases[] = {
		{1.0f, 0.004, std::nullopt},
		{1.0f, 0.005, 1},
		{1.0f, 0.0049999, std::nullopt},
		// The strength decides, not the alpha it gives.
		{0.01f, 0.5, 1},
		{0.0f, 0.5, 0},
		{0.5f, 1.0, 127},
		// The colour itself is never clamped; the renderer clamps the channel.
		{2.0f, 1.0, 255},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.ratio);
		SCOPED_TRACE(c.colourAlpha);
		ColourFader fader;
		fader.setColour(0.1f, 0.2f, 0.3f, c.colourAlpha);
		fader.fadeToColour(10);
		fader.setFadeRatio(c.ratio);
		EXPECT_EQ(drawnAlpha(fader), c.alpha);
	}
}

} // namespace
