#include "script/script.h"

#include "files/file.h"
#include "script/luabind.h"
#include "script/luafunction.h"
#include "script/luatable.h"
#include "script/luathread.h"
#include "script/scriptcode.h"
#include "script/scriptlimits.h"
#include "base/activity.h"
#include "base/debug.h"

#include <lua.hpp>

#include <cstdlib>
#include <cstring>
#include <string>

str TScript::mLuaPath = "assets/?;?;../?;../../?";

namespace {

// Registry keys (light userdata of these addresses).
char kHostKey;     // the TScript that opened the state
char kSetUpKey;    // true once the libraries and host globals are installed

// The function a protected call of this thread runs, when the caller named it (see
// TScript::PushFunction); null otherwise. The error reporter puts it in its line.
thread_local str const* tCallName = nullptr;

// Names the function for the error reporter while a protected call runs; calls nest.
class TCallName {
public:
	explicit TCallName(str const* name) : mOuter(tCallName) { tCallName = name; }
	~TCallName() { tCallName = mOuter; }
	TCallName(TCallName const&) = delete;
	TCallName& operator=(TCallName const&) = delete;

private:
	str const* mOuter;
};

// The host's error reporter: one debug line per runtime error, naming the function when the
// caller named it. A call that fails the same way again (every frame) is not written again.
// Returning nothing makes the error value of the failed call nil.
int Alert(lua_State* L)
{
	// A script stopped by a limit is reported once, by the limits.
	TScriptLimits* limits = TScriptLimits::Get(L);
	if (limits && limits->Stopped())
		return 0;
	bool isText = false;
	str text = LuaBind::ToText(L, 1, &isText);
	if (!isText)
		text = str::getFormatted("(error object is a %s value)", luaL_typename(L, 1));
	if (tCallName && tCallName->length() > 0)
		WriteDbgErrorOnce("Lua error: %s: %s", tCallName->c_str(), text.c_str());
	else
		WriteDbgErrorOnce("Lua error: %s", text.c_str());
	return 0;
}

// The script-side debug channel is silent.
int DebugOut(lua_State*)
{
	return 0;
}

// Writes the first count values of the stack, all strings, as one line of print: tab between
// them. Kept apart from Print, whose calls may raise Lua errors, so that no C++ object is
// alive there.
void WritePrinted(lua_State* L, int count)
{
	std::string line;
	for (int i = 1; i <= count; ++i) {
		size_t length = 0;
		char const* text = lua_tolstring(L, i, &length);
		if (i > 1)
			line += '\t';
		line += DbgEscaped(text, length);
	}
	line += '\n';
	WritePrintedLine(line.data(), line.size());
}

// print(...): as the base library's, except that the control characters of the values are
// written out as the debug log writes them ("\n", "\x1b"), so that a script's text neither
// splits its line nor sends the terminal a command. The tabs and the line end are print's.
int Print(lua_State* L)
{
	int const count = lua_gettop(L);
	for (int i = 1; i <= count; ++i) {
		luaL_tolstring(L, i, nullptr);
		lua_replace(L, i);
	}
	WritePrinted(L, count);
	return 0;
}

// toparams(t): the list elements of the last argument as separate results.
int ParamsFromTable(lua_State* L)
{
	int top = lua_gettop(L);
	if (top == 0 || !lua_istable(L, top))
		return 0;
	lua_Unsigned count = lua_rawlen(L, top);
	if (count == 0 || count > 1000000 || !lua_checkstack(L, int(count)))
		return 0;
	for (lua_Unsigned i = 1; i <= count; ++i)
		lua_rawgeti(L, top, lua_Integer(i));
	return int(count);
}

// load(chunk [, name [, mode [, env]]]) with the mode forced to text: compiled chunks from
// scripts could break the interpreter's invariants.
int LoadText(lua_State* L)
{
	int args = lua_gettop(L);
	if (args < 3) {
		lua_settop(L, 3);
		args = 3;
	}
	lua_pushliteral(L, "t");
	lua_replace(L, 3);
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	lua_call(L, args, LUA_MULTRET);
	return lua_gettop(L);
}

// loadfile(name [, mode [, env]]): a file of the file layer, as text.
int LoadFileHost(lua_State* L)
{
	str name = LuaBind::GetString(L, 1);
	bool hasEnv = !lua_isnone(L, 3);
	if (TScript::LoadFile(L, name) != LUA_OK) {
		lua_pushnil(L);
		lua_insert(L, -2);
		return 2;
	}
	if (hasEnv) {
		lua_pushvalue(L, 3);
		if (!lua_setupvalue(L, -2, 1))
			lua_pop(L, 1);
	}
	return 1;
}

int DoFileContinue(lua_State* L, int, lua_KContext)
{
	return lua_gettop(L) - 1;
}

// dofile(name): runs a file of the file layer and returns its results. A missing or broken
// file raises the error in the caller, as the standard dofile does. The call may yield.
// Written as the library's functions are, with no C++ object in its frame, as it raises and
// calls Lua; the file is loaded by the host function loadfile (upvalue 1).
int DoFileHost(lua_State* L)
{
	lua_settop(L, 1);
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_pushvalue(L, 1);
	lua_call(L, 1, 2);
	if (lua_isnil(L, -2))
		return lua_error(L);
	lua_pop(L, 1);
	lua_callk(L, 0, LUA_MULTRET, 0, DoFileContinue);
	return DoFileContinue(L, 0, 0);
}

// Says once for each script that a table's finalizer is not run. Kept apart from
// SetMetatableHost, which may raise an error with no C++ object alive in its frame.
void TellFinalizerNotRun(lua_State* L)
{
	lua_Debug record;
	std::string chunk = "?";
	if (lua_getstack(L, 1, &record) && lua_getinfo(L, "S", &record))
		chunk = record.short_src;
	WriteDbgWarningOnce("Script %s: a finalizer (__gc) of a table is never run", chunk.c_str());
}

// setmetatable(t, mt) as the base library's (upvalue 1), except that a "__gc" field of mt
// does not make t a table with a finalizer. Lua runs finalizers with its hooks off, outside
// every instruction budget, when it collects and when the state closes: a finalizer that
// loops would freeze the game for good, at its end at the latest. (The scripts were written
// for a Lua without finalizers of tables.) mt keeps its field.
int SetMetatableHost(lua_State* L)
{
	luaL_checktype(L, 1, LUA_TTABLE);
	luaL_argexpected(L, lua_isnoneornil(L, 2) || lua_istable(L, 2), 2, "nil or table");
	lua_settop(L, 2);
	bool finalizer = false;
	if (lua_istable(L, 2)) {
		lua_pushliteral(L, "__gc");
		finalizer = lua_rawget(L, 2) != LUA_TNIL;
		if (finalizer) {
			lua_pushliteral(L, "__gc");
			lua_pushnil(L);
			lua_rawset(L, 2);
		}
	} else {
		lua_pushnil(L);
	}
	// Stack: t, mt, the finalizer (or nil).
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_pushvalue(L, 1);
	lua_pushvalue(L, 2);
	int const status = lua_pcall(L, 2, 1, 0);
	if (finalizer) {
		lua_pushliteral(L, "__gc");
		lua_pushvalue(L, 3);
		lua_rawset(L, 2);
		if (status == LUA_OK)
			TellFinalizerNotRun(L);
	}
	if (status != LUA_OK)
		return lua_error(L);
	return 1;
}

// A coroutine that a stop of the script host ended (its status is a memory error: the stop is
// raised as one, TScriptLimits) died inside the host's hook, where hooks are off, and stays
// so: closing it would run its pending "__close" handlers there, outside every budget. It is
// left as it is, unclosed, like the rest of the script that was stopped (a memory error that
// did not come from a stop passed the state's ceiling, which is a stop as well).
bool EndedByStop(lua_State* thread)
{
	return thread && lua_status(thread) == LUA_ERRMEM;
}

// coroutine.close(co) as the library's (upvalue 1), except for a coroutine ended by a stop,
// which is not closed: false and the memory error's message, as the library's would answer.
int CloseCoroutine(lua_State* L)
{
	if (EndedByStop(lua_tothread(L, 1))) {
		lua_pushboolean(L, 0);
		lua_pushliteral(L, "not enough memory");
		return 2;
	}
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
	return lua_gettop(L);
}

// coroutine.resume(co, ...) as the library's (upvalue 1), except that the mark of host code
// (TScriptLimits) is given back as it was: a host function that yields (the window script's
// wait) leaves its frame without giving back its own.
int ResumeCoroutine(lua_State* L)
{
	TScriptLimits* const limits = TScriptLimits::Of(L);
	bool const enforced = limits && limits->CeilingEnforced();
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 1);
	lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
	if (limits)
		limits->EnforceCeiling(enforced);
	return lua_gettop(L);
}

