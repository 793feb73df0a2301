/*
 * Checks the debug drawing of polygon sets and circles by counting the draw calls that reach a
 * recording renderer. The fixture opens the recording before each test and closes it after, and
 * clearing the record between draws keeps the counts apart.
 */
#include <gtest/gtest.h>

#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "placer_testutil.h"
#include "toolkit/core/recording_testutil.h"
#include "toolkit/geometry/circle.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/window.h"

using namespace OvGUI;
using Rec = TRecordingRenderer;

namespace {

// Debug outlines through the recording renderer, inside one open 2D bracket.
class GeometryDrawTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ConvexPolygon::setFrameClock(&tktest::NoFrameClock);
		rec = tktest::OpenRecording();
	}
	void TearDown() override
	{
		tktest::CloseRecording();
		// Drops the shared instance, so no drawing state passes to the next test.
		Shapes::deleteInstance();
		ConvexPolygon::setFrameClock(nullptr);
	}

	// Counts calls, not vertices, since the last Clear.
	size_t draws() const { return rec->GetRecords(Rec::kDrawVertices).size(); }

	TRecordingRenderer* rec = nullptr;
};

TEST_F(GeometryDrawTest, PolygonOutlineFillAndVertices)
{
	Window w;
	tktest::TestPlacer placer;
	ConvexPolygons set;
	auto* square = new ConvexPolygon();
	square->createRect(0, 0, 10, 10);
	set.add(square);
	set.add(new ConvexPolygon()); // no points: draws nothing

	set.draw(&placer, &w, false, 1, 0, 0, 1);
	size_t outline = draws(); // four edges and four vertices
	EXPECT_GT(outline, 0u);
	rec->Clear();
	set.draw(&placer, &w, true, 1, 0, 0, 1);
	EXPECT_GT(draws(), outline); // plus the fan of two triangles
	rec->Clear();
	ConvexPolygon empty;
	empty.setElement(&placer);
	empty.draw(&w, true, 1, 1, 1, 1);
	EXPECT_EQ(draws(), 0u);
	// Without a window the call must simply return.
	empty.draw(nullptr, true, 1, 1, 1, 1);
}

TEST_F(GeometryDrawTest, CircleDrawsAtItsAbsolutePosition)
{
	Window w;
	Circle c(Vector2d(0, 0), 5);
	c.setWorldPos(Vector2d(3, 4));
	// Comes after setWorldPos, since the circle is drawn at its computed absolute position.
	c.computeAbs();
	c.draw(&w, true, 1, 1, 1, 1);
	EXPECT_GT(draws(), 0u);
	rec->Clear();
	c.draw(nullptr, true, 1, 1, 1, 1);
	EXPECT_EQ(draws(), 0u);
}

} // namespace
