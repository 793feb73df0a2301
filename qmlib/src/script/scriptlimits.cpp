#include "script/scriptlimits.h"

#include "app/platform.h"
#include "base/activity.h"
#include "base/closerequest.h"
#include "base/debug.h"

#include <lua.hpp>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

// Registry key (light userdata of this address): the state's limits.
char kLimitsKey;

// A limit's setting, held to [low, high]. A value that is no whole number above 0 gives the
// default, one past the range its nearest end; either is told once (the settings are read
// again at every run), naming the settings file they come from.
uint64_t ReadSetting(char const* key, uint64_t fallback, uint64_t low, uint64_t high)
{
	str text = TPlatform::GetConfig(key, str());
	char const* begin = text.c_str();
	char const* end = begin + text.length();
	auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
	while (begin < end && space(*begin))
		++begin;
	while (end > begin && space(end[-1]))
		--end;
	if (begin == end)
		return fallback;
	std::string const shown(begin, size_t(end - begin));
	uint64_t value = 0;
	auto [rest, error] = std::from_chars(begin, end, value);
	if (error != std::errc() || rest != end || value == 0) {
		WriteDbgWarningOnce("Setting %s \"%s\" (%s) is no whole number above 0; the default %llu "
			"is used", key, shown.c_str(), TPlatform::kSettingsFile,
			static_cast<unsigned long long>(fallback));
		return fallback;
	}
	uint64_t const used = value < low ? low : value > high ? high : value;
	if (used != value)
		WriteDbgWarningOnce("Setting %s %s (%s) is outside %llu to %llu; %llu is used", key,
			shown.c_str(), TPlatform::kSettingsFile, static_cast<unsigned long long>(low),
			static_cast<unsigned long long>(high), static_cast<unsigned long long>(used));
	return used;
}

// Lua's panic: an error outside any protected call (only a host bug or a machine out of
// memory can cause one: the ceiling is never enforced there). The process ends when this
// returns.
int Panic(lua_State* L)
{
	char const* message = lua_tostring(L, -1);
	WriteDbgError("Lua panic: %s", message ? message : "(error object is not a string)");
	return 0;
}

// Scripts' warnings are not shown.
void IgnoreWarning(void*, char const*, int) {}

// The hook is called every kHookInterval instructions and at every call.
constexpr int kHookMask = LUA_MASKCOUNT | LUA_MASKCALL;

// The script a thread runs: the chunk of its innermost Lua function (the hook may look during
// a call of a C function).
std::string RunningScript(lua_State* thread)
{
	lua_Debug record;
	for (int level = 0; lua_getstack(thread, level, &record); ++level)
		if (lua_getinfo(thread, "S", &record) && record.what[0] != 'C')
			return record.short_src;
	return "?";
}

// The close request whose stop has been told (when it came; 0: none): the runs stopped after
// the first while it waits only make way for the close, and are not told again.
uint64_t gCloseTold = 0;

} // namespace

TScriptLimits::TScriptLimits()
{
	ReadSettings();
}

void TScriptLimits::ReadSettings()
{
	mInstructionBudget = ReadSetting(kInstructionBudgetKey, kDefaultInstructionBudget,
		kMinInstructionBudget, kMaxInstructionBudget);
	mMemoryLimit = ReadSetting(kMemoryLimitKey, kDefaultMemoryLimit, kMinMemoryLimit,
		kMaxMemoryLimit);
}

lua_State* TScriptLimits::NewState()
{
	lua_State* L = lua_newstate(Allocate, this);
	if (!L)
		return nullptr;
	lua_atpanic(L, Panic);
	lua_setwarnf(L, IgnoreWarning, nullptr);
	lua_pushlightuserdata(L, this);
	lua_rawsetp(L, LUA_REGISTRYINDEX, &kLimitsKey);
	Watch(L);
	return L;
}

void TScriptLimits::Attach(lua_State* L)
{
	mBaseAlloc = lua_getallocf(L, &mBaseData);
	mUsed = uint64_t(lua_gc(L, LUA_GCCOUNT, 0)) * 1024u + uint64_t(lua_gc(L, LUA_GCCOUNTB, 0));
	lua_setallocf(L, Allocate, this);
	lua_checkstack(L, 1);
	lua_pushlightuserdata(L, this);
	lua_rawsetp(L, LUA_REGISTRYINDEX, &kLimitsKey);
	Watch(L);
}

void TScriptLimits::Watch(lua_State* thread)
{
	if (!lua_gethook(thread))
		lua_sethook(thread, Hook, kHookMask, kHookInterval);
}

TScriptLimits* TScriptLimits::Of(lua_State* L)
{
	void* data = nullptr;
	return lua_getallocf(L, &data) == Allocate ? static_cast<TScriptLimits*>(data) : nullptr;
}

TScriptLimits* TScriptLimits::Get(lua_State* L)
{
	lua_checkstack(L, 1);
	lua_rawgetp(L, LUA_REGISTRYINDEX, &kLimitsKey);
	auto* limits = static_cast<TScriptLimits*>(lua_touserdata(L, -1));
	lua_pop(L, 1);
	return limits;
}

// ---- memory ----

