/*
 * Checks how binary animation definitions are read against a set of image maps, and the text
 * compiler that makes such files. Text goes through AnimationTextToBinary(), its bytes are
 * registered as a memory file, and readBinary() builds definitions whose frames point to cells of
 * the maps passed in, so the maps have to be loaded first. The tests for damage and for bad times
 * patch compiled bytes at known offsets, then check the result, the definitions that are left and
 * the lines logged.
 */
#include "mkanims.h"
#include "qmlib/files/file_testutil.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/pathnames.h"

#include "base/debug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <list>
#include <string>
#include "support/logexpect.h"

using OvGUI::AnimationDef;
using OvGUI::AnimationDefs;
using OvGUI::ImageMaps;

namespace {

// Three cells in one map; their order gives the cell numbers 0, 1 and 2 that the frames are
// checked against.
char const kMapsXml[] = R"(<imagemaps>
  <imagemap name="pics" width="64" height="32">
    <cell name="a" x1="0" y1="0" x2="16" y2="16"/>
    <cell name="b" x1="16" y1="0" x2="32" y2="16"/>
    <cell name="c" x1="32" y1="0" x2="48" y2="16"/>
  </imagemap>
</imagemaps>
)";

// Definition files made by the data tool from its text form, read through the file layer
// from memory.
class AnimationDefsTest : public filetest::TFileLayerTest {
protected:
	void SetUp() override
	{
		filetest::TFileLayerTest::SetUp();
		TFile::AddMemoryFile("maps.xml", kMapsXml, uint32_t(std::strlen(kMapsXml)));
		maps = ImageMaps::makeDetached();
		ASSERT_TRUE(maps->readXML("maps.xml"));
		// Installed after the maps are read, so log holds only what the test body causes.
		SetDbgSink([this](char const* line) { log += std::string(line) + "\n"; });
	}
	void TearDown() override
	{
		// The sink points to this fixture and appends to its log, so it has to go before the
		// fixture does. The base class is torn down last, the reverse of SetUp().
		SetDbgSink({});
		AnimationDefs::deleteInstance();
		ImageMaps::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		filetest::TFileLayerTest::TearDown();
	}

	// Registers bytes as a memory file (kept alive by the fixture).
	void putBytes(char const* name, std::string const& bytes)
	{
		// The memory file is given a pointer to these bytes. A list never moves its elements when
		// it grows, whereas a vector could reallocate and leave the files registered earlier
		// pointing at freed memory.
		files.push_back(bytes);
		TFile::AddMemoryFile(name, files.back().data(), uint32_t(files.back().size()));
	}

	std::string compile(std::string const& text)
	{
		std::string bytes, error;
		// EXPECT and not ASSERT, which only works in functions returning void. After a failure the
		// caller goes on with whatever bytes there are.
		EXPECT_TRUE(AnimationTextToBinary(text, &bytes, &error)) << error;
		return bytes;
	}

	std::unique_ptr<ImageMaps> maps;
	std::list<std::string> files;
	std::string log;
};

