// The camera on the fake clock: pans at constant speed and accelerating, following a
// character without passing it and with a pixel-aligned view, the level switch when the
// followed character turns up in another level, the sprite space it writes, and the
// full-screen fade colour it draws through the recording renderer.
#include "../../toolkit/core/manager_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/statemessages.h"
#include "game/characters/statewalkthroughdoor.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/objects/doorelement.h"
#include "game/objects/doortype.h"
#include "game/levels/options.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/core/shapes.h"

#include "base/debug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// Levels the game window counts as loaded, handed over by the tests.
namespace {
struct TestFileTag;
} // namespace
template <>
struct GameWindowLevelsTestAccessFor<TestFileTag> {
	static Level* adopt(GameWindow& w, str name, std::unique_ptr<Level> level)
	{
		Level* const raw = level.get();
		w.levels[name] = std::move(level);
		return raw;
	}
};
using GameWindowLevelsTestAccess = GameWindowLevelsTestAccessFor<TestFileTag>;

namespace {

using OvGUI::Vector2d;
using Rec = TRecordingRenderer;

// A walk through a door whose fade colour the test chooses.
class FadingState : public StateWalkThroughDoor {
public:
	FadingState(CharacterElement* owner, float alpha) : StateWalkThroughDoor(owner), alpha(alpha) {}
	void getFadeColour(float& r, float& g, float& b, float& a) override
	{
		r = 0.2f;
		g = 0.4f;
		b = 0.6f;
		a = alpha;
	}

private:
	float alpha;
};

class CameraTest : public tktest::ToolkitTest {
protected:
	void SetUp() override
	{
		tktest::ToolkitTest::SetUp();
		OvGUI::ConvexPolygon::setFrameClock([]() -> uint32_t { return 0; });
		OvGUI::Timer::instance();
	}
	void TearDown() override
	{
		StateMessages::deleteInstance();
		OvGUI::Shapes::deleteInstance();
		Options::deleteInstance();
		OvGUI::ConvexPolygon::setFrameClock(nullptr);
		tktest::ToolkitTest::TearDown();
	}

	// One frame of the given length on the fake clock, then the camera's update.
	void step(Camera& camera, uint32_t ms = 10)
	{
		mTime.AdvanceMs(ms);
		OvGUI::Timer::instance()->update();
		camera.update();
	}

	// Updates (10 ms frames) until the pan ends; the seconds it took. Gives up after a
	// minute of frames.
	double runPan(Camera& camera, std::function<void(Vector2d before, Vector2d after)> each = {})
	{
		double seconds = 0;
		while (camera.isPanning() && seconds < 60) {
			Vector2d before = camera.getPos();
			step(camera);
			seconds += 0.01;
			if (each)
				each(before, camera.getPos());
		}
		return seconds;
	}

	// The fills drawn by draw inside one frame of the recording renderer.
	std::vector<Rec::TRecord> drawn(std::function<void()> draw)
	{
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		mRecorder->Clear();
		draw();
		auto records = mRecorder->GetRecords(Rec::kDrawVertices);
		TRenderer::GetInstance()->End2d();
		TRenderer::GetInstance()->EndDraw(true);
		return records;
	}

	// A level with the seven layers of the game's levels (characters stand in layer 6).
	std::unique_ptr<Level> level(OvGUI::Window* window)
	{
		auto l = std::make_unique<Level>(window, nullptr);
		for (int i = 0; i < 7; ++i)
			l->getElementEngine()->addLayer();
		return l;
	}

	// The usual view: 800 x 600 centred on (0, 0).
	OvGUI::Window window;
};

TEST_F(CameraTest, ItStartsInTheMiddleOfTheWindowsSpriteSpaceAndWritesItsViewThere)
{
	window.setSpriteLeft(100);
	window.setSpriteRight(300);
	window.setSpriteTop(50);
	window.setSpriteBottom(150);
	Camera camera(&window);
	EXPECT_EQ(camera.getPos(), Vector2d(200, 100));
	EXPECT_EQ(camera.getDrawPos(), Vector2d(200, 100));
	EXPECT_FALSE(camera.isPanning());
	EXPECT_EQ(camera.getFollowCharacter(), nullptr);

	// The view keeps its 200 x 100 and is placed by whole units around drawPos.
	struct Case {
		double x, y;
		int left, top;
	} const cases[] = {
		{0, 0, -100, -50},
		{10.6, -3.2, -90, -54},
		{-0.5, 0.5, -101, -50},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.x);
		camera.setCameraTo(c.x, c.y);
		step(camera);
		EXPECT_EQ(window.getSpriteLeft(), c.left);
		EXPECT_EQ(window.getSpriteTop(), c.top);
		EXPECT_EQ(window.getSpriteRight(), c.left + 200);
		EXPECT_EQ(window.getSpriteBottom(), c.top + 100);
	}
}

