// The level maker (tools/mklevel): it remakes the committed demo levels byte for byte, a level
// saved again after a load for play or for editing (the tool's "resave") keeps its bytes, its
// listing shows everything a description built, with the links the engine gave the path
// nodes, and it refuses a broken description with the line at fault.
#include "mklevel.h"

#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "support/logexpect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>
#include "support/sourcedir.h"

namespace {

namespace fs = std::filesystem;

fs::path const kSource = QM_SOURCE_DIR;
fs::path const kData = kSource / "data";
char const* const kDemoLevels[] = {"france", "tarbesinn", "tarbesinn_up", "england", "harlowehouse"};

std::string ReadFile(fs::path const& path)
{
	std::ifstream in(path, std::ios::binary);
	EXPECT_TRUE(in) << path;
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(fs::path const& path, std::string const& text)
{
	std::ofstream out(path, std::ios::binary);
	out << text;
}

// Both files of the level pair name in folder a equal those in folder b, byte for byte.
void ExpectSamePair(fs::path const& a, std::string const& nameA, fs::path const& b,
	std::string const& nameB)
{
	for (char const* extension : {".xml", ".bin"}) {
		std::string const got = ReadFile(a / (nameA + extension));
		std::string const want = ReadFile(b / (nameB + extension));
		EXPECT_FALSE(got.empty()) << nameA << extension;
		EXPECT_TRUE(got == want) << (a / (nameA + extension)) << " differs from "
								 << (b / (nameB + extension)) << " (" << got.size() << " and "
								 << want.size() << " bytes)";
	}
}

class MkLevelTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern = (fs::temp_directory_path() / "mklevel-XXXXXX").string();
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back(0);
		ASSERT_NE(mkdtemp(buffer.data()), nullptr);
		folder = buffer.data();
	}

	void TearDown() override
	{
		std::error_code ignored;
		fs::remove_all(folder, ignored);
	}

	// The tool's command line on the demo data with the temporary levels folder; the
	// listing it printed lands in out.
	int run(std::vector<std::string> args)
	{
		args.insert(args.begin(), {"--data", kData.string(), "--levels", folder.string()});
		std::ostringstream err;
		out.str("");
		int const code = mklevel::Run(args, out, err);
		EXPECT_EQ(err.str(), "") << "the tool's messages";
		return code;
	}

	fs::path folder;
	std::ostringstream out;
};

TEST_F(MkLevelTest, RemakesTheCommittedDemoLevelsByteForByte)
{
	for (char const* name : kDemoLevels) {
		SCOPED_TRACE(name);
		fs::path const description = kSource / "data-src" / "levels" / (std::string(name) + ".txt");
		ASSERT_EQ(run({"build", description.string(), name}), 0);
		ExpectSamePair(folder, name, kData / "assets" / "levels", name);
	}
}

// The spots file is the "spot" statements of the demo descriptions, in the order of the
// levels_data target.
TEST_F(MkLevelTest, RemakesTheCommittedSpotsFileFromTheDescriptions)
{
	std::vector<std::string> args = {"spots", (folder / "spots.xml").string()};
	for (char const* name : kDemoLevels) {
		args.push_back((kSource / "data-src" / "levels" / (std::string(name) + ".txt")).string());
		args.push_back(name);
	}
	ASSERT_EQ(run(args), 0);
	std::string const made = ReadFile(folder / "spots.xml");
	EXPECT_EQ(made, ReadFile(kData / "assets" / "randomencounterspots.xml"));
	EXPECT_NE(made.find("<spot level=\"france\""), std::string::npos) << "the demo spot";
}

