#include "game/session/gamewindow.h"

#include "base/activity.h"
#include "base/debug.h"
#include "game/characters/combatengine.h"
#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/experiencesystem.h"
#include "game/characters/persistentstats.h"
#include "game/characters/statedead.h"
#include "game/characters/statemessages.h"
#include "game/characters/statewalkthroughdoor.h"
#include "game/characters/watchmanager.h"
#include "game/characters/weapon.h"
#include "game/dresser/randomdresser.h"
#include "game/economy/horseelement.h"
#include "game/economy/inventory.h"
#include "game/economy/lootcalculator.h"
#include "game/economy/pickupmanager.h"
#include "game/economy/vehiclemanager.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/levels/sessionview.h"
#include "game/levels/togglevisels.h"
#include "game/objects/ambientsoundmanager.h"
#include "game/objects/chairelementmanager.h"
#include "game/objects/clickobjectelementmanager.h"
#include "game/objects/doorlockmanager.h"
#include "game/objects/doormanager.h"
#include "game/objects/overridesaveposmanager.h"
#include "game/objects/particleengine.h"
#include "game/objects/polydrawer.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/objects/triggerareamanager.h"
#include "game/objects/wavemakermanager.h"
#include "game/objects/weathermanager.h"
#include "game/session/gamescreens.h"
#include "game/session/highlighteddisplay.h"
#include "game/story/mouseovertag.h"
#include "game/session/ointmentbutton.h"
#include "game/session/playerhealthbar.h"
#include "game/session/sessionprofiles.h"
#include "game/levels/targetreticle.h"
#include "game/session/weapontoggle.h"
#include "game/session/xpprogressdisplay.h"
#include "game/characters/camera.h"
#include "game/story/colourfader.h"
#include "game/story/activescripts.h"
#include "game/story/bubble.h"
#include "game/story/bubblemanager.h"
#include "game/story/comicmanager.h"
#include "game/story/heartmakermanager.h"
#include "game/story/missionmanager.h"
#include "game/story/randomencounters.h"
#include "game/story/scriptablewidgets.h"
#include "game/story/scriptelementmanager.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/pictures/chunkedimage.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/core/input.h"
#include "toolkit/widgets/label.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/timer.h"

namespace {

// The mission a new game starts with.
constexpr char const* kFirstMission = "missiontarbes1";

// Priorities of the session's songs: "float" plays under the whole session, "combat" while
// an enemy is close.
constexpr int kFloatPriority = 10;
constexpr int kCombatPriority = 20;
// An enemy this close starts the combat music; none within the second distance ends it.
constexpr double kCombatMusicStart = 250;
constexpr double kCombatMusicEnd = 500;

// Horses of the player's companions; each keeps the quality of the player's own horse.
constexpr char const* kCompanionHorses[] = {"vastrohorse1", "gurdanehorse1", "selviohorse1",
	"tibbaldhorse", "ravenshorse1", "kinghorse1", "belcastrehorse1"};

// Seconds of the frame update's timers.
constexpr double kLevelUpDelay = 2.0;
constexpr double kLevelUpEnemyRadius = 400;
constexpr double kDeathDelay = 2.0;
constexpr double kCalmTimeToLeaveDanger = 15.0;
// The shortest time the quick information shows; a longer text stays as long as it takes to
// read.
constexpr double kQuickInfoTime = 2.5;

// What the level code asks of the running session.
class GameSessionView : public SessionView {
public:
	explicit GameSessionView(GameWindow* game) : game(game) {}

