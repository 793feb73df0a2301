/*
 * Holds the missions read from the XML file and drives the active ones each frame. Scripts reach
 * it through the lua functions: their activate and complete requests go into a queue, which update
 * empties after the missions have run, while marker calls act at once on an active mission. The
 * missions map owns the objects; the active map and the freeze list hold plain pointers into it.
 * Saved progress is read completely before it is applied, and missions saved as active then start
 * their scripts anew. Target choice spans all active missions, so that one marker at a time is the
 * player's goal.
 */
#include "game/story/missionmanager.h"

#include "game/levels/calltrace.h"

#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "game/characters/charactermanager.h"
#include "game/economy/pickupmanager.h"
#include "game/economy/vehiclemanager.h"
#include "game/objects/clickobjectelementmanager.h"
#include "game/objects/doormanager.h"
#include "game/story/storysession.h"
#include "game/story/mission.h"
#include "game/story/missionmarker.h"
#include "game/story/scriptmanager.h"
#include "script/luabind.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

#include "script/script.h"

#include <lua.hpp>

#include <algorithm>
#include <vector>

// The size stands here and in the header, and both must change with the list. A list shorter than
// its size still compiles and leaves null pointers at the end, which luaAnySideMissionEverActive
// would then turn into names. The spelling of each entry is part of its key.
char const* const MissionManager::kSideMissions[44] = {"missioncardguardgambling1",
	"missionmarin1", "missionmarin2", "missionmarin3", "missioncheese1", "missioncheese2",
	"missiongraveyard1", "missiongraveyard2", "missiongraveyard3", "missionfencers1",
	"missionfencers2", "missionfencers3", "missionfencers4", "missionfathermessage1",
	"missionfathermessage2", "missionfathermessage3", "missionfathermessage4",
	"missiondungeon1", "missiondungeon2", "missiondungeon3", "missiondungeon4",
	"missiondungeon5", "missiondungeon6", "missiondungeon7", "missiondungeon8",
	"missiondungeon9", "missioninventor1", "missioninventor2", "missionmalkeur1",
	"missionretirement1", "missionretirement2", "missionsinglepuppy1", "missionsinglepuppy2",
	"missionsinglepuppy3", "missionsinglepuppy4", "missionmultipuppy1", "missionmultipuppy2",
	"missionbaguettedelivery1", "missionbaguettedelivery2", "missionespionage1",
	"missionespionage2", "missionguardsmanbounty1", "missionguardsmanbounty2",
	"missionaquireflintlock1"};

MissionManager::MissionManager(StorySession* game)
	: game(game), fileName(OvGUI::Pathnames::instance()->getEditableAssets() + str(kFileName))
{
	// The missions loaded here start inactive; none runs until it is activated by a call, a queued
	// request or a progress record.
	readXML();
}

MissionManager::~MissionManager() = default;

void MissionManager::readXML()
{
	OvGUI::XmlDocument::forEachRootChild(fileName, false, "", [&](OvGUI::XmlElement& child) {
		str name;
		// The query functions answer true when they could not read the attribute, so true here
		// means there is no name.
		if (child.queryStringAttribute("name", name)) {
			TDbgFileReport::Note("a %s without a name; skipped", child.getName().c_str());
			return;
		}
		bool autosave = true;
		str autosaveText;
		// Only the text "false" switches autosaving off; a value such as "no" or "0" leaves it on.
		if (!child.queryStringAttribute("autosave", autosaveText))
			autosave = !(autosaveText == str("false"));
		str level;
		double x = 0, y = 0;
		// All three are queried before the decision. With loadlevel and loadposx but no loadposy,
		// noY is true and the mission gets no override, though level and x were filled.
		bool noLevel = child.queryStringAttribute("loadlevel", level);
		bool noX = child.queryDoubleAttribute("loadposx", x);
		bool noY = child.queryDoubleAttribute("loadposy", y);
		bool hasOverride = !noLevel && !noX && !noY;
		// Replacing an entry deletes the earlier Mission, to which activeMissions and
		// freezeGameMissions may hold plain pointers, so loading belongs before either of them is
		// filled.
		missions[name] = std::make_unique<Mission>(name, autosave, hasOverride, level, x, y);
	}, "Missions");
}

