#include "game/session/gamewindow.h"

// The progress and persistent-statistics files of a session.

void GameWindow::saveProgress(str) {}
void GameWindow::savePersistentStats(str) {}
void GameWindow::loadProgress(str, bool) {}
void GameWindow::loadPersistentStats(str, bool) {}
void GameWindow::getSavePos(str&, OvGUI::Vector2d&) {}
void GameWindow::saveProgressXML(str) {}
void GameWindow::saveProgressBinary(str) {}
void GameWindow::savePersistentStatsXML(str) {}
void GameWindow::savePersistentStatsBinary(str) {}
void GameWindow::loadProgressXML(str) {}
void GameWindow::loadProgressBinary(str) {}
void GameWindow::loadPersistentStatsXML(str) {}
void GameWindow::loadPersistentStatsBinary(str) {}