void* TScriptLimits::Allocate(void* data, void* block, size_t oldSize, size_t newSize)
{
	auto* self = static_cast<TScriptLimits*>(data);
	// Lua passes a type tag as the old size of a new block.
	uint64_t old = block ? oldSize : 0;
	// Only inside the host's protected calls, out of every host function, is a memory error
	// caught where no C++ frame is skipped; elsewhere what is given counts all the same, so
	// that a state left over its ceiling fails at its script's next growth.
	if (newSize > old && self->mEnforced) {
		uint64_t growth = newSize - old;
		if (self->mUsed > self->mMemoryLimit || growth > self->mMemoryLimit - self->mUsed) {
			self->mRefused = true;
			return nullptr;
		}
	}
	void* result;
	if (self->mBaseAlloc) {
		result = self->mBaseAlloc(self->mBaseData, block, oldSize, newSize);
	} else if (newSize == 0) {
		std::free(block);
		result = nullptr;
	} else {
		result = std::realloc(block, newSize);
	}
	// Freeing and shrinking never fail; a failed growth leaves the block as it was.
	if (result || newSize == 0) {
		self->mUsed -= old < self->mUsed ? old : self->mUsed;
		self->mUsed += newSize;
	}
	return result;
}

// ---- instructions ----

void TScriptLimits::Hook(lua_State* L, lua_Debug* record)
{
	// A call is a look only while a close request waits, and costs an atomic load otherwise.
	uint64_t request = 0;
	uint64_t waited = 0;
	bool const closing = TCloseRequest::Waiting(&request, &waited);
	bool const counted = record->event == LUA_HOOKCOUNT;
	if (!counted && !closing)
		return;
	TScriptLimits* self = Get(L);
	if (!self)
		return;
	int count = lua_gethookcount(L);
	if (self->mDepth > 0 && self->mStop == EStop::kNone) {
		if (counted)
			self->mSpent += uint64_t(count);
		if (self->mSpent > self->mInstructionBudget) {
			self->Stop(EStop::kInstructions, RunningScript(L).c_str());
		} else if (closing && waited >= TCloseRequest::kScriptGraceMs) {
			self->mCloseRequest = request;
			self->Stop(EStop::kClose, RunningScript(L).c_str());
		} else {
			// Lua within its budget: the program will come back from this run, and acts on
			// a close then (the close watch waits for it).
			TActivity::StillWorking();
		}
	}
	bool stopping = self->mDepth > 0 && self->mStop != EStop::kNone;
	// A stopped run is ended at its next instruction wherever it is, so that a protected
	// call in the script cannot catch the stop and loop on. A thread left looking at every
	// instruction goes back to the usual interval at its next look.
	int wanted = stopping ? 1 : kHookInterval;
	if (count != wanted || lua_gethookmask(L) != kHookMask)
		lua_sethook(L, Hook, kHookMask, wanted);
	if (stopping)
		self->RaiseStop(L);
}

void TScriptLimits::StopOnReturn(lua_State* thread)
{
	if (mDepth > 0 && mStop != EStop::kNone)
		lua_sethook(thread, Hook, kHookMask, 1);
}

void TScriptLimits::RaiseStop(lua_State* L)
{
	// Lua calls the message handler of a protected call (xpcall's, a script's "_ALERT") where
	// an error is raised: here, inside the hook, where hooks are off, so that a handler that
	// looped would never be stopped. Lua hands no memory error to a handler: the stop is
	// raised as one, by asking for a block above the ceiling, which the allocator refuses
	// during a run (after one collection of the garbage, as Lua makes before any memory error).
	// A size past what Lua can ask for at all would raise an ordinary error instead. The
	// refusal holds whatever mark is in force where the hook looks (the hook runs before a
	// function's body, in Lua's frames); the longjmp lands in Lua code, or at a protected call
	// of the host, which gives back its own mark.
	mEnforced = true;
	lua_newuserdatauv(L, size_t(mMemoryLimit) + 1, 0);
}

// ---- runs ----

TScriptLimits::TRun::TRun(TScriptLimits* limits) : mLimits(limits)
{
	if (mLimits)
		mLimits->Begin();
}

TScriptLimits::TRun::~TRun()
{
	if (mLimits)
		mLimits->End();
}

void TScriptLimits::Begin()
{
	if (mDepth++ > 0)
		return;
	if (TCloseRequest::Time() == 0)
		gCloseTold = 0;
	ReadSettings();
	mSpent = 0;
	mStop = EStop::kNone;
	mReported = false;
	mRefused = false;
	mStopName.clear();
	mCloseRequest = 0;
}

void TScriptLimits::End()
{
	if (--mDepth > 0 || mStop == EStop::kNone || mReported)
		return;
	mReported = true;
	if (mStop == EStop::kInstructions)
		WriteDbgError("Script %s stopped: it ran more than %llu instructions in one call or resume "
		              "(setting \"%s\")",
		              mStopName.c_str(), static_cast<unsigned long long>(mInstructionBudget),
		              kInstructionBudgetKey);
	else if (mStop == EStop::kMemory)
		WriteDbgError("Script %s stopped: it needed more than %llu bytes of memory (setting \"%s\")",
		              mStopName.c_str(), static_cast<unsigned long long>(mMemoryLimit), kMemoryLimitKey);
	else if (gCloseTold != mCloseRequest) {
		gCloseTold = mCloseRequest;
		WriteDbgError("Script %s stopped: it was still running %llu seconds after the program "
		              "was asked to close",
		              mStopName.c_str(),
		              static_cast<unsigned long long>(TCloseRequest::kScriptGraceMs / 1000));
	}
}

void TScriptLimits::Stop(EStop stop, char const* scriptName)
{
	if (mStop != EStop::kNone)
		return;
	mStop = stop;
	mStopName = scriptName && *scriptName ? scriptName : "?";
}

void TScriptLimits::NoteFailure(int status, char const* scriptName)
{
	if (status == LUA_ERRMEM && mRefused && mDepth > 0)
		Stop(EStop::kMemory, scriptName);
}