// The function coroutine.wrap makes: resumes the coroutine (upvalue 1) through the host's
// coroutine.resume (upvalue 2) and gives its results, or raises its error after closing it,
// as the library's does, but closes no coroutine that a stop ended.
int ResumeWrapped(lua_State* L)
{
	lua_State* co = lua_tothread(L, lua_upvalueindex(1));
	int const args = lua_gettop(L);
	lua_checkstack(L, 2);
	lua_pushvalue(L, lua_upvalueindex(2));
	lua_insert(L, 1);
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_insert(L, 2);
	lua_call(L, args + 1, LUA_MULTRET);
	if (lua_toboolean(L, 1))
		return lua_gettop(L) - 1;
	int status = lua_status(co);
	if (status != LUA_OK && status != LUA_YIELD && !EndedByStop(co)) {
		// Its to-be-closed variables; an error of theirs takes the place of the first.
		status = lua_resetthread(co);
		lua_xmove(co, L, 1);
	}
	if (status != LUA_ERRMEM && lua_type(L, -1) == LUA_TSTRING) {
		luaL_where(L, 1);
		lua_insert(L, -2);
		lua_concat(L, 2);
	}
	return lua_error(L);
}

// coroutine.wrap(f): a coroutine of f and the function that resumes it (the host's
// coroutine.resume is upvalue 1).
int WrapCoroutine(lua_State* L)
{
	luaL_checktype(L, 1, LUA_TFUNCTION);
	lua_State* co = lua_newthread(L);
	lua_pushvalue(L, 1);
	lua_xmove(L, co, 1);
	lua_pushvalue(L, lua_upvalueindex(1));
	lua_pushcclosure(L, ResumeWrapped, 2);
	return 1;
}

