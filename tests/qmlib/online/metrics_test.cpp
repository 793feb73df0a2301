// The metrics data (fields, records, timers, paths, "time.dat") and the metrics handler's
// command language, with an injected clock and wall clock in UTC.

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "online/gamestate.h"
#include "online/metrics.h"
#include "onlinetestutil.h"

namespace {

using onlinetest::OnlineTest;

// Drives the metrics data and the handler that turns a stream of keys and values into records in
// the user folder. A begin- command opens a block, add- commands fill it and an end- command
// closes it; status records are written at the end, session records at shutdown, and elapsed
// records once the play time has reached their minute. Nothing is written until an accepted folder
// has been sent. AdvanceMs moves the play time but not this stamp, and the stamp's newline ends up
// inside each record.
constexpr char kStamp[] = "The current date/time is: Sat Mar  2 07:05:09 2024\n";

class MetricsTest : public OnlineTest {
protected:
	// Reads as empty while no record has been written, so tests compare with "" to show that a
	// record is still held back.
	std::string Metrics() const { return ReadBytes(User() / "metrics.txt"); }

	// Sends each key and value to the handler as the store would.
	static void Send(TMetricsGameStateHandler& handler,
		std::vector<std::pair<char const*, char const*>> const& states)
	{
		for (auto const& [key, value] : states)
			handler.SetState(key, value);
	}

	void WriteTimeFile(uint32_t ms) const
	{
		// Lowest byte first, whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
		std::string bytes = {char(ms), char(ms >> 8), char(ms >> 16), char(ms >> 24)};
		WriteBytes(User() / "time.dat", bytes);
	}
};

TEST(MetricsRecord, FieldsAreQuotedUnlessTheyBeginWithADigitAndHoldNoComma)
{
	// A leading digit without a comma keeps a field bare, but quotes inside it are doubled even
	// then, as in the case of 7 followed by a quote. A leading space already counts as not a
	// digit.
	struct Case {
		char const* value;
		char const* field;
	} const cases[] = {
		{"12", "12"},
		{"", "\"\""},
		{"a,b", "\"a,b\""},
		{"say \"hi\"", "\"say \"\"hi\"\"\""},
		{"7\"", "7\"\""},
		{"1,5", "\"1,5\""},
		{" 3", "\" 3\""},
		{"hello", "\"hello\""},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.value);
		EXPECT_EQ(TQmGameData::FormatField(c.value), c.field);
	}
	// The name and the stamp go in as they are, newline included; just the values pass through the
	// quoting. The record ends in CR LF.
	EXPECT_EQ(TQmGameData::FormatRecord("b", "T\n", {"12", "", "a,b"}), "b,T\n,12,\"\",\"a,b\"\r\n");
}

TEST_F(MetricsTest, TimeStampIsTheFixedLayoutInLocalTime)
{
	TQmGameData data;
	EXPECT_EQ(data.GetTimeStamp(), kStamp);
}

