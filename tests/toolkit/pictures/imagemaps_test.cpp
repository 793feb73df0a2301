// The image-map registry: reading "imagemaps.xml" (grids, names, later entries, the null
// map), need levels, and loading pictures (PNG, or JPEG with a mask) from a temporary
// resources folder.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/debug.h"
#include "files/file.h"
#include "render/texture.h"
#include "qmlib/files/file_testutil.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/pathnames.h"
#include "texture_testutil.h"
#include "support/logexpect.h"
#include "support/sourcedir.h"

using namespace OvGUI;

namespace {

// Gives the tests helpers that write into the assets folder below mRoot and rescan. Most tests
// then read a detached registry through read(), which leaves the singleton alone; the tests of
// start-up loading go through ImageMaps::instance() and so need their files in place before the
// first call.
class ImageMapsTest : public filetest::TFileLayerTest {
protected:
	void TearDown() override
	{
		// Both singletons go before the base fixture is torn down, so the next test's instance()
		// builds a new registry from that test's own files.
		ImageMaps::deleteInstance();
		Pathnames::deleteInstance();
		filetest::TFileLayerTest::TearDown();
	}

	// Writes graphics/<name> below the assets and rescans.
	void putGraphic(std::string const& name, std::string const& bytes)
	{
		// The assets folder is the root of resource names: a file put here is asked for as
		// "graphics/" + name. The rescan follows each write so that the new file can be found by
		// that name.
		Put("assets/graphics/" + name, bytes);
		TFile::ScanForResources();
	}
	void copyGraphic(char const* sample, std::string const& name)
	{
		std::filesystem::path from = std::string(QM_SOURCE_DIR) + "/tests/data/images/";
		// copy_file does not create missing folders, and this may be the first graphic of the
		// test.
		std::filesystem::create_directories(mRoot / "assets/graphics");
		// Without copy options an existing target is an error and throws, so a test can copy to a
		// given name only once.
		std::filesystem::copy_file(from / sample, mRoot / "assets/graphics" / name);
		TFile::ScanForResources();
	}

	// A registry read from the given file text.
	// Reads the document; skipped names the entries skipped, in order: the file's one error
	// line tells the first and counts the others.
	std::unique_ptr<ImageMaps> read(std::string const& xml, std::vector<std::string> const& skipped = {})
	{
		// Replaces the file of an earlier call, so one test may read several texts in turn.
		putGraphic("imagemaps.xml", xml);
		// Declared outside the if so that the expectation is still in force while readXML runs
		// below.
		std::unique_ptr<TExpectLogErrors> expected;
		if (!skipped.empty()) {
			// One fault gives only this prefix and the fault's own text. With two, as in the test
			// of document order, the line goes on with "; skipped (and 1 more faults in the
			// file)", so the wording of the second and later entries is not compared, only their
			// number.
			std::string line = "ImageMaps: graphics/imagemaps.xml: " + skipped.front();
			if (skipped.size() > 1)
				line += "; skipped (and " + std::to_string(skipped.size() - 1) +
				        " more faults in the file)";
			expected = std::make_unique<TExpectLogErrors>(line, 1);
		}
		auto maps = ImageMaps::makeDetached();
		// A fatal ASSERT cannot stand in a function that returns a value, hence EXPECT. A file
		// with skipped entries still counts as read.
		EXPECT_TRUE(maps->readXML("graphics/imagemaps.xml"));
		return maps;
	}

