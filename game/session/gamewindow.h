#pragma once

#include "base/str.h"
#include "game/levels/scriptquota.h"
#include "game/session/ointmentbutton.h"
#include "game/story/storysession.h"
#include "toolkit/core/listener.h"
#include "toolkit/geometry/vector2d.h"
#include "toolkit/core/window.h"

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace OvGUI {
class Button;
class ChunkedImage;
class GraphicButton;
class Label;
class OvEvent;
} // namespace OvGUI

struct lua_State;

class ActiveScripts;
class AmbientSoundManager;
class Camera;
class CharacterElement;
class CharacterManager;
class ChairElementManager;
class ClickObjectElementManager;
class ColourFader;
class ComicManager;
class DoorLockManager;
class DoorManager;
class Element;
class HeartMakerManager;
class HighlightedDisplay;
class Inventory;
class Level;
class MouseOverTag;
class OverrideSavePosManager;
class ParticleEngine;
class PersistentStats;
class PickUpElement;
class PickUpManager;
class PlayerHealthBar;
class RandomEncounters;
class ScriptElementManager;
class ScriptManager;
class ScriptableWidgets;
class SessionView;
class TargetReticle;
class ToggleVisElsManager;
class TriggerAreaManager;
class VehicleElement;
class VehicleManager;
class WatchManager;
class WeaponToggle;
class WeatherManager;
class XPProgressDisplay;

// A level switch queued by a script, applied once per frame in the order queued.
struct SetActiveLevelMessage {
	str levelName;
	bool hasPosition = false;
	double x = 0;
	double y = 0;
};

// The tests' ways into a game window's private parts. Each test file specialises them for a
// type of its own, so that its definition stays its own when one program links the tests of
// many files (a class of one name defined twice would leave the linker one of the two).
template <typename TestFile>
struct GameWindowLuaTestAccessFor;
template <typename TestFile>
struct GameWindowTestAccessFor;
template <typename TestFile>
struct GameWindowLevelsTestAccessFor;

// The in-game screen ("gamewindow") and the hub of a game session. The start-up builds it once
// and keeps it for the life of the program; a session runs from init to finish. init creates
// every per-session manager in a fixed order, hands each to the script host, loads every
// level and then loads a saved game or sets up a new one; finish saves and deletes all of it,
// the script host included, so the next session starts afresh.
//
// Every getter of a session part answers null outside a session, and also while finish is
// deleting the parts: a part is forgotten before it is deleted, so an element that asks for a
// manager from its destructor finds none rather than one half gone.
//
// Main thread only.
class GameWindow : public OvGUI::Window, public OvGUI::Listener, public StorySession {
public:
	// The level a new game starts in, and where.
	static constexpr char const* kStartLevel = "france";
	static constexpr double kNewGameX = -9630;
	static constexpr double kNewGameY = 17280;
	// Saved when the player is near no load position and in no override area.
	static constexpr double kFallbackSaveX = 1751;
	static constexpr double kFallbackSaveY = 2839;
	// The largest XML half of a saved pair, written and read: room for all that the scripts
	// may keep, and far below what the XML reader takes of any document.
	static constexpr uint32_t kMaxSaveDocumentBytes = 8u << 20;
	// What scripts may keep here (ScriptQuota): level switches queued for the frame's turn
	// (past it "setActiveLevelMessage" queues nothing) and music areas of one level (past it
	// "addLocalMusicInner" adds none and returns -1).
	static constexpr size_t kMaxLevelSwitches = 100;
	static constexpr size_t kMaxLocalMusic = 100;

	GameWindow();
	~GameWindow() override;
	GameWindow(GameWindow const&) = delete;
	GameWindow& operator=(GameWindow const&) = delete;

	// ---- the session ----
	// Starts a session: profileName empty and saveName empty loads and sets up nothing;
	// saveName alone loads that named save; a profile with both files loads its game; a
	// profile without them starts a new game. Only while no session runs.
	void init(str profileName, str saveName);
	// Ends the session: saves (when a profile is active and the player exists) and deletes
	// every part. Does nothing when no session runs.
	void finish();
	bool isInitialized() const { return initialized; }

