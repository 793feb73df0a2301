/*
 * Edits a command line, runs it as Lua and keeps a log and a history. Key events build the line,
 * and Enter sends it through processCurrentLine to the script, whose cout calls come back as log
 * lines. reload and load only set flags, which update later turns into a session restart.
 * registerGlobals must have run on a Lua state before its scripts can call these three functions.
 */
#include "toolkit/widgets/consoleprompt.h"

#include <lua.hpp>

#include "script/luabind.h"
#include "script/script.h"
#include "base/debug.h"
#include "base/event.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/core/gamehooks.h"
#include "toolkit/core/input.h"
#include "toolkit/core/ovevent.h"
#include "toolkit/core/shapes.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/timer.h"

namespace OvGUI {

namespace {

// Caret blink phases, seconds.
constexpr double kCaretShownTime = 0.5;
constexpr double kCaretHiddenTime = 0.1;
// Caret width at the end of the line, pixels.
constexpr int kEndCaretWidth = 8;
constexpr double kLogAlpha = 0.7;
// Longest part of a refused name that goes to the log.
constexpr int32_t kLoggedNameLength = 80;

ConsolePrompt* boundConsole(lua_State* L)
{
	return static_cast<ConsolePrompt*>(lua_touserdata(L, lua_upvalueindex(1)));
}

void bind(lua_State* L, ConsolePrompt* console, char const* name, lua_CFunction fn)
{
	// Becomes upvalue 1 of the function, where boundConsole reads it back. Lua holds only the bare
	// address, so the console must outlive any use of these globals.
	lua_pushlightuserdata(L, console);
	LuaBind::PushFunction(L, fn, 1);
	LuaBind::SetGlobal(L, name);
}

} // namespace

ConsolePrompt::ConsolePrompt() : line(str() + kPrompt) {}

ConsolePrompt::~ConsolePrompt()
{
	deleteScript();
}

void ConsolePrompt::deleteScript()
{
	script.reset();
}

// ---- frame ----

void ConsolePrompt::update()
{
	blinkTime += Timer::instance()->getDeltaT();
	if (blinkTime > (caretShown ? kCaretShownTime : kCaretHiddenTime)) {
		caretShown = !caretShown;
		blinkTime = 0.0;
	}

	// Each flag is cleared before its restart, so a request made during the restart is kept for
	// the next update. If both are set, the reload goes first and the load waits one update.
	if (reloadRequested) {
		reloadRequested = false;
		StringTable::instance()->reload();
		restart(profileSource ? profileSource() : str(), str());
	} else if (loadRequested) {
		loadRequested = false;
		restart(str(), loadName);
	}
}

void ConsolePrompt::restart(str profileName, str saveName)
{
	if (!sessionRestart) {
		WriteDbgWarning("ConsolePrompt: no game session to restart");
		return;
	}
	sessionRestart(profileName, saveName);
}

void ConsolePrompt::draw()
{
	Shapes* shapes = Shapes::instance();
	shapes->drawFillRect(0, 0, gameHooks().screenWidth(), height, 0.0, 0.0, 0.1, kLogAlpha);

	Font* font = Fonts::instance()->getFont(0);
	int y = 0;
	font->setColour(1.0, 1.0, 1.0, kLogAlpha);
	for (str const& old : log) {
		font->drawStringFromLeft(old, 0, y);
		y += lineHeight;
	}
	font->setColour(1.0, 1.0, 1.0, 1.0);
	font->drawStringFromLeft(line, 0, y);

	if (caretShown) {
		uint32_t at = static_cast<uint32_t>(cursor);
		// The cursor counts the prompt character, so the text to its left includes the prompt and
		// the caret lands under the character at the cursor.
		int x = font->getStringWidth(line.substr(0, cursor));
		int w = at < line.length() ? font->getStringWidth(line.substr(at, 1)) : kEndCaretWidth;
		int underline = y + font->getHeightPix();
		shapes->drawLine(x, underline, x + w, underline, 1.0, 1.0, 1.0, 1.0);
	}
}

// ---- editing ----

void ConsolePrompt::messageCallback(OvEvent& e)
{
	if (e.type == OvEvent::kCharTyped) {
		char c = e.character;
		if (c == kConsoleKey)
			return;
		uint32_t at = static_cast<uint32_t>(cursor);
		if (Input::isPrintableChar(c)) {
			// With ">ab" and the cursor at 2, typing x gives ">axb" and cursor 3. Backspace then
			// erases index 2 and restores ">ab"; its test for a cursor above 1 protects the
			// prompt.
			line = line.substr(0, cursor) + c + line.substr(at);
			++cursor;
		} else if (c == TEvent::kBackspace && cursor > 1) {
			line.erase(at - 1, 1);
			--cursor;
		}
		return;
	}
	if (e.type != OvEvent::kKeyPressed)
		return;

	// historyPos runs from 0 to size, where size stands for the new line below the newest entry.
	// Up stops at the oldest entry, and with an empty history it leaves the typed text as it is.
	// Down past the newest entry gives a bare prompt.
	int size = static_cast<int>(history.size());
	switch (e.key) {
	case Key::kEnter:
		processCurrentLine();
		break;
	case Key::kUp:
		if (historyPos > 0)
			--historyPos;
		if (historyPos < size)
			line = str() + kPrompt + history[static_cast<size_t>(historyPos)];
		cursor = static_cast<int>(line.length());
		break;
	case Key::kDown:
		if (historyPos < size)
			++historyPos;
		if (historyPos < size)
			line = str() + kPrompt + history[static_cast<size_t>(historyPos)];
		else
			line = str() + kPrompt;
		cursor = static_cast<int>(line.length());
		break;
	case Key::kLeft:
		if (cursor > 1)
			--cursor;
		break;
	case Key::kRight:
		if (cursor < static_cast<int>(line.length()))
			++cursor;
		break;
	default:
		break;
	}
}

void ConsolePrompt::processCurrentLine()
{
	str command = line.substr(1);
	// Logged before the command runs, so that its output appears below it.
	addOldLine(line);
	line = str() + kPrompt;
	cursor = 1;
	processCommand(command);
}

void ConsolePrompt::processCommand(str command)
{
	// Kept even if empty, repeated or not run, and the position goes back to the new line.
	history.push_back(command);
	historyPos = static_cast<int>(history.size());
	// The thread is taken at the first command and reused by later ones until deleteScript drops
	// it.
	if (!script && scriptSource)
		script = scriptSource();
	if (!script) {
		WriteDbgWarning("ConsolePrompt: no script host to run %s", command.c_str());
		return;
	}
	script->DoLuaString(command, -1, 0);
}

void ConsolePrompt::addOldLine(str text)
{
	log.push_back(text);
	// The limit is 300 / 15 - 1 = 19, so a twentieth line pushes out the oldest.
	while (log.size() > static_cast<size_t>(kMaxLogLines))
		log.pop_front();
}

void ConsolePrompt::addOldLines(str text)
{
	uint32_t start = 0;
	for (;;) {
		// The text "a\nb\n" gives the lines "a", "b" and an empty one.
		uint32_t at = text.find('\n', 0, start);
		if (at == str::kNotFound) {
			addOldLine(text.substr(start));
			return;
		}
		addOldLine(text.substr(start, static_cast<int32_t>(at - start)));
		start = at + 1;
	}
}

// ---- script functions ----

void ConsolePrompt::registerGlobals(lua_State* L)
{
	// The lambdas capture nothing, as a lua_CFunction has to be a plain function; the console
	// comes from the upvalue instead.
	bind(L, this, "cout", [](lua_State* s) { return boundConsole(s)->luaCout(s); });
	bind(L, this, "reload", [](lua_State* s) { return boundConsole(s)->luaReload(s); });
	bind(L, this, "load", [](lua_State* s) { return boundConsole(s)->luaLoad(s); });
}

int ConsolePrompt::luaCout(lua_State* L)
{
	// Tested by exact type, because lua_isstring would also accept numbers.
	switch (lua_type(L, 1)) {
	case LUA_TSTRING: {
		size_t length = 0;
		char const* text = lua_tolstring(L, 1, &length);
		addOldLines(str(text, static_cast<uint32_t>(length)));
		break;
	}
	case LUA_TNUMBER:
		// As Lua 5.0 wrote numbers: 3.0 is "3".
		addOldLine(LuaBind::NumberText(static_cast<double>(lua_tonumber(L, 1))));
		break;
	case LUA_TBOOLEAN:
		addOldLine(lua_toboolean(L, 1) ? "true" : "false");
		break;
	default:
		// Also reached when cout is called without an argument.
		addOldLine(str());
		break;
	}
	return 0;
}

int ConsolePrompt::luaReload(lua_State*)
{
	reloadRequested = true;
	return 0;
}

int ConsolePrompt::luaLoad(lua_State* L)
{
	str name = LuaBind::GetString(L, 1);
	// A zero byte would cut the name short into another one.
	size_t length = name.length();
	// lua_tolstring would turn a number on the stack into a string, so it is called for real
	// strings only; other types keep the equal length and are judged by isValidSaveName alone.
	if (lua_type(L, 1) == LUA_TSTRING)
		lua_tolstring(L, 1, &length);
	bool cut = length != name.length();
	// The name becomes a file name in the preferences folder: nothing that could leave it.
	if (cut || !isValidSaveName(name)) {
		WriteDbgWarning("ConsolePrompt: load refused the save name \"%s\"",
			name.substr(0, kLoggedNameLength).c_str());
		return 0;
	}
	// A second load before the next update replaces the first name.
	loadName = name;
	loadRequested = true;
	return 0;
}

bool ConsolePrompt::isValidSaveName(str name)
{
	uint32_t n = name.length();
	if (n < 1 || n > static_cast<uint32_t>(kMaxSaveNameLength))
		return false;
	char const* p = name.c_str();
	for (uint32_t i = 0; i < n; ++i) {
		char c = p[i];
		// Dots and slashes fail, so "../x" is refused at its first character. The ranges are
		// written out, so the result does not depend on the locale.
		bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
			c == '_' || c == '-';
		if (!ok)
			return false;
	}
	return true;
}

} // namespace OvGUI
