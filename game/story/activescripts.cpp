/*
 * Starts script functions on their own threads and keeps the threads in a table until they end.
 * The activate calls run a script to its first yield and then store it, update resumes and clears
 * the stored ones, and names queued by scripts wait for processActivateScriptMessage.
 */
#include "game/story/activescripts.h"

#include "game/levels/calltrace.h"

#include "game/story/scriptthread.h"

#include "script/luabind.h"

ActiveScripts::ActiveScripts() = default;

ActiveScripts::~ActiveScripts() = default;

void ActiveScripts::store(std::unique_ptr<ScriptThread> thread)
{
	// Kept even when it has finished or failed already: the next update removes it.
	size_t id = getNewID();
	// No free slot was found, so an empty one is appended for the assignment below.
	if (id == threads.size())
		threads.push_back(nullptr);
	threads[id] = std::move(thread);
}

void ActiveScripts::activateScript(str function)
{
	auto thread = std::make_unique<ScriptThread>();
	// The script runs before it has a slot. Scripts it starts meanwhile are stored first, and the
	// quota does not count it yet.
	thread->start(function);
	store(std::move(thread));
}

void ActiveScripts::activateScriptIntString(str function, int number, str text)
{
	auto thread = std::make_unique<ScriptThread>();
	thread->start(function, number, text);
	store(std::move(thread));
}

void ActiveScripts::activateScriptIntStringString(str function, int number, str text1,
	str text2)
{
	auto thread = std::make_unique<ScriptThread>();
	thread->start(function, number, text1, text2);
	store(std::move(thread));
}

void ActiveScripts::processActivateScriptMessage()
{
	while (!pending.empty()) {
		// Copied and popped before the start, as the script may add to the queue while it runs.
		str function = pending.front();
		pending.pop_front();
		activateScript(function);
	}
}

void ActiveScripts::update()
{
	CallTrace::note("ActiveScripts::update");
	// The threads are held by pointer: a start from inside a resume may grow the table
	// without moving the thread that is running.
	for (size_t i = 0; i < threads.size(); ++i) {
		ScriptThread* thread = threads[i].get();
		if (!thread)
			continue;
		thread->resume();
		// Looked up again by index because the resume may have reallocated the table. A thread
		// appended during this walk is still reached by it; one put in an earlier free slot waits
		// for the next update.
		if (threads[i] && !threads[i]->isRunning())
			threads[i].reset();
	}
}

size_t ActiveScripts::getNewID() const
{
	for (size_t i = 0; i < threads.size(); ++i) {
		if (!threads[i])
			return i;
	}
	return threads.size();
}

size_t ActiveScripts::getThreadCount() const
{
	size_t count = 0;
	for (auto const& thread : threads)
		count += thread ? 1 : 0;
	return count;
}

ScriptThread* ActiveScripts::getThread(size_t id) const
{
	return id < threads.size() ? threads[id].get() : nullptr;
}

int ActiveScripts::luaActivateScript(lua_State* L)
{
	// Running and queued scripts share one limit, so queueing names cannot get round it.
	if (quota.allows(L, "activateScript", getThreadCount() + pending.size()))
		activateScript(LuaBind::GetString(L, 1));
	return 0;
}

int ActiveScripts::luaActivateScriptMessage(lua_State* L)
{
	if (quota.allows(L, "activateScriptMessage", getThreadCount() + pending.size()))
		pending.push_back(LuaBind::GetString(L, 1));
	return 0;
}
