#include "game/levels/level.h"

#include "game/levels/elementengine.h"

// Level files are filled in by the level file work; this keeps the class linkable meanwhile.

class LocalMusic {};

Level::Level(OvGUI::Window* w, GameWindow* g)
	: window(w), game(g), engine(std::make_unique<ElementEngine>(w, g))
{
}

Level::~Level() = default;

bool Level::load(bool, str) { return false; }
bool Level::save(str) { return false; }
bool Level::readXML(str) { return false; }
bool Level::writeXML(str) { return false; }
bool Level::readBinary(bool, str) { return false; }
bool Level::writeBinary(str) { return false; }
void Level::setPostLevelsLoadedVars() {}
int Level::getUnusedClickObjectIDWithinLevel() { return ++highestClickObjectId; }
void Level::notifyClickObjectID(int id)
{
	if (id > highestClickObjectId)
		highestClickObjectId = id;
}
bool Level::allowVehicles() const { return filename == "france" || filename == "england"; }
void Level::getDoorsToLevel(Level*, std::vector<DoorElement*>&) {}
void Level::startDefaultMusic() {}
void Level::stopDefaultMusic() {}
void Level::updateLocalMusic(OvGUI::Vector2d) {}
int Level::addLocalMusic(LocalMusic*) { return -1; }
void Level::removeLocalMusic(int) {}
LocalMusic* Level::getLocalMusic(int) const { return nullptr; }
void Level::update(bool frozen) { engine->update(frozen); }
void Level::draw() { engine->draw(); }
