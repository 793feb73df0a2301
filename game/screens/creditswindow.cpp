/*
 * Reads the credits once, lays them out as one tall text graphic and scrolls it by frame time.
 * Activation restarts the scroll and loads the backdrop; updateSelf moves the text and starts the
 * way back to the menu when it has passed. The backdrop lives only until the window is hidden,
 * while the laid-out text is kept for the next showing.
 */
#include "game/screens/creditswindow.h"

#include "base/color.h"
#include "base/rect.h"
#include "base/vec.h"
#include "files/file.h"
#include "game/screens/screenconventions.h"
#include "text/textgraphic.h"
#include "toolkit/pictures/chunkedimage.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/core/timer.h"
#include "toolkit/core/transition.h"
#include "toolkit/files/utils.h"

#include <string>

namespace {

constexpr unsigned kTextBoxWidth = 800;
constexpr unsigned kTextBoxHeight = 10000;
constexpr unsigned kDrawHeightLimit = 1000;

} // namespace

CreditsWindow::CreditsWindow()
{
	setName("creditswindow");
	setUseVirtCoordPos(false, false);
	setUseVirtCoordDim(false, false);
	setPixSize(800, 600);
	setAlign(kAlignCentre, kAlignMiddle);
	setAlwaysActive(false);
	setMouseMoveToTop(false);

	text = readCreditsText(OvGUI::Pathnames::instance()->getDataFolder() + str("credits.txt"));
	// The window's own font is preferred, then font 0; with neither, the text graphic is created
	// with an empty font name and height 0.
	OvGUI::Font* font = getFont() ? getFont() : OvGUI::Fonts::instance()->getFont(0);
	str const fontName = font ? font->getFontName() : str();
	int const lineHeight = font ? font->getHeightPix() : 0;
	creditsText = TTextGraphic::Create(text, kTextBoxWidth, kTextBoxHeight, TTextGraphic::kCenter,
		fontName.c_str(), lineHeight > 0 ? unsigned(lineHeight) : 0u, TColor(1, 1, 1, 1));
}

CreditsWindow::~CreditsWindow() = default;

str CreditsWindow::readCreditsText(str path)
{
	std::string kept;
	TFile file;
	if (!file.Open(path, kFileReadBinary))
		return str();
	unsigned char byte = 0;
	// The limit counts kept bytes, not bytes read: skipped ones use up none of the 4999. A UTF-8
	// letter outside ASCII vanishes entirely, since all its bytes are 128 or above.
	while (int(kept.size()) < kMaxTextBytes && file.Read(&byte, 1) == 1) {
		// Only plain ASCII is kept: the credits font has nothing else.
		if (byte >= 128)
			continue;
		kept.push_back(char(byte));
	}
	file.Close();
	return str(kept.c_str());
}

void CreditsWindow::messageActivate()
{
	if (!backdrop)
		backdrop = std::make_unique<OvGUI::ChunkedImage>(OvGUI::Pathnames::instance()->getGraphics(),
			"vezurovez");
	// Both are reset on each activation: a leftover leaving flag would keep a second showing from
	// ever ending. The text starts one screen height below the window's top, out of sight.
	leaving = false;
	scrollOffset = OvGUI::Manager::screenHeight();
}

void CreditsWindow::updateSelf()
{
	if (OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny())
		manager->setFillBack();
	Window::updateSelf();
	scrollOffset -= OvGUI::Timer::instance()->getDeltaT() * kScrollSpeed;
	// Scrolling goes on during the fade, but this return keeps later frames from starting the
	// transition again.
	if (leaving || !creditsText)
		return;
	TRect bounds;
	creditsText->GetTextBounds(&bounds, 1.0f);
	// The offset is the text's top, so the text is gone once it falls below minus the text's
	// bottom. With a screen height of 600 and a bottom of 1400, that is 2000 pixels, or 40 s at 50
	// per second.
	if (scrollOffset >= -double(bounds.bottom))
		return;
	// The whole text has passed the top: fade out, and back to the main menu.
	OvGUI::Transition* out = screens::makeTransition(5, 0, 0, 1.0);
	if (OvGUI::Window* mainMenu = OvGUI::Manager::getInstanceIfAny()
			? OvGUI::Manager::getInstanceIfAny()->getChild("mainmenu")
			: nullptr) {
		// Only an existing main menu gets a follow-up transition; without one this window still
		// fades out.
		out->setNextTransition(screens::makeTransition(6, 0, 0, 0.3));
		out->setNextWindow(mainMenu);
		mainMenu->setAlwaysActive(true);
	}
	setTransition(out);
	setAlwaysActive(false);
	leaving = true;
}

void CreditsWindow::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	Window::draw();
}

void CreditsWindow::drawBetweenWindowAndTransition()
{
	// Under the transition's cover, so that the closing fade covers the backdrop too.
	if (backdrop)
		backdrop->blitAlphaRectFx(0, 0, float(getOpacity()));
	if (creditsText)
		creditsText->Draw(TVec2(float(getLeft()), float(getTop() + OvGUI::roundToInt(scrollOffset))),
			kDrawHeightLimit, 1.0f, 0, 1.0f);
}

void CreditsWindow::messageBecomeInvisible()
{
	// Frees the picture while the credits are hidden; messageActivate loads it again.
	backdrop.reset();
}

void CreditsWindow::messageCallback(OvGUI::OvEvent& e)
{
	Window::messageCallback(e);
}
