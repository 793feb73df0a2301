// Levels and their file pair: the root settings of the XML file, loads that read only one of
// the two files, a whole level with every kind of element written, read and written again
// byte for byte, saves that fail part-way or follow a failed load, damaged binary files,
// click-object numbering, doors by destination and the level's music requests.
//
// The demo data's definition tables (tiles, entities, doors, chairs, click objects) are used;
// the levels folder is a folder below a temporary user folder.
#include "game/levels/levelfolder_testutil.h"
#include "qmlib/files/file_testutil.h"

#include "base/byteorder.h"
#include "game/characters/nodeelement.h"
#include "game/characters/pathnodes.h"
#include "game/levels/elementengine.h"
#include "game/levels/entitydefs.h"
#include "game/levels/layer.h"
#include "game/levels/level.h"
#include "game/levels/quadtree.h"
#include "game/levels/supertileelement.h"
#include "game/levels/tileelement.h"
#include "game/levels/tileelementdefs.h"
#include "game/objects/chairtypes.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/clickobjectelementdefs.h"
#include "game/objects/doorelement.h"
#include "game/objects/doortypes.h"
#include "game/objects/objectrecords.h"
#include "game/levels/localmusic.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/objects/wavemakerelement.h"
#include "game/objects/wavemakermanager.h"
#include "game/levels/worldmapposelement.h"
#include "support/logexpect.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/window.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>
#include "support/sourcedir.h"

namespace {

namespace fs = std::filesystem;
using OvGUI::Vector2d;

// The hand-edited half of a level: two layers (a floor and an object layer with an entity, a
// door and a chair), two load positions and an ambient sound.
char const kLevelXml[] = R"(<level gridsizex="40" gridsizey="20" gridoffsetx="3" gridoffsety="-7"
    showgrid="true" snaptogrid="true" parentmaplevelname="overworld" parentmapposx="120"
    parentmapposy="-35">
  <elementengine>
    <layer name="ground" sorteddraw="false"/>
    <layer name="objects">
      <entity entitydef="barrel" posx="100" posy="120"/>
      <door doortype="door_back" name="inn" posx="200" posy="100"
            destinationlevelname="inn" destinationdoorname="front"/>
      <chair chairtype="crate_seat" name="seat" posx="300" posy="300"/>
    </layer>
    <loadpositions><loadposition posx="10" posy="20"/><loadposition posx="-50" posy="70"/>
    </loadpositions>
    <ambientsound><ambientsound type="river" posx="400" posy="40"/></ambientsound>
  </elementengine>
</level>
)";

class LevelTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		folder.open("qmlevel");
		user = folder.user;
		ObjectRecords::registerWithLevels();
		PathNodes::registerWithLevels();
	}
	void TearDown() override
	{
		PriorityMusicPlayer::deleteInstance();
		Level::deleteDefinitionTables();
		OvGUI::AnimationDefs::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
		OvGUI::StringTable::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		folder.close();
	}

	fs::path file(std::string const& name) const { return user / "levels" / name; }
	void put(std::string const& name, std::string const& bytes) const
	{
		std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), std::streamsize(bytes.size()));
	}
	std::string disk(std::string const& name) const
	{
		std::ifstream in(file(name), std::ios::binary);
		if (!in)
			return "<missing>";
		std::ostringstream text;
		text << in.rdbuf();
		return text.str();
	}
	std::unique_ptr<Level> newLevel() { return std::make_unique<Level>(&window, nullptr); }
	// Loads "bad" from good.xml's XML half and the given binary half into a new level; the
	// load must write exactly one error line holding the given text (any other fails the
	// test). Whether it loaded goes to loaded.
	std::unique_ptr<Level> loadBad(std::string const& bytes, std::string const& line, bool& loaded)
	{
		put("bad.xml", disk("good.xml"));
		put("bad.bin", bytes);
		auto level = newLevel();
		TExpectLogErrors told(line, 1);
		loaded = level->load(false, "bad");
		return level;
	}

	// A level of every kind of element: the XML half read from kLevelXml, the binary half
	// made here: a 3 x 3 block of plain tiles on the floor for its grid; on the object layer a
	// free tile, a super tile of a visibility group, a wave maker and a click object; two
	// world-map positions and three path nodes, one of them a macro node.
	std::unique_ptr<Level> fullLevel()
	{
		put("source.xml", kLevelXml);
		auto level = newLevel();
		EXPECT_TRUE(level->readXML("source.xml"));
		ElementEngine* engine = level->getElementEngine();
		EXPECT_EQ(engine->getNumLayers(), 2);
		TileElementDefs* tiles = TileElementDefs::instance();
		for (int i = 0; i < 9; ++i) {
			auto* tile = new TileElement(tiles->get("path"));
			tile->setPos(Vector2d(20 + 40 * (i % 3), 20 + 40 * (i / 3)));
			EXPECT_TRUE(engine->addElement(tile, 0));
		}
		auto* loose = new TileElement(tiles->get("cobbles"));
		loose->setPos(Vector2d(1013, 517));
		EXPECT_TRUE(engine->addElement(loose, 1));
		auto* tower = new SuperTileElement(tiles->get("tower"));
		tower->setPos(Vector2d(600, 240));
		tower->setToggleVis("gate");
		EXPECT_TRUE(engine->addElement(tower, 1));
		auto* waves = new WaveMakerElement(WaveMakerManager::instance()->getWaveMakerType(0));
		waves->setPos(Vector2d(700, 80));
		EXPECT_TRUE(engine->addElement(waves, 1));
		auto* lever = new ClickObjectElement(
			ClickObjectElementDefs::instance()->getClickObjectDefFromString("lever"), nullptr);
		lever->setPos(Vector2d(520, 160));
		lever->setIdWithinLevel(4);
		EXPECT_TRUE(engine->addElement(lever, 1));
		for (int i = 0; i < 2; ++i) {
			auto* mapPos = new WorldMapPosElement();
			mapPos->setPos(Vector2d(50 + 100 * i, 60));
			mapPos->setWorldMapPos(Vector2d(7 + i, 9));
			engine->getWorldMapPosQuadtree()->addElement(mapPos);
		}
		std::vector<NodeElement*> nodes;
		for (int i = 0; i < 3; ++i) {
			auto* node = new NodeElement();
			node->setPos(Vector2d(100 + 200 * i, 400));
			node->setMacroNode(i == 0);
			engine->getNodeQuadtree()->addElement(node);
			nodes.push_back(node);
		}
		nodes[0]->addSibling(nodes[1]);
		nodes[1]->addSibling(nodes[2]);
		return level;
	}

	leveltest::LevelFolder folder;
	fs::path user;
	OvGUI::Window window;
};

// ---- the XML file's root ----

TEST_F(LevelTest, RootSettingsAreReadAndWrittenBackWithTheOldMapNameReplaced)
{
	put("a.xml", kLevelXml);
	auto level = newLevel();
	ASSERT_TRUE(level->readXML("a.xml"));
	EXPECT_EQ(level->getParentMapLevelName(), str("france"));
	EXPECT_EQ(level->getParentMapPos().x, 120.0);
	EXPECT_EQ(level->getParentMapPos().y, -35.0);
	ASSERT_TRUE(level->writeXML("b.xml"));
	std::string const written = disk("b.xml");
	for (char const* attribute : {"gridsizex=\"40\"", "gridsizey=\"20\"", "gridoffsetx=\"3\"",
			 "gridoffsety=\"-7\"", "showgrid=\"true\"", "snaptogrid=\"true\"",
			 "parentmaplevelname=\"france\"", "parentmapposx=\"120\"", "parentmapposy=\"-35\""})
		EXPECT_NE(written.find(attribute), std::string::npos) << attribute << "\n" << written;
	EXPECT_EQ(written.rfind("<level", 0), 0u) << written;
}

TEST_F(LevelTest, AbsentRootSettingsKeepTheirDefaultsAndTheMapNameIsAlwaysWritten)
{
	put("bare.xml", "<anything><elementengine/></anything>");
	auto level = newLevel();
	ASSERT_TRUE(level->readXML("bare.xml"));
	EXPECT_EQ(level->getParentMapLevelName(), str(""));
	EXPECT_EQ(level->getParentMapPos().x, 0.0);
	ASSERT_TRUE(level->writeXML("bare2.xml"));
	std::string const written = disk("bare2.xml");
	EXPECT_NE(written.find("parentmaplevelname=\"\""), std::string::npos) << written;
	EXPECT_NE(written.find("showgrid=\"false\""), std::string::npos) << written;
	EXPECT_NE(written.find("parentmapposx=\"0\""), std::string::npos) << written;
	// No session: the parent map stays unresolved.
	level->setPostLevelsLoadedVars();
	EXPECT_EQ(level->getParentMapLevel(), nullptr);
}

// ---- loading ----