// The dump functions. Numbers are written as "%.14g"; tables deeper than indent 10 are not
// opened, which also ends cycles.
char const kDumpTableSource[] = R"lua(
local function text(v)
  if type(v) == "number" then return string.format("%.14g", v) end
  return tostring(v)
end
function _Internal_DumpEntry(key, value, indent)
  local pad = string.rep(" ", indent)
  if type(value) == "table" then
    return pad .. text(key) .. " -> {\n" .. _Internal_DumpTable(value, indent + 2) .. pad .. "}\n"
  end
  return pad .. text(key) .. " -> " .. text(value) .. "\n"
end
function _Internal_DumpTable(t, indent)
  if indent > 10 then return string.rep(" ", indent) .. "...\n" end
  local parts = {}
  for k, v in pairs(t) do parts[#parts + 1] = _Internal_DumpEntry(k, v, indent) end
  return table.concat(parts)
end
function DumpTable(t)
  DebugOut("Dump Table: \n" .. _Internal_DumpTable(t, 2))
end
)lua";

// GetClosure(f, ...): a function of no arguments calling f with the first six arguments. The
// text gives the function, which the host sets raw: no metamethod of the globals runs.
char const kGetClosureSource[] =
    "return function(f, a1, a2, a3, a4, a5, a6) "
    "return function() return f(a1, a2, a3, a4, a5, a6) end end";

