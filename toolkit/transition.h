#pragma once

namespace OvGUI {

class Window;

// STAND-IN until the transitions are built: runs for its total time and then shows or hides
// its window (types 2, 4, 5, 7 and 10 end hidden), fades the opacity for types 9 and 10 and
// covers the parent in its colour for the colour fades 5 and 6. Slides (7, 8) only wait.
// Chained next transitions are handed to the manager when this one is done.
class Transition {
public:
	Transition();
	virtual ~Transition();
	Transition(Transition const&) = delete;
	Transition& operator=(Transition const&) = delete;

	void setType(int t);
	void setType2(int t) { type2 = t; }
	// At least 0.05 s.
	void setTotalTime(double s);
	void setColour(double r, double g, double b);
	void setAngle(double degrees) { angle = degrees; }
	void setNextTransition(Transition* t);
	void setNextWindow(Window* w) { nextWindow = w; }

	// Called by Window::setTransition: shows the window and prepares the effect.
	void setWindow(Window* w);
	bool isIn() const { return in; }
	bool isDone() const { return done; }
	void setDone(bool d);
	void update();
	void finish();
	void drawOnTop();

	double getProgress() const { return progress; }

private:
	bool has(int t) const { return type == t || type2 == t; }

	Window* window = nullptr;
	Transition* nextTransition = nullptr;
	Window* nextWindow = nullptr;
	int type = 1;
	int type2 = 0;
	bool in = true;
	double colourR = 0.0;
	double colourG = 0.0;
	double colourB = 0.0;
	double angle = 0.0;
	double totalTime = 1.0;
	double elapsed = 0.0;
	double progress = 0.0;
	bool done = false;
};

} // namespace OvGUI
