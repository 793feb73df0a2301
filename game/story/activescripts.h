#pragma once

#include "base/str.h"
#include "game/levels/scriptquota.h"

#include <cstddef>
#include <list>
#include <memory>
#include <vector>

class ScriptThread;
struct lua_State;

// Script functions started on their own threads that nobody else owns: scripts started by
// other scripts ("activateScript", at once; "activateScriptMessage", at the next
// processActivateScriptMessage), by the click objects and by the horse dealer. Each thread is
// resumed once a frame while it is suspended in a yield and deleted by the first update that
// finds it finished (returned or failed).
//
// Threads live in a slot table: a new one takes the lowest free slot, else a new slot at the
// end; the table never shrinks. A script may start others from inside its own resume, so the
// table may grow during an update: walks use indices and re-read the size.
//
// Scripts keep at most kMaxScripts threads and queued names together (ScriptQuota): past it
// both script functions start and queue nothing. The game's own starts are not refused.
//
// One per session; main thread only.
class ActiveScripts {
public:
	static constexpr size_t kMaxScripts = 1000;

	ActiveScripts();
	// Drops every thread still held without resuming it again, and the pending names.
	~ActiveScripts();
	ActiveScripts(ActiveScripts const&) = delete;
	ActiveScripts& operator=(ActiveScripts const&) = delete;

	// Start the global function of that name at once (up to its first yield or its end),
	// with no arguments, a number and a string, or a number and two strings.
	void activateScript(str function);
	void activateScriptIntString(str function, int number, str text);
	void activateScriptIntStringString(str function, int number, str text1, str text2);
	// Starts the queued names in order, and names queued meanwhile in the same pass.
	void processActivateScriptMessage();
	// Resumes each running thread once, then deletes the ones that are no longer running.
	void update();
	// The lowest free slot, or the size of the table (a slot to append).
	size_t getNewID() const;

	// Slots in use and in all.
	size_t getThreadCount() const;
	size_t getSlotCount() const { return threads.size(); }
	// The thread in slot id; null for a free slot or an id past the end.
	ScriptThread* getThread(size_t id) const;
	size_t getPendingCount() const { return pending.size(); }

	// ---- script functions ----
	// activateScript(name), activateScriptMessage(name).
	int luaActivateScript(lua_State* L);
	int luaActivateScriptMessage(lua_State* L);

private:
	// Puts a started thread in the slot getNewID gives.
	void store(std::unique_ptr<ScriptThread> thread);

	std::vector<std::unique_ptr<ScriptThread>> threads;
	std::list<str> pending;
	ScriptQuota quota{"started and queued scripts", kMaxScripts};
};
