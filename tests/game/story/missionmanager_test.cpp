// Missions: the definitions file, activation and completion through the request queue, the
// freeze list, the override load position, and the mission records of the progress and
// persistent-statistics files (byte for byte, round trip, damaged and absurd counts, a saved
// mission the story no longer has).
#include "story_testutil.h"

#include "base/byteorder.h"
#include "game/story/mission.h"
#include "game/story/missionmanager.h"
#include "support/logexpect.h"
#include "toolkit/binaryfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

std::string Int(int32_t v)
{
	std::string out;
	AppendLE32(out, uint32_t(v));
	return out;
}

std::string String(std::string const& s)
{
	return Int(int32_t(s.size() + 1)) + s + std::string(1, '\0');
}

char const kMissions[] = R"(<missions>
  <mission name="beta" autosave="false"/>
  <mission name="alpha" loadlevel="paris" loadposx="10" loadposy="-20.5"/>
  <anything name="gamma" loadlevel="rouen" loadposx="1"/>
  <mission name="delta" loadlevel="calais" loadposx="5" loadposy="6"/>
  <mission name="beta" autosave="true"/>
</missions>)";

class MissionTest : public StoryScriptTest {
protected:
	void SetUp() override
	{
		StoryScriptTest::SetUp();
		// The records are written below a user folder of the program's own (the file layer
		// keeps what it learnt of the folder for the whole run).
		struct Folder {
			std::string path;
			Folder()
			{
				std::string pattern =
					(std::filesystem::temp_directory_path() / "missions-XXXXXX").string();
				if (mkdtemp(pattern.data()))
					path = pattern;
			}
			~Folder()
			{
				std::error_code ignored;
				if (!path.empty())
					std::filesystem::remove_all(path, ignored);
			}
		};
		static Folder const folder;
		ASSERT_FALSE(folder.path.empty());
		userDir = folder.path;
		oldUserDir = TFile::mUserDir;
		TFile::mUserDir = userDir.c_str();
		AddFile("missions.xml", kMissions);
		// Each mission's script counts its starts and yields once before it returns.
		AddStartupFile("missions.lua", R"(
			starts = {}
			changes = 0
			function visElUpdateChange() changes = changes + 1 end
			for _, m in ipairs({"alpha", "beta", "gamma", "delta"}) do
				_G["execute_" .. m] = function(name)
					starts[name] = (starts[name] or 0) + 1
					coroutine.yield()
				end
			end)");
	}

	// What a writer put into a file.
	std::string Written(std::function<void(OvGUI::BinaryFile&)> const& write)
	{
		OvGUI::BinaryFile f;
		EXPECT_TRUE(f.openWriteFile("user:rec.bin"));
		write(f);
		EXPECT_TRUE(f.close());
		OvGUI::BinaryFile in;
		EXPECT_TRUE(in.openReadFile("user:rec.bin"));
		std::string bytes(size_t(in.bytesLeft()), '\0');
		in.readUCharArray(reinterpret_cast<unsigned char*>(bytes.data()), int32_t(bytes.size()));
		return bytes;
	}
	// A reader over the bytes.
	void OpenBytes(OvGUI::BinaryFile& f, std::string const& bytes)
	{
		memory = bytes;
		TFile::AddMemoryFile("mem.bin", memory.data(), uint32_t(memory.size()));
		ASSERT_TRUE(f.openReadFile("mem.bin"));
	}
	void TearDown() override
	{
		TFile::AddMemoryFile("mem.bin", nullptr, 0);
		TFile::mUserDir = oldUserDir;
		if (!userDir.empty())
			std::filesystem::remove(std::filesystem::path(userDir) / "rec.bin");
		StoryScriptTest::TearDown();
	}
	std::string Starts(char const* name)
	{
		Run(std::string("n = starts['") + name + "'] or 0");
		return G("n");
	}

	std::string memory;
	std::string userDir;
	str oldUserDir;
};

TEST_F(MissionTest, TheDefinitionsFileGivesEveryMissionOnceWithItsLastAttributes)
{
	MissionManager missions(nullptr);
	ASSERT_EQ(missions.getMissions().size(), 4u);
	Mission* beta = missions.getMission("beta");
	ASSERT_NE(beta, nullptr);
	EXPECT_TRUE(beta->getAutoSave()) << "the second entry replaced the first";
	Mission* alpha = missions.getMission("alpha");
	EXPECT_TRUE(alpha->getHasOverrideLoadPos());
	EXPECT_STREQ(alpha->getOverrideLoadLevel().c_str(), "paris");
	EXPECT_EQ(alpha->getOverrideLoadPosY(), -20.5);
	EXPECT_FALSE(missions.getMission("gamma")->getHasOverrideLoadPos()) << "no loadposy";
	EXPECT_EQ(missions.getMission("nosuchmission"), nullptr);
}

