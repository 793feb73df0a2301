// Missions: the definitions file, activation and completion through the request queue, the
// freeze list, the override load position, and the mission records of the progress and
// persistent-statistics files (byte for byte, round trip, damaged and absurd counts, a saved
// mission the story no longer has); then, frame by frame on the fake clock, the missions'
// scripts, their markers and the choice of the target marker.
#include "story_testutil.h"

#include "base/byteorder.h"
#include "game/characters/characterelement.h"
#include "game/characters/statemessages.h"
#include "game/levels/level.h"
#include "game/story/mission.h"
#include "game/story/missionmanager.h"
#include "game/story/missionmarker.h"
#include "support/logexpect.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/core/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Four bytes, lowest first, in the record files' own form: 3 becomes 03 00 00 00. The cast to
// unsigned keeps a negative value's two's complement bits, so -1 becomes four FF bytes.
std::string Int(int32_t v)
{
	std::string out;
	AppendLE32(out, uint32_t(v));
	return out;
}

// The length in front counts the closing zero byte as well: "beta" is written as 5, its four
// letters and a zero, 9 bytes in total. The expected sizes in the tests below depend on this.
std::string String(std::string const& s)
{
	return Int(int32_t(s.size() + 1)) + s + std::string(1, '\0');
}

// Five entries for four missions: beta stands here twice with different autosave values, and gamma
// has a loadposx but no loadposy. The order differs from the name order on purpose of the record
// tests, which expect alpha, beta, delta, gamma.
char const kMissions[] = R"(<missions>
  <mission name="beta" autosave="false"/>
  <mission name="alpha" loadlevel="paris" loadposx="10" loadposy="-20.5"/>
  <anything name="gamma" loadlevel="rouen" loadposx="1"/>
  <mission name="delta" loadlevel="calais" loadposx="5" loadposy="6"/>
  <mission name="beta" autosave="true"/>
</missions>)";

// Gives a test the definitions file and the Lua scripts, and helpers that turn records into bytes
// and back. The tests make their own MissionManager, often a second one to load what the first has
// written; both run their scripts in the same Lua state, so the counts in `starts` add up over
// them.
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
				// mkdtemp writes the final name over the six X's in place, so it needs a writable
				// string and not a constant. If it fails, path stays empty and the assertion after
				// the struct stops the set-up.
				std::string pattern =
					(std::filesystem::temp_directory_path() / "missions-XXXXXX").string();
				if (mkdtemp(pattern.data()))
					path = pattern;
			}
			~Folder()
			{
				// With an error code the removal reports failure without throwing, which matters
				// in a destructor that runs while the program ends.
				std::error_code ignored;
				if (!path.empty())
					std::filesystem::remove_all(path, ignored);
			}
		};
		// Static, so the folder is made by the first test that gets here, shared by the later
		// ones, and removed at the end of the program.
		static Folder const folder;
		ASSERT_FALSE(folder.path.empty());
		userDir = folder.path;
		// Kept for TearDown, which puts it back so that tests outside this fixture find the folder
		// they had.
		oldUserDir = TFile::mUserDir;
		TFile::mUserDir = userDir.c_str();
		// Must be registered before a manager is made: the constructor reads the definitions, and
		// the tests look up missions right after it.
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
		// The record goes through a real file and is read back, so the bytes compared are those
		// that reached the disk. The writer must be closed before the same name is opened for
		// reading.
		OvGUI::BinaryFile f;
		EXPECT_TRUE(f.openWriteFile("user:rec.bin"));
		write(f);
		EXPECT_TRUE(f.close());
		OvGUI::BinaryFile in;
		EXPECT_TRUE(in.openReadFile("user:rec.bin"));
		// Nothing has been read yet, so the bytes left are the size of the whole file.
		std::string bytes(size_t(in.bytesLeft()), '\0');
		in.readUCharArray(reinterpret_cast<unsigned char*>(bytes.data()), int32_t(bytes.size()));
		return bytes;
	}
	// A reader over the bytes.
	void OpenBytes(OvGUI::BinaryFile& f, std::string const& bytes)
	{
		// The text is held in the fixture so that the pointer handed over stays valid after this
		// method returns. The next call replaces it, so a test finishes with one reader before it
		// opens another.
		memory = bytes;
		TFile::AddMemoryFile("mem.bin", memory.data(), uint32_t(memory.size()));
		ASSERT_TRUE(f.openReadFile("mem.bin"));
	}
	// Reads the bytes as a progress record or as a persistent one.
	void ReadRecord(MissionManager& missions, OvGUI::BinaryFile& f, std::string const& bytes,
		bool progress)
	{
		OpenBytes(f, bytes);
		if (progress)
			missions.readProgressBinary(f, 0);
		else
			missions.readPersistentBinary(f, 0);
	}
	void TearDown() override
	{
		TFile::AddMemoryFile("mem.bin", nullptr, 0);
		TFile::mUserDir = oldUserDir;
		// userDir is still empty if the set-up stopped early, and then there is no folder to look
		// in. Removing a file that does not exist is no error, so tests that wrote nothing pass
		// here too.
		if (!userDir.empty())
			std::filesystem::remove(std::filesystem::path(userDir) / "rec.bin");
		StoryScriptTest::TearDown();
	}
	// The count as text, fetched through the Lua global n. The "or 0" turns a mission without an
	// entry in `starts` into "0" and not "nil".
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
	// -20.5 has an exact binary form, so comparing doubles for equality holds here.
	EXPECT_EQ(alpha->getOverrideLoadPosY(), -20.5);
	EXPECT_FALSE(missions.getMission("gamma")->getHasOverrideLoadPos()) << "no loadposy";
	EXPECT_EQ(missions.getMission("nosuchmission"), nullptr);
}

