/*
 * Runs a countdown that enters itself in the shared EggTimers list and is advanced from there.
 */
#include "toolkit/core/eggtimer.h"

#include "toolkit/core/eggtimers.h"

namespace OvGUI {

EggTimer::~EggTimer()
{
	// The list holds plain pointers, so a destroyed timer must leave it first.
	stopTimer();
}

void EggTimer::setTimerLength(double seconds)
{
	length = seconds;
	elapsed = 0.0;
}

void EggTimer::startTimer()
{
	EggTimers::instance()->addTimer(this);
	running = true;
}

void EggTimer::stopTimer()
{
	if (!running)
		return;
	EggTimers::instance()->removeTimer(this);
	running = false;
}

bool EggTimer::update(double dt)
{
	elapsed += dt;
	if (elapsed >= length) {
		onComplete();
		return true;
	}
	return false;
}

} // namespace OvGUI