TEST_F(MissionTest, RequestsWaitForTheUpdateAndAnAutosavingMissionTellsTheScripts)
{
	MissionManager missions(nullptr);
	missions.requestActivateMission("beta");
	missions.requestCompleteMission("beta");
	missions.requestActivateMission("nosuchmission");
	EXPECT_FALSE(missions.isMissionActive("beta"));
	missions.update(false);
	EXPECT_FALSE(missions.isMissionActive("beta"));
	EXPECT_TRUE(missions.isMissionComplete("beta"));
	EXPECT_TRUE(missions.getAutosavePending());
	EXPECT_EQ(G("changes"), "1");

	missions.activateMission("alpha");
	EXPECT_TRUE(missions.isMissionActive("alpha"));
	missions.update(false);
	missions.update(false); // resumes: the script returns, and starts again next frame
	missions.update(false);
	EXPECT_EQ(Starts("alpha"), "2");
	EXPECT_FALSE(missions.getAutosavePending());
	EXPECT_EQ(G("changes"), "1");
	EXPECT_FALSE(missions.isMissionComplete("nosuchmission"));
}

TEST_F(MissionTest, WhileFrozenOnlyTheMissionsThatFreezeTheGameRun)
{
	MissionManager missions(nullptr);
	missions.activateMission("alpha");
	missions.activateMission("delta");
	EXPECT_FALSE(missions.isFrozen());
	missions.setMissionFreezeGame("delta", true);
	missions.setMissionFreezeGame("delta", true);
	missions.setMissionFreezeGame("nosuchmission", true);
	EXPECT_TRUE(missions.isFrozen());
	missions.update(true);
	EXPECT_EQ(Starts("alpha"), "0");
	EXPECT_EQ(Starts("delta"), "1");
	missions.setMissionFreezeGame("delta", false);
	EXPECT_FALSE(missions.isFrozen()) << "added once, removed once";
}

TEST_F(MissionTest, TheLastActiveMissionWithALoadPositionMovesThePlayersStart)
{
	MissionManager missions(nullptr);
	str level("preset");
	double x = 1, y = 2;
	missions.getOverridePlayerLoadPos(level, x, y);
	EXPECT_STREQ(level.c_str(), "preset");
	EXPECT_EQ(x, 1);
	missions.activateMission("alpha");
	missions.activateMission("beta");
	missions.getOverridePlayerLoadPos(level, x, y);
	EXPECT_STREQ(level.c_str(), "paris");
	missions.activateMission("delta");
	missions.getOverridePlayerLoadPos(level, x, y);
	EXPECT_STREQ(level.c_str(), "calais");
	EXPECT_EQ(x, 5);
	EXPECT_EQ(y, 6);
}

TEST_F(MissionTest, TheProgressRecordListsEveryMissionInNameOrderAndRestartsTheActiveOnes)
{
	MissionManager missions(nullptr);
	missions.activateMission("delta");
	missions.completeMission("beta");
	missions.activateMission("alpha");
	std::string const golden = Int(4) + Int(0) + String("alpha") + Int(1) + Int(0) +
		String("beta") + Int(0) + Int(1) + String("delta") + Int(1) + Int(0) + String("gamma") +
		Int(0) + Int(0);
	std::string bytes = Written([&](OvGUI::BinaryFile& f) { missions.writeProgressBinary(f, 3); });
	EXPECT_EQ(bytes, golden);

	MissionManager loaded(nullptr);
	OvGUI::BinaryFile f;
	OpenBytes(f, bytes);
	loaded.readProgressBinary(f, 3);
	EXPECT_FALSE(f.isDamaged());
	EXPECT_EQ(f.bytesLeft(), 0);
	EXPECT_TRUE(loaded.isMissionActive("alpha"));
	EXPECT_TRUE(loaded.isMissionActive("delta"));
	EXPECT_TRUE(loaded.isMissionComplete("beta"));
	EXPECT_FALSE(loaded.isMissionActive("gamma"));
	EXPECT_NE(loaded.getMission("alpha")->getThread(), nullptr) << "restarted with a thread";
	EXPECT_EQ(Written([&](OvGUI::BinaryFile& out) { loaded.writeProgressBinary(out, 3); }), golden);
	loaded.update(false);
	EXPECT_EQ(Starts("alpha"), "1");
}

TEST_F(MissionTest, ASavedTargetIsRememberedForTheFirstSecondsAfterTheLoad)
{
	MissionManager loaded(nullptr);
	OvGUI::BinaryFile f;
	OpenBytes(f, Int(1) + Int(1) + String("delta") + String("delta") + Int(1) + Int(0));
	loaded.readProgressBinary(f, 0);
	EXPECT_FALSE(f.isDamaged());
	EXPECT_TRUE(loaded.getAfterLoad());
	EXPECT_STREQ(loaded.getSavedTargetMission().c_str(), "delta");
	EXPECT_TRUE(loaded.isMissionActive("delta"));
}

