#pragma once

namespace OvGUI {
class Window;
}

// STAND-IN until the particles are built: remembers its window and pool size; no particle
// is ever active, so update and draw do nothing.
class ParticleEngine {
public:
	ParticleEngine(OvGUI::Window* window, int count) : window(window), count(count) {}

	void update() {}
	void draw() {}

	OvGUI::Window* getWindow() const { return window; }
	int getCount() const { return count; }

private:
	OvGUI::Window* window;
	int count;
};
