// Area music of a level and the music player's request list it feeds: a zone requests its
// song when the camera enters the inner rectangle, keeps it across the gap to the outer one
// and withdraws it beyond; the player numbers requests without reusing ids.
#include "game/levels/localmusic.h"
#include "game/singletons_testutil.h"
#include "game/objects/objectrecords.h"
#include "game/objects/prioritymusicplayer.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using OvGUI::Vector2d;
using Request = std::tuple<int, int, int, bool>;

std::vector<Request> Requests()
{
	std::vector<Request> out;
	for (auto const& r : PriorityMusicPlayer::instance()->getRequests())
		out.emplace_back(r.id, r.songId, r.priority, r.noClear);
	return out;
}

class LocalMusicTest : public ::testing::Test {
protected:
	// A music area's song goes to the music player through the level model.
	void SetUp() override { ObjectRecords::registerWithLevels(); }
	void TearDown() override
	{
		PriorityMusicPlayer::deleteInstance();
		gametest::LeaveNothingBehind();
	}
};

TEST_F(LocalMusicTest, TheSongIsHeldFromTheInnerRectangleToBeyondTheOuterOne)
{
	// Inner 0..100 x 0..50, outer grown by 100.
	LocalMusic zone(0, 0, 100, 50, -100, -100, 200, 150, 11, 15);
	struct Step {
		char const* where;
		double x, y;
		bool held;
	} const steps[] = {
		{"in the gap, coming from outside", -50, 25, false},
		{"on the inner corner", 100, 50, true},
		{"50 beyond the inner edge", 150, 25, true},
		{"on the outer edge", 200, 150, true},
		{"just beyond the outer edge", 200.5, 25, false},
		{"back in the gap", 150, 25, false},
		{"inside again", 0, 0, true},
		{"beyond the outer top", 50, -101, false},
	};
	for (Step const& s : steps) {
		SCOPED_TRACE(s.where);
		zone.update(Vector2d(s.x, s.y));
		EXPECT_EQ(zone.getRequestId() != -1, s.held);
		EXPECT_EQ(Requests().size(), s.held ? 1u : 0u);
	}
	zone.update(Vector2d(10, 10));
	EXPECT_EQ(Requests(), (std::vector<Request>{{3, 11, 15, false}})) << "a fresh id each time";
	zone.update(Vector2d(20, 20)); // still inside: not asked again
	EXPECT_EQ(Requests().size(), 1u);
	zone.stop();
	EXPECT_TRUE(Requests().empty());
	EXPECT_EQ(zone.getRequestId(), -1);
	zone.stop(); // holding none
	EXPECT_TRUE(Requests().empty());
}

TEST_F(LocalMusicTest, RequestsAreNumberedOnceAndClearingKeepsTheNoClearOnes)
{
	PriorityMusicPlayer* player = PriorityMusicPlayer::instance();
	EXPECT_EQ(player->addMusic(7, 10, false), 1);
	EXPECT_EQ(player->addMusic(6, 1000, true), 2);
	EXPECT_EQ(player->addMusic(5, 20, false), 3);
	player->removeMusic(1);
	player->removeMusic(1);  // gone already
	player->removeMusic(42); // never given
	EXPECT_EQ(player->addMusic(8, 30, false), 4);
	EXPECT_EQ(Requests(),
		(std::vector<Request>{{2, 6, 1000, true}, {3, 5, 20, false}, {4, 8, 30, false}}));
	player->clearMusic();
	EXPECT_EQ(Requests(), (std::vector<Request>{{2, 6, 1000, true}}));
}

// Songs are asked for by name: the table's names give their ids, anything else the silent
// song "none".
TEST_F(LocalMusicTest, SongNamesGiveTheirIdsAndAnUnknownNameTheSilentSong)
{
	PriorityMusicPlayer* player = PriorityMusicPlayer::instance();
	struct Case {
		char const* name;
		int id;
		char const* file;
	} const cases[] = {
		{"tense", 0, "floattense.ogg"},
		{"combat", 5, "combat.ogg"},
		{"float", 7, "float.ogg"},
		{"ball", 16, "ball.ogg"},
		{"none", 17, ""},
		{"nothing like it", 17, ""},
		{"Float", 17, ""},
		{"", 17, ""},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(player->stringToID(c.name), c.id);
		EXPECT_STREQ(PriorityMusicPlayer::getSongFile(c.id).c_str(), c.file);
	}
	for (int id = 0; id < PriorityMusicPlayer::kNumSongs; ++id)
		EXPECT_EQ(player->stringToID(player->idToString(id)), id) << id;
	for (int id : {-1, 18, 1000}) {
		EXPECT_STREQ(player->idToString(id).c_str(), "none");
		EXPECT_STREQ(PriorityMusicPlayer::getSongFile(id).c_str(), "");
	}
	player->addMusic(str("float"), 10, false);
	player->addMusic(str("no such song"), 5000, true);
	EXPECT_EQ(Requests(), (std::vector<Request>{{1, 7, 10, false}, {2, 17, 5000, true}}));
}

} // namespace
