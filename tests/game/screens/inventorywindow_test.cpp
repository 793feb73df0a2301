// The inventory, buy and sell screen over a running session with the test's own item types,
// driven by synthetic mouse and key events on the fake clock: the slot grid, selecting and
// dragging stacks, equipping, using and dropping with the popups answered by pressing their
// buttons, buying and selling with every refusal and question, the tutorials the screen
// starts, and closing with the player's weapon state put back.
#include "game/screens/sabrgamehooks.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "game/economy/inventory_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/experiencesystem.h"
#include "game/characters/weapon.h"
#include "game/economy/inventory.h"
#include "game/economy/inventoryitems.h"
#include "game/economy/inventorymatrix.h"
#include "game/screens/inventorywindow.h"
#include "game/economy/itemtype.h"
#include "game/objects/soundeffectsystem.h"
#include "game/screens/confirmwindow.h"
#include "game/screens/screenconventions.h"
#include "game/screens/selectednamewindow.h"
#include "game/screens/statbar.h"
#include "game/story/missionmanager.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/widgets/graphic.h"
#include "toolkit/core/input.h"
#include "toolkit/widgets/label.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/random.h"
#include "toolkit/widgets/textbox.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/files/utils.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <utility>
#include <vector>

namespace {

// No item adds honour, so the price honour stays the player's own through a test.
char const kItemTypes[] = R"(<itemtypes>
  <itemtype name="ointment" value="20" maxstackable="10" ground="jar"/>
  <itemtype name="sword_1" type="weaponmelee" value="120" meleeattack="4" defence="1"
            ground="sword"/>
  <itemtype name="sword_2" type="weaponmelee" value="80" meleeattack="2" ground="sword"/>
  <itemtype name="sword_fixed" type="weaponmelee" value="100" meleeattack="6" dropable="false"
            ground="sword"/>
  <itemtype name="pistol_1" type="weaponranged" value="300" rangedattack="5"
            weapondistancetype="pistolranged" weaponloadtime="100" ground="pistol"/>
  <itemtype name="pistol_flintlock_1" type="weaponranged" value="200" rangedattack="3"
            weapondistancetype="pistolranged" weaponloadtime="100" ground="pistol"/>
  <itemtype name="hat_a" type="hat" value="100" ground="hat">
    <charpiece name="hat_tricorne"/>
  </itemtype>
  <itemtype name="hat_b" type="hat" value="200" ground="hat">
    <charpiece name="hat_plain"/>
  </itemtype>
  <itemtype name="apple" value="5" maxstackable="3" ground="ring"/>
  <itemtype name="letter" value="0" dropable="false" mission="true" loot="false"
            ground="letter"/>
</itemtypes>
)";

struct Played {
	std::string effect;
	float volume;
	bool operator==(Played const&) const = default;
};

class InventoryWindowTest : public econtest::InventorySessionFixture {
protected:
	void SetUp() override
	{
		InventorySessionFixture::SetUp();
		useItemTypes({kItemTypes, sizeof kItemTypes - 1});
		OvGUI::Random::instance()->seed(4747);
		window = Add(std::make_unique<InventoryWindow>());
		game->init(kProfile, "");
		// The demo's welcome box would hold the screens back for its first seconds.
		TutorialManager::instance()->clear();
		// Neither are the shop tutorials shown here, but where a test asks for them.
		for (char const* shown : {"stillneedbuytutorial", "stillneedselltutorial", "stillneedsellskeytut"})
			ScriptManager::instance()->setLuaBooleanVariable(shown, false);
		ASSERT_NE(player(), nullptr);
		ASSERT_NE(type("letter"), nullptr) << "the test's item types are read";
		game->setAlwaysActive(true);
		clearInventory();
		inv()->removeMoney(inv()->getMoney());
		SoundEffectSystem::setPlayListener([this](str const& effect, int, float v, float) {
			played.push_back({effect.c_str(), v});
		});
	}
	void TearDown() override
	{
		SoundEffectSystem::setPlayListener({});
		InventorySessionFixture::TearDown();
	}

	std::string nameAt(int x, int y)
	{
		ItemType* t = matrix().getItemType(x, y);
		return t ? t->getName().c_str() : "";
	}
	int amountAt(int x, int y) { return at(x, y) ? at(x, y)->getAmount() : 0; }

	void clearInventory()
	{
		for (int y = 0; y < 7; ++y)
			for (int x = 0; x < 8; ++x) {
				inv()->unequipItem(at(x, y));
				while (at(x, y))
					matrix().deleteItem(x, y);
			}
	}
	// n items of the type, each added in scan order (stacking where it can); the stack that
	// took the last one is equipped when asked.
	void give(char const* name, int n = 1, bool equipped = false)
	{
		for (int i = 0; i < n; ++i)
			ASSERT_TRUE(matrix().addItem(type(name)));
		if (equipped) {
			int x = -1;
			int y = -1;
			matrix().getIndexOfItemType(type(name), x, y);
			inv()->equipItem(at(x, y));
			ASSERT_TRUE(at(x, y)->getEquipped());
		}
	}