void MissionManager::update(bool frozen)
{
	CallTrace::note("MissionManager::update");
	// Cleared at the start and not after the save, so getAutosavePending() tells about the latest
	// update until the next one begins.
	autosavePending = false;
	CharacterElement* player = game ? game->getPlayerCharacter() : nullptr;
	double const idleTime = game ? game->getPlayerIdleTime() : 0.0;
	// Requests made by the scripts below wait in the queue, so the active map stays as it is
	// while it is walked.
	for (auto& [name, mission] : activeMissions) {
		if (!frozen || inFreezeGameMissions(mission))
			mission->update(player, idleTime);
	}
	if (!frozen && !(game && game->playerLockedInPlace())) {
		double const dt = OvGUI::Timer::instance()->getDeltaT();
		if (afterLoad) {
			timeSinceLoad += dt;
			// The window closes only once more than 3 seconds have passed: with steps of 0.5 s it
			// is still open after the sixth and closes at the seventh.
			if (timeSinceLoad > kAfterLoadTime)
				afterLoad = false;
		}
		if (!existsTargetMarker()) {
			noTargetTime += dt;
			// Main missions are tried first, then any marker. When there is no marker at all, the
			// timer stays past its limit and the search is repeated at each such update, so the
			// first marker to appear without being the target is picked up at once.
			if (noTargetTime >= kNoTargetTime && !setTargetMarkerToAMission(true))
				setTargetMarkerToAMission(false);
		}
		// Asked again because the lines above may just have chosen a target; the next wait then
		// starts from 0.
		if (existsTargetMarker())
			noTargetTime = 0;
	}
	// Runs in a frozen frame too, so a mission that freezes the game can still complete itself or
	// activate another.
	processMessageQueue();
	// However many requests were carried out, there is one save: three autosaving missions in a
	// frame set the same flag. It comes after the whole queue, so the flags saved are the final
	// ones.
	if (autosavePending) {
		// The session saves under the active profile (only with one and a player).
		if (game)
			game->autosave();
		visElUpdateChange();
	}
}

void MissionManager::processMessageQueue()
{
	// Tests the queue afresh at each turn, so a request added while another is carried out is
	// still handled in this pass.
	while (!requests.empty()) {
		// A copy, because pop_front destroys the element.
		MissionMessage message = requests.front();
		requests.pop_front();
		if (message.kind == 1)
			activateMission(message.name);
		else
			completeMission(message.name);
		Mission* mission = getMission(message.name);
		if (mission && mission->getAutoSave())
			autosavePending = true;
	}
}

void MissionManager::activateMission(str name)
{
	Mission* mission = getMission(name);
	if (!mission)
		return;
	// For a mission that is already active this restarts the script from the beginning; the map
	// keeps its single entry.
	mission->setActivate();
	activeMissions[name] = mission;
}

void MissionManager::completeMission(str name)
{
	Mission* mission = getMission(name);
	if (!mission)
		return;
	// Change trackers run inside this call, while the mission is still in activeMissions:
	// isMissionActive(name) answers true for them although the mission's own isActive() is already
	// false. Completing does not touch the freeze list; only setMissionFreezeGame(name, false)
	// takes a mission off it.
	mission->setComplete();
	activeMissions.erase(name);
}

void MissionManager::requestActivateMission(str name)
{
	requests.push_back(MissionMessage{name, 1});
}

void MissionManager::requestCompleteMission(str name)
{
	requests.push_back(MissionMessage{name, 0});
}

Mission* MissionManager::getMission(str name) const
{
	auto it = missions.find(name);
	return it == missions.end() ? nullptr : it->second.get();
}

Mission* MissionManager::getActiveMission(str name) const
{
	auto it = activeMissions.find(name);
	return it == activeMissions.end() ? nullptr : it->second;
}

