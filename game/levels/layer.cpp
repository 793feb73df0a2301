#include "game/levels/layer.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "base/saturate.h"
#include "game/levels/element.h"
#include "game/levels/entity.h"
#include "game/levels/entitydefs.h"
#include "game/levels/level.h"
#include "game/levels/levelrecords.h"
#include "game/levels/quadtree.h"
#include "game/levels/sessionview.h"
#include "game/levels/supertileelement.h"
#include "game/levels/tileelement.h"
#include "game/levels/tileelementdef.h"
#include "game/levels/tileelementdefs.h"
#include "game/levels/tilegridnode.h"
#include "game/levels/togglevisels.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/files/xmlelement.h"

Layer::Layer(OvGUI::Window* window, GameSession* game)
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

bool Layer::isInWorld(Element* e)
{
	OvGUI::Vector2d const p = e->getPos();
	// Written so that NaN is outside too.
	return std::fabs(p.x) <= kWorldReach && std::fabs(p.y) <= kWorldReach;
}

bool Layer::addElement(Element* e)
{
	Quadtree* tree = getQuadtree(e->getIntersectionType());
	if (!tree)
		return false;
	tree->addElement(e);
	return true;
}

bool Layer::holdsTree(Quadtree const* root) const
{
	for (auto const& tree : trees)
		if (root && tree.get() == root)
			return true;
	return false;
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
	draw(x1, y1, x2, y2, {});
}