	// Gives the corners as "x1,y1,x2,y2", so that one comparison covers all four and a failure
	// prints the whole rectangle. A null cell gives "none" instead of a crash.
	static std::string rect(Cell const* c)
	{
		if (!c)
			return "none";
		return std::to_string(c->x1) + "," + std::to_string(c->y1) + "," + std::to_string(c->x2) +
		       "," + std::to_string(c->y2);
	}
};

TEST_F(ImageMapsTest, GridsAddCellsRowByRowOverTheDeclaredSize)
{
	// Only "nowidth" is listed as a fault: a missing attribute is reported, while a width of 0 is
	// accepted in silence and simply yields no cells.
	auto maps = read(R"(<imagemaps>
	  <imagemap name="all" width="100" height="70"><cellgrid width="32" height="32"/></imagemap>
	  <imagemap name="four" width="100" height="70"><cellgrid width="32" height="32" number="4"/></imagemap>
	  <imagemap name="padded" width="64" height="40"><cellgridpadded width="30" height="30"/></imagemap>
	  <imagemap name="nowidth" width="64" height="64"><cellgrid height="32"/></imagemap>
	  <imagemap name="zero" width="64" height="64"><cellgrid width="0" height="32"/></imagemap>
	</imagemaps>)", {"imagemap nowidth: a cellgrid without width or height"});
	ImageMap* all = maps->get("all");
	ASSERT_NE(all, nullptr);
	// 100 / 32 gives 3 whole columns and 70 / 32 gives 2 whole rows; the 4 pixels left at the
	// right and the 6 at the bottom make no cells. Cell 3 therefore opens the second row.
	ASSERT_EQ(all->getNumCells(), 6);
	EXPECT_EQ(rect(all->getCellAt(0)), "0,0,32,32");
	EXPECT_EQ(rect(all->getCellAt(2)), "64,0,96,32");
	EXPECT_EQ(rect(all->getCellAt(3)), "0,32,32,64");
	EXPECT_EQ(rect(all->getCellAt(5)), "64,32,96,64");
	// The number attribute stops the grid early: three cells fill the first row and the fourth
	// begins the next.
	EXPECT_EQ(maps->get("four")->getNumCells(), 4);
	EXPECT_EQ(rect(maps->get("four")->getCellAt(3)), "0,32,32,64");
	ImageMap* padded = maps->get("padded");
	// Padding puts one pixel on each side of a cell, so 30 x 30 cells lie 32 apart: 64 / 32 gives
	// 2 columns and 40 / 32 gives 1 row. The second cell starts at 32 + 1 = 33. The border does
	// not count in origWidth.
	ASSERT_EQ(padded->getNumCells(), 2);
	EXPECT_EQ(rect(padded->getCellAt(0)), "1,1,31,31");
	EXPECT_EQ(rect(padded->getCellAt(1)), "33,1,63,31");
	EXPECT_EQ(padded->getCellAt(0)->origWidth, 30);
	// A faulty grid costs only its own cells; the map around it stays registered.
	EXPECT_EQ(maps->get("nowidth")->getNumCells(), 0);
	EXPECT_EQ(maps->get("zero")->getNumCells(), 0);
}

TEST_F(ImageMapsTest, CellsTakeNumbersInDocumentOrderWithSizesAndHalves)
{
	// The fault texts count from 1 and by element: "nocorner" is the third cell element, as the
	// grid is not counted among them. The unknown elements, inside a map or beside it, are passed
	// over without a fault, so the line counts just the two listed here.
	auto maps = read(R"(<imagemaps>
	  <imagemap name="m" width="64" height="64" alwaysneeded="true" automipmaplevels="2">
	    <cell name="plain" x1="10" y1="20" x2="30" y2="60"/>
	    <cellgrid width="32" height="32" number="2"/>
	    <cell name="odd" x1="0" y1="0" x2="20" y2="10" origwidth="21" origheight="7"
	          cropoffsetx="5" cropoffsety="3"/>
	    <cell name="nocorner" x1="0" y1="0" x2="20"/>
	    <unknown x1="0" y1="0" x2="1" y2="1"/>
	    <fullimagecell/>
	  </imagemap>
	  <imagemap width="10" height="10"><cell name="orphan" x1="0" y1="0" x2="1" y2="1"/></imagemap>
	  <imagemap name="nosize"><fullimagecell/></imagemap>
	  <other name="x"/>
	</imagemaps>)", {"imagemap m: cell number 3 lacks one of x1, y1, x2, y2",
		"imagemap number 2 has no name"});
	ImageMap* m = maps->get("m");
	ASSERT_NE(m, nullptr);
	EXPECT_TRUE(m->isAlwaysNeeded());
	EXPECT_EQ(m->getAutoMipMapLevels(), 2);
	EXPECT_EQ(m->getWidth(), 64);
	// Cell indexes count from 0 and include grid cells: plain 0, grid 1 and 2, odd 3, full image
	// 4. The skipped "nocorner" uses up no index.
	ASSERT_EQ(m->getNumCells(), 5); // plain, two grid cells, odd, full image
	Cell const* plain = m->getCellAt(0);
	// Without origwidth and origheight the size comes from the corners: 30 - 10 = 20 and 60 - 20 =
	// 40.
	EXPECT_EQ(plain->origWidth, 20);
	EXPECT_EQ(plain->origHeight, 40);
	EXPECT_EQ(plain->halfOrigWidth, 10.0);
	EXPECT_EQ(plain->halfOrigHeight, 20.0);
	Cell const* odd = m->getCellAt(3);
	// A given original size wins over the corners, which are 20 x 10 here. The halves are whole
	// numbers held as doubles: 21 / 2 gives 10 and 7 / 2 gives 3.
	EXPECT_EQ(odd->origWidth, 21);
	EXPECT_EQ(odd->halfOrigWidth, 10.0);
	EXPECT_EQ(odd->halfOrigHeight, 3.0);
	EXPECT_EQ(odd->cropOffsetX, 5);
	EXPECT_EQ(odd->cropOffsetY, 3);
	EXPECT_EQ(rect(m->getCellAt(4)), "0,0,64,64");

	ImageMapCellPair* pair = maps->getCell("odd");
	ASSERT_NE(pair, nullptr);
	EXPECT_EQ(pair->getImageMap(), m);
	EXPECT_EQ(pair->getCellIndex(), 3);
	// A pair selects its cell on the shared map, so the map's later answers are about that cell.
	// The width is then the original 21, not the 20 between the corners.
	pair->setCell();
	EXPECT_EQ(m->getCurrentCell(), 3);
	EXPECT_EQ(m->getCellWidth(), 21);

	// Skipped: a cell without all corners, a map without a name (and its cells).
	EXPECT_FALSE(maps->imageMapCellExists("nocorner"));
	// The cells of a nameless map are dropped with it, even when they have names and all their
	// corners.
	EXPECT_FALSE(maps->imageMapCellExists("orphan"));
	// Undeclared size: the full-image cell is (0, 0, -1, -1), empty.
	EXPECT_EQ(rect(maps->get("nosize")->getCellAt(0)), "0,0,-1,-1");
	// -1 marks an undeclared size, which is not the same as a declared size of 0.
	EXPECT_EQ(maps->get("nosize")->getWidth(), -1);
	// Registered maps: "m", "nosize" and the null map.
	EXPECT_EQ(maps->getImageMaps().size(), 3u);
}

