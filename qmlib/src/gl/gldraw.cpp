// The drawing half of the OpenGL back end: vertex sets, fills, render targets and the end of
// a frame.
#include "app/platform.h"
#include "render/vertexset.h"
#include "gl/gldisplayhandler.h"
#include "gl/glinclude.h"
#include "gl/glsurface.h"
#include "base/debug.h"
#include "platform/platformdata.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// Vertex arrays are read in place: both vertex kinds share TTransformedLitVert's layout.
constexpr GLsizei kVertexStride = sizeof(TTransformedLitVert);

// Points at the colour of the first vertex only. The next one lies a whole vertex further on, so
// readers must step by kVertexStride, as MakeColorArray does when given that stride.
TColor32 const* DiffuseColors(uint8_t const* vertices)
{
	return reinterpret_cast<TColor32 const*>(vertices + offsetof(TTransformedLitVert, mDiffuse));
}

GLenum Primitive(TRenderer::EDrawType type)
{
	switch (type) {
	case TRenderer::kLineList: return GL_LINES;
	case TRenderer::kLineStrip: return GL_LINE_STRIP;
	case TRenderer::kTriangleList: return GL_TRIANGLES;
	case TRenderer::kTriangleStrip: return GL_TRIANGLE_STRIP;
	case TRenderer::kTriangleFan: return GL_TRIANGLE_FAN;
	default: return GL_POINTS;
	}
}

// Zero stands for an unknown mode. None of the three OpenGL constants is zero, so
// ApplyTextureMapMode can test the result and leave the texture's setting as it is.
GLint WrapMode(int32_t mode)
{
	switch (mode) {
	case 0: return GL_CLAMP_TO_EDGE;
	case 1: return GL_REPEAT;
	case 2: return GL_MIRRORED_REPEAT;
	default: return 0;
	}
}

// Negative for an inverted rectangle, which is why LoadOrtho tests for <= 0 and not just for zero.
int32_t Width(TRect const& r)
{
	return r.right - r.left;
}

int32_t Height(TRect const& r)
{
	return r.bottom - r.top;
}

} // namespace

// Both tests are needed: EndRenderTarget drops the surface but leaves mRenderTargetMode at its
// last value, so the mode alone would still report an alpha-only pass after it has ended.
bool TGLDisplayHandler::AlphaOnlyPass() const
{
	return mRenderTarget && mRenderTargetMode == TRenderer::kTargetAlphaOnly;
}

// Turns the stored mBlendMode into OpenGL state just before a draw, since SetBlendMode only
// records the number. An unknown mode leaves the blending of the previous draw in force.
void TGLDisplayHandler::ApplyBlendMode()
{
	bool alphaOnly = AlphaOnlyPass();
	switch (mBlendMode) {
	case TRenderer::kBlendNormal:
		glEnable(GL_BLEND);
		// In an alpha-only pass the combiner gives every fragment alpha 1, so the usual
		// destination factor would be 0 and wipe out earlier coverage. With GL_ONE the layers add
		// up: 0.5 followed by 0.25 leaves 0.75, and sums above 1 are clamped.
		glBlendFunc(GL_SRC_ALPHA, alphaOnly ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
		break;
	case TRenderer::kBlendOpaque: glDisable(GL_BLEND); break;
	case TRenderer::kBlendAdditive:
		glEnable(GL_BLEND);
		glBlendFunc(GL_SRC_ALPHA, GL_ONE);
		break;
	case TRenderer::kBlendSubtractive:
		glEnable(GL_BLEND);
		// Normally the destination is scaled by one minus the source colour: white turns it black,
		// black leaves it alone. In an alpha-only pass the coverage is simply added, as in the
		// other accumulating modes.
		if (alphaOnly)
			glBlendFunc(GL_ONE, GL_ONE);
		else
			glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
		break;
	case TRenderer::kBlendMultiply:
		glEnable(GL_BLEND);
		glBlendFunc(GL_ZERO, GL_SRC_COLOR);
		break;
	default: break;
	}
}

// Filters belong to the texture object, so the texture must be bound before this call. mipMaps
// must be true only for a texture that has its mipmap levels, because a mipmap filter on one
// without them makes it incomplete and it is not sampled. A filter mode other than 0 or 1 changes
// nothing.
void TGLDisplayHandler::ApplyFilteringMode(bool magnifyLinear, bool mipMaps)
{
	if (mFilterMode == 1) {
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
		                mipMaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnifyLinear ? GL_LINEAR : GL_NEAREST);
	} else if (mFilterMode == 0) {
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
		                mipMaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	}
}

