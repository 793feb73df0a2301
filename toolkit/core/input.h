#pragma once

#include "toolkit/core/mousemessage.h"

#include <cstddef>
#include <deque>
#include <memory>

namespace OvGUI {

// The toolkit's view of the keyboard and the mouse, fed by the main loop with framework
// events. Key state changes at once; left-button changes are queued and applied one per
// frame by update(), so a press and a release arriving between two frames still show up as
// two frames to the window tree.
class Input {
public:
	static constexpr int kNumKeys = 102;

	static Input* instance();
	static void deleteInstance();

	// The first toolkit key whose framework code is code, or -1. Entries without a code never
	// match, so -1 itself finds no key.
	int keyFromSDK(int code) const;
	// False for keys outside 0..101 (so the "no key" value -1 reads as up).
	bool isDown(int key) const;

	void messageKeyDown(int code);
	void messageKeyUp(int code);
	void messageLeftMouseDown(int x, int y);
	void messageLeftMouseUp(int x, int y);
	void messageMouseMove(int x, int y);
	void messageMouseLeave() {}
	// Every key and the left button read as up (the application lost the foreground).
	void messageAllUp();

	// Applies the oldest pending button change, if any.
	void update();

	int getMouseX() const { return mouseX; }
	int getMouseY() const { return mouseY; }
	bool isLeftMouseButtonDown() const { return leftDown; }
	size_t getPendingMouseCount() const { return pendingMouse.size(); }

	// Characters 32 to 126, except the backslash.
	static bool isPrintableChar(char c);
	void hideSystemPointer();
	bool enableJoystick(int) { return false; }
	void disableJoystick(int) {}

private:
	Input();
	void setupKeyMapping();
	void queueMouse(int type, int x, int y);

	static std::unique_ptr<Input> sInstance;

	int mouseX = 0;
	int mouseY = 0;
	bool leftDown = false;
	bool keyDown[kNumKeys] = {};
	std::deque<MouseMessage> pendingMouse;
	int keyMap[kNumKeys] = {};
};

} // namespace OvGUI
