#pragma once

#include "base/str.h"

#include <memory>

class TScript;

// One started script function on its own coroutine thread of the session's script manager:
// the owner starts a global function by name with its arguments, resumes the thread once a
// frame while it is running (suspended in a yield), and lets it go when it is not.
//
// A script can make its owner let go of the very thread that is running it (a script that
// ends its own character, mission or encounter). The thread cannot go while its resume is
// still on the stack, so release() made from inside that resume only marks it; the thread
// is deleted as soon as the resume returns.
//
// Main thread only.
class ScriptThread {
public:
	// A new thread of the script manager's state.
	ScriptThread();
	~ScriptThread();
	ScriptThread(ScriptThread const&) = delete;
	ScriptThread& operator=(ScriptThread const&) = delete;

	// Starts the global function of that name with no arguments, with one to three strings,
	// with a string and a number, with a number and a string, or with a number and two
	// strings; it runs up to its first yield or its end. A name that is not a function fails
	// in the start ("lua_resume ERROR: ..." in the debug log).
	void start(str function);
	void start(str function, str text);
	void start(str function, str text1, str text2);
	void start(str function, str text1, str text2, str text3);
	void start(str function, int number, str text);
	void start(str function, int number, str text1, str text2);
	void start(str function, str text, int number);
	// Resumes the thread once with no values when it is running.
	void resume();
	// True exactly while the function is suspended in a yield.
	bool isRunning() const;

	// Lets the thread go: at once, or right after the resume that is running it returns.
	void release();
	bool isReleased() const { return released; }
	// The thread; null once it has gone.
	TScript* getScript() const { return script.get(); }

private:
	// Resumes with the args values on top of the thread's stack (and the function below them
	// when starting), then deletes a thread that was released meanwhile.
	void run(int args);

	std::unique_ptr<TScript> script;
	// Resumes of this thread on the stack (a script can start or resume others from inside).
	int resuming = 0;
	bool released = false;
};
