// Wave makers: the level record byte for byte, records of unknown types and damaged records,
// the type table, a wave's life on the fake clock, and how a wave is drawn.
#include "records_testutil.h"

#include "base/timesource.h"
#include "game/levels/debugoverlays.h"
#include "game/objects/wavemakerdrawer.h"
#include "game/objects/wavemakerelement.h"
#include "game/objects/wavemakermanager.h"
#include "game/objects/wavemakertype.h"
#include "game/story/cheats.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/random.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/xmlelement.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

namespace {

using objtest::Double;
using objtest::Int;
using OvGUI::Timer;
using OvGUI::Vector2d;

// Each test runs on a hand-driven clock and a fixed random seed, so a wave changes only when the
// test advances time or passes seconds to update. The timer, random source and type table are
// singletons shared by everything in a test, which is why they are made and deleted around each
// one.
class WaveMakerTest : public objtest::RecordsTest {
protected:
	void SetUp() override
	{
		objtest::RecordsTest::SetUp();
		time.SetMicroseconds(1000000);
		Timer::instance();
		// The fixed seed repeats the same draws in each run. The checks that two drawn values
		// differ depend on that.
		OvGUI::Random::instance()->seed(20261214);
	}
	void TearDown() override
	{
		// The singletons go before the base fixture's TearDown, which calls LeaveNothingBehind
		// first.
		WaveMakerManager::deleteInstance();
		Cheats::deleteInstance();
		Timer::deleteInstance();
		OvGUI::SaveReplay::deleteInstance();
		OvGUI::Random::deleteInstance();
		objtest::RecordsTest::TearDown();
	}
	// Makes the next frame time of the toolkit timer `seconds` (through its speed factor).
	void advance(double seconds)
	{
		// The speed factor stretches a frame of kMaxFrameTime to the wanted length. This works out
		// only if the 40 ms step counts as a frame of exactly kMaxFrameTime, so the two have to be
		// changed together.
		Timer::instance()->setSpeed(seconds / Timer::kMaxFrameTime);
		time.AdvanceMs(40);
		Timer::instance()->update();
	}
	WaveMakerType* wave1() { return WaveMakerManager::instance()->getWaveMakerType(0); }

