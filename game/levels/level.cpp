#include "game/levels/level.h"

#include "game/levels/scriptquota.h"

#include <cmath>

#include "base/activity.h"
#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "base/saturate.h"
#include "files/file.h"
#include "game/levels/calltrace.h"
#include "game/levels/elementengine.h"
#include "game/levels/entitydefs.h"
#include "game/levels/levelrecords.h"
#include "game/levels/localmusic.h"
#include "game/levels/musicrequests.h"
#include "game/levels/sessionview.h"
#include "game/levels/tileelementdefs.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

// NAME.xml:
//   <level gridsizex gridsizey gridoffsetx gridoffsety showgrid snaptogrid
//          parentmaplevelname parentmapposx parentmapposy>
//     <elementengine> layers, load positions, ambient sounds </elementengine>
//   </level>
// The grid attributes are the level editor's and are only kept; the parent map position is
// stored as ints.
//
// NAME.bin: int version (0), then the engine's records: the layer count and one record per
// layer made from the XML file, the world-map positions, the path nodes.

namespace {

// The priority of a level's own song among the music requests.
constexpr int kDefaultSongPriority = 12;

str levelPath(str const& file)
{
	return OvGUI::Pathnames::instance()->getLevels() + file;
}

} // namespace

Level::Level(OvGUI::Window* w, GameSession* g)
	: window(w), game(g), engine(std::make_unique<ElementEngine>(w, g))
{
}

Level::~Level()
{
	// The engine's elements go before the music zones.
	engine.reset();
	localMusic.clear();
}

bool Level::load(bool editorMode, str name)
{
	// What a close that goes unanswered meanwhile is told the program was busy with.
	TActivity loading(("loading the level " + name).c_str());
	bool const xmlRead = readXML(name + ".xml");
	bool const binaryRead = readBinary(editorMode, name + ".bin");
	if (!xmlRead || !binaryRead) {
		// What was read stays for the game to use, but such a level is never written back.
		loadFailed = true;
		return false;
	}
	filename = name;
	return true;
}

bool Level::save(str name)
{
	if (loadFailed) {
		WriteDbgWarning("Level %s: not saved as %s, since its files were not read whole",
			filename.c_str(), name.c_str());
		return false;
	}
	bool const xmlWritten = writeXML(name + ".xml");
	bool const binaryWritten = writeBinary(name + ".bin");
	if (!xmlWritten || !binaryWritten)
		return false;
	filename = name;
	return true;
}

bool Level::readXML(str file)
{
	str const path = levelPath(file);
	// A missing or damaged file is told by the document, and so are the faults of its
	// elements (TDbgFileReport::Note), in one line.
	OvGUI::XmlDocument doc(path, false, "Level");
	if (!doc.isLoadOkay())
		return false;
	OvGUI::XmlElement root = doc.getRoot();
	if (!root.isValid())
		return false;
	root.queryIntAttribute("gridsizex", gridSizeX);
	root.queryIntAttribute("gridsizey", gridSizeY);
	root.queryIntAttribute("gridoffsetx", gridOffsetX);
	root.queryIntAttribute("gridoffsety", gridOffsetY);
	root.queryBoolAttribute("showgrid", showGrid);
	root.queryBoolAttribute("snaptogrid", snapToGrid);
	root.queryStringAttribute("parentmaplevelname", parentMapLevelName);
	// The world map was once called the overworld.
	if (parentMapLevelName == "overworld")
		parentMapLevelName = "france";
	int mapX = 0;
	int mapY = 0;
	root.queryIntAttribute("parentmapposx", mapX);
	root.queryIntAttribute("parentmapposy", mapY);
	parentMapPos = OvGUI::Vector2d(mapX, mapY);

	root.resetIterateChildren();
	for (OvGUI::XmlElement child = root.iterateChildren("elementengine"); child.isValid();
		 child = root.iterateChildren("elementengine"))
		engine->readXML(child, this);
	return true;
}