bool MissionManager::isMissionComplete(str name) const
{
	Mission* mission = getMission(name);
	return mission && mission->isComplete();
}

bool MissionManager::inFreezeGameMissions(Mission* mission) const
{
	return mission && std::find(freezeGameMissions.begin(), freezeGameMissions.end(), mission) !=
		freezeGameMissions.end();
}

void MissionManager::setMissionFreezeGame(str name, bool freeze)
{
	Mission* mission = getMission(name);
	if (!mission)
		return;
	if (freeze) {
		if (!inFreezeGameMissions(mission))
			freezeGameMissions.push_back(mission);
	} else {
		freezeGameMissions.remove(mission);
	}
}

void MissionManager::addActiveDiedDuringMission()
{
	for (auto& [name, mission] : activeMissions)
		mission->addDiedDuringMission();
}

bool MissionManager::existsTargetMarker() const
{
	for (auto const& [name, mission] : activeMissions) {
		if (mission->existsTargetMarker())
			return true;
	}
	return false;
}

void MissionManager::setTargetMissionMarker(MissionMarker* marker)
{
	if (!marker)
		return;
	// Every marker is cleared before the chosen one is set, since that one may be in the list
	// itself and would lose the mark in the other order. A marker not yet added to a mission works
	// as well, because it is set directly.
	std::vector<MissionMarker*> all;
	getMissionMarkers(all);
	for (MissionMarker* m : all)
		m->setTargetMission(false);
	marker->setTargetMission(true);
}

bool MissionManager::setTargetMarkerToAMission(bool mainOnly)
{
	std::vector<MissionMarker*> all;
	getMissionMarkers(all);
	for (MissionMarker* m : all) {
		if (mainOnly && !m->isMainMission())
			continue;
		setTargetMissionMarker(m);
		return true;
	}
	return false;
}

void MissionManager::missionBlockedPlayer(StoryMission* blocking)
{
	// The session's locks and areas hold only this manager's missions.
	auto* mission = static_cast<Mission*>(blocking);
	// A null pointer stays null through the cast, so this one test covers it. An inactive mission,
	// or one without markers, leaves the present target alone.
	if (!mission || !mission->isActive())
		return;
	std::vector<MissionMarker*> markers;
	mission->getMissionMarkers(markers);
	if (!markers.empty())
		setTargetMissionMarker(markers.front());
}

MissionMarker* MissionManager::createMissionMarker(str missionName, bool isMain, str displayName)
{
	// Nothing owns the marker until Mission::addMissionMarker takes it, so the caller must pass it
	// on.
	auto* marker = new MissionMarker(isMain, displayName, missionName);
	// If the saved target mission is missionmarin1, a marker that missioncheese1 places again
	// within the window does not take the target, whichever script runs first. After the window
	// the newest marker wins.
	if (!afterLoad || missionName == savedTargetMission)
		setTargetMissionMarker(marker);
	return marker;
}

void MissionManager::getMissionMarkers(std::vector<MissionMarker*>& out) const
{
	for (auto const& [name, mission] : activeMissions)
		mission->getMissionMarkers(out);
}

void MissionManager::drawBreadcrumbs(CharacterElement* player, OvGUI::Window* window, Level* level)
{
	if (!markersVisible)
		return;
	for (auto const& [name, mission] : activeMissions)
		mission->drawBreadcrumbsInLevel(player, window, level);
}

void MissionManager::drawMarkers(CharacterElement* player, OvGUI::Window* window, Level* level)
{
	if (!markersVisible)
		return;
	for (auto const& [name, mission] : activeMissions)
		mission->drawMarkersInLevel(player, window, level);
}

void MissionManager::getOverridePlayerLoadPos(str& level, double& x, double& y) const
{
	for (auto const& [name, mission] : activeMissions) {
		if (!mission->getHasOverrideLoadPos())
			continue;
		level = mission->getOverrideLoadLevel();
		x = mission->getOverrideLoadPosX();
		y = mission->getOverrideLoadPosY();
	}
}

