// The characters' stand-in pictures through the recording renderer: a session frame draws
// every character of the demo as a box in the colour of its kind with its name above, a box
// fades with the opacity its state gives and the state draws on top, and the standing and
// dying animations set the body's mode.
#include "game/session/session_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/characterstate.h"
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "toolkit/font.h"
#include "toolkit/fonts.h"
#include "toolkit/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using OvGUI::Vector2d;
using Record = TRecordingRenderer::TRecord;

struct Rgba {
	int r, g, b, a;
};

bool Near(TColor32 c, Rgba want)
{
	return std::abs(c.Red() - want.r) <= 1 && std::abs(c.Green() - want.g) <= 1 &&
		std::abs(c.Blue() - want.b) <= 1 && std::abs(c.Alpha() - want.a) <= 1;
}

// The kinds' colours as bytes: the player blue, women pink, other characters amber.
constexpr Rgba kPlayer{63, 140, 255, 255};
constexpr Rgba kWoman{255, 114, 178, 255};
constexpr Rgba kMan{255, 191, 51, 255};

Rgba WithAlpha(Rgba c, int a)
{
	c.a = a;
	return c;
}

// Screen rectangle of a draw's vertices.
struct Box {
	float x1 = 1e9f, y1 = 1e9f, x2 = -1e9f, y2 = -1e9f;
	explicit Box(Record const& r)
	{
		for (auto const& v : r.mVertices) {
			x1 = std::min(x1, v.mPos.x);
			y1 = std::min(y1, v.mPos.y);
			x2 = std::max(x2, v.mPos.x);
			y2 = std::max(y2, v.mPos.y);
		}
	}
	Box(float a, float b, float c, float d) : x1(a), y1(b), x2(c), y2(d) {}
	bool operator==(Box const& o) const
	{
		return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
	}
};

// The recording of the running test.
TRecordingRenderer* gRecorder = nullptr;

// A state of the test's own: it gives the opacity and notes how many draws the character had
// made when the state was asked to draw.
class FadingState : public CharacterState {
public:
	FadingState(CharacterElement* owner, double opacity, size_t* drawnBefore)
		: CharacterState(owner), opacity(opacity), drawnBefore(drawnBefore)
	{
	}
	void initSelf() override {}
	bool canRunAIScript() override { return false; }
	str getDebugInfo() override { return "fading"; }
	int getStateNum() override { return 6; } // no state of the game's
	Element* getGenericTarget() override { return nullptr; }
	double getCharOpacity() override { return opacity; }
	void draw(OvGUI::Window*) override
	{
		*drawnBefore = gRecorder->GetRecords(TRecordingRenderer::kDrawVertices).size();
	}

private:
	double opacity;
	size_t* drawnBefore;
};

class CharacterDrawTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		DemoSessionTest::SetUp();
		gRecorder = mRecorder;
	}
	void TearDown() override
	{
		gRecorder = nullptr;
		DemoSessionTest::TearDown();
	}

	// The vertex draws of draw(), inside a frame's 2D bracket.
	template <class Draw>
	std::vector<Record> drawn(Draw draw)
	{
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		mRecorder->Clear();
		draw();
		std::vector<Record> out = mRecorder->GetRecords(TRecordingRenderer::kDrawVertices);
		TRenderer::GetInstance()->End2d();
		TRenderer::GetInstance()->EndDraw(true);
		return out;
	}

	// The fills (two triangles, untextured) among the draws.
	static std::vector<Record> fills(std::vector<Record> const& draws)
	{
		std::vector<Record> out;
		for (Record const& r : draws)
			if (r.mVertices.size() == 6)
				out.push_back(r);
		return out;
	}
};

