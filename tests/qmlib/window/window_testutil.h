/*
 * Lets a test feed events to a window manager and compare the resulting traffic as text. Event()
 * hands an event to the manager, the windows it reaches append lines to one program-wide log, and
 * messages offered to the script end up in the sink's own list. Windows and sink answer through
 * plain fields and callbacks that the test sets beforehand. A derived fixture has to run the base
 * SetUp before it touches the manager, and the base TearDown last.
 */
#pragma once

// Shared fixtures of the window tests: a style over a plain map, a window that logs the
// calls it gets, a script sink that keeps the messages it is offered, and a test base that
// installs the fake clock, a platform, the recording renderer and a window manager.

#include "base/event.h"
#include "window/message.h"
#include "window/modalwindow.h"
#include "app/platform.h"
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "window/stylereader.h"
#include "base/timesource.h"
#include "window/window.h"
#include "window/windowmanager.h"
#include "window/windowscriptinterface.h"
#include "base/debug.h"
#include "platform/platformdata.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TMapStyle : public TStyleReader {
public:
	TMapStyle() = default;
	TMapStyle(std::initializer_list<std::pair<std::string const, double>> numbers)
		: mNumbers(numbers)
	{
	}

	double GetNumber(str key, double defaultValue) const override
	{
		auto it = mNumbers.find(key.c_str());
		return it == mNumbers.end() ? defaultValue : it->second;
	}
	str GetString(str key, str defaultValue) const override
	{
		auto it = mStrings.find(key.c_str());
		// The result is rebuilt from a C string, so a stored value is cut at its first embedded
		// null character.
		return it == mStrings.end() ? defaultValue : str(it->second.c_str());
	}
	bool GetBool(str key, bool defaultValue) const override
	{
		auto it = mBools.find(key.c_str());
		return it == mBools.end() ? defaultValue : it->second;
	}
	TLuaFunction* GetFunction(str) const override { return nullptr; }
	TLuaTable* GetTable(str) override { return nullptr; }

	std::map<std::string, double> mNumbers;
	std::map<std::string, std::string> mStrings;
	std::map<std::string, bool> mBools;
};

// The calls windows got, in order, as "name:what".
inline std::vector<std::string>& CallLog()
{
	// The static outlives a test, so entries stay until someone clears them; SetUp does so at the
	// start.
	static std::vector<std::string> log;
	return log;
}

inline std::string Name(TWindow* w)
{
	return w ? w->GetName().c_str() : "(null)";
}

