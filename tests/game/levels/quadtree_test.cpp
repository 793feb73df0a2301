// The loose quadtree: where elements are filed, how they are found again after moving, the
// delete sweep with the pruning of emptied nodes, which pairs the collision enumeration offers
// and to whom (small fixtures for the order, a brute-force pass over thousands of random
// elements for the sets), and the walking queries.
#include "testelement_testutil.h"

#include "game/levels/elementengine.h"
#include "game/levels/quadtree.h"
#include "game/levels/sessionview.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>

using lvtest::Journal;
using lvtest::NewTree;
using lvtest::TakeRecords;
using lvtest::TestElement;
using Pairs = std::vector<std::pair<int, int>>;

namespace {

// Counts q itself and, recursively, the children that exist, so a bare root gives 1. q must not be
// null; the null check is made before each descent.
int CountNodes(Quadtree const* q)
{
	int n = 1;
	for (int i = 0; i < 4; ++i)
		if (q->getChild(i))
			n += CountNodes(q->getChild(i));
	return n;
}

// Names a node by its side and upper left corner, for example "256@(0,0)". Null gives "nowhere",
// so an element without a node fails a comparison with readable text instead of crashing the test.
std::string Where(Quadtree const* q)
{
	if (!q)
		return "nowhere";
	return std::to_string(q->getSide()) + "@(" + std::to_string(q->getX1()) + ","
		+ std::to_string(q->getY1()) + ")";
}

// ---- filing ----

TEST(QuadtreeFiling, ElementGoesToTheDeepestNodeOnItsCentresPathThatFitsIt)
{
	struct Case {
		char const* what;
		int x1, y1, x2, y2;
		char const* node;
		bool contained;
	};
	// A node hands an element on to its child only while its side is more than twice the element's
	// bigger dimension. For 300 wide: 1024 > 600 goes on to the 512 node, 512 > 600 fails and the
	// element stays there. For 512 wide, 1024 > 1024 already fails. So below the root an element
	// is smaller than its node's side, and 256 is the smallest node whatever the size.
	Case const cases[] = {
		{"300 x 100 around (10, 10): 1024 is more than twice 300, 512 is not", -140, -40, 160,
			60, "512@(0,0)", true},
		{"100 x 100 around (10, 10)", -40, -40, 60, 60, "256@(0,0)", true},
		{"1 x 1: a 256 node never splits", 5, 5, 6, 6, "256@(0,0)", true},
		{"100 x 100 around (-10, -10)", -60, -60, 40, 40, "256@(-256,-256)", true},
		{"centre (300, 700)", 299, 699, 301, 701, "256@(256,512)", true},
		{"biggest dimension 40000 stays in the root", -20000, 0, 20000, 10, "65536@(-32768,-32768)",
			true},
		{"exactly half a node: 512 wide goes to the 1024 node", 0, 0, 512, 2, "1024@(0,0)", true},
		{"centre outside the square ends in an edge node", 39999, 0, 40001, 2, "256@(32512,0)",
			false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		std::unique_ptr<Quadtree> tree(NewTree());
		auto* e = new TestElement(1, c.x1, c.y1, c.x2, c.y2);
		tree->addElement(e);
		Quadtree* node = e->getQuadtree();
		EXPECT_EQ(Where(node), c.node);
		// Has to stop the test here, because the next checks go through the node pointer.
		ASSERT_TRUE(node);
		EXPECT_EQ(node->getElements().size(), 1u);
		EXPECT_EQ(node->elementContained(e), c.contained);
		EXPECT_EQ(tree->getNumElements(), 1);
	}
}

TEST(QuadtreeFiling, DestroyingATreeDestroysItsElementsLastFirst)
{
	// Declared outside the block, since the elements write to the journal while the tree is being
	// destroyed at the block's end.
	Journal j;
	{
		std::unique_ptr<Quadtree> tree(NewTree());
		for (int id = 1; id <= 3; ++id)
			tree->addElement(TestElement::square(id, 100, 100, 5, &j));
		tree->addElement(TestElement::square(4, 9000, 9000, 5, &j));
	}
	// Within the shared node the elements go from the back: 3, 2, 1. Element 4 lies in another
	// branch, which splits off below the 16384 node and is destroyed after the one at the origin.
	EXPECT_EQ(j.destroyed, (std::vector<int>{3, 2, 1, 4}));
}

// ---- removal ----

// An element filed in the 256 node at (0, 0), then moved without being filed again.
TEST(QuadtreeRemoval, WideningSearchFindsAnElementOnlyWithinAttemptNodeSidesOfItsNode)
{
	struct Case {
		char const* what;
		int centreX;
		int attempt;
		bool found;
	};
	// Attempt n widens the node's square by n sides each way and looks for the element's centre in
	// it. For 256@(0,0), attempt 1 covers -256 up to but not including 512, and attempt 2 covers
	// -512 up to 768. So 640 and -384, each 384 units (1.5 sides) beyond the nearest edge, need
	// attempt 2.
	Case const cases[] = {
		{"not moved", 128, 0, true},
		{"1.5 sides to the right, attempt 1", 640, 1, false},
		{"1.5 sides to the right, attempt 2", 640, 2, true},
		{"1.5 sides to the left, attempt 0", -384, 0, false},
		{"1.5 sides to the left, attempt 1", -384, 1, false},
		{"1.5 sides to the left, attempt 2", -384, 2, true},
		{"on the widened right edge (half-open)", 512, 1, false},
		{"just inside the widened right edge", 511, 1, true},
		{"on the widened left edge", -256, 1, true},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		std::unique_ptr<Quadtree> tree(NewTree());
		TestElement* e = TestElement::square(1, 128, 128, 4);
		tree->addElement(e);
		Quadtree* node = e->getQuadtree();
		ASSERT_EQ(Where(node), "256@(0,0)");
		// Only the box moves; the element stays in the list of its old node, which is the state
		// the search has to cope with.
		e->moveBy(c.centreX - 128, 0);
		std::list<Quadtree*> touched;
		EXPECT_EQ(tree->removeElement(e, touched, c.attempt), c.found);
		if (c.found) {
			EXPECT_EQ(touched, std::list<Quadtree*>{node});
			EXPECT_EQ(e->getQuadtree(), nullptr);
			EXPECT_EQ(tree->getNumElements(), 0);
			// A removed element belongs to the caller again. In the other branch the tree still
			// holds it and destroys it itself.
			delete e;
		} else {
			EXPECT_TRUE(touched.empty());
			EXPECT_EQ(e->getQuadtree(), node);
			EXPECT_EQ(tree->getNumElements(), 1);
		}
	}
}

// The widening search reaches nine node sides; an element that strayed further is still
// taken out through its own node.
TEST(QuadtreeRemoval, RemovalGoesThroughTheElementsOwnNodeWhateverItsPosition)
{
	std::unique_ptr<Quadtree> tree(NewTree());
	TestElement* e = TestElement::square(1, 128, 128, 4);
	TestElement* other = TestElement::square(2, 3000, 3000, 4);
	tree->addElement(e);
	tree->addElement(other);
	Quadtree* node = e->getQuadtree();
	// 20 sides put the centre at 5248, while attempt 9 reaches only to 256 + 9 * 256 = 2560. All
	// ten attempts therefore have to fail, and only the element's link to its node can lead to it.
	e->moveBy(20 * 256, 0);
	std::list<Quadtree*> touched;
	for (int attempt = 0; attempt < 10; ++attempt)
		ASSERT_FALSE(tree->removeElement(e, touched, attempt)) << attempt;
	ASSERT_TRUE(tree->removeFromTree(e, touched));
	EXPECT_EQ(touched, std::list<Quadtree*>{node});
	EXPECT_EQ(e->getQuadtree(), nullptr);
	EXPECT_EQ(tree->getNumElements(), 1);
	ElementEngine::removeEmptyQuadtrees(touched);
	// The sides halve from 65536 to 256, which makes nine nodes on a full path. Element 1 shared
	// the path down to the 4096 node; its own nodes below that are gone.
	EXPECT_EQ(CountNodes(tree.get()), 9); // the root and the eight nodes down to element 2
	delete e;
}

TEST(QuadtreeRemoval, LinkIntoAnotherTreeFallsBackToTheWideningSearch)
{
	std::unique_ptr<Quadtree> tree(NewTree());
	std::unique_ptr<Quadtree> otherTree(NewTree());
	TestElement* e = TestElement::square(1, 128, 128, 4);
	tree->addElement(e);
	Quadtree* node = e->getQuadtree();
	// A stray link into the other tree: the other tree does not hold e and must not claim it.
	otherTree->addElement(TestElement::square(2, 128, 128, 4));
	// The link now names a node that does not hold e. As e has not moved, its position still leads
	// to its real node once the link has proved useless.
	e->setQuadtree(otherTree->getChild(3));
	std::list<Quadtree*> touched;
	// Asked first, while e is still filed in its own tree: the failed call must leave e, the other
	// tree's count and the touched list as they were for the removal that follows.
	EXPECT_FALSE(otherTree->removeFromTree(e, touched));
	EXPECT_EQ(otherTree->getNumElements(), 1);
	ASSERT_TRUE(tree->removeFromTree(e, touched));
	EXPECT_EQ(touched, std::list<Quadtree*>{node});
	delete e;
}

TEST(QuadtreeRemoval, FailedRemovalChangesNothing)
{
	std::unique_ptr<Quadtree> tree(NewTree());
	tree->addElement(TestElement::square(1, 128, 128, 4));
	int nodes = CountNodes(tree.get());
	// Lives on the stack and is not filed, so no tree may come to own it. Its centre (105, 105)
	// falls in the node that holds element 1, so the search does reach a filled node and must tell
	// the two elements apart.
	TestElement loose(2, 100, 100, 110, 110);
	std::list<Quadtree*> touched;
	EXPECT_FALSE(tree->removeFromTree(&loose, touched));
	EXPECT_FALSE(tree->removeElementInThis(&loose));
	EXPECT_TRUE(touched.empty());
	EXPECT_EQ(tree->getNumElements(), 1);
	EXPECT_EQ(CountNodes(tree.get()), nodes);
}

// ---- re-filing after a move ----

TEST(QuadtreeRefiling, PutInRightQuadFilesAnElementAgainOnlyWhenItLeftItsNode)
{
	struct Case {
		char const* what;
		int x1, y1, x2, y2; // after the move
		char const* node;
		int nodes; // in the tree afterwards
	};
	// Before: element 1 in 256@(0,0), element 2 in 256@(4864,4864): 14 nodes.
	Case const cases[] = {
		{"still inside its node", 200, 200, 210, 210, "256@(0,0)", 14},
		{"into the neighbour: the emptied node goes", 300, 100, 310, 110, "256@(256,0)", 14},
		{"far away: the whole old branch goes", -9000, -9000, -8990, -8990, "256@(-9216,-9216)",
			17},
		{"grown past its node's side", 0, 0, 300, 10, "512@(0,0)", 13},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		std::unique_ptr<Quadtree> tree(NewTree());
		TestElement* e = TestElement::square(1, 128, 128, 4);
		tree->addElement(e);
		tree->addElement(TestElement::square(2, 5000, 5000, 4));
		ASSERT_EQ(CountNodes(tree.get()), 14);
		e->setBox(c.x1, c.y1, c.x2, c.y2);
		// True also when the element could stay where it was; the result says that it is properly
		// filed, not that it moved.
		EXPECT_TRUE(e->putInRightQuad());
		EXPECT_EQ(Where(e->getQuadtree()), c.node);
		EXPECT_EQ(tree->getNumElements(), 2);
		EXPECT_EQ(CountNodes(tree.get()), c.nodes);
	}
}

// A link to a node that does not hold the element (its owner took it out behind the tree's
// back): filing it again would put it in the tree a second time, to be destroyed twice.
TEST(QuadtreeRefiling, PutInRightQuadWithAStaleLinkFilesNothing)
{
	std::unique_ptr<Quadtree> tree(NewTree());
	TestElement* e = TestElement::square(1, 128, 128, 4);
	tree->addElement(e);
	tree->addElement(TestElement::square(2, 5000, 5000, 4));
	Quadtree* node = e->getQuadtree();
	ASSERT_TRUE(node->removeElementInThis(e));
	// Sets the link again whatever the removal did to it, so that e points at a node whose list no
	// longer contains it.
	e->setQuadtree(node);
	// The move takes e out of its node's square. Without it there would be no reason to file e
	// again, and the stale link would not be put to the test.
	e->moveBy(1000, 0);
	EXPECT_FALSE(e->putInRightQuad());
	EXPECT_EQ(tree->getNumElements(), 1);
	// The tree let go of e at the direct removal and did not take it back, so the test has to
	// destroy it.
	delete e;
}

// ---- delete sweep and pruning ----

TEST(QuadtreeDeleteSweep, SweepDestroysTheDoomedInTheLooseBoxesItVisitsAndPruningFollows)
{
	// 1 and 2 share 256@(0,0); 3 sits in 256@(4864,4864) (loose box to 5376); 4 in 512@(0,0).
	struct Case {
		char const* what;
		std::vector<int> doomed;
		int x1, y1, x2, y2;
		std::vector<int> destroyed;
		// Entries in the touched list, one for each destroyed element and not one for each node:
		// dooming 1 and 2 in their shared node gives 2.
		size_t touched;
		int nodes; // after pruning
	};
	int const all[] = {-40000, -40000, 40000, 40000};
	// The sweep picks nodes by their loose box, which is the square plus one side each way, and
	// does not test the element's own box. Element 3 covers 4995 to 5005, yet a rectangle from
	// 5300 destroys it, because the loose box of 256@(4864,4864) ends at 5376. A rectangle that
	// starts at 5376 only touches and misses. A node's elements go before those of its children,
	// so 4 comes before 1 and 2.
	Case const cases[] = {
		{"one of two in a node", {1}, all[0], all[1], all[2], all[3], {1}, 1, 14},
		{"both of a node: it goes", {1, 2}, all[0], all[1], all[2], all[3], {1, 2}, 2, 13},
		{"a node's last and its parent's last: the branch goes", {1, 2, 4}, all[0], all[1],
			all[2], all[3], {4, 1, 2}, 3, 9},
		{"far from the rectangle", {3}, -20000, -20000, -19000, -19000, {}, 0, 14},
		{"within the loose box only", {3}, 5300, 5300, 5400, 5400, {3}, 1, 9},
		{"touching the loose box's edge", {3}, 5376, 5376, 5500, 5500, {}, 0, 14},
		{"everything", {1, 2, 3, 4}, all[0], all[1], all[2], all[3], {4, 1, 2, 3}, 4, 1},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Journal j;
		std::unique_ptr<Quadtree> tree(NewTree());
		tree->addElement(TestElement::square(1, 100, 100, 5, &j));
		tree->addElement(TestElement::square(2, 150, 150, 5, &j));
		tree->addElement(TestElement::square(3, 5000, 5000, 5, &j));
		tree->addElement(new TestElement(4, -140, -40, 160, 60, &j));
		ASSERT_EQ(CountNodes(tree.get()), 14);
		std::vector<Element*> everything;
		// Gathers over the whole square, independently of the case's rectangle, so that the doomed
		// are marked even where the sweep will not go.
		tree->getUnsortedElements(all[0], all[1], all[2], all[3], everything);
		for (Element* e : everything)
			if (std::count(c.doomed.begin(), c.doomed.end(), static_cast<TestElement*>(e)->id))
				static_cast<TestElement*>(e)->deleteMe = true;
		std::list<Quadtree*> touched;
		tree->removeDeleteMes(c.x1, c.y1, c.x2, c.y2, touched);
		// Each element must get its removeAllReferencesToSelf call as well as its destruction,
		// both in the same order.
		EXPECT_EQ(j.lastWords, c.destroyed);
		EXPECT_EQ(j.destroyed, c.destroyed);
		EXPECT_EQ(touched.size(), c.touched);
		EXPECT_EQ(tree->getNumElements(), 4 - static_cast<int>(c.destroyed.size()));
		// Pruning is a separate step after the sweep. It has to accept a node listed twice, and it
		// empties the list.
		ElementEngine::removeEmptyQuadtrees(touched);
		EXPECT_TRUE(touched.empty());
		EXPECT_EQ(CountNodes(tree.get()), c.nodes);
	}
}

// What kinds that leave a level do: take themselves out of their node and prune from there.
TEST(QuadtreeDeleteSweep, PruningFromOneNodeStopsAtTheFirstNodeThatStillHoldsSomething)
{
	std::unique_ptr<Quadtree> tree(NewTree());
	TestElement* e = TestElement::square(1, 128, 128, 4);
	tree->addElement(e);
	tree->addElement(TestElement::square(2, 5000, 5000, 4));
	Quadtree* node = e->getQuadtree();
	// Null is accepted and does nothing.
	ElementEngine::removeEmptyQuadtree(nullptr);
	ElementEngine::removeEmptyQuadtree(node); // still holds e: nothing goes
	EXPECT_EQ(CountNodes(tree.get()), 14);
	// The element has to be out of the node's list before pruning, since a node that still holds
	// something stays, as the call above shows.
	ASSERT_TRUE(node->removeElementInThis(e));
	ElementEngine::removeEmptyQuadtree(node);
	EXPECT_EQ(CountNodes(tree.get()), 9); // up to the 8192 node that leads to element 2
	delete e;

	std::unique_ptr<Quadtree> bare(NewTree());
	ElementEngine::removeEmptyQuadtree(bare.get()); // an empty root stays
	// The same empty root twice: the second entry must still find a live node, and a root is not
	// pruned even when nothing is left in it.
	std::list<Quadtree*> touched{bare.get(), bare.get()};
	ElementEngine::removeEmptyQuadtrees(touched);
	EXPECT_TRUE(touched.empty());
	EXPECT_TRUE(bare->isEmpty());
}

// An element that, in its last words, asks its neighbour in the node to go too.
class TakesNeighbourAlong : public TestElement {
public:
	using TestElement::TestElement;
	// Dooms the neighbour while the sweep is already working on their common node. The neighbour
	// must be set and still alive at that moment, as it is used unchecked.
	void removeAllReferencesToSelf() override
	{
		TestElement::removeAllReferencesToSelf();
		neighbour->deleteMe = true;
	}
	TestElement* neighbour = nullptr;
};

TEST(QuadtreeDeleteSweep, ElementsDoomedDuringTheSweepOfTheirNodeGoInTheSameSweep)
{
	Journal j;
	std::unique_ptr<Quadtree> tree(NewTree());
	auto* first = new TakesNeighbourAlong(1, 95, 95, 105, 105, &j);
	TestElement* second = TestElement::square(2, 150, 150, 5, &j);
	first->neighbour = second;
	first->deleteMe = true;
	// The order matters. The second element stands ahead of the first in the node's list, so a
	// single pass from the front has already gone by it when the first one dooms it. It goes in
	// the same sweep only if the node is looked through again.
	tree->addElement(second);
	tree->addElement(first);
	std::list<Quadtree*> touched;
	tree->removeDeleteMes(-40000, -40000, 40000, 40000, touched);
	EXPECT_EQ(j.destroyed, (std::vector<int>{1, 2}));
	ElementEngine::removeEmptyQuadtrees(touched);
	EXPECT_EQ(CountNodes(tree.get()), 1);
}

// ---- collision pairs: order and receivers on small fixtures ----

TEST(QuadtreePairs, ElementsOfOneNodeAreOfferedEachPairOnceEarlierFirstLaterFromTheBack)
{
	Journal j;
	std::unique_ptr<Quadtree> tree(NewTree());
	for (int id = 1; id <= 3; ++id)
		tree->addElement(TestElement::square(id, 100 + id, 100, 5, &j));
	std::list<IntersectedElements*> records;
	tree->getIntersections(-40000, -40000, 40000, 40000, records);
	// In each pair the first id is the element that receives the offer and the second is its
	// partner. Element 1 takes its partners from the back, 3 and then 2, before element 2 gets its
	// turn with 3.
	EXPECT_EQ(j.offers, (Pairs{{1, 3}, {1, 2}, {2, 3}}));
	EXPECT_EQ(TakeRecords(records), (Pairs{{1, 3}, {1, 2}, {2, 3}}));
}

TEST(QuadtreePairs, TouchingElementsOfNeighbourNodesAreOfferedOnceToTheLeftOrUpperOne)
{
	struct Case {
		char const* what;
		int ax, ay, bx, by; // centres of elements 1 and 2 (half side 10, 256 nodes)
		Pairs offers;
	};
	// The node border is at 256, so centres 250 and 262 lie in neighbour nodes while the boxes 240
	// to 260 and 252 to 272 overlap. Position decides who receives, not filing order. On the
	// rising diagonal left wins over upper. Between nodes of different size the larger node's
	// element receives, here 2 in the 1024 node.
	Case const cases[] = {
		{"side by side", 250, 100, 262, 100, {{1, 2}}},
		{"side by side, filed the other way round", 262, 100, 250, 100, {{2, 1}}},
		{"one above the other", 100, 250, 100, 262, {{1, 2}}},
		{"diagonal down to the right", 250, 250, 262, 262, {{1, 2}}},
		{"diagonal up to the right", 250, 262, 262, 250, {{1, 2}}},
		{"smaller node is the partner", 10, 10, 300, 10, {{2, 1}}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Journal j;
		std::unique_ptr<Quadtree> tree(NewTree());
		tree->addElement(TestElement::square(1, c.ax, c.ay, 10, &j));
		// A bx of 300 marks the case with the large partner: a box 600 wide around (300, 10)
		// replaces the small square.
		tree->addElement(c.bx == 300 ? new TestElement(2, 0, 0, 600, 20, &j)
		                             : TestElement::square(2, c.bx, c.by, 10, &j));
		std::list<IntersectedElements*> records;
		tree->getIntersections(-40000, -40000, 40000, 40000, records);
		EXPECT_EQ(j.offers, c.offers);
		EXPECT_EQ(TakeRecords(records), c.offers);
	}
}

TEST(QuadtreePairs, BetweenTwoTreesTheLargerNodesElementOrTheSecondTreesReceives)
{
	struct Case {
		char const* what;
		int aHalf, bHalf; // half sides of the elements of trees A and B, both around (100, 100)
		Pairs offers;     // ids: A's element 1, B's element 2
	};
	// Half side 10 files into a 256 node. Half side 200 makes the element 400 wide, which stops at
	// the 512 node because 512 is not more than 800. With equal nodes the element of the tree
	// passed as argument receives.
	Case const cases[] = {
		{"A's in a smaller node", 10, 200, {{2, 1}}},
		{"equal nodes", 10, 10, {{2, 1}}},
		{"A's in a larger node", 200, 10, {{1, 2}}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Journal j;
		std::unique_ptr<Quadtree> a(NewTree());
		std::unique_ptr<Quadtree> b(NewTree());
		a->addElement(TestElement::square(1, 100, 100, c.aHalf, &j));
		b->addElement(TestElement::square(2, 100, 100, c.bHalf, &j));
		std::list<IntersectedElements*> records;
		a->getIntersections(b.get(), -40000, -40000, 40000, 40000, records);
		EXPECT_EQ(j.offers, c.offers);
		EXPECT_EQ(TakeRecords(records), c.offers);
	}
}

TEST(QuadtreePairs, OnlyNodesWhoseSquareOverlapsTheRectangleOfferTheirElements)
{
	Journal j;
	std::unique_ptr<Quadtree> tree(NewTree());
	tree->addElement(TestElement::square(1, 250, 100, 10, &j));
	tree->addElement(TestElement::square(2, 262, 100, 10, &j));
	std::list<IntersectedElements*> records;
	// Element 1's node ends at x 256; a rectangle starting there leaves it out, and element 2
	// leaves the pair to element 1.
	tree->getIntersections(256, 0, 1000, 1000, records);
	EXPECT_TRUE(j.offers.empty());
	// One unit further left the rectangle overlaps the node square that ends at 256, and the pair
	// appears. Element 1's box reaches to 260 and so overlapped the first rectangle too, but only
	// the node's square counts.
	tree->getIntersections(255, 0, 1000, 1000, records);
	EXPECT_EQ(TakeRecords(records), (Pairs{{1, 2}}));
}

// ---- collision pairs against a brute-force pass ----

// Elements of mixed sizes, mostly small, crowded into a few areas so that many overlap, and a
// few spread over the whole square.
std::vector<TestElement*> RandomElements(std::mt19937& rng, int count, int firstId, Journal* j)
{
	std::uniform_int_distribution<int> area(0, 3);
	std::uniform_int_distribution<int> near(-2500, 2500);
	std::uniform_int_distribution<int> anywhere(-30000, 30000);
	std::uniform_int_distribution<int> small(1, 60);
	std::uniform_int_distribution<int> sizeKind(0, 19);
	int const centres[4][2] = {{0, 0}, {-12000, 7000}, {9000, -9000}, {255, 255}};
	std::vector<TestElement*> out;
	for (int i = 0; i < count; ++i) {
		int cx, cy;
		// Every tenth element is spread over the square; the others crowd around one of the four
		// centres.
		if (i % 10 == 9) {
			cx = anywhere(rng);
			cy = anywhere(rng);
		} else {
			int k = area(rng);
			cx = centres[k][0] + near(rng);
			cy = centres[k][1] + near(rng);
		}
		int kind = sizeKind(rng);
		// One kind in twenty gives up to 60 * 40 = 2400 units, three in twenty up to 300 and the
		// rest up to 60, so that nodes of several sizes get filled. Width and height share the
		// kind but are drawn separately.
		int w = kind == 0 ? small(rng) * 40 : kind < 4 ? small(rng) * 5 : small(rng);
		int h = kind == 0 ? small(rng) * 40 : kind < 4 ? small(rng) * 5 : small(rng);
		// Rounding the two halves differently keeps odd sizes exact: for w = 5 the box runs from
		// cx - 2 to cx + 3.
		out.push_back(new TestElement(firstId + i, cx - w / 2, cy - h / 2, cx + (w + 1) / 2,
			cy + (h + 1) / 2, j));
	}
	return out;
}

// Strict on all four sides, so boxes that merely touch, such as 0 to 10 and 10 to 20, do not
// overlap. The brute-force result is only comparable if this matches the rule by which the tree
// records pairs.
bool Overlap(TestElement* a, TestElement* b)
{
	return a->bx1 < b->bx2 && b->bx1 < a->bx2 && a->by1 < b->by2 && b->by1 < a->by2;
}

// Unordered pairs, smaller id first.
std::set<std::pair<int, int>> Unordered(Pairs const& pairs)
{
	// The set swallows repeats, including (1, 2) against (2, 1). The tests below find duplicates
	// by comparing its size with the length of the list.
	std::set<std::pair<int, int>> out;
	for (auto [a, b] : pairs)
		out.emplace(std::min(a, b), std::max(a, b));
	return out;
}

TEST(QuadtreePairs, WithinOneTreeEveryOverlappingPairIsRecordedOnceAsBruteForceFindsThem)
{
	for (unsigned seed : {1u, 2u, 3u}) {
		SCOPED_TRACE(seed);
		std::mt19937 rng(seed);
		Journal j;
		std::unique_ptr<Quadtree> tree(NewTree());
		std::vector<TestElement*> els = RandomElements(rng, 3000, 0, &j);
		for (TestElement* e : els)
			tree->addElement(e);
		std::list<IntersectedElements*> records;
		tree->getIntersections(-32768, -32768, 32768, 32768, records);
		Pairs got = TakeRecords(records);

		// Compares each element with all later ones. Ids rise with the index, so the pairs already
		// have the smaller id first, as Unordered delivers them.
		std::set<std::pair<int, int>> expected;
		for (size_t a = 0; a < els.size(); ++a)
			for (size_t b = a + 1; b < els.size(); ++b)
				if (Overlap(els[a], els[b]))
					expected.emplace(els[a]->id, els[b]->id);
		// Makes sure the random elements really crowd together; with hardly any overlaps the
		// comparison would prove little.
		ASSERT_GT(expected.size(), 1000u);
		EXPECT_EQ(Unordered(got), expected);
		EXPECT_EQ(got.size(), expected.size()) << "a pair recorded twice";
		// Offers are only checked for repeats, in either direction. They are not compared with the
		// overlapping pairs.
		EXPECT_EQ(Unordered(j.offers).size(), j.offers.size()) << "a pair offered twice";
	}
}

TEST(QuadtreePairs, BetweenTwoTreesEveryOverlappingPairIsRecordedOnceAsBruteForceFindsThem)
{
	for (unsigned seed : {4u, 5u}) {
		SCOPED_TRACE(seed);
		std::mt19937 rng(seed);
		Journal j;
		std::unique_ptr<Quadtree> a(NewTree());
		std::unique_ptr<Quadtree> b(NewTree());
		std::vector<TestElement*> inA = RandomElements(rng, 2000, 0, &j);
		// Ids from 100000 show which tree an element belongs to. They also keep A's id the smaller
		// one, so that (x, y) below is already in the order Unordered uses.
		std::vector<TestElement*> inB = RandomElements(rng, 2000, 100000, &j);
		for (TestElement* e : inA)
			a->addElement(e);
		for (TestElement* e : inB)
			b->addElement(e);
		std::list<IntersectedElements*> records;
		a->getIntersections(b.get(), -32768, -32768, 32768, 32768, records);
		Pairs got = TakeRecords(records);

		std::set<std::pair<int, int>> expected;
		for (TestElement* x : inA)
			for (TestElement* y : inB)
				if (Overlap(x, y))
					expected.emplace(x->id, y->id);
		ASSERT_GT(expected.size(), 1000u);
		EXPECT_EQ(Unordered(got), expected);
		EXPECT_EQ(got.size(), expected.size()) << "a pair recorded twice";
		// Exactly one of receiver and partner may come from A; two ids on the same side of 100000
		// would be a pair inside one tree.
		for (auto [r, p] : j.offers)
			ASSERT_TRUE((r < 100000) != (p < 100000)) << "a pair within one tree";
		EXPECT_EQ(Unordered(j.offers).size(), j.offers.size()) << "a pair offered twice";
	}
}

// ---- queries ----

class QuadtreeQueries : public ::testing::Test {
protected:
	void SetUp() override
	{
		// A clock that stands at 0 keeps the polygon queries independent of real time.
		OvGUI::ConvexPolygon::setFrameClock([]() -> uint32_t { return 0; });
		tree.reset(NewTree());
	}
	void TearDown() override
	{
		// The elements go while the fixture's clock is still installed. The session view is
		// cleared as well, because the mouse-over test sets one that lives on its own stack and
		// the next test must not inherit the pointer.
		tree.reset();
		OvGUI::ConvexPolygon::setFrameClock(nullptr);
		SessionView::set(nullptr);
	}
	// Hands e over to the tree and returns it for further setup; the pointer is valid as long as
	// the tree keeps the element.
	TestElement* add(TestElement* e)
	{
		tree->addElement(e);
		return e;
	}
	static std::vector<int> Ids(std::vector<Element*> const& els)
	{
		std::vector<int> ids;
		// The cast holds because this fixture files nothing but TestElements.
		for (Element* e : els)
			ids.push_back(static_cast<TestElement*>(e)->id);
		return ids;
	}
	static std::vector<int> Ids(std::list<Element*> const& els)
	{
		return Ids(std::vector<Element*>(els.begin(), els.end()));
	}
	// A square outline of half side h around the placer's position.
	static std::unique_ptr<OvGUI::ConvexPolygons> Square(double h)
	{
		auto polys = std::make_unique<OvGUI::ConvexPolygons>();
		auto* p = new OvGUI::ConvexPolygon();
		p->createRect(-h, -h, h, h);
		polys->add(p);
		return polys;
	}

	// Declared before the tree, so it is destroyed after it and can still take the elements' last
	// entries.
	Journal j;
	std::unique_ptr<Quadtree> tree;
};

TEST_F(QuadtreeQueries, GatheringTakesStrictlyOverlappingExtentsInVisitingOrder)
{
	add(TestElement::square(1, 5000, 100, 10, &j));
	add(new TestElement(2, -140, -40, 160, 60, &j)); // 512 node
	add(TestElement::square(3, 100, 100, 10, &j));   // 256 node below it
	add(TestElement::square(4, 120, 100, 10, &j));
	TestElement* elsewhere = add(TestElement::square(5, 130, 130, 10, &j));
	// Element 5 is still gathered by the query below, but drawUnsorted leaves it out.
	elsewhere->drawnElsewhere = true;
	std::vector<Element*> out;
	tree->getUnsortedElements(0, 0, 200, 200, out);
	// The 512 node is visited before the 256 node below it, so 2 comes first although 1 was added
	// earlier. Within a node the filing order holds.
	EXPECT_EQ(Ids(out), (std::vector<int>{2, 3, 4, 5}));
	out.clear();
	tree->getUnsortedElements(0, 0, 90, 200, out); // ends on 3's left edge
	EXPECT_EQ(Ids(out), (std::vector<int>{2}));
	out.clear();
	tree->getUnsortedElements(0, 60, 200, 200, out); // starts on 2's bottom edge
	EXPECT_EQ(Ids(out), (std::vector<int>{3, 4, 5}));
	tree->drawUnsorted(0, 0, 200, 200);
	EXPECT_EQ(j.drawn, (std::vector<int>{2, 3, 4}));
}

TEST_F(QuadtreeQueries, ElementsAtAPointWithinTheRadiusOrEverythingOfTheNodesReached)
{
	add(TestElement::square(1, 100, 100, 2));
	add(TestElement::square(2, 200, 100, 2)); // 100 away: at most r counts
	add(TestElement::square(3, 230, 100, 2));
	add(TestElement::square(4, 20000, 20000, 2));
	std::vector<Element*> out;
	tree->getElementsAt(OvGUI::Vector2d(100, 100), 100.0, true, out);
	EXPECT_EQ(Ids(out), (std::vector<int>{1, 2}));
	out.clear();
	// Without the distance test the whole node counts: 3 is 130 away but shares the 256 node with
	// 1 and 2. Element 4 stays out because its node is not reached at all.
	tree->getElementsAt(OvGUI::Vector2d(100, 100), 100.0, false, out);
	EXPECT_EQ(Ids(out), (std::vector<int>{1, 2, 3}));
}

// A session view whose lapse enemy the test can choose; the other answers are fixed.
class LapsingEnemy : public SessionView {
public:
	OvGUI::Vector2d getCameraPos(GameSession*) override { return OvGUI::Vector2d(0, 0); }
	bool isPlayerComingOutOfDoor(GameSession*) override { return false; }
	Element* getLapseEnemy() override { return lapse; }
	Element* lapse = nullptr;
};

TEST_F(QuadtreeQueries, MouseOverHitsTakeHighlightableElementsByTheirAreas)
{
	auto inner = Square(5);
	auto outer = Square(20);
	// The same two outlines serve several elements, so a hit depends on placing them at each
	// element's position. Half sides 5 and 20 leave a ring in which only the outer area is hit.
	auto makeEl = [&](int id, int x) {
		TestElement* e = add(TestElement::square(id, x, 100, 20, &j));
		e->highlightable = true;
		e->innerPolys = inner.get();
		e->outerPolys = outer.get();
		return e;
	};
	makeEl(1, 100);                      // point 10 right of its centre: outer only
	makeEl(2, 110);                      // point on its centre: both
	makeEl(3, 110)->highlightable = false;
	makeEl(4, 110)->deleteMe = true;
	TestElement* lapsing = makeEl(5, 100);
	TestElement* radiusOnly = add(TestElement::square(6, 115, 100, 3));
	radiusOnly->highlightable = true; // no areas: the radius square, edges out
	// The square runs from 110 to 120, so the point at x 110 lies exactly on its left edge and
	// does not count.
	radiusOnly->radius = 5;
	OvGUI::Vector2d p(110, 100);
	std::list<Element*> out;
	tree->getElementsWithPointInOuterMouseOver(p, out);
	EXPECT_EQ(Ids(out), (std::vector<int>{1, 2, 5}));
	out.clear();
	tree->getElementsWithPointInInnerMouseOver(p, out);
	EXPECT_EQ(Ids(out), (std::vector<int>{2}));
	LapsingEnemy view;
	view.lapse = lapsing;
	SessionView::set(&view);
	out.clear();
	tree->getElementsWithPointInInnerMouseOver(p, out);
	// As the lapse enemy, 5 counts as an inner hit although the point is 10 from its centre and
	// its inner area reaches only 5. Element 1 stands in the same place and stays out.
	EXPECT_EQ(Ids(out), (std::vector<int>{2, 5}));
	// A highlighted element keeps its highlight over its (larger) highlight area.
	auto tiny = Square(1);
	radiusOnly->outerPolys = tiny.get();
	radiusOnly->highlightPolys = inner.get();
	// The point is 4 right of element 6's centre: outside the outer area of half side 1, inside
	// the highlight area of half side 5. Only the highlighted flag decides between the two results
	// below.
	OvGUI::Vector2d q(119, 100);
	out.clear();
	tree->getElementsWithPointInOuterMouseOver(q, out);
	EXPECT_EQ(Ids(out), (std::vector<int>{1, 2, 5}));
	radiusOnly->highlighted = true;
	out.clear();
	tree->getElementsWithPointInOuterMouseOver(q, out);
	EXPECT_EQ(Ids(out), (std::vector<int>{1, 2, 5, 6}));
}

TEST_F(QuadtreeQueries, PolygonQueryFindsOutlinesOfOtherElementsThanTheExcludedOne)
{
	auto outline = Square(10);
	TestElement* wall = add(TestElement::square(1, 100, 100, 10));
	wall->polys = outline.get();
	add(TestElement::square(2, 300, 100, 10)); // no outline
	OvGUI::ConvexPolygon probe;
	probe.createRect(-5, -5, 5, 5);
	// Only gives the probe a position. It is not filed, so the query cannot meet it as an element.
	TestElement at(9, 0, 0, 0, 0);
	struct Case {
		double x, y;
		Element* exclude;
		bool hit;
	};
	// The wall covers 90 to 110. A probe at 112 starts at 107 and hits; at 116 it starts at 111
	// and misses. At 300 it lies right on element 2, which has no outline and so cannot be hit.
	Case const cases[] = {
		{112, 100, nullptr, true}, {112, 100, wall, false}, {116, 100, nullptr, false},
		{300, 100, nullptr, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.x);
		at.pos = OvGUI::Vector2d(c.x, c.y);
		probe.setElement(&at);
		// The clock does not advance between cases, so the probe's absolute position is recomputed
		// explicitly after the move and before its extents are read.
		probe.forceAbsRecompute();
		double minX, maxX, minY, maxY;
		// Extents come as both x values and then both y values, and intersects takes them in that
		// order, unlike the x1, y1, x2, y2 of the other queries.
		probe.getExtents(minX, maxX, minY, maxY);
		EXPECT_EQ(tree->intersects(&probe, minX, maxX, minY, maxY, c.exclude), c.hit);
	}
}

TEST_F(QuadtreeQueries, SegmentQueryHonoursSeeThroughAndTheIgnoreList)
{
	auto outline = Square(10);
	TestElement* low = add(TestElement::square(1, 100, 100, 10));
	low->polys = outline.get();
	low->seeThrough = true;
	TestElement* wall = add(TestElement::square(2, 100, 300, 10));
	wall->polys = outline.get();
	struct Case {
		char const* what;
		double y;
		bool includeSeeThrough;
		bool ignoreWall;
		bool hit;
	};
	// The outlines cover y 90 to 110 and 290 to 310, so a line at 100 or 300 meets exactly one
	// element and a line at 200 passes between them.
	Case const cases[] = {
		{"only the see-through one, not included", 100, false, false, false},
		{"only the see-through one, included", 100, true, false, true},
		{"the wall", 300, false, false, true},
		{"the wall, ignored", 300, false, true, false},
		{"nothing", 200, true, false, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		std::list<Element*> ignore;
		if (c.ignoreWall)
			ignore.push_back(wall);
		// The four integers are the segment's bounding box. For a horizontal line it has no
		// height, and the query must find the wall all the same.
		EXPECT_EQ(tree->intersectsLine(0, c.y, 200, c.y, 0, int(c.y), 200, int(c.y),
			          c.includeSeeThrough, ignore),
			c.hit);
	}
}

} // namespace