	OvGUI::Vector2d getCameraPos(GameSession*) override
	{
		Camera* camera = game->getCamera();
		return camera ? camera->getPos() : OvGUI::Vector2d(0, 0);
	}
	bool isPlayerComingOutOfDoor(GameSession*) override
	{
		CharacterElement* player = game->getPlayerCharacter();
		if (!player || !player->getInDoor())
			return false;
		StateWalkThroughDoor* walk = player->getStateWalkThroughDoor();
		return walk && !walk->getGoingIn();
	}
	Element* getLapseEnemy() override
	{
		CombatEngine* combat = CombatEngine::getInstanceIfAny();
		return combat ? combat->getLapseEnemy() : nullptr;
	}
	ToggleVisElsManager* getToggleVisElsManager(GameSession*) override
	{
		return game->getToggleVisElsManager();
	}
	DoorManager* getDoorManager(GameSession*) override { return game->getDoorManager(); }
	ChairElementManager* getChairElementManager(GameSession*) override
	{
		return game->getChairElementManager();
	}
	ClickObjectElementManager* getClickObjectElementManager(GameSession*) override
	{
		return game->getClickObjectElementManager();
	}
	Level* getLevel(GameSession*, str name) override { return game->getLevel(name); }
	void drawBreadcrumbs(GameSession*) override { game->drawBreadcrumbs(); }
	void addDebugOutline(OvGUI::ConvexPolygons* polys, OvGUI::Vector2d offset) override
	{
		PolyDrawer::instance()->addPolys(polys, offset);
	}

private:
	GameWindow* game; // not owned: the window that installed this view
};

} // namespace

// ---- construction ----

GameWindow::GameWindow()
{
	setName("gamewindow");
	setAlwaysActive(false);
	setMouseMoveToTop(false);
	setUseVirtCoordPos(true, true);
	setUseVirtCoordDim(true, true);
	setVirtSize(1, 1);
	// The level files of a session hold the kinds the folders below register.
	registerLowerFolders();
	buildHud();
}

GameWindow::~GameWindow()
{
	// The HUD first (each leaves the window before it goes), then a session still running.
	auto drop = [this](auto& piece) {
		if (piece) {
			removeWindow(piece.get());
			piece.reset();
		}
	};
	drop(pauseButton);
	drop(inventoryButton);
	drop(mapButton);
	drop(dismountButton);
	drop(weaponToggle);
	drop(ointmentButton);
	titlePicture.reset();
	drop(healthBar);
	highlightedDisplay.reset();
	xpProgressDisplay.reset();
	for (auto& label : debugLabels)
		drop(label);
	finish();
}

// ---- the session ----