// Built, saved, loaded for play and saved; loaded for editing (the grids dissolved) and saved;
// and the tool's resave of the committed files: all give the same bytes.
TEST_F(MkLevelTest, SavingALoadedDemoLevelAgainKeepsItsBytes)
{
	for (char const* name : kDemoLevels) {
		SCOPED_TRACE(name);
		std::string const text =
			ReadFile(kSource / "data-src" / "levels" / (std::string(name) + ".txt"));
		{
			mklevel::LevelFolders folders(kData, folder);
			Level built(nullptr, nullptr);
			std::string error;
			ASSERT_TRUE(mklevel::BuildLevel(text, built, &error)) << error;
			ASSERT_TRUE(built.save("built"));
			for (bool editorMode : {false, true}) {
				Level loaded(nullptr, nullptr);
				ASSERT_TRUE(loaded.load(editorMode, "built"));
				EXPECT_EQ(loaded.getElementEngine()->getNumLayers(), 7);
				ASSERT_TRUE(loaded.save(editorMode ? "edited" : "played"));
			}
		}
		ExpectSamePair(folder, "played", folder, "built");
		ExpectSamePair(folder, "edited", folder, "built");

		for (char const* extension : {".xml", ".bin"})
			fs::copy_file(kData / "assets" / "levels" / (std::string(name) + extension),
				folder / (std::string(name) + extension), fs::copy_options::overwrite_existing);
		ASSERT_EQ(run({"resave", name}), 0);
		ExpectSamePair(folder, name, kData / "assets" / "levels", name);
	}
}

// One of everything. The path nodes: A-B-C-E-D is the only way from the macro node A to the
// macro node D, since the tower stands between B and D and the other pairs are more than 300
// apart; so the macro link costs 250 + 250 + 255 + 175. The two grass tiles fill too little
// of their grid block to be kept in the grid and come back as tiles of their own, after the
// path tile that lies off the lattice. Elements are listed in the order the file holds them.
TEST_F(MkLevelTest, DumpListsWhatWasBuiltWithTheNodeLinksOfTheEngine)
{
	WriteFile(folder / "sample.txt", R"(# a sample
level parentmap=france parentmapx=10 parentmapy=-20
layer floor unsorted
fill grass 0 0 80 40
tile path 100 10
layer things sorted
supertile tower 400 0
supertile crate -300 -300 height=20 seethrough=1 togglevis=shed colour=1,0.5,0.25,1
entity barrel 50 60
door door_back 120 -40 name=d1 destinationlevelname=elsewhere destinationdoorname=d2
chair crate_seat -80 30 name=seat
clickobject chest 200 100 name=box
clickobject lever 100 300 idwithinlevel=7 param2=up
wavemaker wave1 300 300 direction=90 radius=20
loadposition 5 6
ambientsound river 7 8
worldmap 1 2 3 4
node 0 0 macro=1
node 250 0
node 250 250
node 500 25 macro=1 kind=2
node 500 200
)");
	ASSERT_EQ(run({"build", (folder / "sample.txt").string(), "sample"}), 0);
	ASSERT_EQ(run({"dump", "sample"}), 0);
	EXPECT_EQ(out.str(), R"(level "sample"
parent map "france" at (10, -20)
2 layers
layer 0 "floor" unsorted: 3 elements, 0 grid tiles
  tile path (100, 10)
  tile grass (20, 20)
  tile grass (60, 20)
layer 1 "things" sorted: 8 elements, 0 grid tiles
  door door_back (120, -40) name "d1" to level "elsewhere" door "d2"
  wavemaker wave1 (300, 300) direction 90 radius 20
  supertile crate (-300, -300) height 20 seethrough togglevis "shed" colour 1,0.5,0.25,1
  chair crate_seat (-80, 30) name "seat"
  clickobject chest (200, 100) id 1 name "box" function "openChest"
  supertile tower (400, 0) height 0
  clickobject lever (100, 300) id 7 name "" function "pullLever" param2 "up"
  entity barrel (50, 60)
1 load positions
  (5, 6)
1 ambient sounds
  river (7, 8)
1 world-map positions
  (1, 2) on the map at (3, 4)
5 path nodes
  0 (0, 0) macro kind 0: links 1; macro links 3 (cost 930)
  1 (250, 0) kind 0: links 0 2
  2 (250, 250) kind 0: links 1 4
  3 (500, 25) macro kind 2: links 4; macro links 0 (cost 930)
  4 (500, 200) kind 0: links 3 2
)");
}