	OvGUI::Window* getWindow() override { return this; }

	// ---- the session's parts (null outside a session) ----
	ParticleEngine* getParticleEngine() const override { return particleEngine.get(); }
	ParticleEngine* getParticleEngineOnTop() const override { return particleEngineOnTop.get(); }
	Camera* getCamera() const override { return camera.get(); }
	CharacterManager* getCharacterManager() const override { return characterManager.get(); }
	PersistentStats* getPersistentStats() const override { return persistentStats.get(); }
	PickUpManager* getPickUpManager() const override { return pickUpManager.get(); }
	VehicleManager* getVehicleManager() const override { return vehicleManager.get(); }
	DoorManager* getDoorManager() const override { return doorManager.get(); }
	Inventory* getMainInventory() const override { return mainInventory.get(); }
	MissionManager* getMissionManager() const override { return missionManager.get(); }
	BubbleManager* getBubbleManager() const override { return bubbleManager.get(); }
	TriggerAreaManager* getTriggerAreaManager() const { return triggerAreaManager.get(); }
	OverrideSavePosManager* getOverrideSavePosManager() const
	{
		return overrideSavePosManager.get();
	}
	DoorLockManager* getDoorLockManager() const override { return doorLockManager.get(); }
	ScriptableWidgets* getScriptableWidgets() const { return scriptableWidgets.get(); }
	ScriptElementManager* getScriptElementManager() const { return scriptElementManager.get(); }
	ClickObjectElementManager* getClickObjectElementManager() const override
	{
		return clickObjectElementManager.get();
	}
	ToggleVisElsManager* getToggleVisElsManager() const { return toggleVisElsManager.get(); }
	ChairElementManager* getChairElementManager() const override { return chairElementManager.get(); }
	WeatherManager* getWeatherManager() const override { return weatherManager.get(); }
	AmbientSoundManager* getAmbientSoundManager() const { return ambientSoundManager.get(); }
	RandomEncounters* getRandomEncounters() const { return randomEncounters.get(); }
	ActiveScripts* getActiveScripts() const override { return activeScripts.get(); }
	TargetReticle* getTargetReticle() const override { return targetReticle.get(); }
	WatchManager* getWatchManager() const override { return watchManager.get(); }
	ComicManager* getComicManager() const { return comicManager.get(); }
	HeartMakerManager* getHeartMakerManager() const { return heartMakerManager.get(); }
	ColourFader* getColourFader() const { return colourFader.get(); }
	MouseOverTag* getMouseOverTag() const { return mouseOverTag.get(); }
	HighlightedDisplay* getHighlightedDisplay() const { return highlightedDisplay.get(); }
	XPProgressDisplay* getXPProgressDisplay() const { return xpProgressDisplay.get(); }
	// The character manager's player character; null without one.
	CharacterElement* getPlayerCharacter() const override;

	// ---- the HUD (built once with the window) ----
	OvGUI::GraphicButton* getExitButton() const override { return pauseButton.get(); }
	OvGUI::GraphicButton* getInventoryButton() const override { return inventoryButton.get(); }
	OvGUI::GraphicButton* getMapButton() const override { return mapButton.get(); }
	OvGUI::GraphicButton* getDismountButton() const { return dismountButton.get(); }
	OintmentButton* getUseOintmentButton() const override { return ointmentButton.get(); }
	OvGUI::GraphicButton* getRangedButton() const override;
	WeaponToggle* getWeaponToggle() const { return weaponToggle.get(); }
	PlayerHealthBar* getHealthBar() const { return healthBar.get(); }
	void getBubbleArea(double& left, double& top, double& right, double& bottom) override;