void GameWindow::init(str profileName, str saveName)
{
	// What a close that goes unanswered meanwhile is told the program was busy with; the
	// loads inside name themselves.
	TActivity starting("starting the session");
	// 1. The HUD of a running session.
	initialized = true;
	pauseButton->setVisible(true);
	healthBar->setVisible(true);
	ointmentButton->setVisible(true);
	weaponToggleHiddenByScript = false;
	setMapButtonVisible(true);
	setInventoryButtonVisible(true);

	// While the game is frozen the levels keep characters' and horses' bodies showing.
	ElementEngine::setFrozenPiecesHook(&CharacterElement::keepPiecesVisible);

	// 2. The first managers, each handed to the script host as it comes.
	ScriptManager* scripts = ScriptManager::instance();
	particleEngine = std::make_unique<ParticleEngine>(this, 300);
	scripts->setParticleEngine(particleEngine.get());
	particleEngineOnTop = std::make_unique<ParticleEngine>(this, 20);
	camera = std::make_unique<Camera>(this);
	scripts->setCamera(camera.get());
	missionManager = std::make_unique<MissionManager>(this);
	scripts->setMissionManager(missionManager.get());
	characterManager = std::make_unique<CharacterManager>(this);
	scripts->setCharacterManager(characterManager.get());
	camera->setCharacterManager(characterManager.get());
	persistentStats = std::make_unique<PersistentStats>();
	pickUpManager = std::make_unique<PickUpManager>(this);
	scripts->setPickUpManager(pickUpManager.get());
	vehicleManager = std::make_unique<VehicleManager>(this);
	vehicleManager->readXML();
	scripts->setVehicleManager(vehicleManager.get());
	// The fights' animation table is read with the other definitions, so that a missing or
	// damaged file is told at the start rather than at the first fight.
	CombatEngine::readDefinitions();
	doorManager = std::make_unique<DoorManager>(this);
	scripts->setDoorManager(doorManager.get());

	// 3, 4.
	LootCalculator::instance()->reset();
	highlightedElement = nullptr;
	playersTarget = nullptr;
	clearPendingPress();
	titleOpacity = 0;

	// 5. Every character, the player among them.
	characterManager->readXML();

	// 6. The session's state.
	groundPressHeld = false;
	walkOrderTime = 1000.0;
	levelUpWait = 0;
	forceFootprintGuide = false;
	lockCounter = 0;
	freezeCounter = 0;
	paused = false;
	gameFailed = false;
	firstFrameSinceLoad = true;
	playerInDanger = false;
	enemyNearLastFrame = false;
	liveEnemiesLastFrame = 0;
	calmTime = 10000.0;
	followingPathTime = 0;
	notFollowingPathTime = 0;
	lapseHits = 0;
	noHealthTutorialOverridden = false;
	noHealthTutorialStillNeeded = true;
	gameTime = 0;
	baseMusicId = -1;
	combatMusicId = -1;
	musicLevel = nullptr;

	// 7.
	scripts->setGameWindow(this);
	ExperienceSystem::instance()->setGameWindow(this);
	RandomDresser::instance()->setGameWindow(this);
	LootCalculator::instance()->setGameWindow(this);

	// 8. The other managers.
	bubbleManager = std::make_unique<BubbleManager>(this);
	scripts->setBubbleManager(bubbleManager.get());
	triggerAreaManager = std::make_unique<TriggerAreaManager>(this);
	scripts->setTriggerAreaManager(triggerAreaManager.get());
	overrideSavePosManager = std::make_unique<OverrideSavePosManager>(this);
	scripts->setOverrideSavePosManager(overrideSavePosManager.get());
	doorLockManager = std::make_unique<DoorLockManager>(this);
	scripts->setDoorLockManager(doorLockManager.get());
	scriptableWidgets = std::make_unique<ScriptableWidgets>(this);
	scripts->setScriptableWidgets(scriptableWidgets.get());
	clickObjectElementManager = std::make_unique<ClickObjectElementManager>(this);
	scripts->setClickObjectElementManager(clickObjectElementManager.get());
	toggleVisElsManager = std::make_unique<ToggleVisElsManager>();
	scripts->setToggleVisElsManager(toggleVisElsManager.get());
	chairElementManager = std::make_unique<ChairElementManager>(this);
	randomEncounters = std::make_unique<RandomEncounters>(this);
	scripts->setRandomEncounters(randomEncounters.get());
	scriptElementManager = std::make_unique<ScriptElementManager>(this);
	scripts->setScriptElementManager(scriptElementManager.get());
	weatherManager = std::make_unique<WeatherManager>(this);
	scripts->setWeatherManager(weatherManager.get());
	ambientSoundManager = std::make_unique<AmbientSoundManager>(this);
	scripts->setAmbientSoundManager(ambientSoundManager.get());
	activeScripts = std::make_unique<ActiveScripts>();
	scripts->setActiveScripts(activeScripts.get());
	mainInventory = std::make_unique<Inventory>(this);
	scripts->setInventory(mainInventory.get());
	targetReticle = std::make_unique<TargetReticle>();
	watchManager = std::make_unique<WatchManager>(this);
	scripts->setWatchManager(watchManager.get());
	comicManager = std::make_unique<ComicManager>(this);
	scripts->setComicManager(comicManager.get());
	heartMakerManager = std::make_unique<HeartMakerManager>(this);
	scripts->setHeartMakerManager(heartMakerManager.get());
	colourFader = std::make_unique<ColourFader>();
	scripts->setColourFader(colourFader.get());
	mouseOverTag = std::make_unique<MouseOverTag>(this);
	quickInfoTime = 0;
	activeLevel = nullptr;
	lastActiveLevel = nullptr;
	backgroundPicture.reset();
	highlightedDisplay = std::make_unique<HighlightedDisplay>(this);
	xpProgressDisplay = std::make_unique<XPProgressDisplay>(this);

	// The level code asks the running session through this view.
	sessionView = std::make_unique<GameSessionView>(this);
	SessionView::set(sessionView.get());

	// 9, 10. The levels, their music, the fixed locks and the weather.
	loadAllLevels();
	setActiveLevel(str(kStartLevel));
	readLevelMusicXML();
	doorLockManager->initAlwaysLockedDoors();
	weatherManager->initDefaultWeather();

	// 11. A saved game, or a new one.
	CharacterElement* player = getPlayerCharacter();
	SessionProfiles* profiles = SessionProfiles::get();
	auto placeAtNewGameStart = [this, player] {
		Level* start = getLevel(str(kStartLevel));
		if (player && start)
			characterManager->placeCharacter(player, start, int(kNewGameX), int(kNewGameY));
	};
	bool loadedGame = false;
	if (profileName.length() == 0) {
		if (saveName.length() > 0) {
			loadProgress(saveName + "pr", false);
			loadPersistentStats(saveName + "pe", false);
			loadedGame = true;
		}
	} else if (profiles && profiles->profileNameFilesExist(profileName)) {
		loadProgress(profiles->getProgressFilename(profileName), false);
		loadPersistentStats(profiles->getPersistentStatsFilename(profileName), false);
		loadedGame = true;
	} else {
		if (profileName.length() > 0)
			reportPartialSave(profiles->getProgressFilename(profileName),
				profiles->getPersistentStatsFilename(profileName));
		missionManager->activateMission(kFirstMission);
		placeAtNewGameStart();
		vehicleManager->startOfGameHorseOwnership();
	}
	// A saved game whose progress file gave the player no place (missing, damaged or refused,
	// so that none of its missions was read either) starts him where a new game does, on the
	// first mission, rather than in no level with nothing to show.
	if (loadedGame && player && !player->getFunctionalLevel()) {
		if (missionManager->getActiveMissionCount() == 0)
			missionManager->activateMission(kFirstMission);
		placeAtNewGameStart();
	}

	// 12. The script variables every game has, unless the loaded game brings them.
	for (auto const& [name, value] :
		{std::pair<char const*, bool>{"stillneedselltutorial", true}, {"stillneedsellskeytut", true},
			{"stillneedbuytutorial", true}, {"showedexploretut", false},
			{"metaldricactivated", false}, {"stillneedleveluptutorial", true}})
		scripts->setLuaBooleanVariableIfNotExists(name, value);
	if (!scripts->getLuaFloatVariableExists("notfollowtime"))
		scripts->setLuaFloatVariable("notfollowtime", 0.0f);
	notFollowingPathTime = scripts->getLuaFloatVariable("notfollowtime");
	scripts->setLuaIntVariableIfNotExists("lapsehits", 0);
	lapseHits = scripts->getLuaIntVariable("lapsehits");
	scripts->setLuaBooleanVariableIfNotExists("stillneednohealthointtutorial", true);
	noHealthTutorialStillNeeded = scripts->getLuaBooleanVariable("stillneednohealthointtutorial");

	// 13. The player as the loaded game has it.
	player = getPlayerCharacter();
	if (player) {
		ExperienceSystem::instance()->setPlayerBaseStats(player);
		player->setSkinColour(0.9f, 0.9f, 0.9f, 1.0f);
		mainInventory->initCharacterEquipped(player);
		mainInventory->setPlayerHasShoes();
		player->setUsingMeleeWeapon(true);
		if (weaponToggle->isMeleeAvailable())
			weaponToggle->setSelectedButton(weaponToggle->getWeaponMeleeButton());
	}

	// 14. Everything that needs all characters, doors and levels.
	characterManager->readCharacterChangeTrackersXml();
	characterManager->runCharactersPostAdd();
	doorManager->initAfterAllDoorsAndLevelsReady();
	vehicleManager->initialHorsePlacement();
	missionManager->visElUpdateChange();
	characterManager->startAIScripts();
	randomEncounters->initRandomEncounterSpots();
	if (auto* map = dynamic_cast<MapScreen*>(screen("gamemap")))
		map->readVectorMaps();

	// 15. The HUD's counts.
	updateOintmentCount();
	if (player && player->getMaxHitPoints() > 0)
		healthBar->setActualDisplayRatioFull(
			double(player->getHitPoints()) / double(player->getMaxHitPoints()));
	healthBar->setHealthScreenFlashOn(true);

	// 16. The camera finds the player and with it the active level. A session shows its
	// player: the start-up scripts may have chosen what the view follows, and when they left
	// it neither following nor panning (a loaded game or a retry, whose story has moved past
	// the scripts that first set it), it follows a player who stands in a level from here.
	if (player && player->getFunctionalLevel() && !camera->getFollowCharacter() &&
		!camera->isPanning())
		camera->setFollowCharacter(player, false);
	camera->update();
	playerIdleTime = 0;
}

