#pragma once

#include <memory>
#include <vector>

#include "base/str.h"
#include "game/economy/inventoryscreen.h"
#include "game/screens/screenconventions.h"
#include "toolkit/widgets/fancywindow.h"
#include "toolkit/core/listener.h"

namespace OvGUI {
class Button;
class Graphic;
class ImageMapCellPair;
class Label;
class TextBox;
class TextButton;
} // namespace OvGUI

class CharacterElement;
class ConfirmWindow;
class GameWindow;
class Inventory;
class InventoryItems;
class InventoryMatrix;
class ItemType;
class MouseOverTagArea;
class SelectedNameWindow;
class StatBar;
class WarningWindow;

// The screen rectangle of one grid slot, window-relative; x2 and y2 lie just outside.
struct InvSlot {
	int x1 = 0;
	int y1 = 0;
	int x2 = 0;
	int y2 = 0;
};

// The full-screen inventory, buy and sell screen, the window named "inventory". The session
// opens it on a matrix (the player's, or a shop's) in a mode; it shows the grid, the selected
// stack with the buttons of the mode, the player's money, level and stats, and takes every
// action on the stacks: selection, dragging inside the grid, equipping, using, dropping,
// buying and selling. Five popups of its own ask and warn; while one shows, the grid and the
// trade keys are refused, so at most one action waits for an answer.
class InventoryWindow : public screens::ModalDialog<OvGUI::FancyWindow>, public OvGUI::Listener,
                        public InventoryScreen {
public:
	static constexpr int kSlotWidth = 55;
	static constexpr int kSlotHeight = 56;
	static constexpr int kGridLeft = 18;
	static constexpr int kGridTop = 66;
	// A press becomes a drag once the pointer has moved more than this on either axis.
	static constexpr int kDragThreshold = 4;

	InventoryWindow();
	~InventoryWindow() override;

	void setGameWindow(GameWindow* g) { game = g; }
	GameWindow* getGameWindow() const { return game; }
	// Opens the screen on the matrix (kept until the next init) in the mode: no selection,
	// no drag, the slots laid out, the weapon state of the player remembered for closing,
	// the stats and tutorials of the mode looked at.
	void init(std::shared_ptr<InventoryMatrix> matrix, int mode);
	// The game window and init at once (the session's way in).
	void open(GameSession* session, std::shared_ptr<InventoryMatrix> matrix, int mode) override;
	int getInvType() const override { return mode; }
	// Stores the mode and shows its title; an unknown mode keeps the title.
	void setInvType(int m);
	std::shared_ptr<InventoryMatrix> getMatrix() const { return matrix; }

	OvGUI::Button* getEquipButton() override;
	OvGUI::Button* getBackButton() override;

	// The screen rectangle of slot (x, y); false, and the outputs unchanged, for a slot
	// outside the grid.
	bool getInvItemBounds(int x, int y, int& x1, int& y1, int& x2, int& y2) override;
	// The slot whose rectangle holds the window-relative point, or -1, -1.
	void getSlotAt(int px, int py, int& x, int& y) const;
	bool itemInSlot(int x, int y) const;

	int getSelectedX() const { return selectedX; }
	int getSelectedY() const { return selectedY; }
	int getMouseOverX() const { return mouseOverX; }
	int getMouseOverY() const { return mouseOverY; }
	bool isDragging() const { return dragging; }
	void setSelected(int x, int y);
	void updateSelected();
	void clearSlots();
	bool popupWindowOpen() const;
	void updatePlayerHonour();
	int getPriceHonour() const { return priceHonour; }
	void updateOintmentCount();
	// Closing: nothing while a popup shows; else the weapons are put right and the game
	// screen comes back.
	void okPressed();
	void goToGameWindow();

	// ---- the actions on stacks ----
	void equipPressed();
	void unequipPressed();
	void usePressed();
	void dropPressed();
	void equipItem(InventoryItems* items);
	void unequipItem(InventoryItems* items);
	void dropSelectedItem();
	// The equipped types of the player with the selected item worn in place of its kind.
	void getEquippedWithSelected(std::vector<ItemType*>& out);
	static str getSelectedStatString(bool show, int current, int withSelected);
	// Whether the stack is a piece of clothing (kinds shirt to belt).
	static bool wearingItems(InventoryItems* items);

	// ---- buying and selling ----
	void buyPressed();
	void buySelectedItem();
	void sellPressed(bool countForTutorial);
	void sellSelectedItem();
	bool selectedIsBestMelee();
	bool selectedIsBestRanged();
	void setSelectedNumOwned();
	int getSellButtonCount() const { return sellButtonCount; }

	// ---- the widgets, for tests and tutorials ----
	OvGUI::TextButton* getDropButton() { return dropButton.get(); }
	OvGUI::TextButton* getUseButton() { return useButton.get(); }
	OvGUI::TextButton* getEquipTextButton() { return equipButton.get(); }
	OvGUI::TextButton* getUnequipButton() { return unequipButton.get(); }
	OvGUI::TextButton* getBuyButton() { return buyButton.get(); }
	OvGUI::TextButton* getSellButton() { return sellButton.get(); }
	OvGUI::TextButton* getOkButton() { return okButton.get(); }
	OvGUI::Label* getMoneyLabel() { return moneyLabel.get(); }
	OvGUI::Label* getLevelLabel() { return levelLabel.get(); }
	OvGUI::Label* getOwnedLabel() { return ownedLabel.get(); }
	OvGUI::Label* getPriceLabel() { return priceLabel.get(); }
	OvGUI::Graphic* getPriceCoin() { return priceCoin.get(); }
	OvGUI::TextBox* getDescriptionBox() { return descriptionBox.get(); }
	SelectedNameWindow* getSelectedNameWindow() { return selectedName.get(); }
	StatBar* getStatBar(int i) { return statBars[i].get(); }
	MouseOverTagArea* getStatTip(int i) { return statTips[i].get(); }
	OvGUI::Graphic* getStatIcon(int i) { return statIcons[i].get(); }
	ConfirmWindow* getActionConfirm() { return actionConfirm.get(); }
	WarningWindow* getActionWarning() { return actionWarning.get(); }
	ConfirmWindow* getEquipNewConfirm() { return equipNewConfirm.get(); }
	WarningWindow* getPurchaseWarning() { return purchaseWarning.get(); }
	ConfirmWindow* getTradeInConfirm() { return tradeInConfirm.get(); }

	// ---- Window ----
	void updateSelf() override;
	void draw() override;
	void messageMouseMove(int x, int y, int button, bool moved) override;
	void messageMouseDrag(int x, int y, int button, bool moved) override;
	void messageMousePressed(int x, int y, int button) override;
	void messageMouseReleased(int x, int y, int button) override;
	void messageCallback(OvGUI::OvEvent& e) override;

	// ---- Listener ----
	void buttonReleased(OvGUI::Button* b) override;

private:
	CharacterElement* player() const;
	Inventory* inventory() const;
	InventoryMatrix* playerMatrix() const;
	InventoryItems* selectedItems() const;
	ItemType* selectedType() const;
	bool slotValid(int x, int y) const;
	// Stacks of the shown matrix of the item kind.
	int countStacksOfKind(int kind) const;
	// The selected stack off the player: flag, nude layer and stats (nothing without one).
	void unequipSelectedFromPlayer();
	// The greatest score of the kind's other stacks than the selected one, from 0.
	int bestOtherScore(int kind, int (*score)(ItemType*)) const;
	void answerPopups();
	void updateStats();
	void playSound(char const* name, float volume);

	GameWindow* game = nullptr; // not owned
	std::unique_ptr<OvGUI::Graphic> characterPanel;
	std::unique_ptr<OvGUI::Graphic> itemPanel;
	// Not owned: the image maps'.
	OvGUI::ImageMapCellPair* slotNormal = nullptr;
	OvGUI::ImageMapCellPair* slotOver = nullptr;
	OvGUI::ImageMapCellPair* slotSelected = nullptr;
	int statIconX = 15;
	int statRowY[4] = {50, 85, 120, 155};
	int priceHonour = 1;
	std::unique_ptr<OvGUI::Graphic> statIcons[4];
	std::unique_ptr<OvGUI::Label> moneyLabel;
	std::unique_ptr<OvGUI::Graphic> moneyCoin;
	std::unique_ptr<OvGUI::Label> levelLabel;
	std::unique_ptr<SelectedNameWindow> selectedName;
	std::unique_ptr<OvGUI::TextBox> descriptionBox;
	std::unique_ptr<OvGUI::Label> ownedLabel;
	std::unique_ptr<OvGUI::Graphic> ownedIcon;
	std::unique_ptr<OvGUI::Label> priceLabel;
	std::unique_ptr<OvGUI::Graphic> priceCoin;
	std::unique_ptr<OvGUI::TextButton> dropButton;
	std::unique_ptr<OvGUI::TextButton> useButton;
	std::unique_ptr<OvGUI::TextButton> equipButton;
	std::unique_ptr<OvGUI::TextButton> unequipButton;
	std::unique_ptr<OvGUI::TextButton> buyButton;
	std::unique_ptr<OvGUI::TextButton> sellButton;
	std::unique_ptr<OvGUI::TextButton> okButton;
	bool firstUpdateDone = false;
	// Melee, defence, honour, ranged.
	std::unique_ptr<StatBar> statBars[4];
	std::unique_ptr<MouseOverTagArea> statTips[4];
	int priceLabelX = 40;
	int priceCoinX = 12;
	int sellPriceLabelY = 23;
	int sellPriceCoinY = 21;
	int buyPriceLabelY = 11;
	int buyPriceCoinY = 9;
	std::shared_ptr<InventoryMatrix> matrix;
	int mode = -1;
	bool meleeInUse = false;
	double savedLoadedRatio = 0.0;
	int selectedX = -1;
	int selectedY = -1;
	int mouseOverX = -1;
	int mouseOverY = -1;
	bool dragging = false;
	int pressX = 0;
	int pressY = 0;
	int pressedSlotX = -1;
	int pressedSlotY = -1;
	int dragOverX = -1;
	int dragOverY = -1;
	int slotWidth = kSlotWidth;
	int slotHeight = kSlotHeight;
	int slotSpacingX = 0;
	int slotSpacingY = 0;
	int gridLeft = kGridLeft;
	int gridTop = kGridTop;
	int sellButtonCount = 0;
	// Column x, row y.
	std::vector<std::vector<std::unique_ptr<InvSlot>>> slots;
	std::unique_ptr<ConfirmWindow> actionConfirm;
	std::unique_ptr<WarningWindow> actionWarning;
	std::unique_ptr<ConfirmWindow> equipNewConfirm;
	std::unique_ptr<WarningWindow> purchaseWarning;
	std::unique_ptr<ConfirmWindow> tradeInConfirm;
};
