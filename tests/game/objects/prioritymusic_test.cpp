// The music player on a sound manager that mixes into a loopback device, frame by frame on a
// fake clock: which request's song plays, the cross-fade when the choice changes (read back
// as the songs' group volumes), what is heard afterwards, the options' music volume, and the
// script functions through the script host.
#include "qmlib/sound/sound_testutil.h"
#include "game/singletons_testutil.h"

#include "game/objects/prioritymusicplayer.h"
#include "game/objects/tsoundhelper.h"
#include "game/levels/options.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "sound/soundinstance.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/random.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/timer.h"

#include "base/timesource.h"
#include "script/script.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Frames of 16 ms: a one-second fade takes 62.5 frames and the 0.3 s wait 18.75, so no step
// lands on a boundary.
constexpr uint32_t kFrameMs = 16;
constexpr double kDt = 0.016;
// The options' music volume until a test changes it.
constexpr double kMusic = 0.65;

// The songs the tests play, each a tone of its own pitch: two with fade-in ("float" at song
// volume 1, "sad" at 0.8) and two without ("combat", "title").
struct TestSong {
	char const* name;
	char const* file;
	double hz;
};
TestSong const kTestSongs[] = {
	{"float", "float.ogg", 440},
	{"sad", "sad.ogg", 330},
	{"combat", "combat.ogg", 660},
	{"title", "title.ogg", 880},
};

class PriorityMusicTest : public soundtest::TSoundTest {
protected:
	void SetUp() override
	{
		soundtest::TSoundTest::SetUp();
		for (TestSong const& s : kTestSongs)
			PutOgg(std::string("sounds/") + s.file, mksound::Tone(s.hz, 1.0, 22050, 1, 0.5));
		MakePlatform();
		// The frame clock starts now: every frame is as long as the fake clock moves.
		OvGUI::Timer::instance();
	}

	void TearDown() override
	{
		ScriptManager::deleteInstance();
		TutorialManager::deleteInstance();
		// The songs' plays go before the sound manager.
		PriorityMusicPlayer::deleteInstance();
		TSoundHelper::deleteInstance();
		Options::deleteInstance();
		OvGUI::StringTable::deleteInstance();
		OvGUI::Timer::deleteInstance();
		OvGUI::SaveReplay::deleteInstance();
		OvGUI::Random::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		gametest::LeaveNothingBehind();
		soundtest::TSoundTest::TearDown();
	}

	PriorityMusicPlayer* player() { return PriorityMusicPlayer::instance(); }
	PrioritySong* song(char const* name) { return player()->getSong(player()->stringToID(name)); }

	// One frame as the toolkit manager runs it: the clock, then the music player.
	void Frame()
	{
		mTime.AdvanceMs(kFrameMs);
		OvGUI::Timer::instance()->update();
		player()->update();
	}
	// Long enough for every fade and wait to end.
	void Settle()
	{
		for (int i = 0; i < 80; ++i)
			Frame();
	}

	// The volume the song's group plays at.
	double Volume(char const* name) { return mManager->GetVolume(song(name)->getGroup()); }
	bool Sounding(char const* name) { return song(name)->getInstance() != nullptr; }
	// The test songs that sound, in table order, separated by blanks.
	std::string SoundingSongs()
	{
		std::string out;
		for (TestSong const& s : kTestSongs)
			if (Sounding(s.name))
				out += (out.empty() ? "" : " ") + std::string(s.name);
		return out;
	}
	// The pitch of what the mixer makes of the next 0.3 s; 0 for silence.
	double HeardPitch()
	{
		std::vector<int16_t> heard = PlayFor(0.3);
		if (soundtest::Silent(heard))
			return 0;
		return soundtest::Frequency(heard, soundtest::kMixRate, 2048, heard.size() / 2);
	}

	TManualTimeSource mTime;
	TScopedTimeSource mScopedTime{mTime};
};

