#pragma once

#include <cstdint>
#include <memory>

struct lua_State;

namespace OvGUI {

// The frame clock of the game. update() reads the platform timer once per frame; the raw
// frame time is clamped to 0.001..0.04 s so that a stall never makes the game jump, and
// getDeltaT() hands out that time multiplied by a speed factor that scripts may change.
// It also keeps the mean frame rate over windows of just over two seconds.
class Timer {
public:
	static constexpr double kMinFrameTime = 0.001;
	static constexpr double kMaxFrameTime = 0.04;
	// Length of clamped frame time over which the frame rate is averaged.
	static constexpr double kRateWindow = 2.0;

	static Timer* instance();
	static void deleteInstance();

	void update();

	double getDeltaT() const { return deltaT; }
	double getFrameRate() const { return frameRate; }
	uint32_t getLastValue() const { return lastTime; }
	double getFrameTime() const { return frameTime; }
	bool shouldSwitchToLowFrameRate() const { return false; }

	// Values below 1e-8 (zero, negative, NaN) are ignored.
	void setSpeed(double s);
	double getSpeed() const { return speed; }

	// Script functions: setSpeed(s), getSpeed(), getDeltaT(). registerGlobals makes them
	// Lua globals bound to the timer singleton.
	static void registerGlobals(lua_State* L);
	int luaSetSpeed(lua_State* L);
	int luaGetSpeed(lua_State* L);
	int luaGetDeltaT(lua_State* L);

private:
	Timer();

	static std::unique_ptr<Timer> sInstance;

	double frameTime = 0.0;
	double speed = 1.0;
	uint32_t lastTime = 0;
	uint32_t lastRealTime = 0;
	bool resync = true;
	double frameRate = 0.0;
	double rateTime = 0.0;
	double rateSum = 0.0;
	int rateCount = 0;
	double deltaT = 0.01;
};

} // namespace OvGUI