	// ---- state queries ----
	double getGameTime() const override { return gameTime; }
	double getPlayerIdleTime() const override { return playerIdleTime; }
	bool getPaused() const override { return paused; }
	void setPaused(bool p) { paused = p; }
	bool isPlayerInDanger() const override { return playerInDanger; }
	bool getFirstFrameSinceLoad() const override { return firstFrameSinceLoad; }
	bool playerLockedInPlace() const override { return lockCounter > 0; }
	bool getForceShowFootprintGuide() const override { return forceFootprintGuide; }
	bool getOverrideNoHealthOintmentTutorial() const { return noHealthTutorialOverridden; }
	bool getStillNeedNoHealthOintmentTutorial() const { return noHealthTutorialStillNeeded; }
	// Asked afresh at every use: a talk, the freeze counter, random encounters or missions.
	bool isGameFrozen() const override;
	bool isFrozenOrLocked() const;
	// True without a player character.
	bool playerIsDead() const;
	bool playerInActiveLevel() const;
	// The player is inside a door, between one level and the next.
	bool playerPassingDoor() const;
	Element* getHighlightedElement() const override { return highlightedElement; }
	Element* getPlayersTargetElement() const override { return playersTarget; }

	// ---- the frame ----
	void updateSelf() override;
	void draw() override;
	void transitionFinished(bool isIn) override;
	void animationDone(OvGUI::Animation*) override {}
	// Entering danger saves progress and statistics first (with a profile and a player).
	void setPlayerInDanger(bool danger);
	// Progress and statistics under the active profile's names; nothing without an active
	// profile or without a player character. Entering danger and a mission's autosave.
	void autosave() override;
	void incrementLapseHits() override;
	void addFollowingPath(double seconds) override;
	void addNotFollowingPath(double seconds) override;
	void setStillNeedNoHealthOintmentTutorial(bool needed);
	void activateScriptIntStringString(str function, int number, str text1,
		str text2) override;
	void inventoryFullInGame() override;
	void updateCombatMusic();
	void setQuickInfoTag(str text) override;
	void updateQuickInfoTagPos();
	// Script and freeze counters; neither goes below 0.
	void lockPlayerInPlace();
	void unlockPlayerInPlace();
	void freezeGame();
	void unfreezeGame();
	// A script failed the game: the next frame shows the retry screen with the text.
	void failGame(str explanation);

	// ---- input: highlighting and player orders ----
	// The element under the pointer is highlighted; a press on it (or on the ground) gives
	// the player character the order that fits its kind; a held press on the ground keeps the
	// player walking after the pointer. Every order may be vetoed by the tutorials. Points
	// are in the parent's coordinates; each message ends with the Window's own handling.
	//
	// A held press on the ground re-targets the walk at most this often while dragged, and
	// once more on release when the button was held at least this long.
	static constexpr double kDragWalkInterval = 0.25;
	static constexpr double kReleaseWalkHeldTime = 0.5;
	// A pick-up at most this far from the player goes straight into the inventory.
	static constexpr double kPickUpReach = 60.0;
	void messageMouseMove(int x, int y, int button, bool moved) override;
	void messageMouseDrag(int x, int y, int button, bool moved) override;
	void messageMousePressed(int x, int y, int button) override;
	void messageMouseReleased(int x, int y, int button) override;
	void messageMouseReleasedOut(int x, int y, int button) override;
	// Keys: escape, P and space pause; O ointment; I inventory; M map; Z melee; X ranged; N
	// copies the pointer's level position to the clipboard.
	void messageCallback(OvGUI::OvEvent& e) override;
	// The HUD buttons: pause, inventory, map, dismount and ointment.
	void buttonReleased(OvGUI::Button* button) override;
	// An inner mouse-over area takes the highlight; an element keeps it while the pointer
	// stays in its outer area and no inner area is under it; among candidates the nearest
	// position wins, the first listed on a tie. restricted (frozen, locked or dead) does not
	// change the choice: the elements refuse to be highlighted themselves.
	void determineHighlightedElement(int x, int y, bool restricted);
	// The pointer for the highlighted element, unless frozen or locked.
	void setHighlightCursor();
	// The order for a press on the element, or on the ground at the level point (x, y) when
	// element is null.
	void mousePressedOnElement(Element* element, int x, int y);
	// Whether an element may be highlighted now: not while frozen or locked in place, except
	// a character without a speech bubble.
	bool freezeAllowHighlightElement(Element* element) override;
	bool freezeAllowHighlightCharacter(CharacterElement* character) override;
	// An element going away: the highlight, the player's target and a pending press on it
	// are dropped; a character that is the player stops being the player.
	void removeAllReferencesForCharacter(CharacterElement* character) override;
	void removeAllReferencesForPickUp(PickUpElement* pickUp) override;
	void removeAllReferencesForVehicle(VehicleElement* vehicle) override;
	// HUD actions.
	void useOintment();
	void playerCharacterDismount();
	void weaponMeleeSelected();
	void weaponRangedSelected();
	// A press made while the camera showed another level than the player's: kept until the
	// player is in the active level again. False when none is kept.
	bool getPendingPress(Element*& element, Level*& level, int& x, int& y) const;
	// Set by a press on the ground, cleared by every release.
	bool getGroundPressHeld() const { return groundPressHeld; }

