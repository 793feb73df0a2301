// The script-made level objects and the click objects in a running session over the demo
// data, frame by frame on the fake clock: trigger areas pushing the player back and running
// their callbacks, save-position overrides deciding where progress is saved, the click-object
// script functions, door locks stopping the player and running their callbacks, the door
// script functions, and the demo's seats, barrel and the lever whose palisade stays down after
// a reload.
#include "game/session/session_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/levels/level.h"
#include "game/objects/chairelement.h"
#include "game/objects/chairelementmanager.h"
#include "game/levels/togglevisels.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/clickobjectelementmanager.h"
#include "game/objects/doorelement.h"
#include "game/objects/doorlockmanager.h"
#include "game/objects/doormanager.h"
#include "game/objects/overridesaveposmanager.h"
#include "game/objects/soundeffectsystem.h"
#include "game/story/mouseovertag.h"
#include "support/logexpect.h"
#include "game/objects/triggerareamanager.h"
#include "game/story/activescripts.h"
#include "game/story/mission.h"
#include "game/story/missionmanager.h"
#include "game/story/missionmarker.h"
#include "script/luabind.h"
#include "script/script.h"
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "toolkit/geometry/convexpolygons.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

namespace {

using OvGUI::Vector2d;

class LevelObjectsSessionTest : public sessiontest::DemoSessionTest {
protected:
	void start()
	{
		game->init(kProfile, "");
		ASSERT_TRUE(game->isInitialized());
		Frame();
		player = game->getPlayerCharacter();
		ASSERT_NE(player, nullptr);
		france = game->getLevel("france");
		inn = game->getLevel("tarbesinn");
		ASSERT_NE(france, nullptr);
		ASSERT_NE(inn, nullptr);
	}
	void place(Level* level, double x, double y)
	{
		game->getCharacterManager()->placeCharacter(player, level, int(x), int(y));
		player->setPos(Vector2d(x, y));
	}
	// The right edge of the player's outline, relative to its position.
	double outlineRight()
	{
		OvGUI::ConvexPolygons* outline = player->getIntersectionPolys();
		return outline ? outline->getLocalMaxExtentX() : 0;
	}
	// A Lua rectangle table beside the player at (x, y) that its outline overlaps by depth.
	std::string rectOverlapping(double x, double y, double depth)
	{
		double const left = x + outlineRight() - depth;
		return "{" + std::to_string(left) + ", " + std::to_string(y - 60) + ", " +
			std::to_string(left + 100) + ", " + std::to_string(y + 60) + "}";
	}