TEST_F(MetricsTest, TimersCountTheTimeAStateIsNotZero)
{
	TQmGameData data;
	AdvanceMs(10000);
	// Started at 10000 and stopped at 25000, which makes 15000. The 5000 after the stop must not
	// count.
	data.UpdateTime("door", "1");
	AdvanceMs(15000);
	data.UpdateTime("door", "0");
	AdvanceMs(5000);
	EXPECT_EQ(TElapsedTimeValue("door").GetValue(data), "15000");
	// The total is padded on the left to 12 characters. A key without the "elapsed-time " prefix
	// returns the fallback given by the caller.
	EXPECT_STREQ(data.GetTime("elapsed-time door", "x"), "       15000");
	EXPECT_STREQ(data.GetTime("level", "x"), "x");

	data.UpdateTime("door", "1");
	AdvanceMs(1000);
	data.UpdateTime("door", "1"); // a running timer keeps running
	AdvanceMs(1000);
	// The earlier 15000 plus two runs of 1000; starting the running timer again neither reset it
	// nor counted twice.
	EXPECT_EQ(data.GetTimerTotal("door"), 17000);
	// Sets the total to zero and leaves the timer running, so the next 500 ms are the whole total.
	data.UpdateTime("door", "restart-now");
	AdvanceMs(500);
	EXPECT_EQ(data.GetTimerTotal("door"), 500);

	// Just the exact text "0" stops a timer. Other spellings of zero, and even an empty value,
	// start one.
	for (char const* starts : {"00", "0.5", ""}) {
		SCOPED_TRACE(starts);
		TQmGameData fresh;
		fresh.UpdateTime("k", starts);
		AdvanceMs(100);
		EXPECT_EQ(fresh.GetTimerTotal("k"), 100);
	}

	// Writing to the prefixed key sets the total and also stops the timer, which was running until
	// now; hence the same 60000 after another 100 ms.
	data.UpdateTime("elapsed-time door", "60000");
	EXPECT_EQ(data.GetTimerTotal("door"), 60000);
	AdvanceMs(100);
	EXPECT_EQ(data.GetTimerTotal("door"), 60000);
	EXPECT_EQ(TElapsedTimeValue("never").GetValue(data), "0");
	EXPECT_EQ(TStatusValue("never").GetValue(data), "");
}

TEST_F(MetricsTest, TimerStartedWhenItsTotalEqualsTheClockKeepsRunning)
{
	// A total of 5000 restarted at 5000 ms would be encoded as 0, a stopped timer.
	TQmGameData data;
	// Gives the timer a total of 5000 without starting it. Started at 5000 ms and read at 7000, it
	// must give 5000 + 2000.
	data.UpdateTime("elapsed-time k", "5000");
	AdvanceMs(5000);
	data.UpdateTime("k", "1");
	AdvanceMs(2000);
	EXPECT_EQ(data.GetTimerTotal("k"), 7000);
}

TEST_F(MetricsTest, TimersHoldPlayTimesBeyondThirtyTwoBits)
{
	TQmGameData data;
	// The timer starts at 3000000000 on the clock, yet its total must be just the 1000 that
	// follow.
	AdvanceMs(3000000000ull); // past INT32_MAX milliseconds
	data.UpdateTime("long", "1");
	AdvanceMs(1000);
	EXPECT_EQ(data.GetTimerTotal("long"), 1000);
}

TEST_F(MetricsTest, DataFolderMustBeTheUserFolderOrInsideIt)
{
	std::string const user = User().string();
	// The folder is resolved before it is judged: "stats/../stats2" is accepted as "stats2", while
	// "/.." climbs out and is refused. A sibling whose name merely begins with the user folder's,
	// as with the added x, must not pass either.
	struct Case {
		std::string folder;
		char const* output; // logical name of the metrics file, "" when none
	} const cases[] = {
		{user, "user:metrics.txt"},
		{user + "/", "user:metrics.txt"},
		{user + "/stats", "user:stats/metrics.txt"},
		{user + "/./stats/../stats2", "user:stats2/metrics.txt"},
		{"user:", "user:metrics.txt"},
		{"user:sub", "user:sub/metrics.txt"},
		{user + "/..", ""},
		{user + "/../other", ""},
		{user + "x", ""},
		{"/tmp", ""},
		{"relative/folder", ""},
		{"user:../x", ""},
		{"user:/etc", ""},
		{"", ""},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.folder);
		TQmGameData data;
		data.SetPath(c.folder);
		EXPECT_EQ(data.GetOutputName(), c.output);
		// The output path is plain joining and says nothing about permission; the logical name is
		// what turns empty when a folder is refused.
		EXPECT_EQ(data.GetOutputPath(), c.folder + "/metrics.txt");
	}
	TQmGameData data;
	data.SetOutputFile("stats.txt");
	EXPECT_EQ(data.GetOutputPath(), "/stats.txt");
	EXPECT_EQ(data.GetOutputName(), ""); // a file in the root folder is never written
	data.SetPath("/tmp/game");
	EXPECT_EQ(data.GetOutputPath(), "/tmp/game/stats.txt");
	data.SetPath(user);
	EXPECT_EQ(data.GetOutputName(), "user:stats.txt");
	EXPECT_EQ(data.GetTimeFileName(), "user:time.dat");
	// The file name is held to the same rule as the folder, so it cannot climb out of an accepted
	// one.
	data.SetOutputFile("../escape.txt");
	EXPECT_EQ(data.GetOutputName(), "");
}

