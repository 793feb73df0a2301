// The HUD pieces in a session over the demo data: what the highlighted display shows for the
// element under the pointer and the player's target, the health bar when the player is low or
// dead and the ointment tutorial it starts, the quick information's time by its text, and the
// demo fight's throb and experience bar, and what the story's scripts put on the screen beside
// the HUD.
#include "game/session/session_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/experiencesystem.h"
#include "game/economy/horseelement.h"
#include "game/economy/inventory.h"
#include "game/economy/itemtypes.h"
#include "game/economy/vehiclemanager.h"
#include "game/objects/doorelement.h"
#include "game/objects/doorlockmanager.h"
#include "game/objects/doormanager.h"
#include "game/objects/soundeffectsystem.h"
#include "game/session/highlighteddisplay.h"
#include "game/story/mouseovertag.h"
#include "game/story/scriptablewidgets.h"
#include "game/session/ointmentbutton.h"
#include "game/session/playerhealthbar.h"
#include "game/session/weapontoggle.h"
#include "game/session/xpprogressdisplay.h"
#include "game/characters/camera.h"
#include "game/story/missionmanager.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/widgets/graphicprogressbar.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/random.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/textbutton.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using OvGUI::Vector2d;

class HudSessionTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		DemoSessionTest::SetUp();
		if (HasFatalFailure())
			return;
		SoundEffectSystem::setPlayListener([this](str const& effect, int, float volume, float) {
			plays.push_back({effect.c_str(), volume});
		});
		france = StartStillInFrance();
		player = game->getPlayerCharacter();
		ASSERT_NE(france, nullptr);
		Layout();
		plays.clear();
	}
	void TearDown() override
	{
		DemoSessionTest::TearDown();
		SoundEffectSystem::setPlayListener({});
	}

	// A character without an AI, standing in "france".
	CharacterElement* AddCharacter(char const* name, int x, int y)
	{
		auto* c = new CharacterElement(game);
		c->setName(name);
		c->setGameWindow(game);
		c->setHasAIScript(false);
		game->getCharacterManager()->addCharacter(c);
		game->getCharacterManager()->placeCharacter(c, france, x, y);
		return c;
	}
	// The pointer on the level point (x, y), for one frame.
	void PointAt(double x, double y)
	{
		Event(TEvent::kMouseMove, game->spriteToScreenX(x), game->spriteToScreenY(y));
		Frame(kFrameMs);
	}
	void Frames(int ms)
	{
		for (int t = 0; t < ms; t += int(kFrameMs))
			Frame(kFrameMs);
	}
	int Plays(std::string const& name) const
	{
		int n = 0;
		for (auto const& p : plays)
			n += p.first == name;
		return n;
	}
	// The quads one drawing of the display leaves.
	size_t DrawnQuads(std::function<void()> draw)
	{
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		mRecorder->Clear();
		draw();
		size_t n = mRecorder->GetRecords(TRecordingRenderer::kDrawVertices).size();
		TRenderer::GetInstance()->End2d();
		TRenderer::GetInstance()->EndDraw(true);
		return n;
	}
	HighlightedDisplay* Display() { return game->getHighlightedDisplay(); }

	static constexpr uint32_t kFrameMs = 10;
	static inline Vector2d const kAway{300, -200};

	Level* france = nullptr;
	CharacterElement* player = nullptr;
	std::vector<std::pair<std::string, float>> plays;
};

