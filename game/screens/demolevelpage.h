#pragma once

#include "toolkit/geometry/vector2d.h"
#include "toolkit/core/window.h"

#include <memory>

class Level;

// The demo program's level page: the demo level "france" loaded outside a session (no game
// window) and drawn in a plain view, one level pixel per page pixel, centred on a level point
// that the arrow keys move while they are held. The level is updated over the view each frame,
// so its animated tiles and wave makers move. It stands in for the game window's camera.
//
// The page fills its parent; its sprite space is the level's coordinates of the view.
class DemoLevelPage : public OvGUI::Window {
public:
	// Where the view starts: a point on the ground of the road by the inn.
	static constexpr double kStartX = -9630;
	static constexpr double kStartY = 17280;
	// Level pixels per second while an arrow key is held.
	static constexpr double kScrollSpeed = 600;

	DemoLevelPage();
	~DemoLevelPage() override;

	void updateSelf() override;
	void draw() override;

	// False when the level files could not be read whole (the page then shows what was read).
	bool isLevelLoaded() const { return loaded; }
	Level* getLevel() const { return level.get(); }
	OvGUI::Vector2d getViewCentre() const { return centre; }
	void setViewCentre(OvGUI::Vector2d c);

private:
	// Puts the sprite space on the view: its centre at the page's centre.
	void placeView();

	std::unique_ptr<Level> level;
	bool loaded = false;
	OvGUI::Vector2d centre{kStartX, kStartY};
};
