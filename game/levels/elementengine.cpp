/*
 * Updates, draws, searches, loads and saves the elements of a level, held in a list of layers and
 * four extra quadtrees for path nodes, world-map positions, load positions and ambient sounds. A
 * frame's update moves the work rectangle to the view, updates what it gathers there, then records
 * collisions before any element reacts; now and then it first sweeps out elements that asked for
 * deletion. Removals report the nodes they touched so that empty ones can be pruned toward the
 * root. Loading needs readXML before readBinary, because the XML makes the layers that the binary
 * records fill. Path nodes and ambient sounds are stored through handlers looked up in
 * LevelRecords.
 */
#include "game/levels/elementengine.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "base/saturate.h"
#include "game/levels/debugoverlays.h"
#include "game/levels/element.h"
#include "game/levels/elementposition.h"
#include "game/levels/intersectedelements.h"
#include "game/levels/tilegridnode.h"
#include "game/levels/layer.h"
#include "game/levels/levelrecords.h"
#include "game/levels/loadpositionelement.h"
#include "game/levels/quadtree.h"
#include "game/levels/sessionview.h"
#include "game/levels/tileelementdefs.h"
#include "game/levels/worldmapposelement.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"
#include "toolkit/files/xmlelement.h"

namespace {

// Removal attempts, each searching one node side wider around the element's centre.
constexpr int kRemovalAttempts = 10;
// The footstep query looks at these layers, the top one first.
constexpr int kTopSoundLayer = 5;
// The session's footprint guide lies under this layer, the characters' one.
constexpr size_t kBreadcrumbLayer = 6;

// Both hooks are shared by every engine. While one is null, its step is left out.
ElementEngine::FrozenPiecesHook sFrozenPiecesHook = nullptr;
ElementEngine::RelinkNodesHook sRelinkNodesHook = nullptr;

// All four extra trees start as a parentless root over the same square, so the pruning code, which
// needs a parent, never removes them.
std::unique_ptr<Quadtree> NewTree(OvGUI::Window* window)
{
	return std::make_unique<Quadtree>(window, nullptr, Quadtree::kRootSide,
		Quadtree::kRootCorner, Quadtree::kRootCorner);
}

// A copy of a polygon placed at a point: the copy and the element it is bound to live as long
// as the probe. The box is min x, max x, min y, max y.
struct Probe {
	// Works on a copy, so the caller's polygon keeps its own binding and shape. The position is
	// set and the sweep applied before the recompute, because the extents read last must describe
	// the placed, swept shape.
	Probe(OvGUI::ConvexPolygon const& source, OvGUI::Vector2d at, OvGUI::Vector2d sweep)
		: poly(source)
	{
		place.setPos(at);
		poly.setElement(&place);
		if (sweep.x != 0 || sweep.y != 0)
			poly.sweepPoly(sweep);
		poly.forceAbsRecompute();
		poly.getExtents(minX, maxX, minY, maxY);
	}