	// ---- drawing ----
	// The title picture's opacity, clamped to 0..1; the title is drawn only above 0.01.
	void setTitleOpacity(double opacity);
	double getTitleOpacity() const { return titleOpacity; }
	// Shows the chunked picture of that name from the graphics folder behind the level, in
	// place of one shown before; a name that finds no picture there shows none and logs.
	void showChunkedBackground(str name);
	void hideChunkedBackground();
	// Null while none is shown.
	OvGUI::ChunkedImage* getChunkedBackground() const { return backgroundPicture.get(); }
	// The footprint guide for the player in the active level; the element engine calls it
	// while drawing the level, so that the footprints lie between the level's layers.
	void drawBreadcrumbs();
	// Single HUD pieces, shown or hidden by scripts.
	void setPauseButtonVisible(bool visible);
	void setHealthBarVisible(bool visible);
	void setOintmentButtonVisible(bool visible);
	// True keeps the weapon toggle hidden whatever the player carries.
	void setWeaponToggleOverrideNotVisible(bool hidden);
	bool getWeaponToggleOverrideNotVisible() const { return weaponToggleHiddenByScript; }
	// The debug labels: 0 the highlighted element's name, 1 the pointer position, 2 the
	// active level's name. Null outside 0..2.
	OvGUI::Label* getDebugLabel(int i) const;

	// ---- screen changes ----
	// Each does nothing when the start-up has not built its screen. Pause and level-up lay
	// their screen over the paused game; the retry screen and the main menu follow a fade
	// of the game; the map, the inventory and the shops replace the game at once.
	// Only while the pause button is visible.
	void goToPauseWindow();
	void showLevelUpWindow(int oldLevel, int newLevel, int oldMelee, int newMelee, int oldDefence,
		int newDefence, int oldHonour, int newHonour, int oldRanged, int newRanged);
	void showRetryWindow(str explanation);
	void goToComicWindow();
	// Only while the map button is visible and the player lives.
	void goToMap();
	// Only unpaused, with the inventory button visible, the game neither frozen nor the
	// player locked in place, and the player alive.
	void goToInventory();
	// A shop of 8 x 7 slots with one item of each named type in order (unknown names add
	// nothing), on the inventory screen in buy mode.
	void goToBuyScreen(std::vector<str>& itemTypeNames);
	// The player's inventory on the inventory screen in sell mode.
	void goToSellScreen();
	// Only unpaused.
	void goToMainMenu();

	// ---- HUD ----
	// Show or hide the button, then place the dismount button beside the visible ones.
	void setInventoryButtonVisible(bool visible);
	void setMapButtonVisible(bool visible);
	void calcDismountButtonPos();
	// The inventory's number of ointments onto the ointment button.
	void updateOintmentCount() override;
	// The loaded ratio of the character's firearm: 0, and nothing set, without one.
	double getRangedLoadedRatio(CharacterElement* character) const override;
	void setRangedLoadedRatio(CharacterElement* character, double ratio) override;