TEST_F(LevelTest, ValidXmlWithoutItsBinaryFileKeepsWhatWasReadButNoFileName)
{
	put("half.xml", kLevelXml);
	auto level = newLevel();
	TExpectLogErrors missing("Level could not be read: user:levels/half.bin: missing", 1);
	EXPECT_FALSE(level->load(false, "half"));
	EXPECT_EQ(level->getFilename(), str(""));
	ElementEngine* engine = level->getElementEngine();
	ASSERT_EQ(engine->getNumLayers(), 2);
	EXPECT_EQ(engine->getLayer(1)->getNumElements(), 3);
	EXPECT_EQ(engine->getLoadPositionQuadtree()->getNumElements(), 2);
	EXPECT_EQ(level->getDoors().size(), 1u);
}

TEST_F(LevelTest, CommentsAndDeclarationsInALevelsListsAreNoRecords)
{
	// The same level with a note at each place a hand editor might put one: each reads and
	// writes back exactly as the level without it (a note read as a record would be a load
	// position or a fireplace sound at (0, 0), written back as a real one).
	put("plain.xml", kLevelXml);
	auto plain = newLevel();
	ASSERT_TRUE(plain->readXML("plain.xml"));
	ASSERT_TRUE(plain->writeXML("plain-out.xml"));
	std::string const expected = disk("plain-out.xml");

	struct Case {
		char const* where;
		char const* after; // the note goes right after the first occurrence of this text
	};
	Case const cases[] = {
		{"in the load positions", "<loadpositions>"},
		{"after the last load position", "posx=\"-50\" posy=\"70\"/>"},
		{"in the ambient sounds", "<ambientsound><ambientsound type=\"river\" posx=\"400\" posy=\"40\"/>"},
		{"first in the ambient sounds", "<ambientsound>"},
		{"in a layer", "<layer name=\"objects\">"},
		{"between the layers", "<layer name=\"ground\" sorteddraw=\"false\"/>"},
		{"first in the engine", "<elementengine>"},
	};
	for (char const* note :
		{"<!-- a note -->", "<!-- posx=5 posy=6 type=river -->", "<?xml version=\"1.0\"?>"}) {
		for (Case const& c : cases) {
			SCOPED_TRACE(std::string(c.where) + ": " + note);
			std::string text = kLevelXml;
			size_t const at = text.find(c.after);
			ASSERT_NE(at, std::string::npos);
			text.insert(at + std::strlen(c.after), note);
			put("noted.xml", text);
			auto level = newLevel();
			ASSERT_TRUE(level->readXML("noted.xml"));
			ElementEngine* engine = level->getElementEngine();
			ASSERT_EQ(engine->getNumLayers(), 2);
			EXPECT_EQ(engine->getLayer(1)->getNumElements(), 3);
			EXPECT_EQ(engine->getLoadPositionQuadtree()->getNumElements(), 2);
			EXPECT_EQ(engine->getAmbientSoundQuadtree()->getNumElements(), 1);
			ASSERT_TRUE(level->writeXML("noted-out.xml"));
			EXPECT_EQ(disk("noted-out.xml"), expected);
		}
	}
}

TEST_F(LevelTest, MissingFilesLoadNothing)
{
	auto level = newLevel();
	TExpectLogErrors missing("Level could not be read: user:levels/nowhere.bin: missing", 1);
	EXPECT_FALSE(level->load(false, "nowhere"));
	EXPECT_EQ(level->getFilename(), str(""));
	EXPECT_EQ(level->getElementEngine()->getNumLayers(), 0);
}

// ---- the whole level ----

TEST_F(LevelTest, AFullLevelSavesLoadsAndSavesAgainByteForByte)
{
	auto original = fullLevel();
	ASSERT_TRUE(original->save("first"));
	EXPECT_EQ(original->getFilename(), str("first"));

	auto loaded = newLevel();
	ASSERT_TRUE(loaded->load(false, "first"));
	EXPECT_EQ(loaded->getFilename(), str("first"));
	ElementEngine* engine = loaded->getElementEngine();
	ASSERT_EQ(engine->getNumLayers(), 2);
	EXPECT_EQ(engine->getLayer(0)->getName(), str("ground"));
	EXPECT_EQ(engine->getWorldMapPosQuadtree()->getNumElements(), 2);
	EXPECT_EQ(engine->getNodeQuadtree()->getNumElements(), 3);
	EXPECT_EQ(engine->getAmbientSoundQuadtree()->getNumElements(), 1);
	EXPECT_EQ(loaded->getParentMapLevelName(), str("france"));
	EXPECT_EQ(loaded->getUnusedClickObjectIDWithinLevel(), 5) << "the lever announced 4";

	ASSERT_TRUE(loaded->save("second"));
	EXPECT_EQ(disk("second.xml"), disk("first.xml"));
	EXPECT_EQ(disk("second.bin"), disk("first.bin"));
	EXPECT_GT(disk("first.bin").size(), 100u);

	// The editor's reading dissolves the grid into tiles and writes the same files.
	auto editing = newLevel();
	ASSERT_TRUE(editing->load(true, "first"));
	ASSERT_TRUE(editing->save("third"));
	EXPECT_EQ(disk("third.bin"), disk("first.bin"));
}

