/*
 * Runs the item grid in three modes: managing the player's own stacks, buying, and selling. open
 * passes a matrix to init, which builds the slot rectangles and clears the selection; mouse, keys
 * and buttons then act on the selected slot. Actions that need an answer only show a popup, and
 * updateSelf polls the popups each frame and carries out the answer. In buy mode the selection
 * lies in the shown matrix while purchases go into the player's own, so that code fetches the two
 * separately. The weapon in use and the loaded ratio are saved on opening and restored on closing.
 */
#include "game/screens/inventorywindow.h"

#include "game/characters/characterelement.h"
#include "game/characters/experiencesystem.h"
#include "game/economy/inventory.h"
#include "game/economy/inventoryitems.h"
#include "game/economy/inventorymatrix.h"
#include "game/economy/itemtype.h"
#include "game/levels/level.h"
#include "game/objects/soundeffectsystem.h"
#include "game/screens/confirmwindow.h"
#include "game/screens/dialoglayout.h"
#include "game/screens/mouseovertagarea.h"
#include "game/screens/screenconventions.h"
#include "game/screens/selectednamewindow.h"
#include "game/screens/statbar.h"
#include "game/session/gamewindow.h"
#include "game/story/missionmanager.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/widgets/graphic.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/input.h"
#include "toolkit/widgets/label.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/ovevent.h"
#include "toolkit/widgets/textbox.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/files/utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

using OvGUI::Window;

namespace {

constexpr int kInventoryWidth = 750;
constexpr int kInventoryHeight = 520;
// The use, equip, unequip, buy and sell buttons all share this place in the item panel;
// updateSelected shows at most one of them at a time.
constexpr int kActionX = 140;
constexpr int kActionY = 134;
constexpr int kActionWidth = 110;
constexpr int kActionHeight = 30;
// Stacks are drawn this far right and down inside their slot.
constexpr int kItemInset = 4;
constexpr double kStatTipDelay = 0.1;
constexpr float kEquipVolume = 0.5f;
constexpr float kQuietUnequipVolume = 0.25f;
constexpr float kDropVolume = 0.36f;

// The icons, the tips, the Stat values and the four-element arrays in updateStats share one order:
// melee, defence, honour, ranged. Changing one means changing them all.
char const* const kStatIcons[4] = {"inv_icon_melee", "inv_icon_defence", "inv_icon_honour",
	"inv_icon_ranged"};
char const* const kStatTips[4] = {"meleetip", "defencetip", "honourtip", "rangedtip"};
enum Stat { kMelee = 0, kDefence = 1, kHonour = 2, kRanged = 3 };

// An unknown cell name gives an empty graphic and not null, so callers can place the result
// without a test.
std::unique_ptr<OvGUI::Graphic> cellGraphic(char const* cellName)
{
	auto graphic = std::make_unique<OvGUI::Graphic>();
	if (OvGUI::ImageMapCellPair* cell = OvGUI::ImageMaps::instance()->getCell(cellName))
		graphic->setGraphic(cell->getImageMap(), cell->getCellIndex());
	return graphic;
}

std::unique_ptr<OvGUI::Label> label(int font, bool title)
{
	auto l = std::make_unique<OvGUI::Label>();
	l->setFont(OvGUI::Fonts::instance()->getFont(font));
	if (title)
		l->setColour(OvGUI::Manager::titleColourR, OvGUI::Manager::titleColourG,
			OvGUI::Manager::titleColourB, 1.0);
	else
		l->setColour(OvGUI::Manager::textColourR, OvGUI::Manager::textColourG,
			OvGUI::Manager::textColourB, OvGUI::Manager::textColourA);
	return l;
}

// Relies on the clothing kinds being consecutive values from kItemShirt to kItemBelt; a new kind
// placed between them counts as clothing.
bool isClothing(ItemType* type)
{
	return type && type->getType() >= kItemShirt && type->getType() <= kItemBelt;
}

// The equip or unequip sound of an item kind; null for kind normal.
char const* equipSound(int kind)
{
	if (kind == kItemWeaponMelee)
		return "equipsword";
	if (kind == kItemWeaponRanged)
		return "equipgun";
	if (kind >= kItemShirt && kind <= kItemBelt)
		return "equipclothes";
	return nullptr;
}

// Attack and defence count equally, so a blade with 5 attack and 2 defence (7) ranks above one
// with 6 and 0.
int meleeScore(ItemType* t)
{
	return t->getEquipMeleeAttack() + t->getEquipDefence();
}

int rangedScore(ItemType* t)
{
	return t->getEquipRangedAttack();
}

void hide(Window* w)
{
	w->setVisible(false);
}

} // namespace

