/*
 * Checks how a message pushed to Lua becomes a box that owns it: scripts can read its type and
 * name, and the collector or the closing of the state deletes it. TLuaMessageWrapper takes a box
 * off the stack and anchors it, so the message lives while either the wrapper or a script still
 * refers to it. The tests count destructor runs in gDeleted, which SetUp resets, and force
 * collections so that the moment of deletion is predictable.
 */
#include "qmlib/script/script_testutil.h"

#include "script/luamessagewrapper.h"
#include "window/message.h"

#include <memory>

namespace {

int gDeleted = 0;

class TCountedMessage : public TMessage {
public:
	TCountedMessage(int32_t type, char const* name) : TMessage(type, name) {}
	~TCountedMessage() override { ++gDeleted; }
};

class LuaMessageTest : public ScriptHostTestBase {
protected:
	void SetUp() override
	{
		gDeleted = 0;
		ScriptHostTestBase::SetUp();
	}
};

TEST_F(LuaMessageTest, ABoxReadsTypeAndNameOnly)
{
	LuaBind::Push(L, new TCountedMessage(1000, "hello"));
	lua_setglobal(L, "box");
	// Reading an unknown field gives nil without an error, while assigning to a field raises one,
	// hence the pcall around the assignment alone.
	mScript->DoLuaString("t, n, other = box.type, box.name, box.target "
	                     "ok, why = pcall(function() box.type = 3 end)");
	EXPECT_EQ(Global(L, "t"), "1000");
	EXPECT_EQ(Global(L, "n"), "hello");
	EXPECT_EQ(Global(L, "other"), "nil");
	EXPECT_EQ(Global(L, "ok"), "false");
	EXPECT_EQ(gDeleted, 0);
}

TEST_F(LuaMessageTest, ACollectedBoxDeletesItsMessageExactlyOnce)
{
	LuaBind::Push(L, new TCountedMessage(1, "a"));
	lua_setglobal(L, "box");
	// A script cannot reach the metatable: not to call __gc itself, nor to put a function of
	// its own there, which the collector would run outside every budget.
	mScript->DoLuaString("hidden = getmetatable(box) == false "
	                     "t = box.type box = nil collectgarbage() collectgarbage()");
	EXPECT_EQ(Global(L, "hidden"), "true");
	EXPECT_EQ(Global(L, "t"), "1");
	EXPECT_EQ(gDeleted, 1);

	LuaBind::Push(L, new TCountedMessage(2, "b"));
	// The pop removes the last reference, so the full collection below runs the box's finalizer at
	// once.
	lua_pop(L, 1);
	lua_gc(L, LUA_GCCOLLECT);
	EXPECT_EQ(gDeleted, 2);

	LuaBind::Push(L, new TCountedMessage(3, "c"));
	lua_setglobal(L, "kept");
	mScript.reset();
	EXPECT_EQ(gDeleted, 3) << "closing the state collects the rest";
}

TEST_F(LuaMessageTest, GetTakesOnlyBoxes)
{
	auto* message = new TCountedMessage(4, "x");
	LuaBind::Push(L, message);
	EXPECT_EQ(LuaBind::Get(LuaBind::TypeWrapper<TMessage*>(), L, -1), message);
	lua_pushnil(L);
	// This userdata has the size of a pointer but no metatable, so it must be refused: size alone
	// does not make a box.
	lua_newuserdatauv(L, sizeof(TMessage*), 0);
	lua_pushinteger(L, 5);
	for (int index = -3; index <= -1; ++index)
		EXPECT_EQ(LuaBind::Get(LuaBind::TypeWrapper<TMessage*>(), L, index), nullptr) << index;
	lua_settop(L, 0);
	LuaBind::Push(L, nullptr);
	EXPECT_TRUE(lua_isnil(L, -1));
	lua_settop(L, 0);
}

TEST_F(LuaMessageTest, AWrapperCopiesTheBoxAndKeepsItAlive)
{
	LuaBind::Push(L, new TCountedMessage(1001, "posted"));
	// The copy goes to the global and the first reference stays on the stack, where the wrapper's
	// constructor consumes it.
	lua_pushvalue(L, -1);
	lua_setglobal(L, "original");
	auto wrapper = std::make_unique<TLuaMessageWrapper>(L);
	EXPECT_EQ(lua_gettop(L), 0);
	EXPECT_EQ(wrapper->GetType(), 1001);
	EXPECT_EQ(wrapper->GetName(), str("posted"));
	EXPECT_TRUE(wrapper->IsKindOf(TMessage::ClassId()));

	mScript->DoLuaString("original = nil collectgarbage()");
	EXPECT_EQ(gDeleted, 0) << "the wrapper's anchor keeps the box";
	wrapper->PushBox(L);
	EXPECT_EQ(LuaBind::Get(LuaBind::TypeWrapper<TMessage*>(), L, -1)->GetName(), str("posted"));
	lua_pop(L, 1);
	wrapper.reset();
	lua_gc(L, LUA_GCCOLLECT);
	EXPECT_EQ(gDeleted, 1);
}

TEST_F(LuaMessageTest, AWrapperOfSomethingElseIsEmpty)
{
	lua_pushstring(L, "not a box");
	TLuaMessageWrapper wrapper(L);
	EXPECT_EQ(wrapper.GetType(), 0);
	EXPECT_EQ(wrapper.GetName(), str());
	EXPECT_EQ(wrapper.GetTarget(), nullptr);
}

} // namespace
