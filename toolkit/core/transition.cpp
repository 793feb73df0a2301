#include "toolkit/core/transition.h"

#include "toolkit/core/manager.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

#include <cmath>
#include <limits>

namespace OvGUI {

namespace {

constexpr double kMinTotalTime = 0.05;
// Where a window waits for its slide in to start: off every screen.
constexpr int kParkedY = -2000;

bool endsHidden(int t)
{
	return t == 2 || t == 4 || t == 5 || t == 7 || t == 10;
}

// a / b, or the largest double when b is 0.
double divideOrMax(double a, double b)
{
	return b == 0.0 ? std::numeric_limits<double>::max() : a / b;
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
	handOnNext();
	delete nextTransition;
}

void Transition::handOnNext()
{
	if (!nextWindow || !nextTransition)
		return;
	Manager* manager = Manager::getInstanceIfAny();
	if (!manager)
		return;
	manager->addTransition(nextTransition, nextWindow);
	nextTransition = nullptr;
	nextWindow = nullptr;
}

void Transition::setType(int t)
{
	type = t;
	in = !endsHidden(t);
}

void Transition::setTotalTime(double s)
{
	// The negated test also turns NaN into the minimum.
	totalTime = !(s > kMinTotalTime) ? kMinTotalTime : s;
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
	if (has(8))
		w->setPixPosY(kParkedY);
}

void Transition::setDone(bool d)
{
	bool becameDone = d && !done;
	done = d;
	if (becameDone)
		handOnNext();
}

void Transition::update()
{
	elapsed += Timer::instance()->getDeltaT();
	progress = elapsed / totalTime;
	boundDouble(progress, 0.0, 1.0);
	if (progress >= 1.0)
		setDone(true);
	if (!window)
		return;
	if (needStart) {
		// Where the window's alignment put it in this frame.
		startX = window->getPixPosX();
		startY = window->getPixPosY();
		needStart = false;
	}
	if (has(1) || has(2))
		return;
	// The window recomputes its place and opacity before this runs in every update, so
	// these hold for this frame's drawing and are set again in the next.
	if (has(7))
		updateSlideTo();
	if (has(8))
		updateSlideFrom();
	double self = window->getOpacitySelf();
	if (has(9))
		window->setOpacity(progress * self);
	if (has(10))
		window->setOpacity(self - self * progress);
}

void Transition::finish()
{
	if (window)
		window->setVisible(!endsHidden(type));
}

void Transition::drawOnTop()
{
	if (!window)
		return;
	double alpha;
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

double Transition::slideFunction(double p) const
{
	boundDouble(p, 0.0, 1.0);
	double result = has(7) ? p * p : std::sqrt(p);
	boundDouble(result, 0.0, 1.0);
	return result;
}

int Transition::getDistXToLeave() const
{
	Manager* manager = Manager::getInstanceIfAny();
	if (!manager || !window)
		return 0;
	Window* root = manager->getRoot();
	if (angleIsBetweenAngles(angle, 0.0, 90.0))
		return root->getPixPosX() + root->getPixWidth() - startX;
	return root->getPixPosX() - (startX + window->getPixWidth());
}

int Transition::getDistYToLeave() const
{
	Manager* manager = Manager::getInstanceIfAny();
	if (!manager || !window)
		return 0;
	Window* root = manager->getRoot();
	if (angleIsBetweenAngles(angle, 90.0, 90.0))
		return root->getPixPosY() - (startY + window->getPixHeight());
	return root->getPixPosY() + root->getPixHeight() - startY;
}

double Transition::getTransitionSpeed() const
{
	double dx = getDistXToLeave();
	double dy = getDistYToLeave();
	double c = cosDeg(angle);
	double s = -sinDeg(angle);
	// Time to leave through the vertical and through the horizontal edges: the nearer edge
	// along the direction wins.
	double tx = std::fabs(divideOrMax(dx, c));
	double ty = std::fabs(divideOrMax(dy, s));
	double dist = ty <= tx ? divideOrMax(dy, sinDeg(angle)) : divideOrMax(dx, cosDeg(angle));
	return std::fabs(dist / totalTime);
}

void Transition::updateSlideTo()
{
	if (!window)
		return;
	double d = slideFunction(progress) * totalTime;
	double speed = getTransitionSpeed();
	window->setPixPosX(roundToInt(startX + d * speed * cosDeg(angle)));
	window->setPixPosY(roundToInt(startY + speed * -sinDeg(angle) * d));
}

void Transition::updateSlideFrom()
{
	if (!window)
		return;
	double d = (1.0 - slideFunction(progress)) * totalTime;
	double speed = getTransitionSpeed();
	window->setPixPosX(roundToInt(startX + d * speed * cosDeg(angle)));
	window->setPixPosY(roundToInt(startY + speed * -sinDeg(angle) * d));
}

} // namespace OvGUI
