#include "game/story/missionmanager.h"

#include "game/session/calltrace.h"

#include "base/debug.h"
#include "game/session/gamewindow.h"
#include "game/story/mission.h"
#include "game/story/scriptmanager.h"
#include "toolkit/binaryfile.h"
#include "toolkit/pathnames.h"
#include "toolkit/xmldocument.h"
#include "toolkit/xmlelement.h"

#include "script/script.h"

#include <lua.hpp>

#include <algorithm>
#include <vector>

MissionManager::MissionManager(GameWindow* game)
	: game(game), fileName(OvGUI::Pathnames::instance()->getEditableAssets() + str(kFileName))
{
	readXML();
}

MissionManager::~MissionManager() = default;

void MissionManager::readXML()
{
	OvGUI::XmlDocument::forEachRootChild(fileName, false, "", [&](OvGUI::XmlElement& child) {
		str name;
		child.queryStringAttribute("name", name);
		bool autosave = true;
		str autosaveText;
		if (!child.queryStringAttribute("autosave", autosaveText))
			autosave = !(autosaveText == str("false"));
		str level;
		double x = 0, y = 0;
		bool noLevel = child.queryStringAttribute("loadlevel", level);
		bool noX = child.queryDoubleAttribute("loadposx", x);
		bool noY = child.queryDoubleAttribute("loadposy", y);
		bool hasOverride = !noLevel && !noX && !noY;
		missions[name] = std::make_unique<Mission>(name, autosave, hasOverride, level, x, y);
	});
}

void MissionManager::update(bool frozen)
{
	CallTrace::note("MissionManager::update");
	autosavePending = false;
	// The player and the player's idle time come from the session once it exists; so do the
	// target-marker timers, which need the mission markers.
	for (auto& [name, mission] : activeMissions) {
		if (!frozen || inFreezeGameMissions(mission))
			mission->update(nullptr, 0.0);
	}
	processMessageQueue();
	if (autosavePending) {
		// The session saves under the active profile (only with one and a player).
		if (game)
			game->autosave();
		visElUpdateChange();
	}
}

void MissionManager::processMessageQueue()
{
	while (!requests.empty()) {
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
	mission->setActivate();
	activeMissions[name] = mission;
}

void MissionManager::completeMission(str name)
{
	Mission* mission = getMission(name);
	if (!mission)
		return;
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
	lua_checkstack(L, 1);
	lua_getglobal(L, "visElUpdateChange");
	if (!lua_isfunction(L, -1)) {
		lua_pop(L, 1);
		return;
	}
	master->RunFunction(0, 0);
}

void MissionManager::writeProgressBinary(OvGUI::BinaryFile& file, int version)
{
	str target;
	bool hasTarget = false;
	for (auto const& [name, mission] : missions) {
		if (mission->existsTargetMarker()) {
			hasTarget = true;
			target = name;
		}
	}
	file.writeInt(int(missions.size()));
	file.writeBoolean(hasTarget);
	if (hasTarget)
		file.writeString(target);
	for (auto const& [name, mission] : missions)
		mission->writeProgressBinary(file, version);
}

void MissionManager::readProgressBinary(OvGUI::BinaryFile& file, int)
{
	int count = file.readInt();
	bool hasTarget = file.readBoolean();
	str target;
	if (hasTarget)
		target = file.readString();
	if (file.isDamaged() || !file.countFits(count, kMinProgressEntryBytes))
		return;
	struct Entry {
		str name;
		bool active;
		bool complete;
	};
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
	afterLoad = hasTarget;
	timeSinceLoad = 0;
	for (Entry const& entry : entries) {
		if (Mission* mission = getMission(entry.name)) {
			mission->setSavedFlags(entry.active, entry.complete);
			continue;
		}
		if (entry.active) {
			// Progress saved with other story data: the mission is gone, the game goes on.
			WriteDbgWarning("MissionManager: the saved progress has an active mission that is "
							"not defined, skipped: %s",
				entry.name.c_str());
		}
	}
	// Every mission saved as active starts its script again from the beginning.
	for (auto& [name, mission] : missions) {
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
	int count = file.readInt();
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
	for (auto const& [name, died] : entries) {
		if (Mission* mission = getMission(name))
			mission->setDiedDuringMission(died);
	}
}