void GameWindow::finish()
{
	if (!initialized)
		return;
	levelSwitchQuota.resetTold();
	localMusicQuota.resetTold();

	// 1. The game so far, under the active profile's names.
	SessionProfiles* profiles = SessionProfiles::get();
	if (profiles && profiles->hasActiveProfile() && getPlayerCharacter()) {
		str const name = profiles->getActiveProfile();
		if (!playerInDanger && !playerIsDead())
			saveProgress(profiles->getProgressFilename(name));
		savePersistentStats(profiles->getPersistentStatsFilename(name));
	}

	// 2.
	ExperienceSystem::deleteInstance();

	// 3. The parts, in this order. Each getter answers null before its part goes, so
	// whatever a destructor asks of the session finds the part gone, never half gone.
	particleEngine.reset();
	particleEngineOnTop.reset();
	camera.reset();
	characterManager.reset();
	persistentStats.reset();
	pickUpManager.reset();
	vehicleManager.reset();
	doorManager.reset();
	missionManager.reset();
	bubbleManager.reset();
	triggerAreaManager.reset();
	overrideSavePosManager.reset();
	doorLockManager.reset();
	scriptableWidgets.reset();
	scriptElementManager.reset();
	weatherManager.reset();
	ambientSoundManager.reset();
	clickObjectElementManager.reset();
	toggleVisElsManager.reset();
	chairElementManager.reset();
	randomEncounters.reset();
	activeScripts.reset();
	mainInventory.reset();
	targetReticle.reset();
	watchManager.reset();
	// The comic window outlives the session: it must not keep the pages' owner.
	if (auto* comic = dynamic_cast<ComicScreen*>(screen("comicwindow"));
		comic && comic->getComicManager() == comicManager.get())
		comic->setComicManager(nullptr);
	comicManager.reset();
	heartMakerManager.reset();
	colourFader.reset();
	mouseOverTag.reset();
	backgroundPicture.reset();
	highlightedDisplay.reset();
	xpProgressDisplay.reset();

	// 4. The music of the session.
	PriorityMusicPlayer* music = PriorityMusicPlayer::instance();
	if (baseMusicId != -1)
		music->removeMusic(baseMusicId);
	baseMusicId = -1;
	combatMusicId = -1;
	music->clearMusic();

	// 5. The levels, each forgotten before it goes, and the queued switches.
	activeLevel = nullptr;
	lastActiveLevel = nullptr;
	musicLevel = nullptr;
	while (!levels.empty()) {
		auto first = levels.begin();
		std::unique_ptr<Level> level = std::move(first->second);
		levels.erase(first);
		level.reset();
	}
	levelSwitchQueue.clear();

	// 6. The session's singletons; the script host goes with its state.
	CombatEngine::deleteInstance();
	TutorialManager::deleteInstance();
	StateMessages::deleteInstance();
	ScriptManager::deleteInstance();

	// 7.
	if (SessionView::get() == sessionView.get())
		SessionView::set(nullptr);
	sessionView.reset();
	activeLevel = nullptr;
	lastActiveLevel = nullptr;
	musicLevel = nullptr;
	highlightedElement = nullptr;
	playersTarget = nullptr;
	clearPendingPress();
	initialized = false;
}

