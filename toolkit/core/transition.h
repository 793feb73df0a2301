#pragma once

namespace OvGUI {

class Window;

// A timed show or hide effect on one window: a fade of its opacity, a slide off or onto
// the screen, a fade to or from a colour drawn over the parent, or only a delay. Every
// change of screen goes through one.
//
// Types (for the main type and the second type alike; whether the window is visible at the
// end depends on the main type only):
//   0 none (visible)               1 none, and switches the opacity and slide effects of
//   2 like 1, ends hidden            both types off (visible)
//   3 none (visible)               4 none (hidden)
//   5 fade to colour (hidden)      6 fade from colour (visible)
//   7 slide out along the angle, starting slowly (hidden)
//   8 slide in from the side the angle points to, ending slowly (visible)
//   9 fade in (visible)            10 fade out (hidden)
//
// A transition may carry a next transition for a next window: when this one is done the
// pair goes to the manager's queue, which attaches it at the start of the next frame.
// Owned by its window (Window::setTransition) or by the manager while it waits.
//
// Main thread only.
class Transition {
public:
	Transition();
	virtual ~Transition();
	Transition(Transition const&) = delete;
	Transition& operator=(Transition const&) = delete;

	// Also decides isIn: false for 2, 4, 5, 7 and 10.
	void setType(int t);
	void setType2(int t) { type2 = t; }
	// At least 0.05 s.
	void setTotalTime(double s);
	void setColour(double r, double g, double b);
	// Degrees: 0 right, 90 up, 180 left, 270 down.
	void setAngle(double degrees) { angle = degrees; }
	// Takes ownership; deletes the next transition held so far.
	void setNextTransition(Transition* t);
	void setNextWindow(Window* w) { nextWindow = w; }

	// Called by Window::setTransition: shows the window, makes it transparent for a fade in
	// and parks it off the screen for a slide in until the effect starts.
	void setWindow(Window* w);
	bool isIn() const { return in; }
	bool isDone() const { return done; }
	// Becoming done hands a chained next transition to the manager.
	void setDone(bool d);
	// One frame, from the window's updateSelf.
	void update();
	// Shows or hides the window as the type says; called by the window after it is done.
	void finish();
	// The colour fades, over the parent's area; called by the window after drawing itself.
	void drawOnTop();

	// The slide computations.
	// Easing: p squared for a slide out, the square root of p otherwise (p clamped to 0..1).
	double slideFunction(double p) const;
	// Pixels per second that take the window just off the root window along the angle.
	double getTransitionSpeed() const;
	int getDistXToLeave() const;
	int getDistYToLeave() const;
	void updateSlideTo();
	void updateSlideFrom();

	int getType() const { return type; }
	int getType2() const { return type2; }
	double getTotalTime() const { return totalTime; }
	double getProgress() const { return progress; }
	double getAngle() const { return angle; }
	Transition* getNextTransition() const { return nextTransition; }
	Window* getNextWindow() const { return nextWindow; }
	int getStartX() const { return startX; }
	int getStartY() const { return startY; }

private:
	bool has(int t) const { return type == t || type2 == t; }
	// Hands the chained pair to the manager (when there is one) and forgets it.
	void handOnNext();

	Window* window = nullptr; // not owned: the window running the transition
	Transition* nextTransition = nullptr; // owned until handed to the manager's queue
	Window* nextWindow = nullptr; // not owned
	int type = 1;
	int type2 = 0;
	bool in = true;
	double colourR;
	double colourG;
	double colourB;
	double angle = 0.0;
	int startX = 0;
	int startY = 0;
	bool needStart = true;
	double totalTime = 1.0;
	double elapsed = 0.0;
	double progress = 0.0;
	bool done = false;
};

} // namespace OvGUI