// Follows two requests for beta through one update. They are carried out in the order they were
// made, so beta is activated and then completed and ends up complete but not active; the unknown
// name between them and the end has no effect.
TEST_F(MissionTest, RequestsWaitForTheUpdateAndAnAutosavingMissionTellsTheScripts)
{
	MissionManager missions(nullptr);
	missions.requestActivateMission("beta");
	missions.requestCompleteMission("beta");
	missions.requestActivateMission("nosuchmission");
	// A request by itself changes nothing: the mission's state moves in update().
	EXPECT_FALSE(missions.isMissionActive("beta"));
	missions.update(false);
	EXPECT_FALSE(missions.isMissionActive("beta"));
	EXPECT_TRUE(missions.isMissionComplete("beta"));
	EXPECT_TRUE(missions.getAutosavePending());
	EXPECT_EQ(G("changes"), "1");

	// Unlike the request, this call takes effect at once, before an update, and it causes no
	// autosave: `changes` is still 1 at the end.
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

// isFrozen() reports whether a mission is on the freeze list, while the argument of update()
// decides which scripts run. The test passes true itself; alpha then gets no start and delta,
// which is on the list, gets one.
TEST_F(MissionTest, WhileFrozenOnlyTheMissionsThatFreezeTheGameRun)
{
	MissionManager missions(nullptr);
	missions.activateMission("alpha");
	missions.activateMission("delta");
	EXPECT_FALSE(missions.isFrozen());
	missions.setMissionFreezeGame("delta", true);
	// The second request must not add delta again, or the one removal below would leave the game
	// frozen. The unknown name after it must not be listed either, for the same reason.
	missions.setMissionFreezeGame("delta", true);
	missions.setMissionFreezeGame("nosuchmission", true);
	EXPECT_TRUE(missions.isFrozen());
	missions.update(true);
	EXPECT_EQ(Starts("alpha"), "0");
	EXPECT_EQ(Starts("delta"), "1");
	missions.setMissionFreezeGame("delta", false);
	EXPECT_FALSE(missions.isFrozen()) << "added once, removed once";
}

// The three values are both input and output: with no active mission that has a load position they
// keep what the caller put in. beta has none, so activating it after alpha leaves alpha's "paris"
// in force.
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

// The layout is the number of missions, a flag for a saved target, and then for each mission its
// name, active flag and complete flag. With no target the flag is 0 and no target name follows.
// Here that makes 8 bytes of header and 18 + 17 + 18 + 18 bytes of entries, 79 in all.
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

	// A fresh manager, so that what it holds afterwards can only come from the record.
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
	// Reading gives alpha a thread but does not run it; the script starts in this update. The
	// first manager is not updated in this test, so the single start belongs to the loaded one.
	loaded.update(false);
	EXPECT_EQ(Starts("alpha"), "1");
}

TEST_F(MissionTest, ASavedTargetIsRememberedForTheFirstSecondsAfterTheLoad)
{
	MissionManager loaded(nullptr);
	OvGUI::BinaryFile f;
	// The flag after the count is 1, so a target name follows: the first "delta" is that name, the
	// second begins the one entry.
	OpenBytes(f, Int(1) + Int(1) + String("delta") + String("delta") + Int(1) + Int(0));
	loaded.readProgressBinary(f, 0);
	EXPECT_FALSE(f.isDamaged());
	EXPECT_TRUE(loaded.getAfterLoad());
	EXPECT_STREQ(loaded.getSavedTargetMission().c_str(), "delta");
	EXPECT_TRUE(loaded.isMissionActive("delta"));
}

// The entries of unknown missions must still be read to their end, or delta behind them would be
// read from the wrong place. "retired" was saved as active and is worth a log line; "oldside" was
// not active and is passed over silently.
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

