/*
 * Draws plain coloured shapes by building vertices on the stack and passing them straight to the
 * renderer through submit. Rectangles, pixels, circles and level or upright lines come down to
 * fillRect, while triangles and slanted lines call submit themselves. The Sprite forms convert
 * their coordinates through a window and then call a screen form. No vertices are kept between
 * calls; the state touched outside is the shared blend mode and the renderer's texture.
 */
#include "toolkit/core/shapes.h"

#include "base/color.h"
#include "render/renderer.h"
#include "render/vertexset.h"
#include "toolkit/core/colour.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

#include <cmath>

namespace OvGUI {

std::unique_ptr<Shapes> Shapes::sInstance;

namespace {

void setVertex(TTransformedLitVert& v, double x, double y, TColor32 colour)
{
	v.mPos = TVec3(float(x), float(y), 0.0f);
	v.mDiffuse = colour;
}

// count has to suit the type: three vertices for each triangle, two for each line. The vertices
// belong to the caller and live on its stack.
void submit(TRenderer::EDrawType type, TTransformedLitVert* verts, uint32_t count, int blend)
{
	Manager::setGlobalBlendModeShared(blend);
	TVertexSet set(verts, count);
	// Untextured: a texture left bound by an earlier blit would tint the fill.
	TRenderer* renderer = TRenderer::GetInstance();
	renderer->SetTexture(nullptr);
	renderer->DrawVertices(type, set);
}

} // namespace

Shapes* Shapes::instance()
{
	if (!sInstance)
		sInstance.reset(new Shapes());
	return sInstance.get();
}

// The next instance() call creates a new object, so a pointer kept from before this call dangles.
void Shapes::deleteInstance()
{
	sInstance.reset();
}

// Two triangles that share the diagonal from (x2, y1) to (x1, y2). The list has no shared
// vertices, so both ends of the diagonal are given twice.
void Shapes::fillRect(double x1, double y1, double x2, double y2, double r, double g, double b,
	double a, int blend)
{
	TColor32 c = packColour(r, g, b, a);
	TTransformedLitVert v[6];
	setVertex(v[0], x1, y1, c);
	setVertex(v[1], x2, y1, c);
	setVertex(v[2], x1, y2, c);
	setVertex(v[3], x2, y1, c);
	setVertex(v[4], x2, y2, c);
	setVertex(v[5], x1, y2, c);
	submit(TRenderer::kTriangleList, v, 6, blend);
}

void Shapes::drawFillRect(double x1, double y1, double x2, double y2, double r, double g,
	double b, double a)
{
	fillRect(x1, y1, x2, y2, r, g, b, a, 0);
}

void Shapes::drawFillRectAdd(double x1, double y1, double x2, double y2, double r, double g,
	double b, double a)
{
	fillRect(x1, y1, x2, y2, r, g, b, a, 1);
}

// The side strips take the full height and the top and bottom strips only the width of the hole,
// so no pixel is blended twice when a is below 1. With 0,0..800,600 and a hole 100,50..700,550 the
// sides are 0..100 and 700..800, the others 100..700 wide. The hole must lie inside the outer
// rectangle.
void Shapes::drawRectCutOut(double x1, double y1, double x2, double y2, double cx1, double cy1,
	double cx2, double cy2, double r, double g, double b, double a)
{
	drawFillRect(x1, y1, cx1, y2, r, g, b, a);
	drawFillRect(cx2, y1, x2, y2, r, g, b, a);
	drawFillRect(cx1, y1, cx2, cy1, r, g, b, a);
	drawFillRect(cx1, cy2, cx2, y2, r, g, b, a);
}

void Shapes::drawFillTriangle(double x1, double y1, double x2, double y2, double x3, double y3,
	double r, double g, double b, double a)
{
	TColor32 c = packColour(r, g, b, a);
	TTransformedLitVert v[3];
	setVertex(v[0], x1, y1, c);
	setVertex(v[1], x2, y2, c);
	setVertex(v[2], x3, y3, c);
	submit(TRenderer::kTriangleList, v, 3, 0);
}

void Shapes::drawLine(double x1, double y1, double x2, double y2, double r, double g, double b,
	double a)
{
	// A line from (10, 5) to (20, 5) fills 10..20 by 5..6, so the end point itself is not covered.
	// Ends up to 0.1 apart still count as level.
	if (std::fabs(y1 - y2) <= 0.1) {
		drawFillRect(x1, y1, x2, y1 + 1, r, g, b, a);
		return;
	}
	if (std::fabs(x1 - x2) <= 0.1) {
		drawFillRect(x1, y1, x1 + 1, y2, r, g, b, a);
		return;
	}
	TColor32 c = packColour(r, g, b, a);
	TTransformedLitVert v[2];
	setVertex(v[0], x1, y1, c);
	setVertex(v[1], x2, y2, c);
	submit(TRenderer::kLineList, v, 2, 0);
}

// The bottom and right bands begin at y2 and x2, so the outline reaches one pixel further than a
// fill of the same corners.
void Shapes::drawRectEdge(double x1, double y1, double x2, double y2, double r, double g,
	double b, double a)
{
	drawLine(x1, y1, x2, y1, r, g, b, a);
	drawLine(x1, y2, x2, y2, r, g, b, a);
	drawLine(x1, y1, x1, y2, r, g, b, a);
	drawLine(x2, y1, x2, y2, r, g, b, a);
}

void Shapes::plotPixel(float x, float y, float r, float g, float b, float a)
{
	drawFillRect(x, y, x + 1, y + 1, r, g, b, a);
}

void Shapes::drawCircleEdge(int cx, int cy, int radius, double r, double g, double b, double a)
{
	// In 64 bits: the sums and squares of outside values must not overflow.
	int64_t c64x = cx;
	int64_t c64y = cy;
	int64_t rad = radius;
	// A circle wholly left of or above the screen is dropped before the loop, whose length grows
	// with the radius.
	if (c64x + rad < 0 || c64y + rad < 0 || rad < 0)
		return;
	int64_t x = 0;
	int64_t y = rad;
	// Walks one eighth of the circle, from the top to the diagonal, and mirrors each point into
	// the other eighths. Radius 5 gives the offsets (0, 5), (1, 5), (2, 5) and (3, 4), then stops
	// at (4, 3) because x has passed y.
	while (x <= y) {
		auto plot = [&](int64_t px, int64_t py) {
			plotPixel(float(px), float(py), float(r), float(g), float(b), float(a));
		};
		plot(c64x + x, c64y - y);
		plot(c64x - x, c64y - y);
		plot(c64x + x, c64y + y);
		plot(c64x - x, c64y + y);
		plot(c64x + y, c64y - x);
		plot(c64x - y, c64y - x);
		plot(c64x + y, c64y + x);
		plot(c64x - y, c64y + x);
		++x;
		double rest = double(rad * rad - x * x);
		// Adding 0.5 before the cut rounds the root to the nearest pixel; past the radius the root
		// would be of a negative number, so y becomes 0.
		y = rest > 0.0 ? int64_t(std::sqrt(rest) + 0.5) : 0;
	}
}

void Shapes::drawFillCircle(int cx, int cy, int radius, double r, double g, double b, double a)
{
	int64_t rad = radius;
	// One level line per row, half as wide as the circle's chord to each side of cx. For radius 5
	// the row 4 above the centre has h = 3 and runs from cx - 3 to cx + 3. A radius of 0 or less
	// gives no rows.
	for (int64_t y = int64_t(cy) - rad; y < int64_t(cy) + rad; ++y) {
		int64_t d = int64_t(cy) - y;
		double rest = double(rad * rad - d * d);
		int64_t h = rest > 0.0 ? int64_t(std::sqrt(rest) + 0.5) : 0;
		drawLine(double(cx - h), double(y), double(cx + h), double(y), r, g, b, a);
	}
}

// w must not be null in the Sprite forms. Each corner is turned into a whole screen pixel on its
// own.
void Shapes::drawFillRectSprite(Window* w, double x1, double y1, double x2, double y2, double r,
	double g, double b, double a)
{
	drawFillRect(w->spriteToScreenX(x1), w->spriteToScreenY(y1), w->spriteToScreenX(x2),
		w->spriteToScreenY(y2), r, g, b, a);
}

void Shapes::drawFillTriangleSprite(Window* w, double x1, double y1, double x2, double y2,
	double x3, double y3, double r, double g, double b, double a)
{
	drawFillTriangle(w->spriteToScreenX(x1), w->spriteToScreenY(y1), w->spriteToScreenX(x2),
		w->spriteToScreenY(y2), w->spriteToScreenX(x3), w->spriteToScreenY(y3), r, g, b, a);
}

void Shapes::drawLineSprite(Window* w, double x1, double y1, double x2, double y2, double r,
	double g, double b, double a)
{
	drawLine(w->spriteToScreenX(x1), w->spriteToScreenY(y1), w->spriteToScreenX(x2),
		w->spriteToScreenY(y2), r, g, b, a);
}

void Shapes::drawRectEdgeSprite(Window* w, double x1, double y1, double x2, double y2, double r,
	double g, double b, double a)
{
	drawRectEdge(w->spriteToScreenX(x1), w->spriteToScreenY(y1), w->spriteToScreenX(x2),
		w->spriteToScreenY(y2), r, g, b, a);
}

void Shapes::plotPixelSprite(Window* w, float x, float y, float r, float g, float b, float a)
{
	// Converted first and widened afterwards, so the square is exactly one screen pixel even for a
	// fractional position.
	int sx = w->spriteToScreenX(double(x));
	int sy = w->spriteToScreenY(double(y));
	drawFillRect(sx, sy, sx + 1, sy + 1, r, g, b, a);
}

void Shapes::drawCircleEdgeSprite(Window* w, int cx, int cy, int radius, double r, double g,
	double b, double a)
{
	// Sprite space is the screen shifted, not scaled, so the radius holds in both.
	drawCircleEdge(w->spriteToScreenX(cx), w->spriteToScreenY(cy), radius, r, g, b, a);
}

void Shapes::drawFillCircleSprite(Window* w, int cx, int cy, int radius, double r, double g,
	double b, double a)
{
	drawFillCircle(w->spriteToScreenX(cx), w->spriteToScreenY(cy), radius, r, g, b, a);
}

} // namespace OvGUI
