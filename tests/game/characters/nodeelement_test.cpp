// Path nodes: two-way links with their limits, unlinking, the binary record (its layout, its
// rounding, a round trip through a block, damaged records) and the debug drawing.
#include "qmlib/files/file_testutil.h"
#include "support/logexpect.h"
#include "toolkit/core/recording_testutil.h"

#include "game/characters/nodeelement.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

using OvGUI::Vector2d;

namespace {

// Nodes owned by the test, unlinked freely.
std::vector<std::unique_ptr<NodeElement>> MakeNodes(int n)
{
	// Each node has its own heap allocation, so the raw pointers that tests link with stay valid
	// when the vector is moved out or grows. The nodes die with the vector.
	std::vector<std::unique_ptr<NodeElement>> nodes;
	for (int i = 0; i < n; ++i)
		nodes.push_back(std::make_unique<NodeElement>());
	return nodes;
}

TEST(NodeLinks, AreTwoWayAndRefuseDuplicatesAndThe1000thLinkOfEitherEnd)
{
	auto n = MakeNodes(3);
	// One call links both ends, so a repeat is refused from either side and each list holds the
	// other node just once.
	EXPECT_TRUE(n[0]->addSibling(n[1].get()));
	EXPECT_FALSE(n[0]->addSibling(n[1].get()));
	EXPECT_FALSE(n[1]->addSibling(n[0].get()));
	EXPECT_EQ(n[0]->getSiblings(), (std::vector<NodeElement*>{n[1].get()}));
	EXPECT_EQ(n[1]->getSiblings(), (std::vector<NodeElement*>{n[0].get()}));

	// A hub with 998 links accepts one more, then refuses in either direction.
	auto hub = std::make_unique<NodeElement>();
	// Spokes 0 to 997 fill the hub, 998 is the last one accepted, 999 is refused from both
	// directions, and 1000 is kept for the macro links further down.
	auto spokes = MakeNodes(1001);
	for (int i = 0; i < 998; ++i)
		ASSERT_TRUE(hub->addSibling(spokes[size_t(i)].get()));
	EXPECT_TRUE(hub->addSibling(spokes[998].get()));
	EXPECT_FALSE(hub->addSibling(spokes[999].get()));
	EXPECT_FALSE(spokes[999]->addSibling(hub.get()));
	// The refused call came from the spoke, which had room itself. It must not be left holding a
	// one-sided link to the full hub.
	EXPECT_FALSE(spokes[999]->hasSiblings());
	EXPECT_FALSE(hub->addSibling(hub.get())) << "a node is no sibling of its own";
	// Macro links have a count of their own: the hub already holds 999 siblings and still takes
	// 999 macro links, the last one added from the spoke's end.
	for (int i = 0; i < 998; ++i)
		ASSERT_TRUE(hub->addMacroSibling(spokes[size_t(i)].get(), i));
	EXPECT_TRUE(spokes[1000]->addMacroSibling(hub.get(), 1));
	EXPECT_FALSE(spokes[999]->addMacroSibling(hub.get(), 1));
	EXPECT_FALSE(spokes[0]->addMacroSibling(hub.get(), 5)) << "exists";
	// The limit is exclusive: with a maximum of 1000, the 999th link is the last to be accepted.
	EXPECT_EQ(NodeElement::getMaxSiblings(), 1000);
	EXPECT_EQ(NodeElement::getMaxSiblingDistance(), 300.0);
	EXPECT_EQ(NodeElement::getMaxMacroSiblingDistance(), 1700.0);
	EXPECT_EQ(NodeElement::getAverageMacroGridSize(), 1000.0);
}

TEST(NodeLinks, ClearingTakesBothDirectionsAndRemovingKeepsCostsWithTheirNodes)
{
	// Node 0 links to 1, 2 and 3, while 1-2 and 3-4 are links between others. Clearing node 0 must
	// drop its three links at both ends and leave those two alone.
	auto n = MakeNodes(5);
	for (int i = 1; i <= 3; ++i)
		n[0]->addSibling(n[size_t(i)].get());
	n[1]->addSibling(n[2].get());
	n[3]->addSibling(n[4].get());
	n[0]->clearSiblings();
	EXPECT_FALSE(n[0]->hasSiblings());
	EXPECT_EQ(n[1]->getSiblings(), (std::vector<NodeElement*>{n[2].get()}));
	EXPECT_EQ(n[2]->getSiblings(), (std::vector<NodeElement*>{n[1].get()}));
	EXPECT_EQ(n[3]->getSiblings(), (std::vector<NodeElement*>{n[4].get()}));
	n[0]->removeSibling(n[4].get()); // no such link
	EXPECT_EQ(n[4]->getSiblings(), (std::vector<NodeElement*>{n[3].get()}));

	// The costs are 10, 20 and 30, so removing the middle link shows whether nodes and costs stay
	// paired by position: erasing the wrong cost would leave something other than 10 and 30.
	for (int i = 1; i <= 3; ++i)
		n[0]->addMacroSibling(n[size_t(i)].get(), i * 10.0);
	n[0]->removeMacroSibling(n[2].get());
	EXPECT_EQ(n[0]->getMacroSiblings(), (std::vector<NodeElement*>{n[1].get(), n[3].get()}));
	EXPECT_EQ(n[0]->getMacroSiblingDistances(), (std::vector<double>{10.0, 30.0}));
	EXPECT_FALSE(n[2]->hasMacroSiblings());
	// The cost is stored at both ends, so the far node has to keep its own 30 until the link is
	// cleared.
	EXPECT_EQ(n[3]->getMacroSiblingDistances(), (std::vector<double>{30.0}));
	n[0]->clearMacroSiblings();
	EXPECT_FALSE(n[0]->hasMacroSiblings());
	EXPECT_TRUE(n[0]->getMacroSiblingDistances().empty());
	EXPECT_FALSE(n[1]->hasMacroSiblings());
	EXPECT_TRUE(n[3]->getMacroSiblingDistances().empty());
}

TEST(NodeElement, IsAMovingPathNodeOfFourteenUnitsWithTruncatedExtents)
{
	// The extents lie 7 to each side of the position and are cut toward zero: -10.5 + 7 = -3.5
	// gives -3, 20.9 - 7 = 13.9 gives 13, and 27.9 gives 27.
	NodeElement n;
	n.setPos(Vector2d(-10.5, 20.9));
	EXPECT_EQ(n.getElementType(), kElementNode);
	EXPECT_EQ(n.getIntersectionType(), kIntersectMoving);
	EXPECT_EQ(n.getIntersectionPolys(), nullptr);
	EXPECT_EQ(n.getExtentX1(), -17); // -17.5 toward zero
	EXPECT_EQ(n.getExtentX2(), -3);
	EXPECT_EQ(n.getExtentY1(), 13);
	EXPECT_EQ(n.getExtentY2(), 27);
	EXPECT_DOUBLE_EQ(n.getRadius(), 0.705);
	EXPECT_FALSE(n.getDeleteMe());
	// Kind, flag, cost and list mark are moved off their defaults first, so that init() can be
	// seen to reset them.
	n.setMacroNode(true);
	n.setNodeKind(2);
	n.fCost = 5;
	n.inOpenList = true;
	n.init();
	EXPECT_FALSE(n.isMacroNode());
	EXPECT_EQ(n.getNodeKind(), 0);
	EXPECT_EQ(n.fCost, 0);
	EXPECT_FALSE(n.inOpenList);
}

class NodeRecord : public filetest::TFileLayerTest {
protected:
	// Runs the callback on a real file and returns its bytes, read only after the file is closed.
	// The checks are EXPECT because a gtest ASSERT cannot be used in a function that returns a
	// value.
	std::string written(std::function<void(OvGUI::BinaryFile&)> const& write)
	{
		OvGUI::BinaryFile f;
		EXPECT_TRUE(f.openWriteFile("user:nodes.bin"));
		write(f);
		EXPECT_TRUE(f.close());
		return Disk("user/nodes.bin");
	}
	void openBytes(OvGUI::BinaryFile& f, std::string const& bytes)
	{
		// The bytes are kept in a member because callers pass temporaries. The pointer registered
		// below then stays valid while the test reads, until the next openBytes call replaces the
		// string.
		memory = bytes;
		TFile::AddMemoryFile("nodes.bin", memory.data(), uint32_t(memory.size()));
		ASSERT_TRUE(f.openReadFile("nodes.bin"));
	}
	void TearDown() override
	{
		// The name is registered again with null and size 0 while the string still exists, since
		// gtest destroys the fixture only after TearDown.
		TFile::AddMemoryFile("nodes.bin", nullptr, 0);
		filetest::TFileLayerTest::TearDown();
	}
	// Copies the value's bytes as they lie in memory, so expected records are in the byte order of
	// the machine running the test.
	static std::string Int(int32_t v)
	{
		std::string s(4, '\0');
		std::memcpy(s.data(), &v, 4);
		return s;
	}
	static std::string Double(double v)
	{
		std::string s(8, '\0');
		std::memcpy(s.data(), &v, 8);
		return s;
	}

