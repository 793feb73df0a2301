// The game-state store: increments, the handler chain, mute through the master volume and the
// five script functions in the window script.
#include "online/gamestate.h"
#include "online/gamestatehandler.h"
#include "qmlib/script/script_testutil.h"
#include "qmlib/sound/sound_testutil.h"
#include "script/script.h"
#include "window/windowmanager.h"
#include "window/windowscriptinterface.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

namespace {

// Records what it is asked, claims the keys it is told to, and can rewrite reads and answer
// the queries.
class TRecordingHandler : public TGameStateHandler {
public:
	TRecordingHandler(std::string name, std::vector<std::string>& log) : mName(name), mLog(log) {}
	// The log is held by reference and written even from the destructor, so it must outlive the
	// handler.
	~TRecordingHandler() override { mLog.push_back(mName + " deleted"); }

	bool SetState(char const* key, char const* value) override
	{
		// Logged before the claim is decided, so a claimed offer shows up in the log as well.
		mLog.push_back(mName + " set " + key + "=" + value);
		return mClaim == key;
	}
	char const* GetState(char const* key, char const* value) override
	{
		mLog.push_back(mName + " get " + key + "=" + value);
		if (mAppend.empty())
			return value;
		// The result is kept in a member because the caller gets a bare pointer: it stays good
		// until the next read that appends, whereas a local string would be gone on return.
		mReported = std::string(value) + mAppend;
		return mReported.c_str();
	}
	bool QueryRestartMode() override { return mRestart; }
	bool QueryJumpToMenu() override { return mMenu; }
	bool QueryMuteGame() override { return mMute; }
	void ShutdownHandler() override { mLog.push_back(mName + " shut down"); }
	char const* GetTypeName() const override { return "TRecordingHandler"; }

	// Compared with the whole key. Left empty, it claims no key that has a name.
	std::string mClaim;
	std::string mAppend;
	bool mRestart = false;
	bool mMenu = false;
	bool mMute = false;

private:
	std::string mName;
	std::vector<std::string>& mLog;
	std::string mReported;
};

// Gives each test the sound manager, the game-state store and the Lua state of the window script,
// so that one change can be checked from C++, from a script and by its effect on the volume. The
// handlers write to mLog, which belongs to the fixture and not to a test body, because the store
// may delete them after the body has ended.
class GameStateTest : public soundtest::TSoundTest {
protected:
	void SetUp() override
	{
		soundtest::TSoundTest::SetUp();
		mSound = MakePlatform();
		mStore = TGameState::GetInstance();
		ASSERT_NE(mStore, nullptr);
		// The store's script functions are reached through the window manager's own script, so its
		// state is borrowed here and not created or closed by the fixture.
		auto* script = dynamic_cast<TScript*>(TWindowManager::GetInstance()->GetScript());
		ASSERT_NE(script, nullptr);
		L = script->GetState();
	}

	// Runs a chunk and returns "" on success, so a test that compares with "" prints Lua's message
	// when the chunk fails. The message is copied before the pop, which leaves the stack as it was
	// found.
	std::string Lua(char const* code)
	{
		if (luaL_dostring(L, code) != LUA_OK) {
			std::string error = lua_tostring(L, -1);
			lua_pop(L, 1);
			return "error: " + error;
		}
		return "";
	}

