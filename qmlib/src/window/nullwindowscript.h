#pragma once

#include "window/windowscriptinterface.h"

// A window script that takes no messages and holds no windows: messages that reach it are
// deleted by the manager. Used where no Lua script is attached, and in tests.
class TNullWindowScript : public TWindowScriptInterface {
public:
	bool OnMessage(TMessage* message, TLuaFunction* command) override;
	void CloseRequested() override {}
	void OnCloseRequested() override {}
	void NewModalWindow(TModalWindow* /*window*/) override {}
	void PushWindow(TWindow* /*window*/) override {}
	void AddWindowType(str /*name*/, TClassId /*classId*/) override {}
	// Keeps the switch for the string-table lookup that a real script performs.
	bool EnableStringTable(bool enable) override;
	void OnAttached(TWindowManager* /*manager*/) override {}
	bool HoldsWindow(TWindow* /*window*/) const override { return false; }
	void OnDestroyWindow(TWindow* /*window*/) override {}
	TTask* GetTask() override { return nullptr; }

	bool IsStringTableEnabled() const { return mStringTable; }

private:
	bool mStringTable = false;
};
