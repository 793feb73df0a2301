// QuillmoorExec: the start-up hand-off, command-line switches, text input mode and the
// exception guard. Each test runs a whole start-up and teardown with the dummy video driver.
#include "base/config.h"
#include "base/event.h"
#include "app/platform.h"
#include "sound/soundmanager.h"
#include "platform/exec.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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