void Layer::draw(int x1, int y1, int x2, int y2, std::vector<TileGridTree*> const& gridsAbove)
{
	if (!sortedDraw) {
		for (auto& tree : trees)
			tree->drawUnsorted(x1, y1, x2, y2);
		tileGrid->drawUnsortedBelow(x1, y1, x2, y2, gridsAbove);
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

// ---- the level files ----

namespace {

// The rectangle every element of a layer lies in, for gathering what the files hold.
constexpr int kWholeLayer = 10000000;
// The rectangle the editor dissolves the grid over (the grid spans -40960..40960).
constexpr int kDissolveReach = 1000000;

// The smallest records the binary file can hold, so that a count read from the file is
// checked against the bytes left before anything is made (an empty string takes 5 bytes).
constexpr int32_t kStringMin = 5;
// Definition name, x, y, height, see-through, override colour, r, g, b, a, group name.
constexpr int32_t kSuperTileMin = kStringMin + 4 * 3 + 4 * 2 + 4 * 4 + kStringMin;
// Table index, x, y.
constexpr int32_t kFreeTileMin = 4 * 3;

// A count read from f that fits the bytes left at minBytes per record; false (and the file
// marked damaged) otherwise.
bool ReadCount(OvGUI::BinaryFile& f, int32_t minBytes, int32_t& count)
{
	count = f.readInt();
	return !f.isDamaged() && f.countFits(count, minBytes);
}

} // namespace

ToggleVisElsManager* Layer::getVisibilityGroups() const
{
	if (!game)
		return nullptr;
	SessionView* view = SessionView::get();
	return view ? view->getToggleVisElsManager(game) : nullptr;
}

void Layer::getAllElements(std::vector<Element*>& out)
{
	getUnsortedElements(-kWholeLayer, -kWholeLayer, kWholeLayer, kWholeLayer, out);
}

bool Layer::addReadElement(Element* e)
{
	if (isInWorld(e))
		return addElement(e);
	TDbgFileReport::Note("layer %s: an element placed outside the world is skipped",
		name.c_str());
	return false;
}

bool Layer::addReadElement(Element* e, OvGUI::BinaryFile& f)
{
	if (isInWorld(e))
		return addElement(e);
	f.countFits(-1, 1); // marks the file damaged: the next check stops the reading
	return false;
}

void Layer::readXML(OvGUI::XmlElement& el, Level* level)
{
	el.queryStringAttribute("name", name);
	el.queryBoolAttribute("sorteddraw", sortedDraw);

	el.resetIterateChildren();
	for (OvGUI::XmlElement child = el.iterateChildren(); child.isValid();
		child = el.iterateChildren()) {
		str const kind = child.getName();
		if (kind == str("entity")) {
			str defName;
			child.queryStringAttribute("entitydef", defName);
			EntityDef* def = EntityDefs::instance()->getEntityDef(defName);
			if (!def)
				continue;
			auto entity = std::make_unique<Entity>(def, window);
			entity->readXML(child);
			if (addReadElement(entity.get()))
				entity.release();
		} else if (LevelRecords::LayerChild const* other = LevelRecords::findLayerChild(kind)) {
			// Doors and chairs: their own folders read them.
			other->read(child, *this, level);
		} else if (kind != str("supertile") && kind != str("clickobject") &&
		           kind != str("wavemaker")) {
			// Super tiles, click objects and wave makers live in the binary file: such a
			// child is passed over without a word. Any other child is not ours.
			WriteDbg("Layer %s: a child \"%s\" of no known kind is skipped", name.c_str(),
				kind.c_str());
		}
	}
}

void Layer::writeXML(OvGUI::XmlElement& el)
{
	el.setAttribute("name", name);
	el.setBoolAttribute("sorteddraw", sortedDraw);

	std::vector<Element*> all;
	getAllElements(all);
	for (Element* e : all) {
		str kindName;
		if (e->getElementType() == kElementEntity) {
			if (auto* entity = dynamic_cast<Entity*>(e)) {
				OvGUI::XmlElement child("entity");
				entity->writeXML(child);
				el.insertEndChild(child);
			}
		} else if (LevelRecords::LayerChild const* kind =
					   LevelRecords::findLayerChildOfType(e->getElementType(), kindName)) {
			OvGUI::XmlElement child(kindName);
			if (kind->write(*e, child))
				el.insertEndChild(child);
		}
	}
}

bool Layer::readBinary(bool editorMode, OvGUI::BinaryFile& f, int version, Level* level)
{
	ToggleVisElsManager* groups = getVisibilityGroups();
	TileElementDefs* tileDefs = TileElementDefs::instance();
	int32_t count = 0;

	// Super tiles: a record whose definition is unknown is read to its end and dropped.
	if (!ReadCount(f, kSuperTileMin, count))
		return false;
	// A name the tile definitions do not hold (a definition since removed, or a damaged
	// byte) leaves its tiles out, told in the level's line.
	auto knownDef = [&](str const& defName) {
		TileElementDef* def = tileDefs->get(defName);
		if (!def && !f.isDamaged())
			TDbgFileReport::Note("layer %s: the tile definition \"%s\" is unknown; its tiles "
				"are left out", name.c_str(), defName.c_str());
		return def;
	};
	for (int32_t i = 0; i < count; ++i) {
		TileElementDef* def = knownDef(f.readString());
		auto superTile = std::make_unique<SuperTileElement>(def);
		superTile->readBinary(f, version);
		if (f.isDamaged())
			return false;
		if (!def || !addReadElement(superTile.get(), f))
			continue;
		SuperTileElement* filed = superTile.release();
		if (groups && filed->getToggleVis().length() != 0)
			groups->addSuperTile(filed, level);
	}

	// Wave makers, then click objects: the folders that own them read their records.
	for (char const* section : {LevelRecords::kWaveMakers, LevelRecords::kClickObjects}) {
		count = f.readInt();
		if (f.isDamaged())
			return false;
		LevelRecords::LayerSection const* kind = LevelRecords::findLayerSection(section);
		if (!kind && count != 0) {
			WriteDbgWarning("Layer %s: records of the unregistered kind \"%s\" cannot be read",
				name.c_str(), section);
			f.countFits(-1, 1); // marks the file damaged
			return false;
		}
		if (kind && (!kind->read(f, version, count, *this, level) || f.isDamaged()))
			return false;
	}

	// The tile-definition table; entry 0 is no definition, and so is an unknown name.
	int32_t tableSize = f.readInt();
	if (f.isDamaged() || tableSize < 1 || !f.countFits(tableSize - 1, kStringMin)) {
		f.countFits(-1, 1); // marks the file damaged
		return false;
	}
	std::vector<TileElementDef*> table;
	table.reserve(static_cast<size_t>(tableSize));
	table.push_back(nullptr);
	for (int32_t i = 1; i < tableSize; ++i)
		table.push_back(knownDef(f.readString()));
	if (f.isDamaged())
		return false;

	// Free tiles: one whose entry has no definition (or lies outside the table) is dropped.
	if (!ReadCount(f, kFreeTileMin, count))
		return false;
	for (int32_t i = 0; i < count; ++i) {
		int32_t const index = f.readInt();
		TileElementDef* def = index >= 0 && index < tableSize ? table[size_t(index)] : nullptr;
		if ((index < 0 || index >= tableSize) && !f.isDamaged())
			TDbgFileReport::Note("layer %s: a tile names entry %d of a table of %d; left out",
				name.c_str(), int(index), int(tableSize));
		auto tile = std::make_unique<TileElement>(def);
		tile->readBinary(f, version);
		if (f.isDamaged())
			return false;
		if (def && addReadElement(tile.get(), f))
			tile.release();
	}

	// The grid: the root's own tag (always a node), then its children. The grid nests only
	// as deep as its fixed node sizes allow, so a record cannot recurse without end.
	f.readInt();
	if (f.isDamaged())
		return false;
	tileGrid->readBinary(table, f, version);
	if (f.isDamaged())
		return false;

	if (editorMode) {
		// The editor works on tile elements: the grid gives its cells back as tiles.
		TileGridTree::Tiles tiles;
		tileGrid->getUnsortedElements(-kDissolveReach, -kDissolveReach, kDissolveReach,
			kDissolveReach, tiles);
		for (auto& tile : tiles)
			if (addElement(tile.get()))
				tile.release();
		tileGrid->clear();
	}
	return true;
}

void Layer::writeBinary(OvGUI::BinaryFile& f, int version)
{
	std::vector<Element*> all;
	getAllElements(all);
	std::vector<TileElement*> plainTiles;
	std::vector<SuperTileElement*> superTiles;
	for (Element* e : all) {
		switch (e->getElementType()) {
		case kElementTile:
			if (auto* tile = dynamic_cast<TileElement*>(e)) {
				if (tile->getTileType() == TileElement::kPlainTile)
					plainTiles.push_back(tile);
				else if (tile->getTileType() == TileElement::kSuperTile)
					if (auto* superTile = dynamic_cast<SuperTileElement*>(tile))
						superTiles.push_back(superTile);
			}
			break;
		default:
			break;
		}
	}

	// The grid's cells join the plain tiles as tile objects of our own.
	TileGridTree::Tiles handedOut;
	tileGrid->getUnsortedElements(-kWholeLayer, -kWholeLayer, kWholeLayer, kWholeLayer,
		handedOut);
	for (auto& tile : handedOut)
		plainTiles.push_back(tile.get());

	// The definition table in the order the plain tiles meet them; 0 is no definition.
	std::vector<TileElementDef*> table{nullptr};
	std::map<TileElementDef*, int> indices{{nullptr, 0}};
	for (TileElement* tile : plainTiles)
		if (indices.emplace(tile->getTileDef(), static_cast<int>(table.size())).second)
			table.push_back(tile->getTileDef());

	// Regrouping: the aligned plain tiles of an unsorted layer go into a scratch grid, which
	// gives back the tiles of areas too sparse to be worth a grid; they follow the free ones.
	// A tile outside the grid's square stays free, since the grid would not keep it.
	std::unique_ptr<TileGridNode> scratch(createTileGridRoot());
	std::vector<TileElement*> freeTiles;
	for (TileElement* tile : plainTiles) {
		if (!sortedDraw && tile->isGridAligned40by40NoCollide() && scratch->contains(tile))
			scratch->addElement(tile);
		else
			freeTiles.push_back(tile);
	}
	TileGridTree::Tiles sparse;
	scratch->removeUnoptimalGrids(sparse);
	for (auto& tile : sparse)
		freeTiles.push_back(tile.get());

	f.writeInt(static_cast<int32_t>(superTiles.size()));
	for (SuperTileElement* superTile : superTiles)
		superTile->writeBinary(f, version);
	for (char const* section : {LevelRecords::kWaveMakers, LevelRecords::kClickObjects}) {
		if (LevelRecords::LayerSection const* kind = LevelRecords::findLayerSection(section))
			kind->write(f, version, *this);
		else
			f.writeInt(0);
	}
	f.writeInt(static_cast<int32_t>(table.size()));
	for (size_t i = 1; i < table.size(); ++i)
		f.writeString(table[i]->getName());
	f.writeInt(static_cast<int32_t>(freeTiles.size()));
	for (TileElement* tile : freeTiles) {
		f.writeInt(indices[tile->getTileDef()]);
		tile->writeBinary(f, version);
	}
	scratch->writeBinary(indices, f, version);
	// The scratch grid and the tiles handed out (handedOut, sparse) go with this scope.
}
