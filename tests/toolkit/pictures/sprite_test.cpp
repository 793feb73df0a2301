/*
 * Checks where, how large, at what angle and in which colour a sprite reaches the screen. Each
 * test sets up sprites on a shared image map and window, draws them into the recording renderer
 * and reads the recorded quads back as centre, size and axis angles. The fixture makes map and
 * window afresh for each test and lets them go before the renderer closes.
 */
#include "sprites_testutil.h"

#include "toolkit/pictures/animation.h"
#include "toolkit/pictures/animationdef.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/sprite.h"
#include "toolkit/core/window.h"

using OvGUI::Sprite;
using OvGUI::Vector2d;
using spritetest::Quad;

namespace {

// Sprites of a 40 x 20 cell (cell 0) and a 10 x 10 cell (cell 1) in a window whose sprite
// space is the screen.
class SpriteTest : public spritetest::RecordingTest {
protected:
	void SetUp() override
	{
		spritetest::RecordingTest::SetUp();
		map = std::make_unique<OvGUI::ImageMap>("pics");
		map->addCell(0, 0, 40, 20, 0, 0, -1, -1);
		map->addCell(40, 0, 50, 10, 0, 0, -1, -1);
		map->setPictureTexture(TTexture::Create(64, 64, true));
		window = std::make_unique<OvGUI::Window>();
		window->setSpriteLeft(0);
		window->setSpriteTop(0);
		rec->Clear();
	}
	void TearDown() override
	{
		window.reset();
		map.reset();
		spritetest::RecordingTest::TearDown();
	}

	// Draws the sprite alone and reads back its single quad. A wrong count fails the test without
	// stopping it, so no quads gives a default Quad instead of an index past the end.
	Quad drawOne(Sprite& s)
	{
		rec->Clear();
		s.draw();
		auto q = quads();
		EXPECT_EQ(q.size(), 1u);
		return q.empty() ? Quad() : q[0];
	}

