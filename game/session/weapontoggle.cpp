/*
 * Switches between sword and firearm according to the reload ratio and the player's clicks.
 * setWeaponRatioFull swaps the ranged button for the loading picture and back, while itemSelected,
 * reached because the group is its own listener, passes a permitted choice to the game window or
 * puts the selection back. Both rely on isMeleeAvailable, which asks the player for its lock. draw
 * reads the stored ratio to paint the red sector over the buttons.
 */
#include "game/session/weapontoggle.h"

#include <algorithm>

#include "game/characters/characterelement.h"
#include "game/characters/stateundefendedattack.h"
#include "base/rect.h"
#include "game/objects/soundeffectsystem.h"
#include "game/levels/options.h"
#include "render/renderer.h"
#include "game/session/gamewindow.h"
#include "toolkit/widgets/graphic.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/stringtable.h"

namespace {

constexpr int kRangedX = 45;
constexpr float kSectorAlpha = 0.23f;

std::unique_ptr<OvGUI::GraphicButton> makeButton(char const* up, char const* down,
	char const* over, char const* disabled, str tip, int x)
{
	auto button = std::make_unique<OvGUI::GraphicButton>();
	button->setGraphic(up, down, over, disabled);
	button->setTooltip(true, tip);
	button->setAlign(OvGUI::Window::kAlignLeft, OvGUI::Window::kAlignTop);
	button->setPixAlPos(x, 0);
	return button;
}

} // namespace

WeaponToggle::WeaponToggle(GameWindow* game)
	: game(game),
	  overlay(OvGUI::ImageMaps::instance()->getCell("gui_ranged_overlay")),
	  bar(OvGUI::ImageMaps::instance()->getCell("gui_weapon_bar"))
{
	OvGUI::StringTable* strings = OvGUI::StringTable::instance();
	auto meleeButton = makeButton("gui_melee_up", "gui_melee_down", "gui_melee_over",
		"gui_melee_up", strings->getString("weaponmeleebuttontip"), 0);
	auto rangedButton = makeButton("gui_ranged_up", "gui_ranged_down", "gui_ranged_over",
		"gui_ranged_disabled", strings->getString("weaponrangedbuttontip"), kRangedX);
	// The plain pointers are taken before the moves below empty the unique_ptrs.
	melee = meleeButton.get();
	ranged = rangedButton.get();
	addButton(std::move(meleeButton));
	addButton(std::move(rangedButton));

	loading = std::make_unique<OvGUI::Graphic>();
	if (OvGUI::ImageMapCellPair* cell =
			OvGUI::ImageMaps::instance()->getCell("gui_ranged_disabled"))
		loading->setGraphic(cell->getImageMap(), cell->getCellIndex());
	loading->setAlign(kAlignLeft, kAlignTop);
	// Same place as the ranged button, since each stands in for the other.
	loading->setPixAlPos(kRangedX, 0);
	loading->setVisible(false);
	addWindow(loading.get());

	setFitSize();
	setListener(this);
	setSelectedIndex(0);
}

WeaponToggle::~WeaponToggle()
{
	// The picture belongs to this object but is also a child window. Members are destroyed before
	// the base class, so it is taken out of the window first.
	if (loading)
		removeWindow(loading.get());
}

bool WeaponToggle::isMeleeAvailable()
{
	// Without a player the flag the game window reported last answers.
	CharacterElement* player = game ? game->getPlayerCharacter() : nullptr;
	return player ? !player->getLockRangedStill() : !lockedRangedStill;
}

bool WeaponToggle::isRangedAvailable()
{
	return ratioFull >= 1.0 || !isMeleeAvailable();
}

bool WeaponToggle::isLoadingShown() const
{
	return loading && loading->isVisible();
}

void WeaponToggle::setWeaponRatioFull(double ratio)
{
	// Written so that a NaN also becomes 0: 1.3 gives 1, -0.2 gives 0.
	ratioFull = ratio >= 0.0 ? std::min(ratio, 1.0) : 0.0;
	if (ratioFull < 1.0) {
		// A player still inside an undefended attack's animation keeps its weapon: the shot
		// that emptied the firearm must not swap the aim pose for the sword mid-attack.
		CharacterElement* player = game ? game->getPlayerCharacter() : nullptr;
		StateUndefendedAttack* attack = player ? player->getStateUndefendedAttack() : nullptr;
		bool const attackRuns = attack && attack->stillInAttackAnimation();
		// When melee is locked out the ranged button stays visible and selected, even during the
		// reload.
		if (!attackRuns && isMeleeAvailable()) {
			loading->setVisible(true);
			ranged->setVisible(false);
			setSelectedButton(melee);
			if (game)
				game->weaponMeleeSelected();
		}
	} else {
		// Sounds on the step from below 1 to 1. previousRatio starts at 1, so a firearm that is
		// loaded from the outset stays silent.
		if (previousRatio < 1.0) {
			SoundEffectSystem::instance()->playSoundEffect("musketreload", 0.7f, 0.0f);
			++reloadSounds;
		}
		// The ranged button returns, but the selection is left as it was: a player moved to the
		// sword has to choose the firearm again.
		loading->setVisible(false);
		ranged->setVisible(true);
	}
	previousRatio = ratioFull;
}