TEST_F(CameraTest, PansMoveAtTheirSpeedAndEndOnTheDestination)
{
	struct Case {
		char const* name;
		Vector2d dest;
		double maxSpeed;
		bool accelerate;
		double minSeconds, maxSeconds;
	} const cases[] = {
		// A pan to where the camera stands ends on the first update.
		{"to where it stands", Vector2d(0, 0), 300, false, 0.01, 0.01},
		{"600 at 300 a second", Vector2d(600, 0), 300, false, 1.98, 2.01},
		{"500 on a slant at 250 a second", Vector2d(-300, 400), 250, false, 1.98, 2.01},
		// Passing the destination in one step ends the pan there.
		{"one step past", Vector2d(0, -50), 100000, false, 0.01, 0.01},
		// 0.3 s up to 300 (45 units), 510 units at 300, 0.3 s of braking (45 units).
		{"600 accelerating to 300", Vector2d(600, 0), 300, true, 2.2, 2.3},
		// Never slower than 1 unit/s, whatever the script asked for: 4 units to go before
		// the last unit counts as arrived.
		{"speed left out (0)", Vector2d(3, 4), 0, false, 3.98, 4.02},
		{"negative speed", Vector2d(3, 4), -3, false, 3.98, 4.02},
		{"half a unit a second", Vector2d(3, 4), 0.5, false, 3.98, 4.02},
		{"accelerating to 0", Vector2d(3, 4), 0, true, 3.98, 4.02},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		OvGUI::Window view; // centred on (0, 0)
		Camera camera(&view);
		CharacterElement hero(nullptr);
		camera.setFollowCharacter(&hero, true);
		ASSERT_TRUE(camera.panCameraTo(c.dest, c.maxSpeed, c.accelerate));
		EXPECT_EQ(camera.getFollowCharacter(), nullptr) << "a pan stops following";
		Vector2d start = camera.getPos();
		double seconds = runPan(camera, [&](Vector2d before, Vector2d after) {
			// Every step is along the line from the start to the destination.
			Vector2d whole = c.dest - start;
			Vector2d moved = after - before;
			EXPECT_NEAR(whole.x * moved.y - whole.y * moved.x, 0, 1e-6);
		});
		EXPECT_GE(seconds, c.minSeconds - 1e-9);
		EXPECT_LE(seconds, c.maxSeconds + 1e-9);
		EXPECT_EQ(camera.getPos(), c.dest);
		EXPECT_EQ(camera.getDrawPos(), c.dest);
		EXPECT_EQ(camera.getFollowCharacter(), nullptr) << "nobody is followed after a pan";
	}
}

TEST_F(CameraTest, AnAcceleratingPanStartsSlowGainsAtMost1000PerSecondSquaredAndBrakes)
{
	Camera camera(&window);
	ASSERT_TRUE(camera.panCameraTo(Vector2d(600, 0), 300, true));
	std::vector<double> speeds;
	runPan(camera, [&](Vector2d before, Vector2d after) {
		speeds.push_back((after.x - before.x) / 0.01);
	});
	ASSERT_GT(speeds.size(), 60u);
	speeds.pop_back(); // the arrival jumps onto the destination
	EXPECT_NEAR(speeds.front(), 10, 1e-6) << "from standstill, one frame of acceleration";
	double top = 0;
	for (size_t i = 0; i < speeds.size(); ++i) {
		SCOPED_TRACE(i);
		EXPECT_GE(speeds[i], 1 - 1e-9);
		EXPECT_LE(speeds[i], 300 + 1e-9);
		if (i > 0) {
			EXPECT_LE(std::fabs(speeds[i] - speeds[i - 1]), 10 + 1e-6);
		}
		top = std::max(top, speeds[i]);
	}
	EXPECT_NEAR(top, 300, 1e-9);
	EXPECT_LE(speeds.back(), 60 + 1e-6) << "it has braked before arriving";

}