InventoryWindow::InventoryWindow()
	: ModalDialog(true, screens::text("inventorytitle")),
	  characterPanel(cellGraphic("gui_inv_character_group")),
	  itemPanel(cellGraphic("gui_inv_item_group"))
{
	// The size and sprites are set before the children are placed, and everything is built once
	// here; init only refreshes it for each opening.
	screens::setUpDialog(this, "inventory", kInventoryWidth, kInventoryHeight);
	setUseBigOnTop(true);
	setUseBigOnBottom(false);
	setUseTopMiddle(true);
	screens::setPixelSprites(this, kInventoryWidth, kInventoryHeight);

	OvGUI::ImageMaps* maps = OvGUI::ImageMaps::instance();
	slotNormal = maps->getCell("gui_inv_item_normal");
	slotOver = maps->getCell("gui_inv_item_over");
	slotSelected = maps->getCell("gui_inv_item_selected");

	moneyLabel = label(4, true);
	moneyLabel->setOpacity(1.0);
	moneyCoin = cellGraphic("inv_icon_coin");
	levelLabel = label(4, true);
	levelLabel->setText("1");
	selectedName = std::make_unique<SelectedNameWindow>();
	descriptionBox = std::make_unique<OvGUI::TextBox>(kAlignLeft, kAlignTop);
	descriptionBox->setBackColour(1, 1, 1, 0);
	ownedLabel = label(0, false);
	ownedIcon = cellGraphic("inv_icon_owned_small");
	priceLabel = label(0, false);
	priceCoin = cellGraphic("inv_icon_coin_small");
	// Pairs each button member with its text key, so that one loop creates, labels and registers
	// all seven.
	struct ButtonRow {
		std::unique_ptr<OvGUI::TextButton>* button;
		char const* key;
	};
	// The okay button takes part here too, though it is placed on the window itself and not on the
	// item panel.
	ButtonRow const buttons[] = {{&dropButton, "dropbutton"}, {&useButton, "usebutton"},
		{&equipButton, "equipbutton"}, {&unequipButton, "unequipbutton"},
		{&buyButton, "buybutton"}, {&sellButton, "sellbutton"}, {&okButton, "ok"}};
	for (ButtonRow const& row : buttons) {
		*row.button = std::make_unique<OvGUI::TextButton>();
		(*row.button)->setText(screens::text(row.key));
		(*row.button)->setListener(this);
	}
	for (int i = 0; i < 4; ++i) {
		statBars[i] = std::make_unique<StatBar>();
		statIcons[i] = cellGraphic(kStatIcons[i]);
		statTips[i] = std::make_unique<MouseOverTagArea>();
		statTips[i]->setTooltipVisibleAfter(kStatTipDelay);
		// The zero is only a starting value; updateStats writes the player's current figure into
		// the tip.
		statTips[i]->setText(screens::text(kStatTips[i], "0"));
	}
	actionConfirm = std::make_unique<ConfirmWindow>();
	actionWarning = std::make_unique<WarningWindow>();
	equipNewConfirm = std::make_unique<ConfirmWindow>();
	purchaseWarning = std::make_unique<WarningWindow>();
	tradeInConfirm = std::make_unique<ConfirmWindow>();

	// The window's own children, each on top of those before.
	screens::placeChild(this, characterPanel.get(), 0, 0, 470, 68, kAlignLeft, kAlignTop);
	screens::placeChild(this, itemPanel.get(), 0, 0, 468, 278, kAlignLeft, kAlignTop);
	screens::placeChild(this, moneyLabel.get(), 0, 0, 50, 470, kAlignLeft, kAlignTop);
	screens::placeChild(this, moneyCoin.get(), 0, 0, 19, 471, kAlignLeft, kAlignTop);
	screens::placeChild(this, selectedName.get(), 0, 0, 0, 0, kAlignLeft, kAlignTop);
	screens::placeChild(this, okButton.get(), 70, 30, 17, 18, kAlignRight, kAlignBottom);
	// The popups are added after the other children, so they lie on top of them, and they start
	// hidden because popupWindowOpen reads their visibility.
	for (Window* popup : std::initializer_list<Window*>{actionConfirm.get(), actionWarning.get(),
		     equipNewConfirm.get(), purchaseWarning.get(), tradeInConfirm.get()}) {
		addWindow(popup);
		popup->setVisible(false);
	}

	Window* character = characterPanel.get();
	screens::placeChild(character, levelLabel.get(), 0, 0, 0, 11, kAlignCentre, kAlignTop);
	for (int i = 0; i < 4; ++i)
		screens::placeChild(character, statBars[i].get(), 0, 0, 50, statRowY[i] + 3, kAlignLeft,
			kAlignTop);
	for (int i = 0; i < 4; ++i)
		screens::placeChild(character, statIcons[i].get(), 0, 0, statIconX, statRowY[i],
			kAlignLeft, kAlignTop);
	// The tip areas are 240 x 30 and start at the icon, so pointing at either the icon or the bar
	// beside it can bring up the tip.
	for (int i = 0; i < 4; ++i)
		screens::placeChild(character, statTips[i].get(), 240, 30, statIconX, statRowY[i],
			kAlignLeft, kAlignTop);

	Window* item = itemPanel.get();
	screens::placeChild(item, descriptionBox.get(), 240, 200, 10, 45, kAlignLeft, kAlignTop);
	screens::placeChild(item, ownedLabel.get(), 0, 0, 40, 34, kAlignLeft, kAlignBottom);
	screens::placeChild(item, ownedIcon.get(), 0, 0, 10, 35, kAlignLeft, kAlignBottom);
	screens::placeChild(item, priceLabel.get(), 0, 0, priceLabelX, buyPriceLabelY, kAlignLeft,
		kAlignBottom);
	screens::placeChild(item, priceCoin.get(), 0, 0, priceCoinX, buyPriceCoinY, kAlignLeft,
		kAlignBottom);
	screens::placeChild(item, dropButton.get(), kActionWidth, kActionHeight, 10, kActionY,
		kAlignLeft, kAlignTop);
	for (OvGUI::TextButton* b : {useButton.get(), equipButton.get(), unequipButton.get(),
		     buyButton.get(), sellButton.get()})
		screens::placeChild(item, b, kActionWidth, kActionHeight, kActionX, kActionY, kAlignLeft,
			kAlignTop);
	// The same eleven widgets are hidden at the start of updateSelected and detached in the
	// destructor; a new widget of the item panel belongs in all three lists.
	for (Window* w : std::initializer_list<Window*>{descriptionBox.get(), ownedLabel.get(),
		     ownedIcon.get(), priceLabel.get(), priceCoin.get(), dropButton.get(), useButton.get(),
		     equipButton.get(), unequipButton.get(), buyButton.get(), sellButton.get()})
		hide(w);

	setInvType(kModeInventory);
}

InventoryWindow::~InventoryWindow()
{
	// The widgets belong to unique_ptr members, while their parents only hold plain pointers. Each
	// is detached from the parent it was placed on, the inner panels first, so no parent is left
	// with a pointer to a destroyed child.
	clearSlots();
	Window* item = itemPanel.get();
	for (Window* w : std::initializer_list<Window*>{descriptionBox.get(), ownedLabel.get(),
		     ownedIcon.get(), priceLabel.get(), priceCoin.get(), dropButton.get(), useButton.get(),
		     equipButton.get(), unequipButton.get(), buyButton.get(), sellButton.get()})
		item->removeWindow(w);
	Window* character = characterPanel.get();
	character->removeWindow(levelLabel.get());
	for (int i = 0; i < 4; ++i) {
		character->removeWindow(statBars[i].get());
		character->removeWindow(statIcons[i].get());
		character->removeWindow(statTips[i].get());
	}
	for (Window* w : std::initializer_list<Window*>{characterPanel.get(), itemPanel.get(),
		     moneyLabel.get(), moneyCoin.get(), selectedName.get(), okButton.get(),
		     actionConfirm.get(), actionWarning.get(), equipNewConfirm.get(),
		     purchaseWarning.get(), tradeInConfirm.get()})
		removeWindow(w);
}

// ---- opening and closing ----