// Works on the bound texture, like ApplyFilteringMode. The two directions are independent, so an
// unknown mode in one does not stop the other from being set.
void TGLDisplayHandler::ApplyTextureMapMode()
{
	if (GLint s = WrapMode(mWrapU))
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, s);
	if (GLint t = WrapMode(mWrapV))
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, t);
}

// The environment is lasting state of the texture unit: BeginRenderTarget switches to it for an
// alpha-only target and EndRenderTarget goes back to modulation. While it is active the RGB of the
// texture and of the vertices has no effect.
void TGLDisplayHandler::SetAlphaOnlyEnvironment()
{
	// Colour = vertex alpha x texture alpha, alpha = 1: coverage accumulates as grey.
	GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
	glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
	// This is the constant that the alpha stage reads through GL_CONSTANT, so its alpha of 1
	// becomes the alpha of every fragment.
	glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
	glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
	glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
	glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_ALPHA);
	glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
	glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_ALPHA);
	glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
	glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_CONSTANT);
	glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
}

void TGLDisplayHandler::SetModulateEnvironment()
{
	glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// Made at first use and kept in mWhiteTexture. The texture is left bound only by the call that
// creates it, so callers bind the returned name themselves.
uint32_t TGLDisplayHandler::WhiteTexture()
{
	// Untextured draws of the alpha-only pass go through the combiner too; an incomplete
	// texture would switch the unit off, so they sample one white texel instead.
	if (!mWhiteTexture) {
		uint32_t white = 0xffffffffu;
		glGenTextures(1, &mWhiteTexture);
		glBindTexture(GL_TEXTURE_2D, mWhiteTexture);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
		             &white);
	}
	return mWhiteTexture;
}

// Multiplies onto the current matrix, so the caller selects the projection matrix and loads the
// identity first. ox and oy are the coordinates that fall on the area's top-left corner. An empty
// area returns early, as glOrtho rejects equal bounds, and leaves the matrix as the caller set it.
void TGLDisplayHandler::LoadOrtho(TRect const& area, int32_t ox, int32_t oy)
{
	if (Width(area) <= 0 || Height(area) <= 0)
		return;
	double left = ox;
	double right = double(ox) + Width(area);
	double top = oy;
	double bottom = double(oy) + Height(area);
	// On the screen y grows downwards. For a render target top and bottom change places, which
	// gives the vertical mirroring that the copy in EndRenderTarget relies on.
	if (RenderTargetIsScreen())
		glOrtho(left, right, bottom, top, mOrthoNear, mOrthoFar);
	else
		glOrtho(left, right, top, bottom, mOrthoNear, mOrthoFar);
}

// Repacks the colours tightly into the byte order that glColorPointer expects, whatever the layout
// inside TColor32. The caller must keep the array alive until the draw call has returned.
std::unique_ptr<uint8_t[]> TGLDisplayHandler::MakeColorArray(TColor32 const* start,
                                                             uint32_t stride, uint32_t count)
{
	auto colors = std::make_unique<uint8_t[]>(size_t(count) * 4);
	// A stride of 26 becomes 24, for example. A stride below 4 becomes 0 and repeats the first
	// colour.
	uint32_t step = (stride / 4) * 4;
	auto const* bytes = reinterpret_cast<uint8_t const*>(start);
	for (uint32_t i = 0; i < count; ++i) {
		TColor32 c;
		std::memcpy(&c, bytes + size_t(i) * step, sizeof c);
		colors[size_t(i) * 4 + 0] = c.Red();
		colors[size_t(i) * 4 + 1] = c.Green();
		colors[size_t(i) * 4 + 2] = c.Blue();
		colors[size_t(i) * 4 + 3] = c.Alpha();
	}
	return colors;
}