	// The screen shown over the hidden game, as the session opens it.
	void open(int mode)
	{
		window->setGameWindow(game);
		window->init(inv()->getInventoryMatrix(), mode);
		window->setAlwaysActive(true);
		window->setVisible(true);
		game->setAlwaysActive(false);
		game->setVisible(false);
		Layout();
	}
	void openShop(std::vector<str> goods)
	{
		game->goToBuyScreen(goods);
		ASSERT_TRUE(window->isVisible());
		Layout();
	}

	// The screen point of a slot's top-left corner plus (dx, dy).
	std::pair<int, int> slotPoint(int x, int y, int dx = 27, int dy = 28)
	{
		int x1 = 0;
		int y1 = 0;
		int x2 = 0;
		int y2 = 0;
		EXPECT_TRUE(window->getInvItemBounds(x, y, x1, y1, x2, y2));
		return {x1 + dx, y1 + dy};
	}
	void press(std::pair<int, int> p)
	{
		Event(TEvent::kMouseMove, p.first, p.second);
		Frame();
		Event(TEvent::kMouseDown, p.first, p.second);
		Frame();
	}
	void moveTo(std::pair<int, int> p)
	{
		Event(TEvent::kMouseMove, p.first, p.second);
		Frame();
	}
	void release()
	{
		Event(TEvent::kMouseUp, lastX(), lastY());
		Frame();
	}
	int lastX() { return OvGUI::Input::instance()->getMouseX(); }
	int lastY() { return OvGUI::Input::instance()->getMouseY(); }
	void click(std::pair<int, int> p)
	{
		press(p);
		release();
	}
	// A press and release in the middle of a button, as the player clicks it.
	void clickButton(OvGUI::Window* b)
	{
		ASSERT_TRUE(b->isVisible());
		click({b->getLeft() + b->getPixWidth() / 2, b->getTop() + b->getPixHeight() / 2});
	}
	void drag(std::pair<int, int> from, std::pair<int, int> to)
	{
		press(from);
		moveTo(to);
		release();
	}
	void key(char k)
	{
		Event(TEvent::kKeyDown, 0, 0, k);
		Frame();
		Event(TEvent::kKeyUp, 0, 0, k);
		Frame();
	}
	void select(int x, int y) { click(slotPoint(x, y)); }

	// The popups shown now, by the text they show.
	std::vector<std::string> popups()
	{
		std::vector<std::string> out;
		auto note = [&out](OvGUI::Window* w, str text) {
			if (w->isVisible())
				out.push_back(text.c_str());
		};
		note(window->getActionConfirm(), window->getActionConfirm()->getLabelText());
		note(window->getActionWarning(), window->getActionWarning()->getLabelText());
		note(window->getEquipNewConfirm(), window->getEquipNewConfirm()->getLabelText());
		note(window->getPurchaseWarning(), window->getPurchaseWarning()->getLabelText());
		note(window->getTradeInConfirm(), window->getTradeInConfirm()->getLabelText());
		return out;
	}
	static std::vector<std::string> text(char const* key, str p1 = str())
	{
		return {screens::text(key, p1).c_str()};
	}
	// Answers the popup shown with no or OK.
	void dismiss()
	{
		if (window->getEquipNewConfirm()->isVisible())
			clickButton(window->getEquipNewConfirm()->getNoButton());
		if (window->getTradeInConfirm()->isVisible())
			clickButton(window->getTradeInConfirm()->getNoButton());
		if (window->getPurchaseWarning()->isVisible())
			clickButton(window->getPurchaseWarning()->getOkButton());
		EXPECT_TRUE(popups().empty());
	}
	int buyPrice(char const* name) { return type(name)->getBuyPrice(window->getPriceHonour()); }
	int sellPrice(char const* name) { return type(name)->getSellPrice(window->getPriceHonour()); }
	int count(char const* effect)
	{
		int n = 0;
		for (Played const& p : played)
			n += p.effect == effect;
		return n;
	}

	InventoryWindow* window = nullptr;
	std::vector<Played> played;
};