TEST_F(MissionTest, ASavedMissionTheStoryNoLongerHasIsSkippedAndTheRestIsRead)
{
	MissionManager loaded(nullptr);
	OvGUI::BinaryFile f;
	OpenBytes(f, Int(4) + Int(0) + String("alpha") + Int(1) + Int(0) + String("retired") +
		Int(1) + Int(1) + String("oldside") + Int(0) + Int(1) + String("delta") + Int(0) + Int(1));
	loaded.readProgressBinary(f, 0);
	EXPECT_FALSE(f.isDamaged());
	EXPECT_TRUE(loaded.isMissionActive("alpha"));
	EXPECT_TRUE(loaded.isMissionComplete("delta"));
	EXPECT_EQ(loaded.getMissions().size(), 4u) << "nothing made for the unknown names";
	int lines = 0;
	for (std::string const& line : mDbg) {
		if (line.find("not defined") != std::string::npos) {
			++lines;
			EXPECT_NE(line.find("retired"), std::string::npos) << line;
		}
	}
	EXPECT_EQ(lines, 1) << "one line, for the active one only";
}

TEST_F(MissionTest, ThePersistentRecordKeepsTheDeathCountsByName)
{
	MissionManager missions(nullptr);
	missions.activateMission("beta");
	missions.activateMission("gamma");
	missions.addActiveDiedDuringMission();
	missions.completeMission("gamma");
	missions.addActiveDiedDuringMission();
	std::string const golden = Int(4) + String("alpha") + Int(0) + String("beta") + Int(2) +
		String("delta") + Int(0) + String("gamma") + Int(1);
	std::string bytes = Written([&](OvGUI::BinaryFile& f) { missions.writePersistentBinary(f, 0); });
	EXPECT_EQ(bytes, golden);

	MissionManager loaded(nullptr);
	OvGUI::BinaryFile f;
	OpenBytes(f, Int(3) + String("gamma") + Int(7) + String("gone") + Int(9) + String("beta") +
		Int(2));
	loaded.readPersistentBinary(f, 0);
	EXPECT_FALSE(f.isDamaged());
	EXPECT_EQ(f.bytesLeft(), 0) << "the unknown entry is read whole";
	EXPECT_EQ(loaded.getMission("gamma")->getDiedDuringMission(), 7);
	EXPECT_EQ(loaded.getMission("beta")->getDiedDuringMission(), 2);

	MissionManager again(nullptr);
	OvGUI::BinaryFile g;
	OpenBytes(g, golden);
	again.readPersistentBinary(g, 0);
	EXPECT_EQ(Written([&](OvGUI::BinaryFile& out) { again.writePersistentBinary(out, 0); }), golden);
}

TEST_F(MissionTest, DamagedMissionRecordsChangeNothingAndMarkTheFile)
{
	struct Case {
		char const* what;
		bool progress;
		std::string bytes;
	};
	std::string const entry = String("alpha") + Int(1) + Int(1);
	Case const cases[] = {
		{"progress: a negative count", true, Int(-2) + Int(0) + entry},
		{"progress: a count far beyond the file", true, Int(0x7fffffff) + Int(0) + entry},
		{"progress: one entry more than the file holds", true, Int(2) + Int(0) + entry},
		{"progress: a target name longer than the file", true, Int(1) + Int(1) + Int(1000000)},
		{"progress: an entry cut short", true, Int(1) + Int(0) + entry.substr(0, entry.size() - 2)},
		{"persistent: a negative count", false, Int(-1) + String("alpha") + Int(3)},
		{"persistent: a count far beyond the file", false, Int(1 << 30) + String("alpha") + Int(3)},
		{"persistent: a name longer than the file", false, Int(1) + Int(0x7ffffff0) + Int(3)},
		{"persistent: an entry cut short", false, Int(1) + String("alpha") + "\x03"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		MissionManager missions(nullptr);
		OvGUI::BinaryFile f;
		OpenBytes(f, c.bytes);
		if (c.progress)
			missions.readProgressBinary(f, 0);
		else
			missions.readPersistentBinary(f, 0);
		EXPECT_TRUE(f.isDamaged());
		EXPECT_EQ(missions.getActiveMissionCount(), 0);
		EXPECT_FALSE(missions.isMissionComplete("alpha"));
		EXPECT_EQ(missions.getMission("alpha")->getDiedDuringMission(), 0);
		EXPECT_FALSE(missions.getAfterLoad());
	}
}

TEST_F(MissionTest, VisibilityRefreshRunsOnlyWhenTheScriptsDefineIt)
{
	MissionManager missions(nullptr);
	missions.visElUpdateChange();
	EXPECT_EQ(G("changes"), "1");
	Run("visElUpdateChange = nil");
	missions.visElUpdateChange(); // nothing to run, nothing logged
	Run("visElUpdateChange = 5");
	missions.visElUpdateChange();
	EXPECT_EQ(G("changes"), "1");
}

} // namespace
