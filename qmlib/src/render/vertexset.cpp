#include "render/vertexset.h"

#include <cmath>
#include <cstring>

TVertexSet::TVertexSet(TTransformedLitVert* vertices, uint32_t count)
	: mData(std::make_unique<TData>(TData{kTransformedLit, vertices, count}))
{
}

TVertexSet::TVertexSet(TPreScaledTransformedLitVert* vertices, uint32_t count)
	: mData(std::make_unique<TData>(TData{kPreScaledTransformedLit, vertices, count}))
{
}

TVertexSet::~TVertexSet() = default;

namespace {

// Truncated towards zero; values outside the int range saturate and NaN gives 0, so that no
// float-to-int conversion is undefined.
int32_t TruncSaturate(float v)
{
	if (std::isnan(v))
		return 0;
	if (v >= 2147483647.0f)
		return INT32_MAX;
	if (v <= -2147483648.0f)
		return INT32_MIN;
	return int32_t(v);
}

// The low 8 bits of the channel times 255, as the packed colour has always been made.
uint8_t ChannelByte(float channel)
{
	return uint8_t(uint32_t(TruncSaturate(channel * 255.0f)) & 0xffu);
}

} // namespace

void CreateVertsFromRect(TVec2 const& position, TTransformedLitVert* out, TVec2* corners,
                         TVec2 const* uv, TMat3 const& m, float alpha, TColor const& color)
{
	std::memset(static_cast<void*>(out), 0, 4 * sizeof(TTransformedLitVert));
	int32_t a = TruncSaturate(alpha * 255.0f);
	a = a < 0 ? 0 : (a > 255 ? 255 : a);
	// Which of the two texture coordinates gives u and which gives v, per corner.
	static constexpr int kUVIndex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
	for (int i = 0; i < 4; ++i) {
		corners[i] = corners[i] * m;
		TTransformedLitVert& v = out[i];
		v.mDiffuse = TColor32(ChannelByte(color.r), ChannelByte(color.g), ChannelByte(color.b),
		                      uint8_t(a));
		v.mSpecular = TColor32(0, 0, 0, 255);
		v.mPos = TVec3(corners[i] + position, 0.1f);
		v.mRhw = 0.5f;
		v.mUV = TVec2(uv[kUVIndex[i][0]].x, uv[kUVIndex[i][1]].y);
	}
}