TEST_F(InventoryWindowTest, SlotsLieOnTheGridAndPointsFindTheirSlot)
{
	open(InventoryWindow::kModeInventory);
	struct Case {
		int px, py; // window-relative
		int x, y;
	} const cases[] = {{72, 66, 0, 0}, {73, 66, 1, 0}, {18, 121, 0, 0}, {18, 122, 0, 1},
		{17, 66, -1, -1}, {18, 65, -1, -1}, {457, 457, 7, 6}, {458, 457, -1, -1},
		{457, 458, -1, -1}};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::to_string(c.px) + "," + std::to_string(c.py));
		int x = 9;
		int y = 9;
		window->getSlotAt(c.px, c.py, x, y);
		EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.x, c.y));
	}
	int x1 = 0;
	int y1 = 0;
	int x2 = 0;
	int y2 = 0;
	ASSERT_TRUE(window->getInvItemBounds(7, 6, x1, y1, x2, y2));
	EXPECT_EQ(x1, window->getLeft() + 55 * 7 + 18);
	EXPECT_EQ(y1, window->getTop() + 56 * 6 + 66);
	EXPECT_EQ(x2 - x1, 55);
	EXPECT_EQ(y2 - y1, 56);
	int const before[4] = {x1, y1, x2, y2};
	EXPECT_FALSE(window->getInvItemBounds(8, 0, x1, y1, x2, y2));
	EXPECT_FALSE(window->getInvItemBounds(-1, 0, x1, y1, x2, y2));
	EXPECT_EQ(x1, before[0]) << "outputs unchanged outside the grid";
	EXPECT_EQ(y2, before[3]);
	EXPECT_EQ(window->getPixWidth(), 750);
	EXPECT_EQ(window->getPixHeight(), 520);
}

TEST_F(InventoryWindowTest, AShopShowsOnlyItsGoodsAndPointingPastThemHighlightsNothing)
{
	openShop({"sword_1", "ointment", "hat_a"});
	EXPECT_EQ(window->getMatrix()->getNumSlots(), 3);
	moveTo(slotPoint(2, 0));
	EXPECT_EQ(window->getMouseOverX(), 2);
	moveTo(slotPoint(5, 0));
	EXPECT_EQ(window->getMouseOverX(), -1);
	EXPECT_EQ(window->getMouseOverY(), -1);
	// A drag never starts on the buy screen, but a press selects the goods.
	drag(slotPoint(0, 0), slotPoint(2, 0));
	EXPECT_EQ(window->getSelectedX(), 0);
	EXPECT_EQ(window->getMatrix()->getItemType(0, 0), type("sword_1"));
	EXPECT_EQ(window->getMatrix()->getItemType(2, 0), type("hat_a"));
}

TEST_F(InventoryWindowTest, ADragStartsAfterMovingFivePixelsAndSwapsOrMoves)
{
	struct Case {
		char const* what;
		int from;   // x offset of the press inside slot (0, 0), which is 55 wide
		int moveX;  // pointer movement before the release
		int moveY;
		std::vector<std::string> row; // the first three slots afterwards
		int selected;
	} const cases[] = {
		// 4 pixels across the edge into the next slot is still a click: nothing moves.
		{"4 pixels", 51, 4, 0, {"sword_1", "hat_a", ""}, 0},
		{"5 pixels: swap", 51, 5, 0, {"hat_a", "sword_1", ""}, 1},
		{"5 pixels down", 51, 4, 5, {"hat_a", "sword_1", ""}, 1},
		{"into an empty slot", 20, 2 * 55, 0, {"", "hat_a", "sword_1"}, 2},
		{"back into its own slot", 20, 5, 5, {"sword_1", "hat_a", ""}, 0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		clearInventory();
		give("sword_1");
		give("hat_a");
		open(InventoryWindow::kModeSell);
		auto const from = slotPoint(0, 0, c.from, 20);
		press(from);
		EXPECT_EQ(window->getSelectedX(), 0);
		moveTo({from.first + c.moveX, from.second + c.moveY});
		EXPECT_EQ(window->isDragging(), c.moveX > 4 || c.moveY > 4);
		release();
		EXPECT_EQ((std::vector<std::string>{nameAt(0, 0), nameAt(1, 0), nameAt(2, 0)}), c.row);
		EXPECT_EQ(window->getSelectedX(), c.selected);
		EXPECT_FALSE(window->isDragging());
	}
}

TEST_F(InventoryWindowTest, DraggingOntoAStackOfTheSameTypeFillsItUpWithoutSwapping)
{
	struct Case {
		int source;
		int target;
		int sourceAfter;
		int targetAfter;
		int selected; // column
	} const cases[] = {
		{5, 8, 3, 10, 0}, // the source keeps the rest and stays selected
		{2, 8, 0, 10, 1}, // used up: the target is selected
		{1, 1, 0, 2, 1},  // apples, stacking by 3
		{4, 10, 4, 10, 0}, // onto a full stack: nothing moves, nothing swaps
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::to_string(c.source) + " onto " + std::to_string(c.target));
		clearInventory();
		char const* name = c.source == 1 ? "apple" : "ointment";
		put(0, 0, name, c.source);
		put(1, 0, name, c.target);
		ASSERT_EQ(amountAt(0, 0), c.source);
		ASSERT_EQ(amountAt(1, 0), c.target);
		open(InventoryWindow::kModeInventory);
		drag(slotPoint(0, 0), slotPoint(1, 0));
		EXPECT_EQ(amountAt(0, 0), c.sourceAfter);
		EXPECT_EQ(amountAt(1, 0), c.targetAfter);
		EXPECT_EQ(window->getSelectedX(), c.selected);
	}
}