void GameWindow::autosave()
{
	SessionProfiles* profiles = SessionProfiles::get();
	if (!profiles || !profiles->hasActiveProfile() || !getPlayerCharacter())
		return;
	str const name = profiles->getActiveProfile();
	saveProgress(profiles->getProgressFilename(name));
	savePersistentStats(profiles->getPersistentStatsFilename(name));
}

OvGUI::Window* GameWindow::screen(char const* name)
{
	OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny();
	return manager ? manager->getChild(name) : nullptr;
}

CharacterElement* GameWindow::getPlayerCharacter() const
{
	return characterManager ? characterManager->getPlayerCharacter() : nullptr;
}

OvGUI::GraphicButton* GameWindow::getRangedButton() const
{
	return weaponToggle ? weaponToggle->getWeaponRangedButton() : nullptr;
}

// ---- state queries ----

bool GameWindow::isGameFrozen() const
{
	return (bubbleManager && bubbleManager->freezeGameDueToTalk()) || freezeCounter > 0 ||
		(randomEncounters && randomEncounters->isFrozen()) ||
		(missionManager && missionManager->isFrozen());
}

bool GameWindow::isFrozenOrLocked() const
{
	return isGameFrozen() || lockCounter > 0;
}

bool GameWindow::playerIsDead() const
{
	CharacterElement* player = getPlayerCharacter();
	return !player || player->isDead();
}