TEST_F(ImageMapsTest, LaterNamesWinAndLookupsNeverAddNames)
{
	// Both repeats, of a cell name within a map and of a map name within the file, are allowed and
	// log no fault.
	auto maps = read(R"(<imagemaps>
	  <imagemap name="a" width="64" height="64">
	    <cell name="same" x1="0" y1="0" x2="8" y2="8"/>
	    <cell name="same" x1="8" y1="0" x2="24" y2="8"/>
	    <cell name="onlyold" x1="0" y1="8" x2="4" y2="12"/>
	  </imagemap>
	  <imagemap name="a" width="32" height="32">
	    <cell name="fresh" x1="0" y1="0" x2="2" y2="2"/>
	  </imagemap>
	</imagemaps>)");
	ImageMapCellPair* same = maps->getCell("same");
	ASSERT_NE(same, nullptr);
	// The second "same" took the name over; its index is 1 because both cells were added to the
	// map.
	EXPECT_EQ(same->getCellIndex(), 1);
	// The earlier cell stays reachable by number.
	EXPECT_EQ(rect(same->getImageMap()->getCellAt(0)), "0,0,8,8");
	// The later map of the same name is the registered one; the names of the earlier map's
	// cells still lead to live cells.
	EXPECT_EQ(maps->get("a")->getWidth(), 32);
	// The name "a" and the cell "fresh" lead to the same, later map object, the one of width 32.
	EXPECT_EQ(maps->getCell("fresh")->getImageMap(), maps->get("a"));
	ImageMapCellPair* old = maps->getCell("onlyold");
	ASSERT_NE(old, nullptr);
	// The earlier map "a" can no longer be found by its name, but it must stay alive as long as
	// cell names such as "onlyold" point to it.
	EXPECT_EQ(old->getImageMap()->getWidth(), 64);
	EXPECT_EQ(rect(old->getImageMap()->getCellAt(old->getCellIndex())), "0,8,4,12");

	// The count is taken before the failed lookups and compared after them, since a lookup that
	// inserts on a miss, as operator[] of a standard map does, would add an empty entry.
	size_t names = maps->getCellNames().size();
	EXPECT_EQ(maps->getCell("nothing"), nullptr);
	EXPECT_EQ(maps->get("nothing"), nullptr);
	EXPECT_FALSE(maps->imageMapCellExists("nothing"));
	EXPECT_EQ(maps->getCellNames().size(), names);
}

TEST_F(ImageMapsTest, NullMapComesOnlyWithARegistryThatLoaded)
{
	// Even a file without a single map counts as loaded, and it gets the null map, registered as
	// "0null" both as a map and as a cell.
	auto maps = read("<imagemaps/>");
	ImageMap* null = maps->get("0null");
	ASSERT_NE(null, nullptr);
	EXPECT_TRUE(null->isNullPiece());
	ASSERT_EQ(null->getNumCells(), 1);
	EXPECT_EQ(rect(null->getCellAt(0)), "0,0,10,10");
	ImageMapCellPair* cell = maps->getCell("0null");
	ASSERT_NE(cell, nullptr);
	EXPECT_EQ(cell->getImageMap(), null);
	// The null piece has no picture to load: a high need level followed by loadNeeded leaves it
	// not resident.
	null->setNeeded(10000);
	null->loadNeeded();
	EXPECT_FALSE(null->isResident());

	// Only the broken file is expected to log this line; the missing one fails through its return
	// value. In both cases the registry stays empty, without even the null map.
	TExpectLogErrors broken("graphics/broken.xml holds no XML element", 1);
	for (char const* bad : {"graphics/missing.xml", "graphics/broken.xml"}) {
		putGraphic("broken.xml", "");
		auto empty = ImageMaps::makeDetached();
		EXPECT_FALSE(empty->readXML(bad)) << bad;
		EXPECT_TRUE(empty->getImageMaps().empty()) << bad;
		EXPECT_EQ(empty->getCell("0null"), nullptr) << bad;
	}
}