TEST_F(InventoryWindowTest, TheSelectionShowsTheButtonsOfTheMode)
{
	give("sword_1");
	give("ointment", 3);
	give("letter");
	give("hat_a", 1, true);
	struct Case {
		int mode;
		int x;
		std::vector<char const*> shown;
	} const cases[] = {
		{InventoryWindow::kModeInventory, 0, {"drop", "equip"}},
		{InventoryWindow::kModeInventory, 1, {"drop", "use"}},
		{InventoryWindow::kModeInventory, 2, {}},
		{InventoryWindow::kModeInventory, 3, {"drop", "unequip"}},
		{InventoryWindow::kModeSell, 0, {"sell", "price"}},
		{InventoryWindow::kModeSell, 2, {}}, // not dropable: no price, no sell button
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.x));
		open(c.mode);
		select(c.x, 0);
		std::vector<char const*> shown;
		std::pair<char const*, OvGUI::Window*> const widgets[] = {
			{"drop", window->getDropButton()}, {"use", window->getUseButton()},
			{"equip", window->getEquipTextButton()}, {"unequip", window->getUnequipButton()},
			{"sell", window->getSellButton()}, {"buy", window->getBuyButton()},
			{"price", window->getPriceLabel()}};
		for (auto const& [name, w] : widgets)
			if (w->isVisible())
				shown.push_back(name);
		EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.end()),
			std::vector<std::string>(c.shown.begin(), c.shown.end()));
		EXPECT_TRUE(window->getDescriptionBox()->isVisible());
		EXPECT_EQ(window->getSelectedNameWindow()->getText(),
			matrix().getItemType(c.x, 0)->getDisplayName());
	}
	// An empty slot keeps the selection; closing and opening again starts without one.
	select(5, 5);
	EXPECT_EQ(window->getSelectedX(), 2);
	open(InventoryWindow::kModeInventory);
	EXPECT_EQ(window->getSelectedX(), -1);
	EXPECT_FALSE(window->getDescriptionBox()->isVisible());
}

TEST_F(InventoryWindowTest, EquipAndUnequipPlayTheSoundsOfTheKind)
{
	give("sword_1");
	give("pistol_1", 1, true);
	open(InventoryWindow::kModeInventory);
	select(0, 0);
	// The bars compare the stats now with those the selected sword would give.
	StatBar* melee = window->getStatBar(0);
	int const before = player()->getMeleeAttack();
	EXPECT_EQ(melee->getCurrent(), before);
	EXPECT_EQ(melee->getCompared(), before + 4);
	EXPECT_EQ(window->getStatBar(1)->getCompared(), player()->getDefence() + 1);
	EXPECT_EQ(melee->getBase(), ExperienceSystem::instance()->getBaseMeleeAttackAtLevel(
		ExperienceSystem::instance()->getPlayerLevel()));
	clickButton(window->getEquipTextButton());
	EXPECT_TRUE(at(0, 0)->getEquipped());
	EXPECT_EQ(player()->getMeleeAttack(), before + 4);
	EXPECT_EQ(melee->getCurrent(), before + 4);
	EXPECT_EQ(melee->getCompared(), before + 4);
	EXPECT_NE(player()->getMeleeWeapon(), nullptr);
	EXPECT_TRUE(window->getUnequipButton()->isVisible());
	EXPECT_FALSE(window->getEquipTextButton()->isVisible());
	select(1, 0);
	clickButton(window->getUnequipButton());
	EXPECT_FALSE(at(1, 0)->getEquipped());
	EXPECT_EQ(played, (std::vector<Played>{{"equipsword", 0.5f}, {"equipgun", 0.25f}}));
}

TEST_F(InventoryWindowTest, ATutorialAllowingOnlyTheEquipButtonRefusesTheOtherClicks)
{
	give("sword_1");
	give("hat_a");
	open(InventoryWindow::kModeInventory);
	select(0, 0);
	ASSERT_EQ(luaL_dostring(ScriptManager::instance()->getState(),
		          "function tutorial_equiponly(name, number) addDialogue() "
		          "setTutText('Equip your sword.') setAllowButton('equipbutton') "
		          "while true do coroutine.yield() end end"),
		LUA_OK);
	// The game's hooks, through which the toolkit's buttons ask the tutorial.
	SabrGameHooks hooks;
	OvGUI::installGameHooks(&hooks);
	struct Uninstall {
		~Uninstall() { OvGUI::installGameHooks(nullptr); }
	} uninstall;
	TutorialManager::instance()->setDialogueScript("equiponly", 0);
	for (int i = 0; i < 90; ++i) // past the box's first moments, when it takes nothing
		Frame();
	ASSERT_TRUE(TutorialManager::instance()->hasActiveTutorialDialogue());
	select(1, 0);
	EXPECT_EQ(window->getSelectedX(), 0) << "a click on another item is refused";
	clickButton(window->getBackButton());
	EXPECT_TRUE(window->isVisible()) << "so is OK";
	clickButton(window->getEquipTextButton());
	EXPECT_TRUE(at(0, 0)->getEquipped());
}