void InventoryWindow::setInvType(int m)
{
	// The title array is indexed by the mode, so its order has to follow the mode values. A mode
	// outside 0 to 2 is stored but leaves the title as it was.
	mode = m;
	static char const* const kTitles[3] = {"inventorytitle", "buygoodstitle", "sellgoodstitle"};
	if (m >= 0 && m < 3)
		setTitle(screens::text(kTitles[m]));
}

OvGUI::Button* InventoryWindow::getEquipButton()
{
	return equipButton.get();
}

OvGUI::Button* InventoryWindow::getBackButton()
{
	return okButton.get();
}

void InventoryWindow::clearSlots()
{
	slots.clear();
}

void InventoryWindow::open(GameSession* session, std::shared_ptr<InventoryMatrix> m, int mode)
{
	// The game window is set before init, because init reads the player through it. A session that
	// is not a GameWindow gives null, and the player and inventory lookups then return null as
	// well.
	setGameWindow(dynamic_cast<GameWindow*>(session));
	init(std::move(m), mode);
}

// Resets everything that belongs to one opening. The matrix is shared with its owner, so changes
// made here act directly on the stacks it holds. A null matrix gives a window without slots.
void InventoryWindow::init(std::shared_ptr<InventoryMatrix> m, int newMode)
{
	clearSlots();
	matrix = std::move(m);
	setInvType(newMode);
	// The matrix and the mode are already new at this point, because setSelected refreshes the
	// item panel from both.
	setSelected(-1, -1);
	// Minus one means no slot, for the pointed, pressed and dragged-over pairs alike.
	mouseOverX = mouseOverY = -1;
	pressedSlotX = pressedSlotY = -1;
	dragOverX = dragOverY = -1;
	dragging = false;
	if (matrix) {
		// Slots are stored by column and then row, as slots[x][y], and hold positions relative to
		// the window, so moving the window does not make them stale.
		slots.resize(size_t(matrix->getSlotsWide()));
		for (int x = 0; x < matrix->getSlotsWide(); ++x) {
			for (int y = 0; y < matrix->getSlotsHigh(); ++y) {
				auto slot = std::make_unique<InvSlot>();
				// Each step is one slot plus its gap: column 2 starts two such steps to the right
				// of gridLeft. The far edges leave the gap out.
				slot->x1 = (slotWidth + slotSpacingX) * x + gridLeft;
				slot->y1 = (slotHeight + slotSpacingY) * y + gridTop;
				slot->x2 = slot->x1 + slotWidth;
				slot->y2 = slot->y1 + slotHeight;
				slots[size_t(x)].push_back(std::move(slot));
			}
		}
	}
	// Saved for goToGameWindow, since equipping and unequipping in between can alter what the
	// player holds. A player implies a game window, so game needs no test of its own.
	if (CharacterElement* p = player()) {
		meleeInUse = p->isUsingMeleeWeapon();
		savedLoadedRatio = game->getRangedLoadedRatio(p);
	}
	// Buying also shows the owned count in the panel, so the price has a separate position for
	// each of the two trading modes.
	if (mode == kModeBuy) {
		priceLabel->setPixAlPos(priceLabelX, buyPriceLabelY);
		priceCoin->setPixAlPos(priceCoinX, buyPriceCoinY);
	} else if (mode == kModeSell) {
		priceLabel->setPixAlPos(priceLabelX, sellPriceLabelY);
		priceCoin->setPixAlPos(priceCoinX, sellPriceCoinY);
	}
	updatePlayerHonour();
	levelLabel->setText(screens::text("levelnum",
		OvGUI::intToString(ExperienceSystem::instance()->getPlayerLevel())));
	ScriptManager* scripts = ScriptManager::instance();
	// A script variable decides whether the ranged row is shown at all; its stats are still
	// computed each frame.
	bool const guns = scripts->getLuaBooleanVariable("gunsAvailable");
	statIcons[kRanged]->setVisible(guns);
	statBars[kRanged]->setVisible(guns);
	statTips[kRanged]->setVisible(guns);
	// The count of quick sales starts again with each opening.
	sellButtonCount = 0;

	TutorialManager* tutorials = TutorialManager::instance();
	// A running tutorial dialogue is not replaced. The script flag is then left set, so the lesson
	// can still come at a later opening.
	if (!tutorials->hasActiveTutorialDialogue()) {
		if (mode == kModeBuy && scripts->getLuaBooleanVariable("stillneedbuytutorial")) {
			tutorials->setDialogueScript("buyitems", 0);
			scripts->setLuaBooleanVariable("stillneedbuytutorial", false);
		} else if (mode == kModeInventory && matrix &&
		           scripts->getLuaBooleanVariable("stillneedselltutorial") &&
		           matrix->getNumSlotsWithAtLeastOne() == matrix->getNumSlots()) {
			tutorials->setDialogueScript("fullinventoryininventory", 0);
			scripts->setLuaBooleanVariable("stillneedselltutorial", false);
		}
	}
}

// Closing is refused while a popup waits for its answer, as the answer refers to the selected
// stack.
void InventoryWindow::okPressed()
{
	if (popupWindowOpen())
		return;
	if (Inventory* inv = inventory()) {
		// The forced equips run before goToGameWindow, which looks at the weapons the player then
		// holds. The ranged one applies only while the inventory insists on keeping such a weapon.
		inv->forceEquipMelee();
		if (inv->getForceKeepRangedWeapon())
			inv->forceEquipRanged();
		inv->setPlayerHasShoes();
	}
	goToGameWindow();
}

void InventoryWindow::goToGameWindow()
{
	// The game window is made active and visible before this one is switched off.
	if (game) {
		game->setAlwaysActive(true);
		game->setVisible(true);
	}
	setAlwaysActive(false);
	setVisible(false);
	CharacterElement* p = player();
	if (!p)
		return;
	// Puts back the weapon choice saved by init, but only if a weapon of that sort is still there;
	// after the last gun is dropped, for instance, the choice is left alone.
	if (meleeInUse && p->getMeleeWeapon())
		p->setUsingMeleeWeapon(true);
	if (!meleeInUse && p->getRangedWeapon())
		p->setUsingMeleeWeapon(false);
	game->setRangedLoadedRatio(p, savedLoadedRatio);
}

// ---- the model ----

CharacterElement* InventoryWindow::player() const
{
	return game ? game->getPlayerCharacter() : nullptr;
}

Inventory* InventoryWindow::inventory() const
{
	return game ? game->getMainInventory() : nullptr;
}