namespace {

// The corner of the rectangle (x0, y0)-(x1, y1) a vertex sits on, as bit 0 for the right edge
// and bit 1 for the bottom one; -1 when it is not on a corner.
int32_t Corner(TVec3 const& p, float x0, float y0, float x1, float y1)
{
	// Exact comparison of floats works here because the bounds are the minimum and maximum of
	// these same vertices, so a corner vertex carries identical values.
	int32_t const right = p.x == x1 ? 1 : (p.x == x0 ? 0 : -1);
	int32_t const bottom = p.y == y1 ? 2 : (p.y == y0 ? 0 : -1);
	return right < 0 || bottom < 0 ? -1 : right | bottom;
}

// Whether the vertices cover exactly the rectangle of their corners: a fan of four going
// round it, or two triangles of three corners each that leave out opposite corners.
bool CoversItsRectangle(TRenderer::EDrawType type, TTransformedLitVert const* v,
                        uint32_t count, float x0, float y0, float x1, float y1)
{
	// Room for six, so the caller must have limited count to that; FillByClearing lets only 4 or 6
	// through.
	int32_t corners[6];
	for (uint32_t i = 0; i < count; ++i)
		if ((corners[i] = Corner(v[i].mPos, x0, y0, x1, y1)) < 0)
			return false;
	if (type == TRenderer::kTriangleFan && count == 4) {
		// Each step goes to a neighbouring corner (one coordinate changes), and all four differ.
		int32_t seen = 0;
		for (uint32_t i = 0; i < 4; ++i) {
			// Corners are numbered 0 top left, 1 top right, 2 bottom left, 3 bottom right. Going
			// round as 0, 1, 3, 2 gives steps 1, 2, 1, 2. A diagonal move such as 1 to 2 gives 3,
			// and a repeated corner gives 0; both are refused.
			int32_t const step = corners[i] ^ corners[(i + 1) % 4];
			if (step != 1 && step != 2)
				return false;
			seen |= 1 << corners[i];
		}
		// All four bits are needed, since a path such as 0, 1, 0, 1 has only valid steps yet
		// covers nothing.
		return seen == 15;
	}
	if (type == TRenderer::kTriangleList && count == 6) {
		int32_t left[2];
		for (int32_t t = 0; t < 2; ++t) {
			int32_t const seen = (1 << corners[3 * t]) | (1 << corners[3 * t + 1]) |
			                     (1 << corners[3 * t + 2]);
			// Three different corners: the one left out is the only bit not set.
			if (__builtin_popcount(unsigned(seen)) != 3)
				return false;
			// A triangle on corners 0, 1 and 2 gives seen = 7, so the bit left over is 8 and the
			// missing corner is 3.
			left[t] = __builtin_ctz(unsigned(~seen & 15));
		}
		// Opposite corners differ in both bits: 0 and 3, or 1 and 2. Any other pair would mean
		// that the triangles overlap and leave part of the rectangle bare.
		return (left[0] ^ left[1]) == 3;
	}
	return false;
}

} // namespace

