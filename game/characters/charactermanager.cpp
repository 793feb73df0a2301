#include "game/characters/charactermanager.h"

#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "files/file.h"
#include "game/characters/characterelement.h"
#include "game/characters/statemessages.h"
#include "game/economy/vehiclemanager.h"
#include "game/objects/doorelement.h"
#include "game/levels/gamesession.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmldocument.h"

#include <set>
#include <string>

CharacterManager::CharacterManager(GameSession* game) : gameWindow(game) {}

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

void CharacterManager::deleteRemovedCharacters()
{
	removedCharacters.clear();
}

void CharacterManager::readXML()
{
	str path = OvGUI::Pathnames::instance()->getEditableAssets() + kCharactersFile;
	OvGUI::StringTable* strings = OvGUI::StringTable::instance();
	// A missing or damaged file is told by the document, and entries without a name (filed
	// under the empty name) in the same line.
	// Names given earlier in this file: one read again replaces what an earlier read made
	// without a fault of the file.
	std::set<std::string> named;
	OvGUI::XmlDocument document(path, false, "Characters");
	OvGUI::XmlElement root = document.getRoot();
	if (!root.isValid())
		return;
	root.resetIterateChildren();
	for (OvGUI::XmlElement child = root.iterateChildren(); child.isValid();
		 child = root.iterateChildren()) {
		str name;
		if (child.queryStringAttribute("name", name))
			TDbgFileReport::Note("a %s without a name", child.getName().c_str());
		str key = name;
		child.queryStringAttribute("displayname", key);
		str text = strings->getString(key);
		bool player = false;
		child.queryBoolAttribute("player", player);

		// The character's layers and shadow draw into the game window.
		auto* c = new CharacterElement(GameSession::windowOf(gameWindow));
		c->setGameWindow(gameWindow);
		c->setName(name);
		if (text != "#####")
			c->setDisplayName(text);
		c->setHasAIScript(true);
		c->setHasChatScript(true);
		c->setPlayer(player);
		// A repeated name replaces the earlier character, which would otherwise be lost:
		// one that stands nowhere is the manager's, so it goes now.
		CharacterElement* earlier = getCharacter(name);
		if (!named.insert(name.c_str()).second)
			TDbgFileReport::Note("\"%s\" is named again: the later entry replaces the earlier "
				"character", name.c_str());
		addCharacter(c);
		if (earlier && !earlier->getLevel() && !earlier->getInDoor()) {
			earlier->removeAllReferencesToSelfExceptCharacterManager();
			delete earlier;
		}
		if (player)
			playerCharacter = c;
	}
	// Without a player the game has no one to show or to save: the view stands off every
	// level. Told in the file's line.
	if (!playerCharacter)
		TDbgFileReport::Note("no character is marked as the player (player=\"true\")");
}

void CharacterManager::readCharacterChangeTrackersXml()
{
	str path = OvGUI::Pathnames::instance()->getEditableAssets() + kChangeTrackersFile;
	OvGUI::XmlDocument::forEachRootChild(path, false, "", [&](OvGUI::XmlElement& child) {
		str name;
		child.queryStringAttribute("name", name);
		if (CharacterElement* c = getCharacter(name))
			c->readCharacterChangeTrackersXml(child);
		else
			TDbgFileReport::Note("trackers for \"%s\", who is no character; skipped", name.c_str());
	}, "Character change trackers");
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
	CharacterElement*& entry = characters[c->getName()];
	// The character the entry held is no longer filed: it must not reach this manager when
	// it goes later (the manager may be gone by then), nor stay the player.
	if (entry && entry != c) {
		entry->setCharacterManager(nullptr);
		if (entry == playerCharacter)
			playerCharacter = nullptr;
		temps.erase(entry);
	}
	entry = c;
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
	temps.erase(c);
	c->setCharacterManager(nullptr);
}

str CharacterManager::getTempCharacterName()
{
	// A name the roster already uses (a data character may be called "tcn0") is passed
	// over: taking it would orphan that character.
	str name;
	do {
		name = str("tcn") + str(std::to_string(tempNameCounter).c_str());
		++tempNameCounter;
	} while (getCharacter(name));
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

void CharacterManager::placeCharacterInDoor(CharacterElement* c, DoorElement* door, bool goingIn)
{
	if (!c || !door || c->isDead())
		return;
	c->changeLevelRemoveReferencesToSelf();
	// Going in it starts outside the door; coming out, inside the doorway.
	OvGUI::Vector2d start = goingIn ? door->getAccessPointOut(c) : door->getAccessPointIn(c);
	c->setInDoor(door, start);
	StateMessages::instance()->walkThroughDoor(c, goingIn);
}

void CharacterManager::placeOwnedHorse(CharacterElement* c)
{
	HorseElement* horse = c->getOwnedHorse();
	if (!horse || !gameWindow)
		return;
	if (VehicleManager* vehicles = gameWindow->getVehicleManager())
		vehicles->placeHorseCloseToCharacter(horse, c);
}

void CharacterManager::ensureInLevel(CharacterElement* c, Level* level, int x, int y)
{
	if (!c || !level || c->getLevel() == level)
		return;
	placeCharacter(c, level, x, y);
	placeOwnedHorse(c);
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
	placeOwnedHorse(c);
}

void CharacterManager::recalculateCharactersStats()
{
	if (!playerCharacter)
		return;
	// The walk uses the map as it stands: calcStats runs only calculators and the
	// persistent record, which change no roster entry.
	for (auto const& entry : characters) {
		CharacterElement* c = entry.second;
		if (!c->getStatsEverCalculated() || c->getStatsNeverRecalc())
			continue;
		if (c->getStatsAlwaysRecalc()
			|| c->getDistanceToCharacter(playerCharacter) >= kStatsRecalcDistance)
			c->calcStats();
	}
}

void CharacterManager::makeEnemies(CharacterElement* a, CharacterElement* b)
{
	// A character made its own enemy would fight-walk towards its own slot for ever.
	if (!a || !b || a == b)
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