	std::unique_ptr<OvGUI::ImageMap> map;
	std::unique_ptr<OvGUI::Window> window;
};

TEST_F(SpriteTest, PlacesTurnsAndScalesAboutItsCentre)
{
	struct Case {
		char const* what;
		double width;
		bool natural;
		double angle;
		bool flipX, flipY;
		double w, h, xAngle, yAngle;
	};
	// Angles run counter-clockwise, so an unturned picture has its x axis at 0 and its
	// top-to-bottom axis at -90. Width 80 on the 40-pixel cell scales by 2, taking the height from
	// 20 to 40. A mirror turns just its own axis by 180 degrees.
	Case const cases[] = {
		{"width 80 doubles a 40-pixel cell", 80, false, 0, false, false, 80, 40, 0, -90},
		{"natural size ignores the width", 80, true, 0, false, false, 40, 20, 0, -90},
		{"turned 30 degrees counter-clockwise", 80, false, 30, false, false, 80, 40, 30, -60},
		{"mirrored left to right", 40, false, 0, true, false, 40, 20, 180, -90},
		{"mirrored top to bottom", 40, false, 0, false, true, 40, 20, 0, 90},
	};
	for (Case const& c : cases) {
		Sprite s(window.get());
		s.setImageMap(map.get());
		s.setPos(Vector2d(200, 100));
		s.setWidth(c.width);
		if (c.natural)
			s.setNaturalSize();
		s.setAngle(c.angle);
		s.setFlip(c.flipX, c.flipY);
		Quad q = drawOne(s);
		EXPECT_NEAR(q.cx, 200, 1e-3) << c.what;
		EXPECT_NEAR(q.cy, 100, 1e-3) << c.what;
		EXPECT_NEAR(q.width, c.w, 1e-3) << c.what;
		EXPECT_NEAR(q.height, c.h, 1e-3) << c.what;
		EXPECT_NEAR(q.xAngle, c.xAngle, 1e-3) << c.what;
		EXPECT_NEAR(q.yAngle, c.yAngle, 1e-3) << c.what;
	}
}

// The frame's angle adds to the sprite's, 20 + 10 = 30. One sprite flip reverses it, 20 - 10 = 10,
// and two flips give 30 again. A left-to-right mirror also turns the offset 5 into -5, hence 195,
// and adds 180 unless the frame is mirrored too.
TEST_F(SpriteTest, FrameOffsetAndAngleAreMirroredWithTheSprite)
{
	OvGUI::AnimationDef def;
	def.addFrame(map.get(), 0, 1.0, false, false, 5, 3, 10.0f, 1.5f, false, -1);
	def.addFrame(map.get(), 0, 1.0, true, false, 5, 3, 10.0f, 1.5f, false, -1);
	def.normalizeTimes();
	OvGUI::AnimationDef flippedFirst;
	flippedFirst.addFrame(map.get(), 0, 1.0, true, false, 5, 3, 10.0f, 1.5f, false, -1);
	flippedFirst.normalizeTimes();
	struct Case {
		char const* what;
		OvGUI::AnimationDef* def;
		bool flipX, flipY;
		double cx, cy, xAngle;
	};
	// Sprite at (200, 100), angle 20, width 40 (scale 1), frame scale 1.5.
	Case const cases[] = {
		{"plain", &def, false, false, 205, 103, 30},
		{"sprite mirrored: offset and frame angle mirror, picture mirrored", &def, true, false,
			195, 103, 180 + 10},
		{"sprite and frame mirrored: picture shows unmirrored", &flippedFirst, true, false, 195,
			103, 10},
		{"sprite upside down", &def, false, true, 205, 97, 10},
		{"both flips: frame angle added again", &def, true, true, 195, 97, 180 + 30},
	};
	for (Case const& c : cases) {
		Sprite s(window.get());
		s.setPos(Vector2d(200, 100));
		s.setWidth(40);
		s.setAngle(20);
		s.setFlip(c.flipX, c.flipY);
		s.playAnimation(c.def, 1.0, nullptr);
		Quad q = drawOne(s);
		EXPECT_NEAR(q.cx, c.cx, 1e-3) << c.what;
		EXPECT_NEAR(q.cy, c.cy, 1e-3) << c.what;
		// The sprite's width times the frame scale, 40 x 1.5.
		EXPECT_NEAR(q.width, 60, 1e-3) << c.what;
		// Angles are read back above -180 and up to 180, so an expected 190 arrives as -170;
		// remainder turns the difference of -360 into 0.
		double diff = std::remainder(q.xAngle - c.xAngle, 360.0);
		EXPECT_NEAR(diff, 0, 1e-3) << c.what << ": x axis at " << q.xAngle;
	}
}

// Width tells the two sources apart: 10 is the animation's cell 1, 40 the sprite's own cell 0.
TEST_F(SpriteTest, AnimationReplacesTheOwnCellUntilRemoved)
{
	OvGUI::AnimationDef def;
	def.addFrame(map.get(), 1, 1.0, false, false, 0, 0, 0.0f, 1.0f, false, -1);
	def.normalizeTimes();
	Sprite s(window.get());
	s.setImageMap(map.get());
	s.setCell(0);
	s.setNaturalSize();
	EXPECT_EQ(s.getAnimSpeedMult(), 1.0);
	s.playAnimation(&def, 2.5, nullptr);
	EXPECT_EQ(s.getAnimSpeedMult(), 2.5);
	ASSERT_NE(s.getAnimation(), nullptr);
	EXPECT_NEAR(drawOne(s).width, 10, 1e-3);
	s.playAnimation(&def, 0.5, nullptr); // the first animation is deleted (ASan checks)
	EXPECT_EQ(s.getAnimSpeedMult(), 0.5);
	s.removeCurrentAnimation();
	EXPECT_EQ(s.getAnimation(), nullptr);
	EXPECT_NEAR(drawOne(s).width, 40, 1e-3);
}

TEST_F(SpriteTest, NothingToDrawDrawsNothing)
{
	Sprite noMap(window.get());
	noMap.draw();
	OvGUI::AnimationDef empty;
	Sprite emptyAnim(window.get());
	emptyAnim.setImageMap(map.get());
	emptyAnim.playAnimation(&empty, 1.0, nullptr);
	emptyAnim.draw();
	// Nothing clears the recorder between the two draws, so this covers both sprites.
	EXPECT_TRUE(draws().empty());
}

// The highlight is a second quad, white and additive, whose alpha is the sprite's times the
// strength: 0.8 x 0.5 x 255 = 102. Colours are cut, not rounded, so 0.5 x 255 = 127.5 gives 127.
TEST_F(SpriteTest, HighlightAddsAWhiteCopyAndRestoresTheColour)
{
	for (bool additive : {false, true}) {
		Sprite s(window.get());
		s.setImageMap(map.get());
		s.setPos(Vector2d(100, 100));
		s.setBlitColour(0.5f, 0.25f, 1.0f, 0.8f);
		s.setAdditiveColour(additive);
		rec->Clear();
		s.drawHighlight(0.5f);
		auto q = quads();
		ASSERT_EQ(q.size(), 2u);
		EXPECT_EQ(q[0].colour, TColor32(127, 63, 255, 204));
		EXPECT_EQ(q[0].blend, additive ? TRenderer::kBlendAdditive : TRenderer::kBlendNormal);
		EXPECT_EQ(q[1].colour, TColor32(255, 255, 255, 102));
		EXPECT_EQ(q[1].blend, TRenderer::kBlendAdditive);
		float r, g, b, a;
		s.getBlitColour(r, g, b, a);
		EXPECT_EQ(r, 0.5f);
		EXPECT_EQ(g, 0.25f);
		EXPECT_EQ(b, 1.0f);
		EXPECT_EQ(a, 0.8f);
		EXPECT_EQ(s.getAdditiveColour(), additive);
		// The shared image map is left with normal blending.
		EXPECT_EQ(map->getBlendMode(), 0);
	}
}

} // namespace
