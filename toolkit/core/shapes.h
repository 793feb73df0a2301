#pragma once

#include <memory>

namespace OvGUI {

class Window;

// The immediate-mode drawer of untextured, single-coloured primitives: filled and outlined
// rectangles, a rectangle with a hole, triangles, lines, pixels and circles. Coordinates are
// screen pixels (y downwards), or in the "Sprite" forms the sprite space of a window.
// Colours are r, g, b, a from 0 to 1; each channel is clamped and truncated to a byte.
// Every primitive goes to the renderer at once, so it may only be drawn inside a draw pass.
class Shapes {
public:
	static Shapes* instance();
	static void deleteInstance();

	void drawFillRect(double x1, double y1, double x2, double y2, double r, double g, double b,
		double a);
	void drawFillRectAdd(double x1, double y1, double x2, double y2, double r, double g,
		double b, double a);
	// The outer rectangle without the inner one, as four filled rectangles.
	void drawRectCutOut(double x1, double y1, double x2, double y2, double cx1, double cy1,
		double cx2, double cy2, double r, double g, double b, double a);
	void drawFillTriangle(double x1, double y1, double x2, double y2, double x3, double y3,
		double r, double g, double b, double a);
	// Horizontal and vertical lines become one-pixel bands below and right of the points.
	void drawLine(double x1, double y1, double x2, double y2, double r, double g, double b,
		double a);
	void drawRectEdge(double x1, double y1, double x2, double y2, double r, double g, double b,
		double a);
	void plotPixel(float x, float y, float r, float g, float b, float a);
	void drawCircleEdge(int cx, int cy, int radius, double r, double g, double b, double a);
	void drawFillCircle(int cx, int cy, int radius, double r, double g, double b, double a);

	void drawFillRectSprite(Window* w, double x1, double y1, double x2, double y2, double r,
		double g, double b, double a);
	void drawFillTriangleSprite(Window* w, double x1, double y1, double x2, double y2,
		double x3, double y3, double r, double g, double b, double a);
	void drawLineSprite(Window* w, double x1, double y1, double x2, double y2, double r,
		double g, double b, double a);
	void drawRectEdgeSprite(Window* w, double x1, double y1, double x2, double y2, double r,
		double g, double b, double a);
	void plotPixelSprite(Window* w, float x, float y, float r, float g, float b, float a);
	// Only the centre is converted; the radius stays in pixels.
	void drawCircleEdgeSprite(Window* w, int cx, int cy, int radius, double r, double g,
		double b, double a);
	void drawFillCircleSprite(Window* w, int cx, int cy, int radius, double r, double g,
		double b, double a);

private:
	Shapes() = default;
	void fillRect(double x1, double y1, double x2, double y2, double r, double g, double b,
		double a, int blend);

	static std::unique_ptr<Shapes> sInstance;
};

} // namespace OvGUI
