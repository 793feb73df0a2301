#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "toolkit/geometry/path.h"
#include "toolkit/geometry/spline.h"
#include "toolkit/geometry/splinepoint.h"

#include "toolkit/core/recording_testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using OvGUI::Path;
using OvGUI::SplinePair;
using OvGUI::Vector2d;
using Rec = TRecordingRenderer;

namespace {

SplinePair Pair(double sx, double sy, double ex, double ey, double shx, double shy, double ehx,
	double ehy)
{
	SplinePair p;
	p.startX = sx;
	p.startY = sy;
	p.endX = ex;
	p.endY = ey;
	p.startHandleX = shx;
	p.startHandleY = shy;
	p.endHandleX = ehx;
	p.endHandleY = ehy;
	return p;
}

double Dist(Vector2d a, Vector2d b)
{
	return (a - b).getR();
}

std::vector<double> Intervals(Path const& path)
{
	std::vector<double> out;
	auto const& p = path.getPoints();
	for (size_t i = 1; i < p.size(); ++i)
		out.push_back(Dist(p[i - 1], p[i]));
	return out;
}

TEST(SplineTest, CubicBezierPoints)
{
	struct Case {
		double t;
		double x;
		double y;
	};
	// Start (0, 0), control points (10, 20) and (30, 40), end (60, 0).
	for (Case c : {Case{0.0, 0.0, 0.0}, Case{1.0, 60.0, 0.0},
			 Case{0.5, (0 + 3 * 10 + 3 * 30 + 60) / 8.0, (0 + 3 * 20 + 3 * 40 + 0) / 8.0},
			 // Not clamped: the polynomial goes on beyond the ends.
			 Case{2.0, -1.0 * 0 + 3 * 10 * 2 - 3 * 30 * 4 + 60 * 8, 3 * 20 * 2 - 3 * 40 * 4}}) {
		OvGUI::SplinePoint out;
		OvGUI::Spline().getPoint(&out, 0, 0, 60, 0, 10, 20, 30, 40, c.t);
		EXPECT_NEAR(out.x, c.x, 1e-9) << c.t;
		EXPECT_NEAR(out.y, c.y, 1e-9) << c.t;
	}
	OvGUI::Spline().getPoint(nullptr, 0, 0, 1, 1, 0, 0, 0, 0, 0.5); // no write, no crash
}

TEST(PathTest, CurveParameterRunsOverTheSegmentsAndClampsAtTheEnds)
{
	Path path;
	EXPECT_EQ(path.getPoint(0.5), Vector2d(0, 0)) << "no segments";
	// Two straight, evenly paced segments: (0,0)-(30,0), then (30,0)-(30,60).
	path.addPair(Pair(0, 0, 30, 0, 10, 0, -10, 0));
	path.addPair(Pair(30, 0, 30, 60, 0, 20, 0, -20));
	struct Case {
		double t;
		double x;
		double y;
	};
	for (Case c : {Case{0.0, 0, 0}, Case{0.5, 15, 0}, Case{1.0, 30, 0}, Case{1.5, 30, 30},
			 Case{2.0, 30, 60}, Case{7.0, 30, 60}, Case{-1.0, 0, 0}}) {
		Vector2d p = path.getPoint(c.t);
		EXPECT_NEAR(p.x, c.x, 1e-9) << c.t;
		EXPECT_NEAR(p.y, c.y, 1e-9) << c.t;
	}
}

TEST(PathTest, EvenSegmentResamplesEveryThreePixels)
{
	// Each step lands between 3.0 and 3.01 pixels on, so the plain samples creep ahead by up
	// to about 0.011 pixels before the end smoothing re-spaces the last ones.
	Path path;
	path.addPair(Pair(0, 0, 30, 0, 10, 0, -10, 0));
	path.segmentPath();
	auto const& p = path.getPoints();
	ASSERT_EQ(p.size(), 11u);
	for (size_t i = 0; i < p.size(); ++i) {
		EXPECT_NEAR(p[i].x, 3.0 * static_cast<double>(i), 0.012) << i;
		EXPECT_NEAR(p[i].y, 0.0, 1e-9) << i;
	}
	// Resampling again gives the same points, not more.
	path.segmentPath();
	EXPECT_EQ(path.getPoints().size(), 11u);
}

TEST(PathTest, EndSmoothingReSpacesTheLastFiveIntervals)
{
	// Zero handles: slow at both ends, so the plain samples would end in a short stub.
	Path path;
	path.addPair(Pair(0, 0, 30, 0, 0, 0, 0, 0));
	path.segmentPath();
	std::vector<double> d = Intervals(path);
	ASSERT_GE(d.size(), 6u);
	for (size_t i = 0; i + 5 < d.size(); ++i) {
		EXPECT_GE(d[i], 3.0 - 1e-9) << i;
		EXPECT_LE(d[i], 3.01 + 1e-9) << i;
	}
	std::vector<double> tail(d.end() - 5, d.end());
	std::vector<double> expected{4.4, 4.1, 3.4, 2.3, 0.8};
	for (size_t i = 0; i < 5; ++i)
		EXPECT_NEAR(tail[i], expected[i], 0.1) << i;
	EXPECT_EQ(path.getPoints().back(), Vector2d(30, 0));
}

TEST(PathTest, ShortAndEmptyPathsResampleSafely)
{
	struct Case {
		char const* what;
		std::vector<SplinePair> pairs;
		size_t points;
	};
	// Fewer than five steps leave nothing to re-space; the samples are the plain ones.
	for (Case const& c : {Case{"empty", {}, 0},
			 Case{"9 px", {Pair(0, 0, 9, 0, 3, 0, -3, 0)}, 4},
			 Case{"a point", {Pair(5, 5, 5, 5, 0, 0, 0, 0)}, 2}}) {
		Path path;
		for (SplinePair const& s : c.pairs)
			path.addPair(s);
		path.segmentPath();
		ASSERT_EQ(path.getPoints().size(), c.points) << c.what;
		if (c.points > 0) {
			EXPECT_EQ(path.getPoints().front(), path.getPoint(0)) << c.what;
			EXPECT_NEAR(Dist(path.getPoints().back(),
							path.getPoint(static_cast<double>(c.pairs.size()))),
				0.0, 1e-6)
				<< c.what;
		}
	}
}

TEST(PathTest, HugePathIsSampledWithinTheLimit)
{
	// A ring round a square 65,536 pixels a side would take some 87,000 samples at 3 pixels;
	// the spacing widens instead, evenly, and the ends stay where they are.
	Path path;
	double const c[4][2] = {{-32768, -32768}, {-32768, 32768}, {32768, 32768}, {32768, -32768}};
	for (int k = 0; k < 4; ++k) {
		double const* a = c[k];
		double const* b = c[(k + 1) % 4];
		path.addPair(Pair(a[0], a[1], b[0], b[1], 0, 0, 0, 0));
	}
	path.segmentPath();
	auto const& p = path.getPoints();
	ASSERT_GE(p.size(), size_t(Path::kMaxSamples) / 2);
	ASSERT_LE(p.size(), size_t(Path::kMaxSamples) + 1);
	EXPECT_EQ(p.front(), Vector2d(-32768, -32768));
	EXPECT_NEAR(Dist(p.back(), Vector2d(-32768, -32768)), 0.0, 1e-6);
	std::vector<double> d = Intervals(path);
	double const spacing = d.front();
	EXPECT_GT(spacing, Path::kSampleMin * 10);
	for (size_t i = 0; i + 5 < d.size(); ++i)
		ASSERT_NEAR(d[i], spacing, spacing * 0.01) << i;
}

TEST(PathTest, GetPosInterpolatesTheSamples)
{
	Path empty;
	EXPECT_EQ(empty.getPos(0.5), Vector2d(0, 0));
	empty.segmentPath();
	EXPECT_EQ(empty.getPos(1.0), Vector2d(0, 0));

	Path path;
	path.addPair(Pair(0, 0, 30, 0, 10, 0, -10, 0));
	path.segmentPath();
	auto const& p = path.getPoints();
	struct Case {
		double f;
		Vector2d expected;
	};
	for (Case c : {Case{0.0, p.front()}, Case{1.0, p.back()}, Case{1.7, p.back()},
			 Case{0.05, (p[0] + p[1]) * 0.5}, Case{0.5, p[5]}, Case{0.55, (p[5] + p[6]) * 0.5}}) {
		Vector2d got = path.getPos(c.f);
		EXPECT_NEAR(got.x, c.expected.x, 1e-9) << c.f;
		EXPECT_NEAR(got.y, c.expected.y, 1e-9) << c.f;
	}
}

// The ribbon through the recording renderer, inside one open 2D bracket.
class PathDrawTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		rec = tktest::OpenRecording();
		// A straight, evenly paced stroke 300 pixels long.
		path.addPair(Pair(100, 200, 400, 200, 100, 0, -100, 0));
		path.segmentPath();
	}
	void TearDown() override
	{
		tktest::CloseRecording();
	}

	static double Width(Rec::TRecord const& r, size_t step)
	{
		auto const& a = r.mVertices[2 * step].mPos;
		auto const& b = r.mVertices[2 * step + 1].mPos;
		return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
	}

	Rec* rec = nullptr;
	Path path;
};

