#include "game/session/gamewindow.h"

#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "game/characters/pathnodes.h"
#include "game/levels/level.h"
#include "game/levels/localmusic.h"
#include "game/objects/objectrecords.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/objects/soundeffectsystem.h"
#include "game/characters/camera.h"
#include "game/story/bubblemanager.h"
#include "game/story/scriptmanager.h"
#include "script/luabind.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

#include <lua.hpp>

#include <algorithm>
#include <set>

// The session's levels: loading them all, the active level, queued switches, level music and
// sounds placed in a level.
//
// "levelmusic.xml" in the editable assets (element names are not checked):
//
//   <levelmusic>
//     <level name="france" default="overworld">       a loaded level's file name; "default",
//                                                     when present, its own song by name
//       <area song="church" priority="15"              one music area of the level: the song
//             innerx1="0" innery1="0"                  (the silent song when absent or not a
//             innerx2="200" innery2="100"/>            song), its priority (0) and the inner
//     </level>                                         rectangle (0s); the song keeps playing
//   </levelmusic>                                      out to the inner one grown by 100
//
// A level element naming no loaded level is skipped.

namespace {

// The two map levels; every other level counts towards the load bar in tens.
bool isMapLevel(str const& name)
{
	return name == "france" || name == "england";
}

// How far beyond its inner rectangle an area's song keeps playing.
constexpr double kLocalMusicMargin = 100;

// A music area of a level: the outer rectangle is the inner one grown by the margin.
LocalMusic* newLocalMusic(double x1, double y1, double x2, double y2, int song, int priority)
{
	return new LocalMusic(x1, y1, x2, y2, x1 - kLocalMusicMargin, y1 - kLocalMusicMargin,
		x2 + kLocalMusicMargin, y2 + kLocalMusicMargin, song, priority);
}

} // namespace

void GameWindow::registerLowerFolders()
{
	ObjectRecords::registerWithLevels();
	PathNodes::registerWithLevels();
	ScriptManager::registerWithLevels();
}

void GameWindow::loadAllLevels()
{
	OvGUI::Pathnames* paths = OvGUI::Pathnames::instance();
	std::vector<str> files;
	paths->getAllFilesInFolder(paths->getLevels(), files);
	std::vector<str> names;
	for (str const& file : files) {
		if (OvGUI::fileHasExtension(file, ".xml"))
			names.push_back(file.substr(0, file.length() - 4));
	}
	loadLevels(names);
}

void GameWindow::loadLevels(std::vector<str> const& listed)
{
	// A name listed twice is loaded once, at its last place: replacing a level after its
	// elements have been handed to the session's managers would leave them pointing at
	// deleted elements. For the same reason a level that is already loaded stays.
	std::vector<str> names;
	std::set<str> seen;
	for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
		if (seen.insert(*it).second)
			names.push_back(*it);
	}
	std::reverse(names.begin(), names.end());

	int others = 0;
	for (str const& name : names) {
		if (levels.count(name) != 0) {
			WriteDbgWarning("GameWindow: level %s is loaded already; kept", name.c_str());
			continue;
		}
		// A level whose files cannot be read whole is kept as far as it was read; its load
		// has said what was wrong.
		auto level = std::make_unique<Level>(this, this);
		level->load(false, name);
		level->setLevelID(OvGUI::stringHashMaxSize(name, 9999999));
		levels[name] = std::move(level);
		if (isMapLevel(name)) {
			OvGUI::Manager::drawLoadBar();
		} else if (++others % 10 == 0) {
			OvGUI::Manager::drawLoadBar();
		}
	}
	// References between levels (a level's parent map) need them all.
	for (auto& [name, level] : levels)
		level->setPostLevelsLoadedVars();
	activeLevel = nullptr;
	lastActiveLevel = nullptr;
}

Level* GameWindow::getLevel(str const& name) const
{
	auto found = levels.find(name);
	return found == levels.end() ? nullptr : found->second.get();
}

void GameWindow::setActiveLevel(Level* level)
{
	// The frame update and the drawing use the active level without a check: it is always
	// one of the loaded levels (or none before the first switch). No level at all (a
	// followed character between levels) is passed over without a word.
	if (!level)
		return;
	bool loaded = std::any_of(levels.begin(), levels.end(),
		[level](auto const& entry) { return entry.second.get() == level; });
	if (!loaded) {
		WriteDbgWarning("GameWindow: a switch to a level that is not loaded is ignored");
		return;
	}
	activeLevel = level;
	if (bubbleManager)
		bubbleManager->clearVisibleBubbles();
}

void GameWindow::setActiveLevel(str name)
{
	Level* level = getLevel(name);
	if (!level) {
		WriteDbgWarningOnce("GameWindow: no level %s is loaded (from %s%s.xml); the switch is "
			"ignored", name.c_str(), OvGUI::Pathnames::instance()->getLevels().c_str(), name.c_str());
		return;
	}
	setActiveLevel(level);
}

str GameWindow::getActiveLevelName() const
{
	return activeLevel ? activeLevel->getFilename() : str();
}

void GameWindow::queueActiveLevel(SetActiveLevelMessage message)
{
	levelSwitchQueue.push_back(std::move(message));
}

void GameWindow::processSetActiveLevelMessage()
{
	while (!levelSwitchQueue.empty()) {
		// Taken off first: the switch clears the bubbles, which may end the script that
		// queued more.
		SetActiveLevelMessage message = levelSwitchQueue.front();
		levelSwitchQueue.pop_front();
		// A record for a level that is not loaded is dropped whole: its position belongs to
		// that level.
		if (!getLevel(message.levelName)) {
			WriteDbgWarningOnce("GameWindow: no level %s is loaded (from %s%s.xml); the queued "
				"switch is ignored", message.levelName.c_str(),
				OvGUI::Pathnames::instance()->getLevels().c_str(), message.levelName.c_str());
			continue;
		}
		setActiveLevel(message.levelName);
		if (message.hasPosition && camera)
			camera->setCameraTo(message.x, message.y);
	}
}

