#include "game/characters/charactermanager.h"

#include "base/debug.h"
#include "files/file.h"
#include "game/characters/characterelement.h"
#include "game/characters/statemessages.h"
#include "toolkit/pathnames.h"
#include "toolkit/stringtable.h"
#include "toolkit/utils.h"
#include "toolkit/xmldocument.h"

#include <string>

namespace {

// Comments and declarations are kept in the tree as children; they define nothing.
// After a definitions file gave nothing: a missing file is named in one warning; a file that
// is there but damaged the document reports itself.
void warnIfMissing(str const& path)
{
	if (!TFile::Exists(path))
		WriteDbgWarning("CharacterManager: %s is missing: no characters read from it",
			path.c_str());
}

} // namespace

CharacterManager::CharacterManager(GameWindow* game) : gameWindow(game) {}

CharacterManager::~CharacterManager()
{
	for (auto& entry : characters) {
		CharacterElement* c = entry.second;
		c->setCharacterManager(nullptr);
		if (!c->getLevel() && !c->getInDoor()) {
			c->removeAllReferencesToSelfExceptCharacterManager();
			delete c;
		}
	}
	characters.clear();
}

void CharacterManager::readXML()
{
	str path = OvGUI::Pathnames::instance()->getEditableAssets() + kCharactersFile;
	OvGUI::StringTable* strings = OvGUI::StringTable::instance();
	bool read = OvGUI::XmlDocument::forEachRootChild(path, false, "", [&](OvGUI::XmlElement& child) {
		str name;
		child.queryStringAttribute("name", name);
		str key = name;
		child.queryStringAttribute("displayname", key);
		str text = strings->getString(key);
		bool player = false;
		child.queryBoolAttribute("player", player);

		// The game window becomes the character's drawing window when it exists.
		auto* c = new CharacterElement(nullptr);
		c->setGameWindow(gameWindow);
		c->setName(name);
		if (text != "#####")
			c->setDisplayName(text);
		c->setHasAIScript(true);
		c->setHasChatScript(true);
		c->setPlayer(player);
		// A repeated name replaces the earlier character; one that stands nowhere is the
		// manager's to delete.
		auto old = characters.find(name);
		if (old != characters.end()) {
			CharacterElement* earlier = old->second;
			if (earlier == playerCharacter)
				playerCharacter = nullptr;
			if (!earlier->getLevel() && !earlier->getInDoor()) {
				earlier->removeAllReferencesToSelfExceptCharacterManager();
				delete earlier;
			}
		}
		addCharacter(c);
		if (player)
			playerCharacter = c;
	});
	if (!read)
		warnIfMissing(path);
}

void CharacterManager::readCharacterChangeTrackersXml()
{
	str path = OvGUI::Pathnames::instance()->getEditableAssets() + kChangeTrackersFile;
	bool read = OvGUI::XmlDocument::forEachRootChild(path, false, "", [&](OvGUI::XmlElement& child) {
		str name;
		child.queryStringAttribute("name", name);
		if (CharacterElement* c = getCharacter(name))
			c->readCharacterChangeTrackersXml(child);
	});
	if (!read)
		warnIfMissing(path);
}

void CharacterManager::runCharactersPostAdd()
{
	for (auto& entry : characters)
		entry.second->runInitScript();
	for (auto& entry : characters)
		entry.second->runCharacterChangeTrackers();
}

void CharacterManager::startAIScripts()
{
	for (auto& entry : characters)
		entry.second->restartAI();
}

CharacterElement* CharacterManager::getCharacter(str name) const
{
	auto it = characters.find(name);
	return it == characters.end() ? nullptr : it->second;
}

void CharacterManager::addCharacter(CharacterElement* c)
{
	characters[c->getName()] = c;
	c->setCharacterManager(this);
}

void CharacterManager::removeCharacter(CharacterElement* c)
{
	// Only its own entry: another character may have taken the name since.
	auto it = characters.find(c->getName());
	if (it != characters.end() && it->second == c)
		characters.erase(it);
	if (c == playerCharacter)
		playerCharacter = nullptr;
	c->setCharacterManager(nullptr);
}

str CharacterManager::getTempCharacterName()
{
	str name = str("tcn") + str(std::to_string(tempNameCounter).c_str());
	++tempNameCounter;
	return name;
}

void CharacterManager::placeCharacter(CharacterElement* c, Level* level, int x, int y)
{
	if (!c)
		return;
	OvGUI::Vector2d point(x, y);
	if (c->getLevel() == level && OvGUI::distanceBetweenPoints(c->getPos(), point) < 0.5)
		return;
	c->changeLevelRemoveReferencesToSelf();
	StateMessages::instance()->idle(c);
	c->setLevel(level, point);
}

void CharacterManager::ensureInLevel(CharacterElement* c, Level* level, int x, int y)
{
	if (!c || !level || c->getLevel() == level)
		return;
	placeCharacter(c, level, x, y);
	// The owned horse follows (VehicleManager::placeHorseCloseToCharacter) once horses exist.
}

void CharacterManager::ensureAroundPoint(CharacterElement* c, Level* level, int x, int y,
	int radius)
{
	if (!c || !level)
		return;
	if (c->getLevel() == level
		&& OvGUI::distanceBetweenPoints(c->getPos(), OvGUI::Vector2d(x, y)) <= radius)
		return;
	placeCharacter(c, level, x, y);
	// The owned horse follows here too once horses exist.
}

void CharacterManager::makeEnemies(CharacterElement* a, CharacterElement* b)
{
	if (!a || !b)
		return;
	a->addEnemyCharacter(b);
	b->addEnemyCharacter(a);
}

void CharacterManager::makeNotEnemies(CharacterElement* a, CharacterElement* b)
{
	if (!a || !b)
		return;
	a->removeEnemyCharacter(b);
	b->removeEnemyCharacter(a);
}

float CharacterManager::getRatioHealth(str name) const
{
	CharacterElement* c = getCharacter(name);
	if (!c || c->getMaxHitPoints() <= 0)
		return 0;
	float ratio = float(c->getHitPoints()) / float(c->getMaxHitPoints());
	return ratio < 0 ? 0 : (ratio > 1 ? 1 : ratio);
}