// The player's own matrix, which in buy mode is not the one whose slots are selected.
InventoryMatrix* InventoryWindow::playerMatrix() const
{
	Inventory* inv = inventory();
	return inv ? inv->getInventoryMatrix().get() : nullptr;
}

bool InventoryWindow::slotValid(int x, int y) const
{
	return matrix && matrix->validIndex(x, y);
}

// Null stands for no selection, and callers test for it instead of testing the indices.
InventoryItems* InventoryWindow::selectedItems() const
{
	return matrix ? matrix->getInventoryItems(selectedX, selectedY) : nullptr;
}

ItemType* InventoryWindow::selectedType() const
{
	return matrix ? matrix->getItemType(selectedX, selectedY) : nullptr;
}

bool InventoryWindow::itemInSlot(int x, int y) const
{
	return matrix && matrix->getItemType(x, y) != nullptr;
}

// Counts stacks and not single items: one stack of three counts as 1. The drop and sell checks
// compare this count with 1 to recognise the last weapon.
int InventoryWindow::countStacksOfKind(int kind) const
{
	int count = 0;
	if (!matrix)
		return 0;
	for (int y = 0; y < matrix->getSlotsHigh(); ++y)
		for (int x = 0; x < matrix->getSlotsWide(); ++x)
			if (ItemType* t = matrix->getItemType(x, y); t && t->getType() == kind)
				++count;
	return count;
}

bool InventoryWindow::wearingItems(InventoryItems* items)
{
	return items && isClothing(items->getItemType());
}

bool InventoryWindow::popupWindowOpen() const
{
	return actionConfirm->isVisible() || actionWarning->isVisible() ||
	       equipNewConfirm->isVisible() || purchaseWarning->isVisible() ||
	       tradeInConfirm->isVisible();
}

// Prices depend on honour, so this is read again whenever a price is shown. Without a player the
// value is 1.
void InventoryWindow::updatePlayerHonour()
{
	priceHonour = 1;
	if (CharacterElement* p = player())
		priceHonour = p->getHonour();
}

void InventoryWindow::updateOintmentCount()
{
	if (game && game->getMainInventory())
		game->updateOintmentCount();
}

void InventoryWindow::playSound(char const* name, float volume)
{
	SoundEffectSystem::instance()->playSoundEffect(name, volume, 0.0f);
}

// ---- geometry ----

bool InventoryWindow::getInvItemBounds(int x, int y, int& x1, int& y1, int& x2, int& y2)
{
	if (x < 0 || y < 0 || size_t(x) >= slots.size() || size_t(y) >= slots[size_t(x)].size())
		return false;
	InvSlot const& s = *slots[size_t(x)][size_t(y)];
	x1 = getLeft() + s.x1;
	y1 = getTop() + s.y1;
	x2 = getLeft() + s.x2;
	y2 = getTop() + s.y2;
	return true;
}

// Takes a point relative to the window. Left and top edges belong to a slot, right and bottom
// edges do not, so touching slots never both match. A point in a gap or outside the grid gives
// (-1, -1).
void InventoryWindow::getSlotAt(int px, int py, int& x, int& y) const
{
	for (size_t cx = 0; cx < slots.size(); ++cx) {
		for (size_t cy = 0; cy < slots[cx].size(); ++cy) {
			InvSlot const& s = *slots[cx][cy];
			if (px >= s.x1 && px < s.x2 && py >= s.y1 && py < s.y2) {
				x = int(cx);
				y = int(cy);
				return;
			}
		}
	}
	x = -1;
	y = -1;
}

// ---- the selection ----

void InventoryWindow::setSelected(int x, int y)
{
	selectedX = x;
	selectedY = y;
	updateSelected();
}

// Rebuilds the whole item panel from the selection: hide everything, then show what the mode and
// the item call for. Call it after any change to the selected stack, as equipItem does to swap the
// equip button for the unequip button.
void InventoryWindow::updateSelected()
{
	for (Window* w : std::initializer_list<Window*>{descriptionBox.get(), ownedLabel.get(),
		     ownedIcon.get(), priceLabel.get(), priceCoin.get(), dropButton.get(), useButton.get(),
		     equipButton.get(), unequipButton.get(), buyButton.get(), sellButton.get()})
		hide(w);
	selectedName->setText("");
	InventoryItems* items = selectedItems();
	ItemType* type = selectedType();
	if (!items || !type)
		return;
	selectedName->setText(type->getDisplayName());
	descriptionBox->setText(type->getDescription());
	descriptionBox->setVisible(true);
	if (mode == kModeInventory) {
		dropButton->setVisible(type->isDropable());
		// Use goes before equip: an item that is both gets only the use button.
		if (type->isUsable())
			useButton->setVisible(true);
		else if (type->isEquipable())
			(items->getEquipped() ? unequipButton : equipButton)->setVisible(true);
	} else if (mode == kModeBuy) {
		updatePlayerHonour();
		setSelectedNumOwned();
		ownedLabel->setVisible(true);
		ownedIcon->setVisible(true);
		priceLabel->setText(OvGUI::intToFrancs(type->getBuyPrice(priceHonour)));
		priceLabel->setVisible(true);
		priceCoin->setVisible(true);
		buyButton->setVisible(true);
	} else if (mode == kModeSell && type->isDropable()) {
		updatePlayerHonour();
		priceLabel->setText(OvGUI::intToFrancs(type->getSellPrice(priceHonour)));
		priceLabel->setVisible(true);
		priceCoin->setVisible(true);
		sellButton->setVisible(true);
	}
}

// Counts in the player's matrix, not in the shown one, so after a purchase the number rises at
// once.
void InventoryWindow::setSelectedNumOwned()
{
	InventoryMatrix* own = playerMatrix();
	int const n = own ? own->numOfItemType(selectedType()) : 0;
	ownedLabel->setText(screens::text("numowned", OvGUI::intToString(n)));
}

// ---- frame ----

void InventoryWindow::updateSelf()
{
	Window::updateSelf();
	// Runs once per window, and updates the panel and the buttons directly whether or not they are
	// visible.
	if (!firstUpdateDone) {
		itemPanel->updateSelf();
		for (OvGUI::TextButton* b : {dropButton.get(), useButton.get(), equipButton.get(),
			     unequipButton.get(), buyButton.get(), sellButton.get(), okButton.get()})
			b->updateSelf();
		firstUpdateDone = true;
	}
	if (OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny())
		manager->setFillBack(0, 0, 0);
	// Answers come before the stats, so an item dropped, bought or equipped this frame already
	// counts in the bars.
	answerPopups();
	updateStats();
}

