/*
 * Declines each message it is offered and merely stores the string-table switch.
 */
#include "window/nullwindowscript.h"

bool TNullWindowScript::OnMessage(TMessage* /*message*/, TLuaFunction* /*command*/)
{
	return false;
}

bool TNullWindowScript::EnableStringTable(bool enable)
{
	mStringTable = enable;
	return true;
}