bool TGLDisplayHandler::FillByClearing(TRenderer::EDrawType type, TVertexSet const& set)
{
	// Only where the vertices' pixels are the screen's pixels one to one, and nothing but the
	// colour decides what a pixel becomes: every covered pixel then takes the colour whole
	// (blended at full opacity, or not blended), which is what clearing it gives.
	if (!mFillByClearing || set.GetKind() != TVertexSet::kTransformedLit || mCurrentTexture ||
	    mRenderTarget ||
	    (mBlendMode != TRenderer::kBlendNormal && mBlendMode != TRenderer::kBlendOpaque) ||
	    mViewport.x != 0 || mViewport.y != 0 || mViewport.width != mWidth ||
	    mViewport.height != mHeight || mDisplayX != 0 || mDisplayY != 0 ||
	    glIsEnabled(GL_DEPTH_TEST) || glIsEnabled(GL_CULL_FACE) || glIsEnabled(GL_DEPTH_CLAMP))
		return false;
	uint32_t const count = set.GetCount();
	auto const* v = static_cast<TTransformedLitVert const*>(set.GetVertices());
	if (!v || (count != 4 && count != 6))
		return false;
	// Full opacity is required even with blending off, because the clear below writes alpha 1
	// while an ordinary draw would store the vertex's own alpha.
	TColor32 const color = v[0].mDiffuse;
	if (color.Alpha() != 255)
		return false;
	// Every vertex within the depth range of the projection, so none is cut away (the depth
	// itself is neither tested nor written).
	double const depth = double(mOrthoFar) - double(mOrthoNear);
	if (depth == 0.0)
		return false;
	// The same depth mapping that glOrtho builds in LoadOrtho. With the initial far -1 and near 1,
	// depth is -2, the scale is 1 and the shift 0, so z from -1 to 1 passes.
	double const zScale = -2.0 / depth;
	double const zShift = (double(mOrthoFar) + double(mOrthoNear)) / depth;
	float x0 = v[0].mPos.x, x1 = x0, y0 = v[0].mPos.y, y1 = y0;
	for (uint32_t i = 0; i < count; ++i) {
		// One differing colour would make the fill a gradient. The depth test is written as a
		// negated <= so that a NaN is refused too.
		if (std::memcmp(&v[i].mDiffuse, &color, sizeof color) != 0 || !(std::fabs(zScale * v[i].mPos.z - zShift) <= 1.0))
			return false;
		x0 = std::min(x0, v[i].mPos.x);
		x1 = std::max(x1, v[i].mPos.x);
		y0 = std::min(y0, v[i].mPos.y);
		y1 = std::max(y1, v[i].mPos.y);
	}
	// Whole pixels within reach of an int32_t, so the edges fall between pixel centres.
	constexpr float kReach = 1 << 30;
	// Refuses empty rectangles, edges that are not whole numbers (10.5, say) and values that the
	// casts to int32_t below could not hold.
	if (!(x0 < x1 && y0 < y1) || x0 < -kReach || y0 < -kReach || x1 > kReach || y1 > kReach ||
	    x0 != std::floor(x0) || x1 != std::floor(x1) || y0 != std::floor(y0) ||
	    y1 != std::floor(y1) || !CoversItsRectangle(type, v, count, x0, y0, x1, y1))
		return false;

	// The pixels: the rectangle cut to the screen, the clip and the frame limit.
	TRect area{int32_t(x0), int32_t(y0), int32_t(x1), int32_t(y1)};
	// Cutting to the screen comes first so that no negative edge reaches the conversion to
	// TURect's unsigned values.
	area.Intersect(area, TRect(0, 0, mWidth, mHeight));
	area.Intersect(area, ToRect(mClipRect));
	if (mLimitActive)
		area.Intersect(area, ToRect(mLimit));
	// An empty area still counts as handled: the ordinary draw would have touched no pixel either,
	// so the result is true.
	if (!area.IsEmpty()) {
		TGLBox const box = MapScissor(TURect(uint32_t(area.left), uint32_t(area.top),
		                                     uint32_t(area.right), uint32_t(area.bottom)),
		                              mHeight, 0);
		// The clear colour is shared state, so it is read here and put back after the clear for
		// code that clears without setting its own.
		GLfloat saved[4];
		glGetFloatv(GL_COLOR_CLEAR_VALUE, saved);
		// glClear ignores the viewport and the vertices; the scissor box alone confines it to the
		// rectangle. SetClipRectangle afterwards reapplies the normal clip.
		glScissor(box.x, box.y, box.width, box.height);
		glClearColor(color.Red() / 255.0f, color.Green() / 255.0f, color.Blue() / 255.0f, 1.0f);
		glClear(GL_COLOR_BUFFER_BIT);
		glClearColor(saved[0], saved[1], saved[2], saved[3]);
		SetClipRectangle(mClipRect);
	}
	return true;
}