// A wounded character under the pointer gets a tag with its name over it and its mini bar,
// filled at once; pointing away hides the tag.
TEST_F(HudSessionTest, ThePointedCharacterShowsItsNameAndItsBarAtOnce)
{
	CharacterElement* guard = AddCharacter("guard", 200, 0);
	guard->setHitPointsRatioFull(0.5);
	PointAt(200, -35);
	ASSERT_EQ(game->getHighlightedElement(), guard);
	Frame(kFrameMs);
	MouseOverTag* tag = Display()->getHighlightedTag();
	ASSERT_TRUE(tag->isVisible());
	EXPECT_EQ(tag->getText(), guard->getMouseOverText());
	EXPECT_FALSE(tag->usesScreenPos());
	// The tag's text sits 4 pixels above the anchor on the screen.
	Vector2d const anchor = guard->getMouseOverTextPos();
	MouseOverTag::Pairs p;
	ASSERT_TRUE(tag->placeFrame(12, 12, 12, 12, p));
	EXPECT_EQ(p.textBottom, game->spriteToScreenY(anchor.y) - 4);
	EXPECT_EQ(p.textLeft, game->spriteToScreenX(anchor.x) - tag->getTextWidth() / 2);

	OvGUI::GraphicProgressBar* bar = Display()->getHighlightedBar();
	EXPECT_NEAR(bar->getDisplayRatioFull(), 0.5, 1e-6) << "no easing from the last character";
	EXPECT_EQ(bar->getPixAlPosX(), game->spriteToScreenX(anchor.x) - 40);
	EXPECT_EQ(bar->getPixAlPosY(), game->spriteToScreenY(anchor.y - 3));

	// Wounded, its bar is drawn; at full health with no enemy near, not.
	size_t const wounded = DrawnQuads([&] { Display()->drawStats(guard, bar); });
	EXPECT_GT(wounded, 0u);
	guard->setHitPointsRatioFull(1.0);
	EXPECT_EQ(DrawnQuads([&] { Display()->drawStats(guard, bar); }), 0u);
	EXPECT_EQ(DrawnQuads([&] { Display()->drawStats(nullptr, bar); }), 0u);

	PointAt(kAway.x, kAway.y);
	Frame(kFrameMs);
	EXPECT_EQ(game->getHighlightedElement(), nullptr);
	EXPECT_FALSE(tag->isVisible());
	EXPECT_FALSE(Display()->getComparisonTag()->isVisible());
}