TEST_F(MetricsTest, PlayTimeFileIsFourLittleEndianBytesWrittenWhole)
{
	WriteTimeFile(0x01020304);
	TQmGameData data;
	data.SetPath(User().string());
	data.LoadElapsedTime();
	// The stored time is the base to which this run's time is added: 0x01020304 + 0x100 =
	// 0x01020404, saved as 04 04 02 01.
	EXPECT_EQ(data.GetBasePlayTime(), 0x01020304u);
	AdvanceMs(0x100);
	data.SaveElapsedTime();
	EXPECT_EQ(ReadBytes(User() / "time.dat"), std::string("\x04\x04\x02\x01", 4));
	for (auto const& entry : std::filesystem::directory_iterator(User()))
		EXPECT_EQ(entry.path().extension(), ".dat") << entry.path(); // no temporary file left

	WriteBytes(User() / "time.dat", "ab"); // short: the play time stays
	TQmGameData other;
	other.SetPath(User().string());
	other.LoadElapsedTime();
	EXPECT_EQ(other.GetBasePlayTime(), 0u);
}

TEST_F(MetricsTest, StatusBlockAppendsOneRecordAtItsEnd)
{
	// add-value takes its text literally, add-state looks up the value recorded under that key,
	// and a key that was not set gives an empty quoted field.
	TPreviskHandler handler;
	Send(handler, {{"userdatadir", User().c_str()}, {"level", "forest"}, {"score", "12"},
		{"begin-status", "intro"}, {"add-value", "hello"}, {"add-state", "level"},
		{"add-state", "score"}, {"add-state", "never"}, {"add-value", "a,\"b\""}});
	EXPECT_EQ(Metrics(), "");
	// Whatever follows "end-" does not matter: this odd name closes the status block, and so does
	// the bare prefix further down.
	EXPECT_TRUE(handler.SetState("end-anything", ""));
	EXPECT_EQ(Metrics(), std::string("intro,") + kStamp + ",\"hello\",\"forest\",12,\"\",\"a,\"\"b\"\"\"\r\n");

	// A second block appends.
	Send(handler, {{"begin-status", "two"}, {"add-timer", "level"}, {"end-", ""}});
	EXPECT_EQ(Metrics(), std::string("intro,") + kStamp + ",\"hello\",\"forest\",12,\"\",\"a,\"\"b\"\"\"\r\n" +
		"two," + kStamp + ",0\r\n");
}