// A damaged file gives one error line naming it and what was wrong (any other error fails
// the test), never a hang, and the maps it gives stay bounded: at most kMaxCells cells in a
// map, every cell from a "cell" element inside its declared picture.
TEST_F(ImageMapsTest, DamagedFilesGiveOneLineAndBoundedMaps)
{
	// Read in binary, so that the cut cases below work on the exact bytes of a real file.
	std::string const shipped = [] {
		std::ifstream in(std::string(QM_SOURCE_DIR) + "/data/assets/graphics/imagemaps.xml", std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), {});
	}();
	// If the file could not be read, the text would be empty and the cut cases would only repeat
	// the "empty" one.
	ASSERT_GT(shipped.size(), 1000u);
	std::string const noise = [] {
		// mt19937 gives the same sequence for a given seed on every platform, so a failure on
		// these bytes can be repeated.
		std::mt19937 random(20261214);
		std::string bytes(4096, '\0');
		for (char& b : bytes)
			b = char(random() & 0xFF);
		return bytes;
	}();
	auto maps = [](std::string const& body) { return "<imagemaps>" + body + "</imagemaps>"; };
	// 256 x 256 cells of one pixel are 65536, exactly kMaxCells: the map is full but has not
	// passed the limit, so it gives no fault of its own.
	std::string const bigSquare = R"(<imagemap name="m" width="256" height="256">)"
	                              R"(<cellgrid width="1" height="1"/></imagemap>)";
	// Stands fifth in the last case, behind four full squares: 4 x 65536 = 262144 cells. Reading
	// stops before it, so the one line speaks of the total and not of this grid.
	std::string const full = R"(<imagemap name="full" width="2000000000" height="2000000000">)"
	                         R"(<cellgrid width="1" height="1"/></imagemap>)";

	// One damaged text and what must come of it. A null line means that no error is expected; an
	// empty one, as for the random bytes, accepts whatever follows the file's name. Where loads is
	// false, map and cells are not looked at.
	struct Case {
		char const* what;
		std::string bytes;
		char const* line; // follows "ImageMaps: graphics/imagemaps.xml"
		bool loads;
		char const* map; // a map to look at, with its cell count
		int cells;
	};
	// In the padded grid of the largest width, 2147483647 + 2 no longer fits an int and must count
	// as wider than the picture, giving no cell. 2147483645 + 2 fits exactly once across, and 64 /
	// 32 gives two rows, hence 2 cells. In the padded grid over two billion, the single cell
	// before it counts towards the limit, leaving room for 65535 more. Without a declared size a
	// cell may reach up to the largest int, but a negative corner is still refused.
	Case const cases[] = {
		{"empty", "", " holds no XML element: damaged", false, nullptr, 0},
		{"cut short", shipped.substr(0, shipped.size() / 2), " ends before its root element "
			"closes (cut short)", false, nullptr, 0},
		{"cut after the last map", shipped.substr(0, shipped.rfind("</imagemaps>")),
			" ends before its root element closes (cut short)", false, nullptr, 0},
		{"random bytes", noise, "", false, nullptr, 0},
		// A garbled tag name is told, and the maps read around it are kept.
		{"a closing tag that does not match",
			maps(R"(<imagemap name="m" width="8" height="8"><fullimagecell/></imagemap>)"
			     "\n" R"(<imagemap name="n" width="8" height="8"><fullimagecell/></imagemXp>)"),
			" is damaged from line 2: </imagemXp> closes <imagemap>; what could be read is used",
			true, "n", 1},
		{"another kind of file", "<fonts><font name=\"x\"/></fonts>",
			" has a root element other than <imagemaps>", false, nullptr, 0},
		{"grid over two billion squared",
			maps(R"(<imagemap name="huge" width="2000000000" height="2000000000">)"
			     R"(<cellgrid width="1" height="1"/><cellgrid width="2" height="2"/>)"
			     R"(<cell name="after" x1="0" y1="0" x2="1" y2="1"/></imagemap>)"
			     R"(<imagemap name="next" width="8" height="8"><fullimagecell/></imagemap>)"),
			": imagemap huge: a cellgrid of 1 x 1 over 2000000000 x 2000000000 passes the limit "
			"of 65536 cells in a map", true, "huge", ImageMap::kMaxCells},
		{"padded grid over two billion squared",
			maps(R"(<imagemap name="huge" width="2000000000" height="2000000000">)"
			     R"(<cell x1="0" y1="0" x2="1" y2="1"/><cellgridpadded width="1" height="1"/>)"
			     R"(</imagemap>)"),
			": imagemap huge: a cellgridpadded of 1 x 1 over 2000000000 x 2000000000 passes",
			true, "huge", ImageMap::kMaxCells},
		{"padded grid of the largest width",
			maps(R"(<imagemap name="wide" width="2147483647" height="64">)"
			     R"(<cellgridpadded width="2147483647" height="30"/>)"
			     R"(<cellgridpadded width="2147483645" height="30"/></imagemap>)"),
			nullptr, true, "wide", 2},
		{"cell over the whole int range",
			maps(R"(<imagemap name="m" width="512" height="512">)"
			     R"(<cell name="ok" x1="0" y1="0" x2="512" y2="512"/>)"
			     R"(<cell name="wide" x1="-2147483648" y1="-2147483648" x2="2147483647")"
			     R"( y2="2147483647"/></imagemap>)"),
			": imagemap m: cell number 2, (-2147483648, -2147483648) to (2147483647, "
			"2147483647), lies outside the picture of 512 x 512", true, "m", 1},
		{"cell past the declared size",
			maps(R"(<imagemap name="m" width="64" height="32">)"
			     R"(<cell name="low" x1="0" y1="16" x2="16" y2="33"/></imagemap>)"),
			": imagemap m: cell number 1, (0, 16) to (16, 33), lies outside", true, "m", 0},
		{"cell with a negative corner and no declared size",
			maps(R"(<imagemap name="m"><cell name="neg" x1="-1" y1="0" x2="4" y2="4"/>)"
			     R"(<cell name="ok" x1="0" y1="0" x2="2147483647" y2="4"/></imagemap>)"),
			": imagemap m: cell number 1, (-1, 0) to (4, 4), lies outside the picture of -1 x -1",
			true, "m", 1},
		{"more maps than a file may give",
			maps(bigSquare + bigSquare + bigSquare + bigSquare + full + bigSquare),
			": the maps before imagemap number 5 hold 262144 cells", true, "m",
			ImageMap::kMaxCells},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		putGraphic("imagemaps.xml", c.bytes);
		std::unique_ptr<TExpectLogErrors> expected;
		// No expectation is set up for a case without a line, as that file has to be read without
		// an error.
		if (c.line)
			expected = std::make_unique<TExpectLogErrors>(
				std::string("ImageMaps: graphics/imagemaps.xml") + c.line, 1);
		auto registry = ImageMaps::makeDetached();
		EXPECT_EQ(registry->readXML("graphics/imagemaps.xml"), c.loads);
		// A failed read must leave nothing behind, neither the maps read before the damage nor the
		// null map.
		if (!c.loads) {
			EXPECT_TRUE(registry->getImageMaps().empty());
			EXPECT_TRUE(registry->getCellNames().empty());
			continue;
		}
		ASSERT_NE(registry->get(c.map), nullptr);
		EXPECT_EQ(registry->get(c.map)->getNumCells(), c.cells);
		EXPECT_NE(registry->getCell("0null"), nullptr);
		// Goes through the names rather than the maps, which also covers a map whose name a later
		// one took over: in the last case four maps are called "m".
		for (auto const& entry : registry->getCellNames()) {
			ImageMap const* map = entry.second->getImageMap();
			Cell const* cell = map->getCellAt(entry.second->getCellIndex());
			ASSERT_NE(cell, nullptr) << entry.first.c_str();
			// Checks each cell against the map's own rule, which also has to accept cells of maps
			// without a declared size.
			EXPECT_TRUE(map->holdsRect(cell->x1, cell->y1, cell->x2, cell->y2))
				<< entry.first.c_str() << " " << rect(cell);
			EXPECT_GE(cell->origWidth, 0) << entry.first.c_str();
		}
		for (auto const& entry : registry->getImageMaps())
			EXPECT_LE(entry.second->getNumCells(), ImageMap::kMaxCells) << entry.first.c_str();
	}
	// Behind the grid that stopped, the rest of its map was skipped, and the next map read.
	putGraphic("imagemaps.xml", cases[6].bytes);
	// The text just written is number 6 of the table, counted from 0, the unpadded grid over two
	// billion squared. A case added before it shifts that number.
	TExpectLogErrors limit("passes the limit", 1);
	auto registry = ImageMaps::makeDetached();
	ASSERT_TRUE(registry->readXML("graphics/imagemaps.xml"));
	EXPECT_FALSE(registry->imageMapCellExists("after"));
	// The picture is 2000000000 wide, so all 65536 cells lie in the first row and the last starts
	// at x = 65535. The 2 x 2 grid behind it added none.
	EXPECT_EQ(rect(registry->get("huge")->getCellAt(ImageMap::kMaxCells - 1)),
		"65535,0,65536,1");
	ASSERT_NE(registry->get("next"), nullptr);
	EXPECT_EQ(registry->get("next")->getNumCells(), 1);
}