	CharacterElement* player = nullptr;
	Level* france = nullptr;
	Level* inn = nullptr;
};

// A clear spot of "france" west of the start, away from the seats and the roadside chest.
constexpr double kX = -10560, kY = 17600;

TEST_F(LevelObjectsSessionTest, ACollisionAreaPushesThePlayerBackInTheSameFrame)
{
	start();
	place(france, kX, kY);
	ASSERT_NE(player->getIntersectionPolys(), nullptr);
	std::string const rect = rectOverlapping(kX, kY, 6);
	// The plain area comes first, so that it is tested before the wall pushes.
	run("gOpen = addTriggerArea('', '', false, 'france', " + rect + ")");
	run("gWall = addTriggerArea('missiontarbes1', '', true, 'france', " + rect + ")");
	run("gElsewhere = addTriggerArea('', '', true, 'tarbesinn', " + rect + ")");
	EXPECT_EQ(eval("triggerAreaTriggered(gWall)"), "false");
	// The wall names the first mission: being stopped by it points the player at its marker.
	MissionMarker* marker =
		game->getMissionManager()->getMission("missiontarbes1")->getMissionMarker(0);
	ASSERT_NE(marker, nullptr);
	marker->setTargetMission(false);
	Frame();
	EXPECT_TRUE(marker->isTargetMission());
	// Out by the overlap, to the left: the outline now touches the wall's edge.
	EXPECT_NEAR(player->getPos().x, kX - 6, 0.01);
	EXPECT_NEAR(player->getPos().y, kY, 0.01);
	EXPECT_EQ(eval("triggerAreaTriggered(gWall)"), "true");
	EXPECT_EQ(eval("triggerAreaTriggered(gOpen)"), "true") << "moves nobody";
	EXPECT_EQ(eval("triggerAreaTriggered(gElsewhere)"), "false") << "another level";
	for (int i = 0; i < 5; ++i)
		Frame();
	EXPECT_NEAR(player->getPos().x, kX - 6, 0.01) << "stays where it was pushed";

	// Taken away, the wall lets the player in; its id names nothing now.
	run("removeTriggerArea(gWall)");
	place(france, kX, kY);
	Frame();
	EXPECT_NEAR(player->getPos().x, kX, 0.01);
	EXPECT_EQ(eval("triggerAreaTriggered(gWall)"), "false");
	EXPECT_EQ(eval("addTriggerArea('', '', false, 'france')"), eval("gWall"))
		<< "the freed slot is taken first";
	for (char const* id : {"-1", "1e9", "0/0", "'x'"}) {
		SCOPED_TRACE(id);
		run(std::string("removeTriggerArea(") + id + ")");
		EXPECT_EQ(eval(std::string("triggerAreaTriggered(") + id + ")"), "false");
	}
}

TEST_F(LevelObjectsSessionTest, CallbacksRunOncePerFrameAndAWaitingOneIsResumedNotRestarted)
{
	start();
	run(R"(
		gQuick, gStarts, gEnds = 0, 0, 0
		function quickCallback() gQuick = gQuick + 1 end
		function waitingCallback()
			gStarts = gStarts + 1
			coroutine.yield() coroutine.yield() coroutine.yield()
			gEnds = gEnds + 1
		end
		function removingCallback()
			removeTriggerArea(gRemoving)
			gRemoved = true
		end)");
	place(france, kX, kY);
	std::string const rect = rectOverlapping(kX, kY, 10);
	run("addTriggerArea('', 'quickCallback', false, 'france', " + rect + ")");
	run("addTriggerArea('', 'waitingCallback', false, 'france', " + rect + ")");
	run("gRemoving = addTriggerArea('', 'removingCallback', nil, 'france', " + rect + ")");
	for (int i = 1; i <= 9; ++i) {
		Frame();
		SCOPED_TRACE(i);
		EXPECT_EQ(eval("gQuick"), std::to_string(i)) << "once in every frame inside";
		// Started in frame 1, resumed in 2 and 3, resumed to its end and started again in 4...
		EXPECT_EQ(eval("gStarts"), std::to_string(1 + (i - 1) / 3));
		EXPECT_EQ(eval("gEnds"), std::to_string((i - 1) / 3));
	}
	// The area that removed itself while its callback ran did so once, safely.
	EXPECT_EQ(eval("gRemoved"), "true");
	EXPECT_EQ(eval("triggerAreaTriggered(gRemoving)"), "false");

	// Outside, nothing starts; a waiting callback is still resumed to its end.
	place(france, kX - 400, kY);
	Frame();
	Frame();
	EXPECT_EQ(eval("gQuick"), "9");
	EXPECT_EQ(eval("gStarts"), "3");
	EXPECT_EQ(eval("gEnds"), "3");
}

// A callback that names no function fails in every frame the player stands inside: the
// failure is told once, naming the callback, and the area goes on triggering.
TEST_F(LevelObjectsSessionTest, ACallbackThatNamesNoFunctionIsToldOnce)
{
	start();
	place(france, kX, kY);
	std::string const rect = rectOverlapping(kX, kY, 10);
	run("gNowhere = addTriggerArea('', 'noSuchCallback', false, 'france', " + rect + ")");
	TExpectLogErrors once("lua_resume ERROR: noSuchCallback: attempt to call a nil value", 1);
	for (int i = 0; i < 30; ++i)
		Frame();
	EXPECT_EQ(eval("triggerAreaTriggered(gNowhere)"), "true");
}

TEST_F(LevelObjectsSessionTest, PolygonTablesMakeRectanglesAndConvexPolygons)
{
	start();
	place(france, kX, kY);
	double const r = outlineRight();
	auto num = [](double v) { return std::to_string(v); };
	std::string const left = num(kX + r - 5), right = num(kX + r + 95);
	std::string const top = num(kY - 60), bottom = num(kY + 60);
	struct Case {
		char const* what;
		std::string table;
		bool triggers;
	} const cases[] = {
		{"two points: a rectangle", "{" + left + "," + top + "," + right + "," + bottom + "}",
			true},
		{"a fifth number is ignored",
			"{" + left + "," + top + "," + right + "," + bottom + ", 99999}", true},
		{"corners in any order", "{" + right + "," + bottom + "," + left + "," + top + "}",
			true},
		{"three points: a triangle", "{" + left + "," + top + "," + right + "," + top + "," +
			left + "," + bottom + "}", true},
		{"a triangle that misses the player", "{" + right + "," + top + "," + right + "," +
			bottom + "," + num(kX + r + 200) + "," + top + "}", false},
		{"three numbers: no points", "{" + left + "," + top + "," + right + "}", false},
		{"points on one line", "{" + left + "," + num(kY) + "," + right + "," + num(kY) + "," +
			num(kX + r + 200) + "," + num(kY) + "}", false},
		// Two corners of a rectangle with no height or no width enclose nothing.
		{"two points on a level line", "{" + left + "," + num(kY) + "," + right + "," +
			num(kY) + "}", false},
		{"two points on an upright line", "{" + left + "," + top + "," + left + "," + bottom + "}",
			false},
		{"an empty table", "{}", false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		place(france, kX, kY);
		run("gArea = addTriggerArea('', '', false, 'france', " + c.table + ")");
		Frame();
		EXPECT_EQ(eval("triggerAreaTriggered(gArea)"), c.triggers ? "true" : "false");
		run("removeTriggerArea(gArea)");
	}
	// Tables after a value that is not a table are not read.
	run("gArea = addTriggerArea('', '', false, 'france', 7, " + cases[0].table + ")");
	Frame();
	EXPECT_EQ(eval("triggerAreaTriggered(gArea)"), "false");
}

TEST_F(LevelObjectsSessionTest, OverridesDecideWhereProgressIsSaved)
{
	start();
	place(france, kX, kY);
	std::string const around = "{" + std::to_string(kX - 50) + ", " + std::to_string(kY - 50) +
		", " + std::to_string(kX + 50) + ", " + std::to_string(kY + 50) + "}";
	auto saved = [this] {
		str level;
		Vector2d at(0, 0);
		game->getSavePos(level, at);
		return std::string(level.c_str()) + " " + std::to_string(int(at.x)) + " " +
			std::to_string(int(at.y));
	};
	std::string const own = saved();
	run("gNowhere = createOverrideSavePos('nosuchlevel', 1, 2)");
	run("setOverrideSaveLevel(gNowhere, 'france')");
	EXPECT_EQ(saved(), own) << "an override without a save level is passed over";

	run("gInn = createOverrideSavePos('tarbesinn', 77, 88)");
	run("setOverrideSaveArea(gInn, 'france', " + around + ")");
	EXPECT_EQ(saved(), "tarbesinn 77 88");
	run("gWhole = createOverrideSavePos('france', 5, 6) setOverrideSaveLevel(gWhole, 'france')");
	EXPECT_EQ(saved(), "tarbesinn 77 88") << "the lower slot wins";
	place(france, kX + 200, kY);
	EXPECT_EQ(saved(), "france 5 6") << "the whole level";
	place(inn, 0, 0);
	EXPECT_EQ(saved(), std::string("tarbesinn 0 120")) << "no override in the inn";

	// Areas only grow; removal frees the slot for the next override.
	place(france, kX, kY);
	run("removeOverrideSavePos(gInn)");
	EXPECT_EQ(saved(), "france 5 6");
	EXPECT_EQ(eval("createOverrideSavePos('tarbesinn', 0, 0)"), eval("gInn"));
	for (char const* id : {"-1", "99", "-0.6"}) {
		SCOPED_TRACE(id);
		run(std::string("setOverrideSaveArea(") + id + ", 'france', " + around +
			") setOverrideSaveLevel(" + id + ", 'france') removeOverrideSavePos(" + id + ")");
	}
	EXPECT_EQ(saved(), "france 5 6");
}

TEST_F(LevelObjectsSessionTest, ClickObjectScriptFunctionsAnswerForKnownAndUnknownIds)
{
	start();
	ClickObjectElementManager* objects = game->getClickObjectElementManager();
	ClickObjectElement* barrel = objects->getClickObjectFromName("start_barrel");
	ASSERT_NE(barrel, nullptr);
	run("gBarrel = getClickObjectID('start_barrel')");
	EXPECT_EQ(eval("gBarrel"), std::to_string(barrel->getClickObjectID()));
	place(france, -10080, 17540);
	struct Case {
		char const* expression;
		char const* known;   // with gBarrel
		char const* unknown; // with an id that names nothing
	} const cases[] = {
		{"getClickObjectTileState(%)", "1", "0"},
		{"select(1, getClickObjectPos(%))", "-10080", "0"},
		{"select(2, getClickObjectPos(%))", "17440", "0"},
		{"getClickObjectLevel(%)", "france", ""},
		{"distanceToClickObject('player', %)", "100", "1000000"},
		{"getDropOffsetX(%) .. ',' .. getDropOffsetY(%)", "0,40", "0,0"},
		{"getDropWidth(%) .. ',' .. getDropHeight(%)", "40,20", "0,0"},
	};
	std::string const playerName = game->getPlayerCharacter()->getName().c_str();
	for (Case const& c : cases) {
		for (char const* id : {"gBarrel", "-1", "1e6", "-0.7"}) {
			std::string expression = c.expression;
			for (size_t at; (at = expression.find('%')) != std::string::npos;)
				expression.replace(at, 1, id);
			for (size_t at; (at = expression.find("'player'")) != std::string::npos;)
				expression.replace(at, 8, "'" + playerName + "'");
			SCOPED_TRACE(expression);
			EXPECT_EQ(eval(expression), std::string(id) == "gBarrel" ? c.known : c.unknown);
		}
	}
	EXPECT_EQ(eval("getClickObjectID('nosuchobject')"), "-1");
	EXPECT_EQ(eval("distanceToClickObject('nosuchcharacter', gBarrel)"), "1000000");
	place(inn, 0, 120);
	EXPECT_EQ(eval("distanceToClickObject('" + playerName + "', gBarrel)"), "1000000")
		<< "another level";

	// The setters, and that unknown ids change nothing.
	run("setClickObjectTileState(gBarrel, 2) setClickObjectHighlightable(gBarrel, false)");
	EXPECT_EQ(barrel->getTileState(), 2);
	EXPECT_FALSE(barrel->getHighlightableValue());
	run("resetClickObject(gBarrel)");
	EXPECT_EQ(barrel->getTileState(), 1);
	EXPECT_TRUE(barrel->getHighlightableValue());
	run("setTimeToReset(gBarrel, 30)");
	EXPECT_TRUE(barrel->getResetting());
	EXPECT_DOUBLE_EQ(barrel->getResetAtTime(), game->getGameTime() + 30);
	run("setNoResetClickObject(gBarrel)");
	EXPECT_FALSE(barrel->getResetting());
	run("setClickObjectTileState(-1, 2) setClickObjectHighlightable(99999, false)"
		" resetClickObject(-5) setTimeToReset(nil, 1) setNoResetClickObject(1e9)");
}

TEST_F(LevelObjectsSessionTest, AKnockedBarrelResetsOnlyOnceOutOfSight)
{
	start();
	ClickObjectElement* barrel =
		game->getClickObjectElementManager()->getClickObjectFromName("start_barrel");
	ASSERT_NE(barrel, nullptr);
	// The activate function, started as a click on the barrel starts it.
	game->getActiveScripts()->activateScriptIntStringString(
		barrel->getActivateFunctionName(), barrel->getClickObjectID(), barrel->getParam2(),
		barrel->getName());
	EXPECT_EQ(barrel->getTileState(), 2);
	EXPECT_FALSE(barrel->isHighlightable());
	// Long past its time it waits while the camera is on it...
	barrel->setResetAtTime(game->getGameTime() - 1);
	Frame();
	EXPECT_EQ(barrel->getTileState(), 2);
	// ...and resets in the first frame it is updated out of sight.
	barrel->setPos(barrel->getPos() + Vector2d(0, 390));
	barrel->update();
	EXPECT_EQ(barrel->getTileState(), 1);
	EXPECT_TRUE(barrel->getHighlightableValue());
	EXPECT_FALSE(barrel->getResetting());
}

TEST_F(LevelObjectsSessionTest, TheDemoSeatsAndObjectsAreIndexedByTheSession)
{
	start();
	ChairElementManager* chairs = game->getChairElementManager();
	for (char const* name : {"start_bench", "start_chair_west", "start_chair_east", "inn_seat"}) {
		SCOPED_TRACE(name);
		ChairElement* chair = chairs->get(name);
		ASSERT_NE(chair, nullptr);
		EXPECT_NE(chair->getTile(), nullptr);
		EXPECT_EQ(chair->getDuplicate(), nullptr);
	}
	EXPECT_EQ(chairs->get("start_bench")->getLevel(), france);
	EXPECT_EQ(chairs->get("inn_seat")->getLevel(), inn);
	// Ids follow the loading order and leave no gaps.
	ClickObjectElementManager* objects = game->getClickObjectElementManager();
	for (int id = 0; id < objects->getCount(); ++id)
		EXPECT_EQ(objects->getClickObjectFromID(id)->getClickObjectID(), id);
	for (char const* name :
		{"roadside_chest", "square_lever", "start_barrel", "start_lever", "inn_chest"})
		EXPECT_NE(objects->getClickObjectFromName(name), nullptr) << name;
}

TEST_F(LevelObjectsSessionTest, ThePulledLeverKeepsTheSquaresPalisadeDownAfterAReload)
{
	start();
	ClickObjectElement* lever =
		game->getClickObjectElementManager()->getClickObjectFromName("square_lever");
	ASSERT_NE(lever, nullptr);
	auto palisade = [this](char const* name) {
		return game->getToggleVisElsManager()->getToggleVisEls(name)->getVisible();
	};
	// The palisades stand from the start: across the meadow north of the square, and across
	// the road west of the seats by the start.
	ASSERT_TRUE(palisade("square_palisade"));
	EXPECT_TRUE(palisade("start_palisade"));
	// Ordered north across it, the player finds no way.
	place(france, 1500, 2380);
	player->playerPathfindToPos(1500, 2150);
	for (int i = 0; i < 200; ++i)
		Frame();
	EXPECT_GT(player->getPos().y, 2300) << "the palisade held the player back";

	// Pulled: down goes the palisade, and the lever shows it.
	run("pullLever(" + std::to_string(lever->getClickObjectID()) + ", '', 'square_lever')");
	EXPECT_EQ(lever->getTileState(), 2);
	EXPECT_FALSE(palisade("square_palisade"));

	// The next session restores the lever from the progress and raises no palisade.
	game->finish();
	start();
	lever = game->getClickObjectElementManager()->getClickObjectFromName("square_lever");
	ASSERT_NE(lever, nullptr);
	EXPECT_EQ(lever->getTileState(), 2);
	EXPECT_FALSE(palisade("square_palisade"));
	EXPECT_TRUE(palisade("start_palisade")) << "the other lever was left up";
	place(france, 1500, 2380);
	player->playerPathfindToPos(1500, 2150);
	for (int i = 0; i < 200; ++i)
		Frame();
	EXPECT_LT(player->getPos().y, 2200) << "the way north is open";

	// Thrown back, the palisade is raised again.
	run("pullLever(" + std::to_string(lever->getClickObjectID()) + ", '', 'square_lever')");
	EXPECT_EQ(lever->getTileState(), 1);
	EXPECT_TRUE(palisade("square_palisade"));
}

TEST_F(LevelObjectsSessionTest, TheDebugOverlayShowsOnlyTheAreasOfTheActiveLevel)
{
	start();
	ASSERT_EQ(game->getActiveLevel(), france);
	TRenderer::GetInstance()->BeginDraw(false);
	TRenderer::GetInstance()->Begin2d();
	auto drawn = [this](auto draw) {
		mRecorder->Clear();
		draw();
		return mRecorder->Count(TRecordingRenderer::kDrawVertices);
	};
	auto areas = [&] { return drawn([this] { game->getTriggerAreaManager()->draw(); }); };
	auto overrides = [&] { return drawn([this] { game->getOverrideSavePosManager()->draw(); }); };
	uint32_t const walls = areas(); // the demo's walls, both in "france"
	EXPECT_GT(walls, 0u);
	run("addTriggerArea('', '', true, 'tarbesinn', {0, 0, 100, 100})");
	run("addTriggerArea('', '', true, 'nosuchlevel', {0, 0, 100, 100})");
	EXPECT_EQ(areas(), walls);
	run("addTriggerArea('', '', false, 'france', {0, 0, 100, 100})");
	uint32_t const one = areas() - walls;
	EXPECT_GT(one, 0u);
	run("addTriggerArea('', '', false, 'france', {0, 0, 100, 100}, {200, 0, 300, 100})");
	EXPECT_EQ(areas(), walls + 3 * one) << "each rectangle alike";

	EXPECT_EQ(overrides(), 0u);
	run("gSave = createOverrideSavePos('france', 0, 0)");
	run("setOverrideSaveArea(gSave, 'tarbesinn', {0, 0, 100, 100})");
	EXPECT_EQ(overrides(), 0u);
	run("setOverrideSaveLevel(gSave, 'france')");
	EXPECT_EQ(overrides(), one);
	TRenderer::GetInstance()->End2d();
	TRenderer::GetInstance()->EndDraw(true);
}

TEST_F(LevelObjectsSessionTest, ASeatNamedTwiceIsMarkedWithWhereTheOtherStands)
{
	start();
	ChairElementManager* chairs = game->getChairElementManager();
	ChairElement* bench = chairs->get("start_bench");
	ASSERT_NE(bench, nullptr);
	TRenderer::GetInstance()->BeginDraw(false);
	TRenderer::GetInstance()->Begin2d();
	auto drawn = [&] {
		mRecorder->Clear();
		bench->draw(game);
		return mRecorder->Count(TRecordingRenderer::kDrawVertices);
	};
	uint32_t const alone = drawn();
	// A second seat of the name: the first keeps it, and shows a red disc...
	ChairElement twin(bench->getChairType(), game);
	twin.setName("start_bench");
	twin.setPos(OvGUI::Vector2d(40, -20));
	chairs->addChair(&twin);
	EXPECT_EQ(chairs->get("start_bench"), bench);
	EXPECT_EQ(bench->getDuplicate(), &twin);
	EXPECT_EQ(twin.getDuplicate(), bench);
	uint32_t const marked = drawn();
	EXPECT_GT(marked, alone);
	// ...and, once the other stands in a level, the level's name and its place as text.
	twin.setLevel(inn);
	EXPECT_GT(drawn(), marked);
	TRenderer::GetInstance()->End2d();
	TRenderer::GetInstance()->EndDraw(true);
	bench->setDuplicateName(nullptr);
}

// ---- door locks ----

class DoorLockSessionTest : public LevelObjectsSessionTest {
protected:
	// A session whose slots hold only the lock the session itself makes: the demo story's
	// locks (at Captain Harlowe's in England) are let go, so that the ids these tests ask for
	// are their own.
	void start()
	{
		LevelObjectsSessionTest::start();
		run("for _, lock in ipairs({gGuardLock, gHarloweBoatLock}) do removeDoorLock(lock) end");
	}
	void SetUp() override
	{
		LevelObjectsSessionTest::SetUp();
		SoundEffectSystem::setPlayListener([this](str const& effect, int, float volume, float) {
			if (effect == str("doorlocked")) {
				++lockedSounds;
				EXPECT_FLOAT_EQ(volume, 0.5f);
			}
		});
	}
	void TearDown() override
	{
		SoundEffectSystem::setPlayListener(nullptr);
		LevelObjectsSessionTest::TearDown();
	}
	// The decision, then the frame in which the locks react.
	bool attempt(DoorElement* door, CharacterElement* who)
	{
		bool const allowed = game->getDoorLockManager()->attemptToUseDoor(door, who);
		Frame();
		return allowed;
	}
	int lockedSounds = 0;
};

TEST_F(DoorLockSessionTest, OnlyThePlayerIsStoppedAndAnUnlockedLockOverrulesTheOthers)
{
	start();
	DoorElement* street = game->getDoorManager()->get("france_inn_door");
	ASSERT_NE(street, nullptr);
	CharacterElement stranger(nullptr);
	ASSERT_FALSE(stranger.isPlayer());
	// The lock made at the start of every session holds slot 0.
	EXPECT_EQ(eval("addDoorLock('', '', true)"), "1") << "holds no door";
	run("removeDoorLock(1)");

	struct Case {
		char const* name;
		std::vector<std::string> locks; // arguments after the mission name
		bool permanent;
		bool player;
		bool allowed;
		std::string triggered;          // each lock's flag after the attempt
		bool told;                      // the "doorlocked" text came
	};
	Case const cases[] = {
		{"a stranger passes a locked lock", {"'', true, 'france_inn_door'"}, false, false, true,
			"f", false},
		{"a stranger passes a door locked for good", {}, true, false, true, "", false},
		{"the player is stopped", {"'', true, 'france_inn_door'"}, false, true, false, "t", true},
		{"a lock over other doors lets the player by", {"'', true, 'tarbesinn_exit', 'x'"},
			false, true, true, "f", false},
		{"an unlocked lock overrules a locked one",
			{"'', true, 'france_inn_door'", "'', false, 'france_inn_door'"}, false, true, true,
			"ff", false},
		{"an unlocked lock overrules the permanent lock", {"'', false, 'france_inn_door'"},
			true, true, true, "f", false},
		{"the permanent lock refuses before the locks are asked",
			{"'', true, 'france_inn_door'"}, true, true, false, "f", true},
		{"two locked locks both refuse and both react",
			{"'', true, 'france_inn_door'", "'', 1, 'france_inn_door', 'france_inn_door'"},
			false, true, false, "tt", true},
		{"a whole level's doors", {"'', true, 'nosuchlevel'"}, false, true, true, "f", false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<std::string> ids;
		for (std::string const& args : c.locks) {
			bool const level = args.find("level") != std::string::npos;
			ids.push_back(eval(std::string(level ? "lockInLevel" : "addDoorLock") + "(''," +
				args + ")"));
		}
		street->setPermanentlyLocked(c.permanent);
		MouseOverTag* tag = game->getMouseOverTag();
		tag->setText("");
		EXPECT_EQ(attempt(street, c.player ? player : &stranger), c.allowed);
		std::string triggered;
		for (std::string const& id : ids)
			triggered += eval("doorLockTriggered(" + id + ")") == "true" ? "t" : "f";
		EXPECT_EQ(triggered, c.triggered);
		EXPECT_STREQ(tag->getText().c_str(), c.told ? "It is locked." : "");
		tag->setText("");
		Frame();
		EXPECT_STREQ(tag->getText().c_str(), "") << "a refusal is answered once";
		for (std::string const& id : ids)
			run("removeDoorLock(" + id + ")");
	}
	street->setPermanentlyLocked(false);
	EXPECT_GT(lockedSounds, 0) << "the sound of the first refusal";

	// Every door of a level; the mission of a lock is pointed at when it stops the player.
	DoorElement* exit = game->getDoorManager()->get("tarbesinn_exit");
	ASSERT_NE(exit, nullptr);
	MissionMarker* marker =
		game->getMissionManager()->getMission("missiontarbes1")->getMissionMarker(0);
	ASSERT_NE(marker, nullptr);
	marker->setTargetMission(false);
	run("gInn = lockInLevel('missiontarbes1', '', true, 'tarbesinn')");
	EXPECT_TRUE(attempt(street, player));
	EXPECT_FALSE(marker->isTargetMission());
	EXPECT_FALSE(attempt(exit, player));
	EXPECT_TRUE(marker->isTargetMission());

	// Freed slots are taken first; ids that name no lock are ignored.
	EXPECT_EQ(eval("gInn"), "1");
	EXPECT_EQ(eval("addDoorLock('', '', false)"), "2");
	EXPECT_EQ(eval("addDoorLock('', '', false)"), "3");
	run("removeDoorLock(2.4)");
	EXPECT_EQ(eval("addDoorLock('', '', false)"), "2");
	for (char const* id : {"-1", "99", "1e9", "0/0", "'x'"}) {
		SCOPED_TRACE(id);
		run(std::string("removeDoorLock(") + id + ")");
		EXPECT_EQ(eval(std::string("doorLockTriggered(") + id + ")"), "false");
	}
	EXPECT_EQ(eval("doorLockTriggered(0.6)"), "true") << "rounded to the inn's lock";
}

TEST_F(DoorLockSessionTest, ACallbackStartsAtARefusalAndIsResumedNotRestartedWhileItWaits)
{
	start();
	DoorElement* street = game->getDoorManager()->get("france_inn_door");
	ASSERT_NE(street, nullptr);
	run(R"(
		gStarts, gEnds = 0, 0
		function waitingCallback()
			gStarts = gStarts + 1
			coroutine.yield() coroutine.yield()
			gEnds = gEnds + 1
		end
		function removingCallback()
			removeDoorLock(gRemoving)
			coroutine.yield()
			gRemoved = true
		end)");
	run("gWaiting = addDoorLock('', 'waitingCallback', true, 'france_inn_door')");
	// A refusal in every frame: the callback starts, is resumed in the next frame and ends in
	// the one after, where that frame's refusal starts it again; the standard text and sound
	// never come.
	game->getMouseOverTag()->setText("");
	lockedSounds = 0;
	for (int i = 1; i <= 7; ++i) {
		SCOPED_TRACE(i);
		EXPECT_FALSE(attempt(street, player));
		EXPECT_EQ(eval("gStarts"), std::to_string(1 + (i - 1) / 2));
		EXPECT_EQ(eval("gEnds"), std::to_string((i - 1) / 2));
	}
	EXPECT_EQ(lockedSounds, 0);
	EXPECT_STREQ(game->getMouseOverTag()->getText().c_str(), "");
	run("removeDoorLock(gWaiting)");

	// A callback that removes its own lock, which is deleted only after the pass.
	run("gRemoving = addDoorLock('', 'removingCallback', true, 'france_inn_door')");
	EXPECT_FALSE(attempt(street, player));
	EXPECT_EQ(eval("doorLockTriggered(gRemoving)"), "false") << "gone";
	EXPECT_TRUE(attempt(street, player)) << "nothing locks the door any more";
	EXPECT_EQ(eval("gRemoved"), "nil") << "its thread went with it";
	// A callback that names no function: the start fails with the script host's error.
	{
		TExpectLogErrors expected("");
		run("addDoorLock('', 'noSuchFunction', true, 'france_inn_door')");
		EXPECT_FALSE(attempt(street, player));
	}
}

TEST_F(LevelObjectsSessionTest, DoorScriptFunctionsCloseDoorsSendCharactersAndGiveTheBoatColour)
{
	start();
	DoorElement* street = game->getDoorManager()->get("france_inn_door");
	ASSERT_NE(street, nullptr);
	// Closed at once, unless someone stands in the doorway.
	street->openDoor();
	CharacterElement guest(nullptr);
	street->addDrawCharacter(&guest);
	run("setDoorClosed('france_inn_door')");
	EXPECT_TRUE(street->isOpen());
	street->removeDrawCharacter(&guest);
	run("setDoorClosed('france_inn_door')");
	EXPECT_FALSE(street->isOpen());
	run("setDoorClosed('nosuchdoor')");

	// The boats' fade colour as the doors hold it: single precision, widened.
	EXPECT_EQ(eval("getBlueDoorColourR()"), "0.10000000149012");
	EXPECT_EQ(eval("getBlueDoorColourG()"), "0.20000000298023");
	EXPECT_EQ(eval("getBlueDoorColourB()"), "0.30000001192093");
	EXPECT_EQ(eval("getBlueDoorColourA()"), "1");

	// An unknown door registers nothing; a known one sends the character on its way.
	std::string const name = player->getName().c_str();
	run("setDoorTarget('nosuchcharacter', 'france_inn_door')");
	run("setDoorTarget('" + name + "', 'nosuchdoor')");
	EXPECT_FALSE(game->getDoorManager()->elementExists("nosuchdoor"));
	Vector2d const front = street->getAccessPointOut(player);
	place(france, front.x, front.y + 80);
	Frame();
	run("setDoorTarget('" + name + "', 'france_inn_door')");
	for (int i = 0; i < 1000 && player->getLevel() != inn; ++i)
		Frame();
	EXPECT_EQ(player->getLevel(), inn) << "through the inn's door";
}

} // namespace
