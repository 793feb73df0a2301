/*
 * Checks that a vertex set is a view (kind, count and pointer) over an array the caller owns, and
 * that CreateVertsFromRect turns four corners, two texture points, a matrix, an alpha and a colour
 * into four lit vertices. The rectangle tests compare the output with values worked out by hand,
 * apart from the rotation test, which multiplies the saved corners by the same matrix. The corner
 * array is both input and output of that call, so a test that needs the old corners must copy them
 * first.
 */
#include "render/vertexset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(VertexSetTest, RecordsKindAndCountAndLeavesTheArrayToTheCaller)
{
	TTransformedLitVert lit[3];
	lit[1].mPos = TVec3(1, 2, 3);
	{
		TVertexSet set(lit, 3);
		EXPECT_EQ(set.GetKind(), TVertexSet::kTransformedLit);
		EXPECT_EQ(set.GetKind(), 2);
		EXPECT_EQ(set.GetCount(), 3u);
		EXPECT_EQ(set.GetVertices(), lit);
		set.SetCount(2);
		EXPECT_EQ(set.GetCount(), 2u);
	}
	// The set has gone out of scope by now, so this also shows that destroying it left the
	// caller's elements alone.
	EXPECT_EQ(lit[1].mPos, TVec3(1, 2, 3));

	TPreScaledTransformedLitVert scaled[4];
	TVertexSet prescaled(scaled, 4);
	EXPECT_EQ(prescaled.GetKind(), 3);
	EXPECT_EQ(prescaled.GetCount(), 4u);
}

TEST(VertexSetTest, DefaultVertexIsZero)
{
	TTransformedLitVert v;
	EXPECT_EQ(v.mPos, TVec3());
	EXPECT_EQ(v.mDiffuse, TColor32());
	EXPECT_EQ(v.mSpecular, TColor32());
	EXPECT_EQ(v.mUV, TVec2());
	// The back end reads the colour at byte 16 and the texture coordinate at byte 24.
	EXPECT_EQ(offsetof(TTransformedLitVert, mDiffuse), 16u);
	EXPECT_EQ(offsetof(TTransformedLitVert, mUV), 24u);
}

TEST(CreateVertsFromRectTest, AlphaIsScaledTruncatedAndClamped)
{
	struct Case {
		float alpha;
		uint8_t expected;
	};
	// Alpha is scaled by 255 and truncated: 0.5 gives 127.5 and so 127, not 128. 1.5 and -0.2 are
	// clamped to 255 and 0. NaN fails every ordered comparison, so it needs a clamp that still
	// sends it to 0 before the conversion to an integer.
	for (Case c : {Case{1.5f, 255}, Case{-0.2f, 0}, Case{0.5f, 127}, Case{1.0f, 255}, Case{0.0f, 0},
	               Case{NAN, 0}}) {
		TTransformedLitVert out[4];
		TVec2 corners[4] = {TVec2(0, 0), TVec2(1, 0), TVec2(1, 1), TVec2(0, 1)};
		TVec2 uv[2] = {TVec2(0, 0), TVec2(1, 1)};
		CreateVertsFromRect(TVec2(), out, corners, uv, TMat3(), c.alpha, TColor(1.0f, 0.5f, 0.0f, 1.0f));
		for (TTransformedLitVert const& v : out) {
			EXPECT_EQ(v.mDiffuse.Alpha(), c.expected) << "alpha " << c.alpha;
			EXPECT_EQ(v.mDiffuse.Red(), 255);
			EXPECT_EQ(v.mDiffuse.Green(), 127);
			EXPECT_EQ(v.mDiffuse.Blue(), 0);
			EXPECT_EQ(v.mSpecular, TColor32(0, 0, 0, 255));
		}
	}
}

TEST(CreateVertsFromRectTest, PositionsDepthAndTextureCornersWithIdentity)
{
	TTransformedLitVert out[4];
	TVec2 corners[4] = {TVec2(0, 0), TVec2(4, 0), TVec2(4, 2), TVec2(0, 2)};
	TVec2 uv[2] = {TVec2(0.25f, 0.125f), TVec2(0.75f, 0.5f)};
	CreateVertsFromRect(TVec2(10, 20), out, corners, uv, TMat3(), 1.0f, TColor(0, 0, 0, 1));
	TVec3 const positions[4] = {TVec3(10, 20, 0.1f), TVec3(14, 20, 0.1f), TVec3(14, 22, 0.1f),
	                            TVec3(10, 22, 0.1f)};
	// The two texture points are opposite corners; the vertices combine them in the order (u0,
	// v0), (u1, v0), (u1, v1), (u0, v1).
	TVec2 const uvs[4] = {TVec2(0.25f, 0.125f), TVec2(0.75f, 0.125f), TVec2(0.75f, 0.5f),
	                      TVec2(0.25f, 0.5f)};
	for (int i = 0; i < 4; ++i) {
		EXPECT_EQ(out[i].mPos, positions[i]) << i;
		EXPECT_EQ(out[i].mRhw, 0.5f) << i;
		EXPECT_EQ(out[i].mUV, uvs[i]) << i;
	}
	// The caller's corners went through the identity unchanged.
	EXPECT_EQ(corners[2], TVec2(4, 2));
}

TEST(CreateVertsFromRectTest, RotatedCornersAreWrittenBack)
{
	TMat3 m;
	m.Rotate(std::numbers::pi_v<float> / 2.0f);
	TTransformedLitVert out[4];
	TVec2 corners[4] = {TVec2(0, 0), TVec2(4, 0), TVec2(4, 2), TVec2(0, 2)};
	TVec2 const original[4] = {corners[0], corners[1], corners[2], corners[3]};
	TVec2 uv[2] = {TVec2(0, 0), TVec2(1, 1)};
	CreateVertsFromRect(TVec2(100, 100), out, corners, uv, m, 1.0f, TColor(1, 1, 1, 1));
	for (int i = 0; i < 4; ++i) {
		TVec2 expected = original[i] * m;
		EXPECT_NEAR(corners[i].x, expected.x, 1e-5f) << i;
		EXPECT_NEAR(corners[i].y, expected.y, 1e-5f) << i;
		// The offset is added after the rotation and to the vertices alone; corners holds the
		// rotated point without the 100. The tolerance is wider here because floats near 100 lie
		// about 8e-6 apart.
		EXPECT_NEAR(out[i].mPos.x, expected.x + 100.0f, 1e-4f) << i;
		EXPECT_NEAR(out[i].mPos.y, expected.y + 100.0f, 1e-4f) << i;
	}
	// A quarter turn moves (4, 0) off the x axis.
	EXPECT_NEAR(std::fabs(corners[1].y), 4.0f, 1e-5f);
}

} // namespace