TEST_F(MetricsTest, CommandsAreClaimedAndPlainStatesAreNot)
{
	TPreviskHandler handler;
	// The table below keeps bare pointers, so the text needs a named string that outlives it.
	std::string const user = User().string();
	// The mode is 0 with no block open, 1 in a session block and 2 in a status block. Outside a
	// block, add- and end- keys are ordinary states and stay unclaimed; inside one, every key is
	// claimed, even another begin-, which does not change the mode.
	struct Step {
		char const* key;
		char const* value;
		bool claimed;
		int mode;
	} const steps[] = {
		{"userdatadir", user.c_str(), false, 0},
		{"commondatadir", "/anywhere", false, 0},
		{"level", "1", false, 0},
		{"end-status", "", false, 0}, // no block open: a plain state
		{"add-state", "level", false, 0},
		{"begin-status", "s", true, 2},
		{"level", "2", true, 2}, // consumed, not recorded
		{"userdatadir", "/tmp", true, 2},
		{"begin-session", "x", true, 2},
		{"add-state", "level", true, 2},
		{"end-status", "", true, 0},
		{"begin-session", "sess", true, 1},
		{"add-value", "first", true, 1},
		{"end-session", "", true, 0},
		{"begin-session", "sess", true, 1},
		{"add-value", "second", true, 1},
		{"end-", "", true, 0},
	};
	for (Step const& step : steps) {
		SCOPED_TRACE(step.key);
		EXPECT_EQ(handler.SetState(step.key, step.value), step.claimed);
		EXPECT_EQ(handler.GetBlockMode(), step.mode);
	}
	// The state sent inside the block was not recorded; "userdatadir" there changed nothing.
	EXPECT_EQ(Metrics(), std::string("s,") + kStamp + ",1\r\n");
	EXPECT_EQ(handler.GetData().GetValue("end-status"), "");
	// Both session blocks carry the name "sess", so they are joined: the shutdown writes one
	// record with the values of both.
	EXPECT_EQ(handler.GetSessionBlockCount(), 1u);
	handler.ShutdownHandler();
	EXPECT_TRUE(handler.IsShutdown());
	EXPECT_EQ(Metrics(), std::string("s,") + kStamp + ",1\r\n" + "sess," + kStamp +
		",\"first\",\"second\"\r\n");
}

TEST_F(MetricsTest, ElapsedBlocksWaitForTheirMinuteAndPassedMinutesOpenANullBlock)
{
	// Play time starts at 45 minutes, so minute 30 has already passed. Its block still opens, in
	// mode 4, to swallow the commands up to its end; without that they would be taken for plain
	// states.
	WriteTimeFile(45 * 60000);
	TPreviskHandler handler;
	Send(handler, {{"userdatadir", User().c_str()}, {"level", "cave"}});
	Send(handler, {{"begin-elapsed 30", "old"}});
	EXPECT_EQ(handler.GetBlockMode(), 4);
	Send(handler, {{"add-value", "lost"}, {"end-elapsed", ""}});
	EXPECT_EQ(handler.GetBlockMode(), 0);
	EXPECT_EQ(handler.GetElapsedBlockCount(), 0u);

	Send(handler, {{"begin-elapsed 46", "late"}, {"add-state", "level"}, {"end-elapsed", ""}});
	EXPECT_EQ(handler.GetElapsedBlockCount(), 1u);
	// Minute 46 is 60000 ms away: one millisecond short writes nothing, the next one makes the
	// block due. The queries matter here, as it is during such calls that the handler looks for
	// due blocks.
	AdvanceMs(59999);
	handler.QueryMuteGame();
	EXPECT_EQ(Metrics(), "");
	AdvanceMs(1);
	EXPECT_FALSE(handler.QueryRestartMode());
	EXPECT_EQ(Metrics(), std::string("late,") + kStamp + ",\"cave\"\r\n");
	EXPECT_EQ(handler.GetElapsedBlockCount(), 0u);
}

TEST_F(MetricsTest, UnreadableMinuteWritesAnErrorRecordAndABlockWithoutTarget)
{
	TPreviskHandler handler;
	// The minute "x" is not a number, so mode 3 swallows the block. Neither its name nor its value
	// reaches the file, just an error record that quotes the whole key.
	Send(handler, {{"userdatadir", User().c_str()}, {"begin-elapsed x", "bad"}, {"add-value", "v"}});
	EXPECT_EQ(handler.GetBlockMode(), 3);
	Send(handler, {{"end-", ""}});
	EXPECT_EQ(handler.GetBlockMode(), 0);
	EXPECT_EQ(handler.GetElapsedBlockCount(), 0u);
	EXPECT_EQ(Metrics(), std::string("TPreviskHandlerError,") + kStamp +
		",\"Incorrect time value in: begin-elapsed x\"\r\n");
}