// Cells made in code may span the whole int range: their sizes and placements are computed
// without overflow and held to the int range.
TEST_F(ImageMapsTest, CellsSpanningTheIntRangeKeepTheirSizesInRange)
{
	// An original size of -1 means: take it from the corners. INT_MAX - INT_MIN is 4294967295,
	// which is held to INT_MAX, and half of that in whole numbers is 1073741823.
	Cell const whole(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, -1, -1);
	EXPECT_EQ(whole.origWidth, INT_MAX);
	EXPECT_EQ(whole.origHeight, INT_MAX);
	EXPECT_EQ(whole.halfOrigWidth, double(INT_MAX / 2));
	// Corners in the wrong order give a negative size, here held to INT_MIN, rather than zero.
	Cell const backwards(INT_MAX, 0, INT_MIN, 0, 0, 0, -1, -1);
	EXPECT_EQ(backwards.origWidth, INT_MIN);

	ImageMap m("m");
	// The two values after the corners are at the int limits as well, so adding them to a position
	// would leave the range in int arithmetic.
	m.addCell(INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX, INT_MIN, -1, -1);
	m.setCell(0);
	int sx1, sy1, sx2, sy2, dx1, dy1, dx2, dy2;
	for (bool flip : {false, true}) {
		SCOPED_TRACE(flip ? "flipped" : "unflipped");
		// Without a clip the cell has to be reported as drawn, and its corners must stay in order
		// after being held to the range, flipped or not.
		m.setClip(false, 0, 0, 0, 0);
		EXPECT_TRUE(m.getCoords(100, -100, sx1, sy1, sx2, sy2, dx1, dy1, dx2, dy2, flip, flip));
		EXPECT_LE(dx1, dx2);
		EXPECT_LE(dy1, dy2);
		m.setClip(true, 0, 0, 800, 600);
		// Whether anything is left inside 800 x 600 is deliberately open; the bounds below hold
		// only for a cell that is drawn.
		bool const drawn =
			m.getCoords(100, -100, sx1, sy1, sx2, sy2, dx1, dy1, dx2, dy2, flip, flip);
		if (drawn) {
			EXPECT_GE(dx1, 0);
			EXPECT_LE(dx2, 800);
			EXPECT_GE(dy1, 0);
			EXPECT_LE(dy2, 600);
			// Clipping trims source and target by the same amount, so their sizes stay equal. The
			// difference is taken in 64 bits because two ints can lie further apart than an int
			// holds.
			EXPECT_EQ(int64_t(sx2) - sx1, int64_t(dx2) - dx1);
			EXPECT_EQ(int64_t(sy2) - sy1, int64_t(dy2) - dy1);
		}
	}
}

