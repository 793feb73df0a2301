/*
 * Starts named Lua functions on one coroutine thread and resumes them until they end. Each start()
 * pushes the function and then its arguments in call order, and hands run() the argument count.
 * run() is the single place that enters Lua, and its count of nested resumes decides whether
 * release() deletes the thread now or leaves that to run(). After release() has deleted the
 * thread, start() and resume() do nothing.
 */
#include "game/story/scriptthread.h"

#include "game/story/scriptmanager.h"

#include "script/script.h"

#include <lua.hpp>

ScriptThread::ScriptThread() : script(ScriptManager::instance()->getCharacterScriptThread()) {}

ScriptThread::~ScriptThread() = default;

void ScriptThread::start(str function)
{
	if (!script)
		return;
	lua_State* L = script->GetState();
	lua_checkstack(L, 1);
	script->PushFunction(function);
	run(0);
}

void ScriptThread::start(str function, str text)
{
	if (!script)
		return;
	lua_State* L = script->GetState();
	lua_checkstack(L, 2);
	script->PushFunction(function);
	lua_pushlstring(L, text.c_str(), text.length());
	run(1);
}

void ScriptThread::start(str function, str text1, str text2)
{
	if (!script)
		return;
	lua_State* L = script->GetState();
	lua_checkstack(L, 3);
	script->PushFunction(function);
	lua_pushlstring(L, text1.c_str(), text1.length());
	lua_pushlstring(L, text2.c_str(), text2.length());
	run(2);
}

void ScriptThread::start(str function, str text1, str text2, str text3)
{
	if (!script)
		return;
	lua_State* L = script->GetState();
	// One slot for the function and one for each of its three arguments.
	lua_checkstack(L, 4);
	script->PushFunction(function);
	lua_pushlstring(L, text1.c_str(), text1.length());
	lua_pushlstring(L, text2.c_str(), text2.length());
	lua_pushlstring(L, text3.c_str(), text3.length());
	run(3);
}

void ScriptThread::start(str function, int number, str text)
{
	if (!script)
		return;
	lua_State* L = script->GetState();
	lua_checkstack(L, 3);
	script->PushFunction(function);
	lua_pushinteger(L, number);
	lua_pushlstring(L, text.c_str(), text.length());
	run(2);
}

void ScriptThread::start(str function, int number, str text1, str text2)
{
	if (!script)
		return;
	lua_State* L = script->GetState();
	lua_checkstack(L, 4);
	script->PushFunction(function);
	lua_pushinteger(L, number);
	lua_pushlstring(L, text1.c_str(), text1.length());
	lua_pushlstring(L, text2.c_str(), text2.length());
	run(3);
}

void ScriptThread::start(str function, str text, int number)
{
	if (!script)
		return;
	lua_State* L = script->GetState();
	lua_checkstack(L, 3);
	script->PushFunction(function);
	lua_pushlstring(L, text.c_str(), text.length());
	lua_pushinteger(L, number);
	run(2);
}

void ScriptThread::resume()
{
	if (isRunning())
		run(0);
}

bool ScriptThread::isRunning() const
{
	// A released thread that is still inside its resume already counts as not running.
	return script && !released && script->CoroutineActive();
}

void ScriptThread::release()
{
	released = true;
	if (resuming == 0)
		script.reset();
}

void ScriptThread::run(int args)
{
	++resuming;
	// The script may call release() in here, but this object itself must survive the call, since
	// its members are read afterwards.
	script->Resume(args);
	--resuming;
	// With two nested resumes, the inner return leaves the count at 1 and the thread stays; the
	// outer return brings 0 and deletes it.
	if (released && resuming == 0)
		script.reset();
}