inline std::string PointText(TPoint const& p)
{
	return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

// Logs what it gets; answers what it is told to.
template <class TBase>
class TLogging : public TBase {
public:
	explicit TLogging(char const* name, TRect rect = TRect())
	{
		this->SetName(name);
		this->SetWindowPos(rect.left, rect.top);
		// Size is the difference of the edges: TRect(100, 100, 300, 300) gives 200 x 200 at
		// 100,100. The edges must be in order, as a negative difference would wrap to a huge
		// unsigned size.
		this->SetWindowSize(uint32_t(rect.right - rect.left), uint32_t(rect.bottom - rect.top));
	}

	void Log(std::string const& what) { CallLog().push_back(Name(this) + ":" + what); }

	void Draw() override
	{
		// Logged before the base draws, so this line precedes whatever the base call logs.
		Log("Draw");
		TBase::Draw();
	}
	void PostDraw() override { Log("PostDraw"); }
	bool OnMouseDown(TPoint const& p) override
	{
		Log("down" + PointText(p));
		// mHandleMouse wins: when it is set, mOnMouse is not run at all. With neither set the
		// press counts as unhandled. The base handler is not called, unlike for keys and
		// characters.
		return mHandleMouse || (mOnMouse && mOnMouse());
	}
	bool OnMouseUp(TPoint const& p) override
	{
		Log("up" + PointText(p));
		return mHandleMouse || (mOnMouse && mOnMouse());
	}
	bool OnMouseMove(TPoint const& p) override
	{
		Log("move" + PointText(p));
		return mHandleMouse || (mOnMouse && mOnMouse());
	}
	bool OnMouseLeave() override
	{
		Log("leave");
		if (mOnLeave)
			mOnLeave();
		return false;
	}
	bool OnKeyDown(char key, uint32_t modifiers) override
	{
		Log(std::string("key ") + key);
		return TBase::OnKeyDown(key, modifiers);
	}
	bool OnChar(char c) override
	{
		Log(std::string("char ") + c);
		return TBase::OnChar(c);
	}
	void OnSetFocus(TWindow* previous) override
	{
		Log("focus from " + Name(previous));
		TBase::OnSetFocus(previous);
	}
	bool OnMessage(TMessage* message) override
	{
		Log("message " + std::to_string(message->GetType()) + " " + message->GetName().c_str());
		// Claims the message without storing or deleting it, so ownership stays with the caller.
		if (mTakeMessages)
			return true;
		return TBase::OnMessage(message);
	}
	void OnParentModalPopped() override { Log("popped"); }
	bool OnTaskAnimate() override
	{
		Log("animate");
		// Counts down before comparing: the default 1 ends on the first call, while 3 answers
		// true, true, false.
		return --mAnimations > 0;
	}

	bool mHandleMouse = false;
	bool mTakeMessages = false;
	int mAnimations = 1;
	std::function<bool()> mOnMouse;
	std::function<void()> mOnLeave;
};

using TLogWindow = TLogging<TWindow>;
using TLogModal = TLogging<TModalWindow>;

// Keeps every message it is offered, in order, and owns them.
class TSinkScript : public TWindowScriptInterface {
public:
	bool OnMessage(TMessage* message, TLuaFunction*) override
	{
		// Runs before the take decision, so the callback sees refused messages too, and while the
		// message is still alive.
		if (mOnMessage)
			mOnMessage(message);
		if (!mTake)
			return false;
		// From here the sink deletes the message; returning false above leaves that to the caller.
		mMessages.emplace_back(message);
		return true;
	}
	void CloseRequested() override { ++mMovieStops; }
	void OnCloseRequested() override { ++mCloseRequests; }
	void NewModalWindow(TModalWindow* window) override { mModals.push_back(window); }
	void PushWindow(TWindow* window) override { mPushed.push_back(window); }
	void AddWindowType(str, TClassId) override {}
	bool EnableStringTable(bool) override { return true; }
	void OnAttached(TWindowManager*) override { mAttached = true; }
	bool HoldsWindow(TWindow* window) const override { return window == mHeld; }
	void OnDestroyWindow(TWindow* window) override
	{
		// Forgets the held window as it goes, so HoldsWindow never compares against a dead
		// pointer.
		if (window == mHeld)
			mHeld = nullptr;
	}
	TTask* GetTask() override { return nullptr; }

	std::vector<std::string> Texts() const
	{
		// Entries read as type number, space, name, such as "4 raw:A"; an empty name leaves the
		// trailing space.
		std::vector<std::string> out;
		for (auto const& m : mMessages)
			out.push_back(std::to_string(m->GetType()) + " " + m->GetName().c_str());
		return out;
	}

	std::function<void(TMessage*)> mOnMessage;
	bool mTake = true;
	bool mAttached = false;
	int mCloseRequests = 0;
	int mMovieStops = 0;
	TWindow* mHeld = nullptr;
	std::vector<std::unique_ptr<TMessage>> mMessages;
	std::vector<TModalWindow*> mModals;
	std::vector<TWindow*> mPushed;
};

// Fake clock, platform, recording renderer (800 x 600) and window manager.
class WindowTestBase : public ::testing::Test {
protected:
	void SetUp() override
	{
		CallLog().clear();
		gIgnoreNextChar = false;
		mTimeSource.SetMicroseconds(1000000);
		mPlatform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
		mRecorder = TRecordingRenderer::Install(800, 600);
		mManager = TWindowManager::GetInstance();
		// An existing manager is reused and mOwnManager stays null, so TearDown deletes just a
		// manager made here.
		if (!mManager) {
			mOwnManager = std::make_unique<TWindowManager>();
			mManager = mOwnManager.get();
		}
	}

	void TearDown() override
	{
		// Detached first because a reused manager outlives the fixture, and the script may be a
		// member of it.
		mManager->AttachWindowScript(nullptr);
		mOwnManager.reset();
		mPlatform.reset();
		TRenderer::DeleteInstance();
		// The sink from CaptureDbg captures this fixture and must not survive it.
		SetDbgSink({});
		gIgnoreNextChar = false;
	}

	void Event(int32_t type, int32_t x = 0, int32_t y = 0, int32_t data = 0, int32_t modifiers = 0)
	{
		// The field order differs from the parameters: data comes second. Event(type, 0, 0, 'A')
		// therefore puts 'A' in data and leaves x and y at 0.
		TEvent event{type, data, x, y, modifiers};
		mManager->HandleEvent(&event);
	}

	// Collects debug lines for the rest of the test.
	std::vector<std::string>& CaptureDbg()
	{
		SetDbgSink([this](char const* line) { mDbg.push_back(line); });
		return mDbg;
	}

	TManualTimeSource mTimeSource;
	// Declared after mTimeSource, which it refers to, so it is built later and destroyed earlier.
	TScopedTimeSource mScopedTime{mTimeSource};
	std::unique_ptr<TPlatform> mPlatform;
	TRecordingRenderer* mRecorder = nullptr;
	TWindowManager* mManager = nullptr;
	std::unique_ptr<TWindowManager> mOwnManager;
	std::vector<std::string> mDbg;
};