// Reads an answer only from a visible popup, and hides the popup once the answer has been handled.
// Nothing else can change the selection meanwhile, because the mouse handlers ignore slots while a
// popup is open.
void InventoryWindow::answerPopups()
{
	if (actionWarning->isVisible() && actionWarning->isOkPressed())
		hide(actionWarning.get());
	if (actionConfirm->isVisible()) {
		if (actionConfirm->isYesPressed()) {
			// Dropping and selling share this popup, so the mode tells which question was
			// answered.
			if (mode == kModeInventory)
				dropSelectedItem();
			else if (mode == kModeSell)
				sellSelectedItem();
			hide(actionConfirm.get());
		} else if (actionConfirm->isNoPressed()) {
			hide(actionConfirm.get());
		}
	}
	if (equipNewConfirm->isVisible()) {
		if (equipNewConfirm->isYesPressed()) {
			InventoryMatrix* own = playerMatrix();
			// The selected stack belongs to the shown matrix; what has to be equipped is a stack
			// of the same type in the player's own.
			if (ItemType* t = selectedType(); t && own)
				equipItem(own->getAInventoryItemsForItemType(t));
			hide(equipNewConfirm.get());
		} else if (equipNewConfirm->isNoPressed()) {
			hide(equipNewConfirm.get());
		}
	}
	if (purchaseWarning->isVisible() && purchaseWarning->isOkPressed())
		hide(purchaseWarning.get());
	if (tradeInConfirm->isVisible()) {
		if (tradeInConfirm->isYesPressed()) {
			InventoryMatrix* own = playerMatrix();
			Inventory* inv = inventory();
			ItemType* t = selectedType();
			if (t && own && inv) {
				for (int y = 0; y < own->getSlotsHigh(); ++y) {
					for (int x = 0; x < own->getSlotsWide(); ++x) {
						InventoryItems* items = own->getInventoryItems(x, y);
						ItemType* old = own->getItemType(x, y);
						// Trades in the equipped, droppable stacks of the same kind as the new
						// item. The offer itself was made by buySelectedItem.
						if (!items || !old || !old->isDropable() ||
						    old->getType() != t->getType() || !items->getEquipped())
							continue;
						// The stack is taken off and paid for before deleteItem, after which its
						// pointer must not be used.
						inv->unequipItem(items);
						inv->addMoney(old->getSellPrice(priceHonour));
						playSound("pickupmoney", 1.0f);
						own->deleteItem(x, y);
					}
				}
				// The price is taken only when the item really went in. The sale came first so
				// that the money suffices: 60 in the purse plus 45 for the old item, less a price
				// of 100, leaves 5.
				if (own->addItem(t)) {
					inv->removeMoney(t->getBuyPrice(priceHonour));
					playSound("pickupmoney", 1.0f);
					setSelectedNumOwned();
					equipItem(own->getAInventoryItemsForItemType(t));
				}
			}
			hide(tradeInConfirm.get());
		} else if (tradeInConfirm->isNoPressed()) {
			hide(tradeInConfirm.get());
		}
	}
}

void InventoryWindow::updateStats()
{
	CharacterElement* p = player();
	if (!p)
		return;
	int const current[4] = {p->getMeleeAttack(), p->getDefence(), p->getHonour(),
		p->getRangedAttack()};
	std::vector<ItemType*> worn;
	// The comparison outfit is the equipped one with the selected item in place of its own kind.
	getEquippedWithSelected(worn);
	int with[4] = {0, 0, 0, 0};
	double walkSpeed = 0.0;
	p->calcEquippedStats(worn, with[kMelee], with[kDefence], with[kHonour], with[kRanged],
		walkSpeed);
	ExperienceSystem* xp = ExperienceSystem::instance();
	int const level = xp->getPlayerLevel();
	// Three figures per bar: the base value at the player's level, the current value, and the
	// value with the selected item.
	int const base[4] = {xp->getBaseMeleeAttackAtLevel(level), xp->getBaseDefenceAtLevel(level),
		xp->getBaseHonourAtLevel(level), xp->getBaseRangedAttackAtLevel(level)};
	bool changed = false;
	for (int i = 0; i < 4; ++i)
		changed = statBars[i]->setStats(base[i], current[i], with[i]) || changed;
	// One change restarts the fades of all four bars, which keeps them in step.
	if (changed)
		for (auto& bar : statBars)
			bar->resetFades();
	for (int i = 0; i < 4; ++i)
		statTips[i]->setText(screens::text(kStatTips[i], OvGUI::intToString(current[i])));
}

void InventoryWindow::draw()
{
	// Drawn from back to front: the frame, the slots with their stacks, the child windows with any
	// popup, and last the dragged stack.
	drawFancyParts();
	int const left = getLeft();
	int const top = getTop();
	if (matrix) {
		for (int y = 0; y < matrix->getSlotsHigh(); ++y) {
			for (int x = 0; x < matrix->getSlotsWide(); ++x) {
				// The matrix and the slot list are separate, so a cell is drawn only if both know
				// it.
				if (!matrix->validIndex(x, y) || size_t(x) >= slots.size() ||
				    size_t(y) >= slots[size_t(x)].size())
					continue;
				InvSlot const& s = *slots[size_t(x)][size_t(y)];
				OvGUI::ImageMapCellPair* cell = slotNormal;
				// Selected wins over pointed at, and a slot gets the pointed-at picture also while
				// a stack is dragged over it.
				if (x == selectedX && y == selectedY)
					cell = slotSelected;
				else if ((x == mouseOverX && y == mouseOverY) ||
				         (dragging && x == dragOverX && y == dragOverY))
					cell = slotOver;
				if (cell && cell->getImageMap()) {
					cell->setCell();
					cell->getImageMap()->blitAlphaRect(left + s.x1, top + s.y1);
				}
				// The dragged stack is left out of its slot, since it is drawn at the pointer
				// below.
				if (dragging && x == pressedSlotX && y == pressedSlotY)
					continue;
				if (InventoryItems* items = matrix->getInventoryItems(x, y))
					items->drawInInventory(left + s.x1 + kItemInset, top + s.y1 + kItemInset,
						left + s.x2 + kItemInset, top + s.y2 + kItemInset);
			}
		}
	}
	if (Inventory* inv = inventory())
		moneyLabel->setText(OvGUI::intToFrancs(inv->getMoney()));
	Window::draw();
	if (dragging && matrix) {
		if (InventoryItems* items = matrix->getInventoryItems(pressedSlotX, pressedSlotY)) {
			OvGUI::Input* input = OvGUI::Input::instance();
			// Centres the stack on the pointer, with the same inset it has inside a slot.
			int const x1 = input->getMouseX() - slotWidth / 2 + kItemInset;
			int const y1 = input->getMouseY() - slotHeight / 2 + kItemInset;
			items->drawInInventory(x1, y1, x1 + slotWidth, y1 + slotHeight);
		}
	}
}

