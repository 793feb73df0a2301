// A game session over the demo data, without a display: the game window in a running toolkit
// manager on the fake clock, the preferences folder in a temporary folder. Starting a new
// game and an empty session, the order of a frame's manager updates, the saves on entering
// danger and at the end, ending twice, and a fresh script state for the next session.
#include "game/session/session_testutil.h"
#include "toolkit/core/manager_testutil.h"

#include "qmlib/files/file_testutil.h"

#include "game/characters/breadcrumbpathfinder.h"
#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/characterstate.h"
#include "game/characters/statemessages.h"
#include "game/dresser/randomdresser.h"
#include "game/economy/itemtypes.h"
#include "game/economy/lootcalculator.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/levels/loadpositionelement.h"
#include "game/levels/sessionview.h"
#include "game/objects/doorelement.h"
#include "game/objects/doormanager.h"
#include "game/objects/particleengine.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/wavemakermanager.h"
#include "game/levels/options.h"
#include "game/screens/profiles.h"
#include "game/levels/calltrace.h"
#include "game/session/gamewindow.h"
#include "game/story/cheats.h"
#include "game/story/mouseovertag.h"
#include "game/story/mission.h"
#include "game/story/missionmanager.h"
#include "game/story/missionmarker.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "support/logexpect.h"
#include "support/readonlyfolder.h"
#include "support/sourcedir.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/stringtable.h"

#include "app/platform.h"
#include "base/debug.h"
#include "platform/platformdata.h"
#include "platform/soundmanagerdata.h"
#include "sound/soundmanager.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class GameWindowTest : public sessiontest::DemoSessionTest {
protected:
	// A file of the preferences folder under the active profile's names.
	fs::path profileFile(bool progress, char const* extension) const
	{
		Profiles* profiles = Profiles::instance();
		str stem = progress ? profiles->getProgressFilename(kProfile)
		                    : profiles->getPersistentStatsFilename(kProfile);
		return userDir / (std::string(stem.c_str()) + extension);
	}
	std::vector<fs::path> profileFiles() const
	{
		return {profileFile(true, ".xml"), profileFile(true, ".bin"),
			profileFile(false, ".xml"), profileFile(false, ".bin")};
	}
	// Which of the four profile files exist, as "1010" in the order of profileFiles.
	std::string present() const
	{
		std::string out;
		for (fs::path const& p : profileFiles())
			out += fs::exists(p) ? '1' : '0';
		return out;
	}
	// Every save file in the preferences folder, whatever its name.
	std::vector<std::string> savedFiles() const
	{
		std::vector<std::string> out;
		for (auto const& entry : fs::directory_iterator(userDir)) {
			std::string name = entry.path().filename().string();
			if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bin") == 0)
				out.push_back(name);
		}
		return out;
	}
	// Through the file layer, whose listing of the folder tells the session whether the
	// profile has a saved game.
	void removeProfileFiles() const
	{
		for (fs::path const& p : profileFiles())
			TFile::DeleteFile(OvGUI::Pathnames::instance()->getPreferences() +
				str(p.filename().c_str()));
	}
	static std::string read(fs::path const& p)
	{
		std::ifstream in(p, std::ios::binary);
		std::ostringstream text;
		text << in.rdbuf();
		return text.str();
	}

	// A new game of the profile played up to the end of its first mission: the hero has met
	// Gurdane in the inn, and the mission has saved the game there.
	void meetGurdane()
	{
		removeProfileFiles();
		game->init(kProfile, "");
		Frame();
		Level* inn = game->getLevel("tarbesinn");
		CharacterElement* hero = game->getPlayerCharacter();
		CharacterElement* gurdane = game->getCharacterManager()->getCharacter("gurdane");
		ASSERT_TRUE(inn && hero && gurdane);
		OvGUI::Vector2d const by = gurdane->getPos() + OvGUI::Vector2d(60, 0);
		game->getCharacterManager()->placeCharacter(hero, inn, int(by.x), int(by.y));
		MissionManager* missions = game->getMissionManager();
		for (int i = 0; i < 500 && !missions->isMissionComplete("missiontarbes1"); ++i)
			Frame(40);
		ASSERT_TRUE(missions->isMissionComplete("missiontarbes1"));
		ASSERT_EQ(present(), "1111");
	}

	// The sessions after the first mission: the next start finds the game the mission saved
	// in the inn; a retry, after the hero came out into the town, entered danger there (which
	// saves) and died, ends the session and starts the profile's again, as the retry screen
	// does. The level the hero starts in, or null when the road failed.
	Level* nextStart()
	{
		meetGurdane();
		if (HasFatalFailure())
			return nullptr;
		game->finish();
		game->init(kProfile, "");
		Frame();
		return game->getLevel("tarbesinn");
	}
	Level* retryInTown()
	{
		meetGurdane();
		if (HasFatalFailure())
			return nullptr;
		Level* france = game->getLevel("france");
		CharacterElement* hero = game->getPlayerCharacter();
		game->getCharacterManager()->placeCharacter(hero, france, int(GameWindow::kNewGameX),
			int(GameWindow::kNewGameY));
		Frame();
		game->setPlayerInDanger(true);
		StateMessages::instance()->die(hero);
		StateMessages::instance()->processMessages();
		EXPECT_TRUE(game->playerIsDead());
		game->finish();
		game->init(kProfile, "");
		Frame();
		return game->getLevel("france");
	}
};

