#include "game/session/gamewindow.h"

#include "game/levels/level.h"

// The session's levels: loading them all, the active level, queued switches and level music.

void GameWindow::loadAllLevels() {}

Level* GameWindow::getLevel(str const& name) const
{
	auto found = levels.find(name);
	return found == levels.end() ? nullptr : found->second.get();
}

void GameWindow::setActiveLevel(Level* level)
{
	activeLevel = level;
}

void GameWindow::setActiveLevel(str name)
{
	if (Level* level = getLevel(name))
		setActiveLevel(level);
}

str GameWindow::getActiveLevelName() const
{
	return str();
}

void GameWindow::queueActiveLevel(SetActiveLevelMessage message)
{
	levelSwitchQueue.push_back(std::move(message));
}

void GameWindow::processSetActiveLevelMessage() {}
void GameWindow::readLevelMusicXML() {}
void GameWindow::updateLevelMusic() {}

void GameWindow::getCameraLevelPos(Level*& level, OvGUI::Vector2d& position) const
{
	level = activeLevel;
	position = OvGUI::Vector2d(0, 0);
}

void GameWindow::playPositionSound(str, float, Level*, OvGUI::Vector2d) {}