// ---- mouse and keys ----

void InventoryWindow::messageMousePressed(int x, int y, int button)
{
	if (!popupWindowOpen()) {
		int const px = x - getLeft();
		int const py = y - getTop();
		int sx = -1;
		int sy = -1;
		getSlotAt(px, py, sx, sy);
		// An empty slot or a gap clears the pressed slot, so no drag can start from there; the
		// selection stays.
		pressedSlotX = pressedSlotY = -1;
		if (sx >= 0 && itemInSlot(sx, sy)) {
			pressedSlotX = sx;
			pressedSlotY = sy;
			TutorialManager* tutorials = TutorialManager::instance();
			// The tutorial can refuse the selection, but the pressed slot is already noted;
			// whether it may be dragged is asked separately in messageMouseDrag.
			if (tutorials->allowInvItemClick(sx, sy, true)) {
				tutorials->invItemClicked(sx, sy);
				setSelected(sx, sy);
			}
		}
		dragging = false;
		// Kept relative to the window, as messageMouseDrag measures the distance from here.
		pressX = px;
		pressY = py;
	}
	FancyWindow::messageMousePressed(x, y, button);
}

void InventoryWindow::messageMouseMove(int x, int y, int button, bool moved)
{
	if (!popupWindowOpen()) {
		int sx = -1;
		int sy = -1;
		getSlotAt(x - getLeft(), y - getTop(), sx, sy);
		// Only a slot that holds an item counts as pointed at.
		if (sx >= 0 && itemInSlot(sx, sy)) {
			mouseOverX = sx;
			mouseOverY = sy;
		} else {
			mouseOverX = mouseOverY = -1;
		}
	}
	Window::messageMouseMove(x, y, button, moved);
}

void InventoryWindow::messageMouseDrag(int x, int y, int button, bool moved)
{
	// In buy mode nothing can be dragged, so the goods on offer keep their places.
	if (!popupWindowOpen() && mode != kModeBuy &&
	    TutorialManager::instance()->allowGeneralAction(false)) {
		int const px = x - getLeft();
		int const py = y - getTop();
		// Updated on each drag message. Outside the slots it becomes (-1, -1), and letting go
		// there moves nothing.
		getSlotAt(px, py, dragOverX, dragOverY);
		// Small movements still count as a click: one axis has to exceed the threshold. Once
		// begun, the drag stays on even if the pointer returns.
		if (!dragging && pressedSlotX >= 0 &&
		    (std::abs(pressX - px) > kDragThreshold || std::abs(pressY - py) > kDragThreshold))
			dragging = true;
	}
	FancyWindow::messageMouseDrag(x, y, button, moved);
}

void InventoryWindow::messageMouseReleased(int x, int y, int button)
{
	if (!popupWindowOpen()) {
		// Something moves only for a real drag between two different valid slots. The target may
		// be empty.
		if (dragging && pressedSlotX >= 0 && dragOverX >= 0 &&
		    slotValid(pressedSlotX, pressedSlotY) && slotValid(dragOverX, dragOverY) &&
		    !(pressedSlotX == dragOverX && pressedSlotY == dragOverY)) {
			InventoryItems* a = matrix->getInventoryItems(pressedSlotX, pressedSlotY);
			InventoryItems* b = matrix->getInventoryItems(dragOverX, dragOverY);
			// Two stacks of one stackable type are merged, and any other pair is swapped, which
			// with an empty target amounts to a move.
			if (a && b && a->getItemType() && a->getItemType()->getMaxStackable() > 1 &&
			    b->getItemType() == a->getItemType()) {
				// As many as fit: with a limit of 10, a target of 7 and a source of 5, n is 3,
				// leaving 10 and 2. A full target gives 0, so nothing moves.
				int const n = std::min(b->getItemType()->getMaxStackable() - b->getAmount(),
					a->getAmount());
				bool usedUp = false;
				for (int i = 0; i < n; ++i) {
					// Has to be read before deleteItem, because removing the last item ends the
					// source stack and a must not be touched again.
					usedUp = a->getAmount() <= 1;
					matrix->deleteItem(pressedSlotX, pressedSlotY);
					b->setAmount(b->getAmount() + 1);
					if (usedUp)
						break;
				}
				// The source slot is now empty, so the selection follows the items. After a
				// partial merge it stays where it was.
				if (usedUp)
					setSelected(dragOverX, dragOverY);
			} else {
				matrix->swapInventoryItems(pressedSlotX, pressedSlotY, dragOverX, dragOverY);
				setSelected(dragOverX, dragOverY);
			}
		}
		// The drag state is cleared whether or not anything moved.
		dragging = false;
		pressedSlotX = pressedSlotY = -1;
		dragOverX = dragOverY = -1;
	}
	Window::messageMouseReleased(x, y, button);
}

void InventoryWindow::messageCallback(OvGUI::OvEvent& e)
{
	if (screens::isKeyDown(e, OvGUI::Key::kI)) {
		TutorialManager* tutorials = TutorialManager::instance();
		// The key stands in for the okay button, so the tutorial is asked about, and told of, that
		// button.
		if (tutorials->allowButtonUse(okButton.get(), true)) {
			okPressed();
			tutorials->buttonUsed(okButton.get());
		}
	} else if (screens::isKeyDown(e, OvGUI::Key::kB)) {
		// This key and the next work in their own mode only; buyPressed and sellPressed check the
		// mode themselves.
		buyPressed();
	} else if (screens::isKeyDown(e, OvGUI::Key::kS)) {
		// False keeps sales by key out of the count that leads to the selling-key lesson.
		sellPressed(false);
	}
	Window::messageCallback(e);
}

void InventoryWindow::buttonReleased(OvGUI::Button* b)
{
	if (b == okButton.get())
		okPressed();
	else if (b == useButton.get())
		usePressed();
	else if (b == equipButton.get())
		equipPressed();
	else if (b == unequipButton.get())
		unequipPressed();
	else if (b == buyButton.get())
		buyPressed();
	else if (b == sellButton.get())
		sellPressed(true);
	else if (b == dropButton.get())
		dropPressed();
}