// The chunk the function at index was defined in, as Lua shortens it for messages, and the
// words that name the function for the close watch (TActivity): its name when the caller
// gave one, else what it is in its chunk.
std::string ChunkOf(lua_State* L, int index, str const& name = str(), std::string* words = nullptr)
{
	lua_Debug record;
	lua_checkstack(L, 1);
	lua_pushvalue(L, index);
	if (!lua_getinfo(L, ">S", &record)) {
		if (words)
			*words = "a script";
		return "?";
	}
	if (words) {
		*words = std::string("script ") + record.short_src;
		if (name.length() > 0)
			*words += std::string(", function ") + name.c_str();
		else if (std::strcmp(record.what, "main") == 0)
			*words += ", its main chunk";
		else
			*words += ", the function of line " + std::to_string(record.linedefined);
	}
	return record.short_src;
}

// The chunk of the innermost Lua function on a thread that failed in a resume (its stack is
// left as it was).
std::string ChunkOnThread(lua_State* thread)
{
	lua_Debug record;
	for (int level = 0; lua_getstack(thread, level, &record); ++level) {
		if (lua_getinfo(thread, "S", &record) && record.what[0] != 'C')
			return record.short_src;
	}
	return "?";
}

// The line of a failed resume (word: "ERROR" or "error"), naming the function the caller
// started or else the script the error came from, unless the message names it already ("?":
// nothing to name). Once: a function started again every frame fails the same way each time.
void WriteResumeError(char const* word, str const& function, lua_State* thread, str const& message)
{
	str what = function;
	if (what.length() == 0 && thread) {
		what = ChunkOnThread(thread).c_str();
		if (message.find(what) == 0)
			what = str();
	}
	if (what.length() > 0 && what != str("?"))
		WriteDbgErrorOnce("lua_resume %s: %s: %s", word, what.c_str(), message.c_str());
	else
		WriteDbgErrorOnce("lua_resume %s: %s", word, message.c_str());
}

// Runs a built-in text, leaving results values; its errors go to the debug log, and leave
// nils. Host code: what the host's own text makes is not refused.
void RunBuiltIn(lua_State* L, char const* source, size_t size, char const* name, int results = 0)
{
	TScriptLimits::TRun run(TScriptLimits::Get(L));
	lua_checkstack(L, results + 1);
	if (luaL_loadbufferx(L, source, size, name, "t") != LUA_OK ||
	    lua_pcall(L, 0, results, 0) != LUA_OK) {
		WriteDbgError("Lua error: %s", LuaBind::ToText(L, -1).c_str());
		lua_pop(L, 1);
		for (int i = 0; i < results; ++i)
			lua_pushnil(L);
	}
}

} // namespace

// ---- state set-up ----

TScript::TStateOwner::~TStateOwner()
{
	lua_close(mState);
	// The limits go after the state: closing it frees through their allocator.
	mLimits.reset();
}

TScript::TScript(lua_State* state) : mLuaState(state)
{
	Pause();
	if (!mLuaState) {
		auto limits = std::make_unique<TScriptLimits>();
		mLuaState = limits->NewState();
		if (!mLuaState) {
			WriteDbgError("TScript: cannot open a Lua state");
			std::abort();
		}
		mOwner = std::make_shared<TStateOwner>(mLuaState);
		mOwner->mLimits = std::move(limits);
		LuaInit();
		lua_pushlightuserdata(mLuaState, this);
		LuaBind::SetGlobal(mLuaState, "_SCRIPT");
		lua_pushlightuserdata(mLuaState, this);
		lua_rawsetp(mLuaState, LUA_REGISTRYINDEX, &kHostKey);
	} else {
		lua_checkstack(mLuaState, 2);
		lua_rawgetp(mLuaState, LUA_REGISTRYINDEX, &kSetUpKey);
		bool setUp = lua_toboolean(mLuaState, -1);
		lua_pop(mLuaState, 1);
		// A thread of a state that is set up shares its libraries and globals; reopening
		// the libraries would undo the host's replacements of the file functions.
		if (!setUp) {
			mOwner = std::make_shared<TStateOwner>(mLuaState);
			mOwner->mLimits = std::make_unique<TScriptLimits>();
			mOwner->mLimits->Attach(mLuaState);
			LuaInit();
		}
	}
	mLimits = TScriptLimits::Get(mLuaState);
	NewCoroutine();
}

