#include "game/levels/layer.h"

#include <algorithm>

#include "base/saturate.h"
#include "game/levels/element.h"
#include "game/levels/quadtree.h"
#include "game/levels/tilegridnode.h"

Layer::Layer(OvGUI::Window* window, GameWindow* game)
	: window(window), game(game), name("Unnamed Layer")
{
	for (auto& tree : trees)
		tree = std::make_unique<Quadtree>(window, nullptr, Quadtree::kRootSide,
			Quadtree::kRootCorner, Quadtree::kRootCorner);
	tileGrid.reset(createTileGridRoot());
}

Layer::~Layer()
{
	for (auto& tree : trees)
		tree.reset();
	tileGrid.reset();
}

TileGridNode* Layer::createTileGridRoot()
{
	return new TileGridNode(window, nullptr, TileGridNode::kRootSize, TileGridNode::kRootCorner,
		TileGridNode::kRootCorner);
}

void Layer::setTileGrid(TileGridNode* grid)
{
	tileGrid.reset(grid ? grid : createTileGridRoot());
}

Quadtree* Layer::getQuadtree(int intersectionType) const
{
	if (intersectionType < 0 || intersectionType >= kTrees)
		return nullptr;
	return trees[intersectionType].get();
}

bool Layer::addElement(Element* e)
{
	Quadtree* tree = getQuadtree(e->getIntersectionType());
	if (!tree)
		return false;
	tree->addElement(e);
	return true;
}

bool Layer::removeElement(Element* e, std::list<Quadtree*>& touched, int attempt)
{
	for (auto& tree : trees)
		if (tree->removeElement(e, touched, attempt))
			return true;
	return false;
}

void Layer::removeDeleteMes(int x1, int y1, int x2, int y2, std::list<Quadtree*>& touched)
{
	for (auto& tree : trees)
		tree->removeDeleteMes(x1, y1, x2, y2, touched);
}

int Layer::getNumElements()
{
	int n = 0;
	for (auto& tree : trees)
		n += tree->getNumElements();
	return n;
}

void Layer::getUnsortedElements(int x1, int y1, int x2, int y2, std::vector<Element*>& out)
{
	for (auto& tree : trees)
		tree->getUnsortedElements(x1, y1, x2, y2, out);
}

void Layer::getSortedElements(int x1, int y1, int x2, int y2, std::vector<Element*>& out)
{
	getUnsortedElements(x1, y1, x2, y2, out);
	std::sort(out.begin(), out.end(), ElementVisualCmp);
}

void Layer::draw(int x1, int y1, int x2, int y2)
{
	if (!sortedDraw) {
		for (auto& tree : trees)
			tree->drawUnsorted(x1, y1, x2, y2);
		tileGrid->drawUnsorted(x1, y1, x2, y2);
		return;
	}
	std::vector<Element*> sorted;
	getSortedElements(x1, y1, x2, y2, sorted);
	for (Element* e : sorted)
		if (!e->isDrawnElsewhere())
			e->draw(window);
}

void Layer::drawGrid(int x1, int y1, int x2, int y2)
{
	for (auto& tree : trees)
		tree->drawGrid(x1, y1, x2, y2);
}

void Layer::getElementsAt(OvGUI::Vector2d p, double r, bool withinRadiusOnly,
	std::vector<Element*>& out)
{
	for (auto& tree : trees)
		tree->getElementsAt(p, r, withinRadiusOnly, out);
}

void Layer::getElementsWithPointInInnerMouseOver(OvGUI::Vector2d& p, std::list<Element*>& out)
{
	for (auto& tree : trees)
		tree->getElementsWithPointInInnerMouseOver(p, out);
}

void Layer::getElementsWithPointInOuterMouseOver(OvGUI::Vector2d& p, std::list<Element*>& out)
{
	for (auto& tree : trees)
		tree->getElementsWithPointInOuterMouseOver(p, out);
}

int Layer::getTileSoundTypeUnder(int x, int y)
{
	if (int const type = tileGrid->getTileSoundTypeUnder(x, y))
		return type;
	return trees[kIntersectNone]->getTileSoundTypeUnder(x, y);
}

void Layer::getIntersections(int x1, int y1, int x2, int y2, std::list<IntersectedElements*>& out)
{
	Quadtree* moving = trees[kIntersectMoving].get();
	moving->getIntersections(x1, y1, x2, y2, out);
	moving->getIntersections(trees[kIntersectStatic].get(), x1, y1, x2, y2, out);
}

void Layer::getIntersections(Layer* other, int x1, int y1, int x2, int y2,
	std::list<IntersectedElements*>& out)
{
	Quadtree* moving = trees[kIntersectMoving].get();
	Quadtree* otherMoving = other->trees[kIntersectMoving].get();
	moving->getIntersections(otherMoving, x1, y1, x2, y2, out);
	moving->getIntersections(other->trees[kIntersectStatic].get(), x1, y1, x2, y2, out);
	otherMoving->getIntersections(trees[kIntersectStatic].get(), x1, y1, x2, y2, out);
}

bool Layer::intersects(OvGUI::ConvexPolygon* poly, double minX, double maxX, double minY,
	double maxY, bool testStatic, bool testMoving, Element* exclude)
{
	if (testStatic && trees[kIntersectStatic]->intersects(poly, minX, maxX, minY, maxY, exclude))
		return true;
	return testMoving
		&& trees[kIntersectMoving]->intersects(poly, minX, maxX, minY, maxY, exclude);
}

bool Layer::intersectsLine(double x1, double y1, double x2, double y2, double minX, double minY,
	double maxX, double maxY, bool includeSeeThrough, std::list<Element*>& ignore)
{
	if (intersectsLineStatic(x1, y1, x2, y2, minX, minY, maxX, maxY, includeSeeThrough, ignore))
		return true;
	return trees[kIntersectMoving]->intersectsLine(x1, y1, x2, y2, SaturateToInt32(minX),
		SaturateToInt32(minY), SaturateToInt32(maxX), SaturateToInt32(maxY), includeSeeThrough,
		ignore);
}

bool Layer::intersectsLineStatic(double x1, double y1, double x2, double y2, double minX,
	double minY, double maxX, double maxY, bool includeSeeThrough, std::list<Element*>& ignore)
{
	return trees[kIntersectStatic]->intersectsLine(x1, y1, x2, y2, SaturateToInt32(minX),
		SaturateToInt32(minY), SaturateToInt32(maxX), SaturateToInt32(maxY), includeSeeThrough,
		ignore);
}

// ---- the level files (records filled in by the level file work) ----

void Layer::readXML(OvGUI::XmlElement&, Level*) {}

void Layer::writeXML(OvGUI::XmlElement&) {}

bool Layer::readBinary(bool, OvGUI::BinaryFile&, int, Level*) { return false; }

void Layer::writeBinary(OvGUI::BinaryFile&, int) {}
