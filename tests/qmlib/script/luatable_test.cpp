/*
 * Checks TLuaTable, a handle that takes the value on top of the Lua stack and keeps it reachable
 * until the handle is deleted. Make runs an expression, leaves its single result on the stack and
 * lets the handle consume it, so the stack is empty again afterwards. The reading tests cover
 * missing entries, values of the wrong type, nested tables and colours; the later ones cover how
 * long the value and the handle live.
 */
#include "qmlib/script/script_testutil.h"

#include "script/luafunction.h"
#include "script/luatable.h"

#include <memory>

namespace {

class LuaTableTest : public ScriptHostTestBase {
protected:
	// A handle on the value of the Lua expression.
	std::unique_ptr<TLuaTable> Make(char const* expression)
	{
		mScript->DoLuaString(str("return ") + expression, -1, 1);
		return std::make_unique<TLuaTable>(L);
	}
};

TEST_F(LuaTableTest, ReadsListEntriesWithDefaults)
{
	EXPECT_EQ(Make("{1, 2}")->GetNumber(3, 7), 7);
	// The default replaces a missing entry only: 'x' is present but not numeric and gives 0, while
	// '4.5' is converted.
	EXPECT_EQ(Make("{1, 2, 'x'}")->GetNumber(3, 7), 0);
	EXPECT_EQ(Make("{1, 2, '4.5'}")->GetNumber(3, 7), 4.5);
	EXPECT_EQ(Make("{3.0}")->GetString(1, "d"), str("3"));
	EXPECT_EQ(Make("{{}}")->GetString(1, "d"), str(""));
	EXPECT_EQ(Make("{}")->GetString(1, "d"), str("d"));
	EXPECT_EQ(Make("{[2.5] = 'half'}")->GetString(2.5, "d"), str("half"));
	// A handle on a value that is not a table finds nothing and raises nothing.
	EXPECT_EQ(Make("12")->GetNumber(1, 9), 9);
	EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaTableTest, GetTableOnlyForTables)
{
	EXPECT_EQ(Make("{5}")->GetTable(1), nullptr);
	EXPECT_EQ(Make("{}")->GetTable(1), nullptr);
	// The outer handle is a temporary that dies with this statement, so the inner one has to
	// anchor its table by itself.
	std::unique_ptr<TLuaTable> sub = Make("{{1}}")->GetTable(1);
	ASSERT_TRUE(sub);
	EXPECT_EQ(sub->GetNumber(1, 0), 1);
}

TEST_F(LuaTableTest, ColorListsKeepTheDefaultsComponents)
{
	TColor white(1, 1, 1, 1);
	EXPECT_EQ(Make("{{0.5, 0.5, 0.5}}")->GetColor(1, white), TColor(0.5f, 0.5f, 0.5f, 1));
	EXPECT_EQ(Make("{{0.1, 0.2, 0.3, 0.4}}")->GetColor(1, white), TColor(0.1f, 0.2f, 0.3f, 0.4f));
	EXPECT_EQ(Make("{{}}")->GetColor(1, white), white);
	EXPECT_EQ(Make("{'red'}")->GetColor(1, white), white);
	EXPECT_EQ(Make("{{2, -1, 0}}")->GetColor(1, white), TColor(2, -1, 0, 1)) << "not clamped";
}

TEST_F(LuaTableTest, DeletingTheHandleLetsTheValueBeCollected)
{
	// Weak values do not keep a table alive, so after the chunk returns the handle is the only
	// thing holding t.
	mScript->DoLuaString("weak = setmetatable({}, {__mode = 'v'}) "
	                     "local t = {} weak[1] = t return t", -1, 1);
	auto* handle = new TLuaTable(L);
	lua_gc(L, LUA_GCCOLLECT);
	mScript->DoLuaString("alive = weak[1] ~= nil");
	EXPECT_EQ(Global(L, "alive"), "true");
	handle->Push();
	EXPECT_TRUE(lua_istable(L, -1));
	lua_pop(L, 1);
	delete handle;
	lua_gc(L, LUA_GCCOLLECT);
	mScript->DoLuaString("alive = weak[1] ~= nil");
	EXPECT_EQ(Global(L, "alive"), "false");
}

TEST_F(LuaTableTest, HandlesMadeOnACoroutineOutliveIt)
{
	// A handle made on a coroutine thread keeps to the main thread, so it still works
	// after the thread is gone.
	lua_State* co = lua_newthread(L);
	lua_newtable(co);
	lua_pushinteger(co, 8);
	lua_rawseti(co, -2, 1);
	auto handle = std::make_unique<TLuaTable>(co);
	// This drops the last reference to the coroutine, and the collection below then frees it.
	lua_pop(L, 1);
	lua_gc(L, LUA_GCCOLLECT);
	EXPECT_EQ(handle->GetState(), L);
	EXPECT_EQ(handle->GetNumber(1, 0), 8);
}

} // namespace