void MissionManager::visElUpdateChange()
{
	ScriptManager* scripts = ScriptManager::instance();
	TScript* master = scripts->getMissionScript();
	lua_State* L = scripts->getState();
	// Makes room for the one value pushed next. That value is popped again before PushFunction, so
	// the test leaves the stack as it found it.
	lua_checkstack(L, 1);
	LuaBind::GetGlobal(L, "visElUpdateChange");
	bool const defined = lua_isfunction(L, -1);
	lua_pop(L, 1);
	if (!defined)
		return;
	master->PushFunction("visElUpdateChange");
	master->RunFunction(0, 0);
}

void MissionManager::writeProgressBinary(OvGUI::BinaryFile& file, int version)
{
	str target;
	bool hasTarget = false;
	// Only the name of the mission that has the target is saved, not the marker, because the
	// restarted script makes new markers after a load.
	for (auto const& [name, mission] : missions) {
		if (mission->existsTargetMarker()) {
			hasTarget = true;
			target = name;
		}
	}
	// The count covers all defined missions, active or not, and must match the number of entries
	// written by the loop below.
	file.writeInt(int(missions.size()));
	file.writeBoolean(hasTarget);
	if (hasTarget)
		file.writeString(target);
	for (auto const& [name, mission] : missions)
		mission->writeProgressBinary(file, version);
}

void MissionManager::readProgressBinary(OvGUI::BinaryFile& file, int)
{
	// A negative count cannot be a number of entries: the record ends there.
	int count = std::max(file.readInt(), 0);
	bool hasTarget = file.readBoolean();
	str target;
	if (hasTarget)
		target = file.readString();
	// An entry takes at least 13 bytes (5 + 4 + 4), so a count of 10 needs 130. The test comes
	// before the reserve, so that a damaged count cannot ask for a huge block of memory.
	if (file.isDamaged() || !file.countFits(count, kMinProgressEntryBytes))
		return;
	struct Entry {
		str name;
		bool active;
		bool complete;
	};
	// Entries are collected here first and applied only after the last one was read whole, so no
	// mission changes when the file breaks off halfway.
	std::vector<Entry> entries;
	entries.reserve(size_t(count));
	for (int i = 0; i < count && !file.isDamaged(); ++i) {
		Entry entry;
		entry.name = file.readString();
		entry.active = file.readBoolean();
		entry.complete = file.readBoolean();
		entries.push_back(entry);
	}
	if (file.isDamaged())
		return;

	savedTargetMission = hasTarget ? target : str();
	// Without a saved target there is nothing to wait for, and new markers may become the target
	// from the start.
	afterLoad = hasTarget;
	timeSinceLoad = 0;
	for (Entry const& entry : entries) {
		if (Mission* mission = getMission(entry.name)) {
			mission->setSavedFlags(entry.active, entry.complete);
			continue;
		}
		// A name no mission can have (a byte outside printable ASCII) is a byte changed in the
		// file, told in the file's line; a well-formed name no longer in the story is not.
		bool const garbled = std::any_of(entry.name.c_str(), entry.name.c_str() + entry.name.length(),
			[](char c) {
				// Plain char may be signed; as unsigned, a byte such as 0xE9 is 233 and lies above
				// 0x7E. An empty name has no byte to fail the test and does not count as garbled.
				unsigned char const byte = static_cast<unsigned char>(c);
				return byte < 0x20 || byte > 0x7E;
			});
		if (garbled) {
			TDbgFileReport::Note("a saved mission name holds bytes no mission name has (damaged); "
				"that entry was skipped");
		} else if (entry.active) {
			// Progress saved with other story data: the mission is gone, the game goes on.
			WriteDbgWarning("MissionManager: the saved progress has an active mission that is "
							"not defined, skipped: %s",
				entry.name.c_str());
		}
	}
	// Every mission saved as active starts its script again from the beginning.
	for (auto& [name, mission] : missions) {
		// Brings activeMissions in line with the flags just set. The loop walks missions, while
		// activateMission and erase change only the other map, so the iteration stays valid.
		if (mission->isActive())
			activateMission(name);
		else
			activeMissions.erase(name);
	}
}

