#include "game/screens/gameretrywindow.h"

#include "toolkit/stringtable.h"

GameRetryWindow::GameRetryWindow()
	: explanation(OvGUI::StringTable::instance()->getString("youhavefailed"))
{
	setName("gameretrywindow");
}

GameRetryWindow::~GameRetryWindow() = default;
