#pragma once

#include <list>
#include <memory>

#include "base/str.h"
#include "game/levels/scriptquota.h"

struct lua_State;

class StorySession;

// Makes hearts rise from a named character every 1.1 s (the first at its first update),
// without end or for a set time. A name that names no character gives no hearts, but the
// maker runs on and ends on time.
class HeartMaker {
public:
	static constexpr double kHeartPeriod = 1.1;
	static constexpr double kNoEnd = 1000000000.0;

	explicit HeartMaker(StorySession* game) : game(game) {}

	void setName(str n) { name = n; }
	str getName() const { return name; }
	void setDoneTime(double seconds) { timeLeft = seconds; }
	bool isDone() const { return timeLeft <= 0; }
	// Counts down the time left (a maker whose time is up makes no more hearts); every 1.1 s
	// the character, looked up afresh, gives off a heart.
	void update();

private:
	StorySession* game; // not owned: the session
	str name;
	double timeLeft = kNoEnd;
	double heartTime = 100000000.0;
};

// The session's heart makers, in the order added; several may name the same character.
// Scripts keep at most kMaxHeartMakers (ScriptQuota): past it the two add functions add
// nothing.
class HeartMakerManager {
public:
	static constexpr size_t kMaxHeartMakers = 100;

	explicit HeartMakerManager(StorySession* game) : game(game) {}
	~HeartMakerManager();
	HeartMakerManager(HeartMakerManager const&) = delete;
	HeartMakerManager& operator=(HeartMakerManager const&) = delete;

	void addHeartMaker(str name);
	void addTimedHeartMaker(str name, double seconds);
	// Every maker of the name.
	void removeHeartMaker(str name);
	// Updates every maker in order and deletes those that are done.
	void update();
	std::list<std::unique_ptr<HeartMaker>> const& getHeartMakers() const { return heartMakers; }

	// Script functions addHeartMaker(name), addTimedHeartMaker(name, seconds) and
	// removeHeartMaker(name).
	int luaAddHeartMaker(lua_State* L);
	int luaAddTimedHeartMaker(lua_State* L);
	int luaRemoveHeartMaker(lua_State* L);

private:
	StorySession* game; // not owned: the session
	std::list<std::unique_ptr<HeartMaker>> heartMakers;
	ScriptQuota quota{"heart makers", kMaxHeartMakers};
};
