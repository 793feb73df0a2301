/*
 * Builds a queueable message from a box on the stack: the anchor pops the box first, so it is
 * pushed again to be read.
 */
#include "script/luamessagewrapper.h"

#include "script/luabind.h"

#include <lua.hpp>

TLuaMessageWrapper::TLuaMessageWrapper(lua_State* state)
	: TMessage(0, str(), nullptr), mLuaMessage(std::make_unique<TLuaMessage>(state))
{
	mLuaMessage->Push(state);
	if (TMessage* boxed = LuaBind::Get(LuaBind::TypeWrapper<TMessage*>(), state, -1)) {
		mType = boxed->GetType();
		mName = boxed->GetName();
		mTarget = boxed->GetTarget();
	}
	lua_pop(state, 1);
}

TLuaMessageWrapper::~TLuaMessageWrapper() = default;