// ---- actions on stacks ----

void InventoryWindow::equipPressed()
{
	if (slotValid(selectedX, selectedY))
		equipItem(selectedItems());
}

void InventoryWindow::unequipPressed()
{
	if (slotValid(selectedX, selectedY))
		unequipItem(selectedItems());
}

// Also used for purchases, where the stack passed in lies in the player's matrix and is not the
// selected one. Null is ignored.
void InventoryWindow::equipItem(InventoryItems* items)
{
	if (!items)
		return;
	if (Inventory* inv = inventory())
		inv->equipItem(items);
	updateSelected();
	if (items->getItemType())
		if (char const* sound = equipSound(items->getItemType()->getType()))
			playSound(sound, kEquipVolume);
}

void InventoryWindow::unequipItem(InventoryItems* items)
{
	if (!items)
		return;
	if (Inventory* inv = inventory())
		inv->unequipItem(items);
	updateSelected();
	if (!items->getItemType())
		return;
	int const kind = items->getItemType()->getType();
	// Swords sound as loud coming off as going on (0.5); guns and clothes come off more quietly
	// (0.25).
	if (char const* sound = equipSound(kind))
		playSound(sound, kind == kItemWeaponMelee ? kEquipVolume : kQuietUnequipVolume);
}

void InventoryWindow::usePressed()
{
	ItemType* type = selectedType();
	// The order of the tests matters: use is called last, only for a valid and usable item, and
	// the item is consumed only if use returns true.
	if (slotValid(selectedX, selectedY) && type && type->isUsable() && type->use(player())) {
		if (type->getName() == str("ointment"))
			playSound("ointment", 1.0f);
		matrix->deleteItem(selectedX, selectedY);
		// The selection remains while the stack has items left, so the button can be pressed
		// again.
		if (!matrix->getInventoryItems(selectedX, selectedY))
			setSelected(-1, -1);
	}
	updateOintmentCount();
}

void InventoryWindow::dropPressed()
{
	int const melee = countStacksOfKind(kItemWeaponMelee);
	int const ranged = countStacksOfKind(kItemWeaponRanged);
	InventoryItems* items = selectedItems();
	ItemType* type = selectedType();
	if (items && type && type->isDropable()) {
		Inventory* inv = inventory();
		// The last melee stack is refused before anything else is asked, even if it is equipped.
		// Ranged weapons get the same protection only while the inventory insists on keeping one.
		if (type->getType() == kItemWeaponMelee && melee <= 1) {
			actionWarning->setLabelText(screens::text("onlysworddrop"));
			actionWarning->setVisible(true);
		} else if (inv && inv->getForceKeepRangedWeapon() &&
		           type->getType() == kItemWeaponRanged && ranged <= 1) {
			actionWarning->setLabelText(screens::text("onlyrangeddrop"));
			actionWarning->setVisible(true);
		} else if (!items->getEquipped()) {
			dropSelectedItem();
		} else {
			actionConfirm->setLabelText(
				screens::text(wearingItems(items) ? "wearingdrop" : "equippeddrop"));
			actionConfirm->setVisible(true);
		}
	}
	updateOintmentCount();
}

// Called before a stack is dropped or sold, so that the player does not keep the looks or the
// stats of an item that is gone.
void InventoryWindow::unequipSelectedFromPlayer()
{
	InventoryItems* items = selectedItems();
	CharacterElement* p = player();
	// Without a player there is nobody to take it off: the stack keeps its flag.
	if (!items || !items->getEquipped() || !p)
		return;
	// The stack comes off first, because the body layer and the stats are then worked out from
	// what is still equipped.
	items->unequip(p);
	matrix->updateCharacterNudeLayer(p);
	std::vector<ItemType*> equipped;
	matrix->getEquippedItems(equipped);
	p->setCalcEquippedStats(equipped);
}

void InventoryWindow::dropSelectedItem()
{
	CharacterElement* p = player();
	Level* level = nullptr;
	int px = 0;
	int py = 0;
	if (p) {
		level = p->getFunctionalLevel();
		OvGUI::Vector2d const pos = p->getPos();
		// The player's position is rounded to whole pixels, so 12.6 becomes 13. Without a player
		// the level stays null and the point is (0, 0).
		px = int(std::lround(pos.x));
		py = int(std::lround(pos.y));
	}
	if (slotValid(selectedX, selectedY)) {
		// Must come before dropItem, while the selected stack is still in its slot.
		unequipSelectedFromPlayer();
		matrix->dropItem(selectedX, selectedY, game, level, px, py);
		if (!matrix->getInventoryItems(selectedX, selectedY))
			setSelected(-1, -1);
	}
	playSound("invdrop", kDropVolume);
}

// Fills out with the outfit to compare: with a sword and a hat equipped and another sword
// selected, it holds the new sword and the hat. If nothing of that kind is equipped, the selected
// item is added. Without a selection the equipped items stand alone.
void InventoryWindow::getEquippedWithSelected(std::vector<ItemType*>& out)
{
	if (InventoryMatrix* own = playerMatrix())
		own->getEquippedItems(out);
	ItemType* t = selectedType();
	if (!t)
		return;
	bool replaced = false;
	for (ItemType*& worn : out) {
		if (worn && worn->getType() == t->getType()) {
			worn = t;
			replaced = true;
		}
	}
	if (!replaced)
		out.push_back(t);
}

// Gives the text that shows a change: 12 against 15 gives an arrow and a green 15, 12 against 9 an
// arrow and a red 9. Equal values, or show being false, give an empty text.
str InventoryWindow::getSelectedStatString(bool show, int current, int withSelected)
{
	if (!show || current == withSelected)
		return str();
	str const colour = withSelected > current ? "009900" : "ff0000";
	return str(" => <font color=\"") + colour + str("\">") + OvGUI::intToString(withSelected) +
	       str("</font>");
}

// ---- buying and selling ----

void InventoryWindow::buyPressed()
{
	// The key reaches this method in any mode and even behind a popup, hence both tests.
	if (popupWindowOpen() || mode != kModeBuy)
		return;
	buySelectedItem();
}