	// ---- progress and statistics files (stems are completed with ".xml" and ".bin") ----
	// Each pair is written whole or not at all. A pair that could not be written is told in
	// the log, and on the screen by the save notice below.
	void saveProgress(str stem);
	void savePersistentStats(str stem);
	// The save notice: when a save of the game fails, a parchment tag at the top of the game
	// screen says so for kSaveNoticeTime seconds (fading out over the last second). It is
	// shown once; after that only a save that succeeded lets a later failure be shown again.
	// The saves of one frame count together (a progress pair and a statistics pair), and a
	// save at the end of a session is told in the next one.
	static constexpr double kSaveNoticeTime = 10.0;
	bool isSaveNoticeShown() const { return saveNoticeTime > 0; }
	str getSaveNoticeText() const;
	// The notice's text for the reason of the failed write (TFile::LastWriteError): a full
	// disk, a folder that cannot be written, a player folder removed while the game ran, or
	// anything else.
	static str saveFailureText(int systemError);
	// What a pair's save came to: saved, or the step that failed with the reason of it, the
	// system's error number or the file layer's own (TFile::LastWriteError; EFBIG for a file
	// larger than its reader takes).
	struct SaveOutcome {
		enum Step { kSaved, kNotWritten, kNotReplaced, kBinaryNotReplaced } step;
		int systemError;
	};
	// The largest XML half of a pair written and read: what the XML reader takes, unless a
	// test gives a smaller bound.
	uint32_t getSaveDocumentLimit() const { return saveDocumentLimit; }
	// The stem below the preferences folder; with fullPath as it stands, which only the
	// developer tools allow (else nothing is loaded).
	void loadProgress(str stem, bool fullPath);
	void loadPersistentStats(str stem, bool fullPath);
	// A profile whose saved game is not whole starts a new game: the files of its game that
	// are there without their halves are told (one line each).
	void reportPartialSave(str progressStem, str statsStem);
	// Where the player is saved; the caller passes an empty level name.
	void getSavePos(str& level, OvGUI::Vector2d& position);
	// The halves, each a full path.
	void saveProgressXML(str path);
	void saveProgressBinary(str path);
	void savePersistentStatsXML(str path);
	void savePersistentStatsBinary(str path);
	void loadProgressXML(str path);
	void loadProgressBinary(str path);
	void loadPersistentStatsXML(str path);
	void loadPersistentStatsBinary(str path);
	// With an active profile and a player: the progress unless the player is in danger or
	// dead, the statistics always, under the active profile's file names.
	void saveIfNotInDangerOrDead();
	// Script functions save(name) (a named save, name + "pr" and name + "pe"; only a plain
	// save name [A-Za-z0-9_-]{1,64}) and saveIfNotInDangerOrDead().
	int luaSaveProgress(lua_State* L);
	int luaSaveIfNotInDangerOrDead(lua_State* L);
	// The game window's script functions, which the script host binds to this window
	// (ScriptManager::setGameWindow).
	void registerScriptFunctions(ScriptManager& scripts) override;