// The steps run on one map, so each result depends on the one before: 5 after 8 leaves 8, 9 raises
// it, and 0 or less is taken as it is. After -2 a level of 1 is a rise again.
TEST_F(ImageMapsTest, NeedLevelsRiseToTheLargestAndDropToZeroOrLess)
{
	ImageMap m("x");
	struct Step {
		int set, want;
	} const steps[] = {{8, 8}, {5, 8}, {9, 9}, {0, 0}, {3, 3}, {-2, -2}, {1, 1}};
	for (Step const& s : steps) {
		m.setNeeded(s.set);
		EXPECT_EQ(m.getNeedLevel(), s.want) << "after setNeeded(" << s.set << ")";
	}
}

TEST_F(ImageMapsTest, PicturesLoadAsPngFirstThenJpegWithItsMask)
{
	// A mask belongs to a JPEG by name: the picture's name followed by "mask", so "town" takes
	// townmask.png. "bare" has none, "both" has a PNG beside its JPEG, and "bmpmask" has a mask in
	// a form that cannot be read.
	copyGraphic("photo.jpg", "town.jpg");
	copyGraphic("photo.mask.png", "townmask.png");
	copyGraphic("photo.jpg", "bare.jpg");
	copyGraphic("photo.jpg", "both.jpg");
	copyGraphic("rgba.png", "both.png");
	copyGraphic("photo.jpg", "bmpmask.jpg");
	putGraphic("bmpmaskmask.bmp", "BM not a picture we read");

	auto texel = [](ImageMap& m, uint32_t x, uint32_t y) {
		return tktest::Texel(m.getTexture(0), x, y);
	};

	ImageMap town("town");
	// A map made in code loads nothing by itself: the level has to be above 0 before loadNeeded
	// fetches the picture.
	town.setNeeded(1);
	town.loadNeeded();
	ASSERT_TRUE(town.isResident());
	EXPECT_EQ(town.getTexture(0)->GetWidth(), 64u);
	// The mask is loaded as a texture of its own, to compare its red values with the alpha the
	// map's picture received.
	std::shared_ptr<TTexture> mask = TTexture::Get("graphics/townmask.png", 0);
	ASSERT_TRUE(mask);
	TColor32* mp = nullptr;
	uint32_t mpitch = 0;
	ASSERT_TRUE(mask->Lock(&mp, &mpitch));
	// The row offset is 10 * mpitch because the pitch counts texels here, not bytes, and may
	// exceed the width. The columns are both edges of the 64 wide picture and one between.
	for (uint32_t x : {0u, 20u, 63u})
		EXPECT_EQ(texel(town, x, 10).Alpha(), mp[10 * mpitch + x].Red()) << x;
	mask->Unlock();

	ImageMap bare("bare");
	bare.setNeeded(1);
	bare.loadNeeded();
	ASSERT_TRUE(bare.isResident());
	// With no mask to take alpha from, the JPEG is fully opaque.
	EXPECT_EQ(texel(bare, 5, 5).Alpha(), 255);

	// A BMP mask cannot be decoded here: the JPEG loads opaque.
	ImageMap bmp("bmpmask");
	bmp.setNeeded(1);
	bmp.loadNeeded();
	ASSERT_TRUE(bmp.isResident());
	EXPECT_EQ(texel(bmp, 5, 5).Alpha(), 255);

	ImageMap both("both");
	both.setNeeded(1);
	both.loadNeeded();
	ASSERT_TRUE(both.isResident());
	// The height tells which of the two files was taken.
	EXPECT_EQ(both.getTexture(0)->GetHeight(), 32u); // rgba.png is 64 x 32

	// A needed map without a picture logs one error and stays not resident.
	TExpectLogErrors noPicture("ImageMap: no picture for graphics/nothing", 1);
	ImageMap missing("nothing");
	missing.setNeeded(1);
	missing.loadNeeded();
	EXPECT_FALSE(missing.isResident());
}

