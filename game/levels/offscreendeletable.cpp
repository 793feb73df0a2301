#include <cmath>

#include "game/levels/element.h"
#include "game/levels/sessionview.h"

// Kept apart from element.cpp: it is the one element operation that needs the session.
bool Element::offscreenDeletable(GameSession* game, Element* e)
{
	SessionView* view = SessionView::get();
	// Without a session nothing is on screen.
	if (!view || !e)
		return true;
	OvGUI::Vector2d cam = view->getCameraPos(game);
	OvGUI::Vector2d p = e->getPos();
	if (std::fabs(p.x - cam.x) >= 480.0 || std::fabs(p.y - cam.y) >= 380.0)
		return true;
	return view->isPlayerComingOutOfDoor(game);
}
