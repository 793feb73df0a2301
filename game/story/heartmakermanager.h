#pragma once

#include <list>
#include <memory>

#include "base/str.h"

class GameWindow;

// Makes hearts rise from a named character every 1.1 s, without end or for a set time.
class HeartMaker {
public:
	static constexpr double kHeartPeriod = 1.1;
	static constexpr double kNoEnd = 1000000000.0;

	explicit HeartMaker(GameWindow* game) : game(game) {}

	void setName(str n) { name = n; }
	str getName() const { return name; }
	void setDoneTime(double seconds) { timeLeft = seconds; }
	bool isDone() const { return timeLeft <= 0; }
	// Counts down the time left; every 1.1 s a heart is due (the first at the first update)
	// and the count of hearts grows. The hearts over the character come with the character
	// manager.
	void update();
	int getHeartsDue() const { return heartsDue; }

private:
	GameWindow* game; // not owned: the session
	str name;
	double timeLeft = kNoEnd;
	double heartTime = 100000000.0;
	int heartsDue = 0;
};

// The session's heart makers, in the order added; several may name the same character.
class HeartMakerManager {
public:
	explicit HeartMakerManager(GameWindow* game) : game(game) {}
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

private:
	GameWindow* game; // not owned: the session
	std::list<std::unique_ptr<HeartMaker>> heartMakers;
};