TScript::~TScript()
{
	mDeferredTables.clear();

	lua_State* L = mLuaState;
	lua_checkstack(L, 1);
	if (mThread) {
		TScript* host = GetHost(L);
		if (host && host != this)
			host->FlushDeferred();
		mThread.reset();
	}
	lua_pushnil(L);
	lua_rawsetp(L, LUA_REGISTRYINDEX, &mCoroutine);
	if (GetHost(L) == this) {
		// Thread scripts may keep the state open; they must not find this script again.
		lua_pushnil(L);
		lua_rawsetp(L, LUA_REGISTRYINDEX, &kHostKey);
		lua_pushnil(L);
		LuaBind::SetGlobal(L, "_SCRIPT");
	}
	mOwner.reset();
}

void TScript::LuaInit()
{
	lua_State* L = mLuaState;
	lua_checkstack(L, 4);
	luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
	luaL_requiref(L, LUA_COLIBNAME, luaopen_coroutine, 1);
	luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
	luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
	luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
	lua_pop(L, 5);

	// load, dofile, setmetatable, print and the coroutine functions wrap the library's and
	// are written as the library's are (luabind.h): pushed plain. loadfile is host code.
	LuaBind::GetGlobal(L, "load");
	lua_pushcclosure(L, LoadText, 1);
	LuaBind::SetGlobal(L, "load");
	LuaBind::PushFunction(L, LoadFileHost);
	lua_pushvalue(L, -1);
	LuaBind::SetGlobal(L, "loadfile");
	lua_pushcclosure(L, DoFileHost, 1);
	LuaBind::SetGlobal(L, "dofile");
	LuaBind::GetGlobal(L, "setmetatable");
	lua_pushcclosure(L, SetMetatableHost, 1);
	LuaBind::SetGlobal(L, "setmetatable");
	// The library's close and wrap would close a coroutine that a stop ended.
	LuaBind::GetGlobal(L, LUA_COLIBNAME);
	lua_getfield(L, -1, "close");
	lua_pushcclosure(L, CloseCoroutine, 1);
	lua_setfield(L, -2, "close");
	lua_getfield(L, -1, "resume");
	lua_pushcclosure(L, ResumeCoroutine, 1);
	lua_pushvalue(L, -1);
	lua_setfield(L, -3, "resume");
	lua_pushcclosure(L, WrapCoroutine, 1);
	lua_setfield(L, -2, "wrap");
	lua_pop(L, 1);
	lua_pushcfunction(L, Print);
	LuaBind::SetGlobal(L, "print");

	LuaBind::SetGlobalFunction(L, "_ALERT", Alert);
	LuaBind::SetGlobalFunction(L, "DebugOut", DebugOut);
	LuaBind::SetGlobalFunction(L, "toparams", ParamsFromTable);
	RunBuiltIn(L, kDumpTableSource, sizeof kDumpTableSource - 1, "=DumpTable");

	lua_pushboolean(L, 1);
	lua_rawsetp(L, LUA_REGISTRYINDEX, &kSetUpKey);
}

TScript* TScript::GetHost(lua_State* L)
{
	lua_checkstack(L, 1);
	lua_rawgetp(L, LUA_REGISTRYINDEX, &kHostKey);
	auto* host = static_cast<TScript*>(lua_touserdata(L, -1));
	lua_pop(L, 1);
	return host;
}

lua_State* TScript::GetCoroutine() const
{
	return mCoroutine;
}

void TScript::NewCoroutine()
{
	lua_checkstack(mLuaState, 1);
	mCoroutine = lua_newthread(mLuaState);
	lua_rawsetp(mLuaState, LUA_REGISTRYINDEX, &mCoroutine);
	if (mLimits)
		TScriptLimits::Watch(mCoroutine);
}

bool TScript::ScriptStopped() const
{
	return mLimits && mLimits->Stopped();
}

bool TScript::CoroutineActive(int32_t) const
{
	return lua_status(mCoroutine) == LUA_YIELD;
}

