// World-map positions: their block of the level binary file read and written back byte for
// byte, cut records, and the element's answers and debug marker.
#include "qmlib/files/file_testutil.h"

#include "game/levels/worldmapposelement.h"
#include "render/recordingrenderer.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/core/recording_testutil.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using OvGUI::Vector2d;

// The cast to unsigned keeps the two's-complement bits, so -1 becomes four 0xFF bytes.
std::string Int32LE(int32_t v)
{
	std::string out;
	AppendLE32(out, uint32_t(v));
	return out;
}

class WorldMapPosTest : public filetest::TFileLayerTest {
protected:
	void TearDown() override
	{
		// The entry is replaced with null data and size 0 while `memory`, whose bytes it was
		// given, still exists.
		TFile::AddMemoryFile("mem.bin", nullptr, 0);
		filetest::TFileLayerTest::TearDown();
	}
	void openBytes(OvGUI::BinaryFile& f, std::string const& bytes)
	{
		// Callers pass temporaries such as a substr result, so the bytes are kept in the fixture,
		// where the pointer registered below stays valid after this helper returns. A second call
		// overwrites them, so only one input can be in use at a time.
		memory = bytes;
		TFile::AddMemoryFile("mem.bin", memory.data(), uint32_t(memory.size()));
		ASSERT_TRUE(f.openReadFile("mem.bin"));
	}

	std::string memory;
};

// A level's block of world-map positions as the engine lays it out: the count, then the
// records. The engine reads the count; each element its four ints.
TEST_F(WorldMapPosTest, BlockReadsAndWritesBackByteForByte)
{
	// 4 + 3 * 16 = 52 bytes. Each record holds x, y, then the world-map x and y; the negative
	// values check that the sign survives both ways.
	std::string const golden = Int32LE(3) + Int32LE(100) + Int32LE(-200) + Int32LE(412) + Int32LE(96) + Int32LE(-32000) +
	                           Int32LE(31999) + Int32LE(0) + Int32LE(799) + Int32LE(0) + Int32LE(0) + Int32LE(-1) +
	                           Int32LE(600);
	OvGUI::BinaryFile in;
	openBytes(in, golden);
	int const count = in.readInt();
	// A record is four ints of 4 bytes, so the 48 bytes left after the count just hold the three
	// records. The check comes before the loop that trusts the count.
	ASSERT_TRUE(in.countFits(count, 16));
	std::vector<std::unique_ptr<WorldMapPosElement>> elements;
	for (int i = 0; i < count; ++i) {
		elements.push_back(std::make_unique<WorldMapPosElement>());
		elements.back()->readBinary(in, 0);
	}
	EXPECT_FALSE(in.isDamaged());
	EXPECT_EQ(in.bytesLeft(), 0);
	EXPECT_EQ(elements[0]->getPos(), Vector2d(100, -200));
	EXPECT_EQ(elements[0]->getWorldMapPos(), Vector2d(412, 96));
	EXPECT_EQ(elements[2]->getWorldMapPos(), Vector2d(-1, 600));

	OvGUI::BinaryFile out;
	ASSERT_TRUE(out.openWriteFile("user:level.bin"));
	out.writeInt(int32_t(elements.size()));
	for (auto const& e : elements)
		e->writeBinary(out, 0);
	// Closed before the comparison, so that the bytes on disk are complete.
	ASSERT_TRUE(out.close());
	EXPECT_EQ(Disk("user/level.bin"), golden);
}

TEST_F(WorldMapPosTest, RecordRoundsEachValueToTheNearestWholeUnit)
{
	WorldMapPosElement e;
	// Halves go up, not away from zero: 100.5 gives 101 but -20.5 gives -20. Truncation would
	// instead show in -0.51, which has to give -1.
	e.setPos(Vector2d(100.5, -20.5));
	e.setWorldMapPos(Vector2d(399.49, -0.51));
	OvGUI::BinaryFile out;
	ASSERT_TRUE(out.openWriteFile("user:rec.bin"));
	e.writeBinary(out, 7); // the version is not used
	ASSERT_TRUE(out.close());
	EXPECT_EQ(Disk("user/rec.bin"), Int32LE(101) + Int32LE(-20) + Int32LE(399) + Int32LE(-1));
}