	// ---- levels and music ----
	// Each level's own song and music areas, in the editable assets.
	static constexpr char const* kLevelMusicFile = "levelmusic.xml";
	// Has the folders below the session register with the level model what it and they
	// reach through it: the kinds of record the levels hold beside the model's own (doors,
	// chairs, click objects, wave makers, ambient sounds, path nodes), the music player the
	// levels' songs ask for and the story's script host. The start-up calls it, and so does
	// everything else that reads level files or runs the game's parts without it. Again
	// changes nothing.
	static void registerLowerFolders();
	void loadAllLevels();
	// The loaded level of that file name; null when none.
	Level* getLevel(str const& name) const override;
	std::map<str, std::unique_ptr<Level>> const& getLevels() const { return levels; }
	void setActiveLevel(Level* level) override;
	void setActiveLevel(str name);
	Level* getActiveLevel() const override { return activeLevel; }
	Level* getLastActiveLevel() const override { return lastActiveLevel; }
	str getActiveLevelName() const;
	void queueActiveLevel(SetActiveLevelMessage message);
	size_t getLevelSwitchCount() const { return levelSwitchQueue.size(); }
	void processSetActiveLevelMessage() override;
	void readLevelMusicXML();
	void updateLevelMusic();
	void getCameraLevelPos(Level*& level, OvGUI::Vector2d& position) const override;
	void playPositionSound(str name, float volume, Level* level, OvGUI::Vector2d position);

	// ---- script functions of the levels and their music ----
	// Registered by ScriptManager::setGameWindow with the window's other functions.
	int luaSetActiveLevel(lua_State* L);
	int luaGetActiveLevel(lua_State* L);
	int luaSetActiveLevelMessage(lua_State* L);
	int luaAddLocalMusicInner(lua_State* L);
	int luaRemoveLocalMusic(lua_State* L);
	int luaPlayPositionSound(lua_State* L);

	// ---- the session's other script functions ----
	// Developer tools (loading a save from a full path, the script function saveAllLevels)
	// work only while the platform's developer switch "cheatmode" is on; it is off unless a
	// valid cheat code for this machine was given.
	static bool developerToolsEnabled();
	// Where saveAllLevels writes, below the preferences folder: the program never writes into
	// its data folder.
	static constexpr char const* kSavedLevelsFolder = "savedlevels/";
	// Loads every level pair of the levels folder as the level editor does and writes it
	// again under its name below kSavedLevelsFolder; answers the number of pairs written.
	int saveAllLevels();
	// Each reads its arguments by position (a missing number 0, a missing string empty, a
	// missing boolean false), pushes its results and never raises a Lua error.
	int luaGetNumElementsInLevel(lua_State* L);
	int luaSaveAllLevels(lua_State* L);
	int luaSetGameTime(lua_State* L);
	int luaFailGame(lua_State* L);
	int luaGoToMainMenu(lua_State* L);
	int luaLockPlayerInPlace(lua_State* L);
	int luaUnlockPlayerInPlace(lua_State* L);
	int luaFreezeGame(lua_State* L);
	int luaUnfreezeGame(lua_State* L);
	int luaIsFrozenOrLocked(lua_State* L);
	int luaSetPlayerHasShoes(lua_State* L);
	int luaSetForceShowFootprintGuide(lua_State* L);
	int luaSetQuickInfoTag(lua_State* L);
	int luaActivateBuyScreen(lua_State* L);
	int luaIsBuyScreenShowing(lua_State* L);
	int luaActivateSellScreen(lua_State* L);
	int luaIsSellScreenShowing(lua_State* L);
	int luaShowChunkedBackground(lua_State* L);
	int luaHideChunkedBackground(lua_State* L);
	int luaSetPauseButtonVisible(lua_State* L);
	int luaSetHealthBarVisible(lua_State* L);
	int luaSetOintmentButtonVisible(lua_State* L);
	int luaSetMapButtonVisible(lua_State* L);
	int luaSetInventoryButtonVisible(lua_State* L);
	int luaSetWeaponToggleOverrideNotVisible(lua_State* L);
	int luaSetTitleOpacity(lua_State* L);
	int luaSetHealthScreenFlashOn(lua_State* L);
	int luaIsMeleeSelected(lua_State* L);
	int luaIsRangedSelected(lua_State* L);
	int luaSetMeleeActive(lua_State* L);
	int luaSetRangedActive(lua_State* L);
	int luaLoadRanged(lua_State* L);
	int luaIsRangedLoaded(lua_State* L);
	int luaSetRangedLoadedRatio(lua_State* L);
	int luaGetRangedLoadedRatio(lua_State* L);
	int luaForceIndefiniteTimeLapse(lua_State* L);
	int luaResetIndefiniteTimeLapse(lua_State* L);
	int luaSetTimeUntilConcentrationLapse(lua_State* L);
	int luaSetOverrideTimeUntilConcentrationLapse(lua_State* L);
	int luaSetPlayerAllowClickTime(lua_State* L);
	int luaSetDefaultPlayerAllowClickTime(lua_State* L);
	int luaSetLapseDamageMultiplier(lua_State* L);
	int luaSetDefaultLapseDamageMultiplier(lua_State* L);
	int luaSetOverrideLapseEnemy(lua_State* L);
	int luaSetOverrideNoHealthOintmentTutorial(lua_State* L);
	int luaSetShowWaveMaker(lua_State* L);
	int luaGameIsSplit(lua_State* L);
	int luaGetGameSplitPart(lua_State* L);
	int luaSetCompletedPart1(lua_State* L);

private:
	// ---- input (private) ----
	// Clears the highlighted element and tells the display.
	void clearHighlightedElement();
	// The highlight, the player's target and a pending press let go of the element.
	void removeAllReferencesForElement(Element* element);
	// The held press's walk to the level point, when the player may walk and the tutorial
	// allows it; the walk-order time starts again in any case.
	void retargetHeldWalk(int x, int y);
	void updateDebugLabels(int x, int y);

