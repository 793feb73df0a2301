#pragma once

#include "game/levels/element.h"

class HorseElement;
class Level;

// The rear half of a horse as an element of its own. A level draws its elements one at a
// time by depth key, and a horse is long: a character standing at its flank must come over
// the horse's back half and under its front half. This element stands at the horse's
// position in the horse's layer with a slightly smaller key and draws the shadow, the target
// reticle and the back-half pieces; the horse (or its rider) draws the front half.
//
// It never collides and has no mouse-over shapes; everything else it answers comes from its
// horse. The horse makes it and keeps it in step. When the horse goes first, a proxy still
// filed in a level asks to be deleted and draws nothing until the element engine sweeps it.
class HorseElementBehind : public Element {
public:
	explicit HorseElementBehind(HorseElement* horse);
	// Unbinds the horse, which then no longer points at it.
	~HorseElementBehind() override;
	HorseElementBehind(HorseElementBehind const&) = delete;
	HorseElementBehind& operator=(HorseElementBehind const&) = delete;

	// ---- Element ----
	OvGUI::Vector2d getPos() override { return pos; }
	// A changed position is stored and re-filed.
	void setPos(OvGUI::Vector2d p) override;
	OvGUI::Vector2d getVel() override;
	double getAngle() override;
	double getWidth() override;
	double getHeight() override;
	bool isDrawnElsewhere() override { return false; }
	int getExtentX1() override;
	int getExtentX2() override;
	int getExtentY1() override;
	int getExtentY2() override;
	double getBiggerDim() override;
	int getElementType() override { return kElementHorseBehind; }
	int getIntersectionType() override { return kIntersectNone; }
	void intersectAndAddToList(Element*, std::list<IntersectedElements*>&) override {}
	void doReaction(Element*, OvGUI::Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return nullptr; }
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }
	double getDiameter() override;
	double getRadius() override;
	bool getDeleteMe() override { return horse == nullptr; }
	// The ground y, less 3 on the down diagonals and 5 on the up diagonals.
	double getDrawPointY() override;
	void update() override {}
	// Shadow, reticle, then the pieces of the back half.
	void draw(OvGUI::Window* window) override;

	// ---- proxy ----
	virtual Level* getLevel() { return level; }
	virtual void setLevel(Level* l) { level = l; }
	// Into a level (layer 6) at a position; within its own level only a move.
	virtual void setLevel(Level* l, OvGUI::Vector2d position);
	virtual bool willBeDeletedSoon() { return false; }

	HorseElement* getHorse() const { return horse; }
	// The horse is going: the proxy stands for nothing from now on.
	void unbindHorse() { horse = nullptr; }

private:
	OvGUI::Vector2d pos{0, 0};
	Level* level = nullptr;       // not owned
	Quadtree* quadtree = nullptr; // not owned
	HorseElement* horse;          // not owned
};