bool TScript::CoroutineIdle() const
{
	lua_Debug record;
	return lua_status(mCoroutine) == LUA_OK && lua_gettop(mCoroutine) == 0 &&
	       lua_getstack(mCoroutine, 0, &record) == 0;
}

// ---- deferred handles ----

int32_t* TScript::DepthCounter()
{
	TScript* host = GetHost(mLuaState);
	return host ? &host->mCallDepth : &mCallDepth;
}

TScript::TCallGuard::TCallGuard(TScript* script) : mDepth(script->DepthCounter())
{
	++*mDepth;
}

TScript::TCallGuard::~TCallGuard()
{
	--*mDepth;
}

void TScript::FlushDeferred()
{
	if (*DepthCounter() > 0)
		return;
	// Taken out first, so that the table is empty while the handles go.
	std::vector<std::unique_ptr<TLuaTable>> doomed;
	doomed.swap(mDeferredTables);
}

void TScript::DeferDeleteTable(std::unique_ptr<TLuaTable> table)
{
	if (table)
		mDeferredTables.push_back(std::move(table));
}

// ---- calls ----

void TScript::PushAlert(lua_State* L)
{
	lua_checkstack(L, 2);
	LuaBind::GetGlobal(L, "_ALERT");
	if (!lua_isfunction(L, -1)) {
		lua_pop(L, 1);
		LuaBind::PushFunction(L, Alert);
	}
}

int32_t TScript::CallProtected(int32_t args, int32_t results)
{
	lua_State* L = mLuaState;
	TScriptLimits::TRun run(mLimits);
	str const name = std::move(mCallName);
	mCallName = str();
	TCallName named(&name);
	int handler = lua_gettop(L) - args;
	std::string words;
	std::string chunk = ChunkOf(L, handler, name, &words);
	TActivity running(words.c_str());
	PushAlert(L);
	lua_insert(L, handler);
	int status;
	{
		TScriptLimits::TLuaCode lua(mLimits);
		status = lua_pcall(L, args, results, handler);
	}
	lua_remove(L, handler);
	if (status != LUA_OK && mLimits)
		mLimits->NoteFailure(status, chunk.c_str());
	if (status != LUA_OK && results >= 2 && !ScriptStopped())
		WriteDbgError("TScript::RunFunction failure. Too many return results? (%d, FAILURE CODE %d)",
		         int(results), status);
	return status;
}

void TScript::StartCoroutine()
{
	lua_State* L = mLuaState;
	if (GetTimeUntilReady() == -1)
		SetDelay(0, true, true, false);
	if (!CoroutineIdle()) {
		WriteDbgError("lua_resume error: %s", "the state coroutine is already running");
		return;
	}
	TScriptLimits::TRun run(mLimits);
	std::string words;
	ChunkOf(L, -1, str(), &words);
	TActivity running(words.c_str());
	lua_pushvalue(L, -1);
	lua_xmove(L, mCoroutine, 1);
	int results = 0;
	int status;
	{
		TScriptLimits::TLuaCode lua(mLimits);
		status = lua_resume(mCoroutine, L, 0, &results);
	}
	if (status == LUA_OK || status == LUA_YIELD) {
		lua_pop(mCoroutine, results);
		return;
	}
	if (mLimits)
		mLimits->NoteFailure(status, ChunkOnThread(mCoroutine).c_str());
	if (!ScriptStopped())
		WriteResumeError("error", str(), mCoroutine, LuaBind::ToText(mCoroutine, -1));
	NewCoroutine();
}