	std::string memory;
};

TEST_F(NodeRecord, LaysOutFlagKindRoundedPositionAndLinksByBlockIndex)
{
	auto n = MakeNodes(3);
	n[0]->setMacroNode(true);
	n[0]->setNodeKind(2);
	// Halves round upward, not away from zero: 10.5 becomes 11 and -3.5 becomes -3.
	n[0]->setPos(Vector2d(10.5, -3.5));
	n[1]->setPos(Vector2d(2.4, 7.6));
	// Node 2 is linked before node 1 so that the record shows link order, not index order.
	n[0]->addSibling(n[2].get());
	n[0]->addSibling(n[1].get());
	n[0]->addMacroSibling(n[2].get(), 123.25);
	std::map<Element*, int> index{{n[0].get(), 0}, {n[1].get(), 1}, {n[2].get(), 2}};
	std::string const bytes = written([&](OvGUI::BinaryFile& f) {
		f.writeInt(3);
		for (auto& node : n)
			node->writeBinary(index, f, 0);
	});
	// The order is macro flag, one byte of kind, x, y, sibling count and indices, then macro count
	// with an index and a cost for each link: 41 bytes here. The comparison starts at offset 4,
	// past the block count.
	std::string const first = Int(1) + std::string(1, '\2') + Int(11) + Int(-3) + Int(2) + Int(2)
		+ Int(1) + Int(1) + Int(2) + Double(123.25);
	ASSERT_GE(bytes.size(), 4 + first.size());
	EXPECT_EQ(bytes.substr(4, first.size()), first);

	// Read back as the level reader does: all nodes first, then each record.
	OvGUI::BinaryFile f;
	openBytes(f, bytes);
	int32_t const count = f.readInt();
	auto back = MakeNodes(count);
	// Every node must exist before the first record is read, because links are indices into this
	// list and record 0 already names nodes 2 and 1.
	std::vector<NodeElement*> all;
	for (auto& node : back)
		all.push_back(node.get());
	for (auto& node : back)
		node->readBinary(all, f, 0);
	EXPECT_FALSE(f.isDamaged());
	EXPECT_EQ(f.bytesLeft(), 0);
	EXPECT_TRUE(back[0]->isMacroNode());
	EXPECT_EQ(back[0]->getNodeKind(), 2);
	EXPECT_EQ(back[0]->getPos().x, 11);
	EXPECT_EQ(back[0]->getPos().y, -3);
	EXPECT_EQ(back[1]->getPos().x, 2);
	EXPECT_EQ(back[1]->getPos().y, 8);
	EXPECT_EQ(back[0]->getSiblings(), (std::vector<NodeElement*>{all[2], all[1]}));
	// Both ends write the link, so it turns up again in the record of node 2. It must still be
	// listed once.
	EXPECT_EQ(back[2]->getSiblings(), (std::vector<NodeElement*>{all[0]}));
	EXPECT_EQ(back[2]->getMacroSiblings(), (std::vector<NodeElement*>{all[0]}));
	EXPECT_EQ(back[2]->getMacroSiblingDistances(), (std::vector<double>{123.25}));
	EXPECT_FALSE(back[1]->isMacroNode());
	// Written again, the block is the same byte for byte.
	std::map<Element*, int> again{{all[0], 0}, {all[1], 1}, {all[2], 2}};
	EXPECT_EQ(written([&](OvGUI::BinaryFile& out) {
		out.writeInt(3);
		for (auto& node : back)
			node->writeBinary(again, out, 0);
	}),
		bytes);
}

TEST_F(NodeRecord, ACountBeyondTheFileMarksItDamaged)
{
	// A complete flag, kind and position, so that the damage in each case lies in the link counts
	// or what follows them.
	std::string const head = Int(0) + std::string(1, '\0') + Int(5) + Int(6);
	struct Case {
		char const* what;
		std::string record;
	};
	Case const cases[] = {
		{"sibling count past the file", head + Int(100000) + Int(1)},
		{"negative sibling count", head + Int(-1) + Int(0)},
		{"macro count past the file", head + Int(0) + Int(2) + Int(1) + Double(1)},
		{"cut short", head + Int(1)},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		OvGUI::BinaryFile f;
		openBytes(f, c.record);
		// Index 1 exists in this block, so in the first case only the impossible count can keep
		// the link from being made.
		auto n = MakeNodes(2);
		std::vector<NodeElement*> all{n[0].get(), n[1].get()};
		n[0]->readBinary(all, f, 0);
		EXPECT_TRUE(f.isDamaged());
		EXPECT_FALSE(n[1]->hasSiblings());
	}
}

TEST_F(NodeRecord, BadLinksAreSkippedAndTheRecordsAfterThemStayInStep)
{
	// Three records of a block of three; the first names a node past the block, a negative
	// index, itself and its sibling twice, in both kinds of link. The second and third are
	// sound and must read as written.
	std::string const first = Int(1) + std::string(1, '\1') + Int(5) + Int(6)
		+ Int(5) + Int(1) + Int(3) + Int(-1) + Int(0) + Int(1)
		+ Int(4) + Int(2) + Double(7.5) + Int(2) + Double(8) + Int(0) + Double(9) + Int(99)
		+ Double(1);
	std::string const second = Int(0) + std::string(1, '\0') + Int(-7) + Int(8) + Int(1) + Int(0)
		+ Int(0);
	std::string const third = Int(1) + std::string(1, '\2') + Int(9) + Int(10) + Int(0) + Int(1)
		+ Int(0) + Double(7.5);
	OvGUI::BinaryFile f;
	openBytes(f, first + second + third);
	auto n = MakeNodes(3);
	std::vector<NodeElement*> all{n[0].get(), n[1].get(), n[2].get()};
	{
		// Four siblings are dropped (3, -1, 0 and the second 1) and three macro links (the second
		// 2, 0 and 99), which makes 7 reported in one message.
		TExpectLogErrors skipped("path node 0 at (5, 6): skipped 7 of its links", 1);
		n[0]->readBinary(all, f, 0);
	}
	n[1]->readBinary(all, f, 0);
	n[2]->readBinary(all, f, 0);
	EXPECT_FALSE(f.isDamaged());
	EXPECT_EQ(f.bytesLeft(), 0);
	EXPECT_EQ(n[0]->getSiblings(), (std::vector<NodeElement*>{n[1].get()}));
	EXPECT_EQ(n[0]->getMacroSiblings(), (std::vector<NodeElement*>{n[2].get()}));
	// The first mention of a link wins, so the repeat's cost of 8 is dropped. The costs of skipped
	// links still have to be read, or the next record would start in the wrong place.
	EXPECT_EQ(n[0]->getMacroSiblingDistances(), (std::vector<double>{7.5}));
	EXPECT_EQ(n[1]->getPos(), Vector2d(-7, 8));
	EXPECT_EQ(n[1]->getSiblings(), (std::vector<NodeElement*>{n[0].get()}));
	EXPECT_TRUE(n[2]->isMacroNode());
	EXPECT_EQ(n[2]->getNodeKind(), 2);
	EXPECT_EQ(n[2]->getMacroSiblings(), (std::vector<NodeElement*>{n[0].get()}));
}

TEST_F(NodeRecord, LinksPastTheNineHundredAndNinetyNinthAreSkipped)
{
	// A hub listing 1001 links, each to a node of its own, reads the first 999 of them.
	std::string record = Int(0) + std::string(1, '\0') + Int(0) + Int(0) + Int(1001);
	for (int i = 1; i <= 1001; ++i)
		record += Int(i);
	record += Int(0);
	OvGUI::BinaryFile f;
	openBytes(f, record);
	// The hub is index 0 and its targets are 1 to 1001, so every index is valid and only the link
	// limit can cause a skip.
	auto n = MakeNodes(1002);
	std::vector<NodeElement*> all;
	for (auto& node : n)
		all.push_back(node.get());
	TExpectLogErrors skipped("skipped 2 of its links", 1);
	n[0]->readBinary(all, f, 0);
	EXPECT_FALSE(f.isDamaged());
	// The two links over the limit are consumed from the file as well. Links are taken in file
	// order, so the last one kept is node 999.
	EXPECT_EQ(f.bytesLeft(), 0);
	ASSERT_EQ(n[0]->getSiblings().size(), 999u);
	EXPECT_EQ(n[0]->getSiblings().back(), all[999]);
}

TEST(NodeDrawing, CircleOfTheKindsColourAndALineToEveryLinkFromTheNode)
{
	TRecordingRenderer* rec = tktest::OpenRecording();
	OvGUI::Window window;
	window.setSpriteLeft(0);
	window.setSpriteTop(0);
	NodeElement macro, plain, other;
	macro.setMacroNode(true);
	macro.setPos(Vector2d(100.9, 50));
	plain.setNodeKind(1);
	plain.setPos(Vector2d(200, 50));
	other.setPos(Vector2d(100, 300));
	macro.addSibling(&plain);
	macro.addMacroSibling(&other, 250);

	// Returns the vertices recorded since the last call and clears the recorder. Call it before
	// drawing the expected shapes, or both drawings end up in one list.
	auto take = [rec]() {
		std::vector<std::vector<TTransformedLitVert>> out;
		for (auto const& r : rec->GetRecords(TRecordingRenderer::kDrawVertices))
			out.push_back(r.mVertices);
		rec->Clear();
		return out;
	};
	// Compares exactly, with no tolerance, in draw order. That works because the expected shapes
	// are drawn through the same Shapes calls and recorder.
	auto same = [](std::vector<std::vector<TTransformedLitVert>> const& a,
					std::vector<std::vector<TTransformedLitVert>> const& b) {
		if (a.size() != b.size())
			return false;
		for (size_t i = 0; i < a.size(); ++i) {
			if (a[i].size() != b[i].size())
				return false;
			for (size_t k = 0; k < a[i].size(); ++k)
				if (a[i][k].mPos.x != b[i][k].mPos.x || a[i][k].mPos.y != b[i][k].mPos.y
					|| !(a[i][k].mDiffuse == b[i][k].mDiffuse))
					return false;
		}
		return true;
	};
	OvGUI::Shapes* shapes = OvGUI::Shapes::instance();

	macro.draw(&window);
	auto drawn = take();
	// The position is cut to whole units, 100.9 to 100, for the circle and for the start of each
	// line.
	shapes->drawCircleEdge(100, 50, 7, 1, 0, 0, 1);
	shapes->drawLine(100, 50, 200, 50, 1, 1, 1, 0.15);
	shapes->drawLine(100, 50, 100, 300, 0, 0.5, 1, 0.5);
	EXPECT_TRUE(same(drawn, take()));

	plain.draw(&window);
	drawn = take();
	shapes->drawCircleEdge(200, 50, 4, 0.5, 0, 0, 1);
	// The link is drawn from this end too, so a linked pair gets its line once for each node
	// drawn.
	shapes->drawLine(200, 50, 100, 50, 1, 1, 1, 0.15);
	EXPECT_TRUE(same(drawn, take()));

	// With the extra arguments the circle is filled in the given colour, while its radius and the
	// link lines stay the same.
	plain.draw(&window, true, 0, 1, 0, 0.5);
	drawn = take();
	shapes->drawFillCircle(200, 50, 4, 0, 1, 0, 0.5);
	shapes->drawLine(200, 50, 100, 50, 1, 1, 1, 0.15);
	EXPECT_TRUE(same(drawn, take()));

	tktest::CloseRecording();
	OvGUI::Shapes::deleteInstance();
}

} // namespace
