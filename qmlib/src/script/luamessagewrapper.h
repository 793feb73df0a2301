#pragma once

#include "script/luamessage.h"
#include "window/message.h"

#include <memory>

struct lua_State;

// A message that a script posted: it travels through the window manager's queue like any
// other message while it keeps the script's own message box alive, so that the script
// receives that very Lua object back. Its type, name and target are copies of the boxed
// message's.
class TLuaMessageWrapper : public TMessage {
	QM_CLASS(TLuaMessageWrapper, TMessage)

public:
	// Anchors the message box on top of the stack (and pops it) and copies its fields; a
	// value that is not a box leaves type 0, an empty name and no target.
	explicit TLuaMessageWrapper(lua_State* state);
	// Releases the anchor first, then the message.
	~TLuaMessageWrapper() override;

	// Pushes the anchored box on the given thread of its state.
	void PushBox(lua_State* thread) const { mLuaMessage->Push(thread); }

private:
	std::unique_ptr<TLuaMessage> mLuaMessage;
};