// Sets blending and texture state first, then the projection that suits the kind of vertices, then
// draws from client memory. The texture, blend mode and filter are read from members at this
// point, so setters called earlier take effect only here.
void TGLDisplayHandler::DrawVertices(TRenderer::EDrawType type, TVertexSet const& set)
{
	// A solid fill costs a software rasteriser a shaded pass over its pixels; a clear of the
	// same pixels writes them directly.
	if (FillByClearing(type, set))
		return;
	GLenum primitive = Primitive(type);
	ApplyBlendMode();
	bool alphaOnly = AlphaOnlyPass();
	// Points and lines ignore the current texture. The range test relies on the enumerators from
	// kPointList to kLineStrip being the point and line types and nothing else.
	bool untextured = (type >= TRenderer::kPointList && type <= TRenderer::kLineStrip) ||
	                  !mCurrentTexture;
	if (untextured) {
		if (alphaOnly) {
			glEnable(GL_TEXTURE_2D);
			glBindTexture(GL_TEXTURE_2D, WhiteTexture());
			SetAlphaOnlyEnvironment();
		} else {
			glDisable(GL_TEXTURE_2D);
		}
	} else {
		glEnable(GL_TEXTURE_2D);
		glBindTexture(GL_TEXTURE_2D, mCurrentTexture->GetGLName());
		// A surface marked nearest overrides the handler's filter mode and its mipmaps; other
		// surfaces follow mFilterMode.
		if (mCurrentTexture->IsNearest()) {
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
			glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
		} else {
			ApplyFilteringMode(true, mCurrentTexture->HasMipMaps());
		}
		ApplyTextureMapMode();
	}
	glEnableClientState(GL_VERTEX_ARRAY);
	glEnableClientState(GL_TEXTURE_COORD_ARRAY);

	TRect V(mViewport.x, mViewport.y, mViewport.x + mViewport.width, mViewport.y + mViewport.height);
	TRect D(mDisplayX, mDisplayY, mDisplayX + mWidth, mDisplayY + mHeight);
	// A viewport starting left of or above the origin has its hidden part skipped: with V.left =
	// -20, ox is 20, so the first visible column shows x = 20 and the content keeps its place.
	int32_t ox = V.left < 0 ? -V.left : 0;
	int32_t oy = V.top < 0 ? -V.top : 0;
	int32_t kind = set.GetKind();
	// This projection stays loaded between draws and is rebuilt only when marked stale. Pre-scaled
	// sets leave the flag alone, since they load a temporary projection of their own and the next
	// set of another kind still needs the rebuild.
	if (mProjectionStale && kind != TVertexSet::kPreScaledTransformedLit && mIn2d) {
		TRect const K = ToRect(mClipRect);
		TRect R;
		R.Intersect(V, D);
		R.Intersect(R, K);
		glMatrixMode(GL_PROJECTION);
		glLoadIdentity();
		LoadOrtho(R, ox, oy);
		glMatrixMode(GL_MODELVIEW);
		mProjectionStale = false;
	}

	auto const* base = static_cast<uint8_t const*>(set.GetVertices());
	uint32_t count = set.GetCount();
	// Shared by both vertex kinds; the caller has already loaded the projection. Lighting is
	// switched off so that the vertex colours are used as given. Positions and texture coordinates
	// are read in place, so the set's memory must stay valid until glDrawArrays returns.
	auto drawArrays = [&](std::unique_ptr<uint8_t[]> const& colors) {
		glDisable(GL_LIGHTING);
		glEnableClientState(GL_COLOR_ARRAY);
		glVertexPointer(3, GL_FLOAT, kVertexStride, base + offsetof(TTransformedLitVert, mPos));
		glTexCoordPointer(2, GL_FLOAT, kVertexStride, base + offsetof(TTransformedLitVert, mUV));
		glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors.get());
		glDrawArrays(primitive, 0, GLsizei(count));
		glDisableClientState(GL_COLOR_ARRAY);
	};

	if (base && count > 0 && kind == TVertexSet::kTransformedLit) {
		auto colors = MakeColorArray(DiffuseColors(base), kVertexStride, count);
		glMatrixMode(GL_PROJECTION);
		// The projection is pushed so that the one kept under mProjectionStale survives this
		// draw's own matrix.
		glPushMatrix();
		glLoadIdentity();
		TRect X;
		X.Intersect(V, D);
		LoadOrtho(X, ox, oy);
		glMatrixMode(GL_MODELVIEW);
		drawArrays(colors);
		glMatrixMode(GL_PROJECTION);
		glPopMatrix();
		glMatrixMode(GL_MODELVIEW);
	} else if (base && count > 0 && kind == TVertexSet::kPreScaledTransformedLit) {
		auto colors = MakeColorArray(DiffuseColors(base), kVertexStride, count);
		TRect const K = ToRect(mClipRect);
		TRect cut;
		cut.Intersect(V, K);
		// Negative edges would wrap when made unsigned, and right and bottom are held at or above
		// left and top. A cut from -5 to -2 becomes 0 to 0, a width of zero, so nothing is drawn.
		TURect scissor(uint32_t(std::max(cut.left, 0)), uint32_t(std::max(cut.top, 0)),
		               uint32_t(std::max(cut.right, std::max(cut.left, 0))),
		               uint32_t(std::max(cut.bottom, std::max(cut.top, 0))));
		TGLBox box = MapScissor(scissor, mHeight, TargetHeight());
		Scissor(box);
		// Pre-scaled positions are absolute pixels of the target or display, so the viewport is
		// opened to the whole surface while the scissor box, taken from the old viewport and the
		// clip, still limits what is drawn.
		int32_t w = mRenderTarget ? int32_t(mRenderTarget->GetWidth()) : mWidth;
		int32_t h = mRenderTarget ? int32_t(mRenderTarget->GetHeight()) : mHeight;
		PushViewport(0, 0, w, h);
		glMatrixMode(GL_PROJECTION);
		glPushMatrix();
		glLoadIdentity();
		LoadOrtho(TRect(0, 0, w, h), 0, 0);
		glMatrixMode(GL_MODELVIEW);
		drawArrays(colors);
		glMatrixMode(GL_PROJECTION);
		glPopMatrix();
		glMatrixMode(GL_MODELVIEW);
		PopViewport();
		SetClipRectangle(mClipRect);
	}

	glDisableClientState(GL_VERTEX_ARRAY);
	glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	if (alphaOnly && untextured)
		SetAlphaOnlyEnvironment();
}