	// Declared before poly, so it is destroyed after the polygon that points to it.
	ElementPosition place;
	OvGUI::ConvexPolygon poly;
	double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

} // namespace

// The extra trees exist from here until the destructor, which is why they are used without null
// tests. Layers are added later, by addLayer or readXML.
ElementEngine::ElementEngine(OvGUI::Window* window, GameSession* game)
	: window(window), game(game), nodeTree(NewTree(window)), worldMapTree(NewTree(window)),
	  loadPositionTree(NewTree(window)), ambientSoundTree(NewTree(window))
{
}

ElementEngine::~ElementEngine()
{
	// The layers go first, from the lowest up, then the extra trees. While this runs the vector
	// keeps its length, and getLayer answers null for a layer already gone.
	for (auto& layer : layers)
		layer.reset();
	layers.clear();
	nodeTree.reset();
	worldMapTree.reset();
	loadPositionTree.reset();
	ambientSoundTree.reset();
}

void ElementEngine::setFrozenPiecesHook(FrozenPiecesHook hook)
{
	sFrozenPiecesHook = hook;
}

// The engine owns the layer. The returned pointer stays good when more layers are added, since the
// vector moves only the owning pointers. The new layer's index is the previous layer count.
Layer* ElementEngine::addLayer()
{
	layers.push_back(std::make_unique<Layer>(window, game));
	return layers.back().get();
}

Layer* ElementEngine::getLayer(int index) const
{
	// The negative test must come before the cast, which would turn -1 into a huge index.
	if (index < 0 || index >= getNumLayers())
		return nullptr;
	return layers[static_cast<size_t>(index)].get();
}

// The operation's name goes into the warning, so the log shows which call had the bad index.
bool ElementEngine::layerIndexValid(int index, char const* operation) const
{
	if (getLayer(index))
		return true;
	WriteDbgWarningOnce("ElementEngine::%s: no layer %d (the level has %d)", operation, index,
		getNumLayers());
	return false;
}

// ---- the frame ----

void ElementEngine::update(bool frozen)
{
	// The timer restarts from 0 and drops any excess, so one very long frame causes one sweep, not
	// several to catch up.
	deleteTimer += OvGUI::Timer::instance()->getDeltaT();
	if (kDeleteInterval <= deleteTimer) {
		deleteTimer = 0;
		sweepDeleteMes();
	}

	updateWorkRectangle();

	TileElementDefs::instance()->update();

	// These are plain pointers, used until the loop ends. An element that wants to go must say so
	// through getDeleteMe and wait for a sweep; destroying it during an update would leave a
	// dangling entry here.
	std::vector<Element*> gathered;
	for (auto& layer : layers)
		layer->getUnsortedElements(workX1, workY1, workX2, workY2, gathered);

	// The gathered list stays as it is: an element that moves or re-files itself during its
	// update is still updated exactly once.
	for (Element* e : gathered) {
		// Tested before the freeze, so an element run by someone else gets neither update nor the
		// frozen hook here.
		if (e->isUpdatedElsewhere())
			continue;
		if (!frozen || e->ignoreFreeze()) {
			e->update();
			continue;
		}
		// While frozen, characters and vehicles are still passed to the hook, if one is set; other
		// kinds are skipped for this frame.
		int const type = e->getElementType();
		if ((type == kElementCharacter || type == kElementVehicle) && sFrozenPiecesHook)
			sFrozenPiecesHook(e);
	}

	// Each layer is tested against itself and then only against higher ones, so no pair of layers
	// comes up twice. Three layers give 0-0, 0-1, 0-2, 1-1, 1-2 and 2-2.
	std::list<IntersectedElements*> records;
	for (size_t i = 0; i < layers.size(); ++i) {
		layers[i]->getIntersections(workX1, workY1, workX2, workY2, records);
		for (size_t j = i + 1; j < layers.size(); ++j)
			layers[i]->getIntersections(layers[j].get(), workX1, workY1, workX2, workY2, records);
	}
	// Every record is tested before any reaction runs; each is destroyed once it has run.
	while (!records.empty()) {
		// The unique_ptr takes the record over before it leaves the list, so it is freed at the
		// end of each turn. The two elements in it are not owned and must outlive all the
		// reactions.
		std::unique_ptr<IntersectedElements> record(records.front());
		records.pop_front();
		record->first->doReaction(record->second, record->push);
	}
}

void ElementEngine::sweepDeleteMes()
{
	// Still the previous frame's rectangle: it is recomputed after the sweep.
	std::list<Quadtree*> touched;
	// The layers share one list of touched nodes, pruned once after the last of them. An element
	// that asked to go while outside the rectangle may have to wait until a later sweep's
	// rectangle reaches it.
	for (auto& layer : layers)
		layer->removeDeleteMes(workX1, workY1, workX2, workY2, touched);
	removeEmptyQuadtrees(touched);
}

void ElementEngine::updateWorkRectangle()
{
	// Without a window the rectangle is centred on (0, 0), so updating still works.
	int cx = 0, cy = 0;
	if (window) {
		// The sum is taken in double because two large ints could overflow. Edges 100 and 900 give
		// the centre 500.
		cx = SaturateToInt32((double(window->getSpriteLeft()) + window->getSpriteRight()) * 0.5);
		cy = SaturateToInt32((double(window->getSpriteTop()) + window->getSpriteBottom()) * 0.5);
	}
	// Level coordinates stay far inside the int range; the clamp only keeps a wild view from
	// overflowing.
	cx = std::clamp(cx, -1000000000, 1000000000);
	cy = std::clamp(cy, -1000000000, 1000000000);
	workX1 = cx - kWorkHalfWidth;
	workY1 = cy - kWorkHalfHeight;
	workX2 = cx + kWorkHalfWidth;
	workY2 = cy + kWorkHalfHeight;
}

// ---- drawing ----

void ElementEngine::draw(std::vector<bool>& visible)
{
	if (!window)
		return;
	int const x1 = window->getSpriteLeft();
	int const y1 = window->getSpriteTop();
	int const x2 = window->getSpriteRight();
	int const y2 = window->getSpriteBottom();
	// The tile grids drawn after each layer's, nearest first: a tile they hide is left out.
	std::vector<std::vector<TileGridTree*>> gridsAbove(layers.size());
	// Runs from the top layer down, each layer taking over the list of the one above and putting
	// that layer's grid in front. With three visible, unsorted layers that have tiles, layer 0
	// gets the grids of 1 and 2, layer 1 gets that of 2, and layer 2 gets none. Hidden and sorted
	// layers add nothing.
	for (size_t i = layers.size(); i-- > 1;) {
		gridsAbove[i - 1] = gridsAbove[i];
		if (i < visible.size() && visible[i] && !layers[i]->getSortedDraw() &&
		    !layers[i]->getTileGrid()->isEmpty())
			gridsAbove[i - 1].insert(gridsAbove[i - 1].begin(), layers[i]->getTileGrid());
	}
	for (size_t i = 0; i < layers.size(); ++i) {
		// In a session the breadcrumb trail is drawn under layer 6 (the characters' layer),
		// whether or not that layer shows; without a session there is no trail.
		if (i == kBreadcrumbLayer && game)
			if (SessionView* view = SessionView::get())
				view->drawBreadcrumbs(game);
		// A visible list shorter than the layers hides the rest instead of being read past its
		// end.
		if (i < visible.size() && visible[i])
			layers[i]->draw(x1, y1, x2, y2, gridsAbove[i]);
	}
	drawOverlays(visible);
}

void ElementEngine::draw()
{
	std::vector<bool> all(layers.size(), true);
	draw(all);
}

// Called after the layers, so the overlays lie on top of them. It uses window without a test and
// relies on draw having returned early when there is none.
void ElementEngine::drawOverlays(std::vector<bool>& visible)
{
	DebugOverlays* overlays = DebugOverlays::instance();
	int const x1 = window->getSpriteLeft();
	int const y1 = window->getSpriteTop();
	int const x2 = window->getSpriteRight();
	int const y2 = window->getSpriteBottom();
	if (overlays->getShowPathfinding())
		nodeTree->drawUnsorted(x1, y1, x2, y2);
	if (overlays->getShowWorldMapPos())
		worldMapTree->drawUnsorted(x1, y1, x2, y2);
	if (overlays->getShowLoadPosition())
		loadPositionTree->drawUnsorted(x1, y1, x2, y2);
	if (overlays->getShowAmbientSound())
		ambientSoundTree->drawUnsorted(x1, y1, x2, y2);
	if (overlays->getShowGrid())
		for (size_t i = 0; i < layers.size(); ++i)
			if (i < visible.size() && visible[i])
				layers[i]->drawGrid(x1, y1, x2, y2);
}

// ---- filing ----

bool ElementEngine::addElement(Element* e, int layer)
{
	if (!e || !layerIndexValid(layer, "addElement"))
		return false;
	return layers[static_cast<size_t>(layer)]->addElement(e);
}

// Tries the element's own node first, then searches the layer. False means that every attempt
// failed to find it.
bool ElementEngine::removeElement(Element* e, int layer)
{
	if (!e || !layerIndexValid(layer, "removeElement"))
		return false;
	Layer* l = layers[static_cast<size_t>(layer)].get();
	// The element's own node first, when it belongs to this layer: one that moved without
	// being refiled is found there at once, however far it went. The widening search is
	// left for an element that no longer knows its node.
	Quadtree* own = e->getQuadtree();
	// The root check keeps an element filed in another layer or an extra tree from being taken out
	// through a call for this layer.
	if (own && l->holdsTree(own->getRoot()) && own->removeElementInThis(e)) {
		removeEmptyQuadtree(own);
		return true;
	}
	for (int attempt = 0; attempt < kRemovalAttempts; ++attempt) {
		// A fresh list for each attempt, pruned even when the attempt failed, so no node pointer
		// is carried into the next one.
		std::list<Quadtree*> touched;
		bool const removed = l->removeElement(e, touched, attempt);
		removeEmptyQuadtrees(touched);
		if (removed)
			return true;
	}
	return false;
}

int ElementEngine::getNumElements()
{
	int n = 0;
	for (auto& layer : layers)
		n += layer->getNumElements();
	return n;
}

// Climbs while nodes are empty, deleting each through its parent, and stops at the first node
// still in use or at the root. The caller's pointer may be dangling afterwards.
void ElementEngine::removeEmptyQuadtree(Quadtree* q)
{
	while (q && q->isEmpty() && q->getParent()) {
		Quadtree* parent = q->getParent();
		parent->deleteChild(q);
		q = parent;
	}
}

// For an element whose layer or tree the caller does not know. The node is read before the link is
// cleared, and pruned last because pruning may destroy it.
void ElementEngine::leaveQuadtree(Element* e)
{
	Quadtree* node = e->getQuadtree();
	if (!node)
		return;
	node->removeElementInThis(e);
	e->setQuadtree(nullptr);
	removeEmptyQuadtree(node);
}

// Empties the list while pruning. Suppose a child and its parent are both listed and both end up
// empty: the child goes first, then the climb reaches the parent and takes it off the list too
// before deleting it. Popping the back after that would discard an entry not yet looked at, which
// the flag prevents.
void ElementEngine::removeEmptyQuadtrees(std::list<Quadtree*>& touched)
{
	while (!touched.empty()) {
		Quadtree* n = touched.back();
		bool destroyedFirst = false;
		while (n->isEmpty() && n->getParent()) {
			Quadtree* parent = n->getParent();
			// Every mention goes before the node does, so no destroyed node is looked at again.
			touched.remove(n);
			parent->deleteChild(n);
			destroyedFirst = true;
			n = parent;
		}
		// A node that stays is done with; the ones it made empty have left the list already.
		if (!destroyedFirst)
			touched.pop_back();
	}
}

// ---- queries ----

bool ElementEngine::intersection(OvGUI::Vector2d pos, OvGUI::ConvexPolygon* poly)
{
	if (!poly)
		return false;
	// A zero sweep tests the polygon standing at pos. The search box comes from the placed copy,
	// not from the caller's polygon.
	Probe probe(*poly, pos, OvGUI::Vector2d(0, 0));
	for (auto& layer : layers)
		if (layer->intersects(&probe.poly, probe.minX, probe.maxX, probe.minY, probe.maxY, true,
				false, nullptr))
			return true;
	return false;
}

// Asks whether e would hit something if it stood at pos, without moving it. The first polygon of
// its outline is tested, and e goes along to the layers. An element without an outline hits
// nothing.
bool ElementEngine::intersectsWithAnything(OvGUI::Vector2d pos, Element* e)
{
	OvGUI::ConvexPolygons* polys = e ? e->getIntersectionPolys() : nullptr;
	if (!polys || polys->size() == 0)
		return false;
	Probe probe(*polys->getPolygons().front(), pos, OvGUI::Vector2d(0, 0));
	for (auto& layer : layers)
		if (layer->intersects(&probe.poly, probe.minX, probe.maxX, probe.minY, probe.maxY, true,
				true, e))
			return true;
	return false;
}

bool ElementEngine::clearPathBetween(OvGUI::Vector2d from, OvGUI::Vector2d to,
	OvGUI::ConvexPolygon* poly)
{
	// Nothing to move means nothing in the way, so a null polygon has a clear path.
	if (!poly)
		return true;
	// One polygon stretched over the whole way replaces stepping along it, so a thin obstacle
	// halfway cannot be skipped. From (10, 0) to (110, 0) the copy stands at (10, 0) and is swept
	// by (100, 0).
	Probe probe(*poly, from, to - from);
	for (auto& layer : layers)
		if (layer->intersects(&probe.poly, probe.minX, probe.maxX, probe.minY, probe.maxY, true,
				false, nullptr))
			return false;
	return true;
}

bool ElementEngine::clearPathBetween(OvGUI::Vector2d from, OvGUI::Vector2d to,
	OvGUI::ConvexPolygons* polys)
{
	if (!polys)
		return true;
	// Each polygon is swept on its own, and the first blocked one settles the answer.
	for (auto const& poly : polys->getPolygons())
		if (!clearPathBetween(from, to, poly.get()))
			return false;
	return true;
}

bool ElementEngine::intersectsLineWithAnything(double x1, double y1, double x2, double y2,
	bool includeSeeThrough, std::list<Element*>& ignore)
{
	// The line may run in either direction, while the search box needs its lower corner first:
	// (10, 5) to (2, 9) gives x 2..10 and y 5..9.
	double const minX = std::min(x1, x2), minY = std::min(y1, y2);
	double const maxX = std::max(x1, x2), maxY = std::max(y1, y2);
	for (auto& layer : layers)
		if (layer->intersectsLine(x1, y1, x2, y2, minX, minY, maxX, maxY, includeSeeThrough,
				ignore))
			return true;
	return false;
}

bool ElementEngine::intersectsLineWithStatic(double x1, double y1, double x2, double y2,
	bool includeSeeThrough)
{
	double const minX = std::min(x1, x2), minY = std::min(y1, y2);
	double const maxX = std::max(x1, x2), maxY = std::max(y1, y2);
	// The layer's query needs an ignore list; the empty one leaves nothing out.
	std::list<Element*> none;
	for (auto& layer : layers)
		if (layer->intersectsLineStatic(x1, y1, x2, y2, minX, minY, maxX, maxY,
				includeSeeThrough, none))
			return true;
	return false;
}

// Here which is either one of the named tree constants or a layer index. Any other value is
// reported and adds nothing to out.
void ElementEngine::getElementsAt(OvGUI::Vector2d p, int which, double r, bool withinRadiusOnly,
	std::vector<Element*>& out)
{
	switch (which) {
	case kNodeTree:
		nodeTree->getElementsAt(p, r, withinRadiusOnly, out);
		return;
	case kWorldMapTree:
		worldMapTree->getElementsAt(p, r, withinRadiusOnly, out);
		return;
	case kLoadPositionTree:
		loadPositionTree->getElementsAt(p, r, withinRadiusOnly, out);
		return;
	case kAmbientSoundTree:
		ambientSoundTree->getElementsAt(p, r, withinRadiusOnly, out);
		return;
	default:
		if (layerIndexValid(which, "getElementsAt"))
			layers[static_cast<size_t>(which)]->getElementsAt(p, r, withinRadiusOnly, out);
		return;
	}
}

// Appends to out without clearing it, the lowest layer's elements first.
void ElementEngine::getElementsAtAllLayers(OvGUI::Vector2d p, double r, bool withinRadiusOnly,
	std::vector<Element*>& out)
{
	for (auto& layer : layers)
		layer->getElementsAt(p, r, withinRadiusOnly, out);
}

void ElementEngine::getElementsWithPointInInnerMouseOver(OvGUI::Vector2d& p,
	std::list<Element*>& out)
{
	for (auto& layer : layers)
		layer->getElementsWithPointInInnerMouseOver(p, out);
}

void ElementEngine::getElementsWithPointInOuterMouseOver(OvGUI::Vector2d& p,
	std::list<Element*>& out)
{
	for (auto& layer : layers)
		layer->getElementsWithPointInOuterMouseOver(p, out);
}

// Searches downward, and the first layer with a non-zero type wins, so an upper tile hides the
// sound of those below. With four layers the search starts at index 3; with none the loop does not
// run and the answer is 0.
int ElementEngine::getTileSoundTypeUnder(OvGUI::Vector2d p)
{
	int const x = OvGUI::roundToInt(p.x);
	int const y = OvGUI::roundToInt(p.y);
	for (int i = std::min(kTopSoundLayer, getNumLayers() - 1); i >= 0; --i)
		if (int const type = layers[static_cast<size_t>(i)]->getTileSoundTypeUnder(x, y))
			return type;
	return 0;
}

// Null when the tree offers no candidate. Squared distances order the same way as real ones, and
// with <= the later of two equally near positions wins.
Element* ElementEngine::findClosestLoadPosition(OvGUI::Vector2d p, double r)
{
	std::vector<Element*> candidates;
	loadPositionTree->getElementsAt(p, r, false, candidates);
	Element* closest = nullptr;
	double best = 0;
	for (Element* e : candidates) {
		double const d = (e->getPos() - p).getRSquared();
		if (!closest || d <= best) {
			closest = e;
			best = d;
		}
	}
	return closest;
}

void ElementEngine::getWithinRadius(Quadtree* tree, OvGUI::Vector2d p, double r,
	std::vector<Element*>& out)
{
	tree->getElementsAt(p, r, true, out);
}

void ElementEngine::findClosestWorldMapPosElements(OvGUI::Vector2d p,
	std::vector<WorldMapPosElement*>& out, double r)
{
	appendWithinRadius(worldMapTree.get(), p, r, out);
}

// ---- path nodes ----

void ElementEngine::setRelinkNodesHook(RelinkNodesHook hook)
{
	sRelinkNodesHook = hook;
}

// Without a registered hook the links stay as they are.
void ElementEngine::relinkNodesInArea(double x1, double y1, double x2, double y2)
{
	if (sRelinkNodesHook)
		sRelinkNodesHook(*this, x1, y1, x2, y2);
}

// ---- the level files ----

namespace {

// The reach of the gathering of the extra trees for the files.
constexpr int kWholeLevel = 1000000;
// The smallest world-map position record: four ints.
constexpr int32_t kWorldMapPosMin = 4 * 4;

// The reach goes far beyond the level square of 32768 units each way, so the query covers the
// whole tree.
void GatherAll(Quadtree* tree, std::vector<Element*>& out)
{
	tree->getUnsortedElements(-kWholeLevel, -kWholeLevel, kWholeLevel, kWholeLevel, out);
}

} // namespace

// Adds a layer for each "layer" child in file order, which fixes the layer indexes, then reads the
// two marker lists. It appends, so an engine that already has layers keeps them.
void ElementEngine::readXML(OvGUI::XmlElement& el, Level* level)
{
	// The children are walked once for each kind of list, so the iteration is started again before
	// every walk.
	el.resetIterateChildren();
	for (OvGUI::XmlElement child = el.iterateChildren("layer"); child.isValid();
		child = el.iterateChildren("layer"))
		addLayer()->readXML(child, level);

	// A misplaced marker costs only itself here, whereas readBinary treats one as damage and
	// stops.
	auto fileRead = [](Element* e) {
		if (Layer::isInWorld(e))
			return true;
		TDbgFileReport::Note("a marker placed outside the world is skipped");
		return false;
	};
	el.resetIterateChildren();
	OvGUI::XmlElement loadPositions = el.iterateChildren("loadpositions");
	if (loadPositions.isValid()) {
		for (OvGUI::XmlElement child = loadPositions.iterateChildren(); child.isValid();
			child = loadPositions.iterateChildren()) {
			// The world check comes before release, so a rejected marker still belongs to the
			// unique_ptr and is destroyed at the end of the turn.
			auto position = std::make_unique<LoadPositionElement>();
			position->readXML(child);
			if (fileRead(position.get()))
				loadPositionTree->addElement(position.release());
		}
	}

	// The ambient sounds: the folder that owns them reads them.
	el.resetIterateChildren();
	OvGUI::XmlElement ambientSounds = el.iterateChildren(LevelRecords::kAmbientSounds);
	LevelRecords::MarkerList const* kind =
		LevelRecords::findMarkerList(LevelRecords::kAmbientSounds);
	if (ambientSounds.isValid()) {
		for (OvGUI::XmlElement child = ambientSounds.iterateChildren(); child.isValid();
			child = ambientSounds.iterateChildren()) {
			// Tested inside the loop so that an empty list passes silently; the break then gives
			// one message for the list instead of one per sound.
			if (!kind) {
				WriteDbg("ElementEngine: the %s list of no registered kind is skipped",
					LevelRecords::kAmbientSounds);
				break;
			}
			std::unique_ptr<Element> sound(kind->read(child));
			// The handler may return null for a record; such a record is skipped without a note.
			if (sound && fileRead(sound.get()))
				ambientSoundTree->addElement(sound.release());
		}
	}
}

void ElementEngine::writeXML(OvGUI::XmlElement& el)
{
	for (auto& layer : layers) {
		OvGUI::XmlElement child("layer");
		layer->writeXML(child);
		el.insertEndChild(child);
	}

	// Reused for the second list below, so it has to be cleared in between or the load positions
	// would be offered to the sound handler.
	std::vector<Element*> found;
	OvGUI::XmlElement loadPositions("loadpositions");
	GatherAll(loadPositionTree.get(), found);
	for (Element* e : found) {
		if (auto* position = dynamic_cast<LoadPositionElement*>(e)) {
			OvGUI::XmlElement child("loadposition");
			position->writeXML(child);
			loadPositions.insertEndChild(child);
		}
	}
	el.insertEndChild(loadPositions);

	found.clear();
	OvGUI::XmlElement ambientSounds(LevelRecords::kAmbientSounds);
	if (LevelRecords::MarkerList const* kind =
			LevelRecords::findMarkerList(LevelRecords::kAmbientSounds)) {
		GatherAll(ambientSoundTree.get(), found);
		for (Element* e : found) {
			OvGUI::XmlElement child(LevelRecords::kAmbientSounds);
			// An element its handler declines to write leaves no empty entry behind.
			if (kind->write(*e, child))
				ambientSounds.insertEndChild(child);
		}
	}
	el.insertEndChild(ambientSounds);
}

// The order is fixed: layer count, layers, world-map positions, path nodes. On false, whatever was
// read before the failure stays in the engine, which is then only partly loaded.
bool ElementEngine::readBinary(bool editorMode, OvGUI::BinaryFile& f, int version, Level* level)
{
	// The layers are those the XML file made; records for any other number of layers would
	// be read into the wrong layers, so such a file is damaged.
	int32_t const layerCount = f.readInt();
	if (f.isDamaged() || layerCount != getNumLayers()) {
		f.countFits(-1, 1); // marks the file damaged
		return false;
	}
	for (auto& layer : layers)
		if (!layer->readBinary(editorMode, f, version, level))
			return false;

	int32_t count = f.readInt();
	// Checks the count against the smallest record size before the loop, so a damaged count cannot
	// start a huge run of reads: 1000 records need at least 16000 bytes.
	if (f.isDamaged() || !f.countFits(count, kWorldMapPosMin))
		return false;
	for (int32_t i = 0; i < count; ++i) {
		auto position = std::make_unique<WorldMapPosElement>();
		position->readBinary(f, version);
		if (!Layer::isInWorld(position.get()))
			f.countFits(-1, 1); // marks the file damaged
		// This one test catches both a record cut short and the position rejected just above.
		if (f.isDamaged())
			return false;
		worldMapTree->addElement(position.release());
	}

	// The path nodes: the folder that owns them reads them.
	count = f.readInt();
	if (f.isDamaged())
		return false;
	LevelRecords::EngineSection const* nodes =
		LevelRecords::findEngineSection(LevelRecords::kPathNodes);
	// A count of 0 needs no handler, so a level without path nodes loads even when none is
	// registered.
	if (!nodes && count != 0) {
		WriteDbgWarning("ElementEngine: records of the unregistered kind \"%s\" cannot be read",
			LevelRecords::kPathNodes);
		f.countFits(-1, 1); // marks the file damaged
		return false;
	}
	if (nodes && !nodes->read(f, version, count, *nodeTree))
		return false;
	return true;
}

// Must keep step with readBinary: same sections, same order.
void ElementEngine::writeBinary(OvGUI::BinaryFile& f, int version)
{
	f.writeInt(getNumLayers());
	for (auto& layer : layers)
		layer->writeBinary(f, version);

	std::vector<Element*> found;
	GatherAll(worldMapTree.get(), found);
	// The count is written ahead of the records, so the positions are filtered into their own list
	// first. Counting the raw finds could promise more records than follow.
	std::vector<WorldMapPosElement*> positions;
	for (Element* e : found)
		if (auto* position = dynamic_cast<WorldMapPosElement*>(e))
			positions.push_back(position);
	f.writeInt(static_cast<int32_t>(positions.size()));
	for (WorldMapPosElement* position : positions)
		position->writeBinary(f, version);

	// The handler must write the node count itself, since readBinary takes that count from the
	// file before calling the reader. Without a handler the 0 fills the same place.
	if (LevelRecords::EngineSection const* nodes =
			LevelRecords::findEngineSection(LevelRecords::kPathNodes))
		nodes->write(f, version, *nodeTree);
	else
		f.writeInt(0);
}
