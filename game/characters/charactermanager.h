#pragma once

#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "base/str.h"
#include "game/levels/scriptquota.h"

class CharacterElement;
class DoorElement;
class GameSession;
class Level;
struct lua_State;

// The roster of named characters of one game session: it makes one character per entry of
// "characters.xml", knows the player character, finds characters by name for scripts and
// other managers, places characters in levels, hands each its change trackers and starts
// the characters' init and AI scripts when the session begins.
//
// Ownership: a character standing in a level belongs to that level's element engine, one
// inside a door to the door; the manager owns, and deletes at its end, only the characters
// standing nowhere. The session deletes the manager before the levels.
//
// "characters.xml" (editable-assets folder): every child of the root, whatever its tag, is
// one character, in document order:
//   "name"         identifier, the key of its scripts ("init_", "runAI_", "chat_", "place_",
//                  "dress_" + name); empty when absent
//   "displayname"  string-table key of the shown name; the name when absent or empty; a key
//                  without a text leaves the default ("man" or "woman")
//   "player"       "true": the player character (a later one wins); false otherwise
// A repeated name replaces the earlier character, which is deleted (when it stands nowhere)
// with a debug line naming the file and the name.
//
// What scripts make here is bounded (ScriptQuota): kMaxTempCharacters temporary characters
// (those deleted wait for the next frame and count until then; past it "createTempCharacter"
// makes none and returns the empty name), and on one character kMaxPieces body pieces
// (a character holding that many takes none more from the piece and dress functions) and
// kMaxGoals goals.
//
// Main thread only.
class CharacterManager {
public:
	static constexpr size_t kMaxTempCharacters = 100;
	static constexpr size_t kMaxPieces = 100;
	static constexpr size_t kMaxGoals = 100;

	static constexpr char const* kCharactersFile = "characters.xml";
	// Characters nearer the player than this keep their stats when it reaches a new best
	// combat level (unless always recalculated).
	static constexpr double kStatsRecalcDistance = 500.0;
	static constexpr char const* kChangeTrackersFile = "characterchangetrackers.xml";

	explicit CharacterManager(GameSession* game);
	CharacterManager(CharacterManager const&) = delete;
	CharacterManager& operator=(CharacterManager const&) = delete;
	// Deletes the characters that stand in no level and in no door, after they let go of
	// everything else.
	~CharacterManager();

	// Reads "characters.xml". A missing file gives one warning naming it; a damaged one the
	// document's error; either leaves the roster as it was.
	void readXML();
	// Reads "characterchangetrackers.xml": each entry replaces the trackers of the character
	// it names; an entry naming no character is skipped. A missing or damaged file reads as
	// empty, with one log line naming it.
	void readCharacterChangeTrackersXml();
	// In name order: every character's init script, then (second pass) its change trackers.
	void runCharactersPostAdd();
	// In name order: every character's AI script starts afresh.
	void startAIScripts();

	// Null for an unknown name.
	CharacterElement* getCharacter(str name) const;
	bool characterExists(str name) const { return characters.count(name) > 0; }
	// Files the character under its current name, replacing an entry of that name (the
	// character it held is no longer filed: it forgets this manager, and stops being the
	// player).
	void addCharacter(CharacterElement* c);
	// Forgets the entry of the character's current name.
	void removeCharacter(CharacterElement* c);
	CharacterElement* getPlayerCharacter() const { return playerCharacter; }
	void setPlayerCharacter(CharacterElement* c) { playerCharacter = c; }
	// "tcn0", "tcn1", ... within a session, passing over names the roster already uses.
	str getTempCharacterName();
	// The temporary characters held, those waiting to be freed included.
	size_t getTempCharacterCount() const { return temps.size() + removedCharacters.size(); }
	// Whether a script may give the character more pieces, or one more goal (see kMaxPieces,
	// kMaxGoals); function names the script function in the line of a refusal.
	bool allowsPieces(lua_State* L, char const* function, CharacterElement* c);
	bool allowsGoal(lua_State* L, char const* function, CharacterElement* c);
	std::map<str, CharacterElement*> const& getCharacters() const { return characters; }

	// Puts the character at (x, y) of the level: it drops the references that tie it to its
	// old place, gets an idle request and joins the level (null: no level, at that point).
	// Nothing when it already stands in that level less than 0.5 from the point.
	void placeCharacter(CharacterElement* c, Level* level, int x, int y);
	// Puts a living character into the doorway, at the door's outer access point when going
	// in, else at its inner one, and queues its walk through the door. Nothing for a null or
	// dead character (or a null door).
	void placeCharacterInDoor(CharacterElement* c, DoorElement* door, bool goingIn);
	// placeCharacter when the character stands in another level; its owned horse is then
	// placed close to it (VehicleManager::placeHorseCloseToCharacter).
	void ensureInLevel(CharacterElement* c, Level* level, int x, int y);
	// The same when it stands in another level or farther than radius from the point.
	void ensureAroundPoint(CharacterElement* c, Level* level, int x, int y, int radius);
	// With a player character: every character whose stats were calculated and that is not
	// marked never-recalculate calculates them again when it is kStatsRecalcDistance or more
	// from the player or is marked always-recalculate.
	void recalculateCharactersStats();
	// Each becomes (stops being) an enemy of the other.
	void makeEnemies(CharacterElement* a, CharacterElement* b);
	void makeNotEnemies(CharacterElement* a, CharacterElement* b);
	// Hit points over maximum of the named character, 0 for an unknown name.
	float getRatioHealth(str name) const;

