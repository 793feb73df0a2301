#pragma once

#include "base/str.h"

#include <functional>
#include <list>
#include <memory>
#include <vector>

class TScript;
struct lua_State;

namespace OvGUI {

class OvEvent;

// The developer console: a translucent band across the top of the screen with a one-line
// prompt and a short log. A line confirmed with Enter runs as Lua source on a thread of the
// game's script host; scripts print into the log with "cout", and "reload" and "load"
// restart the game session in the next update, outside the script that asked.
//
// The manager owns the console and, while it is open, sends it every toolkit event, updates
// it after the window tree and draws it last. What it needs of the game (a script thread,
// the session restart, the active profile's name) it reaches through hooks the game sets;
// without them typed lines and restarts are refused with a debug line.
//
// Main thread only.
class ConsolePrompt {
public:
	static constexpr int kHeight = 300;
	static constexpr int kLineHeight = 15;
	// With the prompt line the log fills the band.
	static constexpr int kMaxLogLines = kHeight / kLineHeight - 1;
	static constexpr char kPrompt = '>';
	// The console key itself, never typed into the line.
	static constexpr char kConsoleKey = '`';
	// Longest save name "load" accepts.
	static constexpr int kMaxSaveNameLength = 64;

	// A new thread of the game's script host.
	using ScriptThreadSource = std::function<std::unique_ptr<TScript>()>;
	// Ends the running session if there is one, then starts one for the profile name or,
	// when that is empty, from the save name.
	using SessionRestart = std::function<void(str profileName, str saveName)>;
	using ProfileNameSource = std::function<str()>;

	ConsolePrompt();
	~ConsolePrompt();
	ConsolePrompt(ConsolePrompt const&) = delete;
	ConsolePrompt& operator=(ConsolePrompt const&) = delete;

	void setScriptThreadSource(ScriptThreadSource source) { scriptSource = std::move(source); }
	void setSessionRestart(SessionRestart restart) { sessionRestart = std::move(restart); }
	void setProfileNameSource(ProfileNameSource source) { profileSource = std::move(source); }

	// Caret blink and the restarts asked for since the last update.
	void update();
	void draw();
	// Line editing and history (character and key-down events; others are ignored).
	void messageCallback(OvEvent& e);

	// Logs the line and runs its text after the prompt.
	void processCurrentLine();
	void processCommand(str command);
	// Appends to the log, which keeps the newest kMaxLogLines lines.
	void addOldLine(str line);
	// One log line per piece between line breaks (an empty piece after a final break too).
	void addOldLines(str text);
	// Drops the script thread; the game's script host calls this before it goes, so that
	// the next command takes a thread of the next host.
	void deleteScript();

	// ---- script functions ----
	// Binds "cout", "reload" and "load" in L to this console.
	void registerGlobals(lua_State* L);
	// cout(value): strings as they are (split at line breaks), numbers as "%.14g",
	// booleans as "true"/"false", anything else as an empty line.
	int luaCout(lua_State* L);
	int luaReload(lua_State* L);
	// load(name): only a plain save name [A-Za-z0-9_-]{1,64} is accepted.
	int luaLoad(lua_State* L);
	static bool isValidSaveName(str name);

	// ---- reads ----
	str getLine() const { return line; }
	int getCursor() const { return cursor; }
	bool isCaretShown() const { return caretShown; }
	std::list<str> const& getLog() const { return log; }
	std::vector<str> const& getHistory() const { return history; }
	int getHistoryPos() const { return historyPos; }
	bool isReloadRequested() const { return reloadRequested; }
	bool isLoadRequested() const { return loadRequested; }
	str getLoadName() const { return loadName; }
	TScript* getScript() const { return script.get(); }

private:
	void restart(str profileName, str saveName);

	std::unique_ptr<TScript> script;
	str line;
	int cursor = 1;
	bool caretShown = true;
	double blinkTime = 0.0;
	std::list<str> log;
	bool reloadRequested = false;
	bool loadRequested = false;
	str loadName;
	std::vector<str> history;
	int historyPos = 0;
	int height = kHeight;
	int lineHeight = kLineHeight;

	ScriptThreadSource scriptSource;
	SessionRestart sessionRestart;
	ProfileNameSource profileSource;
};

} // namespace OvGUI
