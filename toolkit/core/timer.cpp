/*
 * Measures the time between updates in milliseconds, clamps it, and derives the scaled step and
 * the mean frame rate from it. While a replay is being saved, the readings used for the step are
 * recorded too.
 */
#include "toolkit/core/timer.h"

#include "app/platform.h"
#include "script/luabind.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/savereplay.h"

#include <lua.hpp>

namespace OvGUI {

std::unique_ptr<Timer> Timer::sInstance;

Timer* Timer::instance()
{
	if (!sInstance)
		sInstance.reset(new Timer());
	return sInstance.get();
}

void Timer::deleteInstance()
{
	sInstance.reset();
}

// lastRealTime copies lastTime, which is declared before it and so is already set.
Timer::Timer() : lastTime(TPlatform::Timer()), lastRealTime(lastTime)
{
	SaveReplay* replay = SaveReplay::instance();
	if (replay->isSaving())
		replay->addTimerSave(lastTime);
}

void Timer::update()
{
	uint32_t now = TPlatform::Timer();
	uint32_t t = now;
	SaveReplay* replay = SaveReplay::instance();
	if (replay->isSaving()) {
		if (Manager::logoScreensHidden()) {
			t = TPlatform::Timer();
			replay->addTimerSave(t);
			if (resync) {
				// The base moves to the first recorded reading, so this frame's difference is 0
				// and becomes the minimum step.
				lastTime = t;
				resync = false;
			}
		} else {
			// Not recorded while the logos show: advance by the real time that passed and
			// start the recording from a fresh base once they are gone.
			t = lastTime + (now - lastRealTime);
			resync = true;
		}
	}

	// Unsigned difference: a clock that went back reads as a huge step and is clamped.
	frameTime = double(uint32_t(t - lastTime)) / 1000.0;
	if (frameTime < kMinFrameTime)
		frameTime = kMinFrameTime;
	if (frameTime > kMaxFrameTime)
		frameTime = kMaxFrameTime;
	// A gap of 100 ms is clamped to 0.04 s; at speed 2 deltaT is then 0.08, as the clamp comes
	// before the factor.
	deltaT = frameTime * speed;
	lastTime = t;
	lastRealTime = now;

	if (frameTime > 0.0) {
		rateTime += frameTime;
		rateCount += 1;
		// Sums rates, not times: steady 20 ms frames add 50 each, and the mean is 50.
		rateSum += 1.0 / frameTime;
		if (rateTime > kRateWindow) {
			frameRate = rateSum / rateCount;
			rateTime = 0.0;
			rateSum = 0.0;
			rateCount = 0;
		}
	}
}

void Timer::setSpeed(double s)
{
	if (s >= 1e-8)
		speed = s;
}

void Timer::registerGlobals(lua_State* L)
{
	// Looking up the singleton in each call keeps the globals valid after deleteInstance.
	LuaBind::SetGlobalFunction(L, "getDeltaT",
		[](lua_State* s) { return Timer::instance()->luaGetDeltaT(s); });
	LuaBind::SetGlobalFunction(L, "getSpeed",
		[](lua_State* s) { return Timer::instance()->luaGetSpeed(s); });
	LuaBind::SetGlobalFunction(L, "setSpeed",
		[](lua_State* s) { return Timer::instance()->luaSetSpeed(s); });
}

int Timer::luaSetSpeed(lua_State* L)
{
	// An argument that is not a number becomes 0, which setSpeed ignores.
	setSpeed(lua_isnumber(L, 1) ? lua_tonumber(L, 1) : 0.0);
	return 0;
}

int Timer::luaGetSpeed(lua_State* L)
{
	lua_pushnumber(L, speed);
	return 1;
}

int Timer::luaGetDeltaT(lua_State* L)
{
	lua_pushnumber(L, deltaT);
	return 1;
}

} // namespace OvGUI