TEST_F(CameraTest, ASecondPanWaitsForTheFirstAndFollowingEndsAPan)
{
	Camera camera(&window);
	ASSERT_TRUE(camera.panCameraTo(Vector2d(100, 0), 50, false));
	step(camera);
	EXPECT_FALSE(camera.panCameraTo(Vector2d(-500, -500), 1000, true));
	runPan(camera);
	EXPECT_EQ(camera.getPos(), Vector2d(100, 0)) << "the first pan went on";

	// moveCameraToDest puts the camera on the destination; the next update ends the pan.
	ASSERT_TRUE(camera.panCameraTo(Vector2d(1000, 1000), 10, false));
	camera.moveCameraToDest();
	EXPECT_EQ(camera.getPos(), Vector2d(1000, 1000));
	EXPECT_TRUE(camera.isPanning());
	step(camera);
	EXPECT_FALSE(camera.isPanning());
	EXPECT_EQ(camera.getPos(), Vector2d(1000, 1000));

	// Following ends a pan and jumps to the character unless told to keep the position.
	CharacterElement hero(nullptr);
	hero.setPos(Vector2d(40, 30));
	ASSERT_TRUE(camera.panCameraTo(Vector2d(0, 0), 10, false));
	camera.setFollowCharacter(&hero, true);
	EXPECT_FALSE(camera.isPanning());
	EXPECT_EQ(camera.getPos(), Vector2d(1000, 1000));
	camera.setFollowCharacter(&hero, false);
	EXPECT_EQ(camera.getPos(), Vector2d(40, 30));
	camera.removeAllReferencesForCharacter(nullptr);
	EXPECT_EQ(camera.getFollowCharacter(), &hero);
	camera.removeAllReferencesForCharacter(&hero);
	EXPECT_EQ(camera.getFollowCharacter(), nullptr);
	step(camera);
	EXPECT_EQ(camera.getPos(), Vector2d(40, 30)) << "an idle camera stays";
}