TEST_F(PathDrawTest, FractionDecidesTheStepsDrawn)
{
	struct Case {
		double fraction;
		size_t vertices;
	};
	for (Case c : {Case{0.03, 0}, Case{0.0, 0}, Case{-1.0, 0}, Case{0.04, 4}, Case{0.5, 50},
			 Case{1.0, 100}}) {
		rec->Clear();
		path.drawScreenSinglePass(1, 1, 1, 1, c.fraction, 1.0, 0.0);
		auto draws = rec->GetRecords(Rec::kDrawVertices);
		if (c.vertices == 0) {
			EXPECT_TRUE(draws.empty()) << c.fraction;
			continue;
		}
		ASSERT_EQ(draws.size(), 1u) << c.fraction;
		EXPECT_EQ(draws[0].mVertices.size(), c.vertices) << c.fraction;
		EXPECT_EQ(draws[0].mValue, TRenderer::kTriangleStrip);
		EXPECT_EQ(draws[0].mBlend, TRenderer::kBlendNormal);
		EXPECT_EQ(draws[0].mTexture, nullptr);
	}
}

TEST_F(PathDrawTest, RibbonTapersAtBothEndsOfTheWholePath)
{
	path.drawScreenSinglePass(1, 1, 1, 1, 1.0, 1.0, 0.0);
	auto draws = rec->GetRecords(Rec::kDrawVertices);
	ASSERT_EQ(draws.size(), 1u);
	Rec::TRecord const& r = draws[0];
	ASSERT_EQ(r.mVertices.size(), 100u);
	std::vector<double> expected(50, 7.0);
	expected[0] = 7.0 * 0.2;
	expected[1] = 7.0 * (0.8 / 3 + 0.2);
	expected[2] = 7.0 * (0.8 * 2 / 3 + 0.2);
	for (int i = 45; i < 50; ++i)
		expected[static_cast<size_t>(i)] = 7.0 * ((49 - i) / 5.0 * 0.8 + 0.2);
	for (size_t i = 0; i < 50; ++i) {
		EXPECT_NEAR(Width(r, i), expected[i], 1e-3) << i;
		// Centred on the path, the first vertex of each pair above it.
		Vector2d p = path.getPos(static_cast<double>(i) * 0.02);
		EXPECT_NEAR((r.mVertices[2 * i].mPos.y + r.mVertices[2 * i + 1].mPos.y) / 2.0, p.y, 1e-3);
		EXPECT_LT(r.mVertices[2 * i].mPos.y, r.mVertices[2 * i + 1].mPos.y) << i;
	}
	// The tapers belong to the whole path: half of it is full width at its drawn end.
	rec->Clear();
	path.drawScreenSinglePass(1, 1, 1, 1, 0.5, 1.0, 0.0);
	EXPECT_NEAR(Width(rec->GetRecords(Rec::kDrawVertices)[0], 24), 7.0, 1e-3);
}