// A byte changed in a saved name leaves a name no mission has; unlike a mission the story
// dropped, that is damage, told in the file's one line (here, without one, a line of its own).
TEST_F(MissionTest, ASavedMissionNameWithBytesNoNameHasIsToldAsDamage)
{
	MissionManager loaded(nullptr);
	OvGUI::BinaryFile f;
	// The byte 0x92 stands in place of the "a". The name keeps its length, so the entry is read
	// whole and delta after it still arrives. The letter l is no hex digit and therefore ends the
	// escape.
	OpenBytes(f, Int(2) + Int(0) + String(std::string("\x92lpha")) + Int(0) + Int(1) +
		String("delta") + Int(0) + Int(1));
	// Must exist before the record is read, since it watches the log from here on and expects the
	// line exactly once.
	TExpectLogErrors garbled("a saved mission name holds bytes no mission name has", 1);
	loaded.readProgressBinary(f, 0);
	EXPECT_FALSE(f.isDamaged());
	EXPECT_FALSE(loaded.isMissionComplete("alpha"));
	EXPECT_TRUE(loaded.isMissionComplete("delta"));
}

// This record has no target flag: the number of missions, then name and death count for each. A
// death counts for the missions active at that moment, so beta, active both times, has 2, and
// gamma, completed before the second death, has 1.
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
	// The entries are not in name order and one name is unknown, which shows that counts are
	// matched by name and not by position.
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

TEST_F(MissionTest, StoredDeathCountsAtTheIntRangesEndsStayCounts)
{
	// A stored count at the largest int does not wrap round with one more death; a count
	// below 0 cannot be earned and reads as none.
	struct Case {
		int stored;
		// The count after the stored one was read and one more death was added: -1 is read as 0
		// and then becomes 1, while 2147483646 reaches the largest int and stops there.
		int afterADeath;
	};
	// The last row's value is the smallest int. It is written as a subtraction because 2147483648
	// does not fit an int, so its negation would have a wider type.
	Case const cases[] = {
		{2147483647, 2147483647},
		{2147483646, 2147483647},
		{-1, 1},
		{-2147483647 - 1, 1},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.stored);
		MissionManager missions(nullptr);
		OvGUI::BinaryFile f;
		OpenBytes(f, Int(1) + String("beta") + Int(c.stored));
		missions.readPersistentBinary(f, 0);
		ASSERT_FALSE(f.isDamaged());
		EXPECT_EQ(missions.getMission("beta")->getDiedDuringMission(), std::max(c.stored, 0));
		missions.activateMission("beta");
		// A death is added to active missions only, so without this the count below would stay as
		// it was read.
		ASSERT_TRUE(missions.isMissionActive("beta"));
		missions.addActiveDiedDuringMission();
		EXPECT_EQ(missions.getMission("beta")->getDiedDuringMission(), c.afterADeath);
	}
}

// A record takes effect as a whole or not at all. In the second progress case the first entry is
// complete and says alpha is active and complete, but the missing second entry must keep it from
// being applied.
TEST_F(MissionTest, DamagedMissionRecordsChangeNothingAndMarkTheFile)
{
	struct Case {
		char const* what;
		bool progress;
		std::string bytes;
	};
	// 18 bytes that would make alpha both active and complete, so an entry applied by mistake
	// shows in the checks below. Cut by 2 bytes, its last number has only two of its four.
	std::string const entry = String("alpha") + Int(1) + Int(1);
	Case const cases[] = {
		{"progress: a count far beyond the file", true, Int(0x7fffffff) + Int(0) + entry},
		{"progress: one entry more than the file holds", true, Int(2) + Int(0) + entry},
		{"progress: a target name longer than the file", true, Int(1) + Int(1) + Int(1000000)},
		{"progress: an entry cut short", true, Int(1) + Int(0) + entry.substr(0, entry.size() - 2)},
		{"persistent: a count far beyond the file", false, Int(1 << 30) + String("alpha") + Int(3)},
		{"persistent: a name longer than the file", false, Int(1) + Int(0x7ffffff0) + Int(3)},
		{"persistent: an entry cut short", false, Int(1) + String("alpha") + "\x03"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		MissionManager missions(nullptr);
		OvGUI::BinaryFile f;
		ReadRecord(missions, f, c.bytes, c.progress);
		EXPECT_TRUE(f.isDamaged());
		EXPECT_EQ(missions.getActiveMissionCount(), 0);
		EXPECT_FALSE(missions.isMissionComplete("alpha"));
		EXPECT_EQ(missions.getMission("alpha")->getDiedDuringMission(), 0);
		EXPECT_FALSE(missions.getAfterLoad());
	}
}

// A count below zero is read as none and is not damage, unlike a count too large for the file. The
// reader stops right behind the header and leaves the entries where they are.
TEST_F(MissionTest, ANegativeCountIsARecordWithoutEntries)
{
	std::string const entry = String("alpha") + Int(1) + Int(1);
	struct Case {
		char const* what;
		bool progress;
		std::string bytes;
		size_t rest; // bytes the record leaves unread
	};
	// What is left is 18 bytes for a progress entry and 10 + 4 = 14 for a persistent one. In the
	// second row the target name belongs to the header, so it is consumed although no entry is
	// read.
	Case const cases[] = {
		{"progress", true, Int(-2) + Int(0) + entry, entry.size()},
		{"progress with a target", true, Int(-1) + Int(1) + String("alpha") + entry, entry.size()},
		{"persistent", false, Int(-1) + String("alpha") + Int(3), String("alpha").size() + 4},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		MissionManager missions(nullptr);
		OvGUI::BinaryFile f;
		ReadRecord(missions, f, c.bytes, c.progress);
		EXPECT_FALSE(f.isDamaged());
		EXPECT_EQ(f.bytesLeft(), int64_t(c.rest));
		EXPECT_EQ(missions.getActiveMissionCount(), 0);
		EXPECT_FALSE(missions.isMissionComplete("alpha"));
		EXPECT_EQ(missions.getMission("alpha")->getDiedDuringMission(), 0);
	}
}

TEST_F(MissionTest, VisibilityRefreshRunsOnlyWhenTheScriptsDefineIt)
{
	MissionManager missions(nullptr);
	missions.visElUpdateChange();
	EXPECT_EQ(G("changes"), "1");
	Run("visElUpdateChange = nil");
	missions.visElUpdateChange(); // nothing to run, nothing logged
	// A global of that name that is not a function counts as not defined, so it is not called and
	// `changes` stays at 1.
	Run("visElUpdateChange = 5");
	missions.visElUpdateChange();
	EXPECT_EQ(G("changes"), "1");
}

} // namespace

