/*
 * Builds a small level scene and keeps it moving: letters become ground cells in a tile grid,
 * while crates, towers and wandering discs are filed in a quadtree. While the page is visible,
 * each update advances the animated tiles and the page's clock, then puts the discs where that
 * time says. Drawing takes the page's sprite space as the view and goes from the ground through
 * the quadtree's outlines to the depth-sorted elements, with the caption and child windows last.
 */
#include "game/screens/demotilespage.h"

#include "game/levels/element.h"
#include "game/levels/quadtree.h"
#include "game/levels/supertileelement.h"
#include "game/levels/tileelement.h"
#include "game/levels/tileelementdefs.h"
#include "game/levels/tilegridnode.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/timer.h"

#include <algorithm>
#include <cmath>

namespace {

// The ground: one letter per 40 x 40 cell, rows from the top; the first cell is centred on
// (kGroundLeft + 20, kGroundTop + 20).
constexpr int kGroundLeft = 40;
constexpr int kGroundTop = 80;
char const* const kGround[] = {
	"gggfggggggggfgggcccc",
	"gwwwggfgggggggggcccc",
	"gwwwwgggggfgggggcccc",
	"ggwwggggggggggggcccc",
	"TTTTTTTTTTTTTTTTcccc",
	"pppppppppppppppppppp",
	"BBBBBBBBBBBBBBBBcccc",
	"ggggfgggggggfgggcccc",
	"gggggggfggggggggcccc",
	"gfggggggggggggfgcccc",
};

char const* groundDef(char c)
{
	switch (c) {
	case 'g': return "grass";
	case 'f': return "grass_flowers";
	case 'w': return "water";
	case 'T': return "path_top";
	case 'p': return "path";
	case 'B': return "path_bottom";
	case 'c': return "cobbles";
	default: return "";
	}
}

struct Placement {
	char const* def;
	int x, y;
	int height;
};

// Crates on the ground, towers raised above their foot.
Placement const kSuperTiles[] = {
	{"crate", 340, 140, 0}, {"crate", 380, 140, 0}, {"crate", 340, 180, 0},
	{"tower", 220, 420, 20}, {"tower", 540, 420, 20}, {"tower", 700, 180, 20},
};

// A disc that wanders along a fixed figure over the page, filed in the page's quadtree.
class Wanderer : public Element {
public:
	Wanderer(double cx, double cy, double rx, double ry, double speed, double phase, float r,
	         float g, float b)
		: cx(cx), cy(cy), rx(rx), ry(ry), speed(speed), phase(phase), r(r), g(g), b(b)
	{
		// Gives the disc its starting place before the tree receives it. The quadtree pointer is
		// still null during this call.
		moveTo(0.0);
	}

	// Its place at time t: an ellipse run at its own speed, bobbing a little.
	void moveTo(double t)
	{
		// The place is worked out from the time alone, not added up step by step, so uneven frames
		// cause no drift. The first disc at time 0 has a = 0 and stands at (400 + 300, 300) =
		// (700, 300).
		double const a = phase + speed * t;
		pos = OvGUI::Vector2d(cx + rx * std::cos(a), cy + ry * std::sin(a) + 6 * std::sin(3 * a));
		// The tree files elements by place, so each change of pos has to be followed by this call.
		putInRightQuad();
	}

	OvGUI::Vector2d getPos() override { return pos; }
	void setPos(OvGUI::Vector2d p) override
	{
		// Holds only until the next moveTo, which works out the place afresh.
		pos = p;
		putInRightQuad();
	}
	OvGUI::Vector2d getVel() override { return OvGUI::Vector2d(0, 0); }
	double getAngle() override { return 0; }
	double getWidth() override { return 2 * kRadius; }
	double getHeight() override { return 2 * kRadius; }
	// The centre is cut to a whole pixel before the radius is applied: x = 99.7 gives an extent
	// from 87 to 111.
	int getExtentX1() override { return int(pos.x) - kRadius; }
	int getExtentX2() override { return int(pos.x) + kRadius; }
	int getExtentY1() override { return int(pos.y) - kRadius; }
	int getExtentY2() override { return int(pos.y) + kRadius; }
	double getBiggerDim() override { return 2 * kRadius; }
	int getElementType() override { return kElementEntity; }
	int getIntersectionType() override { return kIntersectMoving; }
	// The discs take no part in collisions: they list no hits, do not react and offer no polygons.
	void intersectAndAddToList(Element*, std::list<IntersectedElements*>&) override {}
	void doReaction(Element*, OvGUI::Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return nullptr; }
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }
	double getDiameter() override { return 2 * kRadius; }
	double getRadius() override { return kRadius; }
	bool getDeleteMe() override { return false; }
	// Sorted by its foot.
	double getDrawPointY() override { return pos.y + kRadius; }
	void update() override {}
	void draw(OvGUI::Window* w) override
	{
		OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
		shapes->drawFillCircleSprite(w, int(pos.x), int(pos.y), kRadius, 0.1, 0.08, 0.05, 0.6);
		// Two pixels smaller than the dark disc beneath, which leaves that one showing as a rim.
		shapes->drawFillCircleSprite(w, int(pos.x), int(pos.y), kRadius - 2, r, g, b, 1.0);
	}

private:
	static constexpr int kRadius = 12;
	double cx, cy, rx, ry, speed, phase;
	float r, g, b;
	OvGUI::Vector2d pos{0, 0};
	// The node the disc is filed in, set through setQuadtree; the disc does not own it.
	Quadtree* quadtree = nullptr;
};

