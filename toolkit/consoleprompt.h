#pragma once

namespace OvGUI {

class OvEvent;

// STAND-IN until the debug console is built: takes the key events routed to it while the
// console is open and ignores them; draws nothing.
class ConsolePrompt {
public:
	ConsolePrompt() = default;

	void messageCallback(OvEvent&) { ++eventsSeen; }
	void update() {}
	void draw() {}

	int getEventsSeen() const { return eventsSeen; }

private:
	int eventsSeen = 0;
};

} // namespace OvGUI
