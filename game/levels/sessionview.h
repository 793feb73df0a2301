#pragma once

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

class ChairElementManager;
class ClickObjectElementManager;
class DoorManager;
class Element;
class GameSession;
class Level;
class ToggleVisElsManager;

namespace OvGUI {
class ConvexPolygons;
}

// The little the level code asks of a running session: where its camera looks, whether the
// player is just coming out of a door, and which enemy's concentration is lapsing in combat.
// The session installs its answers while it runs; without one, level code behaves as if no
// one were watching (see each caller).
class SessionView {
public:
	virtual ~SessionView() = default;
	virtual OvGUI::Vector2d getCameraPos(GameSession* game) = 0;
	// In a door and walking out of it.
	virtual bool isPlayerComingOutOfDoor(GameSession* game) = 0;
	// Null when none.
	virtual Element* getLapseEnemy() = 0;
	// The session's visibility groups, which the layer reader fills; null when none.
	virtual ToggleVisElsManager* getToggleVisElsManager(GameSession*) { return nullptr; }
	// The session's index of doors by name, which the layer reader fills; null when none.
	virtual DoorManager* getDoorManager(GameSession*) { return nullptr; }
	// The session's indexes of chairs and click objects, which the layer reader fills; null
	// when none.
	virtual ChairElementManager* getChairElementManager(GameSession*) { return nullptr; }
	virtual ClickObjectElementManager* getClickObjectElementManager(GameSession*)
	{
		return nullptr;
	}
	// The session's level of that file name; null when there is none.
	virtual Level* getLevel(GameSession*, str) { return nullptr; }
	// Draws the footprint guide of the session's active level.
	virtual void drawBreadcrumbs(GameSession*) {}
	// Queues a collision outline, its local points placed at offset, on the session's debug
	// overlay, which is drawn over the whole level; nothing for null.
	virtual void addDebugOutline(OvGUI::ConvexPolygons*, OvGUI::Vector2d) {}

	// Null when no session is running. Not owned.
	static SessionView* get();
	static void set(SessionView* view);
};