// Pointing at a horse while the player owns a sellable horse near the view shows that
// horse's quality and price over it; too far off, unsellable or the same horse, none.
TEST_F(HudSessionTest, AHorseUnderThePointerIsComparedWithThePlayersOwn)
{
	VehicleManager* vehicles = game->getVehicleManager();
	auto* pointed = dynamic_cast<HorseElement*>(vehicles->get("horse1"));
	auto* own = dynamic_cast<HorseElement*>(vehicles->get("horse9"));
	ASSERT_TRUE(pointed && own);
	pointed->setDealerNum(1); // for sale
	pointed->setLevel(france, Vector2d(250, 150));
	player->setOwnedHorse(own);
	own->setSellable(true);
	double const right = game->getSpriteRight();
	struct Case {
		char const* what;
		double ownX;
		bool sellable;
		bool shown;
	};
	Case const cases[] = {
		{"in view", 0, true, true},
		{"just off the right edge", right + 59, true, true},
		{"60 off the edge", right + 60, true, false},
		{"not sellable", 0, false, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		own->setLevel(france, Vector2d(c.ownX, 300));
		own->setSellable(c.sellable);
		PointAt(250, 95);
		ASSERT_EQ(game->getHighlightedElement(), pointed);
		Frame(kFrameMs);
		MouseOverTag* compare = Display()->getComparisonTag();
		EXPECT_EQ(compare->isVisible(), c.shown);
		if (c.shown) {
			EXPECT_NE(std::string(compare->getText().c_str()).find(
						  own->getQualityDisplayString().c_str()),
				std::string::npos);
		}
		PointAt(kAway.x, kAway.y);
	}
	// The player's own horse under the pointer is not compared with itself.
	own->setSellable(true);
	own->setLevel(france, Vector2d(250, 150));
	pointed->setLevel(france, Vector2d(-2000, -2000));
	PointAt(250, 95);
	ASSERT_EQ(game->getHighlightedElement(), own);
	Frame(kFrameMs);
	EXPECT_TRUE(Display()->getHighlightedTag()->isVisible());
	EXPECT_FALSE(Display()->getComparisonTag()->isVisible());
}

// Low on health the bar beeps at its peaks; dead, it stays red, beeps no more and the screen
// flash fades out within 0.3 s.
TEST_F(HudSessionTest, ALowPlayerBeepsADeadOneStaysRedAndSilent)
{
	PlayerHealthBar* bar = game->getHealthBar();
	player->setHitPointsRatioFull(0.15);
	Frames(1200);
	EXPECT_EQ(Plays("healthbeep"), 2);
	ASSERT_FALSE(plays.empty());
	EXPECT_EQ(plays.front().second, 0.5f);
	// At the first peak after the beep the flash is full.
	while (bar->getPhase() != 1)
		Frame(kFrameMs);
	EXPECT_GT(bar->getScreenThrobAmount(), 0.9);
	player->takeDamage(nullptr, 100000, true);
	Frame(kFrameMs);
	ASSERT_TRUE(player->isDead());
	int const beeps = Plays("healthbeep");
	Frames(350);
	EXPECT_EQ(bar->getScreenThrobAmount(), 0.0);
	Frames(1000);
	EXPECT_EQ(Plays("healthbeep"), beeps);
}

// The quick information beside the player stays long enough to read, the longer the longer
// its text: the locked tower door's refusal on the square, and a script's longer note.
TEST_F(HudSessionTest, TheQuickInformationStaysAsLongAsItsTextTakesToRead)
{
	DoorElement* tower = game->getDoorManager()->get("square_tower_door");
	ASSERT_NE(tower, nullptr);
	ASSERT_TRUE(tower->isPermanentlyLocked());
	struct Row {
		char const* what;
		std::function<void()> show;
		char const* text;
		double least, most; // seconds it shows
	} const rows[] = {
		{"the tower door", [&] { game->getDoorLockManager()->attemptToUseDoor(tower, player); },
			"It is locked.", 3, 4},
		{"a script's note",
			[&] { game->setQuickInfoTag("The inn of Tarbes. A warm fire, and a bed for the night."); },
			"The inn of Tarbes. A warm fire, and a bed for the night.", 6, 9},
	};
	MouseOverTag* tag = game->getMouseOverTag();
	for (Row const& r : rows) {
		SCOPED_TRACE(r.what);
		r.show();
		ASSERT_TRUE(tag->isVisible());
		EXPECT_EQ(tag->getText(), r.text);
		double shown = 0;
		while (tag->isVisible() && shown < 20) {
			Frame(kFrameMs);
			shown += kFrameMs / 1000.0;
		}
		EXPECT_GE(shown, r.least);
		EXPECT_LE(shown, r.most);
	}
}

// The first throb with an ointment at hand starts the ointment tutorial, once.
TEST_F(HudSessionTest, TheFirstThrobWithAnOintmentStartsItsTutorialOnce)
{
	TutorialManager* tutorials = TutorialManager::instance();
	auto started = [&] {
		int n = 0;
		for (auto const& d : tutorials->getDialogueScripts())
			n += d.first == "useointmentnohealth";
		return n;
	};
	game->setStillNeedNoHealthOintmentTutorial(true);
	player->setHitPointsRatioFull(0.15);
	Frames(100);
	EXPECT_EQ(started(), 0) << "no ointment";
	game->getMainInventory()->setInventoryItem(
		ItemTypes::instance()->getItemTypeFromString("ointment"), 1);
	Frames(100);
	EXPECT_EQ(started(), 1);
	EXPECT_FALSE(game->getStillNeedNoHealthOintmentTutorial());
	Frames(1000);
	EXPECT_EQ(started(), 1);
}

// In a fight against the character under the pointer only the target's bar is drawn.
TEST_F(HudSessionTest, DuringAFightThePointedTargetHasOneBar)
{
	CharacterManager* roster = game->getCharacterManager();
	game->getCamera()->setFollowCharacter(player, true);
	roster->placeCharacter(player, france, int(GameWindow::kNewGameX) - 250,
		int(GameWindow::kNewGameY) - 40);
	OvGUI::Random::instance()->seed(11);
	auto fightingOn = [&] {
		Element* target = game->getPlayersTargetElement();
		return player->getStateFighting() && target &&
			target->getElementType() == kElementCharacter;
	};
	for (int i = 0; i < 6000 && !fightingOn(); ++i)
		Frame(kFrameMs);
	ASSERT_TRUE(fightingOn()) << "the brigands did not engage";
	auto* target = static_cast<CharacterElement*>(game->getPlayersTargetElement());
	target->setHitPointsRatioFull(0.5);
	// Some point over its body that no fighter next to it covers.
	Vector2d const at = target->getPos();
	for (int dy = -25; dy >= -60 && game->getHighlightedElement() != target; dy -= 5)
		for (int dx : {0, 6, -6}) {
			Event(TEvent::kMouseMove, -10, -10);
			Frame(kFrameMs);
			PointAt(at.x + dx, at.y + dy);
			if (game->getHighlightedElement() == target)
				break;
		}
	ASSERT_TRUE(fightingOn());
	ASSERT_EQ(game->getHighlightedElement(), target);
	HighlightedDisplay* display = Display();
	size_t const bar =
		DrawnQuads([&] { display->drawStats(target, display->getTargetBar()); });
	size_t const tag = DrawnQuads([&] { display->getHighlightedTag()->draw(1.0f); });
	ASSERT_GT(bar, 0u);
	EXPECT_EQ(DrawnQuads([&] { display->draw(); }), bar + tag);
}

// The demo fight: the brigands wear the hero down until his bar throbs, and felling one of
// them brings up the experience bar.
TEST_F(HudSessionTest, TheDemoFightThrobsTheHealthBarAndShowsTheExperienceBar)
{
	CharacterManager* roster = game->getCharacterManager();
	game->getCamera()->setFollowCharacter(player, true);
	roster->placeCharacter(player, france, int(GameWindow::kNewGameX) - 250,
		int(GameWindow::kNewGameY) - 40);
	OvGUI::Random::instance()->seed(11);
	// He starts wounded, so that he is low before he fells both brigands whatever the blows.
	player->setHitPointsRatioFull(0.3);
	// Up to two minutes of play until the hero is low.
	for (int i = 0; i < 12000 && player->getHitPointsRatioFull() >= 0.2f; ++i)
		Frame(kFrameMs);
	ASSERT_LT(player->getHitPointsRatioFull(), 0.2f) << "the brigands did not get him low";
	Frames(300);
	EXPECT_GE(Plays("healthbeep"), 1);

	CharacterElement* brigand = nullptr;
	for (char const* name : {"brigand1", "brigand2", "brigand3"}) {
		CharacterElement* c = roster->getCharacter(name);
		if (c && !c->isDead() && c->getLevel())
			brigand = c;
	}
	ASSERT_NE(brigand, nullptr);
	ExperienceSystem* experience = ExperienceSystem::instance();
	double const before = experience->getPlayerExperience();
	brigand->takeDamage(player, 100000, true);
	ASSERT_GT(experience->getPlayerExperience(), before);
	Frames(300);
	XPProgressDisplay* xp = game->getXPProgressDisplay();
	EXPECT_EQ(xp->getState(), XPProgressDisplay::kShown);
	EXPECT_DOUBLE_EQ(xp->getShownExperience(), experience->getPlayerExperience());
	EXPECT_GT(DrawnQuads([&] { xp->draw(); }), 2u);
}

} // namespace

