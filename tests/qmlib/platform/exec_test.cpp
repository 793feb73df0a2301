// QuillmoorExec: the start-up hand-off, command-line switches, text input mode and the
// exception guard. Each test runs a whole start-up and teardown with the dummy video driver.
#include "base/config.h"
#include "base/event.h"
#include "app/platform.h"
#include "sound/soundmanager.h"
#include "files/file.h"
#include "platform/exec.h"
#include "platform/folderlock.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// What the entry function saw.
struct TSeen {
	int calls = 0;
	std::string arguments;
	std::string cheatCode;
	std::string stringTest;
	bool platformMatches = false;
	bool soundReady = false;
	std::vector<TEvent> textRecords;
};
TSeen gSeen;

void RecordingEntry(TPlatform* platform, char const* arguments)
{
	++gSeen.calls;
	gSeen.arguments = arguments;
	gSeen.cheatCode = TPlatform::GetConfig(kCheatCode, "<absent>").c_str();
	gSeen.stringTest = TPlatform::GetConfig("stringtest", "<absent>").c_str();
	gSeen.platformMatches = platform && platform == TPlatform::GetInstance();
	gSeen.soundReady = platform && platform->GetSoundManager() &&
	                   platform->GetSoundManager()->IsInitialised();
}

void RunExec(std::vector<char const*> args, TEntryFunction entry = RecordingEntry)
{
	gSeen = TSeen();
	args.insert(args.begin(), "game");
	QuillmoorExec(int(args.size()), args.data(), entry, false);
}

TEST(QuillmoorExecTest, CallsEntryOnceWithPlatformAndTearsDown)
{
	TPlatform::SetConfig("left", "over");
	RunExec({});
	EXPECT_EQ(gSeen.calls, 1);
	EXPECT_TRUE(gSeen.platformMatches);
	EXPECT_TRUE(gSeen.soundReady);
	EXPECT_EQ(TPlatform::GetInstance(), nullptr);
	EXPECT_EQ(TPlatform::GetConfig("left", "cleared"), str("cleared"));
}

struct TArgumentCase {
	char const* name;
	std::vector<char const*> args;
	char const* joined;
	char const* cheatCode;
	char const* stringTest;
};

std::ostream& operator<<(std::ostream& out, TArgumentCase const& c) { return out << c.name; }

class ArgumentTest : public ::testing::TestWithParam<TArgumentCase> {};