bool Level::writeXML(str file)
{
	OvGUI::XmlDocument doc(false);
	OvGUI::XmlElement root("level");
	root.setAttribute("gridsizex", gridSizeX);
	root.setAttribute("gridsizey", gridSizeY);
	root.setAttribute("gridoffsetx", gridOffsetX);
	root.setAttribute("gridoffsety", gridOffsetY);
	root.setBoolAttribute("showgrid", showGrid);
	root.setBoolAttribute("snaptogrid", snapToGrid);
	root.setAttribute("parentmaplevelname", parentMapLevelName);
	root.setAttribute("parentmapposx", SaturateToInt32(std::round(parentMapPos.x)));
	root.setAttribute("parentmapposy", SaturateToInt32(std::round(parentMapPos.y)));
	OvGUI::XmlElement engineElement("elementengine");
	engine->writeXML(engineElement);
	root.insertEndChild(engineElement);
	doc.setRoot(root);
	// The document replaces the file only once the new one is complete.
	return doc.saveFile(levelPath(file));
}

bool Level::readBinary(bool editorMode, str file)
{
	str const path = levelPath(file);
	OvGUI::BinaryFile f;
	if (!f.openReadFile(path, OvGUI::BinaryFile::kMaxFileSize, "Level")) {
		// One too large has been named already.
		if (!f.wasTooLarge())
			TFile::ReportUnreadable("Level", path);
		return false;
	}
	// The records the layers skip are told in the file's one line.
	TDbgFileReport report("Level", path, TDbgFileReport::kCurrent);
	int const version = f.readInt();
	bool const read = !f.isDamaged() && engine->readBinary(editorMode, f, version, this);
	bool const whole = read && !f.isDamaged();
	f.close();
	if (!whole) {
		report.Fault("damaged (its records end early, are out of range or do not match the "
			"layers of the XML file); the rest of it is not read");
		return false;
	}
	return true;
}

bool Level::writeBinary(str file)
{
	OvGUI::BinaryFile f;
	if (!f.openWriteFile(levelPath(file)))
		return false;
	f.writeInt(kFileVersion);
	engine->writeBinary(f, kFileVersion);
	// The file replaces the old one only when everything was written.
	return f.close();
}

void Level::setPostLevelsLoadedVars()
{
	if (parentMapLevelName.length() == 0)
		return;
	SessionView* view = SessionView::get();
	parentMapLevel = view ? view->getLevel(game, parentMapLevelName) : nullptr;
}

int Level::getUnusedClickObjectIDWithinLevel()
{
	return ++highestClickObjectId;
}

void Level::notifyClickObjectID(int id)
{
	if (id > highestClickObjectId)
		highestClickObjectId = id;
}

bool Level::allowVehicles() const
{
	return filename == "france" || filename == "england";
}

void Level::startDefaultMusic()
{
	if (defaultSong == -1 || defaultMusicRequest != -1)
		return;
	if (MusicRequests* music = MusicRequests::get())
		defaultMusicRequest = music->addMusic(defaultSong, kDefaultSongPriority, false);
}

void Level::stopDefaultMusic()
{
	if (defaultMusicRequest != -1) {
		if (MusicRequests* music = MusicRequests::get())
			music->removeMusic(defaultMusicRequest);
		defaultMusicRequest = -1;
	}
	for (auto& zone : localMusic) {
		if (zone)
			zone->stop();
	}
}

void Level::updateLocalMusic(OvGUI::Vector2d point)
{
	for (auto& zone : localMusic) {
		if (zone)
			zone->update(point);
	}
}

int Level::addLocalMusic(LocalMusic* zone)
{
	for (size_t i = 0; i < localMusic.size(); ++i) {
		if (!localMusic[i]) {
			localMusic[i].reset(zone);
			return static_cast<int>(i);
		}
	}
	localMusic.emplace_back(zone);
	return static_cast<int>(localMusic.size()) - 1;
}

size_t Level::getLocalMusicCount() const
{
	return HeldSlots(localMusic);
}

void Level::removeLocalMusic(int slot)
{
	if (slot < 0 || slot >= static_cast<int>(localMusic.size()) || !localMusic[slot])
		return;
	localMusic[slot]->stop();
	localMusic[slot].reset();
}

LocalMusic* Level::getLocalMusic(int slot) const
{
	if (slot < 0 || slot >= static_cast<int>(localMusic.size()))
		return nullptr;
	return localMusic[slot].get();
}

void Level::update(bool frozen)
{
	CallTrace::note("Level::update");
	engine->update(frozen);
}

void Level::draw()
{
	engine->draw();
}

void Level::deleteDefinitionTables()
{
	LevelRecords::deleteDefinitionTables();
	EntityDefs::deleteInstance();
	TileElementDefs::deleteInstance();
}