void MissionManager::writePersistentBinary(OvGUI::BinaryFile& file, int version)
{
	file.writeInt(int(missions.size()));
	for (auto const& [name, mission] : missions)
		mission->writePersistentBinary(file, version);
}

void MissionManager::readPersistentBinary(OvGUI::BinaryFile& file, int version)
{
	int count = std::max(file.readInt(), 0);
	// An entry takes at least 9 bytes here (5 + 4): a count of 100 needs 900.
	if (file.isDamaged() || !file.countFits(count, kMinPersistentEntryBytes))
		return;
	std::vector<std::pair<str, int>> entries;
	entries.reserve(size_t(count));
	for (int i = 0; i < count && !file.isDamaged(); ++i) {
		str name = file.readString();
		int died = file.readInt();
		entries.emplace_back(name, died);
	}
	if (file.isDamaged())
		return;
	(void)version;
	// A mission the record does not name keeps the count it has.
	for (auto const& [name, died] : entries) {
		// A death count below 0 cannot be earned: it reads as none.
		if (Mission* mission = getMission(name))
			mission->setDiedDuringMission(std::max(died, 0));
	}
}

// ---- script functions ----

template <class Attach>
int MissionManager::addMarker(lua_State* L, char const* function, bool targetFound,
	Attach attach)
{
	str const missionName = LuaBind::GetString(L, 1);
	Mission* mission = getActiveMission(missionName);
	std::vector<MissionMarker*> held;
	if (mission)
		mission->getMissionMarkers(held);
	// The quota is asked last, so a call for an inactive mission or a missing target never reaches
	// it. All three tests come before the marker is made, and a refusal leaves nothing to delete.
	if (!mission || !targetFound || !markerQuota.allows(L, function, held.size())) {
		lua_pushinteger(L, -1);
		return 1;
	}
	MissionMarker* marker =
		createMissionMarker(missionName, LuaBind::GetBool(L, 2), LuaBind::GetString(L, 3));
	// The target must be attached before the marker is added: with 3 to 5 markers addMissionMarker
	// compares their levels and positions, and a marker without its target has no proper place
	// yet.
	attach(marker);
	// Ownership passes to the mission here, and the slot it answers is the id the script uses for
	// removeMarker.
	lua_pushinteger(L, mission->addMissionMarker(marker));
	return 1;
}

int MissionManager::luaActivateMission(lua_State* L)
{
	// The limit counts requests still waiting, of both kinds together; update empties the queue,
	// so scripts have the full number again in the next frame.
	if (requestQuota.allows(L, "activateMission", requests.size()))
		requestActivateMission(LuaBind::GetString(L, 1));
	return 0;
}

int MissionManager::luaCompleteMission(lua_State* L)
{
	if (requestQuota.allows(L, "completeMission", requests.size()))
		requestCompleteMission(LuaBind::GetString(L, 1));
	return 0;
}

int MissionManager::luaIsMissionActive(lua_State* L)
{
	lua_pushboolean(L, isMissionActive(LuaBind::GetString(L, 1)));
	return 1;
}

int MissionManager::luaIsMissionComplete(lua_State* L)
{
	lua_pushboolean(L, isMissionComplete(LuaBind::GetString(L, 1)));
	return 1;
}

int MissionManager::luaAddMarkerPosition(lua_State* L)
{
	// An unknown level gives a marker in no level.
	Level* level = game ? game->getLevel(LuaBind::GetString(L, 4)) : nullptr;
	OvGUI::Vector2d const pos(
		ScriptManager::luaRoundToInt(L, 5), ScriptManager::luaRoundToInt(L, 6));
	// The lambda may capture locals by reference because addMarker calls it before returning and
	// does not keep it.
	return addMarker(L, "addMarkerPosition", true,
		[&](MissionMarker* m) { m->setPosition(pos, level); });
}