int32_t TScript::RunFunction(int32_t args, int32_t results)
{
	lua_State* L = mLuaState;
	FlushDeferred();
	TCallGuard guard(this);
	TScriptLimits::TRun run(mLimits);

	if (!CoroutineActive() || results > 1) {
		int32_t status = CallProtected(args, results);
		if (status != LUA_OK)
			return status;
		if (CoroutineActive())
			return 0;
		if (results == 1 && lua_isfunction(L, -1))
			StartCoroutine();
		return 0;
	}

	// The coroutine is suspended: wrap the call in a closure of no arguments and offer it
	// to the waiting coroutine.
	lua_checkstack(L, 4);
	int handler = lua_gettop(L) - args;
	std::string const chunk = ChunkOf(L, handler);
	PushAlert(L);
	lua_insert(L, handler);
	if (LuaBind::GetGlobal(L, "GetClosure") == LUA_TNIL) {
		lua_pop(L, 1);
		RunBuiltIn(L, kGetClosureSource, sizeof kGetClosureSource - 1, "=GetClosure", 1);
		lua_pushvalue(L, -1);
		LuaBind::SetGlobal(L, "GetClosure");
	}
	lua_insert(L, handler + 1);
	int status;
	{
		TScriptLimits::TLuaCode lua(mLimits);
		status = lua_pcall(L, args + 1, 1, handler);
	}
	lua_remove(L, handler);
	if (status != LUA_OK) {
		if (mLimits)
			mLimits->NoteFailure(status, chunk.c_str());
		return status;
	}

	TLuaFunction closure(L);
	closure.Push(L);
	if (InjectFunction()) {
		// The caller counts on its results being there.
		for (int32_t i = 0; i < results; ++i)
			lua_pushnil(L);
		return 0;
	}
	closure.Push(L);
	return CallProtected(0, results);
}

bool TScript::InjectFunction()
{
	lua_pop(mLuaState, 1);
	return false;
}

int32_t TScript::Resume(int32_t args)
{
	lua_State* L = mLuaState;
	FlushDeferred();
	// A coroutine that has not started (or has ended) starts the value below the arguments;
	// one that is not a function fails in the resume like any other error.
	bool start = !CoroutineActive() && CoroutineIdle() && lua_gettop(L) > args;
	if (!CoroutineActive() && !start) {
		WriteResumeError("ERROR", mRunName, nullptr, "cannot resume non-suspended coroutine");
		lua_pop(L, args);
		return LUA_ERRRUN;
	}
	TCallGuard guard(this);
	TScriptLimits::TRun run(mLimits);
	if (start) {
		mRunName = std::move(mCallName);
		mCallName = str();
	}
	std::string words;
	if (start)
		ChunkOf(L, -1 - args, mRunName, &words);
	else
		words = "script " + ChunkOnThread(mCoroutine) +
			(mRunName.length() > 0 ? std::string(", function ") + mRunName.c_str() : std::string());
	TActivity running(words.c_str());
	lua_xmove(L, mCoroutine, start ? args + 1 : args);
	int results = 0;
	int status;
	{
		TScriptLimits::TLuaCode lua(mLimits);
		status = lua_resume(mCoroutine, L, args, &results);
	}
	if (status == LUA_OK || status == LUA_YIELD) {
		lua_pop(mCoroutine, results);
		return 0;
	}
	if (mLimits)
		mLimits->NoteFailure(status, ChunkOnThread(mCoroutine).c_str());
	if (!ScriptStopped()) {
		WriteResumeError("ERROR", mRunName, mCoroutine, LuaBind::ToText(mCoroutine, -1));
	}
	NewCoroutine();
	return status;
}

void TScript::PushFunction(str name)
{
	LuaBind::GetGlobal(mLuaState, name.c_str());
	mCallName = std::move(name);
}

bool TScript::Animate()
{
	// A coroutine that finished without yielding leaves nothing to resume: pause quietly.
	if (CoroutineActive() && Resume(0) != 0)
		Pause();
	if (!CoroutineActive())
		Pause();
	return true;
}

// ---- files and text ----