void GameWindow::readLevelMusicXML()
{
	str path = OvGUI::Pathnames::instance()->getEditableAssets() + str(kLevelMusicFile);
	PriorityMusicPlayer* music = PriorityMusicPlayer::instance();
	OvGUI::XmlDocument::forEachRootChild(path, false, "", [&](OvGUI::XmlElement& entry) {
		str name;
		entry.queryStringAttribute("name", name);
		Level* level = getLevel(name);
		if (!level) {
			TDbgFileReport::Note("no level %s is loaded for its music; skipped", name.c_str());
			return;
		}
		str defaultSong;
		if (!entry.queryStringAttribute("default", defaultSong))
			level->setDefaultLevelSong(music->stringToID(defaultSong));
		entry.resetIterateChildren();
		for (OvGUI::XmlElement area = entry.iterateChildren(); area.isValid();
			 area = entry.iterateChildren()) {
			str song;
			int priority = 0;
			double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
			area.queryStringAttribute("song", song);
			area.queryIntAttribute("priority", priority);
			area.queryDoubleAttribute("innerx1", x1);
			area.queryDoubleAttribute("innery1", y1);
			area.queryDoubleAttribute("innerx2", x2);
			area.queryDoubleAttribute("innery2", y2);
			level->addLocalMusic(newLocalMusic(x1, y1, x2, y2, music->stringToID(song), priority));
		}
	}, "Level music");
}

void GameWindow::updateLevelMusic()
{
	if (!camera)
		return;
	if (activeLevel != musicLevel) {
		if (musicLevel)
			musicLevel->stopDefaultMusic();
		if (activeLevel)
			activeLevel->startDefaultMusic();
		musicLevel = activeLevel;
	}
	if (activeLevel)
		activeLevel->updateLocalMusic(camera->getPos());
}

void GameWindow::getCameraLevelPos(Level*& level, OvGUI::Vector2d& position) const
{
	level = activeLevel;
	position = camera ? camera->getPos() : OvGUI::Vector2d(0, 0);
}

void GameWindow::playPositionSound(str name, float volume, Level* level, OvGUI::Vector2d position)
{
	// Only the active level is heard.
	if (!level || level != activeLevel)
		return;
	Level* cameraLevel = nullptr;
	OvGUI::Vector2d cameraPos(0, 0);
	getCameraLevelPos(cameraLevel, cameraPos);
	float factor = 1.0f;
	float pan = 0.0f;
	OvGUI::getVolumeAndPan(cameraPos, position, factor, pan);
	SoundEffectSystem::instance()->playSoundEffect(name, volume * factor, pan);
}

// ---- script functions ----

// setActiveLevel(name)
int GameWindow::luaSetActiveLevel(lua_State* L)
{
	setActiveLevel(LuaBind::GetString(L, 1));
	return 0;
}

// getActiveLevel() -> the active level's file name, "" when none
int GameWindow::luaGetActiveLevel(lua_State* L)
{
	str name = getActiveLevelName();
	lua_checkstack(L, 1);
	lua_pushlstring(L, name.c_str(), name.length());
	return 1;
}

// setActiveLevelMessage(name, x, y): either number alone also gives a position (the other
// coordinate 0).
int GameWindow::luaSetActiveLevelMessage(lua_State* L)
{
	if (!levelSwitchQuota.allows(L, "setActiveLevelMessage", levelSwitchQueue.size()))
		return 0;
	SetActiveLevelMessage message;
	message.levelName = LuaBind::GetString(L, 1);
	if (lua_isnumber(L, 2)) {
		message.hasPosition = true;
		message.x = LuaBind::GetNumber(L, 2);
	}
	if (lua_isnumber(L, 3)) {
		message.hasPosition = true;
		message.y = LuaBind::GetNumber(L, 3);
	}
	queueActiveLevel(message);
	return 0;
}

// addLocalMusicInner(song, level, x1, y1, x2, y2, priority) -> the area's id in its level;
// -1, adding nothing, when no level of that name is loaded.
int GameWindow::luaAddLocalMusicInner(lua_State* L)
{
	int id = -1;
	Level* level = getLevel(LuaBind::GetString(L, 2));
	if (level && localMusicQuota.allows(L, "addLocalMusicInner", level->getLocalMusicCount())) {
		int song = PriorityMusicPlayer::instance()->stringToID(LuaBind::GetString(L, 1));
		id = level->addLocalMusic(newLocalMusic(LuaBind::GetNumber(L, 3), LuaBind::GetNumber(L, 4),
			LuaBind::GetNumber(L, 5), LuaBind::GetNumber(L, 6), song,
			ScriptManager::luaRoundToInt(L, 7)));
	}
	lua_checkstack(L, 1);
	lua_pushinteger(L, id);
	return 1;
}

// removeLocalMusic(level, id)
int GameWindow::luaRemoveLocalMusic(lua_State* L)
{
	if (Level* level = getLevel(LuaBind::GetString(L, 1)))
		level->removeLocalMusic(ScriptManager::luaRoundToInt(L, 2));
	return 0;
}

// playPositionSound(name, volume, level, x, y)
int GameWindow::luaPlayPositionSound(lua_State* L)
{
	playPositionSound(LuaBind::GetString(L, 1), static_cast<float>(LuaBind::GetNumber(L, 2)),
		getLevel(LuaBind::GetString(L, 3)),
		OvGUI::Vector2d(LuaBind::GetNumber(L, 4), LuaBind::GetNumber(L, 5)));
	return 0;
}