TEST_F(GameWindowTest, ANewProfileStartsTheFirstMissionAtTheStartPoint)
{
	ASSERT_FALSE(Profiles::instance()->profileNameFilesExist(kProfile));
	game->init(kProfile, "");
	ASSERT_TRUE(game->isInitialized());
	MissionManager* missions = game->getMissionManager();
	ASSERT_NE(missions, nullptr);
	EXPECT_TRUE(missions->isMissionActive("missiontarbes1"));
	EXPECT_EQ(missions->getActiveMissionCount(), 1);
	CharacterElement* player = game->getPlayerCharacter();
	ASSERT_NE(player, nullptr);
	Level* france = game->getLevel("france");
	ASSERT_NE(france, nullptr) << "the session loads every level of the demo data";
	EXPECT_EQ(player->getLevel(), france);
	EXPECT_DOUBLE_EQ(player->getPos().x, GameWindow::kNewGameX);
	EXPECT_DOUBLE_EQ(player->getPos().y, GameWindow::kNewGameY);
	EXPECT_EQ(game->getActiveLevel(), france);
	// The defaults every game has.
	ScriptManager* scripts = ScriptManager::instance();
	EXPECT_TRUE(scripts->getLuaBooleanVariable("stillneedselltutorial"));
	EXPECT_FALSE(scripts->getLuaBooleanVariableExists("metaldricactivated") &&
		scripts->getLuaBooleanVariable("metaldricactivated"));
	EXPECT_TRUE(game->getStillNeedNoHealthOintmentTutorial());
	EXPECT_TRUE(game->getFirstFrameSinceLoad());
}

TEST_F(GameWindowTest, TheFirstMissionFiresACannonBesideTheHero)
{
	game->init(kProfile, "");
	Frame();
	ParticleEngine* particles = game->getParticleEngine();
	ASSERT_NE(particles, nullptr);
	ASSERT_EQ(particles->getActiveCount(), 53) << "one cannon shot";
	CharacterElement* player = game->getPlayerCharacter();
	ASSERT_NE(player, nullptr);
	OvGUI::Vector2d burst = particles->getActive().front()->pos - player->getPos();
	EXPECT_LT(burst.getR(), 150.0) << burst.x << ", " << burst.y;
	// The game window draws them: one blit of the smoke picture each.
	OvGUI::ImageMapCellPair* smoke = OvGUI::ImageMaps::instance()->getCell("particle0");
	ASSERT_NE(smoke, nullptr);
	TTexture const* picture = smoke->getImageMap()->getTexture(0).get();
	ASSERT_NE(picture, nullptr);
	TRenderer::GetInstance()->BeginDraw(false);
	TRenderer::GetInstance()->Begin2d();
	mRecorder->Clear();
	game->draw();
	int blits = 0;
	for (auto const& r : mRecorder->GetRecords(TRecordingRenderer::kDrawVertices))
		blits += r.mTexture == picture ? 1 : 0;
	TRenderer::GetInstance()->End2d();
	TRenderer::GetInstance()->EndDraw(true);
	EXPECT_EQ(blits, 53);
}