int TScript::LoadFile(lua_State* L, str file)
{
	lua_checkstack(L, 2);
	TFileHandle handle = file.length() ? qm_open(file.c_str(), kFileRead) : nullptr;
	if (!handle) {
		lua_pushfstring(L, "cannot open %s", file.c_str());
		return LUA_ERRFILE;
	}
	std::string text;
	char buffer[4096];
	size_t got;
	while ((got = qm_read(handle.get(), buffer, sizeof buffer)) > 0) {
		text.append(buffer, got);
		if (text.size() > kMaxScriptSize) {
			lua_pushfstring(L, "cannot read %s: file too large", file.c_str());
			return LUA_ERRFILE;
		}
	}

	size_t start = 0;
	if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
		start = 3;
	// A first line starting with '#' (a shell line) is skipped; its line end is kept so
	// that line numbers stay right.
	if (start < text.size() && text[start] == '#') {
		size_t end = text.find('\n', start);
		start = end == std::string::npos ? text.size() : end;
	}
	str name = "@" + file;
	return luaL_loadbufferx(L, text.data() + start, text.size() - start, name.c_str(), "t");
}

bool TScript::RunScript(str file)
{
	lua_State* L = mLuaState;
	int top = lua_gettop(L);
	if (file.length() == 0 || !TFile::Exists(file))
		return false;

	str error;
	std::shared_ptr<TScriptCode> code = TScriptCode::Get(file, mLuaPath, &error);
	bool result = false;
	int loaded = LUA_OK;
	lua_checkstack(L, 3);
	if (code) {
		loaded = luaL_loadbufferx(L, code->GetCode(), code->GetSize(), file.c_str(), "b");
		if (loaded == LUA_OK) {
			int32_t status = RunFunction(0, 1);
			if (status == 0)
				result = true;
			else if (!ScriptStopped())
				WriteDbgError("Failed to run script %s: %d", file.c_str(), int(status));
		}
	}
	if (!code || loaded != LUA_OK) {
		bool loaderMessage = code && error.length() == 0;
		// A script's own "_ALERT" runs within a budget as in every other call.
		TScriptLimits::TRun run(mLimits);
		PushAlert(L);
		if (loaderMessage)
			lua_insert(L, -2);
		else
			lua_pushstring(L, error.c_str());
		TScriptLimits::TLuaCode lua(mLimits);
		lua_pcall(L, 1, 0, 0);
	}
	lua_settop(L, top);
	return result;
}

void TScript::DoLuaString(str text, int32_t length, int32_t results)
{
	lua_State* L = mLuaState;
	SetGlobalString("LUA_PATH", mLuaPath);
	uint32_t size = text.length();
	if (length >= 0 && uint32_t(length) < size)
		size = uint32_t(length);
	int top = lua_gettop(L);
	lua_checkstack(L, 4 + (results > 0 ? results : 0));

	char const* word;
	if (luaL_loadbufferx(L, text.c_str(), size, text.c_str(), "t") == LUA_OK) {
		if (RunFunction(0, results > 0 ? results : 1) == LUA_OK) {
			if (results == 0)
				lua_pop(L, 1);
			return;
		}
		word = "running";
	} else {
		word = "parsing";
	}

	if (lua_isstring(L, -1) && !ScriptStopped()) {
		str message = str::getFormatted("Lua Error: %s\n\twhen %s", LuaBind::ToText(L, -1).c_str(), word);
		WriteDbgError("DoLuaString %s %s", message.c_str(), text.c_str());
		LuaBind::GetGlobal(L, "LuaErrorMessage");
		if (!lua_isnil(L, -1)) {
			lua_pushstring(L, message.c_str());
			CallProtected(1, 0);
		} else {
			lua_pop(L, 1);
		}
	}
	// The caller finds the results it asked for, as nils.
	lua_settop(L, top);
	for (int32_t i = 0; i < results; ++i)
		lua_pushnil(L);
}

// ---- threads and globals ----

std::unique_ptr<TScript> TScript::NewThread()
{
	auto thread = std::make_unique<TLuaThread>(mLuaState);
	auto script = std::make_unique<TScript>(thread->GetThreadState());
	script->mThread = std::move(thread);
	script->mOwner = mOwner;
	return script;
}

void TScript::SetGlobalString(str name, str value)
{
	lua_checkstack(mLuaState, 1);
	lua_pushstring(mLuaState, value.c_str());
	LuaBind::SetGlobal(mLuaState, name.c_str());
}

str TScript::PopString()
{
	str value = LuaBind::ToText(mLuaState, -1);
	lua_pop(mLuaState, 1);
	return value;
}