// Without a target, coordinates are absolute and independent of the current viewport, which is
// replaced for the fill and popped again. Both matrices are saved and reset, so no world, view or
// projection setting moves the rectangle.
void TGLDisplayHandler::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                 TColor const& color, TGLSurface* target)
{
	if (target) {
		target->FillRect(left, top, right, bottom, color, mAvoidFillRect);
		return;
	}
	bool alphaOnly = AlphaOnlyPass();
	int32_t savedBlend = mBlendMode;
	if (alphaOnly) {
		// Coverage adds up as grey: colour = the fill's alpha, fragment alpha 1.
		glDisable(GL_TEXTURE_2D);
		// Normal mode in this pass adds to the destination, whatever mode the caller had chosen;
		// the caller's mode is restored further down.
		mBlendMode = TRenderer::kBlendNormal;
		ApplyBlendMode();
		glColor4f(color.a, color.a, color.a, 1.0f);
	} else {
		glDisable(GL_TEXTURE_2D);
		glDisable(GL_BLEND);
		glColor4f(color.r, color.g, color.b, color.a);
	}
	glMatrixMode(GL_MODELVIEW);
	glPushMatrix();
	glLoadIdentity();
	glMatrixMode(GL_PROJECTION);
	glPushMatrix();
	glLoadIdentity();
	if (RenderTargetIsScreen()) {
		glOrtho(0, mWidth, 0, mHeight, -1.0, 1.0);
		PushViewport(0, 0, mWidth, mHeight);
		// This projection counts y upwards, so the rows are mirrored: on a display 240 high, top
		// 10 and bottom 30 become y from 210 to 230.
		glRecti(left, mHeight - bottom, right, mHeight - top);
		PopViewport();
	} else {
		int32_t w = int32_t(mRenderTarget->GetWidth());
		int32_t h = int32_t(mRenderTarget->GetHeight());
		glOrtho(0, w, 0, h, -1.0, 1.0);
		PushViewport(0, 0, w, h);
		// No mirroring here: row 0 goes to the lowest row of the target's area, which is the first
		// row the copy in EndRenderTarget reads.
		glRecti(left, top, right, bottom);
		PopViewport();
	}
	if (alphaOnly) {
		mBlendMode = savedBlend;
		SetAlphaOnlyEnvironment();
	}
	glMatrixMode(GL_PROJECTION);
	glPopMatrix();
	glMatrixMode(GL_MODELVIEW);
	glPopMatrix();
	glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

// Refusals happen before any state changes, so no EndRenderTarget is owed after false. After true
// it must follow, to store the picture and pop the viewport. Targets do not nest, as there is a
// single mRenderTarget.
bool TGLDisplayHandler::BeginRenderTarget(std::shared_ptr<TGLSurface> surface,
                                          TRenderer::ERenderTargetMode mode)
{
	if (!surface)
		return false;
	// The target is drawn in the top-left corner of the drawing buffer: a larger one would
	// be read back from outside it.
	if (int64_t(surface->GetWidth()) > mWidth || int64_t(surface->GetHeight()) > mHeight ||
	    surface->GetWidth() == 0 || surface->GetHeight() == 0) {
		WriteDbgWarning("BeginRenderTarget: a %u x %u target does not fit the %d x %d display",
		         surface->GetWidth(), surface->GetHeight(), mWidth, mHeight);
		return false;
	}
	if (mFramebuffer)
		glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
	// Stored before the viewport and clip are set, because their mapping to OpenGL boxes depends
	// on whether a target is open and how high it is.
	mRenderTarget = std::move(surface);
	mRenderTargetMode = int32_t(mode);
	int32_t w = int32_t(mRenderTarget->GetWidth());
	int32_t h = int32_t(mRenderTarget->GetHeight());
	PushViewport(0, 0, w, h);
	GLboolean depthWrite = GL_FALSE;
	glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
	// glClear skips the depth buffer while depth writes are masked, so the mask is opened for the
	// clear and then put back.
	glDepthMask(GL_TRUE);
	if (mode == TRenderer::kTargetAlphaOnly) {
		SetAlphaOnlyEnvironment();
		// The area, not the whole buffer, is cleared: the scissor box is set to it first.
		TGLBox area = MapScissor(TURect(0, 0, uint32_t(w), uint32_t(h)), mHeight, h);
		glScissor(area.x, area.y, area.width, area.height);
		glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	} else {
		// Only depth is cleared; the colours already in the area remain. PostEndDraw depends on
		// this: it opens a target in this way and closes it undrawn to copy the finished frame.
		TGLBox area = MapScissor(TURect(0, 0, uint32_t(w), uint32_t(h)), mHeight, h);
		glScissor(area.x, area.y, area.width, area.height);
		glClear(GL_DEPTH_BUFFER_BIT);
	}
	glDepthMask(depthWrite);
	if (mode == TRenderer::kTargetModifyOpaque || mode == TRenderer::kTargetModify)
		mRenderTarget->CopyPixels(0, 0);
	SetClipRectangle(mClipRect);
	return true;
}

// Stores the drawn area in the surface: colour modes copy it into the texture, alpha-only mode
// changes nothing but the surface's alpha. Does nothing when no target is open.
void TGLDisplayHandler::EndRenderTarget()
{
	if (!mRenderTarget)
		return;
	TGLSurface* target = mRenderTarget.get();
	int32_t w = int32_t(target->GetWidth());
	int32_t h = int32_t(target->GetHeight());
	if (mRenderTargetMode != TRenderer::kTargetAlphaOnly) {
		glBindTexture(GL_TEXTURE_2D, target->GetGLName());
		// The area is at the top of the buffer while OpenGL counts from the bottom: with a display
		// 240 high and a target 64 high, the copy starts at row 176. Drawing was mirrored, so that
		// lowest row is the picture's top row.
		glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, mHeight - h, w, h);
		// The copy also brings over whatever alpha the drawing left behind, so the opaque modes
		// set every pixel to 255. The pitch counts pixels, not bytes, as it indexes a TColor32
		// array.
		if ((mRenderTargetMode == TRenderer::kTargetReplaceOpaque ||
		     mRenderTargetMode == TRenderer::kTargetModifyOpaque) &&
		    target->HasAlpha()) {
			uint32_t pitch = 0;
			if (TColor32* pixels = target->Lock(&pitch)) {
				for (int32_t y = 0; y < h; ++y)
					for (int32_t x = 0; x < w; ++x)
						pixels[size_t(y) * pitch + size_t(x)].SetAlpha(255);
				target->Unlock();
			}
		}
	} else if (target->HasAlpha()) {
		glFinish();
		std::vector<uint32_t> read(size_t(w) * size_t(h));
		glPixelStorei(GL_PACK_ALIGNMENT, 4);
		// Coverage was drawn as grey, so one colour channel is enough to recover it. Rows arrive
		// in the same order as in the texture and need no flip.
		glReadPixels(0, mHeight - h, w, h, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, read.data());
		uint32_t pitch = 0;
		if (TColor32* pixels = target->Lock(&pitch)) {
			for (int32_t y = 0; y < h; ++y)
				for (int32_t x = 0; x < w; ++x) {
					// The first byte in memory of a BGRA pixel: its blue channel.
					uint8_t blue = uint8_t(read[size_t(y) * size_t(w) + size_t(x)] & 0xffu);
					pixels[size_t(y) * pitch + size_t(x)].SetAlpha(blue);
				}
			target->Unlock();
		}
	}
	bool alphaOnly = mRenderTargetMode == TRenderer::kTargetAlphaOnly;
	// Released before the clip and viewport are restored, so that both are mapped for the screen
	// again. This may destroy the surface, so target must not be used from here on.
	mRenderTarget.reset();
	if (alphaOnly)
		SetModulateEnvironment();
	SetClipRectangle(mClipRect);
	PopViewport();
}