	GameSession* getGameWindow() const { return gameWindow; }

	// A character that a script deletes has left its level, its door and the roster at once,
	// but is freed only here: the script may run inside that character's own AI thread or
	// inside the level's update. Called by the session at the start of its frame, when no
	// script runs.
	void deleteRemovedCharacters();

	// ---- goal orders of the story scripts (charactergoals_lua.cpp) ----
	// Each appends a goal to the named character's queue when the character and the level,
	// door, vehicle or chair it names exist, and does nothing otherwise. The optional watch
	// flag, when it is the boolean true, gives the character an unlimited watch that goes
	// with the goal.
	//   addGoalGetToLevel(name, level, use vehicle, watch)
	//   addGoalGetThroughDoorToLevel(name, door, level, use vehicle)
	//   addGoalGetToPoint(name, x, y, level, use vehicle)
	//   addGoalGetToPointInLevel(name, x, y, level, use vehicle, watch)
	//   addGoalDriveVehicle(name, vehicle, watch)
	//   addGoalSitInChair(name, chair, use vehicle, watch)
	int luaAddGoalGetToLevel(lua_State* L);
	int luaAddGoalGetThroughDoorToLevel(lua_State* L);
	int luaAddGoalGetToPoint(lua_State* L);
	int luaAddGoalGetToPointInLevel(lua_State* L);
	int luaAddGoalDriveVehicle(lua_State* L);
	int luaAddGoalSitInChair(lua_State* L);

	// ---- script functions (charactermanager_lua.cpp) ----
	// The character functions of the story scripts, each registered under its script name
	// by ScriptManager::setCharacterManager. Arguments are read by position and never raise a
	// script error (missing: 0, "" or false; whole numbers rounded); a name that matches no
	// character does nothing and answers the function's default.
	int luaGetCharacterDisplayName(lua_State* L);
	int luaGetCharacterPos(lua_State* L);
	int luaGetCharacterLevel(lua_State* L);
	int luaMakeEnemies(lua_State* L);
	int luaMakeNotEnemies(lua_State* L);
	int luaIsCharacterAlive(lua_State* L);
	int luaIsCharacterIdle(lua_State* L);
	int luaTakeDamage(lua_State* L);
	int luaForceTakeDamage(lua_State* L);
	int luaGiveHealth(lua_State* L);
	int luaGetRatioHealth(lua_State* L);
	int luaSetRatioHealth(lua_State* L);
	int luaPlaceCharacter(lua_State* L);
	int luaEnsureInLevel(lua_State* L);
	int luaEnsureAroundPoint(lua_State* L);
	int luaFaceCharacter(lua_State* L);
	int luaFaceDirection(lua_State* L);
	int luaSetStateMessageIdle(lua_State* L);
	int luaReviveCharacter(lua_State* L);
	int luaSetWoman(lua_State* L);
	int luaDisableCharacterAI(lua_State* L);
	int luaResetCharacterAI(lua_State* L);
	int luaCharacterExists(lua_State* L);
	int luaAddCharacterPiece(lua_State* L);
	int luaAddCharacterMultiPiece(lua_State* L);
	int luaRemoveCharacterPiece(lua_State* L);
	int luaClearCharacterPieces(lua_State* L);
	int luaSetSkinColour(lua_State* L);
	int luaSetBaseFaceDirection(lua_State* L);
	int luaSetBaseFaceCharacter(lua_State* L);
	int luaSetBaseChatString(lua_State* L);
	// Weapons: setMeleeWeapon(name, item type), setRangedWeapon(name, item type),
	// removeMeleeWeapon(name), removeRangedWeapon(name), setUsingMeleeWeapon(name, flag),
	// drawMeleeWeapon(name, flag), setRangedAttackDist(name, distance),
	// setLockRangedStill(name, flag), getDefaultRangedAttackDist().
	int luaSetMeleeWeapon(lua_State* L);
	int luaSetRangedWeapon(lua_State* L);
	int luaRemoveMeleeWeapon(lua_State* L);
	int luaRemoveRangedWeapon(lua_State* L);
	int luaSetUsingMeleeWeapon(lua_State* L);
	int luaDrawMeleeWeapon(lua_State* L);
	int luaSetRangedAttackDist(lua_State* L);
	int luaSetLockRangedStill(lua_State* L);
	int luaGetDefaultRangedAttackDist(lua_State* L);

