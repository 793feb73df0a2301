#pragma once

namespace OvGUI {
class Window;
}

// The labels and text buttons that story scripts create in the game window, by id. The
// widgets and their script functions come with them; the window they go into is kept here.
class ScriptableWidgets {
public:
	explicit ScriptableWidgets(OvGUI::Window* window) : window(window) {}
	~ScriptableWidgets() = default;
	ScriptableWidgets(ScriptableWidgets const&) = delete;
	ScriptableWidgets& operator=(ScriptableWidgets const&) = delete;

	OvGUI::Window* getWindow() const { return window; }

private:
	OvGUI::Window* window; // not owned: the game window
};
