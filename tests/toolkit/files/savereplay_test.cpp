#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <vector>

#include "qmlib/files/file_testutil.h"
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

	static void add(TEvent e) { SaveReplay::instance()->addTEvent(e); }
};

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
	add(event(TEvent::kMouseMove, 0, 126, -127));           // tag 1
	add(event(TEvent::kMouseMove, 0, 253, -127));           // dx 127: tag 0
	add(event(TEvent::kMouseDown, 1, 253, -127, 2));        // tag 0
	add(event(TEvent::kUnicodeChar, 'A', 0, 0));            // unicode characters: not recorded
	replay->addTimerSave(1000);                             // tag 3
	replay->addTimerSave(1016);                             // tag 4, 16
	replay->addTimerSave(1400);                             // tag 3
	replay->addTimerSave(1300);                             // before the previous: tag 3
	replay->addUpdateEvent();                               // tag 2
	replay->addRandomSeed(42);                              // tag 5
	EXPECT_EQ(replay->getEventCount(), 9u);
	ASSERT_TRUE(replay->writeBinary());

	std::string want;
	le32(want, 0);
	le32(want, 9);
	want += '\x01';
	want += static_cast<char>(126);
	want += static_cast<char>(-127);
	want += '\x00';
	for (uint32_t v : {0u, 0u, 8u, 253u, static_cast<uint32_t>(-127)})
		le32(want, v);
	want += '\x00';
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
	EXPECT_EQ(Disk("desktop/sabrenautsreplay"), want);
	EXPECT_TRUE(replay->hasEvents());
}

TEST_F(SaveReplayTest, TimerDeltaLimits)
{
	SaveReplay* replay = SaveReplay::instance();
	replay->addTimerSave(254); // 254 after the start value 0: one byte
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
	int const field = 0;
	SaveReplay* replay = SaveReplay::instance();
	manager.SetSecretInputFocus(&field, true);
	add(event(TEvent::kKeyDown, 'P', 0, 0));
	add(event(TEvent::kChar, 'p', 0, 0));
	add(event(TEvent::kKeyUp, 'P', 0, 0));
	add(event(TEvent::kMouseDown, 0, 5, 5));
	EXPECT_EQ(replay->getEventCount(), 1u);
	manager.SetSecretInputFocus(&field, false);
	add(event(TEvent::kKeyDown, 'P', 0, 0));
	add(event(TEvent::kChar, 'p', 0, 0));
	EXPECT_EQ(replay->getEventCount(), 3u);

	ReplayEvent first;
	ASSERT_TRUE(replay->getEvent(first));
	EXPECT_EQ(first.event.mType, TEvent::kMouseDown);
	EXPECT_EQ(replay->getEventCount(), 2u);
}

TEST_F(SaveReplayTest, RecordedTypes)
{
	SaveReplay* replay = SaveReplay::instance();
	for (int32_t type = 0; type < 25; ++type)
		add(event(type, 0, 0, 0));
	// Never idle, Unicode characters or the window stack's own types.
	std::vector<int32_t> const want = {TEvent::kCloseRequested, TEvent::kQuit,
		TEvent::kMouseDown, TEvent::kMouseExtended, TEvent::kMouseUp, TEvent::kMouseMove,
		TEvent::kMouseLeave, TEvent::kKeyDown, TEvent::kKeyUp, TEvent::kChar, TEvent::kActivate,
		TEvent::kDisplaySwitched};
	EXPECT_EQ(replay->getEventCount(), want.size());
	std::vector<int32_t> recorded;
	for (ReplayEvent e; replay->getEvent(e);)
		recorded.push_back(e.event.mType);
	EXPECT_EQ(recorded, want);
}

TEST_F(SaveReplayTest, RandomSourceHandsItsSeedToARecording)
{
	Random::deleteInstance();
	SaveReplay::instance()->setSaving(true);
	Random::instance();
	ReplayEvent seed;
	ASSERT_TRUE(SaveReplay::instance()->getEvent(seed));
	EXPECT_EQ(seed.kind, ReplayEvent::kRandomSeed);
	EXPECT_GT(seed.value, 0u);
}

TEST_F(SaveReplayTest, UnwritableDesktop)
{
	TFile::mDesktopDir = (mRoot / "no-such-folder").c_str();
	SaveReplay::instance()->addUpdateEvent();
	TExpectLogErrors notWritable("SaveReplay: desktop:sabrenautsreplay cannot be opened", 1);
	EXPECT_FALSE(SaveReplay::instance()->writeBinary());
}

} // namespace