// ---- the frame: scripts, markers and the target ----

namespace {

// The manager with its script functions and a clock of 40 ms frames.
class MissionFrameTest : public MissionTest {
protected:
	void SetUp() override
	{
		// Comes first because it registers the definitions file and the scripts that the manager
		// made next depends on.
		MissionTest::SetUp();
		missions = std::make_unique<MissionManager>(nullptr);
		// The script functions reach the missions through this pointer. A test that replaces the
		// manager has to set it again, or they would go on using the deleted one.
		SM()->setMissionManager(missions.get());
		OvGUI::Timer::instance()->update();
	}
	void TearDown() override
	{
		// The manager goes first, while the script set-up of the base fixtures that its missions
		// use still stands.
		missions.reset();
		StateMessages::deleteInstance();
		MissionTest::TearDown();
	}
	// Frames of 40 ms for the given seconds, each with the manager's update.
	void Play(double seconds, bool frozen = false)
	{
		// Rounded and not cut off, since a quotient such as 9.96 / 0.04 may come out just under
		// 249 and would lose a frame. Play(0.2) is five frames and Play(0.04) is one.
		for (int i = 0; i < int(std::lround(seconds / 0.04)); ++i) {
			mTime.AdvanceMs(40);
			OvGUI::Timer::instance()->update();
			missions->update(frozen);
		}
	}
	// A marker through the script function at (x, y) of no level; its id.
	int Mark(char const* mission, bool main, int x = 0, int y = 0)
	{
		// Goes through Lua so that the script function itself is tested; its result travels back
		// in the global id. It is -1 when no marker was made, as for a mission that is not active.
		Run(std::string("id = addMarkerPosition('") + mission + "', " + (main ? "true" : "false") +
			", 'shown', 'nolevel', " + std::to_string(x) + ", " + std::to_string(y) + ")");
		return std::stoi(G("id"));
	}
	MissionMarker* Marker(char const* mission, int id)
	{
		// Null for a slot that is empty. The mission itself must exist, since it is used without a
		// check.
		return missions->getMission(mission)->getMissionMarker(id);
	}
	// The missions' markers that are the target, as "mission:id" words.
	std::string Targets()
	{
		// The missions come in name order and slots 0 to 9 are looked at. A second target would
		// add a second word, so comparing with one word also proves that there is just one target;
		// an empty result means there is none.
		std::string out;
		for (auto const& [name, mission] : missions->getMissions()) {
			for (int id = 0; id < 10; ++id) {
				if (MissionMarker* m = mission->getMissionMarker(id); m && m->isTargetMission())
					out += (out.empty() ? "" : " ") + std::string(name.c_str()) + ":" +
						std::to_string(id);
			}
		}
		return out;
	}