	TManualTimeSource time;
	// Declared after time because it refers to it: members are destroyed in reverse order, so the
	// clock outlives its installation.
	TScopedTimeSource scoped{time};
};

// A record is 28 bytes: three 4-byte integers, then two doubles of 8 bytes each, low word first.
std::string Record(int type, int x, int y, double direction, double radius)
{
	return Int(type) + Int(x) + Int(y) + Double(direction) + Double(radius);
}

TEST_F(WaveMakerTest, TheTableHoldsOneTypeWithThreeLooks)
{
	WaveMakerManager* manager = WaveMakerManager::instance();
	ASSERT_EQ(manager->getNumTypes(), 1);
	ASSERT_NE(wave1(), nullptr);
	EXPECT_EQ(wave1()->getName(), str("wave1"));
	EXPECT_EQ(wave1()->getNumDrawers(), 3);
	EXPECT_EQ(manager->getIndexOfType(wave1()), 0);
	for (int bad : {-1, 1, 99, INT32_MIN})
		EXPECT_EQ(manager->getWaveMakerType(bad), nullptr) << bad;
	EXPECT_EQ(manager->getIndexOfType(nullptr), -1);
	// A type is found by its address in the table, so a type made outside it has no index.
	WaveMakerType stranger;
	EXPECT_EQ(manager->getIndexOfType(&stranger), -1);
}

TEST_F(WaveMakerTest, RecordReadsAndWritesBackByteForByte)
{
	std::string const record = Record(0, -300, 1250, 192.25, 14.5);
	OvGUI::BinaryFile f;
	// The 777 behind the record is a marker: it reads back correctly only if readBinary takes
	// exactly the record's bytes, no more and no fewer.
	openBytes(f, record + Int(777));
	// The layer reads the type index, then the wave maker the rest.
	WaveMakerType* type = WaveMakerManager::instance()->getWaveMakerType(f.readInt());
	ASSERT_EQ(type, wave1());
	WaveMakerElement maker(type);
	maker.readBinary(f, 0);
	EXPECT_EQ(f.readInt(), 777);
	EXPECT_FALSE(f.isDamaged());
	EXPECT_EQ(maker.getPos(), Vector2d(-300, 1250));
	EXPECT_DOUBLE_EQ(maker.getEmitDirection(), 192.25);
	EXPECT_DOUBLE_EQ(maker.getEmitRadius(), 14.5);
	EXPECT_EQ(written([&](OvGUI::BinaryFile& w) { maker.writeBinary(w, 0); }), record);

	// Written from a free position: rounded to whole pixels; a type not in the table is -1.
	maker.setPos(Vector2d(10.5, -0.4));
	// 10.5 becomes 11 and -0.4 becomes 0; cutting off the fraction would have given 10.
	EXPECT_EQ(written([&](OvGUI::BinaryFile& w) { maker.writeBinary(w, 0); }),
	          Record(0, 11, 0, 192.25, 14.5));
	WaveMakerElement typeless(nullptr);
	// Nothing was set on this one, so the record shows the starting values: position (0, 0),
	// direction 270, radius 10.
	EXPECT_EQ(written([&](OvGUI::BinaryFile& w) { typeless.writeBinary(w, 0); }),
	          Record(-1, 0, 0, 270, 10));

	// The XML form: the type is written, not read; absent numbers keep what they were.
	OvGUI::XmlElement xml(str("wavemaker"));
	maker.writeXML(xml);
	// Starting from 5 makes the 0 below meaningful: the call stored it, even though it returned
	// false.
	int index = 5;
	EXPECT_FALSE(xml.queryIntAttribute("type", index));
	EXPECT_EQ(index, 0);
	WaveMakerElement back(nullptr);
	back.readXML(xml);
	EXPECT_EQ(back.getWaveMakerType(), nullptr);
	EXPECT_EQ(back.getPos(), Vector2d(11, 0));
	EXPECT_DOUBLE_EQ(back.getEmitDirection(), 192.25);
	EXPECT_DOUBLE_EQ(back.getEmitRadius(), 14.5);
}

TEST_F(WaveMakerTest, RecordOfAnUnknownTypeIsSkippedToItsEnd)
{
	OvGUI::BinaryFile f;
	// Type 3 lies outside the one-entry table. The second record follows directly, so a skip of
	// the wrong length would make the next readInt return something other than its type 0.
	openBytes(f, Record(3, 1, 2, 3.0, 4.0) + Record(0, 40, 50, 90, 8));
	EXPECT_EQ(WaveMakerManager::instance()->getWaveMakerType(f.readInt()), nullptr);
	WaveMakerElement::skipBinary(f, 0);
	WaveMakerElement next(WaveMakerManager::instance()->getWaveMakerType(f.readInt()));
	ASSERT_NE(next.getWaveMakerType(), nullptr);
	next.readBinary(f, 0);
	EXPECT_FALSE(f.isDamaged());
	EXPECT_EQ(f.bytesLeft(), 0);
	EXPECT_EQ(next.getPos(), Vector2d(40, 50));
	EXPECT_DOUBLE_EQ(next.getEmitDirection(), 90);
}

TEST_F(WaveMakerTest, DamagedRecordsMarkTheFileDamaged)
{
	std::string const record = Record(0, 1, 2, 3.0, 4.0);
	// Cuts run from 4 to 27 bytes. The type index is always whole, so the damage has to be noticed
	// by readBinary or skipBinary and not by the readInt before them.
	for (size_t cut = 4; cut < record.size(); ++cut) {
		SCOPED_TRACE(cut);
		for (bool skip : {false, true}) {
			OvGUI::BinaryFile f;
			openBytes(f, record.substr(0, cut));
			f.readInt();
			WaveMakerElement maker(wave1());
			if (skip)
				WaveMakerElement::skipBinary(f, 0);
			else
				maker.readBinary(f, 0);
			EXPECT_TRUE(f.isDamaged());
		}
	}
}

TEST_F(WaveMakerTest, NumbersFromAFileThatAreNoNumbersNeitherCrashNorDraw)
{
	DebugOverlays::instance()->setShowWaveMaker(true);
	OvGUI::BinaryFile f;
	openBytes(f, Record(0, INT32_MAX, INT32_MIN, NAN, INFINITY));
	f.readInt();
	WaveMakerElement maker(wave1());
	maker.readBinary(f, 0);
	// The position already sits at the integer limits, so adding an extent must stop at the limit
	// instead of wrapping round to the other sign.
	EXPECT_EQ(maker.getExtentX2(), INT32_MAX);
	EXPECT_EQ(maker.getExtentY1(), INT32_MIN);
	// This gives the maker a running wave. With the debug view on as well, both kinds of drawing
	// have to cope with the NaN direction and infinite radius.
	maker.initRandomTimeAndFade();
	maker.update(0.04);
	recording->rec->Clear();
	maker.draw(window.get());
	EXPECT_TRUE(recording->draws().empty());
}

TEST_F(WaveMakerTest, NewWaveDrawsItsTimingsInTheirRanges)
{
	WaveMakerElement maker(wave1());
	maker.setPos(Vector2d(100, 100));
	maker.setEmitRadius(10);
	for (int i = 0; i < 200; ++i) {
		maker.setUpNewWave();
		ASSERT_GE(maker.getDrawerIndex(), 0);
		ASSERT_LT(maker.getDrawerIndex(), 3);
		ASSERT_GE(maker.getWaveSpeed(), 20);
		ASSERT_LE(maker.getWaveSpeed(), 25);
		// The four times are points on the wave's own clock, not lengths, so each phase is a
		// difference. With fade-in at 0.4 and full visibility at 1.0, the fade takes 0.6 s.
		double const fadeIn = maker.getFadeInTime();
		double const full = maker.getFullVisibleTime() - fadeIn;
		double const hold = maker.getFadeOutTime() - maker.getFullVisibleTime();
		double const fadeOut = maker.getFullFadedTime() - maker.getFadeOutTime();
		ASSERT_TRUE(fadeIn >= 0.1 && fadeIn <= 1.0) << fadeIn;
		ASSERT_TRUE(full >= 0.5 && full <= 0.8) << full;
		ASSERT_TRUE(hold >= 0.01 && hold <= 0.1) << hold;
		ASSERT_TRUE(fadeOut >= 0.5 && fadeOut <= 0.8) << fadeOut;
		EXPECT_EQ(maker.getTime(), 0);
		// On the emit circle.
		Vector2d const d = maker.getWavePos() - maker.getPos();
		ASSERT_NEAR(std::sqrt(d.x * d.x + d.y * d.y), 10, 1e-9);
	}
}

TEST_F(WaveMakerTest, WaveWaitsFadesInDriftsHoldsFadesOutAndStartsAgain)
{
	struct Case {
		double direction;
		Vector2d step; // per second at speed 1
	};
	// Degrees run counter-clockwise while screen y grows downwards, so the step is (cos, -sin): 90
	// moves up, 270 down.
	Case const cases[] = {{270, {0, 1}}, {90, {0, -1}}, {0, {1, 0}}, {180, {-1, 0}}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.direction);
		WaveMakerElement maker(wave1());
		maker.setPos(Vector2d(500, 500));
		maker.setEmitDirection(c.direction);
		// The first update starts the first wave.
		maker.update(0.0);
		double const fadeIn = maker.getFadeInTime();
		double const fullVisible = maker.getFullVisibleTime();
		double const fadeOut = maker.getFadeOutTime();
		double const fullFaded = maker.getFullFadedTime();
		double const speed = maker.getWaveSpeed();
		Vector2d const start = maker.getWavePos();

		// Invisible and still before the fade-in time, on the toolkit's frame time.
		advance(fadeIn * 0.5);
		maker.update();
		EXPECT_NEAR(maker.getTime(), fadeIn * 0.5, 1e-9);
		EXPECT_EQ(maker.getAlpha(), 0);
		EXPECT_EQ(maker.getWavePos(), start);

		// Half-way through the fade-in: half visible, drifting at its speed since then.
		double const mid = (fadeIn + fullVisible) / 2;
		maker.update(mid - maker.getTime());
		EXPECT_NEAR(maker.getAlpha(), 0.5, 1e-9);
		Vector2d const moved = maker.getWavePos() - start;
		// The update that crosses the fade-in time drifts for its whole length, not just the part
		// after it. With fade-in at 0.4 and full visibility at 1.0, it goes from 0.2 to 0.7 and
		// moves for 0.5 s, not 0.3 s.
		double const dt = mid - fadeIn * 0.5;
		EXPECT_NEAR(moved.x, c.step.x * speed * dt, 1e-6);
		EXPECT_NEAR(moved.y, c.step.y * speed * dt, 1e-6);

		maker.update((fullVisible + fadeOut) / 2 - maker.getTime());
		EXPECT_EQ(maker.getAlpha(), 1);
		maker.update(fadeOut + (fullFaded - fadeOut) * 0.25 - maker.getTime());
		EXPECT_NEAR(maker.getAlpha(), 0.75, 1e-9);

		// At the end a new wave starts at once, invisible.
		maker.update(fullFaded - maker.getTime() + 0.001);
		// The extra 0.001 s is dropped, not carried into the new wave.
		EXPECT_EQ(maker.getTime(), 0);
		EXPECT_EQ(maker.getAlpha(), 0);
		// A different fade-in time shows that the timings were drawn afresh and the old wave was
		// not just rewound.
		EXPECT_NE(maker.getFadeInTime(), fadeIn);
	}
}

