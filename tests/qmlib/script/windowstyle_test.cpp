/*
 * Exercises the lookups of TWindowStyle on small Lua tables: a key is sought in the wrapped table,
 * then in the global gCurrentDefaultStyle and up its parent links, and the caller's fallback comes
 * back when nothing is found. The tests run Lua text through the fixture's Style method, which
 * wraps the value of an expression, and read keys with the typed getters. The last test needs no
 * script and checks class relations.
 */
#include "qmlib/script/script_testutil.h"

#include "window/dialog.h"
#include "script/luafunction.h"
#include "script/luatable.h"
#include "script/windowstyle.h"

#include <gmock/gmock.h>

#include <cmath>
#include <memory>

namespace {

class WindowStyleTest : public ScriptHostTestBase {
protected:
	void TearDown() override
	{
		mTable.reset();
		ScriptHostTestBase::TearDown();
	}

	// A style over the value of the expression, after running the set-up text.
	TWindowStyle& Style(char const* setup, char const* expression)
	{
		mScript->DoLuaString(setup);
		// The chunk leaves its one result on the Lua stack, where the TLuaTable made next takes
		// it, so the stack is empty again before a test reads.
		mScript->DoLuaString(str("return ") + expression, -1, 1);
		mTable = std::make_unique<TLuaTable>(L);
		mStyle = std::make_unique<TWindowStyle>(mTable.get());
		// Valid until the next call replaces mTable and mStyle; the style works on a bare pointer
		// to the table that mTable owns.
		return *mStyle;
	}

	std::unique_ptr<TLuaTable> mTable;
	std::unique_ptr<TWindowStyle> mStyle;
};

TEST_F(WindowStyleTest, FollowsTheDefaultStylesParentChainButNotTheTablesOwn)
{
	TWindowStyle& style = Style("grand = {deep = 'grand', font = 'g'} "
	                            "gCurrentDefaultStyle = {font = 'default', parent = grand} "
	                            "own = {font = 'own', parent = {onlyInOwnParent = 1}}",
	                            "own");
	EXPECT_EQ(style.GetString("font", "x"), str("own"));
	EXPECT_EQ(style.GetString("deep", "x"), str("grand"));
	// The wrapped table's parent holds 1, but that link is not followed, so the fallback 5 comes
	// back.
	EXPECT_EQ(style.GetNumber("onlyInOwnParent", 5), 5);
	EXPECT_EQ(style.GetString("missing", "x"), str("x"));
	EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(WindowStyleTest, FalseIsFoundAndStopsTheSearch)
{
	TWindowStyle& style = Style("gCurrentDefaultStyle = {visible = true, hidden = false} ", "{visible = false}");
	// The fallback is the opposite of the stored value, so a search that took false for absent
	// would return true here.
	EXPECT_FALSE(style.GetBool("visible", true));
	EXPECT_FALSE(style.GetBool("hidden", true)) << "false in the default style is found too";
	EXPECT_TRUE(style.GetBool("absent", true));
	EXPECT_TRUE(mDbg.empty());
}

TEST_F(WindowStyleTest, ACycleInTheParentChainEndsTheSearch)
{
	TWindowStyle& style = Style("local a = {} local b = {parent = a, found = 'b'} a.parent = b "
	                            "gCurrentDefaultStyle = a",
	                            "{}");
	EXPECT_EQ(style.GetString("found", "x"), str("b"));
	EXPECT_EQ(style.GetString("nowhere", "x"), str("x"));
	mScript->DoLuaString("local s = {} s.parent = s gCurrentDefaultStyle = s");
	EXPECT_EQ(style.GetNumber("nowhere", 3), 3);
	// A chain longer than the limit is cut off.
	mScript->DoLuaString("local s = {far = 'far'} for i = 1, 40 do s = {parent = s} end "
	                     "gCurrentDefaultStyle = s");
	// The loop puts 'far' 40 parent links above the default style, too far for the search to
	// reach.
	EXPECT_EQ(style.GetString("far", "cut"), str("cut"));
	EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(WindowStyleTest, GetBoolRules)
{
	struct Case {
		char const* mValue;
		bool mResult;
		char const* mLine;
	};
	// 0/0 is NaN, which differs from zero and so counts as true; the type numbers are Lua's, 5 for
	// a table and 6 for a function.
	Case const cases[] = {
	    {"true", true, nullptr},
	    {"false", false, nullptr},
	    {"1", true, nullptr},
	    {"0", false, nullptr},
	    {"0/0", true, nullptr},
	    {"'true'", false, "PopBool used on lua string true"},
	    {"''", false, "PopBool used on lua string "},
	    {"{}", false, "PopBool used on a type that isn't a number, a boolean, or nil. (type: 5)"},
	    {"print", false, "PopBool used on a type that isn't a number, a boolean, or nil. (type: 6)"},
	};
	for (Case const& c : cases) {
		mDbg.clear();
		TWindowStyle& style = Style("", (str("{key = ") + c.mValue + "}").c_str());
		EXPECT_EQ(style.GetBool("key", !c.mResult), c.mResult) << c.mValue;
		if (c.mLine)
			EXPECT_EQ(mDbg, std::vector<std::string>{c.mLine}) << c.mValue;
		else
			EXPECT_TRUE(mDbg.empty()) << c.mValue;
	}
}

TEST_F(WindowStyleTest, ConversionsOfFoundValues)
{
	TWindowStyle& style = Style("", "{n = 3.0, s = '12.5', t = {}, f = 4}");
	EXPECT_EQ(style.GetString("n", "x"), str("3"));
	EXPECT_EQ(style.GetNumber("s", 0), 12.5);
	// The fallback 9 is for absent keys; a table that is found but cannot be converted gives 0.
	EXPECT_EQ(style.GetNumber("t", 9), 0);
	EXPECT_EQ(style.GetString("t", "x"), str(""));
	// The getter hands over a raw pointer that the caller must delete.
	std::unique_ptr<TLuaFunction> number(style.GetFunction("f"));
	ASSERT_TRUE(number) << "a handle on whatever value is found";
	number->Push();
	EXPECT_EQ(lua_tonumber(L, -1), 4);
	lua_pop(L, 1);
	EXPECT_EQ(style.GetFunction("nothing"), nullptr);
	std::unique_ptr<TLuaTable> table(style.GetTable("t"));
	EXPECT_TRUE(table);
	EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(WindowStyleTest, ADefaultStyleThatIsNotATableIsIgnored)
{
	TWindowStyle& style = Style("gCurrentDefaultStyle = 'oops'", "{own = 1}");
	EXPECT_EQ(style.GetNumber("own", 0), 1);
	EXPECT_EQ(style.GetNumber("other", 2), 2);
}

TEST_F(WindowStyleTest, AStyleOverANonTableReadsTheGlobals)
{
	TWindowStyle& style = Style("someGlobal = 'global'", "42");
	EXPECT_EQ(style.GetString("someGlobal", "x"), str("global"));
}

TEST(DialogClassTest, IsAModalWindowKind)
{
	EXPECT_TRUE(TDialog::ClassId()->IsA(TModalWindow::ClassId()));
	EXPECT_TRUE(TDialog::ClassId()->IsA(TWindow::ClassId()));
	EXPECT_FALSE(TModalWindow::ClassId()->IsA(TDialog::ClassId()));
}

} // namespace