// A camera sent outside the level square (to a NaN or an infinity above all) would show
// nothing, and at NaN it would never come back, not even to a character it then follows: each
// such position, and a pan at an infinite speed, is refused with one line and changes nothing.
TEST_F(CameraTest, PositionsOutsideTheLevelSquareAreRefusedAndFollowingStillWorks)
{
	double const nan = std::nan("");
	double const inf = HUGE_VAL;
	struct Case {
		char const* name;
		std::function<void(Camera&)> call;
		char const* line;
	} const cases[] = {
		{"set to (NaN, -inf)", [&](Camera& c) { c.setCameraTo(nan, -inf); },
			"setCameraTo: the position (nan, -inf) lies outside every level"},
		{"set to (inf, 0)", [&](Camera& c) { c.setCameraTo(inf, 0); },
			"setCameraTo: the position (inf, 0) lies outside every level"},
		{"set past the square", [](Camera& c) { c.setCameraTo(0, 32768); },
			"setCameraTo: the position (0, 32768) lies outside every level"},
		{"pan to NaN", [&](Camera& c) { EXPECT_FALSE(c.panCameraTo(Vector2d(nan, 0), 300, false)); },
			"panCameraTo: the position (nan, 0) lies outside every level"},
		{"pan at an infinite speed", [&](Camera& c) { EXPECT_FALSE(c.panCameraTo(Vector2d(0, 0), inf, true)); },
			"panCameraTo: the speed inf is no finite number"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		Camera camera(&window);
		camera.setCameraTo(100, 50);
		std::vector<std::string> lines;
		SetDbgSink([&](char const* line) { lines.push_back(line); });
		c.call(camera);
		SetDbgSink(nullptr);
		ASSERT_EQ(lines.size(), 1u);
		EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
		EXPECT_EQ(camera.getPos(), Vector2d(100, 50));
		EXPECT_FALSE(camera.isPanning());

		CharacterElement hero(nullptr);
		hero.setPos(Vector2d(300, 205)); // followed at (300, 200)
		camera.setFollowCharacter(&hero, true);
		for (int i = 0; i < 1000 && camera.getPos() != Vector2d(300, 200); ++i)
			step(camera);
		EXPECT_EQ(camera.getPos(), Vector2d(300, 200));
	}
}

// A pan's speed that is no number (0/0 in a script) or an infinity is refused with one line,
// whether the camera stands or another pan is under way, and the pan under way goes on to its
// own destination; every finite speed is taken, the slow ones held to the floor.
TEST_F(CameraTest, APanSpeedThatIsNoFiniteNumberIsRefusedWithOneLineWhateverPanIsUnderWay)
{
	double const nan = std::nan("");
	double const inf = HUGE_VAL;
	struct Case {
		char const* name;
		double speed;
		char const* line; // null for a speed that is taken
	} const cases[] = {
		{"NaN", nan, "panCameraTo: the speed nan is no finite number"},
		{"0/0", -nan, "panCameraTo: the speed -nan is no finite number"},
		{"+inf", inf, "panCameraTo: the speed inf is no finite number"},
		{"-inf", -inf, "panCameraTo: the speed -inf is no finite number"},
		{"0", 0, nullptr},
		{"-3", -3, nullptr},
		{"the largest finite number", std::numeric_limits<double>::max(), nullptr},
	};
	Vector2d const start(100, 50), first(300, 50), second(97, 54);
	for (Case const& c : cases)
		for (bool const underWay : {false, true}) {
			SCOPED_TRACE(std::string(c.name) + (underWay ? ", another pan under way" : ", standing"));
			ResetDbgRepeats();
			Camera camera(&window);
			camera.setCameraTo(start.x, start.y);
			if (underWay)
				ASSERT_TRUE(camera.panCameraTo(first, 100, false));
			std::vector<std::string> lines;
			SetDbgSink([&](char const* line) { lines.push_back(line); });
			bool const started = camera.panCameraTo(second, c.speed, false);
			SetDbgSink(nullptr);
			if (c.line) {
				EXPECT_FALSE(started);
				ASSERT_EQ(lines.size(), 1u);
				EXPECT_EQ(lines[0].rfind(c.line, 0), 0u) << lines[0];
			} else {
				EXPECT_EQ(started, !underWay) << "a second pan waits for the first";
				EXPECT_TRUE(lines.empty());
			}
			runPan(camera);
			EXPECT_FALSE(camera.isPanning());
			EXPECT_EQ(camera.getPos(), underWay ? first : started ? second : start);
		}
}

TEST_F(CameraTest, FollowingApproachesFasterWhenFarNeverPassesAndSettlesOnTheTarget)
{
	Camera camera(&window);
	CharacterElement hero(nullptr);
	hero.setPos(Vector2d(100, 5)); // the camera follows 5 above the feet: (100, 0)
	camera.setFollowCharacter(&hero, true);
	step(camera);
	// 100 away: 4 x 100 + 5 = 405 units a second.
	EXPECT_NEAR(camera.getPos().x, 4.05, 1e-9);
	EXPECT_EQ(camera.getPos().y, 0);
	double last = camera.getPos().x;
	for (int i = 0; i < 1000 && camera.getPos().x != 100; ++i) {
		step(camera);
		ASSERT_LE(camera.getPos().x, 100) << "passed the target";
		ASSERT_GT(camera.getPos().x, last);
		last = camera.getPos().x;
	}
	EXPECT_EQ(camera.getPos(), Vector2d(100, 0));
	EXPECT_EQ(camera.getDrawPos(), Vector2d(100, 0));

	// Close by, a step would pass the target: on each axis it stops on the target's
	// coordinate instead.
	hero.setPos(Vector2d(100.03, 4.98));
	step(camera);
	EXPECT_EQ(camera.getPos(), hero.getCameraFollowPos());
	// Within 0.001 on both axes the camera sits exactly on the target.
	hero.setPos(Vector2d(100.0004, 305));
	camera.setCameraTo(100.0009, 299.9991);
	step(camera);
	EXPECT_EQ(camera.getPos(), Vector2d(100.0004, 300));
	EXPECT_EQ(camera.getDrawPos(), Vector2d(100.0004, 300));
}

TEST_F(CameraTest, WhileFollowingTheViewMovesInWholeStepsAgainstTheTarget)
{
	struct Case {
		double targetX, startX;
	} const cases[] = {{10.25, 0}, {10.25, 40.9}, {-7.75, 3}, {-300.5, -0.5}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.startX);
		OvGUI::Window view;
		Camera camera(&view);
		CharacterElement hero(nullptr);
		hero.setPos(Vector2d(c.targetX, 5));
		camera.setCameraTo(c.startX, 0);
		camera.setFollowCharacter(&hero, true);
		double fraction = c.targetX - std::floor(c.targetX);
		for (int i = 0; i < 400; ++i) {
			step(camera);
			double x = camera.getDrawPos().x;
			ASSERT_EQ(x - std::floor(x), fraction) << "frame " << i;
			ASSERT_LE(std::fabs(x - camera.getPos().x), 0.5) << "frame " << i;
			ASSERT_EQ(view.getSpriteLeft(), std::floor(x - 400)) << "frame " << i;
		}
		EXPECT_EQ(camera.getDrawPos().x, c.targetX);
	}
}