TEST_F(WaveMakerTest, WavesOfAShoreStartOutOfStep)
{
	advance(0.02);
	WaveMakerElement a(wave1()), b(wave1());
	a.initRandomTimeAndFade();
	b.initRandomTimeAndFade();
	EXPECT_GE(a.getDrawerIndex(), 0);
	EXPECT_GT(a.getTime(), 0);
	EXPECT_NE(a.getTime(), b.getTime());
	EXPECT_LE(a.getTime(), a.getFullFadedTime());
	EXPECT_TRUE(a.ignoreFreeze());
}

TEST_F(WaveMakerTest, DebugViewShowsTheEmitCircleAndDirection)
{
	WaveMakerElement maker(wave1()); // no wave yet: only the debug view draws
	maker.setPos(Vector2d(100, 100));
	maker.setEmitRadius(10.9);
	struct Case {
		double direction;
		double x1, y1, x2, y2; // what the circle and the 70-pixel line cover
	};
	// The line starts at the centre (100, 100). At 225 degrees its 70 pixels reach 49.5 left and
	// 49.5 down, giving 50.5 and 149.5; the circle sets the other two sides.
	Case const cases[] = {{0, 90, 90, 170, 110}, {90, 90, 30, 110, 110}, {225, 50.5, 90, 110, 149.5}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.direction);
		maker.setEmitDirection(c.direction);
		DebugOverlays::instance()->setShowWaveMaker(false);
		recording->rec->Clear();
		maker.draw(window.get());
		EXPECT_TRUE(recording->draws().empty());
		DebugOverlays::instance()->setShowWaveMaker(true);
		recording->rec->Clear();
		maker.draw(window.get());
		// The bounds start inside out, so if nothing is drawn they stay at 1e9 and the checks
		// fail.
		double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
		for (auto const& d : recording->draws())
			for (auto const& v : d.mVertices) {
				x1 = std::min(x1, double(v.mPos.x));
				y1 = std::min(y1, double(v.mPos.y));
				x2 = std::max(x2, double(v.mPos.x));
				y2 = std::max(y2, double(v.mPos.y));
			}
		EXPECT_NEAR(x1, c.x1, 1.5);
		EXPECT_NEAR(y1, c.y1, 1.5);
		EXPECT_NEAR(x2, c.x2, 1.5);
		EXPECT_NEAR(y2, c.y2, 1.5);
	}
}