TEST_F(PathDrawTest, MitredJointsKeepTheRibbonOnOneSideThroughBends)
{
	// An S: a left bend and then a right bend; a wrongly chosen joint side twists the strip.
	Path s;
	s.addPair(Pair(100, 300, 250, 150, 80, 0, -60, 60));
	s.addPair(Pair(250, 150, 400, 300, 60, -60, -80, 0));
	s.segmentPath();
	s.drawScreenSinglePass(1, 1, 1, 1, 1.0, 1.0, 0.0);
	auto draws = rec->GetRecords(Rec::kDrawVertices);
	ASSERT_EQ(draws.size(), 1u);
	auto const& v = draws[0].mVertices;
	ASSERT_EQ(v.size(), 100u);
	for (size_t i = 1; i + 1 < 50; ++i) {
		double f = static_cast<double>(i) * 0.02;
		Vector2d d = s.getPos(f + 0.02) - s.getPos(f - 0.02);
		Vector2d ab(double(v[2 * i].mPos.x) - v[2 * i + 1].mPos.x,
			double(v[2 * i].mPos.y) - v[2 * i + 1].mPos.y);
		// The first vertex of each pair lies to the left of the direction of travel.
		EXPECT_GT(ab.x * d.y - ab.y * d.x, 0.0) << i;
		// A mitre is never narrower than the ribbon and, on gentle bends, not much wider.
		if (i >= 3 && i <= 44) {
			EXPECT_GE(ab.getR(), 7.0 - 1e-3) << i;
			EXPECT_LE(ab.getR(), 7.5) << i;
		}
	}
}