TEST_F(ImageMapsTest, ResidencyFollowsNeedLevelsAndAlwaysNeeded)
{
	copyGraphic("rgba.png", "a.png");
	copyGraphic("rgba.png", "b.png");
	// The files must be in place before instance() below, which reads this list and loads the
	// always-needed pictures at once.
	putGraphic("imagemaps.xml", R"(<imagemaps>
	  <imagemap name="a" width="64" height="32" alwaysneeded="true" automipmaplevels="1">
	    <cell name="a_cell" x1="0" y1="0" x2="8" y2="8"/></imagemap>
	  <imagemap name="b" width="64" height="32"><fullimagecell/></imagemap>
	</imagemaps>)");

	ImageMaps* maps = ImageMaps::instance();
	ImageMap* a = maps->get("a");
	ImageMap* b = maps->get("b");
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	// Start-up loads exactly the always-needed maps, with their mip levels.
	EXPECT_TRUE(a->isResident());
	// One automatic mip level on top of the picture itself makes two textures.
	EXPECT_EQ(a->getNumTextures(), 2);
	// alwaysneeded sets the level to 10000 without a call of setNeeded.
	EXPECT_EQ(a->getNeedLevel(), 10000);
	EXPECT_FALSE(b->isResident());

	// Setting the levels alone moves no pictures; loadUnloadNeeded then acts on them, in both
	// directions.
	maps->setAllNeeded(10000);
	maps->loadUnloadNeeded();
	EXPECT_TRUE(b->isResident());
	// Loading a picture selects no cell: -1 stands until setCell is called.
	EXPECT_EQ(b->getCurrentCell(), -1);

	// Level 0 releases "b", but an always-needed map keeps its picture through the same call.
	maps->setAllNeeded(0);
	maps->loadUnloadNeeded();
	EXPECT_TRUE(a->isResident()); // always needed
	EXPECT_FALSE(b->isResident());

	// The refresh task keeps running and keeps the level textures.
	TTexture const* level1 = a->getTexture(1).get();
	// True keeps the task running. The same pointer afterwards shows that the refresh kept the
	// level's texture object instead of making a new one.
	EXPECT_TRUE(maps->DoTask());
	EXPECT_EQ(a->getTexture(1).get(), level1);

	EXPECT_EQ(ImageMaps::instance(), maps);
	ImageMaps::deleteInstance();
	// Asks through getInstanceIfAny, since instance() would build a new registry.
	EXPECT_EQ(ImageMaps::getInstanceIfAny(), nullptr);
}

// Cells are cut by the declared size: a picture of another size, or cells reaching beyond the
// picture (a damaged picture, or a list of maps with its numbers lost), is a fault of the
// file, named in its one line with the picture. The map keeps what it read.
TEST_F(ImageMapsTest, APictureThatDoesNotFitItsMapIsNamedInTheFilesLine)
{
	copyGraphic("rgba.png", "p.png"); // 64 x 32
	// Each map is always needed because the picture has to be loaded for its size to be compared.
	// A declared 0 x 0 is compared and fails, while a map with no size passes as long as its cells
	// fit. The cell from 32 to 100 does not fit a picture 64 wide.
	struct Case {
		char const* maps;
		char const* line; // none: no line
	} const cases[] = {
		{R"(<imagemap name="p" width="64" height="32" alwaysneeded="true">)"
		 R"(<cell x1="0" y1="0" x2="64" y2="32"/></imagemap>)", nullptr},
		{R"(<imagemap name="p" alwaysneeded="true"><cell x1="0" y1="0" x2="64" y2="32"/></imagemap>)",
			nullptr},
		{R"(<imagemap name="p" width="0" height="0" alwaysneeded="true">)"
		 R"(<cell x1="0" y1="0" x2="0" y2="0"/></imagemap>)",
			"imagemap p: its picture graphics/p.png is 64 x 32, not the 0 x 0 declared"},
		{R"(<imagemap name="p" width="2147483647" height="2147483647" alwaysneeded="true">)"
		 R"(<cellgrid width="2147483647" height="2147483647"/></imagemap>)",
			"imagemap p: its picture graphics/p.png is 64 x 32, not the 2147483647 x 2147483647 "
			"declared"},
		{R"(<imagemap name="p" alwaysneeded="true"><cell x1="0" y1="0" x2="64" y2="32"/>)"
		 R"(<cell x1="32" y1="0" x2="100" y2="32"/></imagemap>)",
			"imagemap p: cell number 2 reaches beyond its picture graphics/p.png of 64 x 32"},
		// Every map of the file in its one line.
		{R"(<imagemap name="p" width="1" height="1" alwaysneeded="true"/>)"
		 R"(<imagemap name="q" width="2" height="2" alwaysneeded="true"/>)",
			"imagemap p: its picture graphics/p.png is 64 x 32, not the 1 x 1 declared (and 1 more "
			"faults in the file)"},
	};
	// The last case needs a second real picture: "q" is 64 x 32 as well, against a declared 2 x 2,
	// and makes up the "1 more" of the line.
	copyGraphic("rgba.png", "q.png");
	for (Case const& c : cases) {
		SCOPED_TRACE(c.maps);
		putGraphic("imagemaps.xml", std::string("<imagemaps>") + c.maps + "</imagemaps>");
		// The errors only: the renderer made first in the program says a word of its own.
		std::vector<std::string> lines;
		// The expectation below matches part of a line and counts it; the sink keeps whole lines,
		// so that the full wording can be compared afterwards.
		SetDbgSink([&lines](EDbgLevel level, char const* line) {
			if (level == EDbgLevel::kError)
				lines.push_back(line);
		});
		{
			TExpectLogErrors named("graphics/imagemaps.xml", c.line ? 1 : 0);
			ImageMaps* maps = ImageMaps::instance();
			ASSERT_NE(maps->get("p"), nullptr);
			EXPECT_TRUE(maps->get("p")->isResident()) << "the picture is kept";
			// Dropped inside the loop so that the next round's instance() reads the newly written
			// file.
			ImageMaps::deleteInstance();
		}
		SetDbgSink(nullptr);
		if (c.line)
			EXPECT_EQ(lines, std::vector<std::string>{std::string("ImageMaps: graphics/imagemaps.xml: ") + c.line});
		else
			EXPECT_TRUE(lines.empty()) << lines.front();
	}
}

