// The game window's drawing and its HUD: the pieces built with the window, where they sit,
// which of them scripts show or hide, the pictures the window draws itself (a background
// shown by scripts and the title picture) and the order of everything drawn in a frame.
#include "game/levels/debugoverlays.h"
#include "game/session/gamewindow.h"

#include "base/debug.h"
#include "game/characters/characterelement.h"
#include "game/economy/inventory.h"
#include "game/levels/level.h"
#include "game/objects/doorlockmanager.h"
#include "game/objects/overridesaveposmanager.h"
#include "game/objects/particleengine.h"
#include "game/objects/polydrawer.h"
#include "game/objects/triggerareamanager.h"
#include "game/objects/weathermanager.h"
#include "game/session/highlighteddisplay.h"
#include "game/story/mouseovertag.h"
#include "game/session/ointmentbutton.h"
#include "game/levels/options.h"
#include "game/session/playerhealthbar.h"
#include "game/session/weapontoggle.h"
#include "game/session/xpprogressdisplay.h"
#include "game/characters/camera.h"
#include "game/story/colourfader.h"
#include "game/story/bubblemanager.h"
#include "game/story/missionmanager.h"
#include "toolkit/pictures/chunkedimage.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/widgets/label.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/stringtable.h"

#include <algorithm>
#include <initializer_list>

namespace {

// The title picture is made for an 800 x 600 screen and sits 50 pixels above its centre.
constexpr int kTitleWidth = 800;
constexpr int kTitleHeight = 600;
constexpr int kTitleRaise = 50;
// Opacities up to this one leave the title out altogether.
constexpr double kTitleMinOpacity = 0.01;

// A graphic button of the HUD: its four cells (the up cell again when disabled), its tooltip
// text, its place at the bottom left.
std::unique_ptr<OvGUI::GraphicButton> hudButton(char const* cells, str tip, int x,
	OvGUI::Listener* listener)
{
	auto button = std::make_unique<OvGUI::GraphicButton>();
	str const base = str("gui_") + cells;
	button->setGraphic(base + "_up", base + "_down", base + "_over", base + "_up");
	button->setTooltip(true, tip);
	button->setPixAlPos(x, 3);
	button->setAlign(OvGUI::Window::kAlignLeft, OvGUI::Window::kAlignBottom);
	button->setListener(listener);
	return button;
}

} // namespace

// ---- the HUD ----

void GameWindow::buildHud()
{
	OvGUI::StringTable* strings = OvGUI::StringTable::instance();
	pauseButton = hudButton("pause", strings->getString("pausebuttontip"), hudButtonX[0], this);
	inventoryButton =
		hudButton("inventory", strings->getString("inventorybuttontip"), hudButtonX[1], this);
	mapButton = hudButton("map", strings->getString("mapbuttontip"), hudButtonX[2], this);
	dismountButton =
		hudButton("dismount", strings->getString("dismountbuttontip"), hudButtonX[3], this);
	dismountButton->setVisible(false);
	for (OvGUI::GraphicButton* b :
		{pauseButton.get(), inventoryButton.get(), mapButton.get(), dismountButton.get()})
		addWindow(b);

	weaponToggle = std::make_unique<WeaponToggle>(this);
	weaponToggleHiddenByScript = false;
	weaponToggle->setPixAlPos(4, 3);
	weaponToggle->setAlign(OvGUI::Window::kAlignRight, OvGUI::Window::kAlignBottom);
	weaponToggle->setVisible(false);
	weaponToggle->setOpacity(1.0);
	addWindow(weaponToggle.get());

	healthBar = std::make_unique<PlayerHealthBar>();
	addWindow(healthBar.get());

	playerIdleTime = 0;
	gameTime = 0;
	baseMusicId = -1;
	combatMusicId = -1;
	musicLevel = nullptr;
	hudPrimed = false;

	ointmentButton = std::make_unique<OintmentButton>();
	ointmentButton->setTooltip(true, strings->getString("useointmentbuttontip"));
	ointmentButton->setPixAlPos(198, 3);
	ointmentButton->setAlign(OvGUI::Window::kAlignLeft, OvGUI::Window::kAlignTop);
	ointmentButton->setListener(this);
	addWindow(ointmentButton.get());

	titleOpacity = 0;
	// An absent picture loads as an empty one and draws nothing.
	titlePicture = std::make_unique<OvGUI::ChunkedImage>(
		OvGUI::Pathnames::instance()->getGraphics(), "sabrenautstitle");

	// Highlighted element name, pointer position, active level name.
	int const labelY[3] = {50, 10, 30};
	for (int i = 0; i < 3; ++i) {
		debugLabels[i] = std::make_unique<OvGUI::Label>();
		debugLabels[i]->setText("None");
		debugLabels[i]->setPixAlPos(10, labelY[i]);
		debugLabels[i]->setAlign(OvGUI::Window::kAlignCentre, OvGUI::Window::kAlignBottom);
		debugLabels[i]->setColour(1, 1, 0.5, 1);
		debugLabels[i]->setVisible(false);
		addWindow(debugLabels[i].get());
	}
}

OvGUI::Label* GameWindow::getDebugLabel(int i) const
{
	return i >= 0 && i < 3 ? debugLabels[i].get() : nullptr;
}

void GameWindow::setInventoryButtonVisible(bool shown)
{
	inventoryButton->setVisible(shown);
	calcDismountButtonPos();
}

void GameWindow::setMapButtonVisible(bool shown)
{
	mapButton->setVisible(shown);
	calcDismountButtonPos();
}

void GameWindow::calcDismountButtonPos()
{
	int x = hudButtonX[1];
	if (inventoryButton->isVisible())
		x = mapButton->isVisible() ? hudButtonX[3] : hudButtonX[2];
	dismountButton->setPixAlPos(x, 3);
}

