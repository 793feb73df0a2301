/*
 * Fills the backdrop and lets typed digits switch between pages, with showPage leaving just the
 * chosen one visible and active. The order of the addPage calls decides which digit opens which
 * page. Input handled here is still passed on to the base class afterwards.
 */
#include "game/screens/demoscreen.h"

#include "toolkit/core/ovevent.h"
#include "toolkit/core/shapes.h"

#include "sound/sound.h"

void ColourPanel::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	OvGUI::Shapes::instance()->drawFillRect(getLeft(), getTop(), getRight(), getBottom(), r, g, b,
		getOpacity());
	OvGUI::Window::draw();
}

DemoScreen::DemoScreen() : ColourPanel(0.90, 0.81, 0.62)
{
	setName(kWindowName);
	setUseVirtCoordPos(true, true);
	setUseVirtCoordDim(true, true);
	setVirtSize(1, 1);
}

DemoScreen::~DemoScreen()
{
	// Children leave their parents before they go, the last made first.
	for (auto it = ownedPages.rbegin(); it != ownedPages.rend(); ++it) {
		// Asks the page for its parent, as it may already be out of the tree.
		if (OvGUI::Window* parent = (*it)->getParent())
			parent->removeWindow(it->get());
		it->reset();
	}
}

void DemoScreen::addPage(OvGUI::Window* page)
{
	// True for the first page only, so both calls must come before push_back.
	page->setVisible(pages.empty());
	page->setActive(pages.empty());
	addWindow(page);
	pages.push_back(page);
}

void DemoScreen::showPage(size_t index)
{
	if (index >= pages.size())
		return;
	// The shown page takes the keys at once, without a click first.
	for (size_t i = 0; i < pages.size(); ++i) {
		pages[i]->setVisible(i == index);
		pages[i]->setActive(i == index);
	}
}

void DemoScreen::messageCallback(OvGUI::OvEvent& e)
{
	// '1' becomes index 0 and '9' index 8; showPage ignores a number beyond the last page.
	if (e.type == OvGUI::OvEvent::kCharTyped && e.character >= '1' && e.character <= '9')
		showPage(size_t(e.character - '1'));
	if (e.type == OvGUI::OvEvent::kCharTyped && (e.character == 'g' || e.character == 'G') &&
		startSession)
		startSession();
	ColourPanel::messageCallback(e);
}

void DemoScreen::messageMousePressed(int x, int y, int button)
{
	// Held in memory: a click is short and played often.
	if (!click)
		click = TSound::Get("sounds/click", true, 0);
	if (click)
		click->Play(false);
	ColourPanel::messageMousePressed(x, y, button);
}

void DemoScreen::releaseSounds()
{
	// Drops this screen's share only; another press would fetch the sound again.
	click.reset();
}