TEST_F(CameraTest, TheGameWindowSwitchesToTheFollowedCharactersLevelInTheSameUpdate)
{
	GameWindow game;
	Level* const town = GameWindowLevelsTestAccess::adopt(game, "town", level(&game));
	Level* const cellar = GameWindowLevelsTestAccess::adopt(game, "cellar", level(&game));
	DoorType stairsType;
	DoorElement stairs(&stairsType, nullptr);
	stairs.setLevel(cellar);

	struct Case {
		char const* name;
		std::function<void(CharacterElement&)> move;
	} const cases[] = {
		{"into another level", [&](CharacterElement& c) { c.setLevel(cellar, Vector2d(500, 600)); }},
		{"into a door of another level", [&](CharacterElement& c) { c.setInDoor(&stairs, Vector2d(500, 600)); }},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		CharacterElement hero(nullptr);
		hero.setLevel(town, Vector2d(0, 5));
		game.setActiveLevel(town);
		Camera camera(&game);
		camera.setFollowCharacter(&hero, false);
		step(camera);
		EXPECT_EQ(game.getActiveLevel(), town);

		c.move(hero);
		step(camera);
		EXPECT_EQ(game.getActiveLevel(), cellar);
		// It jumped to the character (600) and took one follow step towards 595.
		EXPECT_EQ(camera.getPos().x, 500);
		EXPECT_GE(camera.getPos().y, 595);
		EXPECT_LT(camera.getPos().y, 600);
		hero.setLevel(nullptr, Vector2d(0, 0));
	}

	// moveCameraToDest switches too, and puts the camera on the follow position.
	CharacterElement hero(nullptr);
	hero.setLevel(town, Vector2d(20, 25));
	Camera camera(&game);
	camera.setFollowCharacter(&hero, true);
	camera.moveCameraToDest();
	EXPECT_EQ(game.getActiveLevel(), town);
	EXPECT_EQ(camera.getPos(), Vector2d(20, 20));
	hero.setLevel(nullptr, Vector2d(0, 0));

	// A window that is not the game window has no levels to switch.
	CharacterElement walker(nullptr);
	walker.setLevel(town, Vector2d(0, 5));
	Camera plain(&window);
	plain.setFollowCharacter(&walker, false);
	step(plain);
	plain.moveCameraToDest();
	EXPECT_EQ(game.getActiveLevel(), town);
	walker.setLevel(nullptr, Vector2d(0, 0));
	game.setActiveLevel(static_cast<Level*>(nullptr));
}

TEST_F(CameraTest, TheFollowedCharactersFadeCoversTheScreenOnceAbove5Percent)
{
	Camera camera(&window);
	EXPECT_EQ(camera.getFadeOpacity(), 0);
	EXPECT_TRUE(drawn([&] { camera.drawFadeColour(); }).empty()) << "nobody followed";

	struct Case {
		float alpha;
		bool covers;
	} const cases[] = {{0.0f, false}, {0.05f, false}, {0.0500001f, true}, {0.06f, true}, {1.0f, true}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.alpha);
		CharacterElement hero(nullptr);
		hero.eraseActiveStateBeforeTransitionToOther();
		hero.setActiveState(new FadingState(&hero, c.alpha));
		camera.setFollowCharacter(&hero, true);
		EXPECT_EQ(camera.getFadeOpacity(), double(c.alpha));
		auto fills = drawn([&] { camera.drawFadeColour(); });
		camera.removeAllReferencesForCharacter(&hero);
		if (!c.covers) {
			EXPECT_TRUE(fills.empty());
			continue;
		}
		ASSERT_EQ(fills.size(), 1u);
		float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
		for (TTransformedLitVert const& v : fills[0].mVertices) {
			x0 = std::min(x0, v.mPos.x);
			y0 = std::min(y0, v.mPos.y);
			x1 = std::max(x1, v.mPos.x);
			y1 = std::max(y1, v.mPos.y);
			EXPECT_EQ(v.mDiffuse, TColor32(51, 102, 153, uint8_t(c.alpha * 255)));
		}
		EXPECT_EQ(std::vector<float>({x0, y0, x1, y1}), std::vector<float>({0, 0, 800, 600}));
	}
}

} // namespace