	// ---- saving (private) ----
	// Takes what a pair's save came to: a failure is named in one line, once for each kind of
	// failure (the pair, the step, the reason) until a save of that pair succeeds.
	void noteSaveOutcome(char const* what, str const& base, SaveOutcome outcome);
	// The outcomes since the last frame: a failure shows the notice when it may be shown, a
	// success alone lets the next failure be shown; the shown notice's time runs down.
	void updateSaveNotice(double dt);

	// ---- drawing (private) ----

	// ---- script functions (private) ----
	// The script functions' session state, read by their tests.
	template <typename TestFile>
	friend struct GameWindowLuaTestAccessFor;

	// Tests of single parts assemble a session's parts without init.
	template <typename TestFile>
	friend struct GameWindowTestAccessFor;

	void buildHud();
	// A top-level screen of the toolkit by its window name; null when the start-up has not
	// built it.
	static OvGUI::Window* screen(char const* name);
	void clearPendingPress();
	// Hides the game window at once (a cut to another screen).
	void leaveNow();
	// loadAllLevels over a listing of level names (file names without ".xml").
	void loadLevels(std::vector<str> const& names);
	// Reaches the session's parts without a session, to drive the levels and their music.
	template <typename TestFile>
	friend struct GameWindowLevelsTestAccessFor;