TEST_F(LevelTest, ALevelWithoutPathNodesWritesACountOfZeroAndReadsNoNodes)
{
	auto empty = newLevel();
	ASSERT_TRUE(empty->save("empty"));
	// Version 0, no layers, no world-map positions, no nodes.
	EXPECT_EQ(disk("empty.bin"), std::string(16, '\0'));
	auto loaded = newLevel();
	ASSERT_TRUE(loaded->load(false, "empty"));
	EXPECT_EQ(loaded->getElementEngine()->getNodeQuadtree()->getNumElements(), 0);
}

// ---- saving ----

TEST_F(LevelTest, ASaveThatFailsPartWayKeepsTheOldFiles)
{
	auto level = fullLevel();
	ASSERT_TRUE(level->save("kept"));
	std::string const oldXml = disk("kept.xml");
	std::string const oldBin = disk("kept.bin");
	// Something to change in both files.
	level->getElementEngine()->getLayer(0)->setName("renamed");
	auto* extra = new NodeElement();
	extra->setPos(Vector2d(-300, -300));
	level->getElementEngine()->getNodeQuadtree()->addElement(extra);

	// The file system refuses to let any file grow past 64 bytes.
	struct rlimit old;
	ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
	auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
	struct rlimit small = old;
	small.rlim_cur = 64;
	ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
	bool saved;
	{
		TExpectLogErrors notWritten("could not write", 2);
		saved = level->save("kept");
	}
	setrlimit(RLIMIT_FSIZE, &old);
	std::signal(SIGXFSZ, oldHandler);

	EXPECT_FALSE(saved);
	EXPECT_EQ(disk("kept.xml"), oldXml);
	EXPECT_EQ(disk("kept.bin"), oldBin);
	std::vector<std::string> names;
	for (auto const& entry : fs::directory_iterator(user / "levels"))
		names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names, (std::vector<std::string>{"kept.bin", "kept.xml", "source.xml"}))
		<< "no temporary file left behind";
}

TEST_F(LevelTest, ALevelWhoseLoadFailedIsNeverSaved)
{
	put("half.xml", kLevelXml);
	auto level = newLevel();
	TExpectLogErrors missing("Level could not be read: user:levels/half.bin: missing", 1);
	ASSERT_FALSE(level->load(false, "half"));
	EXPECT_FALSE(level->save("half"));
	EXPECT_FALSE(level->save("elsewhere"));
	EXPECT_EQ(disk("half.xml"), kLevelXml);
	EXPECT_EQ(disk("half.bin"), "<missing>");
	EXPECT_EQ(disk("elsewhere.xml"), "<missing>");
	EXPECT_EQ(level->getFilename(), str(""));
}

// ---- damaged binary files ----

TEST_F(LevelTest, DamagedBinaryFilesFailTheLoadWithOneLineNamingTheFile)
{
	ASSERT_TRUE(fullLevel()->save("good"));
	std::string const good = disk("good.bin");
	auto with = [&good](size_t offset, int32_t value) {
		std::string bytes = good;
		std::string v;
		AppendLE32(v, uint32_t(value));
		bytes.replace(offset, 4, v);
		return bytes;
	};
	struct Case {
		char const* what;
		std::string bytes;
	} const cases[] = {
		{"empty", ""},
		{"only the version", std::string(4, '\0')},
		{"cut in half", good.substr(0, good.size() / 2)},
		{"cut before the last byte", good.substr(0, good.size() - 1)},
		{"more layers than the XML file has", with(4, 3)},
		{"fewer layers than the XML file has", with(4, 1)},
		{"a huge layer count", with(4, 0x7fffffff)},
		{"a negative layer count", with(4, -1)},
		{"a huge super-tile count", with(8, 0x7fffffff)},
		{"a negative super-tile count", with(8, -5)},
		// The floor's first free tile (after its table "path") placed far outside the world.
		{"a tile outside the world", with(41, 0x7fffffff)},
		{"a tile at the most negative place", with(41, int32_t(0x80000000u))},
	};
	ASSERT_EQ(good.substr(24, 13), std::string("\5\0\0\0path\0\t\0\0\0", 13));
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		bool loaded;
		auto level = loadBad(c.bytes, "bad.bin", loaded);
		EXPECT_FALSE(loaded);
		EXPECT_EQ(level->getFilename(), str(""));
		EXPECT_FALSE(level->save("bad"));
		EXPECT_EQ(disk("bad.bin"), c.bytes) << "not written over";
	}
}