	TSoundManager* mSound = nullptr;
	TGameState* mStore = nullptr;
	lua_State* L = nullptr;
	std::vector<std::string> mLog;
};

TEST_F(GameStateTest, IncrementsCountFromTheIntegerTheKeyHolds)
{
	struct Case {
		char const* before; // null: never set
		char const* expected;
	};
	// Text that holds no integer counts as 0, so "abc" and "" both go to 1. Values outside the int
	// range are clamped first and then counted: "-99999999999" becomes -2147483648 and then
	// -2147483647, while "99999999999" stays at the top.
	Case const cases[] = {{nullptr, "1"}, {"7", "8"}, {"abc", "1"}, {"", "1"}, {"-3", "-2"},
		// A count at the end of the int range stays there.
		{"2147483646", "2147483647"}, {"2147483647", "2147483647"}, {"99999999999", "2147483647"},
		{"-2147483648", "-2147483647"}, {"-99999999999", "-2147483647"}};
	int n = 0;
	for (Case const& c : cases) {
		// A key of its own for each case, so no count carries over from the case before.
		str const key = str::getFormatted("k%d", n++);
		if (c.before)
			mStore->SetState(key, c.before);
		// The value sent with a "++" key is ignored: "7" becomes "8", not "999" or "1006".
		mStore->SetState(str("++") + key, "999");
		EXPECT_EQ(std::string(mStore->GetState(key).c_str()), c.expected) << key.c_str();
		// The prefixed name is an instruction and not a key, so nothing may be stored under it.
		EXPECT_EQ(std::string(mStore->GetState(str("++") + key).c_str()), "");
	}
	EXPECT_EQ(std::string(mStore->GetState("never").c_str()), "");
}

TEST_F(GameStateTest, HandlersSeeChangesInOrderAndTheFirstClaimEndsTheOffer)
{
	// Allocated here but not deleted by the test: registering hands the handler to the store,
	// which deletes it.
	auto* first = new TRecordingHandler("first", mLog);
	auto* second = new TRecordingHandler("second", mLog);
	TGameState::RegisterHandler(first);
	TGameState::RegisterHandler(second);
	first->mClaim = "claimed";

	mStore->SetState("level", "3");
	mStore->SetState("claimed", "x");
	EXPECT_EQ(mLog, (std::vector<std::string>{
		"first set level=3", "second set level=3", "first set claimed=x"}));
	// The claimed value is stored all the same.
	mLog.clear();
	first->mAppend = "+a";
	second->mAppend = "+b";
	// A claim ends the offer of a change but not of a read. Each handler gets the answer of the
	// one before: "x" becomes "x+a" and then "x+a+b".
	EXPECT_EQ(std::string(mStore->GetState("claimed").c_str()), "x+a+b");
	EXPECT_EQ(mLog, (std::vector<std::string>{"first get claimed=x", "second get claimed=x+a"}));

	EXPECT_FALSE(mStore->QueryRestartMode());
	EXPECT_FALSE(mStore->QueryJumpToMenu());
	// One handler saying yes is enough, wherever it stands in the chain: the second answers for
	// restart, the first for the menu.
	second->mRestart = true;
	first->mMenu = true;
	EXPECT_TRUE(mStore->QueryRestartMode());
	EXPECT_TRUE(mStore->QueryJumpToMenu());
}

TEST_F(GameStateTest, MuteSavesTheMasterVolumeAndGivesItBack)
{
	mSound->SetVolume(0.8f);
	struct Step {
		char const* value;
		float volume;
		bool muted;
	};
	// The repeated "1" is the important step: a second save while muted would store 0 as the
	// volume to give back, and the later "0" would then return 0 instead of 0.8. Any non-zero
	// number mutes, and an empty value unmutes just as "0" does.
	Step const steps[] = {
		{"1", 0.0f, true}, {"1", 0.0f, true}, {"2", 0.0f, true}, {"0", 0.8f, false},
		{"0", 0.8f, false}, {"", 0.8f, false}, {"5", 0.0f, true}, {"", 0.8f, false}};
	for (Step const& s : steps) {
		mStore->SetState(TGameState::kMute, s.value);
		EXPECT_FLOAT_EQ(mSound->GetVolume(-1), s.volume) << s.value;
		EXPECT_EQ(mStore->QueryMuteGame(), s.muted) << s.value;
	}
}

TEST_F(GameStateTest, AHandlerThatClaimsMuteLeavesTheVolumeAndCanAnswerMuted)
{
	mSound->SetVolume(0.8f);
	auto* handler = new TRecordingHandler("h", mLog);
	TGameState::RegisterHandler(handler);
	// The claim keeps the store from touching the volume, yet the value is still stored. From then
	// on the handler can report muted by itself, even with the stored value at "0".
	handler->mClaim = "mute";
	mStore->SetState("mute", "1");
	EXPECT_FLOAT_EQ(mSound->GetVolume(-1), 0.8f);
	EXPECT_EQ(std::string(mStore->GetState("mute").c_str()), "1");
	mStore->SetState("mute", "0");
	EXPECT_FALSE(mStore->QueryMuteGame());
	handler->mMute = true;
	EXPECT_TRUE(mStore->QueryMuteGame());
}

TEST_F(GameStateTest, ScriptsSetAndReadThroughTheWindowScript)
{
	mSound->SetVolume(0.5f);
	// Script values are stored as text: 0.0 as "0", true as "1", false as "0" and 2.5 as "2.5". A
	// call without a value stores the empty string.
	ASSERT_EQ(Lua("SetState('++visits') SetState('++visits')"
	              "SetState('t', 0.0) SetState('flag', true) SetState('off', false)"
	              "SetState('ratio', 2.5) _SetState('plain')"), "");
	for (auto const& [key, value] : std::vector<std::pair<char const*, char const*>>{
	         {"visits", "2"}, {"t", "0"}, {"flag", "1"}, {"off", "0"}, {"ratio", "2.5"},
	         {"plain", ""}}) {
		EXPECT_EQ(std::string(mStore->GetState(key).c_str()), value) << key;
	}
	// m0 is read before the mute and m1 after it, in one chunk. A table given as the key yields ""
	// and does not raise an error.
	ASSERT_EQ(Lua("got = GetState('visits') unset = GetState('nothing') "
	              "odd = GetState({}) m0 = QueryMuteGame() SetState(kMute, 1) "
	              "m1 = QueryMuteGame() r = QueryRestartMode() j = QueryJumpToMenu()"), "");
	EXPECT_EQ(LuaGlobalText(L, "got"), "2");
	EXPECT_EQ(LuaGlobalText(L, "unset"), "");
	EXPECT_EQ(LuaGlobalText(L, "odd"), "");
	EXPECT_EQ(LuaGlobalText(L, "m0"), "false");
	EXPECT_EQ(LuaGlobalText(L, "m1"), "true");
	EXPECT_EQ(LuaGlobalText(L, "r"), "false");
	EXPECT_EQ(LuaGlobalText(L, "j"), "false");
	EXPECT_FLOAT_EQ(mSound->GetVolume(-1), 0.0f);
}

TEST_F(GameStateTest, DeletingTheStoreShutsEachHandlerDownBeforeDeletingIt)
{
	TGameState::RegisterHandler(new TRecordingHandler("a", mLog));
	TGameState::RegisterHandler(new TRecordingHandler("b", mLog));
	// mStore points at a deleted object from here on, so the rest of the test uses static members
	// and a newly fetched pointer.
	TGameState::DeleteInstance();
	// Each handler is shut down and deleted before the next one is touched; it is not a round of
	// shutdowns followed by a round of deletions.
	EXPECT_EQ(mLog, (std::vector<std::string>{"a shut down", "a deleted", "b shut down",
		"b deleted"}));
	EXPECT_EQ(TGameState::GetHandlerCount(), 0u);
	EXPECT_EQ(TGameStateData::mGameState, nullptr);
	// A new store starts empty.
	TGameState* fresh = TGameState::GetInstance();
	ASSERT_NE(fresh, nullptr);
	EXPECT_EQ(std::string(fresh->GetState("a").c_str()), "");
}

} // namespace