TEST_F(GameWindowTest, TheFirstMissionMarksGurdaneInTheInnAndEndsWhenTheHeroReachesHim)
{
	game->init(kProfile, "");
	Frame();
	MissionManager* missions = game->getMissionManager();
	Mission* first = missions->getMission("missiontarbes1");
	ASSERT_NE(first, nullptr);
	MissionMarker* marker = first->getMissionMarker(0);
	ASSERT_NE(marker, nullptr);
	EXPECT_EQ(marker->getTargetKind(), MissionMarker::kTargetCharacter);
	EXPECT_TRUE(marker->isTargetMission());
	EXPECT_STREQ(marker->getDisplayName().c_str(), "Gurdane at the inn");
	Level* level = nullptr;
	OvGUI::Vector2d at(0, 0);
	marker->getActualLevelAndPos(level, at);
	Level* inn = game->getLevel("tarbesinn");
	EXPECT_EQ(level, inn);
	// Out in the town the marker stands on the inn's door, and the footprints lead there.
	ASSERT_EQ(marker->getDoorRoute().size(), 1u);
	EXPECT_EQ(marker->getDoorRoute().front(), game->getDoorManager()->get("france_inn_door"));
	ASSERT_NE(marker->getTrail(), nullptr);
	EXPECT_EQ(marker->getTrail()->getBreadcrumbsInLevel(), game->getLevel("france"));
	Frame();
	EXPECT_EQ(present(), "0000") << "nothing changed: no autosave";

	// The title fades over 3 s; then the script watches for the hero in the inn, where the
	// marker stands on Gurdane himself.
	CharacterElement* hero = game->getPlayerCharacter();
	game->getCharacterManager()->placeCharacter(hero, inn, 100, 100);
	for (int i = 0; i < 80; ++i)
		Frame(40);
	EXPECT_TRUE(missions->isMissionActive("missiontarbes1"));
	EXPECT_TRUE(marker->getDoorRoute().empty());
	EXPECT_STREQ(game->getMouseOverTag()->getText().c_str(),
		"The inn of Tarbes. A warm fire, and news from across the Channel.");
	CharacterElement* gurdane = game->getCharacterManager()->getCharacter("gurdane");
	ASSERT_NE(gurdane, nullptr);
	OvGUI::Vector2d const by = gurdane->getPos() + OvGUI::Vector2d(60, 0);
	game->getCharacterManager()->placeCharacter(hero, inn, by.x, by.y);
	for (int i = 0; i < 10 && missions->isMissionActive("missiontarbes1"); ++i)
		Frame(40);
	EXPECT_TRUE(missions->isMissionComplete("missiontarbes1"));
	EXPECT_TRUE(missions->isMissionActive("missionlondon1"));
	EXPECT_EQ(first->getMissionMarker(0), nullptr);
	EXPECT_EQ(present(), "1111") << "the mission's autosave";
}

// Once the first mission is over, no story script sets what the view follows any more: every
// session still starts on the hero and follows him.
TEST_F(GameWindowTest, EverySessionShowsTheHeroAndFollowsHim)
{
	struct Case {
		char const* what;
		std::function<Level*()> start;
	};
	Case const cases[] = {
		{"a first start",
			[this] {
				removeProfileFiles();
				game->init(kProfile, "");
				Frame();
				return game->getLevel("france");
			}},
		{"the next start, saved in the inn", [this] { return nextStart(); }},
		{"a retry after dying in the town", [this] { return retryInTown(); }},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Level* expected = c.start();
		ASSERT_FALSE(HasFatalFailure());
		ASSERT_NE(expected, nullptr);
		EXPECT_EQ(game->getPlayerCharacter()->getLevel(), expected);
		EXPECT_TRUE(sessiontest::ShowsTheHero(*game));
		// He walks off and the view goes with him.
		CharacterElement* hero = game->getPlayerCharacter();
		OvGUI::Vector2d const from = hero->getPos();
		hero->playerPathfindToPos(int(from.x), int(from.y) - 60);
		for (int i = 0; i < 200 && (hero->getPos() - from).getR() < 40; ++i)
			Frame(20);
		EXPECT_GE((hero->getPos() - from).getR(), 40);
		for (int i = 0; i < 10; ++i)
			Frame(20);
		EXPECT_TRUE(sessiontest::ShowsTheHero(*game));
		game->finish();
	}
}