TEST_F(AnimationDefsTest, ReadsWhatTheToolWrites)
{
	putBytes("anims.bin", compile(R"(# two definitions
anim walk time=2 loop priority=3
frame a weight=1 flipx ox=-4 oy=7 angle=12.5 scale=1.5 interp priority=8
frame b weight=1 flipy
frame c weight=2
anim idle
frame b
)"));
	auto defs = AnimationDefs::makeDetached();
	ASSERT_TRUE(defs->readBinary("anims.bin", *maps));
	EXPECT_EQ(defs->getDefs().size(), 2u);
	EXPECT_EQ(defs->get("run"), nullptr);

	AnimationDef* walk = defs->get("walk");
	ASSERT_NE(walk, nullptr);
	EXPECT_EQ(walk->getTime(), 2.0);
	EXPECT_TRUE(walk->getLooping());
	EXPECT_EQ(walk->getPriority(), 3);
	ASSERT_EQ(walk->getNumFrames(), 3);
	// Weights 1, 1 and 2 share 2 s: 2 * 1 / 4 = 0.5 for the first frame and 2 * 2 / 4 = 1 for the
	// last.
	EXPECT_DOUBLE_EQ(walk->getRealFrameTime(0), 0.5);
	EXPECT_DOUBLE_EQ(walk->getRealFrameTime(2), 1.0);
	OvGUI::AnimationFrame const* f = walk->getFrame(0);
	// Compared as pointers: the frame refers to the cell held by maps and does not own it, so maps
	// must live as long as the definitions are used.
	EXPECT_EQ(f->cellPair, maps->getCell("a"));
	EXPECT_EQ(f->imageMap, maps->get("pics"));
	EXPECT_EQ(f->cell, 0);
	EXPECT_TRUE(f->flipX);
	EXPECT_FALSE(f->flipY);
	EXPECT_EQ(f->offsetX, -4);
	EXPECT_EQ(f->offsetY, 7);
	EXPECT_FLOAT_EQ(f->angle, 12.5f);
	EXPECT_FLOAT_EQ(f->scale, 1.5f);
	EXPECT_TRUE(f->interpolate);
	EXPECT_EQ(f->priority, 8);
	EXPECT_EQ(walk->getFrame(1)->cell, 1);
	EXPECT_TRUE(walk->getFrame(1)->flipY);
	// A frame that names no priority gets -1, which defers to the definition's own.
	EXPECT_EQ(walk->getFrame(1)->priority, -1);
	EXPECT_EQ(walk->getFrame(2)->cell, 2);

	AnimationDef* idle = defs->get("idle");
	ASSERT_NE(idle, nullptr);
	// An anim line without options gives 1 s, no looping and priority 0.
	EXPECT_EQ(idle->getTime(), 1.0);
	EXPECT_FALSE(idle->getLooping());
	EXPECT_EQ(idle->getPriority(), 0);
	EXPECT_EQ(log, "");
}

TEST_F(AnimationDefsTest, MissingCellsAreDroppedAndALaterNameReplaces)
{
	putBytes("anims.bin", compile(R"(anim walk time=3
frame a
frame nowhere weight=5
frame c weight=2
anim walk time=4
frame b
frame b
)"));
	auto defs = AnimationDefs::makeDetached();
	// Set up before the read that logs. The missing cell is reported although the second walk
	// replaces this one, and frame 1 is its index in the file, counted from 0.
	TExpectLogErrors missingCell("anims.bin: animation walk, frame 1: no image map cell nowhere", 1);
	ASSERT_TRUE(defs->readBinary("anims.bin", *maps));
	AnimationDef* walk = defs->get("walk");
	ASSERT_NE(walk, nullptr);
	EXPECT_EQ(walk->getTime(), 4.0);
	// Two frames, not four: the later definition replaces the earlier one and does not add to it.
	EXPECT_EQ(walk->getNumFrames(), 2);

	putBytes("first.bin", compile("anim walk time=3\nframe a\nframe nowhere weight=5\nframe c weight=2\n"));
	auto first = AnimationDefs::makeDetached();
	TExpectLogErrors firstMissingCell("first.bin: animation walk, frame 1: no image map cell", 1);
	ASSERT_TRUE(first->readBinary("first.bin", *maps));
	walk = first->get("walk");
	ASSERT_EQ(walk->getNumFrames(), 2);
	// The frames left share the whole duration by their weights.
	EXPECT_DOUBLE_EQ(walk->getRealFrameTime(0), 1.0);
	// The weight 5 of the dropped frame no longer counts: the sum is 1 + 2 = 3, so this frame gets
	// 3 * 2 / 3 = 2 s.
	EXPECT_DOUBLE_EQ(walk->getRealFrameTime(1), 2.0);

	// Without its image maps every frame misses its cell: one line for the file, not one for
	// each frame.
	putBytes("nomaps.bin", compile("anim walk\nframe a\nframe b\nanim idle\nframe c\n"));
	auto without = AnimationDefs::makeDetached();
	auto noMaps = ImageMaps::makeDetached();
	// Three frames miss their cells: the first is named and the other two are only counted.
	TExpectLogErrors oneLine("AnimationDefs: nomaps.bin: animation walk, frame 0: no image map cell a "
		"(and 2 more faults in the file)", 1);
	ASSERT_TRUE(without->readBinary("nomaps.bin", *noMaps));
	// Both definitions stay registered although none of their frames found a cell.
	EXPECT_EQ(without->getDefs().size(), 2u);
}

TEST_F(AnimationDefsTest, DamagedFilesKeepOnlyWhatWasReadWhole)
{
	std::string const good = compile("anim one\nframe a\nanim two\nframe b\nframe c\n");
	// Overwrites four bytes, lowest byte first. The string is taken by value, so good itself stays
	// intact for the next case.
	auto setInt = [](std::string bytes, size_t at, uint32_t v) {
		for (int i = 0; i < 4; ++i)
			bytes[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
		return bytes;
	};
	// Offsets: version 0, count 4; "one" starts at 8: string (4 + 4), double, bool, int,
	// frame count at 8 + 8 + 8 + 4 + 4 = 32; a frame of cell "a" takes 6 + 40 bytes.
	size_t const secondFrameCount = 32 + 4 + 46 + 8 + 8 + 4 + 4;
	struct Case {
		char const* what;
		std::string bytes;
		bool result;
		std::vector<char const*> names;
	};
	// Damage in the header or in the first definition leaves nothing, damage in the second leaves
	// "one". Cutting 3 bytes hits only the last frame, yet "two" is dropped whole and not kept
	// with its first frame.
	Case const cases[] = {
		{"intact", good, true, {"one", "two"}},
		{"huge definition count", setInt(good, 4, 0x7FFFFFFF), false, {}},
		{"negative definition count", setInt(good, 4, 0x80000000u), false, {}},
		{"huge frame count", setInt(good, 32, 1000000), false, {}},
		{"huge frame count in the second", setInt(good, secondFrameCount, 0x40000000), false,
			{"one"}},
		{"cut short", good.substr(0, good.size() - 3), false, {"one"}},
		{"empty", "", false, {}},
	};
	// Guards the offsets: secondFrameCount is 106, and 106 - 20 = 86 is where the letters of "two"
	// begin, after the 4-byte length at 82. If the layout changed, the cases would patch the wrong
	// field.
	ASSERT_EQ(good.substr(secondFrameCount - 20, 4), std::string("two\0", 4));
	int n = 0;
	for (Case const& c : cases) {
		// A name of its own for each case, so that none reads the bytes registered for an earlier
		// one.
		std::string name = "case" + std::to_string(n++) + ".bin";
		putBytes(name.c_str(), c.bytes);
		auto defs = AnimationDefs::makeDetached();
		// Emptied for each case, since the last check wants a line exactly when the read failed.
		log.clear();
		TExpectLogErrors damaged(name + ": damaged", c.result ? 0 : 1);
		EXPECT_EQ(defs->readBinary(name.c_str(), *maps), c.result) << c.what;
		EXPECT_EQ(defs->getDefs().size(), c.names.size()) << c.what;
		for (char const* keep : c.names)
			EXPECT_NE(defs->get(keep), nullptr) << c.what << " keeps " << keep;
		EXPECT_EQ(log.empty(), c.result) << c.what << ": " << log;
	}
}

// A time that is not a number gives one line naming the file and the animation, and is read
// as a value the clock can work with: NaN as 0, an infinity as the largest finite time.
TEST_F(AnimationDefsTest, TimesThatAreNotNumbersGiveOneLineAndSafeValues)
{
	std::string const good = compile("anim walk time=2\nframe a weight=1 ox=0 interp\n"
	                                  "frame b weight=3 ox=10\n");
	// Offsets: version 0, count 4, "walk" 8 (4 + 5 bytes), total time 17; looping, priority
	// and frame count 25 to 36; the first frame's cell "a" 37 (4 + 2), its weight 43.
	size_t const totalAt = 17;
	size_t const weightAt = 43;
	// Copies the bit pattern as it is, which also works for NaN and the infinities.
	auto setDouble = [](std::string bytes, size_t at, double v) {
		std::memcpy(&bytes[at], &v, 8);
		return bytes;
	};
	// Writing the value that is already there must change nothing. That confirms both the offset
	// and the byte order before the cases rely on them.
	ASSERT_EQ(good.substr(totalAt, 8), std::string(setDouble(good, totalAt, 2.0).substr(totalAt, 8)));
	ASSERT_EQ(good.substr(weightAt, 8), std::string(setDouble(good, weightAt, 1.0).substr(weightAt, 8)));
	double const nan = std::numeric_limits<double>::quiet_NaN();
	double const inf = std::numeric_limits<double>::infinity();
	double const most = std::numeric_limits<double>::max();
	struct Case {
		char const* what;
		std::string bytes;
		double total;
		double firstWeight;
		char const* line;
	};
	// The sign matters for an infinity, which becomes the largest finite value of that sign, but
	// not for NaN, which becomes 0. Two bad times in one file still give a single line, with the
	// count 2.
	Case const cases[] = {
		{"NaN total time", setDouble(good, totalAt, nan), 0.0, 1.0, "1 animation time(s)"},
		{"infinite total time", setDouble(good, totalAt, inf), most, 1.0, "1 animation time(s)"},
		{"NaN weight", setDouble(good, weightAt, -nan), 2.0, 0.0, "1 animation time(s)"},
		{"negative infinite weight", setDouble(good, weightAt, -inf), 2.0, -most,
			"1 animation time(s)"},
		{"NaN everywhere", setDouble(setDouble(good, totalAt, nan), weightAt, nan), 0.0, 0.0,
			"2 animation time(s)"},
	};
	int n = 0;
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		std::string name = "times" + std::to_string(n++) + ".bin";
		putBytes(name.c_str(), c.bytes);
		auto defs = AnimationDefs::makeDetached();
		TExpectLogErrors notANumber("AnimationDefs: " + name + ": " + c.line +
			" not a finite number, the first in animation walk", 1);
		// A bad time is not damage: the read succeeds and the definition is kept.
		EXPECT_TRUE(defs->readBinary(name.c_str(), *maps));
		AnimationDef* walk = defs->get("walk");
		ASSERT_NE(walk, nullptr);
		EXPECT_EQ(walk->getTime(), c.total);
		// This field holds the weight as read, not the seconds that getRealFrameTime() derives
		// from it.
		EXPECT_EQ(walk->getFrame(0)->time, c.firstWeight);
		// Both frames are checked because a NaN weight would spread through the sum into the share
		// of the other one.
		for (int i = 0; i < 2; ++i)
			EXPECT_FALSE(std::isnan(walk->getRealFrameTime(i))) << i;
		for (float into : {0.0f, 0.5f}) {
			bool flipX = false, flipY = false;
			float scale = 1.0f, angle = 0.0f;
			OvGUI::Vector2d offset(0, 0);
			walk->getCurrentVars(0, into, flipX, flipY, scale, angle, offset);
			EXPECT_FALSE(std::isnan(scale)) << into;
			EXPECT_FALSE(std::isnan(angle)) << into;
			// The offset blends from 0 in this frame to 10 in the next, so whatever the times are
			// it has to stay between them. NaN would fail these comparisons too.
			EXPECT_GE(offset.getX(), 0.0) << into;
			EXPECT_LE(offset.getX(), 10.0) << into;
		}
	}
}

TEST_F(AnimationDefsTest, TheRegistryReadsItsFileAfterTheImageMaps)
{
	// Both files have to be registered before the first instance() call, which reads them.
	TFile::AddMemoryFile("graphics/imagemaps.xml", kMapsXml, uint32_t(std::strlen(kMapsXml)));
	putBytes("animationdefs.bin", compile("anim blink time=0.5 loop\nframe a\nframe b\n"));
	AnimationDefs* defs = AnimationDefs::instance();
	// The fixture's own maps are detached, so this instance can only have been made by the
	// registry while it loaded.
	ASSERT_NE(ImageMaps::getInstanceIfAny(), nullptr);
	AnimationDef* blink = defs->get("blink");
	ASSERT_NE(blink, nullptr);
	EXPECT_EQ(blink->getNumFrames(), 2);
	// The frames point into the shared image maps, not into the fixture's detached copy.
	EXPECT_EQ(blink->getImageMap(1), ImageMaps::instance()->get("pics"));
	EXPECT_EQ(AnimationDefs::instance(), defs);
}

TEST_F(AnimationDefsTest, AMissingFileLeavesTheRegistryEmpty)
{
	// No definition file is registered here, so the registry still has to be created, only without
	// entries.
	AnimationDefs* defs = AnimationDefs::instance();
	EXPECT_TRUE(defs->getDefs().empty());
	EXPECT_EQ(defs->get("anything"), nullptr);
	// Without a line: a program that needs its animations names them missing at its start.
	EXPECT_FALSE(AnimationDefs::makeDetached()->readBinary("animationdefs.bin", *maps));
}

TEST(MkAnimsTest, RejectsBrokenDescriptions)
{
	struct Case {
		char const* text;
		char const* error;
	};
	Case const cases[] = {
		{"frame a\n", "line 1: frame before the first anim"},
		{"anim x\n\n# none\n", "line 1: anim \"x\" has no frames"},
		{"anim x time=fast\nframe a\n", "line 1: bad value in \"time=fast\""},
		{"anim x time=-1\nframe a\n", "line 1: bad value in \"time=-1\""},
		{"anim x\nframe a ox=1.5\n", "line 2: bad value in \"ox=1.5\""},
		{"anim x\nframe a wobble\n", "line 2: unknown word \"wobble\""},
		{"anim x\nframe a loop\n", "line 2: unknown word \"loop\""},
		{"anim x\nframe a\nsprite y\n", "line 3: unknown statement \"sprite\""},
		{"anim\n", "line 1: anim without a name"},
	};
	for (Case const& c : cases) {
		std::string bytes, error;
		EXPECT_FALSE(AnimationTextToBinary(c.text, &bytes, &error)) << c.text;
		EXPECT_EQ(error, c.error);
	}
	std::string bytes, error;
	ASSERT_TRUE(AnimationTextToBinary("", &bytes, &error));
	// Empty text is valid and gives just the header, version 1 and count 0 in four bytes each. The
	// length 8 is spelled out because the string would otherwise end at its first zero byte.
	EXPECT_EQ(bytes, std::string("\1\0\0\0\0\0\0\0", 8));
}

} // namespace