TEST_F(MetricsTest, ElapsedBlocksDueBeforeTheDataIsReadyAreWrittenInMinuteOrderOnceItIs)
{
	TPreviskHandler handler;
	// Minute 2 is queued before minute 1, so the order in the file shows sorting by minute and not
	// by arrival.
	Send(handler, {{"begin-elapsed 2", "b"}, {"end-", ""}, {"begin-elapsed 1", "a"}, {"end-", ""}});
	AdvanceMs(3 * 60000);
	handler.GetState("x", "y");
	EXPECT_EQ(handler.GetElapsedBlockCount(), 2u);
	// The folder makes the data ready, but both blocks are still waiting after this call; the
	// query that follows writes them.
	Send(handler, {{"userdatadir", User().c_str()}});
	EXPECT_EQ(handler.GetElapsedBlockCount(), 2u);
	handler.QueryJumpToMenu();
	EXPECT_EQ(Metrics(), std::string("a,") + kStamp + "\r\n" + "b," + kStamp + "\r\n");
}

TEST_F(MetricsTest, ElapsedBlockFallingDueWhileOpenIsWrittenAfterItsEnd)
{
	TPreviskHandler handler;
	// Due at minute 1 while the clock goes to minute 2 with the block still open. Writing it then
	// would lose the values added afterwards, so it has to wait for its end.
	Send(handler, {{"userdatadir", User().c_str()}, {"begin-elapsed 1", "open"}});
	AdvanceMs(2 * 60000);
	Send(handler, {{"add-value", "v1"}, {"add-value", "v2"}}); // checks run here
	EXPECT_EQ(Metrics(), "");
	Send(handler, {{"end-elapsed", ""}, {"plain", "1"}});
	EXPECT_EQ(Metrics(), std::string("open,") + kStamp + ",\"v1\",\"v2\"\r\n");
}

TEST_F(MetricsTest, NoRecordIsWrittenWithoutAnAcceptedFolder)
{
	TPreviskHandler handler;
	// Three ways to have no valid target: no folder at all, a folder outside the user's, and a
	// file name that climbs out. In each the block opens and closes as usual but leaves no file.
	Send(handler, {{"begin-status", "a"}, {"end-", ""}});
	Send(handler, {{"userdatadir", "/tmp"}, {"begin-status", "b"}, {"end-", ""}});
	EXPECT_TRUE(Logged("not inside the user folder"));
	Send(handler, {{"outputfile", "../../escape.txt"}, {"begin-status", "c"}, {"end-", ""}});
	EXPECT_TRUE(std::filesystem::is_empty(User()));
}

TEST_F(MetricsTest, DestructionWritesThePlayTimeUnlessDiscarded)
{
	{
		// The inner block ends the handler's life, and its destructor is what saves the time: 1234
		// is 0x04D2, stored as D2 04 00 00. The expected text has an explicit length because it
		// contains zero bytes.
		TPostMetricsHandler handler;
		Send(handler, {{"userdatadir", User().c_str()}});
		AdvanceMs(1234);
	}
	EXPECT_EQ(ReadBytes(User() / "time.dat"), std::string("\xD2\x04\x00\x00", 4));
	std::filesystem::remove(User() / "time.dat");
	{
		TPostMetricsHandler handler;
		Send(handler, {{"userdatadir", User().c_str()}, {"begin-session", "s"}, {"end-", ""}});
		// Drops the finished session record as well as the play time, so the destructor leaves
		// neither file behind.
		handler.Discard();
	}
	EXPECT_FALSE(std::filesystem::exists(User() / "time.dat"));
	EXPECT_FALSE(std::filesystem::exists(User() / "metrics.txt"));
}

TEST(MetricsFactories, MakeTheTwoHandlers)
{
	// The caller owns what a factory returns. The second handler is also a TPreviskHandler, so it
	// understands the same commands.
	std::unique_ptr<TGameStateHandler> previsk(PreviskHandlerFactory());
	std::unique_ptr<TGameStateHandler> post(PostMetricsHandlerFactory());
	EXPECT_STREQ(previsk->GetTypeName(), "TPreviskHandler");
	EXPECT_STREQ(post->GetTypeName(), "TPostMetricsHandler");
	EXPECT_NE(dynamic_cast<TPreviskHandler*>(post.get()), nullptr);
}

} // namespace