void WeaponToggle::itemSelected(OvGUI::Window* group, int index)
{
	if (group != this || !isVisible())
		return;
	// Compares buttons rather than index numbers, so the order in which they were added does not
	// matter here.
	if (getButton(index) == melee) {
		if (isMeleeAvailable()) {
			if (game)
				game->weaponMeleeSelected();
		} else {
			setSelectedButton(ranged);
		}
	} else if (getButton(index) == ranged) {
		// A firearm still reloading is refused while the sword can be used; with melee locked out,
		// the choice goes through at any ratio.
		if (ratioFull < 1.0 && isMeleeAvailable()) {
			setSelectedButton(melee);
		} else if (game) {
			game->weaponRangedSelected();
		}
	}
}

void WeaponToggle::draw()
{
	if (!isVisible())
		return;
	if (bar && bar->getImageMap()) {
		bar->setCell();
		OvGUI::ImageMap* map = bar->getImageMap();
		if (map->getCellWidth() > 0 && map->getCellHeight() > 0) {
			map->setNormalBlending();
			map->setBlitColour(1, 1, 1, 1);
			map->blitAlphaRectFx(getLeft() + 35, getTop() + 16, 0.0f, 1.0f, 1.0f);
		}
	}
	OvGUI::ToggleButtonGroup::draw();
	if (ratioFull < 1.0)
		drawReloadSector();
}

void WeaponToggle::drawReloadSector()
{
	if (!overlay || !overlay->getImageMap())
		return;
	bool pressed = ranged->getState() == OvGUI::Button::kStateDown;
	int x0 = getLeft() + 47 + (pressed ? 1 : 0);
	int y0 = getTop() + 1 + (pressed ? 1 : 0);
	double r = 1.0 - ratioFull;
	overlay->setCell();
	OvGUI::ImageMap* map = overlay->getImageMap();
	int w = map->getCellWidth();
	int h = map->getCellHeight();
	if (w <= 0 || h <= 0)
		return;
	int screenW = Options::instance()->getWidth();
	int screenH = Options::instance()->getHeight();
	map->setNormalBlending();
	map->setBlitColour(1, 0, 0, 1);
	// Turns the cell about the middle of its bottom edge. The second blit, one pixel lower,
	// deepens the faint red where the two overlap.
	auto piece = [&](double angle) {
		for (int dy = 0; dy < 2; ++dy)
			map->blitAlphaFloatWithCenter(x0 + w / 2.0, y0 + h + dy, w / 2.0, h, float(angle),
				1.0f, kSectorAlpha);
	};
	// A turned blit ignores the image map's own clip, so the halves are cut by the
	// renderer's clipping rectangle, each bound kept inside the screen.
	TRenderer* renderer = TRenderer::GetInstance();
	if (!renderer)
		return;
	// Clamped before the cast, as a negative int would wrap to a huge unsigned bound. The split at
	// x0 + h meets the pivot at x0 + w / 2 when the cell is twice as wide as high.
	uint32_t const split = uint32_t(std::clamp(x0 + h, 0, screenW));
	uint32_t const right = uint32_t(std::max(screenW, 0));
	uint32_t const bottom = uint32_t(std::max(screenH, 0));
	// r is the part still to reload. At r = 0.25 one piece is turned to 90 - 0.5 x 180 = 0 degrees
	// and cut at the split. At r = 0.75 a whole piece at 90 is joined by one at 270 - 0.5 x 180 =
	// 180, kept to the right of the split.
	if (r <= 0.5) {
		renderer->PushClippingRectangle(TURect(0, 0, split, bottom));
		piece(90 - (1 - 2 * r) * 180);
	} else {
		piece(90);
		renderer->PushClippingRectangle(TURect(split, 0, right, bottom));
		piece(270 - (1 - 2 * (r - 0.5)) * 180);
	}
	// Each branch pushes exactly one rectangle, so one pop restores the clipping.
	renderer->PopClippingRectangle();
}
