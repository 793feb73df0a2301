#pragma once

// Shared fixtures of the tests that run the toolkit's manager: the fake clock, the recording
// renderer and a framework window manager (no platform, so no window is opened), recording
// game hooks in the game's place, a manager made on demand, and a window that logs the
// messages it gets.

#include "base/event.h"
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "base/timesource.h"
#include "window/windowmanager.h"
#include "gamehooks_testutil.h"
#include "singletons_testutil.h"
#include "toolkit/core/eggtimers.h"
#include "toolkit/core/input.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/ovevent.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/core/timer.h"
#include "toolkit/core/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tktest {

// Logs every message as "name:what x,y[,extra]" into a shared list.
class LogWindow : public OvGUI::Window {
public:
	LogWindow(std::vector<std::string>& log, char const* n, int x = 0, int y = 0, int w = 100,
		int h = 100)
		: log(log)
	{
		setName(n);
		setPixAlPos(x, y);
		setPixSize(w, h);
	}

	void messageMouseMove(int x, int y, int b, bool moved) override
	{
		add("move", x, y, moved ? 1 : 0);
		Window::messageMouseMove(x, y, b, moved);
	}
	void messageMouseDrag(int x, int y, int b, bool moved) override
	{
		add("drag", x, y, moved ? 1 : 0);
		Window::messageMouseDrag(x, y, b, moved);
	}
	void messageMouseEnter(int x, int y, int b) override
	{
		add("enter", x, y, b);
		Window::messageMouseEnter(x, y, b);
	}
	void messageMouseExit(int x, int y, int b) override
	{
		add("exit", x, y, b);
		Window::messageMouseExit(x, y, b);
	}
	void messageMousePressed(int x, int y, int b) override
	{
		add("press", x, y);
		Window::messageMousePressed(x, y, b);
	}
	void messageMouseReleased(int x, int y, int b) override
	{
		add("release", x, y);
		Window::messageMouseReleased(x, y, b);
	}
	void messageMouseReleasedOut(int x, int y, int b) override
	{
		add("releasedout", x, y);
		Window::messageMouseReleasedOut(x, y, b);
	}
	void messageMouseDrop(int x, int y, int b) override
	{
		add("drop", x, y);
		Window::messageMouseDrop(x, y, b);
	}
	void messageActivate() override { log.push_back(std::string(getName().c_str()) + ":activate"); }
	void messageDeactivate() override
	{
		log.push_back(std::string(getName().c_str()) + ":deactivate");
	}
	void messageBecomeVisible() override
	{
		log.push_back(std::string(getName().c_str()) + ":visible");
	}
	void messageBecomeInvisible() override
	{
		log.push_back(std::string(getName().c_str()) + ":invisible");
	}
	// The line a toolkit event leaves: the window's name and the event's key number.
	static std::string KeyLine(char const* name, int key)
	{
		return std::string(name) + ":key " + std::to_string(key);
	}
	void messageCallback(OvGUI::OvEvent& e) override
	{
		log.push_back(KeyLine(getName().c_str(), e.key));
		Window::messageCallback(e);
	}
	void draw() override
	{
		log.push_back(std::string(getName().c_str()) + ":draw");
		Window::draw();
	}

private:
	void add(char const* what, int x, int y, int extra = -1)
	{
		std::string s = std::string(getName().c_str()) + ":" + what + " " + std::to_string(x) +
			"," + std::to_string(y);
		if (extra >= 0)
			s += "," + std::to_string(extra);
		log.push_back(s);
	}

	std::vector<std::string>& log;
};

class ToolkitTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		mTime.SetMicroseconds(1000000);
		mRecorder = TRecordingRenderer::Install(800, 600);
		mWindowManager = std::make_unique<TWindowManager>();
		OvGUI::installGameHooks(&mHooks);
		OvGUI::Manager::finishedLoading = false;
		OvGUI::Manager::loadedChunks = 0;
	}

	void TearDown() override
	{
		// The test's windows leave the root before the manager goes; they are deleted with
		// the fixture.
		if (M())
			for (OvGUI::Window* w : mAdded)
				M()->getRoot()->removeWindow(w);
		mAdded.clear();
		OvGUI::Manager::deleteInstance();
		// What a manager deletes, for the tests that ran without one.
		DeleteManagerSingletons();
		OvGUI::installGameHooks(nullptr);
		mWindowManager.reset();
		TRenderer::DeleteInstance();
		OvGUI::Manager::finishedLoading = false;
		OvGUI::Manager::loadedChunks = 0;
	}

	// A running manager (loading finished), as after run() has started.
	OvGUI::Manager* MakeManager()
	{
		auto* m = new OvGUI::Manager(800, 600, -1, true, "test");
		OvGUI::Manager::finishedLoading = true;
		// From now on every frame is as long as the clock says (the first one too).
		OvGUI::Timer::instance();
		return m;
	}

	OvGUI::Manager* M() { return OvGUI::Manager::getInstanceIfAny(); }

	// Adds a window of the test's own to the manager's root.
	template <class T>
	T* Add(std::unique_ptr<T> w)
	{
		T* raw = w.get();
		M()->addWindow(raw);
		mAdded.push_back(raw);
		mOwned.push_back(std::move(w));
		return raw;
	}

	void Frame(uint32_t ms = 16)
	{
		mTime.AdvanceMs(ms);
		M()->update();
	}

	// One frame with the pointer off the screen, so that new windows take their places.
	void Layout()
	{
		Event(TEvent::kMouseMove, -10, -10);
		Frame();
		mLog.clear();
	}

	void Event(int32_t type, int32_t x = 0, int32_t y = 0, int32_t data = 0, int32_t mods = 0)
	{
		TEvent e{type, data, x, y, mods};
		M()->handleEvent(e);
	}

	void Idle()
	{
		TEvent e{TEvent::kIdle, 0, 0, 0, 0};
		mWindowManager->HandleEvent(&e);
	}

	TManualTimeSource mTime;
	TScopedTimeSource mScopedTime{mTime};
	TRecordingRenderer* mRecorder = nullptr;
	std::unique_ptr<TWindowManager> mWindowManager;
	RecordingGameHooks mHooks;
	std::vector<std::string> mLog;
	std::vector<OvGUI::Window*> mAdded;
	std::vector<std::unique_ptr<OvGUI::Window>> mOwned;
};

} // namespace tktest