TEST_F(PriorityMusicTest, ACombatRequestCrossFadesFromFloatAndItsRemovalFadesFloatBack)
{
	PrioritySong* floating = song("float");
	PrioritySong* combat = song("combat");
	player()->addMusic("float", 10, false);
	for (int n = 1; n <= 70; ++n) {
		SCOPED_TRACE("float alone, frame " + std::to_string(n));
		Frame();
		EXPECT_NEAR(Volume("float"), kMusic * std::min(1.0, n * kDt), 1e-5);
		EXPECT_EQ(SoundingSongs(), "float");
	}
	EXPECT_NEAR(HeardPitch(), 440, 10);

	// Float fades out over a second; combat, without fade-in, is at full level from the
	// switch but its sound waits 0.3 s.
	int combatRequest = player()->addMusic("combat", 20, false);
	for (int n = 1; n <= 80; ++n) {
		SCOPED_TRACE("switch to combat, frame " + std::to_string(n));
		Frame();
		EXPECT_NEAR(Volume("float"), kMusic * std::max(0.0, 1.0 - n * kDt), 1e-5);
		EXPECT_EQ(Sounding("float"), n * kDt < 1.0);
		EXPECT_EQ(floating->isPlaying(), n * kDt < 1.0);
		EXPECT_NEAR(Volume("combat"), kMusic, 1e-5);
		EXPECT_EQ(Sounding("combat"), n * kDt >= 0.3);
		EXPECT_EQ(combat->isWaiting(), n * kDt < 0.3);
	}
	std::shared_ptr<TSoundInstance> combatPlay = combat->getInstance();
	EXPECT_NEAR(HeardPitch(), 660, 15);

	// Combat fades out while float fades in again from silence, both over a second.
	player()->removeMusic(combatRequest);
	for (int n = 1; n <= 70; ++n) {
		SCOPED_TRACE("back to float, frame " + std::to_string(n));
		Frame();
		EXPECT_NEAR(Volume("combat"), kMusic * std::max(0.0, 1.0 - n * kDt), 1e-5);
		EXPECT_EQ(Sounding("combat"), n * kDt < 1.0);
		if (n * kDt < 1.0) {
			EXPECT_EQ(combat->getInstance(), combatPlay) << "the same play fades out";
		}
		EXPECT_NEAR(Volume("float"), kMusic * std::min(1.0, n * kDt), 1e-5);
		EXPECT_TRUE(Sounding("float"));
	}
	EXPECT_NEAR(HeardPitch(), 440, 10);
}

// A song without fade-in that is withdrawn while it still waits for the others to fade has
// never sounded, and stays silent as it goes.
TEST_F(PriorityMusicTest, ASongWithdrawnDuringItsWaitNeverSounds)
{
	player()->addMusic("float", 10, false);
	Settle();
	int combatRequest = player()->addMusic("combat", 20, false);
	for (int n = 0; n < 5; ++n)
		Frame();
	ASSERT_TRUE(song("combat")->isWaiting());
	player()->removeMusic(combatRequest);
	for (int n = 1; n <= 80; ++n) {
		Frame();
		EXPECT_EQ(SoundingSongs(), "float") << n;
	}
	EXPECT_NEAR(Volume("float"), kMusic, 1e-6);
	EXPECT_NEAR(HeardPitch(), 440, 10);
}

// Sequences of requests and, after the music has settled, the test song that sounds (none:
// silence), the name getHighestPriorityMusic gives, and the pitch that is heard.
TEST_F(PriorityMusicTest, TheHighestPriorityEarliestRequestPlaysAndNoChoiceLeavesTheMusicOn)
{
	struct Op {
		char const* song; // null: withdraw the request added at step `remove`
		int priority;
		int remove;
	};
	struct Case {
		char const* what;
		std::vector<Op> ops;
		char const* sounding;
		char const* chosen;
	};
	Case const cases[] = {
		{"equal priorities: the first added", {{"float", 50, 0}, {"sad", 50, 0}}, "float", "float"},
		{"equal priorities, the first withdrawn: the other",
			{{"float", 50, 0}, {"sad", 50, 0}, {nullptr, 0, 0}}, "sad", "sad"},
		{"a higher priority added later", {{"sad", 10, 0}, {"title", 11, 0}}, "title", "title"},
		{"the last request withdrawn: the music goes on", {{"title", 5, 0}, {nullptr, 0, 0}},
			"title", "none"},
		{"a request at -1 alone after it: still the same music",
			{{"title", 5, 0}, {nullptr, 0, 0}, {"float", -1, 0}}, "title", "none"},
		{"a request at -1 from silence: nothing plays", {{"float", -1, 0}}, "", "none"},
		{"0 beats -1", {{"combat", -1, 0}, {"sad", 0, 0}}, "sad", "sad"},
		{"an unknown song at 5000: silence after the fade",
			{{"float", 10, 0}, {"title", 20, 0}, {"no such song", 5000, 0}}, "", "none"},
		{"the unknown song withdrawn: the music comes back",
			{{"float", 10, 0}, {"no such song", 5000, 0}, {nullptr, 0, 1}}, "float", "float"},
		{"withdrawing an unknown id changes nothing audible",
			{{"combat", 10, 0}, {nullptr, 0, 7}}, "combat", "combat"},
	};
	std::map<std::string, double> const pitch{{"", 0}, {"float", 440}, {"sad", 330},
		{"combat", 660}, {"title", 880}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<int> ids;
		for (Op const& op : c.ops) {
			if (op.song)
				ids.push_back(player()->addMusic(op.song, op.priority, false));
			else
				player()->removeMusic(size_t(op.remove) < ids.size() ? ids[size_t(op.remove)] : 99);
			Settle();
		}
		EXPECT_EQ(SoundingSongs(), c.sounding);
		PriorityMusic const* chosen = player()->getHighestPriorityMusic();
		EXPECT_STREQ(player()->idToString(chosen ? chosen->getSongID() : -1).c_str(), c.chosen);
		EXPECT_NEAR(HeardPitch(), pitch.at(c.sounding), 15);
		PriorityMusicPlayer::deleteInstance();
		EXPECT_TRUE(soundtest::Silent(PlayFor(0.1))) << "deleting the player stops its songs";
	}
}

