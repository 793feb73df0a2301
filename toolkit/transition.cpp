/*
 * Runs a timed effect on one window. setWindow attaches it, update moves progress from 0 to 1 and
 * sets the opacity, drawOnTop lays the colour over the parent, and finish leaves the window shown
 * or hidden.
 */
#include "toolkit/transition.h"

#include "toolkit/manager.h"
#include "toolkit/shapes.h"
#include "toolkit/timer.h"
#include "toolkit/window.h"

namespace OvGUI {

namespace {

bool endsHidden(int t)
{
	return t == 2 || t == 4 || t == 5 || t == 7 || t == 10;
}

} // namespace

Transition::Transition()
	: colourR(Manager::getDefaultBackR()), colourG(Manager::getDefaultBackG()),
	  colourB(Manager::getDefaultBackB())
{
}

Transition::~Transition()
{
	// A chain goes on even when this transition is deleted early.
	if (nextWindow && nextTransition) {
		if (Manager* manager = Manager::getInstanceIfAny()) {
			manager->addTransition(nextTransition, nextWindow);
			nextTransition = nullptr;
		}
	}
	// Still set only if the chain was not handed on; otherwise the manager has it.
	delete nextTransition;
}

void Transition::setType(int t)
{
	type = t;
	in = !endsHidden(t);
}

void Transition::setTotalTime(double s)
{
	// The lower bound keeps the division in update away from zero.
	totalTime = s > 0.05 ? s : 0.05;
}

void Transition::setColour(double r, double g, double b)
{
	colourR = r;
	colourG = g;
	colourB = b;
}

void Transition::setNextTransition(Transition* t)
{
	if (t == nextTransition)
		return;
	delete nextTransition;
	nextTransition = t;
}

void Transition::setWindow(Window* w)
{
	window = w;
	if (!w)
		return;
	w->setVisible(true);
	if (has(9))
		w->setOpacity(0.0);
}

void Transition::setDone(bool d)
{
	// Only the change to done hands the chain on, and clearing both pointers keeps the destructor
	// from adding or deleting it again.
	bool becameDone = d && !done;
	done = d;
	if (becameDone && nextWindow && nextTransition) {
		if (Manager* manager = Manager::getInstanceIfAny()) {
			manager->addTransition(nextTransition, nextWindow);
			nextTransition = nullptr;
			nextWindow = nullptr;
		}
	}
}

void Transition::update()
{
	elapsed += Timer::instance()->getDeltaT();
	progress = elapsed / totalTime;
	if (progress < 0.0)
		progress = 0.0;
	if (progress >= 1.0) {
		progress = 1.0;
		setDone(true);
	}
	if (!window || has(1) || has(2))
		return;
	// With an own opacity of 0.8 and progress 0.25, type 9 sets 0.2 and type 10 sets 0.6.
	double self = window->getOpacitySelf();
	if (has(9))
		window->setOpacity(progress * self);
	if (has(10))
		window->setOpacity(self - self * progress);
}

void Transition::finish()
{
	// Only type decides here; type2 has no say in whether the window ends hidden.
	if (window && !endsHidden(type))
		window->setVisible(true);
	else if (window)
		window->setVisible(false);
}

void Transition::drawOnTop()
{
	if (!window)
		return;
	double alpha;
	// Type 5 builds the cover up, type 6 starts fully covered and clears it.
	if (has(5))
		alpha = progress;
	else if (has(6))
		alpha = 1.0 - progress;
	else
		return;
	int x = window->getParentPixPosX();
	int y = window->getParentPixPosY();
	Shapes::instance()->drawFillRect(x, y, x + window->getParentPixWidth(),
		y + window->getParentPixHeight(), colourR, colourG, colourB, alpha);
}

} // namespace OvGUI