TEST_F(CharacterDrawTest, ASessionFrameDrawsEveryCharacterAsABoxInTheColourOfItsKind)
{
	game->init(kProfile, "");
	for (int i = 0; i < 3; ++i)
		Frame();
	std::vector<Record> draws = drawn([&] { game->draw(); });
	std::vector<Record> boxes = fills(draws);
	ASSERT_EQ(game->getCharacterManager()->getCharacters().size(), 6u);
	for (auto const& [name, c] : game->getCharacterManager()->getCharacters()) {
		SCOPED_TRACE(name.c_str());
		Rgba colour = c->isPlayer() ? kPlayer : (c->isWoman() ? kWoman : kMan);
		Vector2d p = c->getPos();
		// The character's outer mouse-over rectangle, filled at 0.3.
		Box want(float(game->spriteToScreenX(p.x - 25)), float(game->spriteToScreenY(p.y - 74)),
			float(game->spriteToScreenX(p.x + 25)), float(game->spriteToScreenY(p.y + 10)));
		int found = 0;
		for (Record const& r : boxes)
			found += Near(r.mVertices[0].mDiffuse, WithAlpha(colour, 76)) && Box(r) == want;
		EXPECT_EQ(found, 1);
	}
	// The women of the demo are told apart from the men.
	EXPECT_TRUE(game->getCharacterManager()->getCharacter("margaux")->isWoman());
}

TEST_F(CharacterDrawTest, TheBoxFadesWithItsStateAndTheNameAndTheStateDrawAbove)
{
	OvGUI::Window window; // sprite (0, 0) is screen (0, 0)
	window.setSpriteLeft(0);
	window.setSpriteTop(0);
	struct Case {
		double opacity;
		int fillAlpha;
		int edgeAlpha;
	} const cases[] = {{1.0, 76, 255}, {0.5, 38, 127}, {0.25, 19, 63}};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.opacity);
		CharacterElement c(&window);
		c.setName("passerby");
		c.setPos(Vector2d(200, 300));
		size_t stateDrewAfter = 0;
		c.eraseActiveStateBeforeTransitionToOther();
		c.setActiveState(new FadingState(&c, k.opacity, &stateDrewAfter));

		std::vector<Record> draws = drawn([&] { c.draw(&window); });
		ASSERT_FALSE(draws.empty());
		// The fill first, then the two-pixel outline, all in the man's amber.
		std::vector<Record> boxes = fills(draws);
		ASSERT_FALSE(boxes.empty());
		EXPECT_TRUE(Near(boxes[0].mVertices[0].mDiffuse, WithAlpha(kMan, k.fillAlpha)));
		EXPECT_TRUE(Box(boxes[0]) == Box(175, 226, 225, 310));
		int edges = 0;
		for (Record const& r : boxes)
			edges += Near(r.mVertices[0].mDiffuse, WithAlpha(kMan, k.edgeAlpha));
		EXPECT_EQ(edges, 8) << "four sides, twice";
		EXPECT_EQ(stateDrewAfter, draws.size()) << "the state draws last";

		// The last two draws are the name and, before it, its shadow: the line of the shown
		// name centred over the box, just above it.
		OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(0);
		std::vector<Record> direct = drawn([&] {
			font->drawStringCentered("Man", 200, 200, 226 - font->getHeightPix() - 2);
		});
		ASSERT_EQ(direct.size(), 1u);
		Record const& name = draws.back();
		ASSERT_EQ(name.mVertices.size(), direct[0].mVertices.size());
		for (size_t v = 0; v < name.mVertices.size(); ++v) {
			EXPECT_EQ(name.mVertices[v].mPos.x, direct[0].mVertices[v].mPos.x);
			EXPECT_EQ(name.mVertices[v].mPos.y, direct[0].mVertices[v].mPos.y);
		}
		Box shadow(draws[draws.size() - 2]);
		EXPECT_EQ(shadow.x1, Box(name).x1 + 1);
		EXPECT_EQ(shadow.y1, Box(name).y1 + 1);
	}
	EXPECT_TRUE(drawn([] { CharacterElement(nullptr).draw(nullptr); }).empty())
		<< "no window, no drawing";
}

TEST_F(CharacterDrawTest, StandingRestartsTheStandClockOnlyWhenTheBodySwitchesToIt)
{
	struct Case {
		char const* calls; // s stand, d die
		int animMode;
		double timeInAnimMode;
	} const cases[] = {
		{"", 0, 10000.0},
		{"s", 2, 0.0},
		{"d", 4, 10000.0},
		{"ds", 2, 0.0},
		{"sd", 4, 0.0},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.calls);
		CharacterElement c(nullptr);
		for (char const* p = k.calls; *p; ++p)
			*p == 's' ? c.playStandAnimation() : c.playDieAnimation();
		EXPECT_EQ(c.getAnimMode(), k.animMode);
		EXPECT_EQ(c.getTimeInAnimMode(), k.timeInAnimMode);
	}
}

} // namespace