TEST_F(PriorityMusicTest, ALowerRequestWhileASongPlaysKeepsItGoingWithoutABreak)
{
	for (char const* name : {"float", "title"}) {
		SCOPED_TRACE(name);
		player()->addMusic(name, 10, false);
		Settle();
		std::shared_ptr<TSoundInstance> play = song(name)->getInstance();
		ASSERT_NE(play, nullptr);
		player()->addMusic("combat", 5, false);
		for (int n = 0; n < 30; ++n) {
			Frame();
			EXPECT_EQ(song(name)->getInstance(), play) << n;
			EXPECT_NEAR(Volume(name), kMusic, 1e-6) << n;
			EXPECT_FALSE(Sounding("combat")) << n;
		}
		PriorityMusicPlayer::deleteInstance();
	}
}

TEST_F(PriorityMusicTest, TheOptionsMusicVolumeReachesThePlayingSongWithinOneFrame)
{
	player()->addMusic("sad", 10, false);
	Settle();
	EXPECT_NEAR(Volume("sad"), kMusic * 0.8, 1e-6) << "the song's own volume";
	for (double v : {0.25, 1.0, 0.0}) {
		Options::instance()->setMusicVolume(v);
		Frame();
		EXPECT_NEAR(Volume("sad"), v * 0.8, 1e-6) << v;
	}
}

TEST_F(PriorityMusicTest, ScriptsAddWithdrawAndAskForTheChosenSong)
{
	ScriptManager* scripts = ScriptManager::instance();
	lua_State* L = scripts->getState();
	auto global = [L](char const* name) {
		lua_getglobal(L, name);
		std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "nil";
		lua_pop(L, 1);
		return text;
	};
	scripts->getCharacterScript()->DoLuaString(
		"a = addMusic('float', 10.4) b = addMusic('combat', 19.5, true) "
		"c = addMusic('sad', 30, 'yes') d = addMusic('no such song', -1, 1) "
		"kind = math.type(a) first = getHighestPriorityMusic() "
		"removeMusic(2.6) removeMusic(99) removeMusic(1) second = getHighestPriorityMusic()");
	EXPECT_EQ(global("a") + global("b") + global("c") + global("d"), "1234");
	EXPECT_EQ(global("kind"), "integer");
	EXPECT_EQ(global("first"), "sad");
	EXPECT_EQ(global("second"), "combat");
	// The priority rounded half up; no-clear only from the boolean true.
	std::vector<std::tuple<int, int, int, bool>> left;
	for (PriorityMusic const& r : player()->getRequests())
		left.emplace_back(r.getID(), r.getSongID(), r.getPriority(), r.getNoClear());
	EXPECT_EQ(left, (std::vector<std::tuple<int, int, int, bool>>{{2, 5, 20, true},
						{4, PriorityMusicPlayer::kSilentSong, -1, false}}));
	scripts->getCharacterScript()->DoLuaString("removeMusic(2) third = getHighestPriorityMusic()");
	EXPECT_EQ(global("third"), "none") << "only the request at -1 is left";
}

} // namespace
