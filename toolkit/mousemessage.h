#pragma once

namespace OvGUI {

// One queued change of the left mouse button: type 0 press, 1 release, at a screen point.
class MouseMessage {
public:
	MouseMessage(int type, int x, int y) : type(type), x(x), y(y) {}

	int type;
	int x;
	int y;
};

} // namespace OvGUI
