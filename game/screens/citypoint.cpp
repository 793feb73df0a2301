/*
 * Animates and draws one world-map point with its name. Each update compares the pointer with the
 * point and moves scale and label alpha towards their hovered or idle ends; drawPoint and drawText
 * only read that state, so without updates the picture stands still. Positions are relative to the
 * window, whose left and top are added only when drawing.
 */
#include "game/screens/citypoint.h"

#include <algorithm>

#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/shapes.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

namespace {

constexpr int kLabelFont = 5;
constexpr double kPivot = 8.0;
constexpr float kPointTint[4] = {0.85f, 0.78f, 0.59f, 1.0f};
constexpr double kMinLabelAlpha = 0.001;
constexpr int kHaloSteps = 10;
constexpr double kHaloAlpha = 0.03;

} // namespace

CityPoint::CityPoint(str key, int x, int y)
	: name(OvGUI::StringTable::instance()->getString(key)),
	  image(OvGUI::ImageMaps::instance()->getCell("worldmappoint")),
	  pos(x, y)
{
}

void CityPoint::update(int x, int y)
{
	double const dt = OvGUI::Timer::instance()->getDeltaT();
	hovered = OvGUI::distanceBetweenPoints(pos, OvGUI::Vector2d(x, y)) < kHoverDistance;
	// Moves by speed times frame time and stops at the limits, so leaving halfway reverses from
	// the current size without a jump. Growing from 0.5 to 1.0 at 3.5 per second takes about 0.14
	// s; the label's full fade at 5 per second takes 0.2 s.
	scale = std::clamp(scale + (hovered ? kScaleSpeed : -kScaleSpeed) * dt, kMinScale, kMaxScale);
	labelAlpha = std::clamp(labelAlpha + (hovered ? kLabelSpeed : -kLabelSpeed) * dt, 0.0, 1.0);
}

void CityPoint::drawPoint(OvGUI::Window* window)
{
	if (!window || !image || !image->getImageMap())
		return;
	OvGUI::ImageMap* map = image->getImageMap();
	image->setCell();
	if (map->getCellWidth() <= 0 || map->getCellHeight() <= 0)
		return;
	map->setNormalBlending();
	map->setBlitColour(kPointTint[0], kPointTint[1], kPointTint[2], kPointTint[3]);
	map->blitAlphaFloatWithCenter(window->getLeft() + OvGUI::roundToInt(pos.x),
		window->getTop() + OvGUI::roundToInt(pos.y), kPivot, kPivot, 0.0f, float(scale), 1.0f);
}

void CityPoint::drawText(OvGUI::Window* window)
{
	if (!window || labelAlpha < kMinLabelAlpha)
		return;
	OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(kLabelFont);
	if (!font)
		return;
	int const px = OvGUI::roundToInt(window->getLeft() + pos.x);
	int const py = OvGUI::roundToInt(window->getTop() + pos.y);
	int const h = font->getHeightPix();
	int const w = font->getStringWidth(name);
	int const yc = py + h / 2;
	OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
	// Ten faint rectangles, each one pixel larger on every side, overlap fully in the middle and
	// singly at the rim, which gives the soft edge. With w = 60, h = 20 and the point at (400,
	// 300), they grow from 324..387 by 291..308 to 315..396 by 282..317.
	for (int k = 0; k < kHaloSteps; ++k)
		shapes->drawFillRect(px - 16 - w - k, yc - h + 1 - k, px - 13 + k, yc - 2 + k, 0, 0, 0,
			kHaloAlpha * labelAlpha);
	using M = OvGUI::Manager;
	font->setColour(M::textColourR, M::textColourG, M::textColourB,
		M::textColourA * labelAlpha * 0.8);
	// Two copies of the name lie one pixel apart; the second, up and to the left, covers the
	// first, so their order matters.
	font->drawStringFromRight(name, px - 14, py - h / 2 + 1);
	font->setColour(M::textShadowColourR, M::textShadowColourG, M::textShadowColourB,
		M::textShadowColourA * labelAlpha);
	font->drawStringFromRight(name, px - 15, py - h / 2);
}
