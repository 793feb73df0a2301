// mkwidgets: draws the pictures of the demo dialogs and writes them as PNG files.
//   mkwidgets <folder>
// Every picture is a function of its pixel position (shapes by their distance fields, so
// the edges are smooth), so the same build always writes the same bytes.
#include "pngwrite.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

struct Rgba {
	float r = 0, g = 0, b = 0, a = 0;
};

using Painter = std::function<Rgba(float x, float y)>;

std::string gFolder;

using pngwrite::Byte;

// Writes a w x h picture, sampled at pixel centres; rgb only drops the alpha channel.
bool Write(char const* name, int w, int h, Painter const& paint, bool rgb = false)
{
	int const channels = rgb ? 3 : 4;
	std::vector<uint8_t> pixels(size_t(w) * size_t(h) * size_t(channels));
	for (int y = 0; y < h; ++y) {
		for (int x = 0; x < w; ++x) {
			Rgba c = paint(float(x) + 0.5f, float(y) + 0.5f);
			uint8_t* p = &pixels[(size_t(y) * size_t(w) + size_t(x)) * size_t(channels)];
			p[0] = Byte(c.r);
			p[1] = Byte(c.g);
			p[2] = Byte(c.b);
			if (!rgb)
				p[3] = Byte(c.a);
		}
	}
	return pngwrite::Write("mkwidgets", gFolder + "/" + name, w, h, channels, pixels);
}