void InventoryWindow::buySelectedItem()
{
	ItemType* t = selectedType();
	InventoryMatrix* own = playerMatrix();
	Inventory* inv = inventory();
	if (t && own && inv) {
		// Looks for an equipped, droppable stack of the same kind whose sale could help to pay. If
		// there are several, the last one in row order sets the name and price offered.
		bool oldFound = false;
		int oldPrice = 0;
		str oldName;
		for (int y = 0; y < own->getSlotsHigh(); ++y) {
			for (int x = 0; x < own->getSlotsWide(); ++x) {
				InventoryItems* items = own->getInventoryItems(x, y);
				ItemType* old = own->getItemType(x, y);
				if (items && old && old->isDropable() && old->getType() == t->getType() &&
				    items->getEquipped()) {
					oldPrice = old->getSellPrice(priceHonour);
					oldName = old->getDisplayName();
					oldFound = true;
				}
			}
		}
		int const price = t->getBuyPrice(priceHonour);
		// Room is checked before money, and so also before a trade-in is offered.
		if (!own->canAddItem(t)) {
			purchaseWarning->setLabelText(screens::text("noroomtobuy"));
			purchaseWarning->setVisible(true);
		} else if (inv->getMoney() < price) {
			// With a price of 100 and 60 in the purse, an old item worth 45 brings the offer
			// (105), one worth 30 does not (90). The sum is made in 64 bits so that it cannot
			// overflow.
			if (oldFound && int64_t(inv->getMoney()) + oldPrice >= price) {
				tradeInConfirm->setLabelText(screens::text("selloldtoaffordnew", oldName));
				tradeInConfirm->setVisible(true);
			} else {
				purchaseWarning->setLabelText(screens::text("nomoneytobuy"));
				purchaseWarning->setVisible(true);
			}
		} else {
			// The shown matrix is not changed, so the same goods can be bought again.
			own->addItem(t);
			inv->removeMoney(price);
			playSound("pickupmoney", 1.0f);
			setSelectedNumOwned();
			MissionManager* missions = game->getMissionManager();
			bool const flintlockMission = missions &&
				missions->isMissionActive("missionaquireflintlock1") &&
				t->getName() == str("pistol_flintlock_1");
			// Offers to equip the new item, except for this one pistol while its mission is
			// active.
			if (t->isEquipable() && !flintlockMission) {
				equipNewConfirm->setLabelText(screens::text("equipnewitem"));
				equipNewConfirm->setVisible(true);
			}
		}
	}
	updateOintmentCount();
}

// The highest score of a kind outside the selected slot, or 0 if there is none. It reads matrix
// without a test; callers have found a selected type first, which needs a matrix.
int InventoryWindow::bestOtherScore(int kind, int (*score)(ItemType*)) const
{
	int best = 0;
	for (int y = 0; y < matrix->getSlotsHigh(); ++y) {
		for (int x = 0; x < matrix->getSlotsWide(); ++x) {
			if (x == selectedX && y == selectedY)
				continue;
			if (ItemType* t = matrix->getItemType(x, y); t && t->getType() == kind)
				best = std::max(best, score(t));
		}
	}
	return best;
}

bool InventoryWindow::selectedIsBestMelee()
{
	ItemType* t = selectedType();
	if (!t || t->getType() != kItemWeaponMelee)
		return false;
	// Strictly less: if another slot holds a sword with the same score, the selected one is not
	// the best and is sold without a question.
	return bestOtherScore(kItemWeaponMelee, meleeScore) < meleeScore(t);
}

bool InventoryWindow::selectedIsBestRanged()
{
	ItemType* t = selectedType();
	if (!t || t->getType() != kItemWeaponRanged)
		return false;
	return bestOtherScore(kItemWeaponRanged, rangedScore) < rangedScore(t);
}

void InventoryWindow::sellPressed(bool countForTutorial)
{
	if (popupWindowOpen() || mode != kModeSell)
		return;
	int const melee = countStacksOfKind(kItemWeaponMelee);
	int const ranged = countStacksOfKind(kItemWeaponRanged);
	InventoryItems* items = selectedItems();
	ItemType* type = selectedType();
	if (items && type && type->isDropable()) {
		Inventory* inv = inventory();
		auto ask = [this](char const* key) {
			actionConfirm->setLabelText(screens::text(key));
			actionConfirm->setVisible(true);
		};
		// The tests run from strictest to mildest: refuse the last weapon, ask about an equipped
		// stack, ask about the best weapon, and otherwise sell at once.
		if (type->getType() == kItemWeaponMelee && melee <= 1) {
			actionWarning->setLabelText(screens::text("onlyswordsell"));
			actionWarning->setVisible(true);
		} else if (inv && inv->getForceKeepRangedWeapon() &&
		           type->getType() == kItemWeaponRanged && ranged <= 1) {
			actionWarning->setLabelText(screens::text("onlyrangedsell"));
			actionWarning->setVisible(true);
		} else if (items->getEquipped()) {
			ask(wearingItems(items) ? "wearingsell" : "equippedsell");
		} else if (selectedIsBestMelee()) {
			ask("bestswordsell");
		} else if (selectedIsBestRanged()) {
			ask("bestgunsell");
		} else {
			sellSelectedItem();
			// Only sales made at once with the button are counted, not those confirmed in a popup.
			if (countForTutorial) {
				++sellButtonCount;
				ScriptManager* scripts = ScriptManager::instance();
				TutorialManager* tutorials = TutorialManager::instance();
				// The lesson comes at the fourth such sale or later, if at least 5 likely items
				// remain to sell and no other dialogue runs. Clearing the flag keeps it from being
				// repeated.
				if (sellButtonCount >= 4 && scripts->getLuaBooleanVariable("stillneedsellskeytut") &&
				    matrix->getNumLikelySellingItems() >= 5 &&
				    !tutorials->hasActiveTutorialDialogue()) {
					tutorials->setDialogueScript("sellitemskey", 0);
					scripts->setLuaBooleanVariable("stillneedsellskeytut", false);
				}
			}
		}
	}
	updateOintmentCount();
}

// Sells one item of the selected stack. The selection is kept while some are left, so repeated
// presses sell the stack one by one.
void InventoryWindow::sellSelectedItem()
{
	if (!slotValid(selectedX, selectedY))
		return;
	unequipSelectedFromPlayer();
	// The type is looked up through the selected slot, so the money is credited before deleteItem
	// can empty it.
	if (ItemType* t = selectedType()) {
		if (Inventory* inv = inventory())
			inv->addMoney(t->getSellPrice(priceHonour));
		playSound("pickupmoney", 1.0f);
	}
	matrix->deleteItem(selectedX, selectedY);
	if (!matrix->getInventoryItems(selectedX, selectedY))
		setSelected(-1, -1);
}
