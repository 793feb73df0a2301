/*
 * Checks which events the replay recorder accepts, the exact bytes it writes, and how secret
 * typing is kept out of a recording. Events enter through the SaveReplay singleton and leave in
 * one of two ways: getEvent() takes out the oldest record, while writeBinary() writes all of them
 * and keeps them. The recorder is deleted before and after each test, since its records and typing
 * state would otherwise carry over.
 */
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "qmlib/files/file_testutil.h"
#include "app/platform.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/random.h"
#include "toolkit/files/savereplay.h"
#include "window/windowmanager.h"
#include "support/logexpect.h"

using namespace OvGUI;

namespace {

class SaveReplayTest : public filetest::TFileLayerTest {
protected:
	void SetUp() override
	{
		filetest::TFileLayerTest::SetUp();
		SaveReplay::deleteInstance();
	}
	void TearDown() override
	{
		SaveReplay::deleteInstance();
		Random::deleteInstance();
		filetest::TFileLayerTest::TearDown();
	}

	static TEvent event(int32_t type, int32_t data, int32_t x, int32_t y, int32_t modifiers = 0)
	{
		TEvent e;
		e.mType = type;
		e.mData = data;
		e.mX = x;
		e.mY = y;
		e.mModifiers = modifiers;
		return e;
	}

