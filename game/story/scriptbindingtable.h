/*
 * Holds constant data and runs no code: arrays of names, each viewed by one row of kGroups, which
 * adds the phase, the bound object and the registrar. Walking kGroups from first row to last, and
 * each row's names in turn, yields the whole registration order. A new group needs its array, its
 * row in the right phase, and the array size of 38 raised to match. One row too many does not
 * compile, while a size set too high leaves trailing rows with phase 0, null texts and no names.
 */
#pragma once

// Every script name the script manager registers, in registration order, grouped by what each
// is bound to. The manager's registration functions follow this table; a group whose object
// does not exist yet (or exists only as a stand-in) registers the names it has, and the rest
// are registered by the code that brings the object. ScriptManager::getRegisteredNames lists
// what has been registered so far, to compare with this table.
//
// Three phases: the manager's constructor (free functions, process-wide singletons, the
// manager's own variable functions), then the toolkit console, then the session's managers,
// one group per registration function in the order listed.

#include <array>
#include <span>

namespace ScriptBindingTable {

// Rows are aggregates filled in field order, as in {1, "OvGUI::Timer", nullptr, kTimerNames}, so
// moving a field here means changing every row. Code that prints or compares registrar has to test
// it for null first.
struct Group {
	// 1 constructor, 2 console, 3 session.
	int phase;
	// What the names are bound to.
	char const* boundTo;
	// The ScriptManager function that registers the group; null for the constructor's groups.
	char const* registrar;
	// A view, not a copy: it points at one of the arrays below, which last as long as the program.
	// Its length comes from the array type, so kTimerNames gives 3 and adding a name needs no
	// count changed.
	std::span<char const* const> names;
};

// These need no object, so their row says "free functions". Lua names are case-sensitive, so the
// two in capitals must be called in capitals. Like the arrays below, this one is inline, so all
// files including the header share one copy.
inline constexpr char const* kFreeNames[] = {
	"randomInt", "randomDouble", "distanceBetweenPoints", "intToFrancs", "intToCommaString",
	"DASSERT", "DEBUG_OUTPUT",
};
// Sits in phase 1, so these names do not wait for a session.
inline constexpr char const* kTimerNames[] = {
	"getDeltaT", "getSpeed", "setSpeed",
};
// Even a single name is kept as an array, so that it converts to the row's span like the longer
// groups.
inline constexpr char const* kSoundEffectSystemNames[] = {
	"playSound",
};
// Close to getStringVar in the ScriptManager group, which is registered later. The two must stay
// different, because a later registration under the same name replaces the earlier one.
inline constexpr char const* kStringTableNames[] = {
	"getString",
};
// Distinct from save and saveIfNotInDangerOrDead, which belong to the GameWindow group and arrive
// in phase 3.
inline constexpr char const* kSaveReplayNames[] = {
	"setReplaySaving",
};
// The names for local music, addLocalMusicInner and removeLocalMusic, are in the GameWindow group
// instead, and the music volume is under Options.
inline constexpr char const* kPriorityMusicPlayerNames[] = {
	"addMusic", "removeMusic", "getHighestPriorityMusic",
};
// A Lua name holds one function and is not overloaded by argument types, so the ForceJackpot
// variant has a name of its own beside getRewardLootValue.
inline constexpr char const* kLootCalculatorNames[] = {
	"getBarrelListOfStuff", "getCrateListOfStuff", "getChestListOfStuff",
	"getItemTypeWorthAround", "getItemTypeWorthLessThan", "getRewardLootValue",
	"getRewardLootValueForceJackpot", "getSideQuestBaseLootValue",
};
// Scripts find a function by its exact text, so renaming an entry has to go together with the
// registering code and every script that calls it.
inline constexpr char const* kRandomDresserNames[] = {
	"randomDressEnemy", "randomDressSabrenaut", "randomDressCardinalsGuard",
	"randomDressGuardsman", "randomDressRochellais", "randomDressHair",
};
// The player's level is read through this phase 1 group, while getCharacterLevel and
// getCharacterFunctionalLevel come with the CharacterManager group in phase 3.
inline constexpr char const* kExperienceSystemNames[] = {
	"addExperience", "getHighestPlayerCombatLevel", "getSavedHighestPlayerCombatLevel",
	"getPlayerLevel",
};
// Searching for "Tut" does not find this whole group: addDialogue, setAllowButton and
// setCustomCircle, among others, lack it. In the other direction, setNumClickTutBubbles carries it
// but belongs to the BubbleManager group.
inline constexpr char const* kTutorialManagerNames[] = {
	"addDialogue", "removeDialogue", "setTutMinSize", "setTutText", "tutAutoPlacement",
	"tutManualPlacement", "setAllowButton", "setAllowElementClick", "setAllowClickObjectClick",
	"setAllowPickUpClick", "setAllowCharacterClick", "setAllowDoorClick", "setAllowBubbleClick",
	"setAllowInvItemClick", "setAllowWalkToAnyPoint", "setCustomCircle", "setCustomSpriteCircle",
	"setCircleOpenCorner", "setCircleColour", "setTutHasOkButton", "setTutHasYesNoButton",
	"tutGetYesClicked", "tutGetNoClicked", "setDialogueScript", "hasActiveTutorialDialogue",
	"didTutorialAllowedAction", "setTutInvisibleCircle",
};
// getExploreTutOn is bound to Options, not to TutorialManager, although its name suggests the
// tutorial group.
inline constexpr char const* kOptionsNames[] = {
	"getScreenWidth", "getScreenHeight", "setMusicVolume", "getMusicVolume", "getExploreTutOn",
};
// Last group of phase 1. Booleans have an existence query here, getBooleanExists, and the other
// types have none. The Var suffix on the string pair matters: a plain getString here would replace
// the one from the string table group.
inline constexpr char const* kScriptManagerNames[] = {
	"getBoolean", "getBooleanExists", "setBoolean", "getInt", "setInt", "getFloat", "setFloat",
	"getStringVar", "setStringVar",
};
// The sole group of phase 2, and the first whose row names a registrar. Lua's base library also
// has a function called load, so where both are globals in one state, the one set last is the one
// scripts reach.
inline constexpr char const* kConsolePromptNames[] = {
	"cout", "reload", "load",
};
// First group of phase 3. Two other particle names, sweatParticles and heartParticles, are in the
// CharacterManager group.
inline constexpr char const* kParticleEngineNames[] = {
	"createCannonParticles", "createInventorExplosionParticles",
	"createBuilding1ExplosionParticles",
};
// Query names do not follow one pattern: it is cameraIsPanning but isCameraFollowingCharacter. A
// script that guesses the other form finds nil and fails when it calls it.
inline constexpr char const* kCameraNames[] = {
	"setCameraTo", "getCameraPos", "panCameraTo", "cameraIsPanning", "setCameraFollowCharacter",
	"stopCameraFollowCharacter", "isCameraFollowingCharacter", "moveCameraToDest",
};
// Names containing Mission are split between two groups: setMissionFaceDirection,
// setMissionChatString and their relatives are bound to CharacterManager. Freezing is split too,
// with setMissionFreezeGame here, setEncounterFreezeGame under RandomEncounters, and freezeGame
// and unfreezeGame under GameWindow.
inline constexpr char const* kMissionManagerNames[] = {
	"activateMission", "completeMission", "isMissionActive", "isMissionComplete",
	"addMarkerPosition", "addMarkerCharacter", "addMarkerDoor", "addMarkerVehicle",
	"addMarkerPickUp", "addMarkerClickObject", "removeMarker", "setMarkersVisible",
	"setMissionFreezeGame", "getDiedDuringMission", "getTooManyActiveMissions",
	"anySideMissionEverActive",
};
// The largest group. Because isCharacterFighting stands in it twice, after isCharacterIdle and
// again after setBaseChatNone, the span's length is greater than the number of distinct names.
// Comparing this group with a list of registered names must therefore go by membership and not by
// length. The facing and chat names come in parallel Mission and Base sets, each with a None form,
// so a change to one set usually has a counterpart in the other.
inline constexpr char const* kCharacterManagerNames[] = {
	"pathfindToPos", "isPathfinding", "getCharacterDisplayName", "charactersAreWithin",
	"getCharacterPos", "characterWithinOfPoint", "distanceBetweenCharacters", "distanceToPoint",
	"getCharacterLevel", "getCharacterFunctionalLevel", "addCharacterPiece",
	"addCharacterMultiPiece", "removeCharacterPiece", "clearCharacterPieces", "setSkinColour",
	"makeEnemies", "makeNotEnemies", "targetCharacter", "targetEachOther", "enterCombat",
	"isCharacterAlive", "isCharacterIdle", "isCharacterFighting", "getCharacterFightTarget",
	"takeDamage", "forceTakeDamage", "giveHealth", "getRatioHealth", "setRatioHealth",
	"setCharacterSlowDamage", "placeCharacter", "placeCharacterInDoor", "sitCharacter",
	"sitWalkCharacter", "ensureCharacterInLevel", "ensureCharacterAroundPoint", "faceCharacter",
	"faceDirection", "getFacingDirection", "playWalkAnimation", "setMeleeWeapon",
	"setRangedWeapon", "removeMeleeWeapon", "removeRangedWeapon", "setUsingMeleeWeapon",
	"characterHasGoal", "addGoalGetToLevel", "addGoalGetThroughDoorToLevel", "addGoalGetToPoint",
	"addGoalGetToPointInLevel", "addGoalDriveVehicle", "addGoalSitInChair", "clearGoals",
	"createTempCharacter", "deleteTempCharacter", "setStatsCalculatorStatic",
	"setStatsCalculatorDynamic", "setStatsCalculatorCustom", "recalcCharacterStats",
	"setStatsAlwaysRecalc", "setStatsNeverRecalc", "setHasPersistentStats",
	"setAllowPermanentDeath", "setHasLootDrop", "setContainZone", "getCharacterOwnedHorseName",
	"hasOwnedHorse", "characterIsDriving", "setStateMessageIdle", "setStateMessageFightWalk",
	"reviveCharacter", "setWoman", "disableCharacterAI", "resetCharacterAI", "setIgnoreAll",
	"setIgnoreFreeze", "setCharacterOverrideName", "drawMeleeWeapon", "getCharacterMeleeAttack",
	"getCharacterRangedAttack", "getCharacterDefence", "getCharacterHonour", "setWalkSpeed",
	"getWalkSpeed", "getDefaultWalkSpeed", "isCharacterOnScreen", "isCharacterAllOnScreen",
	"characterExists", "setMissionFaceDirection", "setMissionFaceCharacter",
	"setMissionFaceNone", "setBaseFaceDirection", "setBaseFaceCharacter", "setBaseFaceNone",
	"setMissionChatString", "setMissionChatFunction", "setMissionChatNone", "setBaseChatString",
	"setBaseChatFunction", "setBaseChatNone", "isCharacterFighting", "setRangedAttackDist",
	"setLockRangedStill", "getDefaultRangedAttackDist", "setBreadcrumbToPos", "sweatParticles",
	"heartParticles", "outputCharacterPieces", "setAvoidFight", "getHasShoes",
	"getFightClickedOnCharacter",
};
// createMoney is here, but getMoney, addMoney and removeMoney are bound to Inventory.
inline constexpr char const* kPickUpManagerNames[] = {
	"createItem", "createMoney", "deletePickUpElement", "pickUpElementExists", "getGoodDropPos",
};
// Horse and vehicle names share this group, as both are bound to VehicleManager. The character's
// side of the same subject, hasOwnedHorse, getCharacterOwnedHorseName and characterIsDriving, is
// in the CharacterManager group, so both registrars must have run before a script uses the two
// together.
inline constexpr char const* kVehicleManagerNames[] = {
	"placeVehicle", "vehicleExists", "addDriver", "removeDriver", "vehicleGoToPoint",
	"vehicleGetAwayFromPoint", "setOwnedHorse", "removeOwnedHorse", "getHorseQuality",
	"getHorseDisplayQuality", "setHorseQuality", "getHorseBuyPrice", "getHorseSellPrice",
	"getHorseQualityBuyPrice", "isHorseBuyable", "isHorseSellable", "getVehiclePos",
	"setHorseToDealer", "removeHorseDealer", "lockHorseMovement", "ensureHorseCloseToCharacter",
	"placeCharactersHorseClose", "putCharacterInPlaceOnHorse", "isHorseMoving",
	"distanceToVehicle", "vehicleFaceDirection",
};
// The colour has one name for each of its four components, so a script makes four calls to read it
// whole. Door locks are a separate group, kDoorLockManagerNames.
inline constexpr char const* kDoorManagerNames[] = {
	"setDoorTarget", "setDoorClosed", "getBlueDoorColourR", "getBlueDoorColourG",
	"getBlueDoorColourB", "getBlueDoorColourA",
};
// "saveAllLevels" is registered only while the developer tools are on
// (GameWindow::developerToolsEnabled).
inline constexpr char const* kGameWindowNames[] = {
	"setActiveLevel", "getActiveLevel", "setActiveLevelMessage", "save", "lockPlayerInPlace",
	"unlockPlayerInPlace", "freezeGame", "unfreezeGame", "failGame", "getNumElementsInLevel",
	"showChunkedBackground", "hideChunkedBackground", "activateBuyScreen", "isBuyScreenShowing",
	"activateSellScreen", "isSellScreenShowing", "loadRanged", "isRangedLoaded",
	"setRangedLoadedRatio", "getRangedLoadedRatio", "saveAllLevels", "setPauseButtonVisible",
	"setWeaponToggleOverrideNotVisible", "setHealthBarVisible", "setOintmentButtonVisible",
	"setMapButtonVisible", "setInventoryButtonVisible", "setTitleOpacity", "isMeleeSelected",
	"isRangedSelected", "isFrozenOrLocked", "setQuickInfoTag", "setMeleeActive",
	"setRangedActive", "addLocalMusicInner", "removeLocalMusic", "saveIfNotInDangerOrDead",
	"playPositionSound", "forceIndefiniteTimeLapse", "setTimeUntilConcentrationLapse",
	"setPlayerAllowClickTime", "setDefaultPlayerAllowClickTime",
	"setOverrideTimeUntilConcentrationLapse", "resetIndefiniteTimeLapse",
	"setLapseDamageMultiplier", "setDefaultLapseDamageMultiplier", "setOverrideLapseEnemy",
	"setShowWaveMaker", "setGameTime", "setPlayerHasShoes", "setHealthScreenFlashOn",
	"setOverrideNoHealthOintmentTutorial", "setForceShowFootprintGuide", "gameIsSplit",
	"getGameSplitPart", "goToMainMenu", "setCompletedPart1",
};
// The text of hasWaitingTalkOccured must stay exactly as written: a different spelling here would
// no longer match the registered name, and a different one in both places would break scripts that
// use it.
inline constexpr char const* kBubbleManagerNames[] = {
	"characterSay", "characterThink", "spritePosSay", "characterHasOpenBubble",
	"closeCharacterBubble", "isBubbleOpen", "bubbleOptionPressed", "bubbleDone",
	"setBubbleToBackgroundOpacity", "setBubbleToDefaultOpacity", "deleteBubble",
	"autoDeleteBubble", "setBubbleChatWith", "setWaitingForTalk", "hasWaitingTalkOccured",
	"setDoneWaitingTalk", "setNumClickTutBubbles",
};
// The manager is registered after GameWindow and BubbleManager, in the order of the rows in
// kGroups, not by any order within this header's arrays alone.
inline constexpr char const* kTriggerAreaManagerNames[] = {
	"addTriggerArea", "removeTriggerArea", "triggerAreaTriggered",
};
// All four names carry OverrideSave, which keeps them apart from save and saveAllLevels in the
// GameWindow group.
inline constexpr char const* kOverrideSavePosManagerNames[] = {
	"createOverrideSavePos", "setOverrideSaveArea", "setOverrideSaveLevel",
	"removeOverrideSavePos",
};
// lockInLevel is the one name here without DoorLock in it, so a search for that word misses it.
inline constexpr char const* kDoorLockManagerNames[] = {
	"addDoorLock", "lockInLevel", "removeDoorLock", "doorLockTriggered",
};
// Each name is a ScriptableWidgets method without its lua prefix, in the same order as declared
// there: addLabel is luaAddLabel. "Window" in removeWindow, setWindowPos and the like means a
// widget chosen by id, not the game window. The two add functions supply those ids.
inline constexpr char const* kScriptableWidgetsNames[] = {
	"addLabel", "addTextButton", "removeWindow", "setLabelText", "setLabelFont", "setLabelAlign",
	"setLabelColour", "setLabelShadow", "setLabelShadowColour", "setTextButtonText",
	"getButtonReleased", "setWindowOpacity", "setWindowAlign", "setWindowPos", "setWindowSize",
};
// Distance functions are spread by what they measure: distanceToClickObject here,
// distanceToVehicle under VehicleManager, distanceToPoint and distanceBetweenCharacters under
// CharacterManager, and distanceBetweenPoints among the free functions. The four getDrop names
// belong to this group despite not mentioning click objects.
inline constexpr char const* kClickObjectElementManagerNames[] = {
	"getClickObjectID", "setClickObjectTileState", "getClickObjectTileState", "setTimeToReset",
	"resetClickObject", "setNoResetClickObject", "getClickObjectPos", "getClickObjectLevel",
	"setClickObjectHighlightable", "distanceToClickObject", "getDropOffsetX", "getDropOffsetY",
	"getDropWidth", "getDropHeight",
};
// One name handles both showing and hiding, as there is no separate hide entry.
inline constexpr char const* kToggleVisElsManagerNames[] = {
	"setToggleVisElsVisible",
};
// Bound to RandomEncounters, so it becomes available with that registrar and not with
// setMissionManager or setGameWindow, whose groups hold the other freeze names.
inline constexpr char const* kRandomEncountersNames[] = {
	"setEncounterFreezeGame",
};
// These match the lua functions of ScriptElementManager in order. createScriptElement gives the id
// that the others take first. When creation is refused the id is -1, which names no element, so
// passing it on to them changes nothing.
inline constexpr char const* kScriptElementManagerNames[] = {
	"createScriptElement", "deleteScriptElement", "setScriptElementImageMapCell",
	"setScriptElementAngle", "setScriptElementDrawPointY", "placeScriptElementInLevel",
	"placeScriptElement",
};
// enableRainSound is bound to the weather, while enableAmbientSoundType belongs to the next group.
inline constexpr char const* kWeatherManagerNames[] = {
	"addWeatherSpot", "removeWeatherSpot", "setWeatherSpotDark", "setRain", "setLightning",
	"enableRainSound",
};
// Registered by a different function from the weather names, so the two sound switches can become
// available at different moments.
inline constexpr char const* kAmbientSoundManagerNames[] = {
	"enableAmbientSoundType",
};
// Two separate names, since each registered name stands for one function.
inline constexpr char const* kActiveScriptsNames[] = {
	"activateScript", "activateScriptMessage",
};
// Several names differ by a few letters and are separate functions: getAEquippedItem and
// getEquippedItem, hasEquippedItemType and hasEquippedType. Swapping such a pair still gives a
// valid name, so no missing-function error reveals it. Loading state, such as isRangedLoaded, is
// in the GameWindow group.
inline constexpr char const* kInventoryNames[] = {
	"numOfItemType", "getIndexOfItemType", "getInventoryItemPos", "getMoney",
	"removeItemFromInventory", "setInventoryItem", "addMoney", "removeMoney", "equipItem",
	"unequipItem", "isItemEquipped", "hasUnequippedItemType", "hasEquippedItemType",
	"removeUnequippedItemType", "hasEquippedType", "hasUnbrokenMeleeWeapon", "hasRangedWeapon",
	"forceKeepRangedWeapon", "ensureRangedIsEquipped", "getAEquippedItem", "getEquippedItem",
	"getBestItem", "forceHasEquipMusket", "getPlayerClothingHonour",
};
// Characters and vehicles each have an Unlimited and a Timed way to add, but share one remove name
// per kind.
inline constexpr char const* kWatchManagerNames[] = {
	"addWatchCharacterUnlimited", "addWatchCharacterTimed", "removeWatchCharacter",
	"addWatchVehicleUnlimited", "addWatchVehicleTimed", "removeWatchVehicle", "getWatchInfo",
};
// addText and addMouseOver do not mention comics, yet they take those general names for all
// scripts, so another group must not reuse them.
inline constexpr char const* kComicManagerNames[] = {
	"createComic", "addText", "addMouseOver", "isComicShowing", "setComicFadeFrom",
	"setComicFadeTo",
};
// Here the timed form puts Timed before the noun, unlike the watch names, which end in it.
inline constexpr char const* kHeartMakerManagerNames[] = {
	"addHeartMaker", "removeHeartMaker", "addTimedHeartMaker",
};
// Last row of kGroups, so no later group in the table can replace one of these names.
inline constexpr char const* kColourFaderNames[] = {
	"setFadeColour", "fadeToColour", "fadeFromColour", "isFading", "setFadeFull", "setFadeNone",
	"setFadeRatio", "getFadeRatio",
};

// "isCharacterFighting" is in the CharacterManager group twice: the second registration
// replaces the first.
inline constexpr std::array<Group, 38> kGroups = {{
	{1, "free functions", nullptr, kFreeNames},
	{1, "OvGUI::Timer", nullptr, kTimerNames},
	{1, "SoundEffectSystem", nullptr, kSoundEffectSystemNames},
	{1, "OvGUI::StringTable", nullptr, kStringTableNames},
	{1, "OvGUI::SaveReplay", nullptr, kSaveReplayNames},
	{1, "PriorityMusicPlayer", nullptr, kPriorityMusicPlayerNames},
	{1, "LootCalculator", nullptr, kLootCalculatorNames},
	{1, "RandomDresser", nullptr, kRandomDresserNames},
	{1, "ExperienceSystem", nullptr, kExperienceSystemNames},
	{1, "TutorialManager", nullptr, kTutorialManagerNames},
	{1, "Options", nullptr, kOptionsNames},
	{1, "ScriptManager", nullptr, kScriptManagerNames},
	{2, "OvGUI::ConsolePrompt", "setConsolePrompt", kConsolePromptNames},
	{3, "ParticleEngine", "setParticleEngine", kParticleEngineNames},
	{3, "Camera", "setCamera", kCameraNames},
	{3, "MissionManager", "setMissionManager", kMissionManagerNames},
	{3, "CharacterManager", "setCharacterManager", kCharacterManagerNames},
	{3, "PickUpManager", "setPickUpManager", kPickUpManagerNames},
	{3, "VehicleManager", "setVehicleManager", kVehicleManagerNames},
	{3, "DoorManager", "setDoorManager", kDoorManagerNames},
	{3, "GameWindow", "setGameWindow", kGameWindowNames},
	{3, "BubbleManager", "setBubbleManager", kBubbleManagerNames},
	{3, "TriggerAreaManager", "setTriggerAreaManager", kTriggerAreaManagerNames},
	{3, "OverrideSavePosManager", "setOverrideSavePosManager", kOverrideSavePosManagerNames},
	{3, "DoorLockManager", "setDoorLockManager", kDoorLockManagerNames},
	{3, "ScriptableWidgets", "setScriptableWidgets", kScriptableWidgetsNames},
	{3, "ClickObjectElementManager", "setClickObjectElementManager", kClickObjectElementManagerNames},
	{3, "ToggleVisElsManager", "setToggleVisElsManager", kToggleVisElsManagerNames},
	{3, "RandomEncounters", "setRandomEncounters", kRandomEncountersNames},
	{3, "ScriptElementManager", "setScriptElementManager", kScriptElementManagerNames},
	{3, "WeatherManager", "setWeatherManager", kWeatherManagerNames},
	{3, "AmbientSoundManager", "setAmbientSoundManager", kAmbientSoundManagerNames},
	{3, "ActiveScripts", "setActiveScripts", kActiveScriptsNames},
	{3, "Inventory", "setInventory", kInventoryNames},
	{3, "WatchManager", "setWatchManager", kWatchManagerNames},
	{3, "ComicManager", "setComicManager", kComicManagerNames},
	{3, "HeartMakerManager", "setHeartMakerManager", kHeartMakerManagerNames},
	{3, "ColourFader", "setColourFader", kColourFaderNames},
}};

} // namespace ScriptBindingTable