// Signed distance to a rounded rectangle centred at (cx, cy) with half sides hx, hy.
float RoundRect(float x, float y, float cx, float cy, float hx, float hy, float radius)
{
	float qx = std::fabs(x - cx) - (hx - radius);
	float qy = std::fabs(y - cy) - (hy - radius);
	float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
	return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float Circle(float x, float y, float cx, float cy, float radius)
{
	return std::hypot(x - cx, y - cy) - radius;
}

// Distance to the segment (ax, ay)-(bx, by).
float Segment(float x, float y, float ax, float ay, float bx, float by)
{
	float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
	float t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
	return std::hypot(px - t * dx, py - t * dy);
}

// Coverage of a shape from its distance: 1 inside, 0 outside, a pixel wide ramp.
float Cover(float d)
{
	return std::clamp(0.5f - d, 0.0f, 1.0f);
}

Rgba Mix(Rgba const& a, Rgba const& b, float t)
{
	return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Paints src over dst.
Rgba Over(Rgba const& dst, Rgba const& src)
{
	float a = src.a + dst.a * (1 - src.a);
	if (a <= 0)
		return {};
	auto ch = [&](float s, float d) { return (s * src.a + d * dst.a * (1 - src.a)) / a; };
	return {ch(src.r, dst.r), ch(src.g, dst.g), ch(src.b, dst.b), a};
}

Rgba Rgb(int r, int g, int b, float a = 1.0f)
{
	return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, a};
}

// A panel with a border and a vertical gradient from top to bottom.
Painter Panel(int w, int h, float radius, Rgba top, Rgba bottom, Rgba border)
{
	return [=](float x, float y) {
		float d = RoundRect(x, y, float(w) / 2, float(h) / 2, float(w) / 2 - 0.5f, float(h) / 2 - 0.5f, radius);
		Rgba fill = Mix(top, bottom, y / float(h));
		Rgba c = Mix(fill, border, std::clamp(d + 2.5f, 0.0f, 1.0f));
		c.a *= Cover(d);
		return c;
	};
}

bool PushButtons()
{
	Rgba border = Rgb(16, 24, 48);
	return Write("push_normal.png", 128, 32, Panel(128, 32, 8, Rgb(84, 122, 200), Rgb(36, 60, 128), border)) &&
	       Write("push_pressed.png", 128, 32, Panel(128, 32, 8, Rgb(24, 40, 92), Rgb(60, 96, 170), border)) &&
	       Write("push_rollover.png", 128, 32, Panel(128, 32, 8, Rgb(120, 162, 236), Rgb(56, 88, 168), border));
}

// Check boxes for toggles: off, on, and both under the pointer.
bool CheckBoxes()
{
	auto box = [](bool on, bool roll) -> Painter {
		return [=](float x, float y) {
			Rgba c = Panel(24, 24, 4, roll ? Rgb(250, 250, 240) : Rgb(225, 225, 215), Rgb(170, 170, 160),
			               Rgb(40, 40, 40))(x, y);
			if (on) {
				float d = std::min(Segment(x, y, 6, 12, 10, 17), Segment(x, y, 10, 17, 18, 6)) - 1.6f;
				c = Over(c, Rgb(20, 120, 40, Cover(d)));
			}
			return c;
		};
	};
	return Write("check_off.png", 24, 24, box(false, false)) && Write("check_on.png", 24, 24, box(true, false)) &&
	       Write("check_off_roll.png", 24, 24, box(false, true)) && Write("check_on_roll.png", 24, 24, box(true, true));
}

bool RadioButtons()
{
	auto radio = [](bool on, bool roll) -> Painter {
		return [=](float x, float y) {
			float d = Circle(x, y, 12, 12, 11);
			Rgba c = Mix(roll ? Rgb(250, 250, 240) : Rgb(225, 225, 215), Rgb(40, 40, 40), std::clamp(d + 2.5f, 0.0f, 1.0f));
			c.a = Cover(d);
			if (on)
				c = Over(c, Rgb(180, 40, 40, Cover(Circle(x, y, 12, 12, 5))));
			return c;
		};
	};
	return Write("radio_off.png", 24, 24, radio(false, false)) && Write("radio_on.png", 24, 24, radio(true, false)) &&
	       Write("radio_off_roll.png", 24, 24, radio(false, true)) && Write("radio_on_roll.png", 24, 24, radio(true, true));
}

// A round gem on a square picture, and the mask that makes only the disc clickable.
bool GemButton()
{
	auto gem = [](Rgba light, Rgba dark) -> Painter {
		return [=](float x, float y) {
			// Square corners stay visible as a dim frame: the mask, not the picture, decides
			// what is clickable.
			Rgba frame = Rgb(60, 50, 30, 0.35f);
			float d = Circle(x, y, 32, 32, 30);
			float shade = std::clamp(std::hypot(x - 24, y - 22) / 40.0f, 0.0f, 1.0f);
			Rgba disc = Mix(light, dark, shade);
			disc.a = Cover(d);
			return Over(frame, disc);
		};
	};
	return Write("gem_normal.png", 64, 64, gem(Rgb(255, 230, 120), Rgb(170, 110, 20))) &&
	       Write("gem_pressed.png", 64, 64, gem(Rgb(200, 160, 60), Rgb(110, 70, 10))) &&
	       Write("gem_rollover.png", 64, 64, gem(Rgb(255, 250, 190), Rgb(210, 150, 40))) &&
	       Write("gem_mask.png", 64, 64,
	             [](float x, float y) {
		             float v = Circle(x, y, 32, 32, 30) <= 0 ? 1.0f : 0.0f;
		             return Rgba{v, v, v, 1};
	             },
	             true);
}

bool CloseButton()
{
	auto close = [](Rgba fill) -> Painter {
		return [=](float x, float y) {
			Rgba c = Panel(24, 24, 5, fill, Mix(fill, Rgb(0, 0, 0), 0.4f), Rgb(40, 10, 10))(x, y);
			float d = std::min(Segment(x, y, 7, 7, 17, 17), Segment(x, y, 17, 7, 7, 17)) - 1.5f;
			return Over(c, Rgb(255, 255, 255, Cover(d) * c.a));
		};
	};
	return Write("close_normal.png", 24, 24, close(Rgb(200, 60, 50))) &&
	       Write("close_pressed.png", 24, 24, close(Rgb(130, 30, 25))) &&
	       Write("close_rollover.png", 24, 24, close(Rgb(240, 100, 80)));
}

// Rail pieces are drawn upright (12 wide): a rounded top cap, a middle that is stretched, a
// rounded bottom cap; the thumb is a knob.
bool Slider()
{
	auto rail = [](float x, float y, float top, float bottom) {
		float d = RoundRect(x, y, 6, (top + bottom) / 2, 4, (bottom - top) / 2, 4);
		Rgba c = Mix(Rgb(110, 110, 120), Rgb(60, 60, 70), std::fabs(x - 6) / 6);
		c.a = Cover(d);
		return c;
	};
	auto knob = [](bool roll) -> Painter {
		return [=](float x, float y) {
			float d = Circle(x, y, 10, 10, 9);
			float shade = std::clamp(std::hypot(x - 7, y - 7) / 14.0f, 0.0f, 1.0f);
			Rgba c = Mix(roll ? Rgb(255, 200, 120) : Rgb(230, 160, 80), Rgb(120, 60, 20), shade);
			c = Mix(c, Rgb(50, 25, 10), std::clamp(d + 2.0f, 0.0f, 1.0f));
			c.a = Cover(d);
			return c;
		};
	};
	return Write("rail_top.png", 12, 8, [&](float x, float y) { return rail(x, y, 0.5f, 20); }) &&
	       Write("rail_mid.png", 12, 4, [&](float x, float y) { return rail(x, y, -20, 24); }) &&
	       Write("rail_bot.png", 12, 8, [&](float x, float y) { return rail(x, y, -12, 7.5f); }) &&
	       Write("thumb.png", 20, 20, knob(false)) && Write("thumb_roll.png", 20, 20, knob(true));
}

// The backdrop of a dialog and the white field behind a text edit.
bool Panels()
{
	return Write("panel.png", 440, 330, Panel(440, 330, 14, Rgb(44, 58, 92, 0.94f), Rgb(20, 26, 46, 0.94f), Rgb(200, 170, 100))) &&
	       Write("field.png", 264, 28, Panel(264, 28, 4, Rgb(250, 250, 246), Rgb(226, 226, 220), Rgb(90, 90, 100)));
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: mkwidgets <folder>\n");
		return 2;
	}
	gFolder = argv[1];
	bool ok = PushButtons() && CheckBoxes() && RadioButtons() && GemButton() && CloseButton() && Slider() && Panels();
	return ok ? 0 : 1;
}