	std::unique_ptr<MissionManager> missions;
};

// A function that fails or is missing fails again every frame: its line, naming it, is written
// once.
TEST_F(MissionFrameTest, AnExecuteFunctionThatEndsIsStartedAgainEveryFrame)
{
	// In five frames the function that yields is started, resumed, started, resumed and started,
	// which makes 3 starts. The one that fails is started in each frame, yet its error line may
	// appear once only.
	struct Case {
		char const* what;
		char const* script; // execute_alpha
		char const* starts; // after five frames
		char const* error;  // the one "lua_resume ERROR" line; none: no line
	} const cases[] = {
		{"returns at once", "function execute_alpha(n) starts[n] = (starts[n] or 0) + 1 end", "5",
			nullptr},
		{"yields once", "function execute_alpha(n) starts[n] = (starts[n] or 0) + 1 "
						"coroutine.yield() end", "3", nullptr},
		{"fails", "function execute_alpha(n) starts[n] = (starts[n] or 0) + 1 error('x') end",
			"5", "lua_resume ERROR: execute_alpha: "},
		{"missing", "execute_alpha = nil", "0",
			"lua_resume ERROR: execute_alpha: attempt to call a nil value"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Run("starts = {}");
		Run(c.script);
		// A case without an error of its own watches for the general beginning of such lines and
		// expects none.
		TExpectLogErrors failed(c.error ? c.error : "lua_resume ERROR", c.error ? 1 : 0);
		missions->activateMission("alpha");
		Play(0.2);
		EXPECT_EQ(Starts("alpha"), c.starts);
		// Ends the mission so that the next case activates it afresh and runs the function defined
		// there; a complete mission can be activated again.
		missions->completeMission("alpha");
	}
}

// The script's calls only queue requests, and the queue is worked off after the scripts in the
// same update. gamma is therefore activated and completed between two rounds of scripts and its
// own function never gets a turn.
TEST_F(MissionFrameTest, ActivatedAndCompletedInOneFrameTheMissionIsCompleteWithOneAutosave)
{
	// delta's script asks for both in its first frame; beta (no autosave) is only asked for.
	Run("function execute_delta(n) activateMission('gamma') completeMission('gamma') "
		"activateMission('beta') coroutine.yield() end");
	missions->activateMission("delta");
	Play(0.04);
	EXPECT_TRUE(missions->isMissionComplete("gamma"));
	EXPECT_FALSE(missions->isMissionActive("gamma"));
	EXPECT_EQ(missions->getMission("gamma")->getThread(), nullptr);
	EXPECT_TRUE(missions->isMissionActive("beta"));
	EXPECT_TRUE(missions->getAutosavePending());
	EXPECT_EQ(G("changes"), "1") << "one autosave for the frame";
	Play(0.04);
	EXPECT_FALSE(missions->getAutosavePending());
	EXPECT_EQ(G("changes"), "1");
	EXPECT_EQ(Starts("gamma"), "0") << "never updated while it was active";
}

// Unknown names give harmless answers, false and 0, and no error. Two active missions are not too
// many, and none of the missions in this file counts as a side mission.
TEST_F(MissionFrameTest, TheQueriesAndCountsOfTheScriptFunctions)
{
	missions->activateMission("alpha");
	missions->activateMission("beta");
	missions->addActiveDiedDuringMission();
	missions->completeMission("delta");
	Run("a = isMissionActive('alpha') c = isMissionComplete('delta') u = isMissionComplete('x') "
		"d = getDiedDuringMission('beta') du = getDiedDuringMission('x') "
		"many = getTooManyActiveMissions() side = anySideMissionEverActive()");
	EXPECT_EQ(G("a"), "true");
	EXPECT_EQ(G("c"), "true");
	EXPECT_EQ(G("u"), "false");
	EXPECT_EQ(G("d"), "1");
	EXPECT_EQ(G("du"), "0");
	EXPECT_EQ(G("many"), "false");
	EXPECT_EQ(G("side"), "false");
	Run("setMissionFreezeGame('alpha', true)");
	EXPECT_TRUE(missions->isFrozen());
	Run("setMarkersVisible(false)");
	EXPECT_FALSE(missions->getMarkersVisible());
}

TEST_F(MissionFrameTest, SevenActiveMissionsAreTooManyAndASideMissionCountsOnceStarted)
{
	// The definitions are read when a manager is made, so the other mission list needs a new
	// manager, and the script functions must be pointed at it.
	missions.reset();
	std::string xml = "<missions>";
	for (int i = 1; i <= 7; ++i)
		xml += "<m name=\"m" + std::to_string(i) + "\"/>";
	xml += "<m name=\"missionmalkeur1\"/></missions>";
	AddFile("missions.xml", xml);
	missions = std::make_unique<MissionManager>(nullptr);
	SM()->setMissionManager(missions.get());
	// Six active missions are still accepted and the seventh tips the answer. The question about
	// side missions is asked while m1 to m7 are active, which shows that these names do not count,
	// and again after the completion, since "ever" includes a finished one.
	for (int i = 1; i <= 6; ++i)
		missions->activateMission(("m" + std::to_string(i)).c_str());
	Run("six = getTooManyActiveMissions()");
	missions->activateMission("m7");
	Run("seven = getTooManyActiveMissions() before = anySideMissionEverActive()");
	missions->activateMission("missionmalkeur1");
	Run("active = anySideMissionEverActive()");
	missions->completeMission("missionmalkeur1");
	Run("complete = anySideMissionEverActive()");
	EXPECT_EQ(G("six"), "false");
	EXPECT_EQ(G("seven"), "true");
	EXPECT_EQ(G("before"), "false");
	EXPECT_EQ(G("active"), "true");
	EXPECT_EQ(G("complete"), "true");
}

// Ids are slot numbers within one mission, and a removed marker leaves a hole that the next one
// fills. Scripts therefore must not take a higher id for a newer marker.
TEST_F(MissionFrameTest, MarkersTakeTheLowestFreeSlotAndTheTargetPassesToTheLowest)
{
	missions->activateMission("alpha");
	EXPECT_EQ(Mark("beta", true), -1) << "an inactive mission makes no marker";
	EXPECT_EQ(Mark("alpha", false), 0);
	EXPECT_EQ(Mark("alpha", false), 1);
	EXPECT_EQ(Mark("alpha", false), 2);
	EXPECT_EQ(Targets(), "alpha:2") << "the newest marker is the target";

	Run("removeMarker('alpha', 0.6)"); // rounds to 1: not the target
	EXPECT_EQ(Marker("alpha", 1), nullptr);
	EXPECT_EQ(Targets(), "alpha:2");
	// Only the first of these calls removes something. Slot 7 is empty, -1 is no slot and the last
	// mission does not exist; all three are ignored. Slot 1 is already free, so the target passes
	// to slot 0.
	Run("removeMarker('alpha', 2) removeMarker('alpha', 7) removeMarker('alpha', -1) "
		"removeMarker('nosuchmission', 0)");
	EXPECT_EQ(Targets(), "alpha:0") << "the target went: the lowest slot takes it";
	EXPECT_EQ(Mark("alpha", false), 1) << "a freed slot is reused, lowest first";

	// Completing the mission deletes its markers; activating it again starts with none.
	missions->completeMission("alpha");
	EXPECT_EQ(Marker("alpha", 0), nullptr);
	missions->activateMission("alpha");
	EXPECT_EQ(Mark("alpha", false), 0);
}

TEST_F(MissionFrameTest, MarkerFunctionsWithoutTheirTargetMakeNoMarkerButADoorIsNotChecked)
{
	missions->activateMission("alpha");
	// The character, vehicle, pick-up and click object are looked up and missing, so no marker is
	// made. The door's name is taken unchecked; x still gets -1, because its mission beta is not
	// active.
	Run("c = addMarkerCharacter('alpha', true, 's', 'nobody') "
		"v = addMarkerVehicle('alpha', true, 's', 'nohorse') "
		"p = addMarkerPickUp('alpha', true, 's', 'nothing') "
		"o = addMarkerClickObject('alpha', true, 's', 12) "
		"d = addMarkerDoor('alpha', true, 'shown', 'nodoor') "
		"x = addMarkerDoor('beta', true, 'shown', 'nodoor')");
	for (char const* name : {"c", "v", "p", "o", "x"})
		EXPECT_EQ(G(name), "-1") << name;
	ASSERT_EQ(G("d"), "0");
	MissionMarker* door = Marker("alpha", 0);
	EXPECT_EQ(door->getTargetKind(), MissionMarker::kTargetDoor);
	EXPECT_STREQ(door->getDisplayName().c_str(), "shown");
	EXPECT_STREQ(door->getMissionName().c_str(), "alpha");
	EXPECT_TRUE(door->isMainMission());
	Play(1);
	EXPECT_EQ(Marker("alpha", 0), door) << "a marker without its element is never done";
}

// Two markers stay large even 10 apart. With three, those no more than 600 from another on the
// same level shrink: 600 does, 600.5 does not, and equal coordinates on two levels do not count as
// close. With six, all shrink whatever the distance.
TEST_F(MissionFrameTest, CrowdedMarkersAreMadeSmall)
{
	OvGUI::Window window;
	// Declared outside the loop so that the levels outlive the missions whose markers point at
	// them.
	Level paris(&window, nullptr), rouen(&window, nullptr);
	struct Place {
		Level* level;
		double x;
	};
	struct Case {
		char const* what;
		std::vector<Place> places;
		char const* small; // one letter per marker, after the last was added
	} const cases[] = {
		{"two close ones", {{&paris, 0}, {&paris, 10}}, "--"},
		{"three, two of them within 600", {{&paris, 0}, {&paris, 2000}, {&paris, 600}}, "S-S"},
		{"three, 600.5 apart", {{&paris, 0}, {&paris, 2000}, {&paris, 600.5}}, "---"},
		{"three at one point of two levels", {{&paris, 0}, {&rouen, 0}, {&rouen, 5000}}, "---"},
		{"five spread", {{&paris, 0}, {&paris, 1000}, {&paris, 2000}, {&paris, 3000},
							{&paris, 4000}}, "-----"},
		{"six spread", {{&paris, 0}, {&paris, 1000}, {&paris, 2000}, {&paris, 3000},
						   {&paris, 4000}, {&rouen, 0}}, "SSSSSS"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Mission mission("m", false, false, "", 0, 0);
		std::vector<MissionMarker*> made;
		for (Place const& p : c.places) {
			// The mission takes the marker over and deletes it with itself, so the test has no
			// delete; the pointers in `made` are good only while the mission lives.
			auto* marker = new MissionMarker(false, "", "m");
			marker->setPosition(OvGUI::Vector2d(p.x, 0), p.level);
			mission.addMissionMarker(marker);
			made.push_back(marker);
		}
		// Read after the last marker was added, because a later one can shrink an earlier one: in
		// the second case the third marker at 600 makes the first at 0 small.
		std::string small;
		for (MissionMarker* m : made)
			small += m->getSmallMarker() ? "S" : "-";
		EXPECT_EQ(small, c.small);
	}
	// Small markers stay small when the crowd thins.
	Mission mission("m", false, false, "", 0, 0);
	for (int i = 0; i < 6; ++i)
		mission.addMissionMarker(new MissionMarker(false, "", "m"));
	// Slot 0 is left alone in the end, with no crowd around it, and must still be small.
	for (int i = 1; i < 6; ++i)
		mission.removeMissionMarker(i);
	EXPECT_TRUE(mission.getMissionMarker(0)->getSmallMarker());
}

TEST_F(MissionFrameTest, WithoutATargetForTenSecondsAMainMarkerIsChosenFirst)
{
	missions->activateMission("alpha");
	missions->activateMission("beta");
	Mark("alpha", false);
	Mark("beta", true);
	// The newest marker had taken the target, so it is cleared by hand to reach the state without
	// one.
	Marker("beta", 0)->setTargetMission(false);
	ASSERT_EQ(Targets(), "");
	// 125 frozen frames that must add nothing, or the wait below would end too early.
	Play(5, true);
	EXPECT_EQ(missions->getNoTargetTime(), 0) << "the timer stands while frozen";
	// Sums of 40 ms frames are not exact: the test stays a frame off the 10 s mark.
	Play(9.96);
	// 249 frames have passed, 9.96 s. The two frames that follow make 10.04 s and the choice is
	// made in one of them.
	EXPECT_EQ(Targets(), "");
	Play(0.08);
	EXPECT_EQ(Targets(), "beta:0") << "the main marker, though alpha comes first by name";
	EXPECT_EQ(missions->getNoTargetTime(), 0);

	// With no main marker left, the first marker of all is taken.
	Run("removeMarker('beta', 0)");
	// On removal the target passes on within the same mission only. beta has no marker left, so
	// alpha's must wait for the timer again.
	EXPECT_EQ(Targets(), "");
	Play(10.04);
	EXPECT_EQ(Targets(), "alpha:0");
}

TEST_F(MissionFrameTest, ForThreeSecondsAfterALoadOnlyTheSavedTargetMissionTakesTheTarget)
{
	// The load is done in a new manager, as at the start of a game, and the script functions are
	// pointed at it before markers are made.
	missions.reset();
	missions = std::make_unique<MissionManager>(nullptr);
	SM()->setMissionManager(missions.get());
	OvGUI::BinaryFile f;
	OpenBytes(f, Int(2) + Int(1) + String("delta") + String("alpha") + Int(1) + Int(0) +
		String("delta") + Int(1) + Int(0));
	missions->readProgressBinary(f, 0);
	ASSERT_TRUE(missions->getAfterLoad());
	// A main marker and the newest, which would normally take the target; the saved target's
	// mission, delta, has the right to it for now.
	EXPECT_EQ(Mark("alpha", true), 0);
	EXPECT_EQ(Targets(), "") << "not the saved target's mission";
	EXPECT_EQ(Mark("delta", false), 0);
	EXPECT_EQ(Targets(), "delta:0");
	// Sums of 40 ms frames are not exact: the test stays a frame off the 3 s mark.
	Play(2.96);
	EXPECT_TRUE(missions->getAfterLoad());
	EXPECT_EQ(Mark("alpha", false), 1);
	EXPECT_EQ(Targets(), "delta:0");
	// Brings the time since the load to 3.04 s. From here the usual rule holds again and the
	// newest marker takes the target, even in alpha.
	Play(0.08);
	EXPECT_FALSE(missions->getAfterLoad());
	EXPECT_EQ(Mark("alpha", false), 2);
	EXPECT_EQ(Targets(), "alpha:2");
}

// Both missions are running with a marker when the record arrives. It keeps alpha active and ends
// beta, so beta loses its thread as well as its marker.
TEST_F(MissionFrameTest, ARecordReadIntoARunningGameTakesItsMarkersAndStopsWhatItEnds)
{
	missions->activateMission("alpha");
	missions->activateMission("beta");
	Mark("alpha", true);
	Mark("beta", true);
	Play(0.04);
	OvGUI::BinaryFile f;
	OpenBytes(f, Int(2) + Int(0) + String("alpha") + Int(1) + Int(0) + String("beta") + Int(0) +
		Int(1));
	missions->readProgressBinary(f, 0);
	EXPECT_EQ(Marker("alpha", 0), nullptr) << "markers are not saved: the script places them";
	EXPECT_EQ(Marker("beta", 0), nullptr);
	EXPECT_EQ(missions->getMission("beta")->getThread(), nullptr);
	EXPECT_TRUE(missions->isMissionComplete("beta"));
	EXPECT_EQ(Mark("alpha", true), 0);
	Play(0.04);
	// alpha's function was waiting at its yield. Had the old thread been kept, this frame would
	// only have resumed it and the count would still be 1.
	EXPECT_EQ(Starts("alpha"), "2") << "started again from the beginning";
}

TEST_F(MissionFrameTest, TheSavedTargetIsTheLastMissionInNameOrderWithTheTarget)
{
	missions->activateMission("alpha");
	missions->activateMission("gamma");
	Mark("alpha", true);
	Mark("gamma", true);
	// gamma's marker was made last and has the target, so the flag is 1 and its name stands before
	// the entries, which keep their usual order.
	std::string const golden = Int(4) + Int(1) + String("gamma") + String("alpha") + Int(1) +
		Int(0) + String("beta") + Int(0) + Int(0) + String("delta") + Int(0) + Int(0) +
		String("gamma") + Int(1) + Int(0);
	EXPECT_EQ(Written([&](OvGUI::BinaryFile& f) { missions->writeProgressBinary(f, 0); }), golden);
	// Moves the target to the marker of the mission named. For a mission that is not active, or
	// for null, it stays where it is.
	missions->missionBlockedPlayer(missions->getMission("alpha"));
	EXPECT_EQ(Targets(), "alpha:0");
	missions->missionBlockedPlayer(missions->getMission("beta")); // not active
	missions->missionBlockedPlayer(nullptr);
	EXPECT_EQ(Targets(), "alpha:0");
	std::vector<MissionMarker*> all;
	missions->getMissionMarkers(all);
	ASSERT_EQ(all.size(), 2u);
	EXPECT_STREQ(all[0]->getMissionName().c_str(), "alpha");
	// The list follows the missions' name order, so the second marker is gamma's. Giving it the
	// target takes it from alpha.
	missions->setTargetMissionMarker(all[1]);
	EXPECT_EQ(Targets(), "gamma:0");
}

TEST_F(MissionFrameTest, AMarkedCharacterThatDiesEndsItsMarker)
{
	missions->activateMission("alpha");
	// Goes at the end of the test body, before TearDown deletes the manager. The markers on it
	// must be gone by then, which the completion at the end sees to.
	auto hero = std::make_unique<CharacterElement>(nullptr);
	auto* onHero = new MissionMarker(true, "", "alpha");
	onHero->setCharacter(hero.get());
	Mission* alpha = missions->getMission("alpha");
	alpha->addMissionMarker(onHero);
	Mark("alpha", false);
	// The marker made just before has taken the target; giving it back lets the test see it pass
	// on when the character dies.
	missions->setTargetMissionMarker(onHero);
	ASSERT_EQ(hero->getMissionMarkers().size(), 1u);
	// Marks the marker as done and empties the character's list at once, but the mission still
	// holds the marker until its next update. After that update onHero points at a deleted object
	// and must not be used.
	hero->setDead();
	EXPECT_TRUE(onHero->isDone());
	EXPECT_TRUE(hero->getMissionMarkers().empty());
	Play(0.04);
	EXPECT_EQ(alpha->getMissionMarker(0), nullptr) << "a done marker goes after its update";
	EXPECT_EQ(Targets(), "alpha:1");

	// A marker deleted with its mission leaves the character's list.
	auto* again = new MissionMarker(true, "", "alpha");
	again->setCharacter(hero.get());
	alpha->addMissionMarker(again);
	missions->completeMission("alpha");
	EXPECT_TRUE(hero->getMissionMarkers().empty());
}

} // namespace