struct WandererSpec {
	double cx, cy, rx, ry, speed, phase;
	float r, g, b;
};

// The second disc's negative speed sends it round the opposite way to the others.
WandererSpec const kWanderers[] = {
	{400, 300, 300, 150, 0.9, 0.0, 0.85f, 0.25f, 0.2f},
	{400, 320, 200, 200, -0.7, 1.5, 0.95f, 0.85f, 0.3f},
	{300, 280, 120, 90, 1.3, 3.0, 0.3f, 0.55f, 0.95f},
	{560, 380, 160, 60, 1.1, 4.2, 0.9f, 0.9f, 0.9f},
};

} // namespace

DemoTilesPage::DemoTilesPage()
{
	setName("demotiles");
	setUseVirtCoordPos(true, true);
	setUseVirtCoordDim(true, true);
	setVirtSize(1, 1);
	// Sprite space = page pixels.
	setSpriteLeft(0);
	setSpriteTop(0);

	grid = std::make_unique<TileGridNode>(this, nullptr, TileGridNode::kRootSize,
	                                      TileGridNode::kRootCorner, TileGridNode::kRootCorner);
	tree = std::make_unique<Quadtree>(this, nullptr, Quadtree::kRootSide, Quadtree::kRootCorner,
	                                  Quadtree::kRootCorner);

	// A definition the demo data lacks is left out.
	TileElementDefs* defs = TileElementDefs::instance();
	int row = 0;
	for (char const* line : kGround) {
		for (int column = 0; line[column]; ++column) {
			TileElementDef* def = defs->get(groundDef(line[column]));
			if (!def)
				continue;
			TileElement tile(def);
			// Places the tile by its centre: row 5, the path, at column 0 gives (40 + 20, 80 + 200
			// + 20) = (60, 300).
			tile.setPos(OvGUI::Vector2d(kGroundLeft + 40 * column + 20, kGroundTop + 40 * row + 20));
			// The grid is given only aligned, non-colliding tiles that lie inside it. Others are
			// dropped, so gridTiles can be lower than the number of letters.
			if (!tile.isGridAligned40by40NoCollide() || !grid->contains(&tile))
				continue;
			grid->addElement(&tile);
			++gridTiles;
		}
		++row;
	}

	for (Placement const& p : kSuperTiles) {
		TileElementDef* def = defs->get(p.def);
		if (!def)
			continue;
		auto* tile = new SuperTileElement(def);
		// Place and height are set before addElement, so the tree receives the tile where it is to
		// stand.
		tile->setPos(OvGUI::Vector2d(p.x, p.y));
		tile->setHeightInLevel(p.height);
		tree->addElement(tile); // the tree owns it from here
		++superTiles;
	}
	for (WandererSpec const& s : kWanderers) {
		tree->addElement(new Wanderer(s.cx, s.cy, s.rx, s.ry, s.speed, s.phase, s.r, s.g, s.b));
		++movers;
	}
}

// Defined here because the header only declares the grid and tree types, and their unique_ptr
// members need the full types to delete them.
DemoTilesPage::~DemoTilesPage() = default;

void DemoTilesPage::updateSelf()
{
	OvGUI::Window::updateSelf();
	// The page's sprite space follows the page.
	updateSpriteLeftTop();
	// A hidden page stops its clock, so the discs go on from where they were when it is shown
	// again.
	if (!isVisible())
		return;
	// The animated tiles share one clock: the table advances them once a frame.
	TileElementDefs::instance()->update();
	time += OvGUI::Timer::instance()->getDeltaT();
	std::vector<Element*> all;
	// The root's corner and its negative span the whole root square, so discs outside the view are
	// moved too.
	tree->getUnsortedElements(Quadtree::kRootCorner, Quadtree::kRootCorner,
	                          -Quadtree::kRootCorner, -Quadtree::kRootCorner, all);
	// Moving a disc can refile it in another node, so the loop walks the collected list and not
	// the tree itself. The cast passes over the super tiles.
	for (Element* e : all)
		if (auto* w = dynamic_cast<Wanderer*>(e))
			w->moveTo(time);
}

void DemoTilesPage::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	// The view in level units: one unit per page pixel.
	int const x1 = getSpriteLeft(), y1 = getSpriteTop();
	int const x2 = x1 + getPixWidth(), y2 = y1 + getPixHeight();
	grid->drawUnsorted(x1, y1, x2, y2);
	tree->drawGrid(x1, y1, x2, y2);

	std::vector<Element*> shown;
	tree->getUnsortedElements(x1, y1, x2, y2, shown);
	// Stable, so elements that compare as equal keep the order in which the tree gave them.
	std::stable_sort(shown.begin(), shown.end(), ElementVisualCmp);
	for (Element* e : shown)
		e->draw(this);

	OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(0);
	font->setColour(0.24, 0.15, 0.06, getOpacity());
	font->drawStringFromLeft("Tiles: a tile grid, super tiles and wandering discs over the quadtree",
	                 getLeft() + 40, getTop() + 30);
	OvGUI::Window::draw();
}