bool GameWindow::playerPassingDoor() const
{
	CharacterElement* player = getPlayerCharacter();
	return player && player->getInDoor();
}

bool GameWindow::playerInActiveLevel() const
{
	CharacterElement* player = getPlayerCharacter();
	return player && activeLevel && player->getLevel() == activeLevel;
}

// ---- the frame ----

void GameWindow::updateSelf()
{
	// 1-4: the window's own update, the session's music, the HUD's first update, the pause.
	OvGUI::Window::updateSelf();
	// The drawing buffer holds an earlier frame, or nothing defined: whatever the level does
	// not cover (beyond its ground, as the view moves) is black in every frame, not the
	// streaks and ghosts of earlier ones. Asked every frame, as the toolkit clears the request.
	if (OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny())
		manager->setFillBack(0, 0, 0);
	if (!initialized)
		return;
	// Characters that scripts deleted last frame, now that no script runs.
	characterManager->deleteRemovedCharacters();
	PriorityMusicPlayer* music = PriorityMusicPlayer::instance();
	if (baseMusicId == -1)
		baseMusicId = music->addMusic("float", kFloatPriority, false);
	if (!hudPrimed) {
		ointmentButton->updateSelf();
		inventoryButton->updateSelf();
		mapButton->updateSelf();
		hudPrimed = true;
	}
	if (paused)
		return;

	double const dt = OvGUI::Timer::instance()->getDeltaT();
	gameTime += dt * 0.9999999;
	// A save that failed since the last frame is told on the screen.
	updateSaveNotice(dt);

	// 6, 7: a comic, or the pause screen when the game is not in front.
	TutorialManager* tutorials = TutorialManager::instance();
	if (comicManager->showingComic() && tutorials->allowGeneralAction(false)) {
		goToComicWindow();
		return;
	}
	OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny();
	if (manager && !manager->isApplicationActive() && tutorials->allowGeneralAction(false)) {
		goToPauseWindow();
		return;
	}

	// 8.
	updateCombatMusic();
	updateLevelMusic();

	// 9. A level-up waits until no enemy has been near for a while.
	CharacterElement* player = getPlayerCharacter();
	ExperienceSystem* experience = ExperienceSystem::instance();
	if (experience->playerLevelUpdateNeeded() && player && !player->isDead()) {
		if (player->closestEnemyCloserThan(kLevelUpEnemyRadius)) {
			levelUpWait = 0;
		} else {
			levelUpWait += dt;
			if (levelUpWait >= kLevelUpDelay && tutorials->allowLevelUpWindow(false)) {
				int const oldLevel = experience->getPlayerLevel();
				int const oldMelee = player->getMeleeAttack();
				int const oldDefence = player->getDefence();
				int const oldHonour = player->getHonour();
				int const oldRanged = player->getRangedAttack();
				experience->updatePlayerLevel();
				experience->setPlayerBaseStats(player);
				mainInventory->calcEquippedStats(player);
				showLevelUpWindow(oldLevel, experience->getPlayerLevel(), oldMelee,
					player->getMeleeAttack(), oldDefence, player->getDefence(), oldHonour,
					player->getHonour(), oldRanged, player->getRangedAttack());
				levelUpWait = 0;
				return;
			}
		}
	}

	// 10, 11: death and failure go to the retry screen.
	if (player) {
		StateDead* dead = player->getStateDead();
		if (dead && dead->getTimeSinceDie() > kDeathDelay) {
			tutorials->clear();
			missionManager->addActiveDiedDuringMission();
			showRetryWindow(OvGUI::StringTable::instance()->getString("youhavedied"));
			return;
		}
	}
	if (gameFailed) {
		tutorials->clear();
		showRetryWindow(failureText);
		return;
	}

	// 12. Danger, the health bar, the companions' horses, idle time.
	if (player) {
		bool const near = player->closestEnemyCloserThanDanger();
		int const live = player->getNumLiveEnemies();
		if (near) {
			calmTime = 0;
			if (!playerInDanger)
				setPlayerInDanger(true);
		} else {
			calmTime += dt;
			if (enemyNearLastFrame && live != liveEnemiesLastFrame)
				setPlayerInDanger(false);
			if (playerInDanger && calmTime >= kCalmTimeToLeaveDanger)
				setPlayerInDanger(false);
			if (playerInDanger && live == 0)
				setPlayerInDanger(false);
		}
		enemyNearLastFrame = near;
		liveEnemiesLastFrame = live;

		if (player->getMaxHitPoints() > 0)
			healthBar->setHealthRatio(
				double(player->getHitPoints()) / double(player->getMaxHitPoints()));
		healthBar->gameUpdate();

		HorseElement* owned = player->getOwnedHorse();
		int const quality = owned ? owned->getQuality() : 0;
		for (char const* name : kCompanionHorses)
			if (auto* horse = dynamic_cast<HorseElement*>(vehicleManager->get(name)))
				horse->setQuality(quality);

		if (!player->getStateIdle())
			playerIdleTime = 0;
		else
			playerIdleTime += dt;
	}

	// 13, 14. A press kept while the camera showed another level than the player's is
	// carried out once the player is in the active level, provided that is still the level
	// the press was made in; either way it is then forgotten.
	walkOrderTime += dt;
	if (hasPendingPress && playerInActiveLevel()) {
		bool const sameLevel = activeLevel == pendingPressLevel;
		Element* const element = pendingPressElement;
		int const x = pendingPressX;
		int const y = pendingPressY;
		clearPendingPress();
		if (sameLevel) {
			mousePressedOnElement(element, x, y);
			if (!OvGUI::Input::instance()->isLeftMouseButtonDown())
				groundPressHeld = false;
		}
	}

	// 15. The HUD follows the player.
	dismountButton->setVisible(false);
	weaponToggle->setVisible(false);
	if (player) {
		Element* target = player->getGenericTarget();
		if (target != playersTarget) {
			playersTarget = target;
			highlightedDisplay->setNewTargetedElement(target);
		}
		if (player->getDrivingVehicle())
			dismountButton->setVisible(true);
		if (Weapon* ranged = player->getRangedWeapon()) {
			if (!weaponToggleHiddenByScript)
				weaponToggle->setVisible(true);
			weaponToggle->setWeaponRatioFull(ranged->getLoadedRatio());
		}
	}

	// 16. The managers; each frozen flag is asked afresh.
	doorManager->updateDoorCloser();
	LootCalculator::instance()->update();
	randomEncounters->update(isGameFrozen());
	missionManager->update(isGameFrozen());
	weatherManager->update();
	ambientSoundManager->update();
	if (!isGameFrozen())
		CombatEngine::instance()->update();
	if (activeLevel)
		activeLevel->update(isGameFrozen());
	watchManager->update(isGameFrozen());
	WaveMakerManager::instance()->update();
	heartMakerManager->update();
	if (!isGameFrozen()) {
		vehicleManager->update();
		targetReticle->update();
	}

	// 17. The quick information tag runs out.
	if (mouseOverTag->isVisible()) {
		quickInfoTime -= dt;
		updateQuickInfoTagPos();
		if (quickInfoTime <= 0)
			mouseOverTag->setVisible(false);
	}

	// 18-20. Queued level switches, queued and running scripts.
	processSetActiveLevelMessage();
	if (activeScripts)
		activeScripts->processActivateScriptMessage();
	triggerAreaManager->update();
	doorLockManager->update();
	activeScripts->update();

	// 21, 22. The camera follows what moved (and may change the active level).
	lastActiveLevel = activeLevel;
	camera->update();

	// 23, 24. Effects and displays.
	particleEngine->update();
	particleEngineOnTop->update();
	bubbleManager->update();
	mainInventory->update();
	colourFader->update();
	highlightedDisplay->update();
	xpProgressDisplay->update();
	if (!isGameFrozen())
		firstFrameSinceLoad = false;
}