// The singleton exists even when there is no file to read, so callers get an object whose lookups
// give null, and no null map.
TEST_F(ImageMapsTest, MissingFileLeavesTheSingletonEmpty)
{
	ImageMaps* maps = ImageMaps::instance();
	EXPECT_TRUE(maps->getImageMaps().empty());
	EXPECT_EQ(maps->getCell("0null"), nullptr);
}

} // namespace

namespace {

// The shipped image maps (data/assets/graphics, made by tools/mkatlas from
// data-src/atlas.txt) hold every cell the toolkit's widgets and cursors look up, resident
// from the start.
TEST_F(ImageMapsTest, ShippedImageMapsHoldTheToolkitCells)
{
	// The prefix gives the shipped files the resource names they are asked for by. The scan has to
	// come before instance(), which reads the list once.
	TFile::ScanFolderForResources((std::string(QM_SOURCE_DIR) + "/data/assets/graphics").c_str(), "graphics/");
	ImageMaps* maps = ImageMaps::instance();
	char const* const names[] = {
	    // text buttons
	    "gui_button_up_left", "gui_button_up_fill", "gui_button_up_right",
	    "gui_button_down_left", "gui_button_down_fill", "gui_button_down_right",
	    "gui_button_over_left", "gui_button_over_fill", "gui_button_over_right",
	    // check box, slider, scroll bars
	    "gui_checkbox_up", "gui_checkbox_over", "gui_checkbox_selected", "gui_slider_left",
	    "gui_slider_middle", "gui_slider_right", "gui_slider_button_up", "gui_slider_button_down",
	    "gui_slider_button_over", "gui_up_scroll_up", "gui_up_scroll_down", "gui_down_scroll_up",
	    "gui_down_scroll_down", "gui_left_scroll_up", "gui_left_scroll_down",
	    "gui_right_scroll_up", "gui_right_scroll_down",
	    // fancy window
	    "gui_window_bigtopleft", "gui_window_midtopleft", "gui_window_edge_top",
	    "gui_window_edge_left", "gui_window_top_middle", "gui_window_fill",
	    "gui_line_break_left", "gui_line_break_middle",
	    // cursors
	    "gui_arrow_cursor", "gui_hand_cursor", "gui_carret_cursor", "gui_talk_cursor",
	    "gui_melee_cursor", "gui_ranged_cursor",
	    // game screen buttons
	    "gui_dismount_up", "gui_dismount_over", "gui_dismount_down", "gui_inventory_up",
	    "gui_inventory_over", "gui_inventory_down", "gui_map_up", "gui_map_over", "gui_map_down",
	    "gui_pause_up", "gui_pause_over", "gui_pause_down"};
	for (char const* name : names) {
		ImageMapCellPair* pair = maps->getCell(name);
		// Fatal, as the lines below use the pair. It also covers the cursor lookups further down,
		// which take their pairs unchecked: all six names are in this list.
		ASSERT_NE(pair, nullptr) << name;
		ImageMap* map = pair->getImageMap();
		EXPECT_TRUE(map->isResident()) << name;
		Cell const* cell = map->getCellAt(pair->getCellIndex());
		ASSERT_NE(cell, nullptr) << name;
		EXPECT_GT(cell->x2, cell->x1) << name;
		// Compared with the loaded texture and not with the declared size, so a picture that
		// shrank without its list would show here.
		EXPECT_LE(cell->x2, int(map->getTexture(0)->GetWidth())) << name;
		EXPECT_LE(cell->y2, int(map->getTexture(0)->GetHeight())) << name;
	}
	// Text buttons are 36 pixels high; the cursors keep frames that hold their hot spots.
	EXPECT_EQ(maps->getCell("gui_button_up_fill")->getImageMap()->getCellAt(
	              maps->getCell("gui_button_up_fill")->getCellIndex())->origHeight, 36);
	// The first five hot spots are the ones mousecursor_test.cpp expects for cursor types 0 to 4,
	// so a change to one belongs in both places.
	struct Hot {
		char const* name;
		int x, y;
	} const hots[] = {{"gui_arrow_cursor", 1, 1}, {"gui_hand_cursor", 15, 3},
	                  {"gui_carret_cursor", 7, 6}, {"gui_talk_cursor", 3, 6},
	                  {"gui_melee_cursor", 2, 3}, {"gui_ranged_cursor", 5, 4}};
	for (Hot const& h : hots) {
		ImageMapCellPair* pair = maps->getCell(h.name);
		Cell const* cell = pair->getImageMap()->getCellAt(pair->getCellIndex());
		// Strictly less, since pixels count from 0: a hot spot at x = 15 needs a frame at least 16
		// wide. The original size is used because cropping may leave a smaller rectangle in the
		// picture.
		EXPECT_LT(h.x, cell->origWidth) << h.name;
		EXPECT_LT(h.y, cell->origHeight) << h.name;
	}
}

} // namespace