	// Adding an event directly works without setSaving(true), so most tests here need no cheat
	// mode.
	static void add(TEvent e) { SaveReplay::instance()->addTEvent(e); }
};

// Appends the number with its low byte first: 42 becomes 2A 00 00 00, and -127, cast to unsigned,
// becomes 81 FF FF FF.
void le32(std::string& out, uint32_t v)
{
	for (int i = 0; i < 4; ++i)
		out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

TEST_F(SaveReplayTest, CompactRecordsAndTags)
{
	SaveReplay* replay = SaveReplay::instance();
	EXPECT_EQ(replay->getFileName(), str("desktop:sabrenautsreplay"));
	add(event(TEvent::kIdle, 0, 0, 0));                     // never recorded
	// A short move holds the change in x and y as one byte each, counted from 0,0 at the start:
	// 126 and -127 still fit. The next move changes x by 253 - 126 = 127, which is already too
	// much, so it is stored in full.
	add(event(TEvent::kMouseMove, 0, 126, -127));           // tag 1
	add(event(TEvent::kMouseMove, 0, 253, -127));           // dx 127: tag 0
	add(event(TEvent::kMouseDown, 1, 253, -127, 2));        // tag 0
	add(event(TEvent::kUnicodeChar, 'A', 0, 0));            // unicode characters: not recorded
	replay->addTimerSave(1000);                             // tag 3
	// 1016 - 1000 = 16 fits the one-byte form. The next step, 1400 - 1016 = 384, does not, and a
	// step backwards cannot be expressed in it at all.
	replay->addTimerSave(1016);                             // tag 4, 16
	replay->addTimerSave(1400);                             // tag 3
	replay->addTimerSave(1300);                             // before the previous: tag 3
	replay->addUpdateEvent();                               // tag 2
	replay->addRandomSeed(42);                              // tag 5
	// Three mouse events, four timer values, one update and one seed; the idle and Unicode events
	// do not count.
	EXPECT_EQ(replay->getEventCount(), 9u);
	ASSERT_TRUE(replay->writeBinary());

	std::string want;
	// The header is a zero and then the number of records, four bytes each.
	le32(want, 0);
	le32(want, 9);
	want += '\x01';
	want += static_cast<char>(126);
	want += static_cast<char>(-127);
	want += '\x00';
	for (uint32_t v : {0u, 0u, 8u, 253u, static_cast<uint32_t>(-127)})
		le32(want, v);
	want += '\x00';
	// A full record is data, modifiers, type, x and y. The position is absolute, unlike that of a
	// short move.
	for (uint32_t v : {1u, 2u, 5u, 253u, static_cast<uint32_t>(-127)})
		le32(want, v);
	want += '\x03';
	le32(want, 1000);
	want += '\x04';
	want += static_cast<char>(16);
	want += '\x03';
	le32(want, 1400);
	want += '\x03';
	le32(want, 1300);
	want += '\x02';
	want += '\x05';
	le32(want, 42);
	EXPECT_EQ(Disk("desktop/sabrenautsreplay"), want);

	struct stat st;
	ASSERT_EQ(stat((mRoot / "desktop/sabrenautsreplay").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);

	// Writing again starts the writer state afresh and keeps the records.
	ASSERT_TRUE(replay->writeBinary());
	// If the pointer position carried over from the first write, the first move would be stored as
	// 126 - 253 = -127 and not as 126.
	EXPECT_EQ(Disk("desktop/sabrenautsreplay"), want);
	EXPECT_TRUE(replay->hasEvents());
}

TEST_F(SaveReplayTest, TimerDeltaLimits)
{
	SaveReplay* replay = SaveReplay::instance();
	replay->addTimerSave(254); // 254 after the start value 0: one byte
	// 509 - 254 = 255 would fit in a byte, but the short form ends at 254.
	replay->addTimerSave(509); // 255 later: full value
	ASSERT_TRUE(replay->writeBinary());
	std::string want;
	le32(want, 0);
	le32(want, 2);
	want += '\x04';
	want += static_cast<char>(254);
	want += '\x03';
	le32(want, 509);
	EXPECT_EQ(Disk("desktop/sabrenautsreplay"), want);
}

TEST_F(SaveReplayTest, NoKeysWhileASecretFieldHasFocus)
{
	// A field says to the window manager that it holds the keyboard for secret input.
	TWindowManager manager;
	// Its address serves as the identity of the field; the value does not matter.
	int const field = 0;
	SaveReplay* replay = SaveReplay::instance();
	manager.SetSecretInputFocus(&field, true);
	add(event(TEvent::kKeyDown, 'P', 0, 0));
	add(event(TEvent::kChar, 'p', 0, 0));
	add(event(TEvent::kKeyUp, 'P', 0, 0));
	add(event(TEvent::kMouseDown, 0, 5, 5));
	// The three key events were dropped; only the mouse press was recorded, as it does not reveal
	// what is typed.
	EXPECT_EQ(replay->getEventCount(), 1u);
	manager.SetSecretInputFocus(&field, false);
	add(event(TEvent::kKeyDown, 'P', 0, 0));
	add(event(TEvent::kChar, 'p', 0, 0));
	EXPECT_EQ(replay->getEventCount(), 3u);

	ReplayEvent first;
	ASSERT_TRUE(replay->getEvent(first));
	EXPECT_EQ(first.event.mType, TEvent::kMouseDown);
	// getEvent() has removed the record it returned, so 3 became 2.
	EXPECT_EQ(replay->getEventCount(), 2u);
}

TEST_F(SaveReplayTest, RecordedTypes)
{
	SaveReplay* replay = SaveReplay::instance();
	// Tries each number from 0 to 24, so a type that is accepted without being in the list below
	// makes the test fail as well.
	for (int32_t type = 0; type < 25; ++type)
		add(event(type, 0, 0, 0));
	// Never idle, Unicode characters or the window stack's own types.
	std::vector<int32_t> const want = {TEvent::kCloseRequested, TEvent::kQuit,
		TEvent::kMouseDown, TEvent::kMouseExtended, TEvent::kMouseUp, TEvent::kMouseMove,
		TEvent::kMouseLeave, TEvent::kKeyDown, TEvent::kKeyUp, TEvent::kChar, TEvent::kActivate,
		TEvent::kDisplaySwitched};
	EXPECT_EQ(replay->getEventCount(), want.size());
	std::vector<int32_t> recorded;
	// getEvent() returns false once the recording is empty, which ends the loop.
	for (ReplayEvent e; replay->getEvent(e);)
		recorded.push_back(e.event.mType);
	EXPECT_EQ(recorded, want);
}

// Recording holds every key typed and is written outside the game's folders: it is a
// developer's tool, switched on only in cheat mode.
TEST_F(SaveReplayTest, RecordingNeedsCheatMode)
{
	SaveReplay* replay = SaveReplay::instance();
	// The second "0" comes after "1" to show that the mode is asked anew at each call and not
	// remembered.
	for (char const* mode : {"", "0", "1", "0"}) {
		SCOPED_TRACE(mode);
		TPlatform::SetConfig(TPlatform::kCheatMode, mode);
		replay->setSaving(true);
		EXPECT_EQ(replay->isSaving(), std::string(mode) == "1");
		replay->setSaving(false);
		EXPECT_FALSE(replay->isSaving());
	}
	// The setting is global, so it is put back for the tests that follow.
	TPlatform::SetConfig(TPlatform::kCheatMode, "");
}

// What the game decides about typing that may be a secret: kept typing stays, forgotten
// typing goes from where it last settled, with the releases of its keys that come later;
// everything else recorded meanwhile stays where it was.
TEST_F(SaveReplayTest, ForgottenTypingLeavesTheRecording)
{
	// Only type and data are compared; positions are zero throughout these cases.
	struct Record {
		int32_t type, data;
		bool operator==(Record const& o) const { return type == o.type && data == o.data; }
	};
	// One letter typed: its press, its character and its release.
	auto letter = [](char c, bool release = true) {
		// Key events carry the upper-case letter and kChar the typed one: 'a' is 97, and 97 - 32 =
		// 65 is 'A'.
		std::vector<Record> r = {{TEvent::kKeyDown, c - 32}, {TEvent::kChar, c}};
		if (release)
			r.push_back({TEvent::kKeyUp, c - 32});
		return r;
	};
	struct Step {
		std::vector<Record> records; // recorded in this order, then
		char decision;               // 'k' keepTyping, 'f' forgetTyping, ' ' nothing
	};
	struct Case {
		char const* name;
		std::vector<Step> steps;
		std::vector<Record> kept;
	};
	auto join = [](std::initializer_list<std::vector<Record>> parts) {
		std::vector<Record> all;
		for (auto const& p : parts)
			all.insert(all.end(), p.begin(), p.end());
		return all;
	};
	Record const move{TEvent::kMouseMove, 0};
	// What counts is where a key was pressed. In "a release still to come goes too", X goes down
	// in forgotten typing, so its later release is dropped as well. In "the release of a key
	// pressed before the secret stays", X went down in kept typing, so its release survives
	// although it arrives among the forgotten events of Y.
	Case const cases[] = {
		{"kept", {{letter('a'), 'k'}, {letter('b'), 'k'}}, join({letter('a'), letter('b')})},
		{"forgotten since the last kept", {{letter('a'), 'k'}, {letter('x'), ' '}, {letter('y'), 'f'}},
			letter('a')},
		{"forgotten with nothing kept", {{letter('x'), ' '}, {letter('y'), 'f'}}, {}},
		{"a release still to come goes too",
			{{letter('a'), 'k'}, {letter('x', false), 'f'}, {{{TEvent::kKeyUp, 'X'}}, ' '},
				{letter('b'), 'k'}},
			join({letter('a'), letter('b')})},
		{"a release of a kept key stays",
			{{letter('a', false), 'k'}, {letter('x'), 'f'}, {{{TEvent::kKeyUp, 'A'}}, 'k'}},
			join({letter('a', false), {{TEvent::kKeyUp, 'A'}}})},
		{"the release of a key pressed before the secret stays",
			{{letter('x', false), 'k'},
				{{{TEvent::kKeyDown, 'Y'}, {TEvent::kChar, 'y'}, {TEvent::kKeyUp, 'X'},
					 {TEvent::kKeyUp, 'Y'}},
					'f'}},
			join({letter('x')})},
		{"pointer moves between the letters stay",
			{{letter('a'), 'k'}, {{{TEvent::kKeyDown, 'X'}, move, {TEvent::kChar, 'x'}}, 'f'},
				{{{TEvent::kKeyUp, 'X'}}, ' '}},
			join({letter('a'), {move}})},
		{"kept after a forgotten secret",
			{{letter('x'), 'f'}, {letter('a'), ' '}, {letter('b'), 'k'}, {letter('y'), 'f'}},
			join({letter('a'), letter('b')})},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		// A fresh recorder for each case, because the point where typing last settled and the
		// releases still awaited are state that would leak into the next one.
		SaveReplay::deleteInstance();
		SaveReplay* replay = SaveReplay::instance();
		for (Step const& step : c.steps) {
			for (Record const& r : step.records)
				add(event(r.type, r.data, 0, 0));
			if (step.decision == 'k')
				replay->keepTyping();
			else if (step.decision == 'f')
				replay->forgetTyping();
		}
		std::vector<Record> recorded;
		for (ReplayEvent e; replay->getEvent(e);)
			recorded.push_back({e.event.mType, e.event.mData});
		// Compared separately so that a failure shows both counts; the line below can only report
		// false.
		EXPECT_EQ(recorded.size(), c.kept.size());
		EXPECT_TRUE(recorded == c.kept);
	}
}

TEST_F(SaveReplayTest, RandomSourceHandsItsSeedToARecording)
{
	// The seed is handed over when Random is created, so an existing instance has to go first and
	// recording has to be on before the next one is made.
	Random::deleteInstance();
	TPlatform::SetConfig(TPlatform::kCheatMode, "1");
	SaveReplay::instance()->setSaving(true);
	// A recording that has started goes on after cheat mode ends; the seed below is still
	// recorded.
	TPlatform::SetConfig(TPlatform::kCheatMode, "");
	Random::instance();
	ReplayEvent seed;
	ASSERT_TRUE(SaveReplay::instance()->getEvent(seed));
	EXPECT_EQ(seed.kind, ReplayEvent::kRandomSeed);
	EXPECT_GT(seed.value, 0u);
}

TEST_F(SaveReplayTest, UnwritableDesktop)
{
	// This folder is never created, so the file cannot be opened; the write must return false and
	// log exactly one error.
	TFile::mDesktopDir = (mRoot / "no-such-folder").c_str();
	SaveReplay::instance()->addUpdateEvent();
	TExpectLogErrors notWritable("SaveReplay: desktop:sabrenautsreplay cannot be opened", 1);
	EXPECT_FALSE(SaveReplay::instance()->writeBinary());
}

} // namespace