// A changed byte that leaves the records readable: the level loads without what it spoils,
// and the file is named in one line that says what was left out.
TEST_F(LevelTest, DamagedBytesThatStillReadAreToldInOneLineNamingTheFile)
{
	ASSERT_TRUE(fullLevel()->save("good"));
	std::string const good = disk("good.bin");
	ASSERT_EQ(good.substr(24, 13), std::string("\5\0\0\0path\0\t\0\0\0", 13));
	std::string unknownName = good;
	unknownName[29] = char(~unknownName[29]);
	std::string pastTable = good;
	std::string index;
	AppendLE32(index, 99);
	pastTable.replace(37, 4, index);
	// The last record of the file is a path node's with one link and no macro link: its link
	// then names a node past the block.
	std::string pastBlock = good;
	pastBlock.replace(pastBlock.size() - 8, 4, index);
	struct Case {
		char const* what;
		std::string bytes;
		char const* line;
		size_t groundTiles; // the floor's elements after the load
	} const cases[] = {
		{"a tile definition name no definition holds", unknownName,
			"Level: user:levels/bad.bin: layer ground: the tile definition \"p", 0},
		{"a tile naming an entry past its layer's table", pastTable,
			"Level: user:levels/bad.bin: layer ground: a tile names entry 99 of a table of 2; "
			"left out", 8},
		{"a path node linking a node past its block", pastBlock,
			"Level: user:levels/bad.bin: path node 2 at (500, 400): skipped 1 of its links", 9},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		bool loaded;
		auto level = loadBad(c.bytes, c.line, loaded);
		EXPECT_TRUE(loaded);
		EXPECT_EQ(size_t(level->getElementEngine()->getLayer(0)->getNumElements()), c.groundTiles);
	}
}

TEST_F(LevelTest, HandEditedElementsPlacedOutsideTheWorldAreDropped)
{
	put("far.xml", R"(<level><elementengine><layer name="a">
		<entity entitydef="barrel" posx="3e9" posy="0"/>
		<entity entitydef="barrel" posx="nan" posy="0"/>
		<chair chairtype="crate_seat" name="seat" posx="0" posy="-2147483648"/>
		<entity entitydef="barrel" posx="10000000" posy="-10000000"/>
		</layer>
		<loadpositions><loadposition posx="2147483647" posy="0"/></loadpositions>
		<ambientsound><ambientsound posx="0" posy="-2147483647"/></ambientsound>
		</elementengine></level>)");
	auto level = newLevel();
	TExpectLogErrors told("Level: user:levels/far.xml: layer a: an element placed outside the "
		"world is skipped (and 4 more faults in the file)", 1);
	ASSERT_TRUE(level->readXML("far.xml"));
	ElementEngine* engine = level->getElementEngine();
	// The one at the edge stays, and so does the one whose x is no number: it reads as 0, as
	// any text that begins with no number does (told in the line).
	EXPECT_EQ(engine->getLayer(0)->getNumElements(), 2);
	EXPECT_EQ(engine->getLoadPositionQuadtree()->getNumElements(), 0);
	EXPECT_EQ(engine->getAmbientSoundQuadtree()->getNumElements(), 0);
}

// ---- click-object ids, doors, vehicles ----

TEST_F(LevelTest, UnusedClickObjectIdsFollowTheHighestAnnounced)
{
	auto level = newLevel();
	level->notifyClickObjectID(7);
	level->notifyClickObjectID(3);
	EXPECT_EQ(level->getUnusedClickObjectIDWithinLevel(), 8);
	EXPECT_EQ(level->getUnusedClickObjectIDWithinLevel(), 9);
}