TEST_F(InventoryWindowTest, AnOintmentHealsAndIsUsedUpOnlyWhenNeeded)
{
	give("ointment", 2);
	open(InventoryWindow::kModeInventory);
	select(0, 0);
	player()->setHitPoints(player()->getMaxHitPoints());
	clickButton(window->getUseButton());
	EXPECT_EQ(amountAt(0, 0), 2) << "a full player uses nothing";
	EXPECT_EQ(count("ointment"), 0);
	player()->setHitPoints(10);
	clickButton(window->getUseButton());
	EXPECT_EQ(amountAt(0, 0), 1);
	EXPECT_GT(player()->getHitPoints(), 10);
	EXPECT_EQ(count("ointment"), 1);
	player()->setHitPoints(10);
	clickButton(window->getUseButton());
	EXPECT_EQ(amountAt(0, 0), 0);
	EXPECT_EQ(window->getSelectedX(), -1) << "the used-up stack is no longer selected";
	EXPECT_FALSE(window->getUseButton()->isVisible());
}

TEST_F(InventoryWindowTest, DroppingWarnsOrAsksAndThePopupsAreAnsweredByTheirButtons)
{
	// The only sword, equipped or not, is refused.
	give("sword_1", 1, true);
	open(InventoryWindow::kModeInventory);
	select(0, 0);
	clickButton(window->getDropButton());
	EXPECT_EQ(popups(), text("onlysworddrop"));
	// While the warning shows, the grid takes no clicks and the screen does not close.
	give("hat_a", 1, true);
	click(slotPoint(1, 0));
	EXPECT_EQ(window->getSelectedX(), 0);
	key('I');
	EXPECT_TRUE(window->isVisible());
	clickButton(window->getActionWarning()->getOkButton());
	EXPECT_TRUE(popups().empty());
	EXPECT_EQ(nameAt(0, 0), "sword_1");

	// A worn hat asks; no keeps it, yes drops one beside the player.
	select(1, 0);
	clickButton(window->getDropButton());
	EXPECT_EQ(popups(), text("wearingdrop"));
	clickButton(window->getActionConfirm()->getNoButton());
	EXPECT_TRUE(popups().empty());
	EXPECT_TRUE(at(1, 0)->getEquipped());
	EXPECT_TRUE(player()->hasCharacterPiece("hat_tricorne"));
	clickButton(window->getDropButton());
	clickButton(window->getActionConfirm()->getYesButton());
	EXPECT_EQ(at(1, 0), nullptr);
	EXPECT_FALSE(player()->hasCharacterPiece("hat_tricorne"));
	EXPECT_EQ(window->getSelectedX(), -1);
	EXPECT_FALSE(window->getDropButton()->isVisible());
	EXPECT_EQ(count("invdrop"), 1);

	// An equipped pistol asks with the other text; an unequipped second sword goes at once.
	give("pistol_1", 1, true);
	give("sword_2");
	select(1, 0);
	clickButton(window->getDropButton());
	EXPECT_EQ(popups(), text("equippeddrop"));
	clickButton(window->getActionConfirm()->getNoButton());
	select(2, 0);
	clickButton(window->getDropButton());
	EXPECT_TRUE(popups().empty());
	EXPECT_EQ(at(2, 0), nullptr);
	EXPECT_EQ(played.back(), (Played{"invdrop", 0.36f}));

	// The only pistol while the inventory keeps one.
	inv()->setForceKeepRangedWeapon(true);
	select(1, 0);
	clickButton(window->getDropButton());
	EXPECT_EQ(popups(), text("onlyrangeddrop"));
}

