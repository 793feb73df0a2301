#pragma once

#include <memory>

#include "base/str.h"
#include "game/levels/element.h"

namespace OvGUI {
class Sprite;
}

class Level;
class ScriptElementManager;
class StorySession;

// A picture a story script puts into a level: one image-map cell at a position and a drawing
// angle, sorted by depth with the rest of its layer. It takes no part in collisions or
// mouse-over and never asks to be deleted. While it is in a level it belongs to that level's
// element engine; in no level it belongs to the script element manager.
class ScriptElement : public Element {
public:
	explicit ScriptElement(OvGUI::Window* window);
	~ScriptElement() override;

	// ---- Element ----
	OvGUI::Vector2d getPos() override { return pos; }
	// A new point is stored and re-filed in the level's quadtree; the sprite follows.
	void setPos(OvGUI::Vector2d p) override;
	OvGUI::Vector2d getVel() override { return OvGUI::Vector2d(0, 0); }
	// Always 0: the drawing angle turns the picture only, never the extent.
	double getAngle() override { return 0; }
	double getWidth() override { return width; }
	double getHeight() override { return height; }
	int getExtentX1() override { return int(pos.x - radius); }
	int getExtentX2() override { return int(pos.x + radius); }
	int getExtentY1() override { return int(pos.y - radius); }
	int getExtentY2() override { return int(pos.y + radius); }
	double getBiggerDim() override { return height > width ? height : width; }
	int getElementType() override { return kElementScript; }
	int getIntersectionType() override { return kIntersectNone; }
	void intersectAndAddToList(Element*, std::list<IntersectedElements*>&) override {}
	void doReaction(Element*, OvGUI::Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return nullptr; }
	OvGUI::ConvexPolygons* getOuterMouseOverPolys() override { return nullptr; }
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }
	double getDiameter() override { return radius * 2; }
	double getRadius() override { return radius; }
	bool getDeleteMe() override { return false; }
	double getDrawPointY() override { return pos.y + drawPointOffset; }
	// The sprite's animation runs; the sprite takes the element's position and angle.
	void update() override;
	// The window argument is not used: the sprite draws on the element's own window.
	void draw(OvGUI::Window* window) override;

	// ---- script element ----
	virtual void setGameWindow(StorySession* g) { game = g; }
	virtual void setDrawPointY(double offset) { drawPointOffset = offset; }
	// A new sprite of the named cell at the cell's size; the element takes the cell's size
	// and half its diagonal as radius. An unknown name gives a sprite that shows nothing and
	// leaves the size as it was.
	virtual void setImageMapCell(str cell);
	virtual void setAngle(double a) { angle = a; }

	// Into a level's layer at a point, out of the one it was in; null takes it out of every
	// level. Within its own level this is a plain move.
	void setLevel(Level* l, int layer, OvGUI::Vector2d p);
	Level* getLevel() const { return level; }
	double getDrawingAngle() const { return angle; }
	// The manager whose table holds it: told when a level deletes the element, so that no
	// slot keeps a freed element. Null once the manager is gone.
	void setManager(ScriptElementManager* m) { manager = m; }
	OvGUI::Sprite* getSprite() const { return sprite.get(); }

private:
	OvGUI::Window* window;    // not owned
	StorySession* game = nullptr; // not owned
	ScriptElementManager* manager = nullptr; // not owned
	Level* level = nullptr;   // not owned
	Quadtree* quadtree = nullptr; // not owned
	OvGUI::Vector2d pos{0, 0};
	std::unique_ptr<OvGUI::Sprite> sprite;
	double width = 10;
	double height = 10;
	double radius = 10;
	double angle = 0;
	double drawPointOffset = 0;
};
