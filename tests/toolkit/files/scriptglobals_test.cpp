/*
 * Runs Lua expressions against the registered global functions and compares their results as text.
 * The fixture writes a small string table, registers the three groups of globals in a new Lua
 * state, and eval() turns each result into a string that also shows its Lua type. The functions
 * work on the StringTable, Random and SaveReplay singletons, which are deleted after each test.
 */
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

#include "qmlib/files/file_testutil.h"
#include "strings_testutil.h"
#include "support/lua_fixture.h"
#include "toolkit/files/random.h"
#include "app/platform.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/files/scriptglobals.h"
#include "toolkit/files/stringtable.h"

using namespace OvGUI;

namespace {

class ScriptGlobalsTest : public filetest::TFileLayerTest {
protected:
	void SetUp() override
	{
		filetest::TFileLayerTest::SetUp();
		// The number functions take their separator and the singular and plural texts from this
		// table, so the expected results below depend on these entries.
		Put("assets/strings.xml", tktest::Spreadsheet({{"digitgroupseparator", ","},
			{"numfrancssingular", "%1% franc"}, {"numfrancsplural", "%1% francs"},
			{"score", "Score: %1% of %2%"}}));
		TFile::ScanForResources();
		StringTable::deleteInstance();
		Random::instance()->seed(1);
		L = mLua.Open(TTestLuaState::kBaseLibrary);
		registerUtilityGlobals(L);
		registerReplayGlobals(L);
		registerStringTableGlobals(L);
	}
	void TearDown() override
	{
		// The Lua state is closed first, while the singletons its functions use still exist.
		mLua.Close();
		StringTable::deleteInstance();
		SaveReplay::deleteInstance();
		Random::deleteInstance();
		filetest::TFileLayerTest::TearDown();
	}

	// Runs "return <expression>" and gives the result as text ("error: ..." on failure).
	std::string eval(std::string const& expression)
	{
		std::string code = "return " + expression;
		// A failed load and a failed call both leave one message on the stack, so a single pop
		// restores it in either case.
		if (luaL_loadstring(L, code.c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
			std::string error = std::string("error: ") + lua_tostring(L, -1);
			lua_pop(L, 1);
			return error;
		}
		std::string out;
		// Has to come before the LUA_TNUMBER test, which integers pass too. Floats print with six
		// decimals, so 5.0 gives "num 5.000000" and cannot be mistaken for "int 5".
		if (lua_isinteger(L, -1))
			out = "int " + std::to_string(lua_tointeger(L, -1));
		else if (lua_type(L, -1) == LUA_TNUMBER)
			out = "num " + std::to_string(lua_tonumber(L, -1));
		else if (lua_type(L, -1) == LUA_TSTRING)
			out = lua_tostring(L, -1);
		else
			out = luaL_typename(L, -1);
		lua_pop(L, 1);
		return out;
	}

	TTestLuaState mLua;
	lua_State* L = nullptr;
};

TEST_F(ScriptGlobalsTest, Functions)
{
	// The upper bound is excluded, so 0 is the only possible result.
	EXPECT_EQ(eval("randomInt(0, 1)"), "int 0");
	EXPECT_EQ(eval("randomInt(4.6, 5.4)"), "int 5"); // both round to 5
	EXPECT_EQ(eval("randomInt()"), "int 0");
	EXPECT_EQ(eval("distanceBetweenPoints(0, 0, 3, 4)"), "num 5.000000");
	EXPECT_EQ(eval("randomDouble(2, 2)"), "num 2.000000");
	EXPECT_EQ(eval("intToCommaString(1234567.4)"), "1,234,567");
	EXPECT_EQ(eval("intToFrancs(1)"), "1 franc");
	// Something that is not a number counts as 0, which takes the plural; a number that is too
	// large, as in the next line, stops at the largest 32-bit integer.
	EXPECT_EQ(eval("intToFrancs('x')"), "0 francs");
	EXPECT_EQ(eval("intToFrancs(1e300)"), "2,147,483,647 francs");
	// Repeated draws from -2 up to but not including 3; a 3 would mean that the upper bound had
	// slipped in.
	for (int i = 0; i < 50; ++i) {
		std::string v = eval("randomInt(-2, 3)");
		EXPECT_TRUE(v == "int -2" || v == "int -1" || v == "int 0" || v == "int 1" || v == "int 2")
			<< v;
	}
}

TEST_F(ScriptGlobalsTest, GetString)
{
	EXPECT_EQ(eval("getString('score', 7, '10')"), "Score: 7 of 10");
	// A float with a whole value is written without decimals, so 3.0 becomes "3".
	EXPECT_EQ(eval("getString('score', 2.5, 3.0)"), "Score: 2.5 of 3");
	// Values that are neither numbers nor strings are filled in as empty text.
	EXPECT_EQ(eval("getString('score', true, {})"), "Score:  of ");
	EXPECT_EQ(eval("getString('absent')"), "#####");
	EXPECT_EQ(eval("getString()"), "#####");
}

TEST_F(ScriptGlobalsTest, SetReplaySaving)
{
	// Outside cheat mode a script cannot start a recording.
	eval("setReplaySaving(true)");
	EXPECT_FALSE(SaveReplay::instance()->isSaving());
	TPlatform::SetConfig(TPlatform::kCheatMode, "1");
	// The refused request is not remembered: turning on cheat mode does not start a recording by
	// itself.
	EXPECT_FALSE(SaveReplay::instance()->isSaving());
	eval("setReplaySaving(true)");
	EXPECT_TRUE(SaveReplay::instance()->isSaving());
	eval("setReplaySaving(nil)");
	EXPECT_FALSE(SaveReplay::instance()->isSaving());
	eval("setReplaySaving(0)"); // every number is true in Lua
	EXPECT_TRUE(SaveReplay::instance()->isSaving());
	// A missing argument counts as false, just like nil.
	eval("setReplaySaving()");
	EXPECT_FALSE(SaveReplay::instance()->isSaving());
	TPlatform::SetConfig(TPlatform::kCheatMode, "");
}

} // namespace