TEST_F(LevelTest, DoorsToALevelAreFoundInListOrder)
{
	put("doors.xml", R"(<level><elementengine><layer name="a">
		<door doortype="door_back" name="one" posx="0" posy="0"/>
		<door doortype="door_front" name="two" posx="100" posy="0"/>
		<door doortype="door_back" name="three" posx="200" posy="0"/>
		</layer></elementengine></level>)");
	auto level = newLevel();
	ASSERT_TRUE(level->readXML("doors.xml"));
	auto target = newLevel();
	auto other = newLevel();
	std::vector<DoorElement*> doors(level->getDoors().begin(), level->getDoors().end());
	ASSERT_EQ(doors.size(), 3u);
	doors[0]->setDestinationLevel(target.get());
	doors[1]->setDestinationLevel(other.get());
	doors[2]->setDestinationLevel(target.get());
	std::vector<DoorElement*> out{doors[1]};
	DoorElement::getDoorsToLevel(level.get(), target.get(), out);
	EXPECT_EQ(out, (std::vector<DoorElement*>{doors[1], doors[0], doors[2]}));
}

TEST_F(LevelTest, OnlyTheTwoMapLevelsAllowVehicles)
{
	for (auto [name, allowed] : {std::pair{"france", true}, {"england", true},
			 {"paris", false}, {"France", false}}) {
		SCOPED_TRACE(name);
		auto level = newLevel();
		ASSERT_TRUE(level->save(name));
		EXPECT_EQ(level->allowVehicles(), allowed);
	}
	EXPECT_FALSE(newLevel()->allowVehicles());
}

// ---- music ----

std::vector<std::pair<int, int>> Requests()
{
	std::vector<std::pair<int, int>> out;
	for (auto const& r : PriorityMusicPlayer::instance()->getRequests())
		out.emplace_back(r.songId, r.priority);
	return out;
}

TEST_F(LevelTest, TheDefaultSongIsRequestedAtPriority12AndWithdrawnWithTheZones)
{
	auto level = newLevel();
	level->addLocalMusic(new LocalMusic(0, 0, 100, 100, -100, -100, 200, 200, 3, 40));
	level->setDefaultLevelSong(9);
	level->startDefaultMusic();
	level->startDefaultMusic(); // still held: not asked again
	level->updateLocalMusic(Vector2d(50, 50));
	EXPECT_EQ(Requests(), (std::vector<std::pair<int, int>>{{9, 12}, {3, 40}}));
	level->stopDefaultMusic();
	EXPECT_TRUE(Requests().empty());
	EXPECT_EQ(level->getLocalMusic(0)->getRequestId(), -1);
}

TEST_F(LevelTest, WithoutADefaultSongNothingIsRequestedButTheZonesStillStop)
{
	auto level = newLevel();
	level->addLocalMusic(new LocalMusic(0, 0, 100, 100, -100, -100, 200, 200, 3, 40));
	level->startDefaultMusic();
	EXPECT_TRUE(Requests().empty());
	level->updateLocalMusic(Vector2d(0, 100));
	EXPECT_EQ(Requests(), (std::vector<std::pair<int, int>>{{3, 40}}));
	level->stopDefaultMusic();
	EXPECT_TRUE(Requests().empty());
}

TEST_F(LevelTest, RemovedZonesWithdrawTheirSongAndFreeTheirSlotForTheNext)
{
	auto level = newLevel();
	EXPECT_EQ(level->addLocalMusic(new LocalMusic(0, 0, 10, 10, -1, -1, 11, 11, 1, 5)), 0);
	EXPECT_EQ(level->addLocalMusic(new LocalMusic(0, 0, 10, 10, -1, -1, 11, 11, 2, 6)), 1);
	level->updateLocalMusic(Vector2d(5, 5));
	level->removeLocalMusic(0);
	EXPECT_EQ(Requests(), (std::vector<std::pair<int, int>>{{2, 6}}));
	EXPECT_EQ(level->getLocalMusic(0), nullptr);
	level->removeLocalMusic(0);  // already free
	level->removeLocalMusic(7);  // never used
	level->removeLocalMusic(-1);
	EXPECT_EQ(level->addLocalMusic(new LocalMusic(0, 0, 10, 10, -1, -1, 11, 11, 4, 7)), 0);
	EXPECT_EQ(level->addLocalMusic(new LocalMusic(0, 0, 10, 10, -1, -1, 11, 11, 5, 8)), 2);
	EXPECT_EQ(level->getLocalMusic(0)->getSongId(), 4);
}

} // namespace