namespace {

// Where a window lies on the screen: left, top, right, bottom.
struct ScreenRect {
	int left, top, right, bottom;
	bool overlaps(ScreenRect const& o) const
	{
		return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
	}
};

ScreenRect RectOf(OvGUI::Window* w)
{
	int const x = w->getAbsPixPosX(), y = w->getAbsPixPosY();
	return {x, y, x + w->getPixWidth(), y + w->getPixHeight()};
}

} // namespace

// The labels and buttons the demo's scripts add to the game screen lie clear of every piece of
// the HUD, whether it shows at the moment or not (the dismount button comes with a horse, the
// experience bar over the bottom-left buttons after a win): the chapter's title, and the
// "Skip" button of the powder store's blast, throughout the scene.
TEST_F(HudSessionTest, WhatTheStoryScriptsShowLiesClearOfTheHud)
{
	std::pair<char const*, OvGUI::Window*> const hud[] = {
		{"the pause button", game->getExitButton()},
		{"the inventory button", game->getInventoryButton()},
		{"the map button", game->getMapButton()},
		{"the dismount button", game->getDismountButton()},
		{"the weapon toggle", game->getWeaponToggle()},
		{"the health bar", game->getHealthBar()},
		{"the ointment button", game->getUseOintmentButton()},
		{"the experience bar", game->getXPProgressDisplay()->getBar()},
	};
	for (auto const& [what, piece] : hud)
		ASSERT_NE(piece, nullptr) << what;
	// Every widget the scripts show now, checked against every piece; how many there were.
	auto checkWidgets = [&] {
		int shown = 0;
		ScriptableWidgets* widgets = game->getScriptableWidgets();
		for (int id = 0; id < 64; ++id) {
			OvGUI::Window* w = widgets->getWidget(id);
			if (!w || !w->isVisible())
				continue;
			++shown;
			ScreenRect const r = RectOf(w);
			auto* button = dynamic_cast<OvGUI::TextButton*>(w);
			auto* label = dynamic_cast<OvGUI::Label*>(w);
			std::string const name = button ? "the button " + std::string(button->getText().c_str())
				: label ? "the label " + std::string(label->getText().c_str()) : "a widget";
			for (auto const& [what, piece] : hud) {
				ScreenRect const p = RectOf(piece);
				EXPECT_FALSE(r.overlaps(p))
					<< name << " at " << r.left << ", " << r.top << " - " << r.right << ", "
					<< r.bottom << " lies over " << what << " at " << p.left << ", " << p.top
					<< " - " << p.right << ", " << p.bottom;
			}
		}
		return shown;
	};

	// A chapter's title, for the seconds it shows.
	run("function zShowTitle() showChapterTitle('Across the Channel') end "
		"activateScript('zShowTitle')");
	int titleFrames = 0;
	for (int f = 0; f < 700 && !HasFailure(); ++f) {
		Frame(kFrameMs);
		titleFrames += checkWidgets() > 0;
	}
	EXPECT_GT(titleFrames, 100) << "the title shows for seconds";

	// Marin's keg carried to the powder store's wall: the scene runs with its "Skip" button
	// until the ruin smokes and Marin has paid.
	Level* england = game->getLevel("england");
	ASSERT_NE(england, nullptr);
	run("setBoolean('demo_marin_asked', true) setInventoryItem('powderkeg', 1)");
	game->getMissionManager()->activateMission("missionmarin1");
	game->getCharacterManager()->placeCharacter(player, england, 640, -160);
	game->setActiveLevel(england);
	int sceneFrames = 0;
	for (int f = 0; f < 3000 && !HasFailure() &&
		 !game->getMissionManager()->isMissionComplete("missionmarin1");
		 ++f) {
		Frame(kFrameMs);
		sceneFrames += checkWidgets() > 0;
	}
	EXPECT_TRUE(game->getMissionManager()->isMissionComplete("missionmarin1"));
	EXPECT_GT(sceneFrames, 100) << "the scene's button shows for seconds";
}