	bool initialized = false;
	std::unique_ptr<ParticleEngine> particleEngine;
	std::unique_ptr<ParticleEngine> particleEngineOnTop;
	std::unique_ptr<Camera> camera;
	std::unique_ptr<CharacterManager> characterManager;
	std::unique_ptr<PersistentStats> persistentStats;
	std::unique_ptr<PickUpManager> pickUpManager;
	std::unique_ptr<VehicleManager> vehicleManager;
	std::unique_ptr<DoorManager> doorManager;
	std::unique_ptr<Inventory> mainInventory;
	std::unique_ptr<MissionManager> missionManager;
	std::unique_ptr<BubbleManager> bubbleManager;
	std::unique_ptr<TriggerAreaManager> triggerAreaManager;
	std::unique_ptr<OverrideSavePosManager> overrideSavePosManager;
	std::unique_ptr<DoorLockManager> doorLockManager;
	std::unique_ptr<ScriptableWidgets> scriptableWidgets;
	std::unique_ptr<ScriptElementManager> scriptElementManager;
	std::unique_ptr<WeatherManager> weatherManager;
	std::unique_ptr<AmbientSoundManager> ambientSoundManager;
	std::unique_ptr<ClickObjectElementManager> clickObjectElementManager;
	std::unique_ptr<ToggleVisElsManager> toggleVisElsManager;
	std::unique_ptr<ChairElementManager> chairElementManager;
	std::unique_ptr<RandomEncounters> randomEncounters;
	std::unique_ptr<ActiveScripts> activeScripts;
	std::unique_ptr<TargetReticle> targetReticle;
	std::unique_ptr<WatchManager> watchManager;
	std::unique_ptr<ComicManager> comicManager;
	std::unique_ptr<HeartMakerManager> heartMakerManager;
	std::unique_ptr<ColourFader> colourFader;
	std::unique_ptr<MouseOverTag> mouseOverTag;
	double quickInfoTime = 0;
	// The save notice: kept from session to session, so a save that failed as one ended is
	// told in the next.
	std::unique_ptr<MouseOverTag> saveNotice;
	double saveNoticeTime = 0;
	bool saveNoticeMayShow = true;
	bool saveFailedSinceFrame = false;
	bool saveSucceededSinceFrame = false;
	int saveFailureError = 0;
	// The kinds of failed saves named in the log since a save of their pair last succeeded.
	std::set<std::string> saveFailuresTold;
	uint32_t saveDocumentLimit = kMaxSaveDocumentBytes;
	int hudButtonX[4] = {10, 56, 102, 148};
	std::unique_ptr<OvGUI::GraphicButton> pauseButton;
	std::unique_ptr<OvGUI::GraphicButton> inventoryButton;
	std::unique_ptr<OvGUI::GraphicButton> mapButton;
	std::unique_ptr<OvGUI::GraphicButton> dismountButton;
	std::unique_ptr<WeaponToggle> weaponToggle;
	std::unique_ptr<OintmentButton> ointmentButton;
	bool weaponToggleHiddenByScript = false;
	double titleOpacity = 0;
	std::unique_ptr<OvGUI::ChunkedImage> titlePicture;
	std::unique_ptr<PlayerHealthBar> healthBar;
	double playerIdleTime = 0;
	double gameTime = 0;
	int baseMusicId = -1;
	int combatMusicId = -1;
	Level* musicLevel = nullptr;
	bool hudPrimed = false;
	std::unique_ptr<HighlightedDisplay> highlightedDisplay;
	std::unique_ptr<XPProgressDisplay> xpProgressDisplay;
	std::map<str, std::unique_ptr<Level>> levels;
	Level* activeLevel = nullptr;
	Level* lastActiveLevel = nullptr;
	std::list<SetActiveLevelMessage> levelSwitchQueue;
	// Told once a session: finish makes them tell again.
	ScriptQuota levelSwitchQuota{"level switches waiting for the next frame", kMaxLevelSwitches};
	ScriptQuota localMusicQuota{"music areas of one level", kMaxLocalMusic};
	Element* highlightedElement = nullptr;
	Element* playersTarget = nullptr;
	Element* pendingPressElement = nullptr;
	Level* pendingPressLevel = nullptr;
	int pendingPressX = 0;
	int pendingPressY = 0;
	bool hasPendingPress = false;
	bool groundPressHeld = false;
	double walkOrderTime = 1000.0;
	double levelUpWait = 0;
	bool forceFootprintGuide = false;
	int lockCounter = 0;
	int freezeCounter = 0;
	std::unique_ptr<OvGUI::Label> debugLabels[3];
	std::unique_ptr<OvGUI::ChunkedImage> backgroundPicture;
	bool paused = false;
	bool gameFailed = false;
	str failureText;
	bool firstFrameSinceLoad = false;
	bool playerInDanger = false;
	bool enemyNearLastFrame = false;
	int liveEnemiesLastFrame = 0;
	double calmTime = 10000.0;
	double followingPathTime = 0;
	double notFollowingPathTime = 0;
	int lapseHits = 0;
	bool noHealthTutorialOverridden = false;
	bool noHealthTutorialStillNeeded = true;
	// What the level code asks of the running session; installed while one runs.
	std::unique_ptr<SessionView> sessionView;
};