TEST_F(WaveMakerTest, WaveIsDrawnTurnedTranslucentAtItsPosition)
{
	// A type of one look, a fixed 40 x 40 picture.
	OvGUI::ImageMapCellPair picture(OvGUI::ImageMaps::instance()->get("tiles"), 0);
	// Declared after the picture its drawer points to, so the type is destroyed first.
	WaveMakerType type;
	auto drawer = new WaveMakerDrawer();
	drawer->setImage(&picture);
	type.addDrawer(drawer);

	struct Case {
		double direction;
		double angle;
	};
	// The picture is turned by direction minus 90, brought into 0 to 360: 45 gives -45, thus 315,
	// and 450 gives 360, thus 0.
	Case const cases[] = {{270, 180}, {90, 0}, {45, 315}, {450, 0}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.direction);
		recording->rec->Clear();
		type.draw(window.get(), 0, Vector2d(120, 80), c.direction, 0.5);
		auto q = quads();
		ASSERT_EQ(q.size(), 1u);
		EXPECT_NEAR(q[0].cx, 120, 1e-3);
		EXPECT_NEAR(q[0].cy, 80, 1e-3);
		// The wave's own alpha is scaled by 0.35, so at 0.5 the vertex alpha is about 45 of 255,
		// and a fully visible wave stays translucent.
		EXPECT_NEAR(q[0].alpha, 0.35 * 0.5 * 255, 1.5);
		// The picture's x axis points along the angle (counter-clockwise on screen).
		double const want = c.angle > 180 ? c.angle - 360 : c.angle;
		// The measured angle is signed, so 315 is compared as -45, while 180 stays as it is.
		EXPECT_NEAR(q[0].xAngle, want, 1e-3);
		EXPECT_NEAR(q[0].width, 40, 1e-3);
	}
	// An index that names no look draws nothing.
	recording->rec->Clear();
	// The type has one look, at index 0, so 1 is the first index past the end.
	type.draw(window.get(), 1, Vector2d(0, 0), 0, 1);
	EXPECT_TRUE(quads().empty());
}

} // namespace