TEST_F(InventoryWindowTest, BuyingTakesExactMoneyTradesInAndAsksToEquip)
{
	struct Case {
		char const* what;
		char const* equippedHat; // worn before buying, or null
		int moneyShort;          // below the price of "hat_b"
		std::vector<std::string> asked;
		int hatsAfter;
	};
	give("sword_1", 1, true);
	openShop({"hat_b", "ointment"});
	int const price = buyPrice("hat_b");
	Case const cases[] = {
		{"exact money", nullptr, 0, text("equipnewitem"), 1},
		{"one short", nullptr, 1, text("nomoneytobuy"), 0},
		{"short, but the worn hat covers it", "hat_a", sellPrice("hat_a"),
			text("selloldtoaffordnew", type("hat_a")->getDisplayName()), 0},
		{"short by more than the worn hat", "hat_a", sellPrice("hat_a") + 1,
			text("nomoneytobuy"), 0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		clearInventory();
		give("sword_1", 1, true);
		if (c.equippedHat)
			give(c.equippedHat, 1, true);
		inv()->removeMoney(inv()->getMoney());
		inv()->addMoney(price - c.moneyShort);
		openShop({"hat_b", "ointment"});
		select(0, 0);
		clickButton(window->getBuyButton());
		EXPECT_EQ(popups(), c.asked);
		EXPECT_EQ(matrix().numOfItemType(type("hat_b")), c.hatsAfter);
		if (c.hatsAfter) {
			EXPECT_EQ(inv()->getMoney(), 0);
		}
		dismiss();
	}

	// Yes to the trade-in: the old hat is sold, the new one bought and worn, no question.
	clearInventory();
	give("hat_a", 1, true);
	inv()->removeMoney(inv()->getMoney());
	inv()->addMoney(price - sellPrice("hat_a") + 7);
	openShop({"hat_b", "ointment"});
	select(0, 0);
	played.clear();
	key('B');
	clickButton(window->getTradeInConfirm()->getYesButton());
	EXPECT_TRUE(popups().empty());
	EXPECT_EQ(matrix().numOfItemType(type("hat_a")), 0);
	ASSERT_EQ(matrix().numOfItemType(type("hat_b")), 1);
	EXPECT_TRUE(matrix().getAInventoryItemsForItemType(type("hat_b"))->getEquipped());
	EXPECT_TRUE(player()->hasCharacterPiece("hat_plain"));
	EXPECT_EQ(inv()->getMoney(), 7);
	EXPECT_EQ(count("pickupmoney"), 2);
	EXPECT_EQ(window->getOwnedLabel()->getText(), screens::text("numowned", "1"));

	// Yes to the equip question after a plain purchase; the shop keeps its goods.
	inv()->addMoney(price * 2);
	key('B');
	ASSERT_EQ(popups(), text("equipnewitem"));
	clickButton(window->getEquipNewConfirm()->getYesButton());
	EXPECT_EQ(matrix().numOfItemType(type("hat_b")), 2);
	EXPECT_EQ(window->getMatrix()->getItemType(0, 0), type("hat_b"));
	EXPECT_EQ(played.back(), (Played{"equipclothes", 0.5f}));
}

TEST_F(InventoryWindowTest, BuyingRefusesWithoutRoomAndAsksNothingForSomeGoods)
{
	// A worn sword that cannot be sold gives no trade-in.
	give("sword_fixed", 1, true);
	openShop({"sword_1", "ointment", "pistol_flintlock_1"});
	inv()->addMoney(buyPrice("sword_1") - 1);
	select(0, 0);
	key('B');
	EXPECT_EQ(popups(), text("nomoneytobuy"));
	clickButton(window->getPurchaseWarning()->getOkButton());

	// An ointment is not equipped, so nothing is asked.
	inv()->addMoney(1000);
	select(1, 0);
	key('B');
	EXPECT_TRUE(popups().empty());
	EXPECT_EQ(matrix().numOfItemType(type("ointment")), 1);

	// The flintlock of the mission that asks for one is bought without a question.
	game->getMissionManager()->activateMission("missionaquireflintlock1");
	ASSERT_TRUE(game->getMissionManager()->isMissionActive("missionaquireflintlock1"));
	select(2, 0);
	key('B');
	EXPECT_TRUE(popups().empty());
	EXPECT_EQ(matrix().numOfItemType(type("pistol_flintlock_1")), 1);

	// Full: an ointment still fits onto its stack, a sword does not.
	while (matrix().getNumSlotsWithAtLeastOne() < 56)
		matrix().addItem(type("letter"));
	int const money = inv()->getMoney();
	select(1, 0);
	key('B');
	EXPECT_TRUE(popups().empty());
	EXPECT_EQ(matrix().numOfItemType(type("ointment")), 2);
	select(0, 0);
	key('B');
	EXPECT_EQ(popups(), text("noroomtobuy"));
	EXPECT_EQ(inv()->getMoney(), money - buyPrice("ointment"));
	// Keys B and S do nothing while a popup shows or outside their mode.
	key('B');
	key('S');
	EXPECT_EQ(inv()->getMoney(), money - buyPrice("ointment"));
}

TEST_F(InventoryWindowTest, SellingRefusesTheOnlyWeaponsAndAsksBeforeTheBestOrWornOnes)
{
	struct Case {
		char const* what;
		std::vector<std::pair<char const*, bool>> owned; // type, equipped
		bool keepRanged;
		int sellX;
		std::vector<std::string> asked; // empty: sold at once
	} const cases[] = {
		{"the only sword, unequipped", {{"sword_1", false}}, false, 0, text("onlyswordsell")},
		{"the better of two swords", {{"sword_2", true}, {"sword_1", false}}, false, 1,
			text("bestswordsell")},
		{"the worse of two swords", {{"sword_1", true}, {"sword_2", false}}, false, 1, {}},
		{"the worn sword of two", {{"sword_1", true}, {"sword_2", false}}, false, 0,
			text("equippedsell")},
		{"a worn hat", {{"sword_1", true}, {"hat_a", true}}, false, 1, text("wearingsell")},
		{"the only pistol, kept", {{"pistol_1", false}}, true, 0, text("onlyrangedsell")},
		{"the only pistol, not kept", {{"pistol_1", false}}, false, 0, text("bestgunsell")},
		{"the worse pistol", {{"pistol_1", false}, {"pistol_flintlock_1", false}}, true, 1, {}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		clearInventory();
		for (auto const& [name, equipped] : c.owned)
			give(name, 1, equipped);
		inv()->setForceKeepRangedWeapon(c.keepRanged);
		inv()->removeMoney(inv()->getMoney());
		open(InventoryWindow::kModeSell);
		select(c.sellX, 0);
		std::string const name = nameAt(c.sellX, 0);
		int const price = sellPrice(name.c_str());
		clickButton(window->getSellButton());
		EXPECT_EQ(popups(), c.asked);
		EXPECT_EQ(inv()->getMoney(), c.asked.empty() ? price : 0);
		EXPECT_EQ(at(c.sellX, 0) == nullptr, c.asked.empty());
		if (window->getActionConfirm()->isVisible()) {
			bool const wasEquipped = at(c.sellX, 0)->getEquipped();
			clickButton(window->getActionConfirm()->getYesButton());
			EXPECT_EQ(at(c.sellX, 0), nullptr);
			EXPECT_EQ(inv()->getMoney(), price);
			if (wasEquipped && name == "hat_a") {
				EXPECT_FALSE(player()->hasCharacterPiece("hat_tricorne"));
			}
		} else if (window->getActionWarning()->isVisible()) {
			clickButton(window->getActionWarning()->getOkButton());
			EXPECT_NE(at(c.sellX, 0), nullptr);
		}
		EXPECT_TRUE(popups().empty());
	}
}

TEST_F(InventoryWindowTest, AStackIsSoldOneItemAtATimeAndTheFourthButtonSaleStartsTheTutorial)
{
	ScriptManager* scripts = ScriptManager::instance();
	// The demo's tutorial waits for OK; here it ends at once.
	ASSERT_EQ(luaL_dostring(scripts->getState(), "function tutorial_sellitemskey(name, number) end"),
		LUA_OK);
	auto const& started = TutorialManager::instance()->getDialogueScripts();
	size_t const before = started.size();
	auto startedSellKey = [&] {
		int n = 0;
		for (size_t i = before; i < started.size(); ++i)
			n += started[i] == std::make_pair(str("sellitemskey"), 0);
		return n;
	};
	give("sword_1", 1, true);
	give("apple", 3);
	// Row 0 after the apples; row 1 keeps enough likely sales for the tutorial.
	for (char const* name : {"hat_a", "hat_b", "sword_2", "ointment", "hat_a", "hat_b", "hat_a",
		     "hat_b", "sword_2", "hat_a", "hat_b"})
		give(name);
	scripts->setLuaBooleanVariable("stillneedsellskeytut", true);
	open(InventoryWindow::kModeSell);

	// Sales by key S are never counted.
	select(1, 0);
	for (int i = 0; i < 3; ++i)
		key('S');
	EXPECT_EQ(at(1, 0), nullptr) << "three apples, one per sale";
	EXPECT_EQ(window->getSellButtonCount(), 0);
	EXPECT_EQ(inv()->getMoney(), 3 * sellPrice("apple"));
	EXPECT_EQ(window->getSelectedX(), -1);

	for (int x = 2; x < 6; ++x) {
		select(x, 0);
		clickButton(window->getSellButton());
		ASSERT_TRUE(popups().empty()) << nameAt(x, 0);
		EXPECT_EQ(startedSellKey(), x == 5 ? 1 : 0);
	}
	EXPECT_FALSE(scripts->getLuaBooleanVariable("stillneedsellskeytut"));
	select(6, 0);
	clickButton(window->getSellButton());
	EXPECT_EQ(startedSellKey(), 1) << "once";
}

TEST_F(InventoryWindowTest, OpeningStartsTheTutorialsOfItsModeAndShowsTheGunsWhenAvailable)
{
	ScriptManager* scripts = ScriptManager::instance();
	// The demo's tutorials wait for OK; here they end at once.
	ASSERT_EQ(luaL_dostring(scripts->getState(),
		          "function tutorial_fullinventoryininventory(name, number) end "
		          "function tutorial_buyitems(name, number) end"),
		LUA_OK);
	auto const& started = TutorialManager::instance()->getDialogueScripts();
	size_t const before = started.size();
	scripts->setLuaBooleanVariable("stillneedselltutorial", true);
	scripts->setLuaBooleanVariable("stillneedbuytutorial", true);
	scripts->setLuaBooleanVariable("gunsAvailable", false);
	while (matrix().getNumSlotsWithAtLeastOne() < 55)
		matrix().addItem(type("letter"));
	open(InventoryWindow::kModeInventory);
	EXPECT_EQ(started.size(), before) << "one slot is still empty";
	EXPECT_FALSE(window->getStatIcon(3)->isVisible());
	EXPECT_TRUE(window->getStatIcon(0)->isVisible());
	matrix().addItem(type("letter"));
	open(InventoryWindow::kModeInventory);
	open(InventoryWindow::kModeInventory);
	scripts->setLuaBooleanVariable("gunsAvailable", true);
	openShop({"ointment"});
	openShop({"ointment"});
	EXPECT_TRUE(window->getStatIcon(3)->isVisible());
	std::vector<std::pair<str, int>> const expected = {{"fullinventoryininventory", 0},
		{"buyitems", 0}};
	std::vector<std::pair<str, int>> const seen(started.begin() + long(before), started.end());
	EXPECT_EQ(seen, expected);
	EXPECT_FALSE(scripts->getLuaBooleanVariable("stillneedselltutorial"));
	EXPECT_FALSE(scripts->getLuaBooleanVariable("stillneedbuytutorial"));
	EXPECT_EQ(window->getTitle(), screens::text("buygoodstitle"));
}

TEST_F(InventoryWindowTest, ClosingPutsBackTheWeaponInHandAndTheFirearmsLoad)
{
	give("sword_1", 1, true);
	give("pistol_1", 1, true);
	ASSERT_NE(player()->getRangedWeapon(), nullptr);
	player()->setUsingMeleeWeapon(true);
	player()->getRangedWeapon()->setLoadedRatio(0.25);
	open(InventoryWindow::kModeInventory);
	// On the screen the player swaps pistols and the sword comes off.
	player()->setUsingMeleeWeapon(false);
	select(0, 0);
	clickButton(window->getUnequipButton());
	give("pistol_flintlock_1");
	select(2, 0);
	clickButton(window->getEquipTextButton());
	player()->getRangedWeapon()->setLoadedRatio(1.0);
	key('I');
	EXPECT_FALSE(window->isVisible());
	EXPECT_TRUE(game->isVisible());
	EXPECT_TRUE(game->isAlwaysActive());
	EXPECT_TRUE(at(0, 0)->getEquipped()) << "closing equips a melee weapon";
	EXPECT_TRUE(player()->isUsingMeleeWeapon());
	EXPECT_NEAR(player()->getRangedWeapon()->getLoadedRatio(), 0.25, 0.01);

	// The ranged weapon in hand stays in hand (looked at before the game's next frame, whose
	// weapon toggle gives the sword back while the firearm is still loading).
	player()->setUsingMeleeWeapon(false);
	open(InventoryWindow::kModeInventory);
	player()->setUsingMeleeWeapon(true);
	window->buttonReleased(window->getOkButton());
	EXPECT_FALSE(window->isVisible());
	EXPECT_FALSE(player()->isUsingMeleeWeapon());
}

// Without a game window there is no player: a drop leaves the item where it is (no level to
// drop into) and a sale takes it off the matrix, neither reaching for a character.
TEST_F(InventoryWindowTest, DroppingOrSellingWithoutAPlayerSkipsTheUnequipStep)
{
	auto own = std::make_shared<InventoryMatrix>(8, 7, 56);
	for (int mode : {InventoryWindow::kModeInventory, InventoryWindow::kModeSell}) {
		SCOPED_TRACE(mode);
		ASSERT_TRUE(own->addItem(type("hat_a")));
		ASSERT_TRUE(own->addItem(type("hat_a")));
		own->getInventoryItems(0, 0)->setEquipped(true);
		window->setGameWindow(nullptr);
		window->init(own, mode);
		window->setSelected(0, 0);
		window->dropSelectedItem();
		EXPECT_NE(own->getInventoryItems(0, 0), nullptr);
		window->sellSelectedItem();
		EXPECT_EQ(own->getInventoryItems(0, 0), nullptr);
		EXPECT_EQ(window->getSelectedX(), -1);
		EXPECT_EQ(window->getPriceHonour(), 1);
		window->sellSelectedItem();
		EXPECT_NE(own->getInventoryItems(1, 0), nullptr) << "nothing selected, nothing sold";
		own->deleteItem(1, 0);
	}
}

TEST(InventoryWindowTextTest, TheComparisonTextColoursGainsAndLosses)
{
	EXPECT_EQ(InventoryWindow::getSelectedStatString(false, 3, 5), str());
	EXPECT_EQ(InventoryWindow::getSelectedStatString(true, 5, 5), str());
	EXPECT_EQ(InventoryWindow::getSelectedStatString(true, 3, 5),
		str(" => <font color=\"009900\">5</font>"));
	EXPECT_EQ(InventoryWindow::getSelectedStatString(true, 5, -2),
		str(" => <font color=\"ff0000\">-2</font>"));
}

} // namespace
