/*
 * Renders the selected name into a text graphic when it changes and draws that graphic at a fixed
 * offset from the parent. The name and its graphic change together in setText, and draw only reads
 * them.
 */
#include "game/screens/selectednamewindow.h"

#include "base/color.h"
#include "base/vec.h"
#include "text/textgraphic.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/core/manager.h"

namespace {

constexpr unsigned int kBoxWidth = 250;
constexpr unsigned int kBoxHeight = 40;
constexpr int kCentred = 5;
constexpr int kFontSlot = 5;
constexpr int kOffsetX = 475;
constexpr int kOffsetY = 283;
constexpr unsigned int kHeightLimit = 100;

} // namespace

SelectedNameWindow::SelectedNameWindow() = default;

SelectedNameWindow::~SelectedNameWindow() = default;

bool SelectedNameWindow::contains(double, double)
{
	return false;
}

bool SelectedNameWindow::contains(int, int)
{
	return false;
}

void SelectedNameWindow::setText(str text)
{
	// Callers may pass the same name repeatedly without causing a new rendering.
	if (text == name)
		return;
	name = text;
	// Dropped before the empty test, so that clearing the name also removes the old picture.
	rendered.reset();
	if (name.length() == 0)
		return;
	OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(kFontSlot);
	str fontName = font ? font->getFontName() : str();
	// A missing font slot leaves an empty font name and height 0, and a negative height is also
	// passed on as 0.
	int lineHeight = font ? font->getHeightPix() : 0;
	TColor colour(OvGUI::Manager::titleColourR, OvGUI::Manager::titleColourG,
		OvGUI::Manager::titleColourB, OvGUI::Manager::titleColourA);
	rendered = TTextGraphic::Create(name, kBoxWidth, kBoxHeight, kCentred, fontName.c_str(),
		lineHeight > 0 ? unsigned(lineHeight) : 0u, colour);
}

void SelectedNameWindow::updateSelf()
{
	OvGUI::Window::updateSelf();
}

void SelectedNameWindow::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	OvGUI::Window::draw();
	if (!rendered)
		return;
	// Without a parent the offsets count from the screen's origin.
	int left = parent ? parent->getLeft() : 0;
	int top = parent ? parent->getTop() : 0;
	rendered->Draw(TVec2(float(left + kOffsetX), float(top + kOffsetY)), kHeightLimit, 1.0f, 0,
		float(getOpacity()));
}