int MissionManager::luaAddMarkerCharacter(lua_State* L)
{
	// A missing session or manager ends as a null target, which addMarker answers with -1 just
	// like an unknown name.
	CharacterManager* characters = game ? game->getCharacterManager() : nullptr;
	CharacterElement* target =
		characters ? characters->getCharacter(LuaBind::GetString(L, 4)) : nullptr;
	return addMarker(L, "addMarkerCharacter", target != nullptr,
		[&](MissionMarker* m) { m->setCharacter(target); });
}

int MissionManager::luaAddMarkerDoor(lua_State* L)
{
	DoorManager* doors = game ? game->getDoorManager() : nullptr;
	DoorElement* target = doors ? doors->get(LuaBind::GetString(L, 4)) : nullptr;
	return addMarker(L, "addMarkerDoor", true,
		[&](MissionMarker* m) { m->setDoor(target); });
}

int MissionManager::luaAddMarkerVehicle(lua_State* L)
{
	VehicleManager* vehicles = game ? game->getVehicleManager() : nullptr;
	VehicleElement* target = vehicles ? vehicles->get(LuaBind::GetString(L, 4)) : nullptr;
	return addMarker(L, "addMarkerVehicle", target != nullptr,
		[&](MissionMarker* m) { m->setVehicle(target); });
}

int MissionManager::luaAddMarkerPickUp(lua_State* L)
{
	PickUpManager* pickUps = game ? game->getPickUpManager() : nullptr;
	PickUpElement* target = pickUps ? pickUps->get(LuaBind::GetString(L, 4)) : nullptr;
	return addMarker(L, "addMarkerPickUp", target != nullptr,
		[&](MissionMarker* m) { m->setPickUp(target); });
}

int MissionManager::luaAddMarkerClickObject(lua_State* L)
{
	ClickObjectElementManager* objects = game ? game->getClickObjectElementManager() : nullptr;
	// Click objects are found by a number, so argument 4 is rounded to an id here and not read as
	// a name.
	ClickObjectElement* target =
		objects ? objects->getClickObjectFromID(ScriptManager::luaRoundToInt(L, 4)) : nullptr;
	return addMarker(L, "addMarkerClickObject", target != nullptr,
		[&](MissionMarker* m) { m->setClickObject(target); });
}

int MissionManager::luaRemoveMarker(lua_State* L)
{
	// Looks among all missions, not only the active ones; a completed mission has empty slots, so
	// the call does nothing there. The -1 of a failed add may be passed in too, since an id out of
	// range is ignored.
	if (Mission* mission = getMission(LuaBind::GetString(L, 1)))
		mission->removeMissionMarker(ScriptManager::luaRoundToInt(L, 2));
	return 0;
}

int MissionManager::luaSetMarkersVisible(lua_State* L)
{
	setMarkersVisible(LuaBind::GetBool(L, 1));
	return 0;
}

int MissionManager::luaSetMissionFreezeGame(lua_State* L)
{
	setMissionFreezeGame(LuaBind::GetString(L, 1), LuaBind::GetBool(L, 2));
	return 0;
}

int MissionManager::luaGetDiedDuringMission(lua_State* L)
{
	Mission* mission = getMission(LuaBind::GetString(L, 1));
	// An unknown name answers 0, the same as a mission without deaths.
	lua_pushinteger(L, mission ? mission->getDiedDuringMission() : 0);
	return 1;
}

int MissionManager::luaGetTooManyActiveMissions(lua_State* L)
{
	// Six active missions give false, seven give true.
	lua_pushboolean(L, getActiveMissionCount() >= kTooManyActiveMissions);
	return 1;
}

int MissionManager::luaAnySideMissionEverActive(lua_State* L)
{
	bool any = false;
	for (char const* name : kSideMissions) {
		// Both tests are needed: completing takes a mission off the active list, and activating it
		// again clears its complete flag.
		if (isMissionActive(name) || isMissionComplete(name)) {
			any = true;
			break;
		}
	}
	lua_pushboolean(L, any);
	return 1;
}