TEST_P(ArgumentTest, JoinsArgumentsAndAppliesSwitches)
{
	TArgumentCase const& c = GetParam();
	RunExec(c.args);
	EXPECT_EQ(gSeen.arguments, c.joined);
	EXPECT_EQ(gSeen.cheatCode, c.cheatCode);
	EXPECT_EQ(gSeen.stringTest, c.stringTest);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(CommandLine, ArgumentTest, ::testing::Values(
	TArgumentCase{"None", {}, "", "<absent>", "<absent>"},
	TArgumentCase{"TwoArguments", {"a", "b"}, "a b ", "<absent>", "<absent>"},
	TArgumentCase{"CheatCode", {"--cheat=CODE"}, "--cheat=CODE ", "CODE", "<absent>"},
	TArgumentCase{"LaterCheatWins", {"--cheat=ONE", "x", "--cheat=TWO"},
		"--cheat=ONE x --cheat=TWO ", "TWO", "<absent>"},
	TArgumentCase{"CheatInsideArgument", {"x--cheat=MID"}, "x--cheat=MID ", "MID", "<absent>"},
	TArgumentCase{"BareCheatGivesEmptyCode", {"--cheat"}, "--cheat ", "", "<absent>"},
	TArgumentCase{"CheatWithSeparatorOnlyGivesEmptyCode", {"--cheat="}, "--cheat= ", "", "<absent>"},
	TArgumentCase{"StringTest", {"--stringtest"}, "--stringtest ", "<absent>", "1"},
	TArgumentCase{"StringTestInsideArgument", {"x--stringtestx", "--cheat:K"},
		"x--stringtestx --cheat:K ", "K", "1"}),
	[](auto const& info) { return std::string(info.param.name); });
// clang-format on

// ---- text input mode chosen from the configuration ----

void TypeEAcute(TPlatform* platform, char const*)
{
	SDL_Event e{};
	e.type = SDL_TEXTINPUT;
	std::strcpy(e.text.text, "\xC3\xA9");
	SDL_PushEvent(&e);
	TEvent record;
	for (int i = 0; i < 100; ++i) {
		platform->GetEvent(&record);
		if (record.mType != TEvent::kIdle)
			gSeen.textRecords.push_back(record);
		else if (!gSeen.textRecords.empty())
			break;
	}
}

struct TModeCase {
	char const* name;
	char const* vorlick; // null: not set
	char const* utf8;
	std::vector<std::pair<int32_t, int32_t>> expected;
};

std::ostream& operator<<(std::ostream& out, TModeCase const& c) { return out << c.name; }

class TextModeTest : public ::testing::TestWithParam<TModeCase> {};

TEST_P(TextModeTest, ConfigurationChoosesTextInputMode)
{
	TModeCase const& c = GetParam();
	if (c.vorlick)
		TPlatform::SetConfig("VorlickUnicode", c.vorlick);
	if (c.utf8)
		TPlatform::SetConfig(TPlatform::kUTF8Mode, c.utf8);
	RunExec({}, TypeEAcute);
	std::vector<std::pair<int32_t, int32_t>> got;
	for (TEvent const& e : gSeen.textRecords)
		got.emplace_back(e.mType, e.mData);
	EXPECT_EQ(got, c.expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Modes, TextModeTest, ::testing::Values(
	TModeCase{"Default", nullptr, nullptr, {{TEvent::kChar, -23}}},
	TModeCase{"Utf8ModeZeroIsDefault", "", "0", {{TEvent::kChar, -23}}},
	TModeCase{"Vorlick", "yes", nullptr, {{TEvent::kKeyDown, -55}, {TEvent::kChar, 233}}},
	TModeCase{"Utf8", nullptr, "1", {{TEvent::kUnicodeChar, 233}}},
	TModeCase{"BothIsFullUnicode", "1", "1", {{TEvent::kUnicodeChar, 233}}}),
	[](auto const& info) { return std::string(info.param.name); });
// clang-format on

// ---- standard streams and signals ----

// The standard streams the test closes, as a mask of descriptors 0, 1 and 2.
int gClosedStreams = 0;

// Whether each closed stream is /dev/null now, open for reading (0) or writing (1 and 2), and
// whether a write to a pipe whose reader has gone would end the program.
bool gStreamsAsExpected = false;

void LookAtStreamsEntry(TPlatform*, char const*)
{
	struct stat null;
	bool fine = stat("/dev/null", &null) == 0;
	for (int descriptor = 0; descriptor <= 2; ++descriptor) {
		if (!(gClosedStreams & (1 << descriptor)))
			continue;
		struct stat now;
		int const flags = fcntl(descriptor, F_GETFL);
		fine = fine && fstat(descriptor, &now) == 0 && S_ISCHR(now.st_mode) &&
		       now.st_rdev == null.st_rdev && flags != -1 &&
		       (flags & O_ACCMODE) == (descriptor == 0 ? O_RDONLY : O_WRONLY);
	}
	struct sigaction pipeAction = {};
	sigaction(SIGPIPE, nullptr, &pipeAction);
	gStreamsAsExpected = fine && pipeAction.sa_handler == SIG_IGN;
}

// A launcher may start the program with a standard stream closed ("game 2>&-"): by the time
// the game runs, each closed one is open on /dev/null, so that nothing the program opened
// took its number (the close watch's pipe there took the log's lines for requests to close).
// And no write to a pipe whose reader has gone ends the program with SIGPIPE.
TEST(QuillmoorExecDeathTest, ClosedStandardStreamsAreOpenOnDevNullAndSigpipeIsIgnored)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	for (int closed : {1 << 0, 1 << 1, 1 << 2, 7}) {
		SCOPED_TRACE(closed);
		gClosedStreams = closed;
		EXPECT_EXIT(
			{
				signal(SIGPIPE, SIG_DFL);
				for (int descriptor = 0; descriptor <= 2; ++descriptor)
					if (closed & (1 << descriptor))
						close(descriptor);
				RunExec({}, LookAtStreamsEntry);
				std::_Exit(gStreamsAsExpected ? 0 : 1);
			},
			::testing::ExitedWithCode(0), "");
	}
}

// ---- the player folder ----

namespace fs = std::filesystem;

// What a game saw of its player folder while it ran.
struct TFolderSeen {
	fs::path folder;
	bool wroteAfterTheMove = false;
	TFolderLock::EResult movedFolder = TFolderLock::EResult::kUnavailable;
	TFolderLock::EResult newFolder = TFolderLock::EResult::kUnavailable;
};
TFolderSeen gFolderSeen;

// Moves the player folder away while the game runs, puts a new one at its path and saves a
// file: then tries the lock of each folder as a second start would.
void MoveThePlayerFolderEntry(TPlatform*, char const*)
{
	fs::path const folder = TFile::mUserDir.c_str();
	gFolderSeen.folder = folder;
	fs::rename(folder, fs::path(folder.string() + ".moved"));
	fs::create_directory(folder);
	TFile file;
	gFolderSeen.wroteAfterTheMove = file.Open("user:saved.dat", kFileWriteBinary) &&
		file.Write("saved", 5) == 5 && file.Close();
	TFolderLock second;
	gFolderSeen.movedFolder = second.Acquire((folder.string() + ".moved").c_str());
	gFolderSeen.newFolder = second.Acquire(folder.c_str());
}

// A game writes only into the player folder it locked: moved while the game runs, the folder
// keeps the game's files and lock, and a new folder put at its path is left to a second game,
// which locks it as its own.
TEST(QuillmoorExecTest, TheGameWritesOnlyIntoThePlayerFolderItLocked)
{
	gFolderSeen = TFolderSeen();
	RunExec({}, MoveThePlayerFolderEntry);
	fs::path const moved = gFolderSeen.folder.string() + ".moved";
	EXPECT_TRUE(gFolderSeen.wroteAfterTheMove);
	EXPECT_TRUE(fs::exists(moved / "saved.dat"));
	EXPECT_FALSE(fs::exists(gFolderSeen.folder / "saved.dat"));
	EXPECT_EQ(gFolderSeen.movedFolder, TFolderLock::EResult::kInUse);
	EXPECT_EQ(gFolderSeen.newFolder, TFolderLock::EResult::kHeld);
	std::error_code ignored;
	fs::remove_all(moved, ignored);
}

// ---- exception guard ----

bool gAfterThrow = false;

void ThrowingEntry(TPlatform*, char const*)
{
	throw std::runtime_error("from the game");
	gAfterThrow = true;
}

TEST(QuillmoorExecDeathTest, UnhandledExceptionIsReportedAndSkipsTeardown)
{
	// Runs in a child process: the skipped teardown leaves the platform alive on purpose.
	EXPECT_EXIT(
		{
			RunExec({}, ThrowingEntry);
			bool teardownSkipped = TPlatform::GetInstance() != nullptr;
			std::_Exit(teardownSkipped && !gAfterThrow ? 0 : 1);
		},
		::testing::ExitedWithCode(0), "Unhandled exception\n");
}

} // namespace