TEST_F(PathDrawTest, ColoursAreClampedToBytes)
{
	struct Case {
		float r, g, b, a;
		double opacity;
		TColor32 expected;
	};
	for (Case c : {Case{0.5f, 1.5f, -1.0f, 1.0f, 0.5, TColor32(127, 255, 0, 127)},
			 Case{1.0f, 0.0f, 0.25f, 2.0f, 1.0, TColor32(255, 0, 63, 255)},
			 Case{2.0f, 2.0f, 2.0f, 1.0f, -1.0, TColor32(255, 255, 255, 0)}}) {
		rec->Clear();
		path.drawScreenSinglePass(c.r, c.g, c.b, c.a, 1.0, c.opacity, 0.0);
		auto draws = rec->GetRecords(Rec::kDrawVertices);
		ASSERT_EQ(draws.size(), 1u);
		for (auto const& v : draws[0].mVertices)
			ASSERT_EQ(v.mDiffuse, c.expected) << c.r << " " << c.g << " " << c.b;
	}
}

TEST_F(PathDrawTest, TwoPassesSoftenTheEdges)
{
	path.drawScreen(1, 1, 1, 1, 1.0, 1.0);
	auto draws = rec->GetRecords(Rec::kDrawVertices);
	ASSERT_EQ(draws.size(), 2u);
	EXPECT_NEAR(Width(draws[0], 20), 7.75, 1e-3);
	EXPECT_EQ(draws[0].mVertices[0].mDiffuse.Alpha(), static_cast<uint8_t>(0.45 * 255));
	EXPECT_NEAR(Width(draws[1], 20), 7.0, 1e-3);
	EXPECT_EQ(draws[1].mVertices[0].mDiffuse.Alpha(), static_cast<uint8_t>(0.8 * 255));
}

} // namespace