// The door the hero takes after a load or a retry hands him to the level behind it: that
// level becomes the one drawn and updated, so he comes out of its door and stands there.
TEST_F(GameWindowTest, AfterALoadOrARetryADoorTakesTheHeroThrough)
{
	struct Case {
		char const* what;
		std::function<Level*()> start;
		char const* door;
		char const* destination;
	};
	Case const cases[] = {
		{"out of the inn after the next start", [this] { return nextStart(); }, "tarbesinn_exit",
			"france"},
		{"into the inn after a retry", [this] { return retryInTown(); }, "france_inn_door",
			"tarbesinn"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_NE(c.start(), nullptr);
		ASSERT_FALSE(HasFatalFailure());
		CharacterElement* hero = game->getPlayerCharacter();
		DoorElement* door = game->getDoorManager()->get(c.door);
		Level* destination = game->getLevel(c.destination);
		ASSERT_TRUE(door && destination);
		hero->playerSetDoorTarget(door);
		bool wentIn = false;
		for (int i = 0; i < 1000 &&
			 !(wentIn && hero->getLevel() == destination && hero->getStateType() == kStateIdle);
			 ++i) {
			Frame(20);
			wentIn = wentIn || hero->getInDoor() == door;
		}
		EXPECT_TRUE(wentIn);
		EXPECT_EQ(hero->getLevel(), destination);
		EXPECT_EQ(hero->getInDoor(), nullptr);
		EXPECT_TRUE(sessiontest::ShowsTheHero(*game));
		game->finish();
	}
}

TEST_F(GameWindowTest, AnEmptySessionIsCompleteAndStartsNoMission)
{
	game->init("", "");
	EXPECT_TRUE(game->isInitialized());
	EXPECT_EQ(game->getMissionManager()->getActiveMissionCount(), 0);
	// Every part of a session exists, and the level code sees the session.
	std::vector<std::pair<char const*, std::function<void const*()>>> const parts = {
		{"particles", [&] { return game->getParticleEngine(); }},
		{"particles on top", [&] { return game->getParticleEngineOnTop(); }},
		{"camera", [&] { return game->getCamera(); }},
		{"characters", [&] { return game->getCharacterManager(); }},
		{"statistics", [&] { return game->getPersistentStats(); }},
		{"pick-ups", [&] { return game->getPickUpManager(); }},
		{"vehicles", [&] { return game->getVehicleManager(); }},
		{"doors", [&] { return game->getDoorManager(); }},
		{"inventory", [&] { return game->getMainInventory(); }},
		{"missions", [&] { return game->getMissionManager(); }},
		{"bubbles", [&] { return game->getBubbleManager(); }},
		{"trigger areas", [&] { return game->getTriggerAreaManager(); }},
		{"save overrides", [&] { return game->getOverrideSavePosManager(); }},
		{"door locks", [&] { return game->getDoorLockManager(); }},
		{"widgets", [&] { return game->getScriptableWidgets(); }},
		{"script elements", [&] { return game->getScriptElementManager(); }},
		{"click objects", [&] { return game->getClickObjectElementManager(); }},
		{"visibility groups", [&] { return game->getToggleVisElsManager(); }},
		{"chairs", [&] { return game->getChairElementManager(); }},
		{"weather", [&] { return game->getWeatherManager(); }},
		{"ambient sound", [&] { return game->getAmbientSoundManager(); }},
		{"encounters", [&] { return game->getRandomEncounters(); }},
		{"active scripts", [&] { return game->getActiveScripts(); }},
		{"reticle", [&] { return game->getTargetReticle(); }},
		{"watch", [&] { return game->getWatchManager(); }},
		{"comics", [&] { return game->getComicManager(); }},
		{"hearts", [&] { return game->getHeartMakerManager(); }},
		{"fader", [&] { return game->getColourFader(); }},
		{"tag", [&] { return game->getMouseOverTag(); }},
		{"highlight", [&] { return game->getHighlightedDisplay(); }},
		{"experience display", [&] { return game->getXPProgressDisplay(); }},
	};
	for (auto const& [name, get] : parts)
		EXPECT_NE(get(), nullptr) << name;
	EXPECT_NE(SessionView::get(), nullptr);
	EXPECT_NE(game->getLevel("france"), nullptr);
	EXPECT_NE(game->getLevel("tarbesinn"), nullptr);

	// The end forgets every part and the view; a second end does nothing.
	game->finish();
	EXPECT_FALSE(game->isInitialized());
	for (auto const& [name, get] : parts)
		EXPECT_EQ(get(), nullptr) << name;
	EXPECT_EQ(SessionView::get(), nullptr);
	EXPECT_TRUE(game->getLevels().empty());
	EXPECT_EQ(game->getActiveLevel(), nullptr);
	game->finish();
	EXPECT_FALSE(game->isInitialized());
	EXPECT_EQ(ScriptManager::getInstanceIfAny(), nullptr);
}

// Notes what the session answers while one of its levels is deleted.
class Probe : public LoadPositionElement {
public:
	Probe(GameWindow* game, std::vector<std::string>& seen) : game(game), seen(seen) {}
	~Probe() override
	{
		if (game->getCharacterManager())
			seen.push_back("characters");
		if (game->getCamera())
			seen.push_back("camera");
		if (game->getMissionManager())
			seen.push_back("missions");
		if (game->getToggleVisElsManager())
			seen.push_back("visibility groups");
		if (game->getActiveLevel())
			seen.push_back("active level");
		seen.push_back("deleted");
	}
private:
	GameWindow* game;
	std::vector<std::string>& seen;
};

TEST_F(GameWindowTest, AnElementDeletedWithItsLevelFindsTheManagersGone)
{
	game->init("", "");
	Level* france = game->getLevel("france");
	ASSERT_NE(france, nullptr);
	std::vector<std::string> seen;
	ASSERT_TRUE(france->getElementEngine()->addElement(new Probe(game, seen), 0));
	game->finish();
	EXPECT_EQ(seen, std::vector<std::string>{"deleted"});
}

TEST_F(GameWindowTest, AFrameUpdatesTheManagersInOrder)
{
	game->init(kProfile, "");
	Frame();
	struct Case {
		char const* name;
		bool frozen;
	};
	for (Case c : {Case{"running", false}, Case{"frozen", true}}) {
		SCOPED_TRACE(c.name);
		if (c.frozen)
			game->freezeGame();
		bool const level = game->getActiveLevel() != nullptr;
		CallTrace::start();
		Frame();
		std::vector<std::string> trace = CallTrace::stop();
		std::vector<std::string> expected = {"DoorManager::updateDoorCloser",
			"LootCalculator::update", "RandomEncounters::update", "MissionManager::update",
			"WeatherManager::update", "AmbientSoundManager::update"};
		if (!c.frozen)
			expected.push_back("CombatEngine::update");
		if (level)
			expected.push_back("Level::update");
		expected.insert(expected.end(), {"WatchManager::update", "WaveMakerManager::update",
			"HeartMakerManager::update"});
		if (!c.frozen)
			expected.insert(expected.end(), {"VehicleManager::update", "TargetReticle::update"});
		expected.insert(expected.end(), {"TriggerAreaManager::update",
			"DoorLockManager::update", "ActiveScripts::update", "ParticleEngine::update",
			"ParticleEngine::update", "BubbleManager::update", "Inventory::update",
			"HighlightedDisplay::update", "XPProgressDisplay::update"});
		EXPECT_EQ(trace, expected);
		// The first frame that runs unfrozen ends the load's first frame; a frozen one not.
		EXPECT_FALSE(game->getFirstFrameSinceLoad());
	}

	// Paused (another screen over the game) and outside a session nothing is updated.
	game->unfreezeGame();
	game->setPaused(true);
	CallTrace::start();
	Frame();
	EXPECT_TRUE(CallTrace::stop().empty());
	game->setPaused(false);
	game->finish();
	CallTrace::start();
	Frame();
	EXPECT_TRUE(CallTrace::stop().empty());
}

TEST_F(GameWindowTest, AFrozenFirstFrameStaysTheFirstFrame)
{
	game->init(kProfile, "");
	game->freezeGame();
	Frame();
	EXPECT_TRUE(game->getFirstFrameSinceLoad());
	game->unfreezeGame();
	game->unfreezeGame(); // the counter stays at 0
	EXPECT_FALSE(game->isGameFrozen());
	Frame();
	EXPECT_FALSE(game->getFirstFrameSinceLoad());
}

TEST_F(GameWindowTest, WhileTheGameIsFrozenACharacterWithoutAPoseStands)
{
	game->init(kProfile, "");
	// Margaux, in view by the road.
	CharacterElement* margaux = game->getCharacterManager()->getCharacter("margaux");
	ASSERT_NE(margaux, nullptr);
	Frame(); // past the first frame of the session
	game->freezeGame();
	// A type no layer has an animation for leaves the body without a picture.
	margaux->playCharAnimType(1 << 20, false, 1.0);
	ASSERT_FALSE(margaux->isAnimationVisible());
	Frame();
	EXPECT_TRUE(margaux->isAnimationVisible()) << "the frozen frame gave her her stand";
	game->unfreezeGame();
}

TEST_F(GameWindowTest, EnteringDangerSavesOnceUntilLeft)
{
	game->init(kProfile, "");
	ASSERT_EQ(present(), "0000");
	game->setPlayerInDanger(true);
	EXPECT_EQ(present(), "1111");
	removeProfileFiles();
	game->setPlayerInDanger(true);
	EXPECT_EQ(present(), "0000") << "entering again without leaving saves nothing";
	game->setPlayerInDanger(false);
	EXPECT_EQ(present(), "0000");
	game->setPlayerInDanger(true);
	EXPECT_EQ(present(), "1111");
}

TEST_F(GameWindowTest, SavesBetweenTheEndsNeedAProfileAndAPlayer)
{
	// Entering danger and a mission's autosave, each without an active profile and then
	// without a player character: no file is written.
	struct Case {
		char const* name;
		std::function<void()> take;
	};
	Case const cases[] = {
		{"no profile", [] { Profiles::deleteInstance(); }},
		{"no player", [this] { game->getCharacterManager()->setPlayerCharacter(nullptr); }},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		game->init(kProfile, "");
		c.take();
		game->setPlayerInDanger(true);
		game->getMissionManager()->requestCompleteMission("missiontarbes1");
		Frame();
		EXPECT_TRUE(game->getMissionManager()->isMissionComplete("missiontarbes1"));
		EXPECT_TRUE(savedFiles().empty());
		Profiles::instance()->addProfile(kProfile);
		Profiles::instance()->forceActiveProfile();
		game->getCharacterManager()->setPlayerCharacter(nullptr);
		game->finish();
		removeProfileFiles();
	}
}

TEST_F(GameWindowTest, AMissionAutosaveSavesUnderTheProfile)
{
	game->init(kProfile, "");
	Frame();
	ASSERT_EQ(present(), "0000");
	game->getMissionManager()->requestCompleteMission("missiontarbes1");
	Frame();
	EXPECT_EQ(present(), "1111");
}

TEST_F(GameWindowTest, TheEndWritesTheProfileFilesAndSkipsProgressForTheDead)
{
	game->init(kProfile, "");
	game->finish();
	ASSERT_EQ(present(), "1111");
	EXPECT_NE(read(profileFile(true, ".xml")).find("<progress"), std::string::npos);
	EXPECT_NE(read(profileFile(false, ".xml")).find("<persistentstats"), std::string::npos);
	for (bool progress : {true, false}) {
		std::string bytes = read(profileFile(progress, ".bin"));
		ASSERT_GE(bytes.size(), 4u);
		int32_t version = -1;
		std::memcpy(&version, bytes.data(), 4);
		EXPECT_EQ(version, 0) << (progress ? "progress" : "statistics");
	}
	EXPECT_TRUE(Profiles::instance()->profileNameFilesExist(kProfile));

	// A dead player's progress is not saved; the statistics are.
	removeProfileFiles();
	game->init(kProfile, "");
	CharacterElement* player = game->getPlayerCharacter();
	ASSERT_NE(player, nullptr);
	StateMessages::instance()->die(player);
	StateMessages::instance()->processMessages();
	ASSERT_TRUE(game->playerIsDead());
	game->finish();
	EXPECT_EQ(present(), "0011");

	// So is the progress of a player in danger.
	removeProfileFiles();
	game->init(kProfile, "");
	Profiles::deleteInstance(); // no save on entering danger
	game->setPlayerInDanger(true);
	Profiles::instance()->addProfile(kProfile);
	Profiles::instance()->forceActiveProfile();
	game->finish();
	EXPECT_EQ(present(), "0011");
}

// A save that fails is told on the game screen, once; it is told again only after a later
// save has succeeded. In the log each pair's failure is one line, again only after a save of
// the pair has succeeded (a story saving every frame on a full disk names it once). A save
// that succeeds shows nothing, and a failed one leaves the last saved game as it was.
TEST_F(GameWindowTest, ASaveThatFailsIsToldOnceUntilASaveSucceeds)
{
	str const told("Your progress could not be saved: the folder of saved games cannot be "
				   "written to.");
	auto files = [this] {
		std::vector<std::string> bytes;
		for (fs::path const& p : profileFiles())
			bytes.push_back(read(p));
		return bytes;
	};
	// The progress pair and the statistics pair, a line each, or none when told already.
	auto failingSave = [this](std::function<void()> const& save, int lines = 2) {
		testsupport::TReadOnlyFolder readOnly(userDir);
		TExpectLogErrors failed("could not be written (Permission denied); the previous ones "
								"are kept", lines);
		save();
	};
	auto untilGone = [this] {
		for (int i = 0; i < 1000 && game->isSaveNoticeShown(); ++i)
			Frame(40);
		return !game->isSaveNoticeShown();
	};
	game->init(kProfile, "");
	game->autosave();
	Frame();
	EXPECT_FALSE(game->isSaveNoticeShown()) << "a save that succeeded";
	ASSERT_EQ(present(), "1111");
	std::vector<std::string> const saved = files();

	failingSave([this] { game->autosave(); });
	EXPECT_FALSE(game->isSaveNoticeShown()) << "told in the next frame";
	Frame();
	EXPECT_TRUE(game->isSaveNoticeShown());
	EXPECT_EQ(game->getSaveNoticeText(), told);
	EXPECT_EQ(files(), saved);
	// Still shown a little before its time is up, then gone.
	for (double t = 0; t < GameWindow::kSaveNoticeTime - 0.5; t += 0.04)
		Frame(40);
	EXPECT_TRUE(game->isSaveNoticeShown());
	ASSERT_TRUE(untilGone());

	// Failing again, and again: nothing more, until a save has succeeded.
	failingSave([this] { game->setPlayerInDanger(true); }, 0);
	for (int i = 0; i < 3; ++i)
		failingSave([this] { game->autosave(); }, 0);
	game->setPlayerInDanger(false);
	Frame();
	EXPECT_FALSE(game->isSaveNoticeShown()) << "told once";
	game->autosave();
	Frame();
	EXPECT_FALSE(game->isSaveNoticeShown());
	failingSave([this] { game->autosave(); });
	Frame();
	EXPECT_TRUE(game->isSaveNoticeShown()) << "a success, then a failure";
	ASSERT_TRUE(untilGone());

	// A save that fails as the session ends is told in the next one.
	game->autosave();
	Frame();
	failingSave([this] { game->finish(); });
	game->init(kProfile, "");
	Frame();
	EXPECT_TRUE(game->isSaveNoticeShown());
	EXPECT_EQ(game->getSaveNoticeText(), told);
}

// A player folder removed under the running game, and another one made at its path (as a
// second start makes it): the game's saves fail, told on the screen and in a line each, and
// the new folder gets none of them.
TEST_F(GameWindowTest, APlayerFolderRemovedWhileTheGameRunsIsToldOnScreen)
{
	struct THeld {
		int descriptor;
		~THeld()
		{
			TFile::HoldUserFolder(str(), -1);
			close(descriptor);
		}
	} const held{open(userDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
	ASSERT_TRUE(TFile::HoldUserFolder(TFile::mUserDir, held.descriptor));
	game->init(kProfile, "");
	Frame();
	fs::remove_all(userDir);
	fs::create_directory(userDir);
	{
		TExpectLogErrors failed("could not be written (the user folder was removed while the "
								"program ran); the previous ones are kept",
			2);
		game->autosave();
	}
	Frame();
	EXPECT_TRUE(game->isSaveNoticeShown());
	EXPECT_EQ(game->getSaveNoticeText(), str("Your progress could not be saved: the folder of "
											 "saved games was removed while the game ran."));
	EXPECT_TRUE(fs::is_empty(userDir));
}

// What the notice says, by the reason the system gave for the failed write.
TEST_F(GameWindowTest, TheSaveNoticeSaysWhyTheSaveFailed)
{
	char const* const full = "Your progress could not be saved: no space left on the disk.";
	char const* const readOnly = "Your progress could not be saved: the folder of saved games "
								 "cannot be written to.";
	char const* const removed = "Your progress could not be saved: the folder of saved games "
								"was removed while the game ran.";
	char const* const other = "Your progress could not be saved.";
	struct Case {
		int error;
		char const* text;
	} const cases[] = {{ENOSPC, full}, {EDQUOT, full}, {EACCES, readOnly}, {EPERM, readOnly},
		{EROFS, readOnly}, {TFile::kUserFolderRemoved, removed}, {EIO, other}, {EISDIR, other},
		{0, other}};
	for (Case const& c : cases)
		EXPECT_EQ(GameWindow::saveFailureText(c.error), str(c.text)) << std::strerror(c.error);
}

TEST_F(GameWindowTest, TheNextSessionHasAFreshScriptState)
{
	game->init("", "");
	ScriptManager::instance()->setLuaIntVariable("oldsession", 7);
	ScriptManager::instance()->setLuaBooleanVariable("stillneedselltutorial", false);
	game->finish();
	game->init("", "");
	ScriptManager* scripts = ScriptManager::instance();
	EXPECT_FALSE(scripts->getLuaIntVariableExists("oldsession"));
	EXPECT_TRUE(scripts->getLuaBooleanVariable("stillneedselltutorial"));
}

TEST_F(GameWindowTest, ASavedActiveMissionThatNoLongerExistsIsSkipped)
{
	// A game saved with its first mission active, whose name the missions file no longer
	// knows (the same length, so the record stays whole).
	game->init(kProfile, "");
	game->finish();
	fs::path const bin = profileFile(true, ".bin");
	std::string bytes = read(bin);
	size_t at = bytes.find("missiontarbes1");
	ASSERT_NE(at, std::string::npos);
	bytes.replace(at, 14, "missiongoneaaa");
	std::ofstream(bin, std::ios::binary | std::ios::trunc) << bytes;

	std::vector<std::string> lines;
	SetDbgSink([&](char const* line) { lines.emplace_back(line); });
	game->init(kProfile, "");
	SetDbgSink(nullptr);
	EXPECT_EQ(game->getMissionManager()->getActiveMissionCount(), 0);
	int named = 0;
	for (std::string const& line : lines)
		named += line.find("missiongoneaaa") != std::string::npos ? 1 : 0;
	EXPECT_EQ(named, 1);
}

TEST_F(GameWindowTest, TheLapseHitsAndPathTimesReachTheScripts)
{
	game->init("", "");
	ScriptManager* scripts = ScriptManager::instance();
	game->incrementLapseHits();
	game->incrementLapseHits();
	EXPECT_EQ(scripts->getLuaIntVariable("lapsehits"), 2);
	// The not-following time is copied when its whole seconds reach a new multiple of 10.
	struct Step {
		double add;
		float expected;
	};
	for (Step s : {Step{4.5, 0.0f}, Step{5.0, 0.0f}, Step{0.6, 10.1f}, Step{9.0, 10.1f},
		     Step{1.0, 20.1f}}) {
		game->addNotFollowingPath(s.add);
		EXPECT_NEAR(scripts->getLuaFloatVariable("notfollowtime"), s.expected, 1e-4) << s.add;
	}
	game->setStillNeedNoHealthOintmentTutorial(false);
	EXPECT_FALSE(scripts->getLuaBooleanVariable("stillneednohealthointtutorial"));
	EXPECT_FALSE(game->getStillNeedNoHealthOintmentTutorial());
}

TEST_F(GameWindowTest, TheDismountButtonSitsBesideTheVisibleButtons)
{
	struct Case {
		bool inventory, map;
		int x;
	};
	for (Case c : {Case{true, true, 148}, Case{true, false, 102}, Case{false, true, 56},
		     Case{false, false, 56}}) {
		game->setInventoryButtonVisible(c.inventory);
		game->setMapButtonVisible(c.map);
		EXPECT_EQ(game->getDismountButton()->getPixAlPosX(), c.x)
			<< c.inventory << c.map;
	}
}

} // namespace