	// Identity, placement, proximity, orders, goals, relations, health, stats, appearance,
	// chat and facing: the rest of the story scripts' character functions.
	int luaSetCharacterOverrideName(lua_State* L);
	int luaGetCharacterFunctionalLevel(lua_State* L);
	int luaCreateTempCharacter(lua_State* L);
	int luaDeleteTempCharacter(lua_State* L);
	int luaPlaceCharacterInDoor(lua_State* L);
	int luaSitCharacter(lua_State* L);
	int luaSitWalkCharacter(lua_State* L);
	int luaPathfindToPos(lua_State* L);
	int luaIsPathfinding(lua_State* L);
	int luaSetBreadcrumbToPos(lua_State* L);
	int luaSetContainZone(lua_State* L);
	int luaGetWalkSpeed(lua_State* L);
	int luaSetWalkSpeed(lua_State* L);
	int luaGetDefaultWalkSpeed(lua_State* L);
	int luaCharacterIsDriving(lua_State* L);
	int luaHasOwnedHorse(lua_State* L);
	int luaGetCharacterOwnedHorseName(lua_State* L);
	int luaDistanceToPoint(lua_State* L);
	int luaDistanceBetweenCharacters(lua_State* L);
	int luaCharacterWithinOfPoint(lua_State* L);
	int luaCharactersAreWithin(lua_State* L);
	int luaIsCharacterOnScreen(lua_State* L);
	int luaIsCharacterAllOnScreen(lua_State* L);
	int luaSetStateMessageFightWalk(lua_State* L);
	// "isCharacterFighting" is registered twice; scripts reach the second, luaIsFighting.
	int luaIsCharacterFighting(lua_State* L);
	int luaIsFighting(lua_State* L);
	int luaClearGoals(lua_State* L);
	int luaCharacterHasGoal(lua_State* L);
	int luaTargetCharacter(lua_State* L);
	int luaTargetEachOther(lua_State* L);
	int luaEnterCombat(lua_State* L);
	int luaGetCharacterFightTarget(lua_State* L);
	int luaGetFightClickedOnCharacter(lua_State* L);
	int luaSetAvoidFight(lua_State* L);
	int luaSetIgnoreAll(lua_State* L);
	int luaSetIgnoreFreeze(lua_State* L);
	int luaSetCharacterSlowDamage(lua_State* L);
	int luaSetAllowPermanentDeath(lua_State* L);
	int luaSetHasLootDrop(lua_State* L);
	int luaGetMeleeAttack(lua_State* L);
	int luaGetRangedAttack(lua_State* L);
	int luaGetDefence(lua_State* L);
	int luaGetHonour(lua_State* L);
	int luaRecalcCharacterStats(lua_State* L);
	int luaSetStatsAlwaysRecalc(lua_State* L);
	int luaSetStatsNeverRecalc(lua_State* L);
	int luaSetHasPersistentStats(lua_State* L);
	int luaSetStatsCalculatorStatic(lua_State* L);
	int luaSetStatsCalculatorDynamic(lua_State* L);
	int luaSetStatsCalculatorCustom(lua_State* L);
	int luaOutputCharacterPieces(lua_State* L);
	int luaGetHasShoes(lua_State* L);
	int luaHeartParticles(lua_State* L);
	int luaSweatParticles(lua_State* L);
	int luaPlayWalkAnimation(lua_State* L);
	int luaSetBaseChatFunction(lua_State* L);
	int luaSetBaseChatNone(lua_State* L);
	int luaSetBaseFaceNone(lua_State* L);
	int luaSetMissionChatString(lua_State* L);
	int luaSetMissionChatFunction(lua_State* L);
	int luaSetMissionChatNone(lua_State* L);
	int luaSetMissionFaceDirection(lua_State* L);
	int luaSetMissionFaceCharacter(lua_State* L);
	int luaSetMissionFaceNone(lua_State* L);
	int luaGetFacingDirection(lua_State* L);

private:
	void placeOwnedHorse(CharacterElement* c);

	std::map<str, CharacterElement*> characters; // see the ownership rule above
	GameSession* gameWindow;                      // not owned
	CharacterElement* playerCharacter = nullptr; // not owned
	int tempNameCounter = 0;
	// Deleted by scripts, freed at the next deleteRemovedCharacters (or with the manager).
	std::vector<std::unique_ptr<CharacterElement>> removedCharacters;
	// The temporary characters in the roster; not owned.
	std::unordered_set<CharacterElement*> temps;
	ScriptQuota tempQuota{"temporary characters", kMaxTempCharacters};
	ScriptQuota pieceQuota{"body pieces on one character", kMaxPieces};
	ScriptQuota goalQuota{"goals of one character", kMaxGoals};
};