void GameWindow::setPauseButtonVisible(bool shown)
{
	pauseButton->setVisible(shown);
}

void GameWindow::setHealthBarVisible(bool shown)
{
	healthBar->setVisible(shown);
}

void GameWindow::setOintmentButtonVisible(bool shown)
{
	ointmentButton->setVisible(shown);
}

void GameWindow::setWeaponToggleOverrideNotVisible(bool hidden)
{
	// The frame update shows the toggle again when the override ends and a ranged weapon is
	// carried.
	weaponToggleHiddenByScript = hidden;
	if (hidden)
		weaponToggle->setVisible(false);
}

void GameWindow::getBubbleArea(double& left, double& top, double& right, double& bottom)
{
	// Each shown piece takes the row from its aligned edge to its far side, across the whole
	// width: a bubble that keeps out of the rows keeps off every piece in them.
	auto reach = [](std::initializer_list<OvGUI::Window*> pieces) {
		int row = 0;
		for (OvGUI::Window* piece : pieces)
			if (piece && piece->isVisible())
				row = std::max(row, piece->getPixAlPosY() + piece->getPixHeight());
		return row;
	};
	int const topRow = reach({healthBar.get(), ointmentButton.get()});
	int const bottomRow = reach({pauseButton.get(), inventoryButton.get(), mapButton.get(),
		dismountButton.get(), weaponToggle.get()});
	left = getSpriteLeft();
	right = getSpriteRight();
	top = getSpriteTop() + topRow;
	bottom = getSpriteBottom() - bottomRow;
}

void GameWindow::updateOintmentCount()
{
	if (mainInventory)
		ointmentButton->setNumOintments(mainInventory->getNumOintments());
}

// ---- the pictures ----

void GameWindow::setTitleOpacity(double opacity)
{
	// Not a number reads as 0.
	titleOpacity = opacity > 0 ? std::min(opacity, 1.0) : 0.0;
}

void GameWindow::showChunkedBackground(str name)
{
	backgroundPicture.reset();
	// The picture and its chunk files are looked up below the graphics folder through the
	// file layer, which refuses names that climb out of it ("..") or start anew ("/"), so a
	// script cannot show a file from elsewhere.
	auto picture =
		std::make_unique<OvGUI::ChunkedImage>(OvGUI::Pathnames::instance()->getGraphics(), name);
	if (!picture->isImageLoaded()) {
		WriteDbgError("GameWindow: showChunkedBackground: no picture \"%s\" in the graphics "
			"folder", name.c_str());
		return;
	}
	backgroundPicture = std::move(picture);
}

void GameWindow::hideChunkedBackground()
{
	backgroundPicture.reset();
}

void GameWindow::drawBreadcrumbs()
{
	if (missionManager)
		missionManager->drawBreadcrumbs(getPlayerCharacter(), this, activeLevel);
}

// ---- the frame's drawing ----

void GameWindow::draw()
{
	if (!isVisible())
		return;
	Options* options = Options::instance();
	int const screenWidth = options->getWidth();
	int const screenHeight = options->getHeight();

	// 1. The background picture, centred; black around one smaller than the screen.
	if (backgroundPicture) {
		int const w = backgroundPicture->getWidth();
		int const h = backgroundPicture->getHeight();
		if (w < screenWidth || h < screenHeight)
			if (OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny())
				manager->fill(0, 0, 0);
		backgroundPicture->blitAlphaRect((screenWidth - w) / 2, (screenHeight - h) / 2);
	}

	// 2-4. The level (with the footprint guide between its layers), the smoke and sparks
	// over it and the mission markers.
	if (activeLevel)
		activeLevel->draw();
	if (particleEngine)
		particleEngine->draw();
	CharacterElement* player = getPlayerCharacter();
	if (missionManager)
		missionManager->drawMarkers(player, this, activeLevel);

	// 5-8. The inventory's pop-up, the hurt flash, the weather, a door's fade.
	if (mainInventory)
		mainInventory->drawPopupMessage(this);
	healthBar->drawScreenFlash();
	if (weatherManager)
		weatherManager->draw();
	if (camera)
		camera->drawFadeColour();

	// 9, 10. The collision view, and the polygons scripts and the collision view queued.
	if (DebugOverlays::instance()->getShowCollisionInfo()) {
		if (triggerAreaManager)
			triggerAreaManager->draw();
		if (doorLockManager)
			doorLockManager->draw();
		if (overrideSavePosManager)
			overrideSavePosManager->draw();
	}
	PolyDrawer::instance()->draw(this);

	// 11. The HUD and the scripts' widgets.
	OvGUI::Window::draw();

	// 12-14. Speech, the highlighted and experience displays, the quick information tag.
	if (bubbleManager)
		bubbleManager->draw();
	if (highlightedDisplay)
		highlightedDisplay->draw();
	if (xpProgressDisplay)
		xpProgressDisplay->draw();
	if (mouseOverTag)
		mouseOverTag->draw(1.0f);
	// The notice of a failed save, fading out over its last second.
	if (saveNotice && saveNoticeTime > 0)
		saveNotice->draw(float(std::min(1.0, saveNoticeTime)));

	// 15. The title, centred on the screen and raised.
	if (titlePicture && titleOpacity > kTitleMinOpacity)
		titlePicture->blitAlphaRectFx((screenWidth - kTitleWidth) / 2,
			(screenHeight - kTitleHeight) / 2 - kTitleRaise, float(titleOpacity));

	// 16, 17. The particles on top, and last the colour fader over all of it.
	if (particleEngineOnTop)
		particleEngineOnTop->draw();
	if (colourFader)
		colourFader->draw();
}