TEST(MkLevelDescription, ABrokenDescriptionNamesTheLineAtFault)
{
	struct Case {
		char const* text;
		char const* error;
	};
	Case const cases[] = {
		{"fill grass 0 0 80 40", "line 1: 'fill' before the first layer"},
		{"# comment\nlayer a sideways", "line 2: a layer is 'sorted' or 'unsorted'"},
		{"layer a sorted\n\nentity unicorn 0 0", "line 3: no entity definition 'unicorn'"},
		{"layer a sorted\ntile grass x 0", "line 2: 'x' is not a number"},
		{"layer a sorted\ndoor door_back 0 0 colour=red", "line 2: 'door' takes no option 'colour'"},
		{"layer a sorted\nfill grass 80 0 0 40", "line 2: an empty or reversed rectangle, or a share below one"},
		{"node 1 2 kind=5", "line 1: a node kind is 0, 1 or 2"},
		{"teleporter 1 2", "line 1: unknown statement 'teleporter'"},
		{"layer a sorted\nlevel parentmap=france", "line 2: 'level' comes before the first layer"},
		{"spot 1 2", "line 1: a spot names at least one encounter"},
		{"spot 1 2 encounter=a chance=1.5", "line 1: a spot's chance lies in 0..1"},
		{"spot 1 2 encounter=a:0", "line 1: an encounter's weight is above 0"},
		{"spot 1 2 encounter=a:x", "line 1: 'x' is not a number"},
		{"spot 1 2 encounter=road-side", "line 1: an encounter name is letters, digits and '_': 'road-side'"},
		{"spot 1 2 encounter=a complete=", "line 1: a mission name is letters, digits and '_': ''"},
		{"spot 1 2 encounter=a after=m1", "line 1: 'spot' takes no option 'after'"},
		{"spot 1 encounter=a", "line 1: expected: spot <x> <y> [chance=<0..1>] [encounter=<name>[:<weight>]] [complete|active|incomplete|inactive=<mission>]"},
	};
	fs::path scratch = fs::temp_directory_path() / "mklevel-description-test";
	mklevel::LevelFolders folders(kData, scratch);
	for (Case const& c : cases) {
		SCOPED_TRACE(c.text);
		Level level(nullptr, nullptr);
		std::string error;
		EXPECT_FALSE(mklevel::BuildLevel(c.text, level, &error));
		EXPECT_EQ(error, c.error);
	}
	std::error_code ignored;
	fs::remove_all(scratch, ignored);
}

// A spot keeps its options in the order written; it is no part of the level itself.
TEST(MkLevelDescription, SpotsBecomeTheSpotsFileInTheOrderWritten)
{
	char const description[] = "layer a sorted\n"
							   "spot -8400 17400.5 chance=1 encounter=wolves:3 inactive=m2 encounter=bandits\n"
							   "entity unicorn 0 0 # not checked by ReadSpots\n"
							   "spot 0 0 encounter=pilgrims complete=m1 active=m3 incomplete=m4\n";
	std::vector<mklevel::Spot> france, none;
	std::string error;
	ASSERT_TRUE(mklevel::ReadSpots(description, france, &error)) << error;
	ASSERT_TRUE(mklevel::ReadSpots("layer a sorted\n", none, &error));
	std::string const want =
		"<randomencounterspots>\n"
		"  <!-- Made by tools/mklevel from the \"spot\" statements of the level descriptions\n"
		"       data-src/levels/NAME.txt (\"cmake --build <dir> --target levels_data\"); edit "
		"those. -->\n"
		"  <spot level=\"france\" posx=\"-8400\" posy=\"17400.5\" encounterchance=\"1\">\n"
		"    <require inactive=\"m2\"/>\n"
		"    <posenc name=\"wolves\" chance=\"3\"/>\n"
		"    <posenc name=\"bandits\" chance=\"1\"/>\n"
		"  </spot>\n"
		"  <spot level=\"france\" posx=\"0\" posy=\"0\" encounterchance=\"0.1\">\n"
		"    <require complete=\"m1\"/>\n"
		"    <require active=\"m3\"/>\n"
		"    <require incomplete=\"m4\"/>\n"
		"    <posenc name=\"pilgrims\" chance=\"1\"/>\n"
		"  </spot>\n"
		"</randomencounterspots>\n";
	EXPECT_EQ(mklevel::SpotsXml({{"inn", none}, {"france", france}}), want);

	std::vector<mklevel::Spot> broken = france;
	EXPECT_FALSE(mklevel::ReadSpots("\nspot 1 2", broken, &error));
	EXPECT_EQ(error, "line 2: a spot names at least one encounter");
	EXPECT_TRUE(broken.empty());
}

} // namespace