// Builds a four-cornered fan and sends it through DrawVertices with texture, blending and filter
// temporarily replaced. A surface of zero size is skipped, which also avoids dividing by zero
// below.
void TGLDisplayHandler::DrawSurface(TGLSurface* surface, float x, float y, TRect const* source)
{
	if (!surface || surface->GetSurfaceWidth() == 0 || surface->GetSurfaceHeight() == 0)
		return;
	TRect src = source ? *source
	                   : TRect(0, 0, int32_t(surface->GetWidth()), int32_t(surface->GetHeight()));
	float w = float(src.right - src.left);
	float h = float(src.bottom - src.top);
	float sw = float(surface->GetSurfaceWidth());
	float sh = float(surface->GetSurfaceHeight());
	TTransformedLitVert quad[4];
	TVec2 corners[4] = {TVec2(0, 0), TVec2(w, 0), TVec2(w, h), TVec2(0, h)};
	// Texture coordinates are fractions of the surface size, which may exceed the picture's: a
	// right edge of 100 in a surface 128 wide gives 0.78125.
	TVec2 uv[2] = {TVec2(float(src.left) / sw, float(src.top) / sh),
	               TVec2(float(src.right) / sw, float(src.bottom) / sh)};
	CreateVertsFromRect(TVec2(x, y), quad, corners, uv, TMat3(), 1.0f, TColor(1, 1, 1, 1));
	TVertexSet set(quad, 4);
	TGLSurface* savedTexture = mCurrentTexture;
	int32_t savedBlend = mBlendMode;
	int32_t savedFilter = mFilterMode;
	mCurrentTexture = surface;
	mBlendMode = TRenderer::kBlendOpaque;
	mFilterMode = 0;
	DrawVertices(TRenderer::kTriangleFan, set);
	mCurrentTexture = savedTexture;
	mBlendMode = savedBlend;
	mFilterMode = savedFilter;
}