void GameWindow::setPlayerInDanger(bool danger)
{
	if (danger && !playerInDanger)
		autosave();
	playerInDanger = danger;
}

void GameWindow::incrementLapseHits()
{
	++lapseHits;
	if (ScriptManager* scripts = ScriptManager::getInstanceIfAny())
		scripts->setLuaIntVariable("lapsehits", lapseHits);
}

void GameWindow::addFollowingPath(double seconds)
{
	followingPathTime += seconds;
}

void GameWindow::addNotFollowingPath(double seconds)
{
	int const before = int(notFollowingPathTime);
	notFollowingPathTime += seconds;
	int const after = int(notFollowingPathTime);
	if (after != before && after % 10 == 0)
		if (ScriptManager* scripts = ScriptManager::getInstanceIfAny())
			scripts->setLuaFloatVariable("notfollowtime", float(notFollowingPathTime));
}

void GameWindow::setStillNeedNoHealthOintmentTutorial(bool needed)
{
	noHealthTutorialStillNeeded = needed;
	if (ScriptManager* scripts = ScriptManager::getInstanceIfAny())
		scripts->setLuaBooleanVariable("stillneednohealthointtutorial", needed);
}

void GameWindow::activateScriptIntStringString(str function, int number, str text1, str text2)
{
	if (activeScripts)
		activeScripts->activateScriptIntStringString(function, number, text1, text2);
}

