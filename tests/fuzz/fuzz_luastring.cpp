// Feeds arbitrary text to the script host's DoLuaString under the libraries the host opens,
// then resumes a coroutine the text may have started. The harness takes away what would
// touch files or the terminal, bounds the work of one input (an instruction budget checked
// by a count hook, a cap on one allocation, on the whole state and on the bytes allocated
// in all, since string building can cost far more than its instructions), and checks that
// the host's stack stays balanced.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <lua.hpp>

#include "script/script.h"
#include "base/debug.h"

namespace {

constexpr size_t kMaxBlock = 256u << 10;         // one allocation
// A window or story script holds a few megabytes at most; more only makes the sanitizers spend
// seconds copying strings, which the fuzzer would take for a hang.
constexpr int kMaxStateKb = 16 * 1024;            // the whole state
constexpr size_t kMaxAllocated = 32u << 20;       // bytes allocated in one input
constexpr int kHookEvery = 100;                   // instructions
constexpr int kMaxHookCalls = 20000;              // 2 million instructions per input

struct TBudget {
	lua_Alloc mAlloc;
	void* mData;
	int mHookCalls;
	size_t mAllocated;
};

TBudget gBudget;

void* CappedAlloc(void* data, void* block, size_t oldSize, size_t newSize)
{
	auto* budget = static_cast<TBudget*>(data);
	size_t old = block ? oldSize : 0;
	if (newSize > old) {
		if (newSize > kMaxBlock)
			return nullptr;
		budget->mAllocated += newSize;
	}
	return budget->mAlloc(budget->mData, block, oldSize, newSize);
}

void CountHook(lua_State* L, lua_Debug*)
{
	if (++gBudget.mHookCalls > kMaxHookCalls)
		luaL_error(L, "instruction budget used up");
	if (lua_gc(L, LUA_GCCOUNT, 0) > kMaxStateKb || gBudget.mAllocated > kMaxAllocated)
		luaL_error(L, "memory budget used up");
}

void Limit(lua_State* L)
{
	lua_sethook(L, CountHook, LUA_MASKCOUNT, kHookEvery);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	SetDbgSink([](char const*) {});
	TScript script(nullptr);
	lua_State* L = script.GetState();
	gBudget.mAlloc = lua_getallocf(L, &gBudget.mData);
	gBudget.mHookCalls = 0;
	gBudget.mAllocated = 0;
	lua_setallocf(L, CappedAlloc, &gBudget);
	// Threads made from now on inherit the hook; the state coroutine exists already.
	Limit(L);
	Limit(script.GetCoroutine());
	for (char const* name : {"dofile", "loadfile", "print"}) {
		lua_pushnil(L);
		lua_setglobal(L, name);
	}
	lua_getglobal(L, "string");
	lua_pushnil(L);
	lua_setfield(L, -2, "rep");
	lua_pop(L, 1);

	str text(reinterpret_cast<char const*>(data), uint32_t(size < 0xFFFFFFF0u ? size : 0xFFFFFFF0u));
	script.DoLuaString(text);
	script.DoLuaString(text, -1, 2);
	if (lua_gettop(L) != 2)
		std::abort();
	lua_settop(L, 0);
	for (int i = 0; i < 3 && script.CoroutineActive(); ++i) {
		Limit(script.GetCoroutine());
		script.Resume(0);
	}
	if (lua_gettop(L) != 0)
		std::abort();
	return 0;
}