TEST_F(WorldMapPosTest, CutRecordLeavesTheElementAndMarksTheFileDamaged)
{
	std::string const record = Int32LE(5) + Int32LE(6) + Int32LE(7) + Int32LE(8);
	// Every length from 0 to 15 is tried, cuts between ints as well as inside one. At 12 bytes 5,
	// 6 and 7 are all there, yet the position must stay (1, 2): a record is taken whole or not at
	// all.
	for (size_t length = 0; length < record.size(); ++length) {
		SCOPED_TRACE(length);
		OvGUI::BinaryFile in;
		openBytes(in, record.substr(0, length));
		WorldMapPosElement e;
		// Start values differ from both the record and the zero defaults, so a partial read and a
		// reset would each be noticed.
		e.setPos(Vector2d(1, 2));
		e.setWorldMapPos(Vector2d(3, 4));
		e.readBinary(in, 0);
		EXPECT_TRUE(in.isDamaged());
		EXPECT_EQ(e.getPos(), Vector2d(1, 2));
		EXPECT_EQ(e.getWorldMapPos(), Vector2d(3, 4));
	}
	// A file already damaged reads nothing more.
	OvGUI::BinaryFile in;
	openBytes(in, Int32LE(1) + record);
	// 1000 records would need 16000 bytes and the file has 20, so the failed check itself marks
	// the file damaged. The complete record behind it must then stay unread, with all 20 bytes
	// left.
	ASSERT_FALSE(in.countFits(1000, 16));
	WorldMapPosElement e;
	e.readBinary(in, 0);
	EXPECT_EQ(e.getPos(), Vector2d(0, 0));
	EXPECT_EQ(in.bytesLeft(), 20);
}

TEST_F(WorldMapPosTest, FourteenSquareMarkerThatNeverCollides)
{
	WorldMapPosElement e;
	EXPECT_EQ(e.getPos(), Vector2d(0, 0));
	EXPECT_EQ(e.getWorldMapPos(), Vector2d(0, 0));
	e.setPos(Vector2d(-3.5, 10));
	// The half size of 7 is applied before truncating toward zero: -10.5 gives -10 and 3.5 gives
	// 3. Truncating the position first would make the right edge 4.
	EXPECT_EQ(e.getExtentX1(), -10);
	EXPECT_EQ(e.getExtentX2(), 3);
	EXPECT_EQ(e.getExtentY1(), 3);
	EXPECT_EQ(e.getExtentY2(), 17);
	EXPECT_EQ(e.getElementType(), kElementWorldMapPos);
	EXPECT_EQ(e.getIntersectionType(), kIntersectNone);
	EXPECT_EQ(e.getIntersectionPolys(), nullptr);
	EXPECT_EQ(e.getBiggerDim(), 14);
	EXPECT_DOUBLE_EQ(e.getRadius(), 0.705);
	EXPECT_EQ(e.getDrawPointY(), 0);
	EXPECT_FALSE(e.getDeleteMe());
}

TEST_F(WorldMapPosTest, MarkerIsALightBlueDiscWithABlackRimAtTheTruncatedPosition)
{
	TRecordingRenderer* rec = tktest::OpenRecording();
	OvGUI::Window window;
	// A non-zero sprite origin makes a marker drawn without the conversion to screen coordinates
	// miss the expected vertices.
	window.setSpriteLeft(-100);
	window.setSpriteTop(-50);
	WorldMapPosElement e;
	// Truncation gives (20, -10); rounding down would give -11 for y.
	e.setPos(Vector2d(20.9, -10.9));
	e.draw(&window);
	auto drawn = rec->GetRecords(TRecordingRenderer::kDrawVertices);
	// Cleared so that the second recording holds only the shapes drawn directly. They follow in
	// the marker's order, disc then rim, because records are compared by index.
	rec->Clear();
	// The same shapes drawn directly at the screen point of (20, -10).
	OvGUI::Shapes::instance()->drawFillCircle(window.spriteToScreenX(20),
		window.spriteToScreenY(-10), 7, 0.5, 0.5, 1.0, 1.0);
	OvGUI::Shapes::instance()->drawCircleEdge(window.spriteToScreenX(20),
		window.spriteToScreenY(-10), 7, 0, 0, 0, 1.0);
	auto want = rec->GetRecords(TRecordingRenderer::kDrawVertices);
	ASSERT_EQ(drawn.size(), want.size());
	// Without this, two empty recordings would count as equal.
	ASSERT_FALSE(drawn.empty());
	for (size_t i = 0; i < drawn.size(); ++i) {
		ASSERT_EQ(drawn[i].mVertices.size(), want[i].mVertices.size());
		for (size_t k = 0; k < drawn[i].mVertices.size(); ++k) {
			EXPECT_EQ(drawn[i].mVertices[k].mPos.x, want[i].mVertices[k].mPos.x);
			EXPECT_EQ(drawn[i].mVertices[k].mPos.y, want[i].mVertices[k].mPos.y);
			EXPECT_TRUE(drawn[i].mVertices[k].mDiffuse == want[i].mVertices[k].mDiffuse);
		}
	}
	tktest::CloseRecording();
	OvGUI::Shapes::deleteInstance();
}

} // namespace
