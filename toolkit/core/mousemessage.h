#pragma once

namespace OvGUI {

// One queued change of the left mouse button: a press or a release, at a screen point.
class MouseMessage {
public:
	static constexpr int kPress = 0;
	static constexpr int kRelease = 1;

	MouseMessage(int type, int x, int y) : type(type), x(x), y(y) {}

	int type;
	int x;
	int y;
};

} // namespace OvGUI