// The capture has to come before the swap, after which the contents of a window's back buffer are
// undefined.
void TGLDisplayHandler::PostEndDraw(bool present)
{
	if (std::shared_ptr<TGLSurface> capture = mCapture) {
		// Nothing is drawn between the two calls: closing the target copies what the frame left in
		// the top-left corner. The frame was not mirrored as target drawing is, hence the
		// upside-down copy.
		if (BeginRenderTarget(capture, TRenderer::kTargetReplaceOpaque))
			EndRenderTarget();
		// The copy is upside down; drawing it onto itself flipped puts it the right way up.
		if (BeginRenderTarget(capture, TRenderer::kTargetModifyOpaque)) {
			bool was2d = mIn2d;
			Begin2d();
			float w = float(capture->GetWidth());
			float h = float(capture->GetHeight());
			float W = float(capture->GetSurfaceWidth());
			float H = float(capture->GetSurfaceHeight());
			TTransformedLitVert quad[4];
			TVec2 corners[4] = {TVec2(0, 0), TVec2(w, 0), TVec2(w, h), TVec2(0, h)};
			// The v coordinates run backwards to flip the picture: with a height of 480 in a
			// surface of 512, v goes from 0.9375 at the top edge to 0 at the bottom.
			TVec2 uv[2] = {TVec2(0, h / H), TVec2(w / W, 0)};
			CreateVertsFromRect(TVec2(0, 0), quad, corners, uv, TMat3(), 1.0f, TColor(1, 1, 1, 1));
			TVertexSet set(quad, 4);
			TGLSurface* savedTexture = mCurrentTexture;
			mCurrentTexture = capture.get();
			mBlendMode = TRenderer::kBlendOpaque;
			DrawVertices(TRenderer::kTriangleFan, set);
			mCurrentTexture = savedTexture;
			End2d();
			mIn2d = was2d;
			EndRenderTarget();
		}
		// Disarmed even when BeginRenderTarget refused the surface, so a capture that does not fit
		// is not tried again on the next frame.
		mCapture.reset();
	}
	if (present) {
		TPlatform* platform = TPlatform::GetInstance();
		if (platform && platform->GetPlatformData())
			platform->GetPlatformData()->SwapBuffers();
	}
}