void GameWindow::inventoryFullInGame()
{
	ScriptManager* scripts = ScriptManager::getInstanceIfAny();
	TutorialManager* tutorials = TutorialManager::instance();
	if (scripts && scripts->getLuaBooleanVariable("stillneedselltutorial") &&
	    !isPlayerInDanger() && !tutorials->hasActiveTutorialDialogue()) {
		tutorials->setDialogueScript("fullinventoryingame", 0);
		scripts->setLuaBooleanVariable("stillneedselltutorial", false);
	}
}

void GameWindow::updateCombatMusic()
{
	CharacterElement* player = getPlayerCharacter();
	if (!player)
		return;
	PriorityMusicPlayer* music = PriorityMusicPlayer::instance();
	if (combatMusicId == -1) {
		if (player->closestEnemyCloserThan(kCombatMusicStart))
			combatMusicId = music->addMusic("combat", kCombatPriority, false);
	} else if (!player->closestEnemyCloserThan(kCombatMusicEnd)) {
		music->removeMusic(combatMusicId);
		combatMusicId = -1;
	}
}

void GameWindow::setQuickInfoTag(str text)
{
	if (!getPlayerCharacter() || !mouseOverTag)
		return;
	mouseOverTag->setText(text);
	mouseOverTag->setColour(0.85f, 0.85f, 0.85f, 1.0f);
	mouseOverTag->setVisible(true);
	quickInfoTime = std::max(kQuickInfoTime, Bubble::readingTime(text));
	updateQuickInfoTagPos();
}

void GameWindow::updateQuickInfoTagPos()
{
	CharacterElement* player = getPlayerCharacter();
	if (!player || !mouseOverTag)
		return;
	mouseOverTag->setDesiredWorldPos(player->getPos() + OvGUI::Vector2d(0, 20));
}

void GameWindow::lockPlayerInPlace()
{
	++lockCounter;
}

void GameWindow::unlockPlayerInPlace()
{
	if (lockCounter > 0)
		--lockCounter;
}

void GameWindow::freezeGame()
{
	++freezeCounter;
}

void GameWindow::unfreezeGame()
{
	if (freezeCounter > 0)
		--freezeCounter;
}

void GameWindow::failGame(str explanation)
{
	gameFailed = true;
	failureText = explanation;
}

void GameWindow::clearPendingPress()
{
	hasPendingPress = false;
	pendingPressElement = nullptr;
	pendingPressLevel = nullptr;
	pendingPressX = 0;
	pendingPressY = 0;
}
